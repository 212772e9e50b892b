#pragma once
// Pastes into the boxes where the user types several lines while the
// clipboard holds nothing: nothing copied yet, or the program copied from
// has closed. The paste goes every way the user has: Ctrl+V, Shift+Insert,
// the context menu's paste (the owner going away while the menu is up) and
// the middle button (where the window system has a selection).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

// What a clipboard whose owner has gone hands out: data with no format.
inline void emptyTheClipboard(QClipboard::Mode mode = QClipboard::Clipboard) {
    QGuiApplication::clipboard()->setMimeData(new QMimeData, mode);
}

// One box, clicked first as the user does; its text must stay as it was.
inline void expectEmptyPasteInsertsNothing(QPlainTextEdit* box) {
    SCOPED_TRACE(box->objectName().toStdString());
    const QString before = box->toPlainText();
    QClipboard* clipboard = QGuiApplication::clipboard();
    QWidget* viewport = box->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(4, 4));

    emptyTheClipboard();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    clipboard->clear();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), before) << "Ctrl+V or Shift+Insert";

    // The menu comes up while some text is on the clipboard.
    clipboard->setText(QStringLiteral("x"));
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(4, 4),
                                 viewport->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(viewport, &rightClick);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no context menu";
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste"))
            paste = action;
    ASSERT_NE(paste, nullptr);
    EXPECT_TRUE(paste->isEnabled());
    emptyTheClipboard();
    paste->trigger();
    menu->close();
    EXPECT_EQ(box->toPlainText(), before) << "the menu's paste";

    if (clipboard->supportsSelection()) {
        emptyTheClipboard(QClipboard::Selection);
        QTest::mouseClick(viewport, Qt::MiddleButton, {}, QPoint(4, 4));
        EXPECT_EQ(box->toPlainText(), before) << "the middle button";
    }
}

// Every box of a page or dialog that the user can type into now; the
// object names of those tried.
inline QStringList expectEmptyPasteInsertsNothingIn(QWidget* page) {
    QStringList tried;
    for (QPlainTextEdit* box : page->findChildren<QPlainTextEdit*>()) {
        if (box->isReadOnly() || !box->isVisible())
            continue;
        expectEmptyPasteInsertsNothing(box);
        tried << box->objectName();
    }
    return tried;
}
