// Card photo names and pictures: names from cards stay inside the photo
// folder, copies get safe names, pictures are fitted to the frame, and the
// preview dialog follows the selection.
#include "edit/PhotoFiles.h"
#include "app/CardStoreSession.h"
#include "data/CardList.h"
#include "data/DataHelpers.h"
#include "edit/CardFieldIds.h"
#include "edit/EditResource.h"
#include "edit/PersEditNamecardDlg.h"
#include "edit/PersEditSheet.h"
#include "edit/PreviewFileDialog.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(PhotoFilesTest, OnlyPlainNamesResolveInsideTheFolder) {
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString()) / "mypic";
    fs::create_directories(folder);
    for (const char* bad : {"", ".", "..", "../x.jpg", "..\\x.jpg", "sub/x.jpg", "/etc/passwd",
                            "c:x.jpg", "a\nb.jpg"})
        EXPECT_FALSE(resolveInFolder(folder, bad).has_value()) << bad;
    // Before the paths are built there is no folder, not the working folder.
    EXPECT_FALSE(resolveInFolder({}, "x.jpg").has_value());
    const auto good = resolveInFolder(folder, "张三_2401011230.jpg");
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->parent_path(), folder);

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
        {"../../etc/x", "jpg", "_._.._etc_x_2401011230.jpg"},
        {"a\\b:c*d", "png", "a_b_c_d_2401011230.png"},
        {"王五", "j/../pg", "王五_2401011230.jpg"},
    };
    for (const Case& c : cases) {
        const std::string name = photoCopyName(c.name, "2401011230", c.ext);
        EXPECT_EQ(name, c.expected);
        EXPECT_TRUE(isPlainFileName(name)) << name;
    }
}

TEST(PhotoFilesTest, PictureIsCentredWhenSmallerAndStretchedPerAxisWhenLarger) {
    const QRect frame(10, 20, 125, 180);
    EXPECT_EQ(fitPictureRect(frame, QSize(25, 80)), QRect(60, 70, 25, 80));
    EXPECT_EQ(fitPictureRect(frame, QSize(300, 80)), QRect(10, 70, 125, 80));
    EXPECT_EQ(fitPictureRect(frame, QSize(40, 400)), QRect(52, 20, 40, 180));
    EXPECT_EQ(fitPictureRect(frame, QSize(125, 180)), frame);
}

TEST(PhotoFilesTest, UnreadableOrOversizedPicturesLoadAsNothing) {
    QTemporaryDir dir;
    const fs::path base(dir.path().toStdString());
    std::ofstream(base / "not-a-picture.jpg") << "plain text";
    EXPECT_TRUE(loadPicture(base / "not-a-picture.jpg").isNull());
    EXPECT_TRUE(loadPicture(base / "missing.png").isNull());

    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(QString::fromStdString((base / "small.png").string())));
    EXPECT_EQ(loadPicture(base / "small.png").size(), QSize(8, 8));

    // A tiny file claiming a huge picture is not decoded.
    QImage huge(20000, 20000, QImage::Format_Mono);
    huge.fill(0);
    ASSERT_TRUE(huge.save(QString::fromStdString((base / "huge.png").string())));
    EXPECT_TRUE(loadPicture(base / "huge.png").isNull());
}

// The photo filter offers what cameras and screenshots write, in either case.
TEST(PreviewFileDialogTest, PhotoFilterOffersCameraAndScreenshotFiles) {
    CPreviewFileDialog dialog(nullptr, toQString(kPhotoFileFilter));
    const QStringList filters = dialog.nameFilters();
    ASSERT_EQ(filters.size(), 2);
    const QString& f = filters[0];
    const qsizetype open = f.lastIndexOf('(');
    const QStringList patterns =
        f.mid(open + 1, f.lastIndexOf(')') - open - 1).split(' ', Qt::SkipEmptyParts);
    for (const char* name : {"a.jpg", "IMG_0001.JPG", "b.jpeg", "c.PNG", "d.bmp", "e.gif", "f.ico"})
        EXPECT_TRUE(QDir::match(patterns, QString::fromLatin1(name))) << name;
    EXPECT_FALSE(QDir::match(patterns, QStringLiteral("g.txt")));
}

TEST(PreviewFileDialogTest, PreviewFollowsTheSelectionAndTheCheckBox) {
    QTemporaryDir dir;
    QImage picture(30, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString file = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(picture.save(file));

    CPreviewFileDialog dialog(nullptr, QStringLiteral("*.png"));
    dialog.setDirectory(dir.path());
    dialog.show();
    auto* check = findByResourceId<QCheckBox>(&dialog, IDC_PREVIEW_CHECK);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(fromQString(check->text()), "图像预览");
    EXPECT_TRUE(check->isChecked());

    emit dialog.currentChanged(file);
    EXPECT_EQ(dialog.previewPath(), file);
    EXPECT_TRUE(dialog.previewFrame()->hasPicture());

    // A folder as the current item keeps the preview of the last file.
    emit dialog.currentChanged(dir.path());
    EXPECT_EQ(dialog.previewPath(), file);

    check->setChecked(false);
    EXPECT_FALSE(dialog.previewFrame()->hasPicture());
    check->setChecked(true);
    EXPECT_TRUE(dialog.previewFrame()->hasPicture());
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
        {{ChooseText}, "old.png", "无法读取图片文件["},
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

} // namespace
