// Card photo names and pictures: names from cards stay inside the photo
// folder, copies get safe names, pictures are fitted to the frame, and the
// preview dialog follows the selection.
#include "edit/PhotoFiles.h"
#include "Pallix/src/GbkText.h"
#include "app/CardStoreSession.h"
#include "data/CardList.h"
#include "data/DataHelpers.h"
#include "edit/CardFieldIds.h"
#include "edit/EditResource.h"
#include "edit/PersEditNamecardDlg.h"
#include "edit/PersEditSheet.h"
#include "edit/PreviewFileDialog.h"
#include "panes/PaneHost.h"
#include "panes/PhotoView.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/PictureFile.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"
#include "tests/gui/FileDialogPick.h"
#include "tests/gui/PaintPhoto.h"
#include "tests/support/Deadline.h"
#include "tests/support/RewriteInPlace.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <semaphore>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

TEST(PhotoFilesTest, OnlyPlainNamesResolveInsideTheFolder) {
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString()) / "mypic";
    fs::create_directories(folder);
    for (const char* bad : {"", ".", "..", "../x.jpg", "..\\x.jpg", "sub/../../x.jpg",
                            "/etc/passwd", "a\nb.jpg", "\x81/x.jpg", "\xF0\x07.jpg"})
        EXPECT_FALSE(resolveInFolder(folder, bad).has_value()) << bad;
    // A name with a folder below it (an import or an older store) is a
    // photo there too.
    EXPECT_EQ(resolveInFolder(folder, "sub/x.jpg"), folder / "sub" / "x.jpg");
    EXPECT_EQ(resolveInFolder(folder, "张/x.jpg"), folder / pathFromGbk("张") / "x.jpg");
    // Before the paths are built there is no folder, not the working folder.
    EXPECT_FALSE(resolveInFolder({}, "x.jpg").has_value());
    const auto good = resolveInFolder(folder, "张三_2401011230.jpg");
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->parent_path(), folder);
    // What Linux takes in a file name is a name here, ":" and "*" too.
    const auto marked = resolveInFolder(folder, "a:b*?_2401011230.jpg");
    ASSERT_TRUE(marked.has_value());
    EXPECT_EQ(marked->filename(), "a:b*?_2401011230.jpg");

    // A link inside the folder that leads out of it is refused too.
    std::ofstream(fs::path(dir.path().toStdString()) / "secret.txt") << "x";
    fs::create_symlink(fs::path(dir.path().toStdString()) / "secret.txt", folder / "link.jpg");
    EXPECT_FALSE(resolveInFolder(folder, "link.jpg").has_value());
}

TEST(PhotoFilesTest, CopyNameIsAPlainNameWhateverTheCardName) {
    struct Case {
        const char* name;
        const char* ext;
        const char* expected;
    };
    const Case cases[] = {
        {"张三", "jpg", "张三_2401011230.jpg"},
        // Only what would leave the folder or hide a control character goes.
        {"../../etc/x", "jpg", ".._.._etc_x_2401011230.jpg"},
        {"a\\b:c*d", "png", "a_b:c*d_2401011230.png"},
        {"a?b\"c<d>e|f", "jpg", "a?b\"c<d>e|f_2401011230.jpg"},
        {"李\t四\x7F", "jpg", "李_四__2401011230.jpg"},
        {".hidden", "gif", ".hidden_2401011230.gif"},
        {"..", "jpg", ".._2401011230.jpg"},
        {"王五", "JPEG", "王五_2401011230.JPEG"},
        {"王五", "jp g", "王五_2401011230.jp g"},
        // A stray lead byte at the end is no pair with the "_" after it.
        {"李\x81", "jpg", "李__2401011230.jpg"},
    };
    for (const Case& c : cases) {
        const std::string name = photoCopyName(c.name, "2401011230", c.ext);
        EXPECT_EQ(name, c.expected);
        EXPECT_TRUE(isPlainFileName(name)) << name;
    }
    // A card name is cut only where the whole file name would pass the 255
    // bytes Linux takes, and then at a whole character.
    const std::string ascii(200, 'a');
    EXPECT_EQ(photoCopyName(ascii, "2401011230", "jpg"), ascii + "_2401011230.jpg");
    std::string wide;
    for (int i = 0; i < 128; ++i)
        wide += "张";
    const std::string cut = photoCopyName(wide, "2401011230", "jpg");
    EXPECT_EQ(pathFromGbk(cut).native().size(), 80 * 3 + 15) << cut;
    EXPECT_EQ(cut, wide.substr(0, 160) + "_2401011230.jpg");
    // A card name of any bytes (a GBK CSV row): the copy is one file of the
    // photo folder, and its name holds no control character, whatever the
    // conversion makes of a stray lead byte.
    const fs::path folder = "/srv/cards/mypic";
    for (const char* cardName : {"\x81\x2F\x65\x76\x69\x6C", "\x69\x04\xF0\x07",
                                 "\x81\x30\x81\x30\x78", "\x81", "a\xFF/b"}) {
        const std::string name = photoCopyName(cardName, "2401011230", "jpg");
        const fs::path file = folder / pathFromGbk(name);
        EXPECT_EQ(file.parent_path(), folder) << name;
        const std::string bytes = file.filename().native();
        for (size_t i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            EXPECT_FALSE(b < 0x20 || b == 0x7F ||
                         (b == 0xC2 && i + 1 < bytes.size() &&
                          static_cast<unsigned char>(bytes[i + 1]) <= 0x9F))
                << name;
        }
        EXPECT_TRUE(resolveInFolder(folder, name).has_value()) << name;
    }
}

TEST(PhotoFilesTest, PictureIsCentredWhenSmallerAndStretchedPerAxisWhenLarger) {
    const QRect frame(10, 20, 125, 180);
    EXPECT_EQ(fitPictureRect(frame, QSize(25, 80)), QRect(60, 70, 25, 80));
    EXPECT_EQ(fitPictureRect(frame, QSize(300, 80)), QRect(10, 70, 125, 80));
    EXPECT_EQ(fitPictureRect(frame, QSize(40, 400)), QRect(52, 20, 40, 180));
    EXPECT_EQ(fitPictureRect(frame, QSize(125, 180)), frame);
}

// A PNG whose header claims width x height pixels; its data is that of a
// tiny picture.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage tiny(8, 8, QImage::Format_Mono);
    tiny.fill(0);
    tiny.save(&buffer, "PNG");
    // IHDR: length at 8, type at 12, width at 16, height at 20, CRC at 29.
    auto put = [&png](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
    };
    put(16, width);
    put(20, height);
    quint32 crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {
        crc ^= static_cast<quint8>(png[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
    return png;
}

TEST(PhotoFilesTest, UnreadableOrOversizedPicturesLoadAsNothing) {
    QTemporaryDir dir;
    const fs::path base(dir.path().toStdString());
    std::ofstream(base / "not-a-picture.jpg") << "plain text";
    EXPECT_TRUE(readPictureFile(base / "not-a-picture.jpg").isNull());
    EXPECT_TRUE(readPictureFile(base / "missing.png").isNull());

    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(QString::fromStdString((base / "small.png").string())));
    EXPECT_EQ(readPictureFile(base / "small.png").image.size(), QSize(8, 8));

    // A tiny file claiming more than a gigapixel is not decoded.
    std::ofstream(base / "huge.png", std::ios::binary) << pngClaiming(40000, 30000).toStdString();
    const PictureRead huge = readPictureFile(base / "huge.png");
    EXPECT_TRUE(huge.isNull());
    EXPECT_EQ(huge.refusal, "图片太大(40000x30000像素)");
}

// The photo filter offers its four kinds in either case; All Files reaches
// every other picture.
TEST(PreviewFileDialogTest, PhotoFilterOffersItsKindsAndAllFilesTheRest) {
    CPreviewFileDialog dialog(nullptr, toQString(kPhotoFileFilter));
    const QStringList filters = dialog.nameFilters();
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(fromQString(filters[0]),
              "照片文件(*.jpg,*.bmp;*.gif;*.ico) (*.jpg *.bmp *.gif *.ico)");
    // The file-type box shows the two filters by their names alone.
    const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(fromQString(types->itemText(0)), "照片文件(*.jpg,*.bmp;*.gif;*.ico)");
    EXPECT_EQ(fromQString(types->itemText(1)), "All Files (*.*)");
    auto patternsOf = [](const QString& f) {
        const qsizetype open = f.lastIndexOf('(');
        return f.mid(open + 1, f.lastIndexOf(')') - open - 1).split(' ', Qt::SkipEmptyParts);
    };
    const struct {
        const char* name;
        bool photo;
    } cases[] = {{"a.jpg", true}, {"IMG_0001.JPG", true}, {"d.bmp", true},  {"e.gif", true},
                 {"f.ico", true}, {"b.jpeg", false},      {"c.PNG", false}, {"g.txt", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(QDir::match(patternsOf(filters[0]), QString::fromLatin1(c.name)), c.photo)
            << c.name;
        EXPECT_TRUE(QDir::match(patternsOf(filters[1]), QString::fromLatin1(c.name))) << c.name;
    }
}

// A small picture saved in dir under name.
QString savedPicture(const QTemporaryDir& dir, const char* name) {
    QImage picture(30, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString file = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(picture.save(file)) << name;
    return file;
}

// The photo dialog is the system's open dialog: the user may make a folder,
// rename or delete in it as in any other.
TEST(PreviewFileDialogTest, TheDialogLetsTheUserWorkOnFiles) {
    QTemporaryDir dir;
    CPreviewFileDialog dialog(nullptr, QStringLiteral("*.png"));
    dialog.setDirectory(dir.path());
    dialog.show();
    auto* newFolder = dialog.findChild<QToolButton*>(QStringLiteral("newFolderButton"));
    ASSERT_NE(newFolder, nullptr);
    EXPECT_TRUE(newFolder->isEnabled());
    EXPECT_FALSE(dialog.testOption(QFileDialog::ReadOnly));
}

TEST(PreviewFileDialogTest, PreviewFollowsTheSelectionAndTheCheckBox) {
    QTemporaryDir dir;
    const QString file = savedPicture(dir, "a.png");

    CPreviewFileDialog dialog(nullptr, QStringLiteral("*.png"));
    dialog.setDirectory(dir.path());
    dialog.show();
    auto* check = findByResourceId<QCheckBox>(&dialog, IDC_PREVIEW_CHECK);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(fromQString(check->text()), "图像预览");
    EXPECT_TRUE(check->isChecked());

    emit dialog.currentChanged(file);
    EXPECT_EQ(dialog.previewPath(), file);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.previewFrame()->hasPicture(); }));

    // Leaving a folder Qt reports an empty item: no selection, the preview stays.
    emit dialog.currentChanged(QString());
    EXPECT_EQ(dialog.previewPath(), file);
    EXPECT_TRUE(dialog.previewFrame()->hasPicture());
    // A folder selected is no picture: the frame empties.
    emit dialog.currentChanged(dir.path());
    EXPECT_EQ(dialog.previewPath(), dir.path());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.previewFrame()->hasPicture(); }));
    emit dialog.currentChanged(file);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.previewFrame()->hasPicture(); }));

    check->setChecked(false);
    EXPECT_FALSE(dialog.previewFrame()->hasPicture());
    check->setChecked(true);
    EXPECT_TRUE(dialog.previewFrame()->hasPicture());
}

// The preview shows the selected file as it is now: saved over in place, or
// replaced by a new file renamed over it, it is read again without a new
// selection, and so is a file changed while the box was cleared.
TEST(PreviewFileDialogTest, AFileChangedWhileSelectedIsPreviewedAgain) {
    QTemporaryDir dir;
    const QString file = savedPicture(dir, "a.png");
    CPreviewFileDialog dialog(nullptr, QStringLiteral("*.png"));
    dialog.setDirectory(dir.path());
    dialog.show();
    emit dialog.currentChanged(file);
    const auto shows = [&](int width, int height) {
        return QTest::qWaitFor(
            [&] { return dialog.previewFrame()->pictureRect().size() == QSize(width, height); },
            10000);
    };
    ASSERT_TRUE(shows(30, 40));

    QImage wide(60, 20, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(file, "PNG"));
    EXPECT_TRUE(shows(60, 20));

    QImage square(50, 50, QImage::Format_RGB32);
    square.fill(Qt::green);
    ASSERT_TRUE(square.save(dir.filePath("new.png"), "PNG"));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(dir.filePath("new.png"), file));
    EXPECT_TRUE(shows(50, 50));

    auto* check = findByResourceId<QCheckBox>(&dialog, IDC_PREVIEW_CHECK);
    check->setChecked(false);
    QImage tall(20, 70, QImage::Format_RGB32);
    tall.fill(Qt::black);
    ASSERT_TRUE(tall.save(file, "PNG"));
    QTest::qWait(200);
    check->setChecked(true);
    EXPECT_TRUE(shows(20, 70));
}

// A phone's 108-megapixel photo is previewed as the photo view shows it.
TEST(PreviewFileDialogTest, AHundredMegapixelPhotoIsPreviewed) {
    QTemporaryDir dir;
    {
        QImage photo(12000, 9000, QImage::Format_Grayscale8);
        photo.fill(128);
        ASSERT_TRUE(photo.save(dir.filePath("big.jpg"), "JPG", 50));
    }
    CPreviewFileDialog dialog(nullptr, QStringLiteral("*.jpg"));
    dialog.setDirectory(dir.path());
    dialog.show();
    emit dialog.currentChanged(dir.filePath("big.jpg"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.previewSettled(); }, 20000));
    EXPECT_TRUE(dialog.previewFrame()->hasPicture());
}

// The picture's own pixel size places it: smaller than the frame's inside
// (125 x 180) it is centred at that size, larger it fills the inside on that
// axis alone. A tall picture decoded small for the preview keeps its width.
TEST(PreviewFileDialogTest, PreviewPlacesThePictureByItsOwnSize) {
    QTemporaryDir dir;
    const struct {
        int width, height;
        QRect drawn; // in the 127 x 182 frame, by its one-pixel edge
    } cases[] = {
        {30, 40, QRect(1 + (127 - 30 - 2) / 2, 1 + (182 - 40 - 2) / 2, 30, 40)},
        {100, 2000, QRect(1 + (127 - 100 - 2) / 2, 1, 100, 180)},
        {3000, 100, QRect(1, 1 + (182 - 100 - 2) / 2, 125, 100)},
        {125, 180, QRect(1, 1, 125, 180)},
    };
    CPreviewFileDialog dialog(nullptr, QStringLiteral("*.png"));
    dialog.setDirectory(dir.path());
    dialog.show();
    const CPreviewFrame* frame = dialog.previewFrame();
    EXPECT_EQ(frame->size(), QSize(127, 182));
    for (const auto& c : cases) {
        const QString name = QStringLiteral("p%1x%2.png").arg(c.width).arg(c.height);
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(dir.filePath(name)));
        emit dialog.currentChanged(dir.filePath(name));
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->hasPicture(); })) << name.toStdString();
        EXPECT_EQ(frame->pictureRect(), c.drawn) << name.toStdString();
    }
}

// A picture taller than the frame is drawn at the size it is shown, not
// stretched from a smaller copy: a strip of 1-pixel black and white columns
// keeps its columns in the preview instead of turning grey.
TEST(PreviewFileDialogTest, ATallStripKeepsItsColumnsInThePreview) {
    QTemporaryDir dir;
    QImage strip(100, 2000, QImage::Format_RGB32);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            strip.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    ASSERT_TRUE(strip.save(dir.filePath("strip.png")));
    CPreviewFileDialog dialog(nullptr, QStringLiteral("*.png"));
    dialog.setDirectory(dir.path());
    dialog.show();
    auto* frame = const_cast<CPreviewFrame*>(dialog.previewFrame());
    emit dialog.currentChanged(dir.filePath("strip.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->hasPicture(); }, 20000));
    const QRect drawn = frame->pictureRect();
    ASSERT_EQ(drawn.size(), QSize(100, 180));
    const QImage shown = frame->grab().toImage();
    int black = 0, white = 0;
    for (const int y : {drawn.top() + 5, drawn.center().y(), drawn.bottom() - 5}) {
        for (int x = drawn.left(); x <= drawn.right(); ++x) {
            const int grey = qGray(shown.pixel(x, y));
            EXPECT_TRUE(grey < 40 || grey > 215) << x << "," << y << ": " << grey;
            (grey < 128 ? black : white) += 1;
        }
    }
    EXPECT_EQ(black, 150);
    EXPECT_EQ(white, 150);
}

// The check box and the frame stand below the dialog's standard part, the box
// indented and above the frame; the frame's edge is sunken.
TEST(PreviewFileDialogTest, PreviewStandsBelowTheStandardPartInASunkenFrame) {
    CPreviewFileDialog dialog(nullptr, toQString(kPhotoFileFilter));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto at = [&dialog](const QWidget* w) {
        return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size());
    };
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    const QRect check = at(findByResourceId<QCheckBox>(&dialog, IDC_PREVIEW_CHECK));
    const QRect frame = at(dialog.previewFrame());
    EXPECT_GT(check.top(), at(types).bottom());
    EXPECT_EQ(check.left(), frame.left() + 15);
    EXPECT_EQ(frame.top() - check.bottom() - 1, 10);
    EXPECT_EQ(frame.size(), QSize(127, 182));
    EXPECT_LE(frame.bottom(), dialog.rect().bottom());
    // The dialog grows by that row: its file list is as tall as in the plain
    // dialog.
    QFileDialog plain(nullptr);
    plain.setOption(QFileDialog::DontUseNativeDialog, true);
    plain.setNameFilter(toQString(kPhotoFileFilter));
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    const auto listHeight = [](const QFileDialog& d) {
        const auto* list = d.findChild<QWidget*>(QStringLiteral("treeView"));
        return list ? list->height() : -1;
    };
    EXPECT_GE(listHeight(dialog), listHeight(plain));
    EXPECT_GT(listHeight(plain), 0);

    auto* shown = findByResourceId<CPreviewFrame>(&dialog, IDC_PREVIEW_FRAME);
    ASSERT_EQ(shown, dialog.previewFrame());
    const QImage drawn = shown->grab().toImage();
    const QColor shadow = shown->palette().color(QPalette::Dark);
    const QColor highlight = shown->palette().color(QPalette::Light);
    ASSERT_NE(shadow, highlight);
    const struct {
        QPoint pixel;
        QColor colour;
    } edge[] = {{{60, 0}, shadow},      {{0, 90}, shadow},      {{0, 0}, shadow},
                {{60, 181}, highlight}, {{126, 90}, highlight}, {{126, 181}, highlight}};
    for (const auto& e : edge)
        EXPECT_EQ(drawn.pixel(e.pixel) & 0xffffff, e.colour.rgb() & 0xffffff)
            << e.pixel.x() << "," << e.pixel.y();
}

// The preview is read off the window thread, within the photo view's
// bounds: a file past them or a picture claiming more pixels than them
// leaves the frame empty, as a file that is no picture does, with no text
// in it, instead of seconds of reading and decoding.
TEST(PreviewFileDialogTest, LargeFilesLeaveTheFrameEmptyAndNothingIsReadOnTheWindowThread) {
    QTemporaryDir dir;
    const QString small = savedPicture(dir, "small.png");
    // A good picture padded past 512 MB, as a damaged copy comes; sparse,
    // so it costs no disk.
    const QString padded = savedPicture(dir, "padded.png");
    fs::resize_file(padded.toStdString(), (512ull << 20) + 1);
    const QString poster = dir.filePath(QStringLiteral("poster.png"));
    std::ofstream(poster.toStdString(), std::ios::binary)
        << pngClaiming(40000, 40000).toStdString();

    struct Case {
        QString file;
        bool shown;
    };
    const Case cases[] = {{small, true}, {padded, false}, {poster, false}, {small, true}};
    CPreviewFileDialog dialog(nullptr, QStringLiteral("*.png"));
    dialog.setDirectory(dir.path());
    dialog.show();
    auto* frame = const_cast<CPreviewFrame*>(dialog.previewFrame());
    // What an empty frame looks like: its sunken edge and nothing inside.
    const QImage empty = frame->grab().toImage();
    for (const Case& c : cases) {
        emit dialog.currentChanged(c.file);
        // The selection returns at once; the picture comes afterwards.
        EXPECT_FALSE(frame->hasPicture()) << c.file.toStdString();
        EXPECT_FALSE(dialog.previewSettled()) << c.file.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.previewSettled(); }))
            << c.file.toStdString();
        EXPECT_EQ(frame->hasPicture(), c.shown) << c.file.toStdString();
        if (!c.shown) {
            EXPECT_EQ(frame->grab().toImage(), empty) << c.file.toStdString();
        }
    }
    // Ticking the box again after clearing it shows the same empty frame.
    emit dialog.currentChanged(padded);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.previewSettled(); }));
    findByResourceId<QCheckBox>(&dialog, IDC_PREVIEW_CHECK)->setChecked(false);
    findByResourceId<QCheckBox>(&dialog, IDC_PREVIEW_CHECK)->setChecked(true);
    EXPECT_TRUE(dialog.previewSettled());
    EXPECT_EQ(frame->grab().toImage(), empty);
}

// Runs the window until the page's stored photo is read; false when it
// takes beyond reason, which a busy machine stretches far.
bool storedPhotoRead(const CPersEditNamecardDlg& page) {
    return QTest::qWaitFor([&] { return !page.photoReading(); }, 60000);
}

// The photo states of the personal name-card page, stored into the session's
// photo folder when the sheet's OK is accepted.
TEST(PhotoFilesTest, PageStoresThePhotoByItsState) {
    QTemporaryDir dir;
    const fs::path base(dir.path().toStdString());
    const fs::path mypic = base / "mypic";
    fs::create_directories(mypic);
    CCardStoreSession session;
    session.paths().photoFolder = mypic;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString((mypic / "old.png").string())));
    ASSERT_TRUE(picture.save(QString::fromStdString((base / "new.png").string())));
    // As a picture from a FAT stick comes: every mode bit set.
    fs::permissions(base / "new.png", fs::perms::all);
    std::ofstream(base / "text.png") << "no picture";

    enum Step { ChooseNew, ChooseText, Remove, Restore, TargetTaken };
    struct Case {
        std::vector<Step> steps;
        const char* photo; // "" empty, "*" the copy of new.png
        const char* box;   // start of the one box expected, or none
    };
    const Case cases[] = {
        {{}, "old.png", nullptr},
        {{ChooseNew}, "*", nullptr},
        // A file that cannot be drawn leaves the frame empty, and OK the photo.
        {{ChooseText}, "", nullptr},
        {{Remove}, "", nullptr},
        {{Remove, Restore}, "old.png", nullptr},
        {{TargetTaken, ChooseNew}, "old.png", "将当前图片文件复制为["},
    };
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes;
        CPersCard card;
        card.SetField(PF_NAME, "张三");
        card.SetField(PF_PHOTO, "old.png");
        CPersEditSheet sheet(session.editContext(), "修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        sheet.show();
        CPersEditNamecardDlg& page = *sheet.namecardPage();
        ASSERT_TRUE(storedPhotoRead(page));
        EXPECT_TRUE(page.pictureShown());
        std::string copyName;
        for (const Step step : c.steps) {
            switch (step) {
            case ChooseNew: page.choosePhotoFile(base / "new.png"); break;
            case ChooseText: EXPECT_FALSE(page.choosePhotoFile(base / "text.png")); break;
            case Remove: findByResourceId<QPushButton>(&page, IDC_PN_PHOTO_REMOVE)->click(); break;
            case Restore:
                findByResourceId<QPushButton>(&page, IDC_PN_PHOTO_RESTORE)->click();
                break;
            case TargetTaken:
                // Another photo of this name was stored within the same minute.
                copyName = photoCopyName("张三", getDateText(4), "png");
                std::ofstream(mypic / pathFromGbk(copyName)) << "first";
                break;
            }
        }
        findByResourceId<QPushButton>(&sheet, IDOK)->click();
        ASSERT_EQ(sheet.result(), QDialog::Accepted);
        sheet.SaveToCard(card);
        const std::string photo(card.GetField(PF_PHOTO));
        if (std::string(c.photo) == "*") {
            EXPECT_EQ(photo.rfind("张三_", 0), 0u) << photo;
            EXPECT_TRUE(fs::exists(mypic / pathFromGbk(photo))) << photo;
            EXPECT_TRUE(resolveInFolder(mypic, photo).has_value());
            EXPECT_EQ(fs::status(mypic / pathFromGbk(photo)).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write);
            fs::remove(mypic / pathFromGbk(photo));
        } else {
            EXPECT_EQ(photo, c.photo);
        }
        if (c.box) {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text.rfind(c.box, 0), 0u);
            EXPECT_EQ(boxes.calls()[0].caption, "提示");
        } else {
            EXPECT_TRUE(boxes.calls().empty());
        }
        if (!copyName.empty())
            fs::remove(mypic / pathFromGbk(copyName));
    }
}

// The sheet of a card with that stored photo, shown in its edit mode.
std::unique_ptr<CPersEditSheet> editSheet(CCardStoreSession& session, const char* photo) {
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_PHOTO, photo);
    auto sheet = std::make_unique<CPersEditSheet>(session.editContext(), "修改个人名片");
    sheet->SetMode(2);
    sheet->LoadFromCard(card);
    sheet->show();
    return sheet;
}

// Chooses a file with the page's "+" as the user does: the button, then the
// file in the open dialog.
void chooseWithPlus(CPersEditNamecardDlg& page, const fs::path& file) {
    FileDialogPick pick(file);
    findByResourceId<QPushButton>(&page, IDC_PN_PHOTO_ADD)->click();
}

// Opens the FIFO for writing once a reader is blocked on it, after two
// seconds: a reader that waits on it then sees its end instead of hanging
// the test for good.
class FifoUnblocker {
public:
    explicit FifoUnblocker(fs::path fifo)
        : m_thread([this, fifo = std::move(fifo)] {
              std::unique_lock lock(m_mutex);
              if (m_done.wait_for(lock, std::chrono::seconds(2), [this] { return m_finished; }))
                  return;
              while (!m_finished) {
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      ::close(fd);
                      return;
                  }
                  m_done.wait_for(lock, std::chrono::milliseconds(10));
              }
          }) {}
    ~FifoUnblocker() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// What phones and cameras write is taken by "+"; what is no picture file is
// left undrawn at once, without a word, as a picture that cannot be drawn is.
TEST(PhotoFilesTest, PlusTakesCameraPhotosAndLeavesPipesAndDevicesUndrawnAtOnce) {
    QTemporaryDir dir;
    const fs::path base(dir.path().toStdString());
    {
        // A phone's photo: 6000 x 4000 with detail, about 2.5 MB.
        QImage photo(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                line[x] = qRgb((x * 7 + y) & 0xff, (y * 3) & 0xff, ((x ^ y) * 5) & 0xff);
        }
        ASSERT_TRUE(
            photo.save(QString::fromStdString((base / "IMG_0001.JPG").string()), "JPG", 60));
        // A 20-megapixel PNG.
        QImage shot(5472, 3648, QImage::Format_RGB32);
        shot.fill(Qt::darkCyan);
        ASSERT_TRUE(shot.save(QString::fromStdString((base / "shot.png").string())));
    }
    ASSERT_EQ(::mkfifo((base / "pipe.jpg").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", base / "zero.jpg");

    const struct {
        const char* name;
        const char* reason; // nullptr: taken
    } cases[] = {
        {"IMG_0001.JPG", nullptr},
        {"shot.png", nullptr},
        {"pipe.jpg", "不是普通文件(可能是设备、管道或文件夹)"},
        {"zero.jpg", "不是普通文件(可能是设备、管道或文件夹)"},
    };
    CCardStoreSession session;
    session.paths().photoFolder = base / "mypic";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CPersEditSheet> sheet = editSheet(session, "");
        CPersEditNamecardDlg& page = *sheet->namecardPage();
        ScriptedMessageBoxes boxes;
        FifoUnblocker unblock(base / "pipe.jpg");
        QElapsedTimer clock;
        clock.start();
        chooseWithPlus(page, base / c.name);
        const qint64 took = clock.elapsed();
        if (!c.reason) {
            EXPECT_TRUE(boxes.calls().empty())
                << (boxes.calls().empty() ? "" : boxes.calls()[0].text);
            EXPECT_TRUE(page.pictureShown());
            continue;
        }
        EXPECT_LT(took, 1000) << "refused at once, not after waiting on the file";
        EXPECT_FALSE(page.pictureShown());
        EXPECT_EQ(page.photoState(), CPersEditNamecardDlg::PhotoChosen);
        EXPECT_TRUE(boxes.calls().empty()) << c.reason;
    }
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A photo file that another program changes while "+" reads it (a camera
// sync, an editor saving) is left undrawn as a damaged picture is, rather
// than shown half decoded, and OK then empties the photo; one that changes
// after it was shown is stored on OK as it was shown, not as the file is by
// then.
TEST(PhotoFilesTest, APhotoChangedWhileReadIsLeftUndrawnAndOkStoresWhatWasShown) {
    QTemporaryDir dir;
    const fs::path base(dir.path().toStdString());
    const fs::path file = base / "IMG_0002.JPG";
    {
        // Noise, so that the file is larger than one piece of the read.
        QImage photo(1600, 1200, QImage::Format_RGB32);
        quint32 seed = 12345;
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                line[x] = (seed = seed * 1664525u + 1013904223u) >> 8;
        }
        ASSERT_TRUE(photo.save(QString::fromStdString(file.string()), "JPG", 95));
    }
    const std::string shown = fileBytes(file);
    ASSERT_GT(shown.size(), size_t{3} << 19);
    QImage other(40, 30, QImage::Format_RGB32);
    other.fill(Qt::red);

    CCardStoreSession session;
    session.paths().photoFolder = base / "mypic";
    fs::create_directories(base / "mypic");
    // Another photo's bytes over the file in place, at its size: a camera
    // sync that rewrites rather than replaces.
    std::string overwrite = shown;
    std::reverse(overwrite.begin(), overwrite.end());
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"cut while read", [&] { fs::resize_file(file, 1000); }},
        {"saved over in place at the same size",
         [&] {
             std::ofstream(file, std::ios::in | std::ios::out | std::ios::binary) << overwrite;
         }},
        {"saved over in place at the same size, its time set back",
         [&] { testsupport::rewriteKeepingTime(file, overwrite); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << shown;
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
        const std::unique_ptr<CPersEditSheet> sheet = editSheet(session, "old.png");
        CPersEditNamecardDlg& page = *sheet->namecardPage();
        bool changed = false;
        page.photoReadSeen = [&](std::uint64_t, std::uint64_t) {
            if (!std::exchange(changed, true))
                c.change();
            return true;
        };
        ScriptedMessageBoxes boxes;
        chooseWithPlus(page, file);
        EXPECT_TRUE(changed);
        EXPECT_FALSE(page.pictureShown());
        findByResourceId<QPushButton>(sheet.get(), IDOK)->click();
        ASSERT_EQ(sheet->result(), QDialog::Accepted);
        CPersCard card;
        sheet->SaveToCard(card);
        EXPECT_EQ(card.GetField(PF_PHOTO), "");
        EXPECT_TRUE(boxes.calls().empty());
    }
    {
        SCOPED_TRACE("rewritten after it was shown");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << shown;
        const std::unique_ptr<CPersEditSheet> sheet = editSheet(session, "");
        CPersEditNamecardDlg& page = *sheet->namecardPage();
        ScriptedMessageBoxes boxes;
        chooseWithPlus(page, file);
        ASSERT_TRUE(page.pictureShown());
        ASSERT_TRUE(other.save(QString::fromStdString(file.string()), "JPG"));
        findByResourceId<QPushButton>(sheet.get(), IDOK)->click();
        ASSERT_EQ(sheet->result(), QDialog::Accepted);
        CPersCard card;
        sheet->SaveToCard(card);
        const std::string photo(card.GetField(PF_PHOTO));
        ASSERT_FALSE(photo.empty());
        EXPECT_TRUE(boxes.calls().empty());
        EXPECT_TRUE(fileBytes(base / "mypic" / pathFromGbk(photo)) == shown);
    }
}

// "+" on a file of hundreds of MB reads it on a worker, with the progress
// dialog once it lasts, while the sheet keeps answering.
TEST(PhotoFilesTest, PlusReadsThePhotoOffTheWindowThread) {
    QTemporaryDir dir;
    const QString file = savedPicture(dir, "padded.png");
    fs::resize_file(file.toStdString(), 100ull << 20); // sparse: no disk
    CCardStoreSession session;
    session.paths().photoFolder = fs::path(dir.path().toStdString()) / "mypic";
    const std::unique_ptr<CPersEditSheet> sheet = editSheet(session, "");
    CPersEditNamecardDlg& page = *sheet->namecardPage();
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<int> readOnWindowThread{0};
    std::atomic<int> pieces{0};
    page.photoReadSeen = [&](std::uint64_t, std::uint64_t) {
        ++pieces;
        if (std::this_thread::get_id() == windowThread)
            ++readOnWindowThread;
        return true;
    };
    ScriptedMessageBoxes boxes;
    chooseWithPlus(page, fs::path(file.toStdString()));
    EXPECT_GT(pieces, 0);
    EXPECT_EQ(readOnWindowThread, 0);
    EXPECT_TRUE(page.pictureShown());
    EXPECT_TRUE(boxes.calls().empty());
}

// A large stored photo never holds the sheet: it opens while the photo is
// read, and the frame shows the photo once it is in. A picture chosen
// meanwhile is not replaced by the stored one's late answer.
TEST(PhotoFilesTest, TheSheetOpensWhileTheStoredPhotoIsRead) {
    QTemporaryDir dir;
    const fs::path base(dir.path().toStdString());
    fs::create_directories(base / "mypic");
    const auto save = [&](const fs::path& file, Qt::GlobalColor colour) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(colour);
        return picture.save(QString::fromStdString(file.string()));
    };
    ASSERT_TRUE(save(base / "mypic" / "old.png", Qt::green));
    ASSERT_TRUE(save(base / "new.png", Qt::red));
    CCardStoreSession session;
    session.paths().photoFolder = base / "mypic";
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_PHOTO, "old.png");
    CPersEditSheet sheet(session.editContext(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    CPersEditNamecardDlg& page = *sheet.namecardPage();
    // The first read is held until the test lets it go on.
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<bool> first{true}, onWindowThread{false};
    std::binary_semaphore entered(0);
    std::counting_semaphore<4> goOn(0);
    page.photoReadSeen = [&](std::uint64_t, std::uint64_t) {
        if (std::this_thread::get_id() == windowThread)
            onWindowThread = true;
        else if (first.exchange(false)) {
            entered.release();
            (void)goOn.try_acquire_for(std::chrono::seconds(30));
        }
        return true;
    };
    QSignalSpy read(&page, &CPersEditNamecardDlg::photoRead);
    ScriptedMessageBoxes boxes;
    sheet.show();
    ASSERT_TRUE(entered.try_acquire_for(scaledLimit(std::chrono::seconds(5))))
        << "the stored photo was not read on a thread of its own";
    // Whatever fails below, the held read goes on before the sheet waits for it.
    const struct Release {
        std::counting_semaphore<4>& s;
        ~Release() { s.release(); }
    } release{goOn};
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(page.photoReading());
    EXPECT_FALSE(page.pictureShown());

    ASSERT_TRUE(page.choosePhotoFile(base / "new.png"));
    goOn.release();
    QTest::qWait(100);
    EXPECT_EQ(read.count(), 0);
    ASSERT_TRUE(page.pictureShown());
    EXPECT_EQ(QColor(page.photo().pixel(0, 0)), QColor(Qt::red));

    findByResourceId<QPushButton>(&page, IDC_PN_PHOTO_RESTORE)->click();
    ASSERT_TRUE(read.wait(10000));
    ASSERT_TRUE(page.pictureShown());
    EXPECT_EQ(QColor(page.photo().pixel(0, 0)), QColor(Qt::green));
    EXPECT_FALSE(onWindowThread);
    EXPECT_TRUE(boxes.calls().empty());
}

// A picture chosen from the photo folder is the stored photo only when it is
// that very file: a name that differs in a character GBK lacks (张😁 beside
// 张😀, both four-byte forms in the card) or in letter case is another file,
// and OK stores a copy of it.
TEST(PhotoFilesTest, AnotherFileInThePhotoFolderIsANewPhoto) {
    QTemporaryDir dir;
    const fs::path mypic = fs::path(dir.path().toStdString()) / "mypic";
    fs::create_directories(mypic);
    CCardStoreSession session;
    session.paths().photoFolder = mypic;
    const std::string grin = "张\x94\x39\xFC\x36.png"; // 张😀.png
    const std::string beam = "张\x94\x39\xFC\x37.png"; // 张😁.png
    const struct Case {
        std::string stored;
        std::string chosen;
        bool newPhoto;
    } cases[] = {
        {grin, beam, true},
        {"Photo.png", "photo.png", true},
        {grin, grin, false},
        {"Photo.png", "Photo.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gbk::toUtf8(c.stored + " then " + c.chosen));
        for (const auto& [name, colour] : {std::pair{c.stored, Qt::green}, {c.chosen, Qt::red}}) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(colour);
            ASSERT_TRUE(
                picture.save(QString::fromStdString((mypic / pathFromGbk(name)).string()), "PNG"));
        }
        ScriptedMessageBoxes boxes;
        const auto sheet = editSheet(session, c.stored.c_str());
        CPersEditNamecardDlg& page = *sheet->namecardPage();
        ASSERT_TRUE(storedPhotoRead(page));
        chooseWithPlus(page, mypic / pathFromGbk(c.chosen));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.pictureShown(); }, 60000));
        findByResourceId<QPushButton>(sheet.get(), IDOK)->click();
        ASSERT_EQ(sheet->result(), QDialog::Accepted);
        CPersCard card;
        sheet->SaveToCard(card);
        const std::string photo(card.GetField(PF_PHOTO));
        EXPECT_TRUE(boxes.calls().empty());
        if (!c.newPhoto) {
            EXPECT_EQ(photo, c.stored);
        } else {
            EXPECT_EQ(photo.rfind("张三_", 0), 0u) << gbk::toUtf8(photo);
            const PictureRead copy = readPictureFile(mypic / pathFromGbk(photo), {}, {});
            EXPECT_EQ(QColor(copy.image.pixel(0, 0)), QColor(Qt::red));
        }
        fs::remove_all(mypic);
        fs::create_directories(mypic);
    }
}

// A stored photo that is a pipe or a folder shows nothing, and its preview
// button says what the file is instead of that it is missing.
TEST(PhotoFilesTest, PreviewOfAStoredPhotoThatIsNoFileSaysWhatItIs) {
    QTemporaryDir dir;
    const fs::path mypic = fs::path(dir.path().toStdString()) / "mypic";
    fs::create_directories(mypic / "folder.jpg");
    ASSERT_EQ(::mkfifo((mypic / "pipe.jpg").c_str(), 0600), 0);
    const struct {
        const char* photo;
        std::string text;
    } cases[] = {
        {"pipe.jpg",
         "[" + (mypic / "pipe.jpg").string() + "]不是普通文件(可能是设备、管道或文件夹),无法读取!"},
        {"folder.jpg", "[" + (mypic / "folder.jpg").string() +
                           "]不是普通文件(可能是设备、管道或文件夹),无法读取!"},
        {"gone.jpg", "照片图片文件不存在!"},
    };
    CCardStoreSession session;
    session.paths().photoFolder = mypic;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photo);
        FifoUnblocker unblock(mypic / "pipe.jpg");
        const std::unique_ptr<CPersEditSheet> sheet = editSheet(session, c.photo);
        CPersEditNamecardDlg& page = *sheet->namecardPage();
        ASSERT_TRUE(storedPhotoRead(page));
        EXPECT_FALSE(page.pictureShown());
        ScriptedMessageBoxes boxes;
        findByResourceId<QPushButton>(&page, IDC_PN_PHOTO_PREVIEW)->click();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, c.text);
    }
}

// Reading a picture for a sheet changes no limit of the process: the photo
// view still shows a large bitmap (which no decoder scales while reading)
// afterwards.
TEST(PhotoFilesTest, APictureReadForASheetLeavesThePhotoViewItsLimits) {
    QTemporaryDir dir;
    const fs::path base(dir.path().toStdString());
    const fs::path mypic = base / "mypic";
    fs::create_directories(mypic);
    {
        QImage bitmap(6000, 4000, QImage::Format_RGB32);
        bitmap.fill(Qt::darkGreen);
        ASSERT_TRUE(bitmap.save(QString::fromStdString((mypic / "big.bmp").string()), "BMP"));
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(Qt::red);
        ASSERT_TRUE(small.save(QString::fromStdString((mypic / "small.png").string())));
    }
    const int limit = QImageReader::allocationLimit();
    CCardStoreSession session;
    session.paths().photoFolder = mypic;
    const std::unique_ptr<CPersEditSheet> sheet = editSheet(session, "small.png");
    ASSERT_TRUE(storedPhotoRead(*sheet->namecardPage()));
    ASSERT_TRUE(sheet->namecardPage()->pictureShown());
    EXPECT_EQ(QImageReader::allocationLimit(), limit);

    PaneHost host;
    host.photoFolder = mypic;
    host.dataFolder = base;
    CPersCard card;
    card.SetField(PF_PHOTO, "big.bmp");
    CViewPersDetailPhoto view;
    view.setHost(&host);
    view.resize(300, 300);
    view.SetCard(&card);
    paintRead(view);
    EXPECT_TRUE(view.isShown());
    EXPECT_EQ(view.drawnRect(), QRect(0, 50, 300, 200));
}

} // namespace
