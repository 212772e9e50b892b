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
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Whatever a test step does, an open pop-up menu is closed after ms.
class PopupBound {
public:
    explicit PopupBound(int ms) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        m_timer.start(ms);
    }

private:
    QTimer m_timer;
};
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

// A text equal to an item keeps that item, also when a longer item that
// begins with it stands first; only a part of an item completes.
TEST(AutoCompleteCombo, ATextEqualToAnItemKeepsThatItem) {
    CAutoCompleteCombo combo;
    combo.SetItems({"高级工程师高级工程师", "高级工程师", "BELLS", "bell"});
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    QLineEdit* edit = combo.lineEdit();
    const struct {
        const char* typed;
        const char* shown;
        int index;
    } cases[] = {
        {"高级工程师", "高级工程师", 1},
        {"高级", "高级工程师高级工程师", 0},
        {"BELL", "bell", 3}, // the same letters ignoring case
        {"bel", "BELLS", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        combo.setCurrentIndex(-1);
        combo.SetText("");
        typeText(edit, toQString(c.typed));
        EXPECT_EQ(combo.Text(), c.shown);
        EXPECT_EQ(combo.currentIndex(), c.index);
    }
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

// The letter after "&" in a drawn item is underlined but chooses nothing: the
// menu stays open until Escape, and no command comes of it.
TEST(OwnerDrawMenu, ALetterTypedChoosesNoDrawnItem) {
    QLineEdit edit("abc");
    edit.selectAll();
    COwnerDrawMenu menu;
    BuildEditMenu(menu, edit);
    bool stayedOpen = false;
    QTimer::singleShot(50, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        for (Qt::Key letter : {Qt::Key_C, Qt::Key_T, Qt::Key_U})
            QTest::keyClick(popup, letter);
        stayedOpen = QApplication::activePopupWidget() == popup;
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    // Whatever happens, the menu ends.
    PopupBound bound(3000);
    EXPECT_EQ(menu.Track(QPoint(100, 100)), 0);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
}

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

namespace {
// A toolbar resource's bytes: version 1, the image size, the items.
std::vector<uint8_t> toolbarBytes(QSize size, std::initializer_list<int> ids) {
    std::vector<uint8_t> bytes;
    auto word = [&](int v) {
        bytes.push_back(uint8_t(v & 0xFF));
        bytes.push_back(uint8_t((v >> 8) & 0xFF));
    };
    word(1);
    word(size.width());
    word(size.height());
    word(static_cast<int>(ids.size()));
    for (int id : ids)
        word(id);
    return bytes;
}
} // namespace

// A toolbar resource gives the image size and maps its commands, in order,
// to the images of its strip, gaps taking none; the images keep 16 colours,
// silver is transparent and shows the button face; an item with an image
// keeps its cell out of the highlight.
TEST(OwnerDrawMenu, AToolbarGivesItsCommandsImagesOutsideTheHighlight) {
    QImage strip(72, 24, QImage::Format_RGB32);
    strip.fill(Qt::green);
    // The second image: silver with a middle in a colour not of the 16.
    QPainter(&strip).fillRect(QRect(24, 0, 24, 24), QColor(192, 192, 192));
    QPainter(&strip).fillRect(QRect(24 + 8, 8, 8, 8), QColor(250, 10, 10));
    COwnerDrawMenu menu;
    // Too short for its count: refused.
    std::vector<uint8_t> bytes = toolbarBytes(QSize(24, 24), {gfxids::kEditUndo, 0});
    bytes.pop_back();
    EXPECT_FALSE(menu.LoadToolbar(bytes, strip));
    EXPECT_FALSE(menu.LoadToolbar(toolbarBytes(QSize(24, 24), {gfxids::kEditUndo}), QImage()));
    bytes = toolbarBytes(QSize(24, 24), {gfxids::kEditUndo, 0, gfxids::kEditCut});
    ASSERT_TRUE(menu.LoadToolbar(bytes, strip));
    EXPECT_EQ(menu.FindImage(gfxids::kEditUndo), 0);
    EXPECT_EQ(menu.FindImage(gfxids::kEditCut), 1);
    EXPECT_EQ(menu.FindImage(gfxids::kEditCopy), -1);
    menu.AppendItem(gfxids::kEditCut, "剪切&T");
    menu.AppendItem(gfxids::kEditCopy, "拷贝&C");
    menu.ConvertToOwnerDraw();
    EXPECT_EQ(menu.Record(menu.Item(gfxids::kEditCut))->image, 1);
    EXPECT_EQ(menu.Record(menu.Item(gfxids::kEditCopy))->image, -1);

    layOut(menu);
    // The toolbar's image height and 5.
    const int height = std::max(29, QFontMetrics(QApplication::font("QMenu")).height());
    EXPECT_EQ(menu.menu().actionGeometry(menu.Item(gfxids::kEditCopy)).height(), height);
    const QRgb highlight = menu.colour(COwnerDrawMenu::Highlight).rgb();
    for (int id : {gfxids::kEditCut, gfxids::kEditCopy}) {
        QAction* item = menu.Item(id);
        menu.menu().setActiveAction(item);
        const QImage image = menu.menu().grab().toImage();
        const QRect r = menu.menu().actionGeometry(item);
        // The image, centred in the square cell as high as the item.
        const QPoint centre(r.left() + r.height() / 2, r.center().y());
        const int x0 = r.left() + (r.height() - 24) / 2, y0 = r.top() + (r.height() - 24) / 2;
        if (id == gfxids::kEditCut) {
            EXPECT_EQ(image.pixel(x0 + 2, y0 + 2), menu.colour(COwnerDrawMenu::ButtonFace).rgb());
            EXPECT_EQ(image.pixelColor(x0 + 12, y0 + 12), QColor(255, 0, 0));
        } else {
            EXPECT_EQ(image.pixel(centre), highlight);
        }
        EXPECT_EQ(image.pixel(r.left() + r.height() + 2, r.center().y()), highlight) << id;
        if (id == gfxids::kEditCut) {
            // Selected and enabled: the cell's edge raised, out to its last pixels.
            const QRgb light = menu.colour(COwnerDrawMenu::ButtonHighlight).rgb();
            const QRgb dark = menu.colour(COwnerDrawMenu::ButtonShadow).rgb();
            EXPECT_EQ(image.pixel(r.left(), r.center().y()), light);
            EXPECT_EQ(image.pixel(r.left() + r.height() - 1, r.center().y()), dark);
            EXPECT_EQ(image.pixel(centre.x(), r.bottom()), dark);
        }
    }
}

// Submenus are converted first and drawn here too: an item of the menu that
// opens one is a -4 record (centred text, pressed in when selected), one
// deeper down a -2 record; their commands are grayed by the owner's routing.
TEST(OwnerDrawMenu, SubmenusAreConvertedAndUpdatedWithTheirMenu) {
    COwnerDrawMenu menu;
    menu.AppendItem(gfxids::kEditUndo, "撤销&U");
    QMenu* more = menu.AppendSubmenu("更多");
    more->addAction(toQString("剪切&T"))->setData(gfxids::kEditCut);
    QMenu* deeper = more->addMenu(toQString("再深"));
    deeper->addAction(toQString("拷贝&C"))->setData(gfxids::kEditCopy);
    menu.ConvertToOwnerDraw();
    EXPECT_EQ(menu.Record(more->menuAction())->id, COwnerDrawMenu::kSubmenuCode);
    EXPECT_EQ(menu.Record(more->menuAction())->text, "更多");
    EXPECT_EQ(menu.Record(deeper->menuAction())->id, COwnerDrawMenu::kDeepSubmenuCode);
    ASSERT_NE(menu.Record(menu.Item(gfxids::kEditCut)), nullptr);
    EXPECT_EQ(menu.Record(menu.Item(gfxids::kEditCopy))->text, "拷贝&C");
    const auto* before = menu.Record(menu.Item(gfxids::kEditCut));
    menu.ConvertToOwnerDraw();
    EXPECT_EQ(menu.Record(menu.Item(gfxids::kEditCut)), before);
    menu.UpdateMenuState([](int id) { return id == gfxids::kEditUndo; });
    EXPECT_TRUE(menu.Item(gfxids::kEditUndo)->isEnabled());
    EXPECT_FALSE(menu.Item(gfxids::kEditCut)->isEnabled());
    EXPECT_FALSE(menu.Item(gfxids::kEditCopy)->isEnabled());
    EXPECT_TRUE(more->menuAction()->isEnabled());

    // The submenu's own items are drawn here: 25 high (or the font's height).
    const int height = std::max(25, QFontMetrics(QApplication::font("QMenu")).height());
    more->ensurePolished();
    more->adjustSize();
    EXPECT_EQ(more->actionGeometry(menu.Item(gfxids::kEditCut)).height(), height);
    // The -4 item selected: pressed in, shadow above, highlight below, on
    // the menu colour with its text in the middle.
    layOut(menu);
    menu.menu().setActiveAction(more->menuAction());
    const QImage image = menu.menu().grab().toImage();
    const QRect r = menu.menu().actionGeometry(more->menuAction());
    EXPECT_EQ(image.pixel(r.left() + 5, r.top()), menu.colour(COwnerDrawMenu::ButtonShadow).rgb());
    EXPECT_EQ(image.pixel(r.left() + 5, r.bottom()),
              menu.colour(COwnerDrawMenu::ButtonHighlight).rgb());
    EXPECT_EQ(image.pixel(r.left() + 3, r.center().y()),
              menu.colour(COwnerDrawMenu::MenuGround).rgb());
    const QRect text = pixelsOf(image, r, menu.colour(COwnerDrawMenu::MenuText));
    ASSERT_TRUE(text.isValid());
    EXPECT_NEAR(text.center().x(), r.center().x(), 2);
}

// The bold font is made from the normal font; a checked item without an
// image shows the first check mark, two pixels above the cell's middle.
TEST(OwnerDrawMenu, BoldFontAndCheckMarks) {
    COwnerDrawMenu menu;
    EXPECT_TRUE(menu.CreateBoldFont());
    EXPECT_TRUE(menu.boldFont().bold());
    EXPECT_EQ(menu.boldFont().family(), menu.normalFont().family());
    EXPECT_EQ(menu.boldFont().pointSizeF(), menu.normalFont().pointSizeF());
    QImage mark(8, 8, QImage::Format_RGB32);
    mark.fill(QColor(0, 0, 255));
    menu.CheckMarks().imageSize = mark.size();
    menu.CheckMarks().images.push_back(mark);
    QAction* item = menu.AppendItem(gfxids::kEditCopy, "拷贝&C");
    item->setCheckable(true);
    item->setChecked(true);
    menu.ConvertToOwnerDraw();
    const QImage image = layOut(menu);
    const QRect r = menu.menu().actionGeometry(item);
    const QRect blue = pixelsOf(image, r, QColor(0, 0, 255));
    ASSERT_TRUE(blue.isValid());
    EXPECT_EQ(blue.left(), r.left() + (r.height() - 8) / 2);
    EXPECT_EQ(blue.top(), r.top() + (r.height() - 8) / 2 - 2);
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

// The right button's press shows the menu and leaves the focus where it
// was; the menu takes the left button only, so a right click on
// "不选中所有" chooses nothing. A left click brings the focus.
TEST(TipListBox, TheRightPressShowsAMenuOfTheLeftButton) {
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* list = new CTipListBox(&window);
    list->setGeometry(0, 30, 200, 100);
    for (const char* text : {"a", "b"})
        list->addItem(text);
    list->item(0)->setSelected(true);
    window.resize(220, 150);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    bool seen = false, stayedOpen = false;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen = true;
        for (QAction* action : menu->actions())
            if (action->text() == toQString("不选中所有"))
                QTest::mouseClick(menu, Qt::RightButton, {}, menu->actionGeometry(action).center());
        stayedOpen = QApplication::activePopupWidget() == menu;
        menu->close();
    });
    PopupBound bound(3000);
    const QPoint onB = list->visualItemRect(list->item(1)).center();
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, onB);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, onB);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(list->item(0)->isSelected());
    // The window's own focus child: the offscreen platform may hand the
    // activation back to the window only some time after the menu closed.
    EXPECT_EQ(window.focusWidget(), other);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onB);
    EXPECT_EQ(window.focusWidget(), list);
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

namespace {
void moveWithButton(QWidget* widget, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
} // namespace

// Where the left button goes up decides: on the arrow the pane toggles,
// wherever the button went down; pressed off the arrow the bar is dragged.
TEST(CollapsibleSplitter, TheReleaseOnTheArrowToggles) {
    struct Case {
        const char* what;
        bool pressOnArrow;
        int moveBy; // along the bar, from the arrow's middle, before the release
        bool releaseOnArrow;
        bool collapsed;
        bool dragged;
    };
    const Case cases[] = {
        {"a click on the arrow", true, 0, true, true, false},
        {"pressed on the bar, released on the arrow", false, 0, true, true, false},
        {"pressed on the arrow, released on the bar", true, 0, false, false, false},
        {"pressed on the bar, dragged", false, 40, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCollapsibleSplitterWnd splitter(2);
        splitter.LoadHandleBitmaps(IDB_HANDLE_LEFT, IDB_HANDLE_RIGHT, IDB_HANDLE_DOWN,
                                   IDB_HANDLE_UP);
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.resize(400, 200);
        splitter.setSizes({200, 190});
        splitter.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
        QSplitterHandle* handle = splitter.handle(1);
        const QList<int> before = splitter.sizes();
        const QPoint arrow(handle->width() / 2, handle->height() / 2);
        const QPoint bar(handle->width() / 2, 10);
        QTest::mousePress(handle, Qt::LeftButton, {}, c.pressOnArrow ? arrow : bar);
        if (c.moveBy) {
            moveWithButton(handle, bar + QPoint(c.moveBy / 2, 0));
            moveWithButton(handle, bar + QPoint(c.moveBy, 0));
        }
        const QPoint up = c.releaseOnArrow ? arrow : bar + QPoint(c.moveBy, 0);
        if (!c.moveBy)
            moveWithButton(handle, up);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, up);
        EXPECT_EQ(splitter.isCollapsed(), c.collapsed);
        if (!c.collapsed) {
            EXPECT_EQ(splitter.sizes() != before, c.dragged) << splitter.sizes().value(0);
        }
    }
}

// Mode 2: a click on the arrow gives the left pane the whole width, a
// second one restores the division. A right click, on the bar or on the
// splitter's border, turns the arrow round: the next collapse hides the
// left pane.
TEST(CollapsibleSplitter, TheArrowCollapsesAndARightClickTurnsItRound) {
    using S = CCollapsibleSplitterWnd;
    S splitter(2);
    splitter.LoadHandleBitmaps(IDB_HANDLE_LEFT, IDB_HANDLE_RIGHT, IDB_HANDLE_DOWN, IDB_HANDLE_UP);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(400, 200);
    splitter.setSizes({200, 189});
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    QSplitterHandle* handle = splitter.handle(1);
    const QList<int> division = splitter.sizes();
    const auto clickArrow = [&] {
        const int first = splitter.sizes().value(0);
        const QPoint arrow = handle->mapFrom(&splitter, QPoint(first + 5, splitter.height() / 2));
        QTest::mouseClick(handle, Qt::LeftButton, {}, arrow);
    };
    EXPECT_EQ(splitter.handleSlot(), S::HandleRight);
    clickArrow();
    EXPECT_EQ(splitter.sizes().value(1), 0);
    EXPECT_EQ(splitter.handleSlot(), S::HandleLeft);
    clickArrow();
    EXPECT_EQ(splitter.sizes(), division);

    QTest::mouseClick(handle, Qt::RightButton, {}, QPoint(4, 10));
    EXPECT_EQ(splitter.mode(), 1);
    EXPECT_EQ(splitter.handleSlot(), S::HandleLeft);
    clickArrow();
    EXPECT_EQ(splitter.sizes().value(0), 0);
    clickArrow();
    EXPECT_EQ(splitter.sizes(), division);
    QTest::mouseClick(&splitter, Qt::RightButton, {}, QPoint(100, 0));
    EXPECT_EQ(splitter.mode(), 2);
}

// The splitters draw their own frames and bars: the page splitter a frame of
// 2 pixels in the theme's background and flat bars; the collapsible one a
// border of 1, a sunken frame around each pane and gaps of 9.
TEST(CollapsibleSplitter, TheSplittersDrawTheirFramesAndBars) {
    QWidget window;
    window.resize(420, 220);
    auto* page = new CMyExtSplitterWnd(Qt::Horizontal, &window);
    page->setGeometry(0, 0, 200, 220);
    page->addWidget(new QWidget);
    page->addWidget(new QWidget);
    auto* detail = new CCollapsibleSplitterWnd(2, &window);
    detail->setGeometry(210, 0, 210, 220);
    detail->LoadHandleBitmaps(IDB_HANDLE_LEFT, IDB_HANDLE_RIGHT, IDB_HANDLE_DOWN, IDB_HANDLE_UP);
    detail->addWidget(new QWidget);
    detail->addWidget(new QWidget);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(page->widget(0)->pos(), QPoint(2, 2));
    EXPECT_EQ(page->widget(1)->geometry().bottom(), page->height() - 3);
    const QImage bar = page->handle(1)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor face = page->palette().color(QPalette::Button);
    int other = 0;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x)
            other += bar.pixel(x, y) != face.rgb();
    EXPECT_EQ(other, 0) << "the bar is one flat fill";

    EXPECT_EQ(detail->widget(0)->pos(), QPoint(1, 1));
    EXPECT_EQ(detail->widget(1)->x() - detail->widget(0)->geometry().right() - 1, 9);
    const QImage drawn = detail->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor shadow = detail->palette().color(QPalette::Dark);
    const QColor light = detail->palette().color(QPalette::Light);
    const int y = 20; // above the arrow
    const int leftRight = detail->widget(0)->geometry().right() + 1;
    const int rightLeft = detail->widget(1)->x() - 1;
    EXPECT_EQ(drawn.pixel(0, y), shadow.rgb());
    EXPECT_EQ(drawn.pixel(5, 0), shadow.rgb());
    EXPECT_EQ(drawn.pixel(leftRight, y), light.rgb());
    EXPECT_EQ(drawn.pixel(rightLeft, y), shadow.rgb());
    EXPECT_EQ(drawn.pixel(drawn.width() - 1, y), light.rgb());
    EXPECT_EQ(drawn.pixel(5, drawn.height() - 1), light.rgb());
}

// The page splitter's bar stops 100 pixels from the left edge; towards the
// right edge nothing stops it, the pane's minimum included.
TEST(CollapsibleSplitter, OnlyTheLeftAndTopEdgeStopThePageSplittersBar) {
    CMyExtSplitterWnd splitter(Qt::Horizontal);
    splitter.addWidget(new QWidget);
    auto* right = new QWidget;
    right->setMinimumWidth(150);
    splitter.addWidget(right);
    splitter.resize(600, 300);
    splitter.setSizes({300, 290});
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    QSplitterHandle* handle = splitter.handle(1);
    const QPoint middle = handle->rect().center();
    const auto dragTo = [&](int x) {
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        const QPoint to = handle->mapFrom(&splitter, QPoint(x, middle.y()));
        moveWithButton(handle, to);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    };
    dragTo(590);
    EXPECT_GT(handle->x(), 600 - 20);
    dragTo(10);
    EXPECT_GE(handle->x(), 100 - middle.x());
    EXPECT_LE(handle->x(), 100);
}

// A dragged bar is a tracking line: the panes stay where they are while the
// button is down and move to the line at the release.
TEST(CollapsibleSplitter, ThePanesMoveWhenTheDraggedBarIsReleased) {
    CMyExtSplitterWnd page(Qt::Horizontal);
    CCollapsibleSplitterWnd detail(2);
    for (QSplitter* splitter : std::initializer_list<QSplitter*>{&page, &detail}) {
        SCOPED_TRACE(splitter == &page ? "page" : "detail");
        splitter->addWidget(new QWidget);
        splitter->addWidget(new QWidget);
        splitter->resize(600, 300);
        splitter->setSizes({300, 290});
        splitter->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(splitter));
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint bar(handle->width() / 2, 10);
        const QList<int> before = splitter->sizes();
        QTest::mousePress(handle, Qt::LeftButton, {}, bar);
        moveWithButton(handle, bar + QPoint(-30, 0));
        moveWithButton(handle, bar + QPoint(-60, 0));
        EXPECT_EQ(splitter->sizes(), before);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, bar + QPoint(-60, 0));
        EXPECT_EQ(splitter->sizes().value(0), before.value(0) - 60);
        splitter->hide();
    }
}

// The tab strip posts its event for each selection by the left button, the
// selected tab included; the right button and the wheel select nothing.
TEST(CollapsibleSplitter, TheTabStripAnswersTheLeftButtonOnly) {
    CMyExtTabWnd tabs;
    for (const char* text : {"@", "?", "AB"})
        tabs.addTab(toQString(text));
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    QApplication::processEvents();
    int events = 0;
    QObject::connect(&tabs, &CMyExtTabWnd::tabEvent, [&events](int id) {
        EXPECT_EQ(id, 32794);
        ++events;
    });
    const QPoint first = tabs.tabRect(0).center();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, first);
    QApplication::processEvents();
    EXPECT_EQ(events, 1) << "the tab already selected";
    QTest::mouseClick(&tabs, Qt::RightButton, {}, first);
    QTest::mouseClick(&tabs, Qt::RightButton, {}, tabs.tabRect(1).center());
    QApplication::processEvents();
    EXPECT_EQ(events, 1) << "right clicks";
    QWheelEvent wheel(QPointF(first), tabs.mapToGlobal(QPointF(first)), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&tabs, &wheel);
    QApplication::processEvents();
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(events, 1) << "the wheel";
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(2).center());
    QApplication::processEvents();
    EXPECT_EQ(tabs.currentIndex(), 2);
    EXPECT_EQ(events, 2);
}

// The tab strip takes no focus: the Tab key passes it by and no arrow key
// turns its tabs.
TEST(CollapsibleSplitter, TheTabStripTakesNoFocus) {
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* tabs = new CMyExtTabWnd(&window);
    tabs->move(0, 40);
    auto* after = new QLineEdit(&window);
    after->move(0, 80);
    for (const char* text : {"@", "?", "AB"})
        tabs->addTab(toQString(text));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), tabs);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_NE(QApplication::focusWidget(), tabs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(tabs->currentIndex(), 0);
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
        // 2 pixels past the first pane's size (the splitter's border of 1
        // before it), across the middle of the splitter.
        const int first = splitter.sizes().value(0);
        const QRect r = (c.mode <= 2 ? QRect(first + 2, splitter.height() / 2 - 25, 8, 50)
                                     : QRect(splitter.width() / 2 - 25, first + 2, 50, 8))
                            .translated(-handle->pos());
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

// A drop-down list that takes the desktop's keys opens below its box, with
// its chosen entry in the list, not as a list laid over the box.
TEST(DesktopComboKeys, TheListDropsBelowTheBox) {
    QWidget window;
    auto* box = new QComboBox(&window);
    box->addItems({QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")});
    box->setCurrentIndex(2);
    box->setGeometry(10, 10, 120, 24);
    takeDesktopComboKeys(box);
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->showPopup();
    QWidget* dropped = box->view()->window();
    ASSERT_TRUE(dropped->isVisible());
    // Its frame may overlap the box's bottom edge by a pixel.
    EXPECT_GE(dropped->geometry().top(), box->mapToGlobal(QPoint(0, box->height() - 1)).y());
    box->hidePopup();
}
