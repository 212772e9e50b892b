#include "platform/qt/TextBox.h"

#include <QMimeData>
#include <QScopedValueRollback>

CTextBox::CTextBox(QWidget* parent) : QPlainTextEdit(parent) {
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
    const QScopedValueRollback pasting(m_pasting, true);
    insertPlainText(text);
    ensureCursorVisible();
}
