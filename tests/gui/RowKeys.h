#pragma once
// The keys that move between the rows of a list, pressed as a user would on
// a list scrolled fully right: each moves the current row, and the sideways
// scroll stays where the user left it, though the clicked column is out of
// view.
#include <QAbstractItemModel>
#include <QApplication>
#include <QKeySequence>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// view: a shown list of more rows than a page, columns wider than the list;
// column: one shown at the left while the list is not scrolled sideways.
inline void expectRowKeysKeepTheSidewaysScroll(QTableView* view, int column) {
    QWidget* window = view->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QAbstractItemModel* model = view->model();
    const int rows = model->rowCount();
    QScrollBar* sideways = view->horizontalScrollBar();
    sideways->setValue(0);
    view->scrollToTop();
    const QModelIndex clicked = model->index(2, column);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(clicked).center());
    ASSERT_EQ(view->currentIndex(), clicked);
    sideways->setValue(sideways->maximum());
    const int right = sideways->value();
    ASSERT_GT(right, 0);
    ASSERT_LT(view->visualRect(clicked).right(), 0);

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row; // -1: further down than before
    } presses[] = {
        {Qt::Key_End, {}, rows - 1},
        {Qt::Key_Home, {}, 0},
        {Qt::Key_End, Qt::ShiftModifier, rows - 1},
        {Qt::Key_Home, Qt::ShiftModifier, 0},
        {Qt::Key_PageDown, {}, -1},
        {Qt::Key_PageUp, {}, 0},
        {Qt::Key_Down, {}, 1},
        {Qt::Key_Up, {}, 0},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(
            QKeySequence(QKeyCombination(press.modifiers, press.key)).toString().toStdString());
        sideways->setValue(right);
        const int before = view->currentIndex().row();
        QWidget* target = QApplication::focusWidget();
        ASSERT_EQ(target, view);
        QTest::keyClick(target, press.key, press.modifiers);
        const int now = view->currentIndex().row();
        if (press.row < 0)
            EXPECT_GT(now, before);
        else
            EXPECT_EQ(now, press.row);
        EXPECT_EQ(sideways->value(), right);
        const QRect shown = view->visualRect(model->index(now, column));
        EXPECT_TRUE(shown.top() >= 0 && shown.bottom() < view->viewport()->height());
    }
    // Shift is up again, for the application and the tests after this one.
    QTest::keyRelease(view, Qt::Key_Shift);
}
