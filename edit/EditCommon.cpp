#include "edit/EditCommon.h"

#include "edit/EditResource.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include "Pallix/src/GbkText.h"
#include "data/ShownField.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/TextBox.h"
#include "platform/qt/TextCollator.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

#include <algorithm>

bool containsAnyChar(std::string_view text, std::string_view set) {
    // A lead byte before "." or ";" is a byte of its own: the mark after it
    // is found.
    for (size_t i = 0; i < text.size(); i += gbk::stepAt(text, i))
        if (gbk::stepAt(text, i) == 1 && set.find(text[i]) != std::string_view::npos)
            return true;
    return false;
}

namespace {

const QString kLimitNoteName = QStringLiteral("limitNote");
constexpr int kLimitNoteMs = 6000;

// What a limit says when it cut a paste or a drop; a key past the limit is
// refused without a word. A Han character takes two bytes, so the box holds
// about half as many of them as its limit reads.
QString limitNoteText(int maxBytes) {
    return toQString(
        gbk::format("最多可输入%d个字节(约%d个汉字),超出部分未粘贴.", maxBytes, maxBytes / 2));
}

bool isModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// The note stands under the box in the colours of a tip. Unlike a tip it
// outlasts the release of the key that pasted; it goes after a few seconds,
// at the next key the box takes (what that key does is news of its own),
// when the box loses the focus or hides, and with the box.
class LimitNote : public QLabel {
public:
    explicit LimitNote(QWidget* box) : QLabel(box, Qt::ToolTip), m_box(box) {
        setObjectName(kLimitNoteName);
        setPalette(QToolTip::palette());
        setFont(QToolTip::font());
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(3);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
        box->installEventFilter(this);
    }

    void showText(const QString& text) {
        setText(text);
        adjustSize();
        QPoint at = m_box->mapToGlobal(QPoint(0, m_box->height() + 1));
        if (const QScreen* screen = m_box->screen()) {
            const QRect area = screen->availableGeometry();
            if (at.y() + height() > area.bottom())
                at.setY(m_box->mapToGlobal(QPoint(0, 0)).y() - height() - 1);
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        }
        move(at);
        show();
        m_timer.start(kLimitNoteMs);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_box)
            return false;
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)
            hide();
        // Ctrl pressed on its way to Ctrl+Z is not the next key yet.
        if (event->type() == QEvent::KeyPress &&
            !isModifierKey(static_cast<QKeyEvent*>(event)->key()))
            hide();
        return false;
    }

private:
    QWidget* m_box;
    QTimer m_timer;
};

void showLimitNote(QWidget* box, int maxBytes) {
    // Only a note carries the name.
    auto* note = static_cast<LimitNote*>(
        box->findChild<QLabel*>(kLimitNoteName, Qt::FindDirectChildrenOnly));
    if (!note)
        note = new LimitNote(box);
    note->showText(limitNoteText(maxBytes));
}

} // namespace

QString shownLimitNote(const QWidget* box) {
    const auto* note = box->findChild<QLabel*>(kLimitNoteName, Qt::FindDirectChildrenOnly);
    return note && note->isVisible() ? note->text() : QString();
}

namespace {

// A one-line box closes its undo step when its cursor moves, and before it
// replaces a selection; its own paste makes one step so.
void startUndoStep(QLineEdit* edit) {
    if (edit->hasSelectedText())
        return;
    const int at = edit->cursorPosition();
    const int away = at > 0 ? at - 1 : at + 1;
    if (away > edit->text().size())
        return;
    edit->setCursorPosition(away);
    edit->setCursorPosition(at);
}

// The limit of a one-line box. A key that would grow the text past it is
// refused whole; a paste (keys, the menu, the middle button) or a drop keeps
// the whole characters that fit, as one undo step. It never cuts what the
// program put in, and deleting from an over-long text is always allowed.
// setText clears the undo history before the validator is asked, typing and
// pasting add to it first: that tells the program's texts from the user's.
class GbkLineLimit : public QValidator {
public:
    GbkLineLimit(QLineEdit* edit, int maxBytes)
        : QValidator(edit), m_edit(edit), m_maxBytes(static_cast<size_t>(maxBytes)),
          m_bytes(storedBytes(edit->text(), false)) {
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_bytes = storedBytes(text, false); });
        edit->installEventFilter(this);
    }

    State validate(QString& input, int&) const override {
        // An undo puts back a text the box held before.
        if (!m_edit->isUndoAvailable() || m_edit->isRedoAvailable())
            return Acceptable;
        // The edit puts the whole change back.
        return storedBytes(input, false) <= std::max(m_maxBytes, m_bytes) ? Acceptable : Invalid;
    }

    // Also watches a combo box, which hands the keys typed on it to its line.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_edit->isReadOnly())
            return false;
        QClipboard* clipboard = QGuiApplication::clipboard();
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // Ctrl+Y redoes too, whatever keys the desktop gives redo.
            if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_Y) {
                m_edit->redo();
                return true;
            }
            if (!key->matches(QKeySequence::Paste))
                return false;
            const bool selection = key->key() == Qt::Key_Insert &&
                                   key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                                   clipboard->supportsSelection();
            return pasteFitting(
                clipboard->text(selection ? QClipboard::Selection : QClipboard::Clipboard));
        }
        case QEvent::MouseButtonRelease:
            if (watched != m_edit ||
                static_cast<const QMouseEvent*>(event)->button() != Qt::MiddleButton ||
                !clipboard->supportsSelection())
                return false;
            m_edit->deselect();
            return pasteFitting(clipboard->text(QClipboard::Selection));
        case QEvent::ContextMenu:
            if (watched != m_edit || m_edit->contextMenuPolicy() != Qt::DefaultContextMenu)
                return false;
            showMenu(static_cast<const QContextMenuEvent*>(event)->globalPos());
            return true;
        case QEvent::Drop:
            return watched == m_edit && !m_dropping && dropFitting(static_cast<QDropEvent*>(event));
        default: return false;
        }
    }

private:
    size_t most() const { return std::max(m_maxBytes, m_bytes); }

    // Puts in what fits of a paste; false when all of it fits, for the box's
    // own paste.
    bool pasteFitting(const QString& text) {
        if (text.isEmpty())
            return false;
        const size_t stays =
            m_bytes - std::min(m_bytes, storedBytes(m_edit->selectedText(), false));
        const qsizetype kept = fittingLength(text, most() - stays, false);
        if (kept == text.size())
            return false;
        if (kept > 0) {
            startUndoStep(m_edit);
            m_edit->insert(text.left(kept));
            startUndoStep(m_edit);
        }
        showLimitNote(m_edit, static_cast<int>(m_maxBytes));
        return true;
    }

    // A drop from elsewhere goes in at the pointer beside the selection: the
    // box drops what fits as it drops any text.
    bool dropFitting(QDropEvent* drop) {
        const QMimeData* data = drop->mimeData();
        if (!data || !data->hasText() || drop->source() == m_edit)
            return false;
        const QString text = data->text();
        const qsizetype kept = fittingLength(text, most() - m_bytes, false);
        if (kept == text.size())
            return false;
        if (kept == 0) {
            drop->ignore();
        } else {
            QMimeData fitted;
            fitted.setText(text.left(kept));
            QDropEvent cut(drop->position(), drop->possibleActions(), &fitted, drop->buttons(),
                           drop->modifiers());
            const QScopedValueRollback dropping(m_dropping, true);
            QCoreApplication::sendEvent(m_edit, &cut);
            // Told of a move, the box the text came from would delete all of
            // it, the part left out too: a cut drop copies.
            drop->setDropAction(cut.isAccepted() ? Qt::CopyAction : cut.dropAction());
            drop->setAccepted(cut.isAccepted());
        }
        showLimitNote(m_edit, static_cast<int>(m_maxBytes));
        return true;
    }

    // The box's own menu, whose paste keeps what fits. Older Qt names none
    // of the menu's actions: its paste is known by its text then.
    void showMenu(const QPoint& at) {
        QMenu* menu = m_edit->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
        for (QAction* action : menu->actions()) {
            if (action->objectName() != QLatin1String("edit-paste") &&
                (!action->objectName().isEmpty() || !action->text().startsWith(paste)))
                continue;
            action->disconnect(m_edit);
            connect(action, &QAction::triggered, this, [this] {
                if (!pasteFitting(QGuiApplication::clipboard()->text()))
                    m_edit->paste();
            });
        }
        menu->popup(at);
    }

    QLineEdit* m_edit;
    size_t m_maxBytes;
    size_t m_bytes; // the text as it stands
    bool m_dropping = false;
};

} // namespace

void limitGbkBytes(QLineEdit* edit, int maxBytes) {
    edit->setValidator(new GbkLineLimit(edit, maxBytes));
}

void limitGbkBytes(QComboBox* combo, int maxBytes) {
    if (QLineEdit* edit = combo->lineEdit()) {
        auto* limit = new GbkLineLimit(edit, maxBytes);
        edit->setValidator(limit);
        combo->installEventFilter(limit);
    }
}

void limitGbkBytes(CTextBox* box, int maxBytes) {
    box->setByteLimit(maxBytes, [box, maxBytes](CTextBox::LimitCut cut) {
        if (cut == CTextBox::LimitCut::Pasted)
            showLimitNote(box, maxBytes);
    });
}

bool leavesTheBox(const QEvent* event) {
    return event->type() == QEvent::FocusOut &&
           static_cast<const QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
}

std::string textOf(const QLineEdit* edit) {
    return fromQString(edit->text());
}
// Stored texts keep the CR LF line ends of the cards; the widget uses LF.
std::string textOf(const QPlainTextEdit* edit) {
    const QString text = edit->toPlainText();
    QString crlf;
    crlf.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n')
            crlf += u'\r';
        crlf += c;
    }
    return fromQString(crlf);
}
std::string textOf(const QComboBox* combo) {
    return fromQString(combo->currentText());
}

void setTextOf(QLineEdit* edit, std::string_view text) {
    edit->setText(toQString(text));
}

namespace {
// A stored text as a multi-line box holds it, one LF a line.
QString boxLines(std::string_view text) {
    QString shown = toQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}
} // namespace

void setTextOf(QPlainTextEdit* edit, std::string_view text) {
    edit->setPlainText(boxLines(text));
}

void setListTextOf(QLineEdit* edit, std::string_view field) {
    setTextOf(edit, shownFieldText(field));
}
void setListTextOf(QPlainTextEdit* edit, std::string_view field) {
    setTextOf(edit, shownFieldText(field));
}
void takeListTextOf(const QLineEdit* edit, std::string& field) {
    if (edit->text() != toQString(shownFieldText(field)))
        field = textOf(edit);
}
void takeListTextOf(const QPlainTextEdit* edit, std::string& field) {
    if (edit->toPlainText() != boxLines(shownFieldText(field)))
        field = textOf(edit);
}

QPushButton* addOkCancelRow(QDialog* dialog, QBoxLayout* layout, const char* okText) {
    auto* ok = new QPushButton(toQString(okText), dialog);
    setResourceId(ok, IDOK);
    ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取 消"), dialog);
    setResourceId(cancel, IDCANCEL);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

SheetButtons addSheetButtonRow(QDialog* sheet, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    SheetButtons b;
    b.ok = new QPushButton(toQString("确定"), sheet);
    setResourceId(b.ok, IDOK);
    b.ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取消"), sheet);
    setResourceId(cancel, IDCANCEL);
    b.apply = new QPushButton(toQString("应用(&A)"), sheet);
    setResourceId(b.apply, ID_APPLY_NOW);
    b.apply->setEnabled(false);
    b.help = new QPushButton(toQString("帮助"), sheet);
    setResourceId(b.help, IDHELP_SHEET);
    row->addWidget(b.ok);
    row->addWidget(cancel);
    row->addWidget(b.apply);
    row->addWidget(b.help);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    return b;
}

bool focusFirstControl(QWidget* container) {
    for (QWidget* w = container->nextInFocusChain(); w && w != container;
         w = w->nextInFocusChain()) {
        if (container->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(container)) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void sortInTextOrder(std::vector<std::string>& items) {
    const CTextCollator collator;
    std::stable_sort(items.begin(), items.end(),
                     [&collator](const std::string& a, const std::string& b) {
                         return collator.compare(a, b) < 0;
                     });
}
