#pragma once
// The multi-line box of every page and dialog where the user types text.
// A paste (keys, the menu's 粘贴, the middle button's selection, a drop)
// takes the plain text it carries and nothing else; a clipboard that holds
// nothing, or whose owner has gone, inserts nothing. The stock box reads
// the first format of such a clipboard without looking and crashes.
#include <QPlainTextEdit>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <optional>

// The bytes a text takes as the cards keep it: GBK, and in a multi-line box
// each line break as the CR LF it is stored as.
size_t storedBytes(QStringView text, bool lineBreaksAsCrLf);
// How much of the start of text, in whole characters (a CR LF and a pair of
// surrogates are one), takes at most room bytes as the cards keep it. It
// reads no further than the room reaches.
qsizetype fittingLength(QStringView text, size_t room, bool lineBreaksAsCrLf);

class CTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CTextBox(QWidget* parent = nullptr);

    // A limit on the bytes the user may grow the text to (the cards' bytes,
    // see storedBytes). Typing, pasting, dropping and the input method put
    // in only the whole characters that fit, in the same undo step as the
    // rest of their change, so undo and redo never meet a cut. What the
    // program sets shows whole however long, and the user may always
    // shorten it. onCut hears of every cut and every refused key.
    enum class LimitCut { Pasted, Typed };
    void setByteLimit(int maxBytes, std::function<void(LimitCut)> onCut);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void stopAutoScroll();

    // What of text fits in place of the cursor's selection and the removed
    // span around it; tells onCut when that is not all of it.
    QString fitting(const QString& text, const QTextCursor& at, size_t removedBytes, LimitCut cut);

    int m_maxBytes = -1;
    std::function<void(LimitCut)> m_onCut;
    // The size of the text before a drop took out what it moves.
    std::optional<size_t> m_bytesBeforeDrop;
    // The drop under way put in only part of its text.
    bool m_dropCut = false;
    // A drag of the selection ran and ended since the last press: the drag
    // took the release, and the press that began it moves nothing more.
    bool m_pressSpent = false;
};
