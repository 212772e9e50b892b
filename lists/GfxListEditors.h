#pragma once
// The list control's in-place cell editors (private to it): the combo editor
// with its drop-down and completion, and the delegate that makes the editors
// and handles their keys.
#include "lists/AutoCompleteCombo.h"
#include "lists/GfxListCtrl.h"
#include "lists/GfxListIds.h"
#include "lists/GfxListModel.h"
#include "lists/OwnerDrawMenu.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextCollator.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// The combo editor. Its drop-down is a sorted list box right under it, as
// wide as the editor and as high as its entries, at most 100 pixels; the
// arrows and the letter search keep the order the owner gave the choices.

// Escape closes it without taking its selection; a press on its editor
// closes it and goes no further, so the editor's button does not open it
// again.
class CGfxInplaceComboList : public QListWidget {
public:
    explicit CGfxInplaceComboList(QWidget* editor) : QListWidget(editor), m_editor(editor) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = m_editor->mapFromGlobal(event->globalPosition().toPoint());
        if (m_editor->rect().contains(at))
            setAttribute(Qt::WA_NoMouseReplay);
        QListWidget::mousePressEvent(event);
    }

private:
    QWidget* m_editor;
};

// The combo editor draws itself: the window colour, at the right a button as
// wide as a scroll-bar arrow with the arrow bitmap in its middle, raised (or
// sunken while the drop-down is open), and in list-only mode the text shown
// at the top left in the editor's text colour. An editable combo's text part
// takes the rest of the width. Only the button opens the drop-down; the
// wheel and the combo box's own keys do nothing.
class CGfxInplaceCombo : public QComboBox {
public:
    static constexpr int kMaxDropDownHeight = 100;

    explicit CGfxInplaceCombo(CGfxListCtrl* list, QWidget* parent)
        : QComboBox(parent), m_list(list) {
        connect(this, &QComboBox::currentIndexChanged, this, [this](int at) {
            if (at >= 0)
                m_shown = itemText(at);
            update();
        });
    }

    int buttonWidth() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent); }
    QRect buttonRect() const {
        const int w = std::min(buttonWidth(), width());
        return QRect(width() - w, 0, w, height());
    }
    // The text of the list-only combo: the current choice, else the cell's.
    void setShownText(const QString& text) {
        m_shown = text;
        update();
    }
    QString shownText() const { return m_shown; }
    QColor textColour() const { return palette().color(QPalette::Text); }

    void showPopup() override {
        if (m_dropDown) {
            hidePopup();
            return;
        }
        if (count() == 0)
            return;
        std::vector<std::string> texts;
        texts.reserve(static_cast<size_t>(count()));
        for (int i = 0; i < count(); ++i)
            texts.push_back(fromQString(itemText(i)));
        const CTextCollator collator;
        std::stable_sort(texts.begin(), texts.end(),
                         [&](const auto& a, const auto& b) { return collator.compare(a, b) < 0; });
        auto* box = new CGfxInplaceComboList(this);
        box->setWindowFlags(Qt::Popup);
        box->setAttribute(Qt::WA_DeleteOnClose);
        setResourceId(box, gfxids::kCellEditor + 2);
        box->setFont(m_list->font());
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (const std::string& text : texts)
            box->addItem(toQString(text));
        const int rows = box->sizeHintForRow(0) * box->count() + 2 * box->frameWidth();
        box->setGeometry(QRect(mapToGlobal(QPoint(0, height())),
                               QSize(width(), std::min(rows, kMaxDropDownHeight))));
        // The entry of the text shown, found without regard to case.
        const QString text = isEditable() ? currentText() : m_shown;
        const QList<QListWidgetItem*> shown = box->findItems(text, Qt::MatchFixedString);
        if (!shown.isEmpty())
            box->setCurrentItem(shown.front());
        auto take = [this, box](QListWidgetItem* item) {
            if (item) {
                const int at = findText(item->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
                setCurrentIndex(at);
                if (isEditable())
                    setEditText(item->text());
            }
            box->close();
        };
        connect(box, &QListWidget::itemClicked, this, take);
        connect(box, &QListWidget::itemActivated, this, take);
        connect(box, &QObject::destroyed, this, [this] {
            m_dropDown = nullptr;
            setFocus();
            update();
        });
        m_dropDown = box;
        box->show();
        box->setFocus();
        update();
    }

    void hidePopup() override {
        if (m_dropDown)
            m_dropDown->close();
    }

    QListWidget* dropDown() const { return m_dropDown; }

protected:
    // Only the button opens the drop-down; a press elsewhere closes it.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            if (buttonRect().contains(event->position().toPoint()) && count() > 0)
                showPopup();
            else
                hidePopup();
        }
        update(buttonRect());
    }
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    // The keys are the editor's own (the list's delegate), none of the combo
    // box's (F4, Alt+Down, the page keys). An editable combo's keys go on to
    // its text part, through that part's filters; a key the part leaves
    // comes back here and ends.
    void keyPressEvent(QKeyEvent* event) override { forward(event); }
    void keyReleaseEvent(QKeyEvent* event) override { forward(event); }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    void contextMenuEvent(QContextMenuEvent*) override {}

    bool event(QEvent* event) override {
        const bool done = QComboBox::event(event);
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::LayoutRequest:
            if (QLineEdit* edit = lineEdit())
                edit->setGeometry(0, 0, std::max(width() - buttonWidth(), 0), height());
            break;
        default: break;
        }
        return done;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Base));
        const QRect button = buttonRect();
        p.fillRect(button, pal.color(QPalette::Button));
        // The arrow bitmap: a small triangle pointing down, centred.
        const int aw = 7, ah = 4;
        const int ax = button.left() + (button.width() - aw) / 2;
        const int ay = button.top() + (button.height() - ah) / 2;
        p.setPen(pal.color(QPalette::ButtonText));
        for (int i = 0; i < ah; ++i)
            p.drawLine(ax + i, ay + i, ax + aw - 1 - i, ay + i);
        const bool open = m_dropDown && m_dropDown->isVisible();
        const QColor topLeft = pal.color(open ? QPalette::Dark : QPalette::Light);
        const QColor bottomRight = pal.color(open ? QPalette::Light : QPalette::Dark);
        p.setPen(topLeft);
        p.drawLine(button.topLeft(), button.topRight());
        p.drawLine(button.topLeft(), button.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(button.bottomLeft(), button.bottomRight());
        p.drawLine(button.topRight(), button.bottomRight());
        if (!isEditable()) {
            const QRect text(0, 0, std::max(width() - buttonWidth(), 0), height());
            p.setClipRect(text);
            p.setFont(font());
            p.setPen(textColour());
            p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_shown);
        }
    }

private:
    void forward(QKeyEvent* event) {
        QLineEdit* edit = lineEdit();
        if (!edit || m_forwarding)
            return;
        m_forwarding = true;
        QCoreApplication::sendEvent(edit, event);
        m_forwarding = false;
        event->accept();
    }

    CGfxListCtrl* m_list;
    QPointer<QListWidget> m_dropDown;
    QString m_shown;
    bool m_forwarding = false;
};

// Completion of an editable combo editor: each change the user makes to the
// text completes it from the choices, except the change that follows
// Backspace or Delete. The choice is not taken by it; only the text changes.
class CGfxComboCompleter : public QObject {
public:
    explicit CGfxComboCompleter(QComboBox* combo) : QObject(combo), m_combo(combo) {
        combo->setCompleter(nullptr);
        QLineEdit* edit = combo->lineEdit();
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, &CGfxComboCompleter::complete);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
                m_suppress = true;
        }
        return false;
    }

private:
    void complete(const QString& typed) {
        if (m_suppress) {
            m_suppress = false;
            return;
        }
        const int at = findCompletion(*m_combo, typed);
        if (at < 0)
            return;
        const QString item = m_combo->itemText(at);
        if (item == typed)
            return;
        QLineEdit* edit = m_combo->lineEdit();
        edit->setText(item);
        edit->setSelection(static_cast<int>(typed.size()),
                           static_cast<int>(item.size() - typed.size()));
    }

    QComboBox* m_combo;
    bool m_suppress = false;
};

// Drawing of cells and the in-place editors.

class CGfxCellDelegate : public QStyledItemDelegate {
public:
    explicit CGfxCellDelegate(CGfxListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    // The rows are drawn by the list itself, a row at a time (DrawItem);
    // the delegate only makes the cell editors.

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const auto& pending = m_list->m_pending;
        QWidget* editor = nullptr;
        const CGfxListModel::Column* column = m_list->m_model->column(index.column());
        if (pending.kind == 0) {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            const int align = column ? column->align : 0;
            edit->setAlignment((align == 1   ? Qt::AlignRight
                                : align == 2 ? Qt::AlignHCenter
                                             : Qt::AlignLeft) |
                               Qt::AlignVCenter);
            editor = edit;
        } else {
            auto* combo = new CGfxInplaceCombo(m_list, parent);
            combo->setEditable(pending.kind == 2);
            combo->setInsertPolicy(QComboBox::NoInsert);
            for (const std::string& choice : pending.choices)
                combo->addItem(toQString(choice));
            if (combo->isEditable())
                new CGfxComboCompleter(combo);
            editor = combo;
        }
        setResourceId(editor, gfxids::kCellEditor);
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
            setResourceId(combo->lineEdit(), gfxids::kCellEditor + 1);
        editor->setFont(pending.answered ? m_list->AnsweredFont(pending.info) : m_list->font());
        if (pending.answered && (pending.info.flags & GFX_TEXTCOLOUR)) {
            QPalette palette = editor->palette();
            palette.setColor(QPalette::Text, pending.info.textColour);
            palette.setColor(QPalette::WindowText, pending.info.textColour);
            palette.setColor(QPalette::ButtonText, pending.info.textColour);
            editor->setPalette(palette);
        }
        editor->setProperty("gfxRow", index.row());
        editor->setProperty("gfxColumn", index.column());
        editor->setProperty("gfxClickThrough", pending.clickThrough);
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(const_cast<CGfxCellDelegate*>(this));
        QLineEdit* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            if (auto* combo = qobject_cast<QComboBox*>(editor))
                line = combo->lineEdit();
        if (line) {
            line->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(line, &QWidget::customContextMenuRequested, line, [line](QPoint pos) {
                COwnerDrawMenu menu(line);
                BuildEditMenu(menu, *line);
                if (const int id = menu.Track(line->mapToGlobal(pos)))
                    RunEditCommand(*line, id);
            });
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (editor->property("gfxInitial").isValid())
            return; // set once, when the editor opens
        const QString initial = toQString(m_list->GetCellText(index.row(), index.column()));
        editor->setProperty("gfxInitial", initial);
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(initial);
            if (editor->property("gfxClickThrough").toBool()) {
                // The caret lands where the user clicked.
                edit->setCursorPosition(
                    edit->cursorPositionAt(edit->mapFromGlobal(QCursor::pos())));
            } else {
                edit->selectAll();
            }
        } else if (auto* combo = static_cast<CGfxInplaceCombo*>(qobject_cast<QComboBox*>(editor))) {
            const int at = combo->findText(initial, Qt::MatchExactly | Qt::MatchCaseSensitive);
            combo->setCurrentIndex(initial.isEmpty() ? -1 : at);
            combo->setShownText(initial);
            if (QLineEdit* edit = combo->lineEdit()) {
                edit->setText(initial);
                // The caret lands where the user clicked.
                if (editor->property("gfxClickThrough").toBool())
                    edit->setCursorPosition(
                        edit->cursorPositionAt(edit->mapFromGlobal(QCursor::pos())));
            }
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        const QString text = editorText(editor);
        if (text == editor->property("gfxInitial").toString())
            return;
        // Commit once: the focus loss that follows finds the text unchanged.
        editor->setProperty("gfxInitial", text);
        m_list->OnEndLabelEdit(editor->property("gfxRow").toInt(),
                               editor->property("gfxColumn").toInt(), fromQString(text));
    }

    // Over the cell: one pixel below the row's top, two above its bottom,
    // 6 pixels in from the cell's left; the text editor ends 6 pixels short
    // of the cell's right edge, the combo at it; neither past the client area.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem&,
                              const QModelIndex& index) const override {
        const int column = index.column();
        const int left = m_list->columnViewportPosition(column) + 6;
        const int inset = qobject_cast<QComboBox*>(editor) ? 6 : 12;
        const int right =
            std::min(left + m_list->columnWidth(column) - inset, m_list->viewport()->width());
        const int top = m_list->rowViewportPosition(index.row()) + 1;
        const int bottom = top - 1 + m_list->rowHeight(index.row()) - 2;
        editor->setGeometry(QRect(left, top, std::max(right - left, 0), bottom - top));
        if (auto* edit = qobject_cast<QLineEdit*>(editor);
            edit && edit->property("gfxWidened").toBool())
            widen(edit, m_list);
    }

    // Needed: the text's width in the list's font and 5 pixels. When that
    // exceeds the editor, its right edge goes to the list's right edge, or
    // further when even that is not enough.
    static void widen(QLineEdit* edit, const CGfxListCtrl* list) {
        const int needed = list->fontMetrics().horizontalAdvance(edit->text()) + 5;
        if (needed <= edit->width())
            return;
        QRect r = edit->geometry();
        r.setRight(std::max(list->viewport()->width() - 1, r.left() + needed - 1));
        edit->setGeometry(r);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        QWidget* editor = qobject_cast<QWidget*>(object);
        if (editor && editor->objectName() != resourceName(gfxids::kCellEditor))
            editor = editor->parentWidget(); // the line edit of a combo
        if (editor && event->type() == QEvent::MouseButtonDblClick) {
            // After the editor's own handling (a word selected), the owner
            // hears the double click as on the row.
            const int row = editor->property("gfxRow").toInt();
            QMetaObject::invokeMethod(
                m_list, [list = m_list, row] { emit list->itemDoubleClicked(row); },
                Qt::QueuedConnection);
        }
        if (editor && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                // An editable combo whose text was changed tells the list
                // the edit was cancelled; nothing else is sent.
                auto* combo = qobject_cast<QComboBox*>(editor);
                if (combo && combo->isEditable() &&
                    combo->currentText() != editor->property("gfxInitial").toString()) {
                    editor->setProperty("gfxInitial", combo->currentText());
                    m_list->OnEndLabelEdit(editor->property("gfxRow").toInt(),
                                           editor->property("gfxColumn").toInt(), std::nullopt);
                }
                emit closeEditor(editor, RevertModelCache);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Committed here and now; the key goes no further, so the
                // list does not take it for an Enter of its own.
                emit commitData(editor);
                emit closeEditor(editor, SubmitModelCache);
                return true;
            }
            const bool alt = key->modifiers() & Qt::AltModifier;
            if (auto* combo = qobject_cast<QComboBox*>(editor)) {
                // Up and Down step through the choices in both modes.
                if (!alt && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                    const int to = combo->currentIndex() + (key->key() == Qt::Key_Up ? -1 : 1);
                    if (to >= 0 && to < combo->count())
                        combo->setCurrentIndex(to);
                    return true;
                }
                if (!combo->isEditable()) {
                    const int code = alt ? -1 : moveCode(editor, key->key());
                    if (code >= 0) {
                        leaveCell(editor, code);
                        return true;
                    }
                    if (!alt)
                        firstLetterSearch(*combo, *key);
                    // Tab ends the edit; no other key does anything here.
                    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
                        return true;
                }
            } else {
                // Ctrl does not keep the arrows from leaving the text editor.
                const int code = moveCode(editor, key->key());
                if (code >= 0) {
                    leaveCell(editor, code);
                    return true;
                }
            }
            // A character typed in the text editor: the editor takes it and
            // then widens when the text needs more room.
            auto* edit = qobject_cast<QLineEdit*>(editor);
            if (edit && object == edit && !key->text().isEmpty() && key->key() != Qt::Key_Tab &&
                key->key() != Qt::Key_Backtab) {
                static_cast<QObject*>(edit)->event(event);
                edit->setProperty("gfxWidened", true);
                widen(edit, m_list);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor ? editor : object, event);
    }

private:
    static QString editorText(QWidget* editor) {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            return edit->text();
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            return combo->isEditable() || combo->currentIndex() >= 0
                       ? combo->currentText()
                       : editor->property("gfxInitial").toString();
        return {};
    }

    // The list-only combo's letters and digits pick the next choice that
    // begins with them, with case: from the current choice (itself
    // included) round to the one before it. A key press stands for the
    // key going down (its capital letter or its digit) and then for the
    // character it types, so A without Shift, with Apple and apple to choose
    // from, stops at Apple and then at apple. Qt's own search ignores case.
    // With Ctrl held only the key going down searches: it types no letter.
    static bool firstLetterSearch(QComboBox& combo, const QKeyEvent& key) {
        auto searchable = [](QChar c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        };
        QString steps;
        if ((key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) ||
            (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9))
            steps += QChar(key.key());
        if (key.text().size() == 1 && searchable(key.text().front()))
            steps += key.text().front();
        if (steps.isEmpty())
            return false;
        const int count = combo.count();
        for (const QChar c : steps) {
            const int from = std::max(combo.currentIndex(), 0);
            for (int i = 0; i < count; ++i) {
                const int at = (from + i) % count;
                if (combo.itemText(at).startsWith(c)) {
                    combo.setCurrentIndex(at);
                    break;
                }
            }
        }
        return true;
    }

    // Ends the edit, its text handed over, and moves to the cell the key
    // names.
    void leaveCell(QWidget* editor, int code) {
        const int row = editor->property("gfxRow").toInt();
        const int column = editor->property("gfxColumn").toInt();
        emit commitData(editor);
        emit closeEditor(editor, NoHint);
        m_list->OnCellNavigate(code, row, column);
    }

    // The arrow keys that leave the editor for a neighbouring cell; -1 to
    // let the editor have the key.
    static int moveCode(QWidget* editor, int key) {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            const bool none = !edit->hasSelectedText();
            if (key == Qt::Key_Left && none && edit->cursorPosition() == 0)
                return 2;
            if (key == Qt::Key_Right && none && edit->cursorPosition() == edit->text().size())
                return 3;
            if (key == Qt::Key_Up)
                return 4;
            if (key == Qt::Key_Down)
                return 5;
            return -1;
        }
        // An editable combo keeps the arrows for its caret.
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && !combo->isEditable()) {
            if (key == Qt::Key_Left)
                return 2;
            if (key == Qt::Key_Right)
                return 3;
        }
        return -1;
    }

    CGfxListCtrl* m_list;
};
