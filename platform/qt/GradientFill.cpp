/*
 * Paints a vertical ramp as flat bands, with height / bandHeight steps and one more band that is
 * either clipped at the bottom or skipped.
 */
#include "platform/qt/GradientFill.h"

#include <QPainter>
#include <algorithm>

void fillGradientRect(QPainter& painter, const QRect& rect, const QColor& top, const QColor& bottom,
                      int bandHeight) {
    if (bandHeight < 1 || rect.height() <= 0)
        return;
    const int height = rect.height();
    // For example, height 10 and band 4 give steps 2, so bands at 0, 4 and 8 are 4, 4 and 2 high,
    // and a channel going from 0 to 255 gives 0, 127 and 255.
    const int steps = height / bandHeight;
    // A rectangle lower than one band is one band of the top colour.
    auto channel = [steps](int from, int to, int k) {
        return steps > 0 ? from + static_cast<int>(static_cast<double>(k) * (to - from) / steps)
                         : from;
    };
    const int bottomEdge = rect.top() + height;
    for (int k = 0; k <= steps; ++k) {
        const int y = rect.top() + k * bandHeight;
        const int h = std::min(bandHeight, bottomEdge - y);
        // When the height is an exact multiple, as 8 with band 4, band k = steps starts at the
        // bottom edge and ends the loop.
        if (h <= 0)
            break;
        const QColor colour(channel(top.red(), bottom.red(), k),
                            channel(top.green(), bottom.green(), k),
                            channel(top.blue(), bottom.blue(), k));
        painter.fillRect(QRect(rect.left(), y, rect.width() + 1, h), colour);
    }
}
