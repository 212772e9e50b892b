#include "platform/qt/MenuOptions.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

std::vector<QWidget*> shadows() {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("menuShadow") && w->isVisible())
            out.push_back(w);
    return out;
}

} // namespace

// While a menu rolls open, the whole menu is squeezed into the part shown
// so far; the rest still shows what lies beneath.
TEST(MenuOptions, TheOpeningMenuIsStretchedIntoThePartShownSoFar) {
    QImage menu = filled({40, 20}, Qt::blue);
    for (QPoint p : {QPoint(38, 18), QPoint(39, 18), QPoint(38, 19), QPoint(39, 19)})
        menu.setPixel(p, qRgb(255, 0, 0)); // the menu's bottom right corner
    const QImage beneath = filled({44, 24}, Qt::green);
    EXPECT_EQ(menuoptions::stretchedFrame(menu, beneath, 0).pixel(0, 0), qRgb(0, 255, 0));
    const QImage half = menuoptions::stretchedFrame(menu, beneath, 0.5);
    ASSERT_EQ(half.size(), menu.size());
    EXPECT_EQ(half.pixel(19, 9), qRgb(255, 0, 0)); // the corner, drawn at half size
    EXPECT_EQ(half.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(half.pixel(25, 15), qRgb(0, 255, 0));
    EXPECT_EQ(menuoptions::stretchedFrame(menu, beneath, 1).pixel(39, 19), qRgb(255, 0, 0));

    // The shadow is darkest at the menu's edge and lighter with each pixel away.
    const QImage grey = filled({menuoptions::kShadow, 6}, QColor(200, 200, 200));
    for (bool vertical : {true, false}) {
        const QImage strip = menuoptions::shadowStrip(
            vertical ? grey : grey.transformed(QTransform().rotate(90)), vertical);
        const auto at = [&](int away) {
            return qRed(vertical ? strip.pixel(away, 2) : strip.pixel(2, away));
        };
        EXPECT_EQ(at(0), 100) << vertical;
        for (int away = 1; away < menuoptions::kShadow; ++away)
            EXPECT_GT(at(away), at(away - 1)) << vertical;
        EXPECT_LT(at(menuoptions::kShadow - 1), 200) << vertical;
    }
}

// A menu opened as the user opens it rolls open in its own window, then
// casts its shadow right and below; closing it takes the shadow away.
TEST(MenuOptions, AMenuRollsOpenThenCastsItsShadowUntilItCloses) {
    QWidget ground;
    ground.setAutoFillBackground(true);
    QPalette palette = ground.palette();
    palette.setColor(QPalette::Window, QColor(200, 200, 200));
    ground.setPalette(palette);
    ground.setGeometry(0, 0, 400, 300);
    ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));
    {
        CMenuOptions options;
        // Qt's own roll only uncovers a menu; it stays off.
        EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
        QMenu menu;
        for (const char* text : {"one", "two", "three"})
            menu.addAction(QString::fromLatin1(text));
        menu.popup(QPoint(60, 60));
        // Nothing of the menu shows before the roll has begun.
        const QImage first = menu.grab().toImage();
        EXPECT_EQ(first.pixel(first.width() - 2, first.height() - 2) & 0xffffff, 0xc8c8c8u);
        ASSERT_TRUE(QTest::qWaitFor([] { return shadows().size() == 2; }, 5000));
        const QRect r = menu.geometry();
        std::vector<QRect> places;
        for (QWidget* w : shadows()) {
            places.push_back(w->geometry());
            const QImage strip = w->grab().toImage();
            EXPECT_EQ(qRed(strip.pixel(0, 0)), 100);
        }
        const int s = menuoptions::kShadow;
        EXPECT_NE(std::find(places.begin(), places.end(),
                            QRect(r.right() + 1, r.top() + s, s, r.height())),
                  places.end());
        EXPECT_NE(std::find(places.begin(), places.end(),
                            QRect(r.left() + s, r.bottom() + 1, r.width() - s, s)),
                  places.end());
        // Open, the menu draws itself again.
        const QImage open = menu.grab().toImage();
        EXPECT_NE(open.pixel(open.width() - 2, open.height() - 2) & 0xffffff, 0xc8c8c8u);
        menu.hide();
        EXPECT_TRUE(shadows().empty());
    }
    EXPECT_TRUE(shadows().empty());
}
