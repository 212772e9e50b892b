// A right click's menu comes at the release of the button, whatever the
// window system asks at the press; the keyboard's request passes at once.
#include "platform/qt/ContextMenuOnRelease.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

class MenuCounter : public QWidget {
public:
    int requests = 0;
    QPoint at;
    QContextMenuEvent::Reason reason = QContextMenuEvent::Other;
    int keys = 0;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        ++requests;
        at = event->pos();
        reason = event->reason();
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F10)
            ++keys;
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

// Shift+F10 at the focused widget asks for its menu as the Menu key does,
// at the widget's caret or current item; the key itself goes no further.
// F10 alone and with Ctrl stay keys.
TEST(ContextMenuOnRelease, ShiftF10AsksForTheMenuAsTheMenuKeyDoes) {
    CContextMenuOnRelease watch;
    MenuCounter widget;
    widget.resize(200, 100);
    widget.setFocusPolicy(Qt::StrongFocus);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.setFocus();
    const struct {
        Qt::KeyboardModifiers mods;
        int requests, keys;
    } cases[] = {{Qt::ShiftModifier, 1, 0},
                 {Qt::NoModifier, 0, 1},
                 {Qt::ControlModifier | Qt::ShiftModifier, 0, 1}};
    for (const auto& c : cases) {
        widget.requests = widget.keys = 0;
        QTest::keyClick(&widget, Qt::Key_F10, c.mods);
        EXPECT_EQ(widget.requests, c.requests) << c.mods;
        EXPECT_EQ(widget.keys, c.keys) << c.mods;
    }
    QTest::keyClick(&widget, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(widget.reason, QContextMenuEvent::Keyboard);
    EXPECT_TRUE(widget.rect().contains(widget.at));
}
