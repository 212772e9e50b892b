// The small shared controls: the auto-completing combo box, the list box with
// tips and its copy menu, the popup menu and the clipped-text rule of tips.
#include "lists/AutoCompleteCombo.h"
#include "lists/GfxListIds.h"
#include "lists/GfxListTip.h"
#include "lists/OwnerDrawMenu.h"
#include "lists/SplitterWnd.h"
#include "lists/TipListBox.h"
#include "platform/qt/GbkQt.h"
#include "res/ResImages.h"
#include "res/resource.h"
#include "tests/gui/TipPointer.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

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

    // A text that is an item's whole text, committed at once as an input
    // method commits it, chooses that item too.
    combo.setCurrentIndex(-1);
    combo.SetText("");
    QKeyEvent commit(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("bell"));
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(combo.currentIndex(), 4);
    EXPECT_EQ(combo.Text(), "bell");
}

// An input method's commit is typing: after a Backspace the next text the
// input method hands over completes again, as a key typed would.
TEST(AutoCompleteCombo, AnInputMethodsCommitCompletesAfterBackspace) {
    CAutoCompleteCombo combo;
    combo.SetItems({"董事会", "经理室"});
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    QLineEdit* edit = combo.lineEdit();
    edit->setFocus();
    combo.SetText("x");
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    ASSERT_EQ(combo.Text(), "");
    QInputMethodEvent commit;
    commit.setCommitString(toQString("经"));
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(combo.Text(), "经理室");
    EXPECT_EQ(edit->selectedText(), toQString("理室"));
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
    // A move with a button held shows it as well.
    QMouseEvent held(QEvent::MouseMove, QPointF(first.center()),
                     list.viewport()->mapToGlobal(QPointF(first.center())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &held);
    EXPECT_TRUE(list.Tip().IsVisible());
    hover(list.viewport(), list.visualItemRect(list.item(1)).center());
    ASSERT_FALSE(list.Tip().IsVisible());
    // Scrolling hides it.
    hover(list.viewport(), first.center());
    ASSERT_TRUE(list.Tip().IsVisible());
    list.verticalScrollBar()->setValue(1);
    if (list.verticalScrollBar()->maximum() > 0) {
        EXPECT_FALSE(list.Tip().IsVisible());
    }
}

// The tip shows only over an entry at least as wide as the client: in a list
// laid out in columns an entry ends at its column and gets none.
TEST(TipListBox, OnlyAnEntryAsWideAsTheClientGetsTheTip) {
    const struct {
        bool columns;
        bool tip;
    } kCases[] = {{false, true}, {true, false}};
    for (const auto& c : kCases) {
        QWidget window;
        CTipListBox list(&window);
        list.resize(80, 100);
        list.addItem(QStringLiteral("ab"));
        list.addItem(QStringLiteral("someone.with.a.long.name@example.com"));
        if (c.columns) {
            // Entries side by side in columns 30 pixels wide.
            list.setFlow(QListView::LeftToRight);
            list.setWrapping(true);
            for (int row = 0; row < list.count(); ++row)
                list.item(row)->setSizeHint(QSize(30, 20));
        }
        window.resize(100, 120);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const QRect entry = list.visualItemRect(list.item(1));
        ASSERT_EQ(entry.width() < list.viewport()->width(), c.columns);
        hover(list.viewport(), entry.center());
        EXPECT_EQ(list.Tip().IsVisible(), c.tip) << c.columns;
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

namespace {
// The header menu's items, converted.
void buildHeaderMenu(COwnerDrawMenu& menu) {
    menu.AppendItem(gfxids::kSortAscending, "升序排序");
    menu.AppendItem(gfxids::kSortDescending, "降序排序");
    menu.AppendSeparator();
    menu.AppendItem(gfxids::kColumnOrder, "定制列显示次序");
    menu.AppendItem(gfxids::kColumnFormat, "定制列显示格式");
    menu.ConvertToOwnerDraw();
}
// The menu laid out as it would be shown, and its picture.
QImage layOut(COwnerDrawMenu& menu) {
    menu.menu().ensurePolished();
    menu.menu().adjustSize();
    menu.menu().resize(menu.menu().sizeHint());
    return menu.menu().grab().toImage();
}
// The pixels of one colour inside a rectangle, as their bounding box.
QRect pixelsOf(const QImage& image, const QRect& area, const QColor& colour) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                box |= QRect(x, y, 1, 1);
    return box;
}
// A whole text's width as one line with tabs at every eight average widths.
int tabbedWidth(const QFontMetrics& metrics, const QString& text) {
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return metrics.horizontalAdvance(text);
    const int stop = 8 * metrics.averageCharWidth();
    const int before = metrics.horizontalAdvance(text.left(tab));
    return (before / stop + 1) * stop + metrics.horizontalAdvance(text.mid(tab + 1));
}
} // namespace

TEST(OwnerDrawMenu, ItemsAre25HighAndTheirTextPlus42Wide) {
    QLineEdit edit("abc");
    const struct {
        const char* menu;
        std::function<void(COwnerDrawMenu&)> build;
    } cases[] = {
        {"header", buildHeaderMenu},
        {"editor", [&edit](COwnerDrawMenu& m) { BuildEditMenu(m, edit); }},
        {"shortcut column",
         [](COwnerDrawMenu& m) {
             m.AppendItem(gfxids::kEditCopy, "拷贝&C\tCtrl+C");
             m.AppendItem(gfxids::kEditCut, "剪切&T");
             m.ConvertToOwnerDraw();
         }},
    };
    const QFontMetrics metrics(QApplication::font("QMenu"));
    const int height = std::max(25, metrics.height());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        COwnerDrawMenu menu;
        c.build(menu);
        const QImage image = layOut(menu);
        // "&" is measured as a character; every item is as wide as the widest.
        int widest = 0;
        for (QAction* a : menu.menu().actions())
            if (!a->isSeparator())
                widest = std::max(widest, tabbedWidth(metrics, a->text()) + 17 + height);
        for (QAction* a : menu.menu().actions()) {
            const QRect r = menu.menu().actionGeometry(a);
            EXPECT_EQ(r.height(), a->isSeparator() ? COwnerDrawMenu::kSeparatorHeight : height)
                << a->text().toStdString();
            EXPECT_EQ(r.width(), widest) << a->text().toStdString();
            if (!a->isSeparator())
                continue;
            // Etched: a shadow line over a highlight line, 2 pixels in.
            for (int x : {r.left() + 2, r.center().x(), r.right() - 2}) {
                EXPECT_EQ(image.pixel(x, r.top() + 2),
                          menu.colour(COwnerDrawMenu::ButtonShadow).rgb());
                EXPECT_EQ(image.pixel(x, r.top() + 3),
                          menu.colour(COwnerDrawMenu::ButtonHighlight).rgb());
            }
            EXPECT_EQ(image.pixel(r.left() + 1, r.top() + 2),
                      menu.colour(COwnerDrawMenu::MenuGround).rgb());
        }
    }

    // An item without text is 100 wide; the bold default item is measured in
    // the normal font.
    for (const char* text : {"", "定制列显示次序"}) {
        COwnerDrawMenu single;
        single.AppendItem(gfxids::kColumnOrder, text);
        single.SetDefaultItem(gfxids::kColumnOrder);
        single.ConvertToOwnerDraw();
        layOut(single);
        const QRect r = single.menu().actionGeometry(single.Item(gfxids::kColumnOrder));
        EXPECT_EQ(r.width(), *text ? metrics.horizontalAdvance(toQString(text)) + 42 : 100) << text;
        EXPECT_EQ(r.height(), *text ? height : 25) << text;
    }
}

// The selected item is highlighted across its whole width, image cell
// included; a grayed item is embossed, and grayed under the pointer it takes
// the menu colour. Solid text pixels keep the colours exact.
TEST(OwnerDrawMenu, DrawsTheHighlightAndTheEmbossedGrayText) {
    const QFont before = QApplication::font("QMenu");
    QFont solid = before;
    solid.setStyleStrategy(QFont::NoAntialias);
    QApplication::setFont(solid, "QMenu");
    COwnerDrawMenu menu;
    QApplication::setFont(before, "QMenu");
    buildHeaderMenu(menu);
    menu.UpdateMenuState([](int id) { return id != gfxids::kColumnOrder; });
    const auto colour = [&menu](COwnerDrawMenu::Colour c) { return menu.colour(c).rgb(); };
    ASSERT_NE(colour(COwnerDrawMenu::ButtonHighlight), colour(COwnerDrawMenu::MenuGround));
    ASSERT_NE(colour(COwnerDrawMenu::GrayText), colour(COwnerDrawMenu::MenuGround));
    QAction* grayed = menu.Item(gfxids::kColumnOrder);
    QAction* enabled = menu.Item(gfxids::kSortAscending);

    layOut(menu);
    menu.menu().setActiveAction(enabled);
    QImage image = menu.menu().grab().toImage();
    QRect r = menu.menu().actionGeometry(enabled);
    for (QPoint p : {r.topLeft(), QPoint(r.left() + 3, r.center().y()), r.bottomRight()})
        EXPECT_EQ(image.pixel(p), colour(COwnerDrawMenu::Highlight)) << p.x() << "," << p.y();
    EXPECT_TRUE(pixelsOf(image, r, menu.colour(COwnerDrawMenu::HighlightText)).isValid());

    // The text starts 2 pixels into the text area, one pixel right of the
    // square image cell; the highlight copy lies one pixel below-right.
    r = menu.menu().actionGeometry(grayed);
    const QRect gray = pixelsOf(image, r, menu.colour(COwnerDrawMenu::GrayText));
    const QRect light = pixelsOf(image, r, menu.colour(COwnerDrawMenu::ButtonHighlight));
    ASSERT_TRUE(gray.isValid());
    ASSERT_TRUE(light.isValid());
    EXPECT_GE(gray.left(), r.left() + r.height() + 3);
    EXPECT_EQ(light.bottom(), gray.bottom() + 1);
    const QRect lowest = pixelsOf(image, QRect(r.left(), gray.bottom(), r.width(), 1),
                                  menu.colour(COwnerDrawMenu::GrayText));
    EXPECT_EQ(image.pixel(lowest.left() + 1, gray.bottom() + 1),
              colour(COwnerDrawMenu::ButtonHighlight));
    EXPECT_EQ(image.pixel(r.left() + 3, r.center().y()), colour(COwnerDrawMenu::MenuGround));

    menu.menu().setActiveAction(grayed);
    ASSERT_EQ(menu.menu().activeAction(), grayed);
    image = menu.menu().grab().toImage();
    EXPECT_EQ(image.pixel(r.left() + 3, r.center().y()), colour(COwnerDrawMenu::Highlight));
    EXPECT_FALSE(pixelsOf(image, r, menu.colour(COwnerDrawMenu::GrayText)).isValid());
    const QRect text = r.adjusted(r.height() + 3, 0, 0, 0);
    EXPECT_TRUE(pixelsOf(image, text, menu.colour(COwnerDrawMenu::MenuGround)).isValid());
}

// A toolbar maps its commands to the images of its strip, gaps taking none;
// an item with an image keeps its cell out of the highlight.
TEST(OwnerDrawMenu, AToolbarGivesItsCommandsImagesOutsideTheHighlight) {
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(Qt::green);
    COwnerDrawMenu menu;
    const int commands[] = {gfxids::kEditUndo, 0, gfxids::kEditCut};
    ASSERT_TRUE(menu.LoadToolbar(strip, QSize(16, 16), commands));
    EXPECT_EQ(menu.FindImage(gfxids::kEditUndo), 0);
    EXPECT_EQ(menu.FindImage(gfxids::kEditCut), 1);
    EXPECT_EQ(menu.FindImage(gfxids::kEditCopy), -1);
    menu.AppendItem(gfxids::kEditCut, "剪切&T");
    menu.AppendItem(gfxids::kEditCopy, "拷贝&C");
    menu.ConvertToOwnerDraw();
    EXPECT_EQ(menu.Record(menu.Item(gfxids::kEditCut))->image, 1);
    EXPECT_EQ(menu.Record(menu.Item(gfxids::kEditCopy))->image, -1);

    layOut(menu);
    const QRgb highlight = menu.colour(COwnerDrawMenu::Highlight).rgb();
    for (int id : {gfxids::kEditCut, gfxids::kEditCopy}) {
        QAction* item = menu.Item(id);
        menu.menu().setActiveAction(item);
        const QImage image = menu.menu().grab().toImage();
        const QRect r = menu.menu().actionGeometry(item);
        // The image, centred in the square cell as high as the item.
        const QPoint centre(r.left() + r.height() / 2, r.center().y());
        EXPECT_EQ(image.pixel(centre), id == gfxids::kEditCut ? qRgb(0, 255, 0) : highlight) << id;
        EXPECT_EQ(image.pixel(r.left() + r.height() + 2, r.center().y()), highlight) << id;
    }
}

// A skin change replaces the program's style while a menu is up and before
// the next one: both keep their own measure and drawing.
TEST(OwnerDrawMenu, KeepsItsOwnDrawingAcrossASkinChange) {
    const QString was = QApplication::style()->name();
    const QString other = QStyleFactory::keys()
                              .filter(QRegularExpression("^(?!" + was + "$)",
                                                         QRegularExpression::CaseInsensitiveOption))
                              .value(0);
    ASSERT_FALSE(other.isEmpty());
    struct Restore {
        QString style;
        ~Restore() { QApplication::setStyle(QStyleFactory::create(style)); }
    } restore{was};
    auto up = std::make_unique<COwnerDrawMenu>();
    buildHeaderMenu(*up);
    layOut(*up);
    QApplication::setStyle(QStyleFactory::create(other));
    ASSERT_NE(QApplication::style()->name().toLower(), was.toLower());
    COwnerDrawMenu next;
    buildHeaderMenu(next);
    const int height = std::max(25, QFontMetrics(QApplication::font("QMenu")).height());
    for (COwnerDrawMenu* menu : {up.get(), &next}) {
        const QImage image = layOut(*menu);
        EXPECT_EQ(menu->menu().actionGeometry(menu->Item(gfxids::kColumnOrder)).height(), height);
        const QRect sep = menu->menu().actionGeometry(menu->menu().actions()[2]);
        EXPECT_EQ(image.pixel(sep.center().x(), sep.top() + 2),
                  menu->colour(COwnerDrawMenu::ButtonShadow).rgb());
    }
    up.reset();
}

TEST(TipListBox, MenuStatesFollowTheSelectionMode) {
    CTipListBox multi;
    multi.setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto states = [](const CTipListBox& list) {
        COwnerDrawMenu menu;
        list.BuildMenu(menu);
        // A plain menu: the program's style draws it.
        EXPECT_EQ(menu.menu().style(), QApplication::style());
        EXPECT_EQ(menu.Record(menu.Item(gfxids::kListCopy)), nullptr);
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

// In a multiple-selection list a press toggles its entry; moving with the
// button held only moves the caret, it selects nothing on the way.
TEST(TipListBox, DraggingInAMultipleSelectionListTogglesOnlyThePressedEntry) {
    CTipListBox list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    for (const char* text : {"a", "b", "c", "d"})
        list.addItem(text);
    list.resize(200, 150);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QPoint first = list.visualItemRect(list.item(0)).center();
    const QPoint third = list.visualItemRect(list.item(2)).center();
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    for (int y = first.y() + 2; y <= third.y(); y += 2) {
        QMouseEvent move(QEvent::MouseMove, QPointF(first.x(), y),
                         list.viewport()->mapToGlobal(QPointF(first.x(), y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
    }
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, third);
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.selectedItems().front(), list.item(0));
    EXPECT_EQ(list.currentRow(), 2);
}

// The list box copies and selects through its menu only: Ctrl+C copies
// nothing and Ctrl+A selects nothing.
TEST(TipListBox, CtrlCAndCtrlADoNothing) {
    CTipListBox list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    for (const char* text : {"a", "b", "c"})
        list.addItem(text);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setFocus();
    list.setCurrentRow(1);
    list.item(1)->setSelected(true);
    QApplication::clipboard()->setText("before");
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(fromQString(QApplication::clipboard()->text()), "before");
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list.selectedItems().size(), 1);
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
    // No toolbar holds the menus' images: every record is imageless.
    EXPECT_FALSE(menu.LoadToolbar(gfxids::kMenuImages));
    menu.ConvertToOwnerDraw();
    std::vector<const COwnerDrawMenu::ItemRecord*> records;
    for (QAction* a : menu.menu().actions())
        records.push_back(menu.Record(a));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1]->id, COwnerDrawMenu::kSeparatorCode);
    EXPECT_EQ(records[2]->text, "剪切&T");
    EXPECT_EQ(records[2]->image, -1);
    // A second conversion adds nothing.
    const QSize size = (layOut(menu), menu.menu().size());
    menu.ConvertToOwnerDraw();
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(menu.Record(menu.menu().actions()[qsizetype(i)]), records[i]) << i;
    EXPECT_EQ((layOut(menu), menu.menu().size()), size);

    menu.UpdateMenuState([](int id) { return id == gfxids::kEditCopy; });
    EXPECT_EQ(menu.Item(gfxids::kEditUndo)->text(), toQString("撤销&U"));
    EXPECT_FALSE(menu.Item(gfxids::kEditUndo)->isEnabled());
    EXPECT_FALSE(menu.Item(gfxids::kEditCut)->isEnabled());
    EXPECT_TRUE(menu.Item(gfxids::kEditCopy)->isEnabled());
    EXPECT_EQ(menu.menu().actions().size(), 4);

    // A text over 127 bytes keeps its first 127, cut between characters.
    COwnerDrawMenu longer;
    std::string chinese = "xx";
    for (int i = 0; i < 70; ++i)
        chinese += "字";
    longer.AppendItem(gfxids::kEditCopy, chinese);
    longer.ConvertToOwnerDraw();
    EXPECT_EQ(longer.Record(longer.Item(gfxids::kEditCopy))->text, chinese.substr(0, 126));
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
    splitter.LoadHandleBitmaps(IDB_HANDLE_LEFT, IDB_HANDLE_RIGHT, IDB_HANDLE_DOWN, IDB_HANDLE_UP);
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

TEST(CollapsibleSplitter, LoadsItsFourArrowsAndStopsAtTheFirstMissing) {
    using S = CCollapsibleSplitterWnd;
    S splitter(2);
    EXPECT_NE(splitter.LoadHandleBitmaps(IDB_HANDLE_LEFT, IDB_HANDLE_RIGHT, IDB_HANDLE_DOWN,
                                         IDB_HANDLE_UP),
              0);
    // Three frames each: 8 wide across a vertical bar, 50 along a horizontal one.
    EXPECT_EQ(splitter.handleBitmap(S::HandleLeft).size(), QSize(24, 50));
    EXPECT_EQ(splitter.handleBitmap(S::HandleRight).size(), QSize(24, 50));
    EXPECT_EQ(splitter.handleBitmap(S::HandleUp).size(), QSize(150, 8));
    EXPECT_EQ(splitter.handleBitmap(S::HandleDown).size(), QSize(150, 8));

    // The up arrow is loaded before the down arrow; without it the down
    // arrow is not loaded either.
    const int noBitmap = IDB_HANDLE_UP + 1;
    ASSERT_TRUE(LoadResBitmap(noBitmap).isNull());
    S broken(2);
    EXPECT_EQ(
        broken.LoadHandleBitmaps(IDB_HANDLE_LEFT, IDB_HANDLE_RIGHT, IDB_HANDLE_DOWN, noBitmap), 0);
    EXPECT_FALSE(broken.handleBitmap(S::HandleLeft).isNull());
    EXPECT_FALSE(broken.handleBitmap(S::HandleRight).isNull());
    EXPECT_TRUE(broken.handleBitmap(S::HandleUp).isNull());
    EXPECT_TRUE(broken.handleBitmap(S::HandleDown).isNull());
}

// The handle shows one frame of one arrow bitmap: the arrow by the mode,
// the other way round while collapsed; the grey frame, or the dark one
// while the pointer rests on the handle.
TEST(CollapsibleSplitter, TheHandleShowsTheFrameOfItsArrow) {
    struct Case {
        int mode;
        bool collapsed;
        bool hover;
        int bitmap;
    };
    const Case cases[] = {
        {1, false, false, IDB_HANDLE_LEFT}, {1, true, true, IDB_HANDLE_RIGHT},
        {2, false, true, IDB_HANDLE_RIGHT}, {2, true, false, IDB_HANDLE_LEFT},
        {3, false, false, IDB_HANDLE_UP},   {3, true, true, IDB_HANDLE_DOWN},
        {4, false, true, IDB_HANDLE_DOWN},  {4, true, false, IDB_HANDLE_UP},
    };
    for (const Case& c : cases) {
        CCollapsibleSplitterWnd splitter(c.mode);
        splitter.LoadHandleBitmaps(IDB_HANDLE_LEFT, IDB_HANDLE_RIGHT, IDB_HANDLE_DOWN,
                                   IDB_HANDLE_UP);
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.resize(400, 300);
        splitter.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
        if (c.collapsed)
            splitter.Toggle();
        QSplitterHandle* handle = splitter.handle(1);
        const QRect r = c.mode <= 2 ? QRect(0, handle->height() / 2 - 25, 8, 50)
                                    : QRect(handle->width() / 2 - 25, 0, 50, 8);
        if (c.hover) {
            QCursor::setPos(handle->mapToGlobal(r.center()));
            hover(handle, r.center());
        } else {
            QCursor::setPos(splitter.mapToGlobal(QPoint(-50, -50)));
        }
        const QImage frame = LoadResBitmap(c.bitmap)
                                 .copy(QRect(QPoint(c.hover ? r.width() : 0, 0), r.size()))
                                 .convertToFormat(QImage::Format_RGB32);
        const auto shown = [&] {
            return handle->grab().toImage().copy(r).convertToFormat(QImage::Format_RGB32);
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == frame; }, 1000))
            << "mode " << c.mode << " collapsed " << c.collapsed << " hover " << c.hover;
    }
}
