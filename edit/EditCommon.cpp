#include "edit/EditCommon.h"

#include "edit/EditResource.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include "Pallix/src/GbkText.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/TextBox.h"
#include "platform/qt/TextCollator.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

#include <algorithm>
#include <memory>
#include <utility>

bool containsAnyChar(std::string_view text, std::string_view set) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (gbk::isLeadByte(c) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (set.find(static_cast<char>(c)) != std::string_view::npos)
            return true;
    }
    return false;
}

namespace {

// The bytes a text takes as the cards keep it: GBK, each line break CR LF.
size_t storedBytes(const QString& text) {
    return fromQString(text).size() + static_cast<size_t>(text.count(u'\n'));
}

const QString kLimitNoteName = QStringLiteral("limitNote");
constexpr int kLimitNoteMs = 6000;

// What a limit says when it cut or refused what came in. A Han character
// takes two bytes, so the box holds about half as many of them as its
// limit reads.
enum class LimitCut { Pasted, Typed, Refused };
QString limitNoteText(int maxBytes, LimitCut cut) {
    const char* rest = cut == LimitCut::Pasted  ? "超出部分未粘贴."
                       : cut == LimitCut::Typed ? "超出部分未输入."
                                                : "本次输入未被接受.";
    return toQString(
        gbk::format("最多可输入%d个字节(约%d个汉字),%s", maxBytes, maxBytes / 2, rest));
}

// The note stands under the box in the colours of a tip. Unlike a tip it
// outlasts the release of the key that pasted; it goes after a few seconds,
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
        if (watched == m_box &&
            (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
            hide();
        return false;
    }

private:
    QWidget* m_box;
    QTimer m_timer;
};

void showLimitNote(QWidget* box, int maxBytes, LimitCut cut) {
    // Only a note carries the name.
    auto* note = static_cast<LimitNote*>(
        box->findChild<QLabel*>(kLimitNoteName, Qt::FindDirectChildrenOnly));
    if (!note)
        note = new LimitNote(box);
    note->showText(limitNoteText(maxBytes, cut));
}

} // namespace

QString shownLimitNote(const QWidget* box) {
    const auto* note = box->findChild<QLabel*>(kLimitNoteName, Qt::FindDirectChildrenOnly);
    return note && note->isVisible() ? note->text() : QString();
}

namespace {

// A limit stops the user from growing a text past it; it never cuts what
// the program put in, and deleting from an over-long text is always allowed.
// setText clears the undo history before it asks, typing and pasting add to
// it first: that tells the program's texts from the user's.
class GbkByteValidator : public QValidator {
public:
    GbkByteValidator(QLineEdit* edit, int maxBytes)
        : QValidator(edit), m_edit(edit), m_maxBytes(static_cast<size_t>(maxBytes)),
          m_bytes(fromQString(edit->text()).size()) {
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_bytes = fromQString(text).size(); });
    }

    State validate(QString& input, int&) const override {
        if (!m_edit->isUndoAvailable())
            return Acceptable;
        if (fromQString(input).size() <= std::max(m_maxBytes, m_bytes))
            return Acceptable;
        // The edit puts the whole change back, a paste as much as a key.
        showLimitNote(m_edit, static_cast<int>(m_maxBytes), LimitCut::Refused);
        return Invalid;
    }

private:
    QLineEdit* m_edit;
    size_t m_maxBytes;
    size_t m_bytes; // the text as it stands
};

} // namespace

void limitGbkBytes(QLineEdit* edit, int maxBytes) {
    edit->setValidator(new GbkByteValidator(edit, maxBytes));
}

void limitGbkBytes(QComboBox* combo, int maxBytes) {
    if (combo->lineEdit())
        limitGbkBytes(combo->lineEdit(), maxBytes);
}

void limitGbkBytes(QPlainTextEdit* edit, int maxBytes) {
    // Only what was just put in is cut, as a character limit of an edit
    // does: typed or pasted text in the middle never pushes the end out.
    // The limit counts the text as it is stored, so a line break takes two.
    struct State {
        int position = 0;
        int added = 0;
        size_t bytes = 0; // the text after the last change
    };
    auto state = std::make_shared<State>();
    state->bytes = storedBytes(edit->toPlainText());
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit,
                     [state](int position, int, int added) {
                         state->position = position;
                         state->added = added;
                     });
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxBytes, state] {
        const int position = std::exchange(state->position, 0);
        const int added = std::exchange(state->added, 0);
        const QString text = edit->toPlainText();
        const size_t bytes = storedBytes(text);
        // setPlainText and clear (the program's own texts) go without undo:
        // what they put in shows whole, however long.
        const size_t most = std::max(static_cast<size_t>(maxBytes), state->bytes);
        if (!edit->document()->isUndoRedoEnabled() || bytes <= most || added <= 0) {
            state->bytes = bytes;
            return;
        }
        const int from = std::clamp(position, 0, static_cast<int>(text.size()));
        const int length = std::min(added, static_cast<int>(text.size()) - from);
        const QString inserted = text.mid(from, length);
        const size_t others = bytes - storedBytes(inserted);
        size_t room = others < most ? most - others : 0;
        // Whole characters (a pair of surrogates is one) while they fit.
        int kept = 0;
        while (kept < inserted.size()) {
            const int width =
                inserted[kept].isHighSurrogate() && kept + 1 < inserted.size() ? 2 : 1;
            const size_t size = storedBytes(inserted.mid(kept, width));
            if (size > room)
                break;
            room -= size;
            kept += width;
        }
        // Not blocked: whoever counts the text hears of the cut too, and
        // the cut's own change records the size that stays.
        QTextCursor cut(edit->document());
        cut.setPosition(from + kept);
        cut.setPosition(from + length, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        edit->setTextCursor(cut);
        const auto* box = qobject_cast<const CTextBox*>(edit);
        showLimitNote(edit, maxBytes, box && box->isPasting() ? LimitCut::Pasted : LimitCut::Typed);
    });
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
void setTextOf(QPlainTextEdit* edit, std::string_view text) {
    QString shown = toQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edit->setPlainText(shown);
}

QPushButton* addOkCancelRow(QDialog* dialog, QBoxLayout* layout, const char* okText) {
    auto* ok = new QPushButton(toQString(okText), dialog);
    setResourceId(ok, IDOK);
    ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取 消"), dialog);
    setResourceId(cancel, IDCANCEL);
    cancel->setAutoDefault(false);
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
    b.help = new QPushButton(toQString("帮助"), sheet);
    setResourceId(b.help, IDHELP_SHEET);
    row->addWidget(b.ok);
    row->addWidget(cancel);
    row->addWidget(b.help);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    return b;
}

void sortInTextOrder(std::vector<std::string>& items) {
    const CTextCollator collator;
    std::stable_sort(items.begin(), items.end(),
                     [&collator](const std::string& a, const std::string& b) {
                         return collator.compare(a, b) < 0;
                     });
}
