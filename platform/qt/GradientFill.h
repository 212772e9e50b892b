#pragma once
// A vertical colour ramp painted in flat horizontal bands.
#include <QColor>
#include <QRect>

class QPainter;

// Paints rect from top to bottom in bands bandHeight high: band k has each
// channel of top + k * (bottom - top) / (rect height / bandHeight),
// truncated. The bands run while k <= height / bandHeight, the last one
// clipped at the rectangle's bottom, each one pixel wider than rect at its
// right. A band height below 1 paints nothing.
void fillGradientRect(QPainter& painter, const QRect& rect, const QColor& top, const QColor& bottom,
                      int bandHeight);
