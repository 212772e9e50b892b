#pragma once
// The tip of a list cell or list box entry whose text does not fit: the whole
// text in a tooltip over the cell, only while the pointer stays on it. A cell
// whose text fits shows none.
#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

class CGfxListTip {
public:
    // Whether text, starting offset pixels into the cell, runs past its right edge.
    static bool IsClipped(const QFont& font, const QRect& cell, const QString& text, int offset);
    // Shows the tip over the cell (in parent's coordinates) when the text is
    // clipped, else hides any tip; returns whether it is shown.
    static bool Show(QWidget* parent, const QRect& cell, const QString& text, int offset,
                     const QFont& font);
    static void Hide();
};
