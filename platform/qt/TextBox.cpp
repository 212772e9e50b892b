#include "platform/qt/TextBox.h"

#include "platform/qt/GbkQt.h"

#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTextCursor>

#include <algorithm>
#include <utility>

namespace {

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// What a key types, read as the box's own key handling reads it: Enter,
// with or without Shift, breaks the line; otherwise the key's printable
// text, unless Ctrl is down without Alt.
QString typedText(const QKeyEvent* event, bool tabTypes) {
    if (event->matches(QKeySequence::InsertParagraphSeparator) ||
        event->matches(QKeySequence::InsertLineSeparator))
        return QStringLiteral("\n");
    const QString text = event->text();
    if (text.isEmpty())
        return {};
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format)
        return text;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier))
        return {};
    const bool pair = c.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate();
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse || pair || (c == u'\t' && tabTypes))
        return text;
    return {};
}

} // namespace

size_t storedBytes(QStringView text, bool lineBreaksAsCrLf) {
    if (!lineBreaksAsCrLf)
        return fromQString(text.toString()).size();
    // Every kind of break becomes one LF, which the cards keep as CR LF.
    QString lines = text.toString();
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : lines)
        if (isLineBreak(c))
            c = u'\n';
    return fromQString(lines).size() + static_cast<size_t>(lines.count(u'\n'));
}

qsizetype fittingLength(QStringView text, size_t room, bool lineBreaksAsCrLf) {
    qsizetype kept = 0;
    while (kept < text.size()) {
        const QChar c = text[kept];
        qsizetype width = 1;
        size_t bytes = 1;
        if (lineBreaksAsCrLf && isLineBreak(c)) {
            width = c == u'\r' && kept + 1 < text.size() && text[kept + 1] == u'\n' ? 2 : 1;
            bytes = 2;
        } else if (c.unicode() >= 0x80) {
            width = c.isHighSurrogate() && kept + 1 < text.size() && text[kept + 1].isLowSurrogate()
                        ? 2
                        : 1;
            bytes = fromQString(text.mid(kept, width).toString()).size();
        }
        if (bytes > room)
            break;
        room -= bytes;
        kept += width;
    }
    return kept;
}

CTextBox::CTextBox(QWidget* parent) : QPlainTextEdit(parent) {
}

void CTextBox::setByteLimit(int maxBytes, std::function<void(LimitCut)> onCut) {
    m_maxBytes = maxBytes;
    m_onCut = std::move(onCut);
}

QString CTextBox::fitting(const QString& text, const QTextCursor& at, size_t removedBytes,
                          LimitCut cut) {
    if (m_maxBytes < 0)
        return text;
    // Only what comes in is cut, never what stays: text put in the middle
    // does not push the end out, and a text longer than the limit (the
    // program's) may take back as much as the change removes.
    const size_t bytes = storedBytes(toPlainText(), true);
    const size_t most =
        std::max(static_cast<size_t>(m_maxBytes), m_bytesBeforeDrop.value_or(bytes));
    const size_t removed = std::min(bytes, storedBytes(at.selectedText(), true) + removedBytes);
    const size_t stays = bytes - removed;
    const qsizetype kept = fittingLength(text, most > stays ? most - stays : 0, true);
    if (kept == text.size())
        return text;
    if (m_onCut)
        m_onCut(cut);
    return text.left(kept);
}

bool CTextBox::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText();
}

void CTextBox::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source || !source->hasText())
        return;
    const QString text = source->text();
    if (text.isEmpty())
        return;
    const QString kept = fitting(text, textCursor(), 0, LimitCut::Pasted);
    if (m_bytesBeforeDrop && kept.size() != text.size())
        m_dropCut = true;
    if (kept.isEmpty())
        return;
    // One undo step of its own, apart from the typing before it; a drop
    // that moves text holds its removal in the same step.
    QTextCursor step = textCursor();
    step.beginEditBlock();
    insertPlainText(kept);
    step.endEditBlock();
    ensureCursorVisible();
}

void CTextBox::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Y redoes too, whatever keys the desktop gives redo.
    if (!isReadOnly() && event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Y) {
        redo();
        event->accept();
        return;
    }
    const QString typed =
        m_maxBytes < 0 || isReadOnly() ? QString() : typedText(event, !tabChangesFocus());
    if (typed.isEmpty()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QString kept = fitting(typed, textCursor(), 0, LimitCut::Typed);
    if (kept.size() == typed.size()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!kept.isEmpty()) {
        insertPlainText(kept);
        ensureCursorVisible();
    }
}

void CTextBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (m_maxBytes < 0 || isReadOnly() || commit.isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The commit takes the place of the selection and then of the span the
    // event names around the cursor.
    const QTextCursor at = textCursor();
    size_t spanBytes = 0;
    if (event->replacementLength() > 0) {
        QString rest = toPlainText();
        rest.remove(at.selectionStart(), at.selectionEnd() - at.selectionStart());
        const qsizetype from =
            std::clamp<qsizetype>(at.selectionStart() + event->replacementStart(), 0, rest.size());
        spanBytes = storedBytes(QStringView(rest).mid(from, event->replacementLength()), true);
    }
    const QString kept = fitting(commit, at, spanBytes, LimitCut::Typed);
    if (kept.size() == commit.size()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
    event->setAccepted(cut.isAccepted());
}

void CTextBox::dropEvent(QDropEvent* event) {
    // A drop that moves text inside the box takes it out before it puts it
    // back: the limit counts from the text as it was.
    const QScopedValueRollback before(m_bytesBeforeDrop);
    const QScopedValueRollback cut(m_dropCut, false);
    if (m_maxBytes >= 0)
        m_bytesBeforeDrop = storedBytes(toPlainText(), true);
    QPlainTextEdit::dropEvent(event);
    // Told of a move, the box the text came from would delete all of it, the
    // part left out too: a cut drop copies.
    if (m_dropCut && event->isAccepted())
        event->setDropAction(Qt::CopyAction);
}

void CTextBox::mousePressEvent(QMouseEvent* event) {
    m_pressSpent = false;
    QPlainTextEdit::mousePressEvent(event);
}

// The stock box starts a drag of its selection from a move of the left
// button, the moves its auto-scroll timer makes up included, and forgets
// neither the press nor the timer when the drag took the release: each
// later tick would drag the same text again until something is clicked.
void CTextBox::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressSpent && event->buttons().testFlag(Qt::LeftButton)) {
        event->ignore();
        return;
    }
    // The drag belongs to the viewport while it runs, and runs to its end
    // inside the move that starts it.
    const auto dragsNow = [this] {
        return viewport()->findChildren<QDrag*>(Qt::FindDirectChildrenOnly).size();
    };
    const qsizetype drags = dragsNow();
    QPlainTextEdit::mouseMoveEvent(event);
    if (dragsNow() > drags) {
        m_pressSpent = true;
        stopAutoScroll();
    }
}

void CTextBox::timerEvent(QTimerEvent* event) {
    // The box's own timer is the auto-scroll's, which a tick may start again.
    if (!m_pressSpent)
        QPlainTextEdit::timerEvent(event);
    if (m_pressSpent)
        stopAutoScroll();
}

void CTextBox::stopAutoScroll() {
    // The stock box stops its auto-scroll at any release; one of the right
    // button leaves its cursor and selection as they are.
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport()->mapToGlobal(at),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QPlainTextEdit::mouseReleaseEvent(&release);
}
