// The small shared controls: the auto-completing combo box, the list box with
// tips and its copy menu, the popup menu and the clipped-text rule of tips.
#include "lists/AutoCompleteCombo.h"
#include "lists/GfxListIds.h"
#include "lists/GfxListTip.h"
#include "lists/OwnerDrawMenu.h"
#include "lists/SplitterWnd.h"
#include "lists/TipListBox.h"
#include "platform/qt/GbkQt.h"
#include "tests/gui/TipPointer.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Types each character as a key press carrying its text, as an input method
// would for characters that have no key of their own.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
// The pointer moves over a widget with no button down.
void hover(QWidget* widget, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), widget->mapToGlobal(QPointF(pos)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}
} // namespace

TEST(AutoCompleteCombo, CompletesTypedTextButNotAfterBackspace) {
    CAutoCompleteCombo combo;
    combo.SetItems({"董事会", "经理室", "办公室", "Beta", "bell"});
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    QLineEdit* edit = combo.lineEdit();

    typeText(edit, toQString("经"));
    EXPECT_EQ(combo.Text(), "经理室");
    EXPECT_EQ(edit->selectedText(), toQString("理室"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(combo.Text(), "经");
    EXPECT_FALSE(edit->hasSelectedText());
    typeText(edit, toQString("理"));
    EXPECT_EQ(combo.Text(), "经理室");
    EXPECT_EQ(edit->selectedText(), toQString("室"));
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(combo.Text(), "经理");
    EXPECT_FALSE(edit->hasSelectedText());

    // Letters complete ignoring case to the item's own text; keys arrive at
    // the combo, its edit's focus proxy. A text no item begins with stays.
    combo.setFocus();
    combo.SetText("");
    QTest::keyClicks(&combo, "BE");
    EXPECT_EQ(combo.Text(), "Beta");
    EXPECT_EQ(edit->selectedText(), "ta");
    combo.SetText("");
    QTest::keyClicks(&combo, "be");
    EXPECT_EQ(combo.Text(), "Beta");
    combo.SetText("");
    QTest::keyClicks(&combo, "zq");
    EXPECT_EQ(combo.Text(), "zq");
}

TEST(TipListBox, ALongEntryShowsWholeOverItsLine) {
    QWidget window;
    CTipListBox list(&window);
    list.resize(80, 100);
    list.addItem(QStringLiteral("someone.with.a.long.name@example.com"));
    list.addItem(QStringLiteral("a@b.cn"));
    window.resize(100, 120);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QRect first = list.visualItemRect(list.item(0));
    hover(list.viewport(), first.center());
    ASSERT_TRUE(list.Tip().IsVisible());
    // Over the line from its top to two pixels below it; a move in those
    // two pixels keeps the tip.
    EXPECT_EQ(list.Tip().Window()->geometry().top(),
              list.viewport()->mapToGlobal(first.topLeft()).y());
    EXPECT_EQ(list.Tip().Window()->geometry().height(), first.height() + 2);
    hover(list.viewport(), {20, first.bottom() + 2});
    EXPECT_TRUE(list.Tip().IsVisible());
    hover(list.viewport(), list.visualItemRect(list.item(1)).center());
    EXPECT_FALSE(list.Tip().IsVisible());
    // Scrolling hides it.
    hover(list.viewport(), first.center());
    ASSERT_TRUE(list.Tip().IsVisible());
    list.verticalScrollBar()->setValue(1);
    if (list.verticalScrollBar()->maximum() > 0) {
        EXPECT_FALSE(list.Tip().IsVisible());
    }
}

TEST(TipListBox, TheTipGoesOnAKeyAndHoweverThePointerLeaves) {
    QWidget window;
    CTipListBox list(&window);
    list.setGeometry(0, 0, 80, 100);
    QPushButton other(QStringLiteral("OK"), &window);
    other.setGeometry(0, 110, 80, 30);
    list.addItem(QStringLiteral("someone.with.a.long.name@example.com"));
    list.addItem(QStringLiteral("a@b.cn"));
    window.resize(100, 150);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The entry runs past the list's right edge; the pointer rests on its
    // visible part.
    const QPoint first(20, list.visualItemRect(list.item(0)).center().y());
    expectTipGoesHoweverThePointerLeaves(list.viewport(), first, &other, list.Tip());

    // A key goes down: the tip goes and the key moves the selection.
    list.setFocus();
    list.setCurrentRow(0);
    QTest::mouseMove(&other);
    QTest::mouseMove(list.viewport(), first);
    ASSERT_TRUE(list.Tip().IsVisible());
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_FALSE(list.Tip().IsVisible());
    EXPECT_EQ(list.currentRow(), 1);
}

TEST(OwnerDrawMenu, ItemsAre25HighAndTheirTextPlus42Wide) {
    COwnerDrawMenu menu;
    menu.AppendItem(gfxids::kSortAscending, "升序排序");
    menu.AppendItem(gfxids::kSortDescending, "降序排序");
    menu.AppendSeparator();
    menu.AppendItem(gfxids::kColumnOrder, "定制列显示次序");
    menu.AppendItem(gfxids::kColumnFormat, "定制列显示格式");
    menu.menu().ensurePolished();
    menu.menu().adjustSize();
    const QFontMetrics metrics(menu.menu().font());
    int widest = 0;
    for (QAction* a : menu.menu().actions()) {
        const QRect r = menu.menu().actionGeometry(a);
        if (a->isSeparator()) {
            EXPECT_EQ(r.height(), COwnerDrawMenu::kSeparatorHeight);
            continue;
        }
        EXPECT_EQ(r.height(), std::max(25, metrics.height()));
        widest = std::max(widest, metrics.horizontalAdvance(a->text()) + 42);
    }
    EXPECT_EQ(menu.menu().actionGeometry(menu.Item(gfxids::kColumnOrder)).width(), widest);
    // The separator is etched: a dark line over a light one.
    menu.menu().resize(menu.menu().sizeHint());
    const QImage image = menu.menu().grab().toImage();
    const QRect sep = menu.menu().actionGeometry(menu.menu().actions()[2]);
    const QColor dark = menu.menu().palette().color(QPalette::Dark);
    const QColor light = menu.menu().palette().color(QPalette::Light);
    const int x = sep.center().x();
    EXPECT_EQ(image.pixelColor(x, sep.top() + 2).rgb(), dark.rgb());
    EXPECT_EQ(image.pixelColor(x, sep.top() + 3).rgb(), light.rgb());

    // An item without text is 100 wide; the bold default item is measured in
    // the normal font.
    for (const char* text : {"", "定制列显示次序"}) {
        COwnerDrawMenu single;
        single.AppendItem(gfxids::kColumnOrder, text);
        single.SetDefaultItem(gfxids::kColumnOrder);
        single.menu().ensurePolished();
        single.menu().adjustSize();
        const QRect r = single.menu().actionGeometry(single.Item(gfxids::kColumnOrder));
        EXPECT_EQ(r.width(), *text ? metrics.horizontalAdvance(toQString(text)) + 42 : 100) << text;
        EXPECT_EQ(r.height(), *text ? std::max(25, metrics.height()) : 25) << text;
    }
}

TEST(TipListBox, MenuStatesFollowTheSelectionMode) {
    CTipListBox multi;
    multi.setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto states = [](const CTipListBox& list) {
        COwnerDrawMenu menu;
        list.BuildMenu(menu);
        return std::vector<bool>{menu.Item(gfxids::kListCopy)->isEnabled(),
                                 menu.Item(gfxids::kListSelectNone)->isEnabled(),
                                 menu.Item(gfxids::kListSelectAll)->isEnabled()};
    };
    EXPECT_EQ(states(multi), (std::vector<bool>{false, false, false}));
    for (const char* text : {"a", "b", "c", "d"})
        multi.addItem(text);
    EXPECT_EQ(states(multi), (std::vector<bool>{false, false, true}));
    multi.OnCommand(gfxids::kListSelectAll);
    EXPECT_EQ(multi.selectedItems().size(), 4);
    EXPECT_EQ(states(multi), (std::vector<bool>{true, true, false}));
    multi.OnCommand(gfxids::kListSelectNone);
    EXPECT_TRUE(multi.selectedItems().isEmpty());

    CTipListBox single;
    single.addItem("x");
    single.addItem("y");
    EXPECT_EQ(states(single), (std::vector<bool>{false, false, false}));
    single.item(1)->setSelected(true);
    EXPECT_EQ(states(single), (std::vector<bool>{true, true, false}));
    single.OnCommand(gfxids::kListSelectNone);
    EXPECT_TRUE(single.selectedItems().isEmpty());
}

TEST(TipListBox, CopiesSelectedEntriesJoinedByOneBlank) {
    CTipListBox list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    for (const char* text : {" 13800000000", "b", "c", "a@x.cn ", "e"})
        list.addItem(text);
    QApplication::clipboard()->setText("before");
    list.OnCommand(gfxids::kListCopy);
    EXPECT_EQ(fromQString(QApplication::clipboard()->text()), "before");
    list.item(0)->setSelected(true);
    list.item(3)->setSelected(true);
    list.OnCommand(gfxids::kListCopy);
    EXPECT_EQ(fromQString(QApplication::clipboard()->text()), "13800000000 a@x.cn");
}

TEST(ListTip, OnlyClippedTextGetsATip) {
    QFont font;
    const QString text = "someone@example.com";
    const int width = QFontMetrics(font).horizontalAdvance(text);
    EXPECT_FALSE(CGfxListTip::IsClipped(font, QRect(0, 0, width + 20, 17), text, 6));
    EXPECT_TRUE(CGfxListTip::IsClipped(font, QRect(0, 0, width, 17), text, 6));
    EXPECT_FALSE(CGfxListTip::IsClipped(font, QRect(0, 0, 10, 17), QString(), 6));
}

TEST(OwnerDrawMenu, KeepsMnemonicsAndGraysWhatTheOwnerDoesNotHandle) {
    COwnerDrawMenu menu;
    menu.AppendItem(gfxids::kEditUndo, "撤销&U");
    menu.AppendSeparator();
    menu.AppendItem(gfxids::kEditCut, "剪切&T");
    menu.AppendItem(gfxids::kEditCopy, "拷贝&C");
    menu.UpdateMenuState([](int id) { return id == gfxids::kEditCopy; });
    EXPECT_EQ(menu.Item(gfxids::kEditUndo)->text(), toQString("撤销&U"));
    EXPECT_FALSE(menu.Item(gfxids::kEditUndo)->isEnabled());
    EXPECT_FALSE(menu.Item(gfxids::kEditCut)->isEnabled());
    EXPECT_TRUE(menu.Item(gfxids::kEditCopy)->isEnabled());
    EXPECT_EQ(menu.menu().actions().size(), 4);
}

TEST(OwnerDrawMenu, TheEditMenuFollowsTheEditorsState) {
    QLineEdit edit("abc");
    edit.deselect();
    QApplication::clipboard()->setText("x");
    auto states = [&] {
        COwnerDrawMenu menu;
        BuildEditMenu(menu, edit);
        EXPECT_EQ(menu.Item(gfxids::kEditCut)->text(), toQString("剪切&T"));
        return std::vector<bool>{
            menu.Item(gfxids::kEditUndo)->isEnabled(), menu.Item(gfxids::kEditCut)->isEnabled(),
            menu.Item(gfxids::kEditCopy)->isEnabled(), menu.Item(gfxids::kEditPaste)->isEnabled()};
    };
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false, true}));
    edit.selectAll();
    EXPECT_EQ(states(), (std::vector<bool>{false, true, true, true}));
    RunEditCommand(edit, gfxids::kEditCut);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false, true}));
    RunEditCommand(edit, gfxids::kEditUndo);
    EXPECT_EQ(edit.text(), "abc");
}

// The collapsible splitter's handle is lit while the pointer rests on it,
// but not while the left button is down. It is the handle's timer, not the
// move, that lights it, from where the pointer is found.
TEST(CollapsibleSplitter, TheHandleIsLitUnderThePointerButNotWhileTheButtonIsDown) {
    CCollapsibleSplitterWnd splitter(2);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(400, 200);
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    QSplitterHandle* handle = splitter.handle(1);
    const QPoint middle = handle->rect().center();
    const auto lit = [&] {
        // Beside the arrow, inside the handle's 50 pixels.
        return handle->grab().toImage().pixelColor(middle.x(), middle.y() - 15).lightness() < 128;
    };
    const auto move = [&](Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, QPointF(middle), handle->mapToGlobal(QPointF(middle)),
                          Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    EXPECT_FALSE(lit());
    QCursor::setPos(handle->mapToGlobal(middle));
    move(Qt::NoButton);
    EXPECT_FALSE(lit());
    QTRY_VERIFY(lit());
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    QTRY_VERIFY(!lit());
    move(Qt::LeftButton);
    QTest::qWait(30);
    EXPECT_FALSE(lit());
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(splitter.isCollapsed());
    // Resting again after the release lights it; the pointer found off the
    // handle puts it out.
    QCursor::setPos(handle->mapToGlobal(middle));
    move(Qt::NoButton);
    QTRY_VERIFY(lit());
    QCursor::setPos(handle->mapToGlobal(QPoint(middle.x(), 2)));
    QTRY_VERIFY(!lit());
}
