// A right click's menu comes at the release of the button, whatever the
// window system asks at the press; the keyboard's request passes at once.
#include "platform/qt/ContextMenuOnRelease.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

class MenuCounter : public QWidget {
public:
    int requests = 0;
    QPoint at;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        ++requests;
        at = event->pos();
        event->accept();
    }
};

} // namespace

TEST(ContextMenuOnRelease, TheMenuComesAtTheReleaseOfTheRightButton) {
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched);
        std::unique_ptr<CContextMenuOnRelease> watch;
        if (watched)
            watch = std::make_unique<CContextMenuOnRelease>();
        MenuCounter widget;
        widget.resize(200, 100);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        QWindow* window = widget.windowHandle();
        const QPoint pos(40, 30);
        // Through the window system, which asks for the menu at the press.
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, pos);
        QApplication::processEvents();
        EXPECT_EQ(widget.requests, watched ? 0 : 1);
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, pos);
        QApplication::processEvents();
        EXPECT_EQ(widget.requests, 1);
        EXPECT_EQ(widget.at, pos);

        // The Menu key's request is not held.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              widget.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&widget, &key);
        EXPECT_EQ(widget.requests, 2);
    }
}
