// The small shared windows: image strips, link labels, splash, progress,
// exit confirmation and about box.
#include "app/AboutDlg.h"
#include "app/C3LArrayDlg.h"
#include "app/ExitDlg.h"
#include "app/LinkLabel.h"
#include "app/SplashWnd.h"
#include "app/StartupProgressDlg.h"
#include "data/ThreeLevelArray.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ImageList.h"
#include "res/ResImages.h"
#include "res/ResPictures.h"
#include "res/resource.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Counts the distinct colours of a grabbed window: a blank one has one or two.
int colourCount(QWidget& w) {
    // Sampling every second pixel in each direction keeps the count cheap. It is still well above
    // the thresholds of 2 and 20 that the tests use for any window with real drawing.
    const QImage image = w.grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

QString labelText(QWidget& parent, int id) {
    auto* label = findByResourceId<QLabel>(&parent, id);
    // A placeholder instead of a null dereference makes a missing label show up as a readable
    // failed comparison rather than a crash.
    return label ? label->text() : QStringLiteral("<missing>");
}

// Records the addresses handed to the desktop instead of opening them.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Routes each listed scheme to this object's open slot, so QDesktopServices::openUrl calls the
    // slot instead of the system handler. The destructor unsets the same schemes by name, so a
    // second catcher's destructor would also remove the first one's handlers.
    UrlCatcher() {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every address passed to open, in order. Tests compare its size to count how many times a
    // link fired.
    QList<QUrl> opened;
public slots:
    // The slot name must match the "open" string given to setUrlHandler, or the handler is never
    // invoked.
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

TEST(ImageListTest, StripIsCutIntoWholeImagesOfTheGivenWidth) {
    // The expected count is the number of whole images that fit. For example, 100 / 16 keeps 6
    // images and drops the 4-pixel rest. A strip narrower than one image, or an image width of 0,
    // makes creation return 0 and leaves the list empty.
    const struct {
        int stripWidth;
        int imageWidth;
        int expected; // -1: refused
    } cases[] = {{192, 16, 12}, {100, 16, 6}, {16, 16, 1}, {15, 16, -1}, {64, 0, -1}};
    for (const auto& c : cases) {
        QImage strip(c.stripWidth, 16, QImage::Format_RGB32);
        strip.fill(Qt::white);
        CImageList list;
        const int result = CreateImageListFromBitmap(list, strip, kStripMaskColour, c.imageWidth);
        // Each case has a different strip width, so tagging failures with it identifies the case.
        SCOPED_TRACE(c.stripWidth);
        if (c.expected < 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(list.count(), 0);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(list.count(), c.expected);
            // Each image keeps the requested width and takes the strip's full height of 16.
            EXPECT_EQ(list.imageSize, QSize(c.imageWidth, 16));
        }
    }
}

TEST(ImageListTest, MaskColourBecomesTransparentAndImagesKeepTheirOwnPixels) {
    // Two 16-pixel images filled entirely with the mask colour. Strip x 20 becomes x 4 in image 1
    // because image i starts at x i * 16.
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(QColor::fromRgb(kStripMaskColour));
    strip.setPixel(3, 4, qRgb(10, 20, 30));  // inside image 0
    strip.setPixel(20, 5, qRgb(40, 50, 60)); // inside image 1 at x 4
    CImageList list;
    ASSERT_EQ(CreateImageListFromBitmap(list, strip, kStripMaskColour, 16), 1);
    // A pixel that had the exact mask colour now has alpha 0.
    EXPECT_EQ(qAlpha(list.images[0].pixel(0, 0)), 0);
    EXPECT_EQ(list.images[0].pixel(3, 4), qRgb(10, 20, 30));
    EXPECT_EQ(list.images[1].pixel(4, 5), qRgb(40, 50, 60));
    EXPECT_FALSE(list.icon(1).isNull());
    // A two-image list has no index 2, so the icon asked for is null.
    EXPECT_TRUE(list.icon(2).isNull());
}

TEST(ImageListTest, ProgramStripsGiveTheTreesTheirImageCounts) {
    CImageList tree, folders, none;
    // This overload loads the strip from a resource id. 4242 names no bitmap, so creation returns
    // 0 for it.
    EXPECT_EQ(CreateImageListFromBitmap(tree, IDB_TREE_IMAGES, kStripMaskColour, 16), 1);
    EXPECT_EQ(tree.count(), 12);
    EXPECT_EQ(CreateImageListFromBitmap(folders, IDB_FOLDER_IMAGES, kStripMaskColour, 16), 1);
    EXPECT_EQ(folders.count(), 4);
    EXPECT_EQ(CreateImageListFromBitmap(none, 4242, kStripMaskColour, 16), 0);
}

// Edges blended with the mask colour would stay as a pink halo once only the
// exact mask colour turns transparent: no visible pixel leans to magenta.
TEST(ImageListTest, ProgramStripsLeaveNoPinkAroundTheirPictures) {
    for (const int id : {IDB_TREE_IMAGES, IDB_FOLDER_IMAGES, IDB_OPTION_LISTS}) {
        CImageList list;
        ASSERT_EQ(CreateImageListFromBitmap(list, id, kStripMaskColour, 16), 1) << id;
        int pink = 0;
        for (int i = 0; i < list.count(); ++i) {
            const QImage image = list.images[i].convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    // A visible pixel counts as pink when both red and blue exceed green by more
                    // than 60. For example, (200, 90, 210) gives 200 - 90 = 110 and counts, while
                    // grey (128, 128, 128) gives 0 and does not.
                    if (qAlpha(p) > 0 && std::min(qRed(p), qBlue(p)) - qGreen(p) > 60)
                        ++pink;
                }
        }
        EXPECT_EQ(pink, 0) << "pink pixels in bitmap " << id;
    }
}

TEST(LinkLabelTest, EmptyAddressOrTextTakesTheOther) {
    // With only text set, Url() falls back to the text. With only an address set, both the shown
    // text and the tooltip become the address.
    CLinkLabel onlyText;
    onlyText.SetText("访问网站");
    EXPECT_EQ(onlyText.Url(), "访问网站");

    CLinkLabel onlyAddress;
    onlyAddress.SetUrl("https://example.org/");
    EXPECT_EQ(onlyAddress.text(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(onlyAddress.toolTip(), QStringLiteral("https://example.org/"));
}

TEST(LinkLabelTest, ClickOpensWebAddressAndMarksVisited) {
    // The catcher must exist before the click so the open reaches it. The scripted boxes capture
    // any error dialog, so their empty call list shows that none appeared.
    UrlCatcher catcher;
    ScriptedMessageBoxes boxes;
    CLinkLabel label;
    label.SetText("进入论坛");
    label.SetUrl("https://example.org/forum");
    label.resize(120, 20);
    // An unvisited link is drawn in (0, 0, 238) and underlined. After a visit it turns (85, 26,
    // 139).
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 238));
    EXPECT_TRUE(label.font().underline());

    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl("https://example.org/forum"));
    EXPECT_TRUE(label.Visited());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(85, 26, 139));
    EXPECT_TRUE(boxes.calls().empty());
}

// A link is a text: it opens as the left button goes down on it, whatever
// the release; the second press of a double click opens nothing more; the
// keyboard never stops on it (Tab in the about box goes from 关  闭 to the
// notes).
TEST(LinkLabelTest, ThePressOpensOnceAndTheKeyboardPassesBy) {
    UrlCatcher catcher;
    ScriptedMessageBoxes boxes;
    CLinkLabel label;
    label.SetUrl("https://example.org/");
    label.resize(120, 20);
    // Builds a raw mouse event whose button is always left. The held buttons are none on release
    // and left otherwise, as a real press and release report them.
    auto send = [&](QEvent::Type type, QPoint at) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, label.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_EQ(catcher.opened.size(), 1);
    // A release far outside the label neither opens again nor undoes the open made by the press.
    send(QEvent::MouseButtonRelease, QPoint(500, 500));
    EXPECT_EQ(catcher.opened.size(), 1);
    // Of press, release, double click and release, only the plain press opens, so the count goes
    // from 1 to 2.
    send(QEvent::MouseButtonPress, QPoint(5, 5));
    send(QEvent::MouseButtonRelease, QPoint(5, 5));
    send(QEvent::MouseButtonDblClick, QPoint(5, 5));
    send(QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_EQ(catcher.opened.size(), 2);
    // A fresh press after the double click is an ordinary press again and opens a third time.
    send(QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_EQ(catcher.opened.size(), 3);
    EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);

    CAboutDlg about("about", nullptr);
    about.show();
    about.activateWindow();
    // Key clicks only move focus in the active window, so the test waits for activation first.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&about));
    auto* close = findByResourceId<QPushButton>(&about, IDCANCEL);
    close->setFocus();
    // Tab from the close button skips the three link labels, since they take no focus, and lands
    // on the notes.
    QTest::keyClick(close, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), findByResourceId<QWidget>(&about, IDC_ABOUT_NOTES));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST(LinkLabelTest, AddressesOtherThanWebOrMailAreRefusedWithWarning) {
    UrlCatcher catcher;
    // A file URL, a bare path, a script scheme, http with no host and plain text are all refused.
    for (const char* address :
         {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "http://", "进入论坛"}) {
        SCOPED_TRACE(address);
        ScriptedMessageBoxes boxes;
        CLinkLabel label;
        // Marking the label visited first shows that a refused open also clears the visited state.
        label.SetVisited(true);
        label.SetUrl(address);
        EXPECT_FALSE(label.Open());
        EXPECT_FALSE(label.Visited());
        // Exactly one warning per refused address, asserted so the indexing below is valid.
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::Warning);
        EXPECT_EQ(boxes.calls()[0].caption, "Velmoran");
        // rfind with start 0 returning 0 is a starts-with check on the message text.
        EXPECT_EQ(boxes.calls()[0].text.rfind("Unable to open hyperlink:\n\n", 0), 0u);
    }
    EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST(LinkLabelTest, ErrorTextNamesTheReasonOrTheUnknownCode) {
    EXPECT_EQ(CLinkLabel::ErrorText(26),
              "Unable to open hyperlink:\n\nA sharing violation occurred. ");
    EXPECT_EQ(CLinkLabel::ErrorText(1), "Unable to open hyperlink:\n\nUnknown Error (1) occurred.");
    EXPECT_EQ(CLinkLabel::ErrorText(31), "Unable to open hyperlink:\n\nThere is no application "
                                         "associated\nwith the given filename extension.");
}

namespace {
// Counts paint events and then delegates, so drawing is unchanged. Tests zero paints after
// processing pending events so that only their own repaints count.
class CountingSplash : public CSplashWnd {
public:
    using CSplashWnd::CSplashWnd;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        CSplashWnd::paintEvent(event);
    }
};
} // namespace

TEST(SplashWndTest, SameTextTwiceRepaintsOnce) {
    // Construction both creates and shows the window, sized to the bitmap, with an initial status
    // text.
    CountingSplash splash(nullptr, IDB_SPLASH);
    ASSERT_TRUE(splash.IsCreated());
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.Text(), "初始化开始...");
    EXPECT_EQ(splash.size(), LoadResBitmap(IDB_SPLASH).size());
    // Lets the first paint happen before the counter is reset.
    QCoreApplication::processEvents();
    splash.paints = 0;
    splash.SetText("正在创建个人名片主窗口...");
    splash.SetText("正在创建个人名片主窗口...");
    // No events are processed between the calls, so a count of 1 shows that SetText repaints at
    // once for a changed text and skips the repaint for an unchanged one.
    EXPECT_EQ(splash.paints, 1);
    EXPECT_GT(colourCount(splash), 20);
    splash.close();
    EXPECT_TRUE(splash.isVisible()) << "the splash ignores close requests";
    EXPECT_FALSE(splash.windowFlags() & Qt::WindowStaysOnTopHint)
        << "another program's window may cover the splash";
}

// A pause keeps handling the program's events: a paint that is due is done
// while the splash waits.
TEST(SplashWndTest, PausePaints) {
    CountingSplash splash(nullptr, IDB_SPLASH);
    ASSERT_TRUE(splash.IsCreated());
    QCoreApplication::processEvents();
    splash.paints = 0;
    // update only schedules a paint. Pause must run the event loop for the paint to happen during
    // its 50 ms.
    splash.update();
    splash.Pause(50);
    EXPECT_GT(splash.paints, 0);
}

// The status line is drawn in the theme's text face, whatever face the
// program gives its dialogs.
TEST(SplashWndTest, TheStatusLineIsInTheThemesFace) {
    // The application font is changed only around construction and restored right away. The
    // splash's font is therefore fixed at construction, and later tests see the original font.
    const QFont before = QApplication::font();
    QFont dialogs = dialogFont();
    dialogs.setPointSize(17);
    QApplication::setFont(dialogs);
    CSplashWnd splash(nullptr, IDB_SPLASH);
    QApplication::setFont(before);
    ASSERT_TRUE(splash.IsCreated());
    const QFont theme = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    EXPECT_EQ(splash.font().families(), theme.families());
    EXPECT_EQ(splash.font().family(), theme.family());
    EXPECT_EQ(splash.font().pointSizeF(), theme.pointSizeF());
}

TEST(SplashWndTest, MissingPictureShowsNoWindow) {
    // 4242 names no bitmap: nothing is created, and a later SetText does not bring up a window.
    CSplashWnd splash(nullptr, 4242);
    EXPECT_FALSE(splash.IsCreated());
    EXPECT_FALSE(splash.isVisible());
    splash.SetText("x");
    EXPECT_FALSE(splash.isVisible());
}

TEST(StartupProgressDlgTest, BarsStepAndWrapPastTheEnd) {
    CStartupProgressDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), toQString("[Velmoran]正在启动,请稍侯..."));
    auto* upper = findByResourceId<QProgressBar>(&dlg, IDC_PROGRESS_UPPER);
    auto* lower = findByResourceId<QProgressBar>(&dlg, IDC_PROGRESS_LOWER);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(dlg.ProgressBar(CStartupProgressDlg::Upper), upper);
    dlg.SetRange(CStartupProgressDlg::Lower, 0, 3);
    dlg.SetStep(CStartupProgressDlg::Lower, 1);
    // With range 0..3 and step 1 from position 0, steps give 1, 2 and 3. The fourth step passes
    // the end and the bar shows 1, not 4 or 0.
    dlg.SetPos(CStartupProgressDlg::Lower, 0);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        dlg.StepIt(CStartupProgressDlg::Lower);
        seen.push_back(lower->value());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1}));
    // Stepping the lower bar leaves the upper bar at 0.
    EXPECT_EQ(upper->value(), 0);
    dlg.show();
    // Escape does not close the dialog; it stays shown until the work hides it.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible()) << "only the work hides it";
    EXPECT_GT(colourCount(dlg), 2);
}

// Along the middle of a bar's filled part, how often the colour changes:
// a smooth bar keeps one, a bar of blocks changes at each gap.
int colourChangesInFilledPart(QProgressBar& bar) {
    // The scan runs along the middle row from x 5 to half the width. At position 80 of 100 that
    // stretch is inside the filled part, and starting at 5 keeps the left edge out of the count.
    const QImage image = bar.grab().toImage();
    const int y = image.height() / 2;
    int changes = 0;
    for (int x = 5; x < image.width() / 2; ++x)
        changes += image.pixel(x, y) != image.pixel(x - 1, y);
    return changes;
}

TEST(StartupProgressDlgTest, UpperBarIsSmoothLowerBarIsInBlocks) {
    CStartupProgressDlg dlg;
    // A width of 600 gives a long filled run, so a bar drawn in blocks shows many gaps.
    dlg.resize(600, 120);
    dlg.show();
    for (auto bar : {CStartupProgressDlg::Upper, CStartupProgressDlg::Lower}) {
        dlg.SetRange(bar, 0, 100);
        dlg.SetPos(bar, 80);
    }
    QCoreApplication::processEvents();
    EXPECT_LE(colourChangesInFilledPart(*dlg.ProgressBar(CStartupProgressDlg::Upper)), 2);
    EXPECT_GE(colourChangesInFilledPart(*dlg.ProgressBar(CStartupProgressDlg::Lower)), 10);
}

// A bar whose range is empty (the duplicate search's lower bar at the last
// card: nothing after it) is drawn empty, not as a busy bar, on both bars.
TEST(StartupProgressDlgTest, AnEmptyRangeDrawsAnEmptyBar) {
    CStartupProgressDlg dlg;
    dlg.resize(600, 120);
    // The dialog seen through the work interface. Its Upper and Lower are mapped onto the dialog's
    // own bars below.
    WorkProgress work = dlg.AsWorkProgress();
    work.show("[Velmoran]-正在搜索相同个人名片...", nullptr);
    for (auto bar : {WorkProgress::Upper, WorkProgress::Lower}) {
        QProgressBar* shown = dlg.ProgressBar(
            bar == WorkProgress::Upper ? CStartupProgressDlg::Upper : CStartupProgressDlg::Lower);
        work.setRange(bar, 0, 4);
        work.setPos(bar, 0);
        const QImage empty = shown->grab().toImage();
        work.setPos(bar, 4);
        const QImage full = shown->grab().toImage();
        // The empty and full pictures must differ, or the later comparison with the empty picture
        // would prove nothing.
        ASSERT_NE(empty, full);
        // QProgressBar treats a 0..0 range as a busy indicator. The 50 ms wait gives any animation
        // time to change the picture, so matching the empty grab shows that no busy bar is drawn.
        work.setRange(bar, 0, 0);
        work.setPos(bar, 0);
        QTest::qWait(50);
        EXPECT_EQ(shown->grab().toImage(), empty) << int(bar);
        EXPECT_EQ(shown->maximum(), 0);
    }
    work.hide();
}

TEST(ExitDlgTest, AsksWithThePartsTextsAndYesByDefault) {
    CExitDlg dlg("谢谢使用[Velmoran]:");
    dlg.SetQuestion("您确认要退出[Velmoran]吗?");
    EXPECT_EQ(dlg.windowTitle(), toQString("谢谢使用[Velmoran]:"));
    EXPECT_EQ(labelText(dlg, IDC_EXIT_QUESTION), toQString("您确认要退出[Velmoran]吗?"));
    EXPECT_EQ(labelText(dlg, IDC_EXIT_HINT), toQString("请选择是(Y)或否(N)?"));
    auto* yes = findByResourceId<QPushButton>(&dlg, IDOK);
    auto* no = findByResourceId<QPushButton>(&dlg, IDCANCEL);
    ASSERT_TRUE(yes && no);
    EXPECT_EQ(yes->text(), toQString("是(Y)"));
    EXPECT_EQ(no->text(), toQString("否(N)"));
    // Yes is the default button, so Return accepts.
    EXPECT_TRUE(yes->isDefault());
    dlg.show();
    EXPECT_GT(colourCount(dlg), 20);

    const struct {
        Qt::Key key;
        int result;
    } keys[] = {{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}};
    for (const auto& k : keys) {
        // Each answer hides the dialog, so it is shown again before the next key.
        dlg.show();
        yes->setFocus();
        QTest::keyClick(&dlg, k.key);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), k.result) << k.key;
    }
    // Y and N only name the buttons; the keys answer nothing.
    dlg.show();
    // The dialog stays shown after Y and N, so these letters answer nothing.
    for (Qt::Key key : {Qt::Key_Y, Qt::Key_N}) {
        yes->setFocus();
        QTest::keyClick(&dlg, key);
        EXPECT_TRUE(dlg.isVisible()) << key;
    }
}

TEST(AboutDlgTest, ShowsCallerTextsAndTheThreeLinks) {
    CAboutDlg dlg("关于[Velmoran]");
    dlg.SetTitle("Velmoran Velmoran");
    dlg.SetVersion("版本: 6.0-b20110325");
    dlg.SetNotes("  本软件特点: 绿色软件,自由软件.\r\n");
    EXPECT_EQ(dlg.windowTitle(), toQString("关于[Velmoran]"));
    EXPECT_EQ(labelText(dlg, IDC_ABOUT_VERSION), toQString("版本: 6.0-b20110325"));
    EXPECT_EQ(labelText(dlg, IDC_ABOUT_TITLE), QStringLiteral("Velmoran Velmoran"));
    // Each link's resource id, expected text and the URL scheme its address must carry.
    const struct {
        int id;
        const char* text;
        const char* scheme;
    } links[] = {{IDC_ABOUT_WEBSITE, "需要信息,访问网站", "https"},
                 {IDC_ABOUT_FORUM, "如有疑问,进入论坛", "https"},
                 {IDC_ABOUT_MAIL, "如有疑问,请发邮件", "mailto"}};
    for (const auto& l : links) {
        auto* link = findByResourceId<CLinkLabel>(&dlg, l.id);
        ASSERT_TRUE(link) << l.id;
        EXPECT_EQ(link->text(), toQString(l.text));
        // Url() is converted with toQString before QUrl parses its scheme.
        EXPECT_EQ(QUrl(toQString(link->Url())).scheme(), QLatin1String(l.scheme));
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
    auto* close = findByResourceId<QPushButton>(&dlg, IDCANCEL);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->text(), toQString("关  闭"));
    dlg.show();
    EXPECT_GT(colourCount(dlg), 20);
}

// Missing glyphs all render as the same box, so two Chinese characters that
// render alike mean the texts would not be readable.
TEST(FontsTest, ChineseCharactersRenderAsDistinctGlyphs) {
    // At least one family must support the Simplified Chinese writing system.
    EXPECT_FALSE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
    auto render = [](const char* text) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(dialogFont());
        p.setPen(Qt::black);
        p.drawText(image.rect(), Qt::AlignCenter, toQString(text));
        return image;
    };
    // The blank image is a baseline: a character drawn as nothing would equal it.
    const QImage name = render("名"), card = render("片"), blank = render("");
    EXPECT_NE(name, blank);
    // A missing glyph would draw the same box for both characters and make the two images equal.
    EXPECT_NE(name, card);
}

// The dialogs drawn in 宋体 show a Song (serif) face where one is installed.
TEST(FontsTest, DialogsInSongShowASongFaceWhereOneIsInstalled) {
    // Candidate serif families. Only those actually installed count, and with none installed the
    // test is skipped.
    const QStringList songs = {"Noto Serif CJK SC", "Source Han Serif SC", "AR PL UMing CN",
                               "AR PL SungtiL GB"};
    QStringList installed;
    for (const QString& family : songs)
        if (QFontDatabase::hasFamily(family))
            installed << family;
    if (installed.isEmpty())
        GTEST_SKIP() << "no Song face installed";
    C3LArray regions;
    bool modified = false;
    CAboutDlg about("关于");
    CExitDlg exit("谢谢使用");
    CStartupProgressDlg progress;
    // The region editor needs an array, a modified flag and a file name. Here they only serve to
    // build the window.
    C3LArrayDlg editor("修改地区分类:", 3, regions, modified, "Velmoran.SYS");
    const std::pair<const char*, QWidget*> windows[] = {
        {"about", &about}, {"exit", &exit}, {"progress", &progress}, {"region editor", &editor}};
    for (const auto& [name, w] : windows) {
        // QFontInfo reports the face actually matched, not the family that was requested.
        const QFontInfo shown(w->font());
        EXPECT_TRUE(installed.contains(shown.family()))
            << name << ": " << shown.family().toStdString();
        EXPECT_EQ(shown.pointSize(), 10) << name;
    }
    // The application's dialog font must itself resolve to one of the installed serif families.
    const QFontInfo application(dialogFont());
    EXPECT_TRUE(installed.contains(application.family())) << application.family().toStdString();
}

#include "SmallWindowsTest.moc"
