#pragma once
// The multi-line box of every page and dialog where the user types text.
// A paste (keys, the menu's 粘贴, the middle button's selection, a drop)
// takes the plain text it carries and nothing else; a clipboard that holds
// nothing, or whose owner has gone, inserts nothing. The stock box reads
// the first format of such a clipboard without looking and crashes.
#include <QPlainTextEdit>

class CTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CTextBox(QWidget* parent = nullptr);

    // True while a paste or a drop puts its text in, so whoever watches the
    // text can tell it from typing.
    bool isPasting() const { return m_pasting; }

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_pasting = false;
};
