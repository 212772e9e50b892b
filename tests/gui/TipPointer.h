#pragma once
// The ways a pointer leaves a cell whose tip is up that the list itself never
// hears of, walked with the pointer (QTest::mouseMove moves the cursor and
// lets the window system report it) over any list that shows tips.
#include "lists/GfxListTip.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

// viewport: the list's viewport, whose window is active and whose list shows
// a tip for the cell at `cell` (viewport coordinates); elsewhere: a widget of
// the same window away from the list.
inline void expectTipGoesHoweverThePointerLeaves(QWidget* viewport, QPoint cell, QWidget* elsewhere,
                                                 const CGfxListTip& tip) {
    QWidget* window = viewport->window();
    auto rest = [&] {
        QTest::mouseMove(elsewhere);
        QTest::mouseMove(viewport, cell);
        return tip.IsVisible();
    };
    ASSERT_TRUE(rest());
    // The tip coming up under the pointer takes it from the list's window,
    // which tells its widgets the pointer has gone, while it is still over
    // the cell: the tip stays.
    QEvent tipUnderPointer(QEvent::Leave);
    QApplication::sendEvent(window->windowHandle(), &tipUnderPointer);
    QTest::qWait(300);
    EXPECT_TRUE(tip.IsVisible());
    // Off the tip in one motion onto another control: the list hears nothing.
    QTest::mouseMove(elsewhere, elsewhere->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip.IsVisible(); }, 2000))
        << "the tip stayed after the pointer left the list";

    // A dialog comes up over the list (a key of the menu opened it) while
    // the pointer rests on the cell: the tip does not float over it.
    ASSERT_TRUE(rest());
    QDialog dialog(window);
    dialog.setGeometry(QRect(window->geometry().topLeft(), QSize(200, 150)));
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip.IsVisible(); }, 2000))
        << "the tip floats over the dialog";
    dialog.reject();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}
