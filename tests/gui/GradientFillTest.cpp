// The banded colour ramp: band colours, the clipped last band and the extra
// pixel at the right.
#include "platform/qt/GradientFill.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {
// A white image after paint has drawn on it.
QImage painted(QSize size, const std::function<void(QPainter&)>& paint) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    return image;
}
} // namespace

TEST(GradientFillTest, BandsStepFromTopToBottomColour) {
    // 10 high in bands of 3: four bands, the last one row high.
    const QImage image = painted(QSize(6, 12), [](QPainter& painter) {
        fillGradientRect(painter, QRect(0, 0, 4, 10), QColor(0, 200, 100), QColor(90, 100, 110), 3);
    });
    const struct {
        int firstRow, lastRow;
        QRgb colour;
    } bands[] = {
        {0, 2, qRgb(0, 200, 100)},  {3, 5, qRgb(30, 167, 103)},    {6, 8, qRgb(60, 134, 106)},
        {9, 9, qRgb(90, 100, 110)}, {10, 11, qRgb(255, 255, 255)},
    };
    for (const auto& band : bands) {
        for (int y = band.firstRow; y <= band.lastRow; ++y) {
            for (int x = 0; x <= 4; ++x)
                EXPECT_EQ(band.colour, image.pixel(x, y) | 0xFF000000u) << x << "," << y;
            EXPECT_EQ(qRgb(255, 255, 255), image.pixel(5, y) | 0xFF000000u) << "row " << y;
        }
    }
}

TEST(GradientFillTest, LowRectangleIsOneBandOfTheTopColour) {
    const QImage image = painted(QSize(4, 4), [](QPainter& painter) {
        fillGradientRect(painter, QRect(0, 0, 2, 2), QColor(10, 20, 30), QColor(200, 200, 200), 5);
        fillGradientRect(painter, QRect(0, 2, 2, 2), Qt::black, Qt::black, 0);
    });
    EXPECT_EQ(qRgb(10, 20, 30), image.pixel(0, 1) | 0xFF000000u);
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(0, 2) | 0xFF000000u);
}
