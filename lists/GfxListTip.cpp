#include "lists/GfxListTip.h"

#include <QFontMetrics>
#include <QToolTip>
#include <QWidget>

bool CGfxListTip::IsClipped(const QFont& font, const QRect& cell, const QString& text, int offset) {
    if (cell.isEmpty() || text.isEmpty())
        return false;
    const int textRight = cell.left() + offset + QFontMetrics(font).horizontalAdvance(text) + 3;
    return cell.right() + 1 - offset < textRight;
}

bool CGfxListTip::Show(QWidget* parent, const QRect& cell, const QString& text, int offset,
                       const QFont& font) {
    if (!parent || !IsClipped(font, cell, text, offset)) {
        Hide();
        return false;
    }
    // The tip leaves as soon as the pointer leaves the cell, a button is
    // pressed or a key goes down (QToolTip's own rules).
    QToolTip::showText(parent->mapToGlobal(cell.topLeft() + QPoint(offset, 0)), text, parent, cell);
    return true;
}

void CGfxListTip::Hide() {
    QToolTip::hideText();
}
