// Open and save dialogs start in the folder last used for their kind of file,
// else in the user's home; never in the process's working folder.
#include "platform/qt/FileDialogs.h"
#include "platform/qt/MessageBox.h"
#include "tests/gui/DialogStep.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Runs a dialog of kind and, once it is up, notes its folder and accepts
// file (or cancels when file is empty).
QString runDialog(std::string_view kind, const QString& file) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::AnyFile);
    QString startedIn;
    DialogStep<QFileDialog> step(DialogStep<QFileDialog>::the(&dialog), [&](QFileDialog* d) {
        startedIn = d->directory().absolutePath();
        if (file.isEmpty()) {
            d->reject();
        } else {
            typeFileName(d, file);
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        }
    });
    filedialogs::exec(dialog, kind);
    EXPECT_TRUE(step.acted());
    return startedIn;
}

TEST(FileDialogsTest, EachKindStartsWhereItWasLastUsedElseAtHome) {
    EXPECT_EQ(filedialogs::kindOfFilter("CSV格式(*.csv)|*.csv||"), "CSV");
    EXPECT_EQ(filedialogs::kindOfFilter("All Files (*)"), "");

    TempDir dir;
    fs::create_directories(dir / "exports");
    const QString exports = QString::fromStdString((dir / "exports").string());
    EXPECT_EQ(runDialog("TESTCSV", {}), QDir::homePath());
    EXPECT_EQ(runDialog("TESTCSV", {}), QDir::homePath()) << "a cancel remembers nothing";
    runDialog("TESTCSV", exports + "/cards.csv");
    EXPECT_EQ(runDialog("TESTCSV", {}), exports);
    EXPECT_EQ(runDialog("TESTVCF", {}), QDir::homePath()) << "other kinds keep their own";

    // A folder that is gone is not offered.
    fs::remove_all(dir / "exports");
    EXPECT_EQ(runDialog("TESTCSV", {}), QDir::homePath());
}

// What the list of a file dialog shows, sorted.
std::vector<std::string> listed(QFileDialog& dialog) {
    std::vector<std::string> names;
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view || !view->model())
        return names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names.push_back(view->model()->index(row, 0, root).data().toString().toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

// Closes and counts any box of Qt's own, which the program's box seam never
// sees, so that one cannot hold the test.
class StrayBoxes {
public:
    StrayBoxes() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    ++m_count;
                    box->done(0);
                }
        });
        m_timer.start(20);
    }
    int count() const { return m_count; }

private:
    QTimer m_timer;
    int m_count = 0;
};

// Types name into the dialog's name box and presses Enter there.
void typeAndEnter(QFileDialog& dialog, const std::string& name) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    if (!name.empty()) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(name));
    }
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

// A name with "*" or "?" typed into the name box, then Enter, filters the
// list, in the folder written before it, and the dialog stays open, as the
// system's dialogs do; "*.*", which the attachment dialog starts with, shows
// every file. A file an open dialog needs and does not find, or a folder
// not there, is told in the program's own box.
TEST(FileDialogsTest, ATypedPatternFiltersTheListAndTheDialogStaysOpen) {
    TempDir dir;
    fs::create_directories(dir / "sub");
    for (const char* file : {"a.txt", "b.doc", "README", "w?.txt", "sub/c.txt", "sub/d.doc"})
        std::ofstream(dir / file) << "x";
    const std::string root = dir.path().string();
    const std::vector<std::string> all{"README", "a.txt", "b.doc", "sub", "w?.txt"};
    const struct {
        std::string typed; // empty: Enter on the "*.*" the dialog starts with
        QFileDialog::FileMode mode;
        std::string folder;            // shown afterwards
        std::vector<std::string> list; // shown afterwards; nothing when accepted
        std::string told;              // the box, if any
    } cases[] = {
        {"", QFileDialog::AnyFile, root, all, ""},
        {"", QFileDialog::ExistingFile, root, all, ""},
        {"*.txt", QFileDialog::ExistingFile, root, {"a.txt", "sub", "w?.txt"}, ""},
        {"?.doc", QFileDialog::AnyFile, root, {"b.doc", "sub"}, ""},
        {root + "/sub/*.doc", QFileDialog::ExistingFiles, root + "/sub", {"d.doc"}, ""},
        {root + "/nope/*.txt", QFileDialog::AnyFile, root, all,
         root + "/nope/\n目录未找到。\n请检查指定的目录名是否正确。"},
        {"missing.txt", QFileDialog::ExistingFile, root, all,
         "missing.txt\n文件未找到。\n请检查指定的文件名是否正确。"},
        {"missing.txt", QFileDialog::AnyFile, root, {}, ""},
        {"a.txt", QFileDialog::ExistingFile, root, {}, ""},
        // A file's own name may hold "?" or "*": it is chosen, not a pattern.
        {"w?.txt", QFileDialog::ExistingFile, root, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + " mode " + std::to_string(c.mode));
        const StrayBoxes qtBoxes;
        ScriptedMessageBoxes boxes;
        CFileDialog dialog(nullptr, QStringLiteral("打开"));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(c.mode);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDirectory(QString::fromStdString(root));
        dialog.selectFile(QStringLiteral("*.*"));
        dialog.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed(dialog) == all; }, 10000));
        typeAndEnter(dialog, c.typed);
        const bool accepted = c.list.empty();
        EXPECT_EQ(dialog.isVisible(), !accepted);
        EXPECT_EQ(dialog.result(), accepted ? QDialog::Accepted : QDialog::Rejected);
        if (!accepted) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return listed(dialog) == c.list; }, 10000));
            EXPECT_EQ(listed(dialog), c.list);
            EXPECT_EQ(dialog.directory().absolutePath().toStdString(), c.folder);
        }
        EXPECT_EQ(qtBoxes.count(), 0);
        ASSERT_EQ(boxes.calls().size(), c.told.empty() ? 0u : 1u);
        if (!c.told.empty()) {
            EXPECT_EQ(boxes.calls()[0].text, c.told);
            EXPECT_EQ(boxes.calls()[0].caption, "打开");
        }
        dialog.reject();
    }
}

// A save dialog asks before a file is replaced, in the program's box: No
// keeps the dialog open, Yes takes the file, and Qt asks nothing more. A
// new name and a folder ask nothing.
TEST(FileDialogsTest, ASaveDialogAsksBeforeReplacingAFileInTheProgramsBox) {
    TempDir dir;
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "cards.csv") << "x";
    const struct {
        std::string typed;
        int answer; // to the question, if one is asked
        bool asked;
        bool accepted;
    } cases[] = {
        {"cards.csv", msgbox::IdNo, true, false},
        {"cards.csv", msgbox::IdYes, true, true},
        {"new.csv", msgbox::IdYes, false, true},
        {"sub", msgbox::IdYes, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + " " + std::to_string(c.answer));
        const StrayBoxes qtBoxes;
        ScriptedMessageBoxes boxes;
        boxes.answer(c.answer);
        CFileDialog dialog(nullptr, QStringLiteral("另存为"));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDirectory(QString::fromStdString(dir.path().string()));
        dialog.open();
        typeAndEnter(dialog, c.typed);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(dialog.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
        if (c.accepted) {
            ASSERT_EQ(dialog.selectedFiles().size(), 1);
            EXPECT_EQ(dialog.selectedFiles().front().toStdString(), (dir / c.typed).string());
        }
        EXPECT_EQ(qtBoxes.count(), 0);
        ASSERT_EQ(boxes.calls().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes.calls()[0].text, "cards.csv 已存在。\n您想要替换它吗？");
            EXPECT_EQ(boxes.calls()[0].caption, "另存为");
            EXPECT_EQ(boxes.calls()[0].buttons, msgbox::Buttons::YesNo);
            EXPECT_EQ(boxes.calls()[0].defaultButton, msgbox::IdNo);
        }
        if (c.typed == "sub") {
            EXPECT_EQ(dialog.directory().absolutePath().toStdString(), (dir / "sub").string());
        }
        dialog.reject();
    }
}

// The list's delete (its menu item, the Delete key) asks in the program's
// box, in the words of Qt's translation: No keeps the file, Yes deletes it,
// and no box of Qt's own comes up.
TEST(FileDialogsTest, DeletingAFileOfTheListAsksInTheProgramsBox) {
    TempDir dir;
    std::ofstream(dir / "x.txt") << "x";
    for (int answer : {msgbox::IdNo, msgbox::IdYes}) {
        SCOPED_TRACE(answer);
        const StrayBoxes qtBoxes;
        ScriptedMessageBoxes boxes;
        boxes.answer(answer);
        CFileDialog dialog(nullptr, QStringLiteral("另存为"));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDirectory(QString::fromStdString(dir.path().string()));
        dialog.open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return listed(dialog) == std::vector<std::string>{"x.txt"}; }, 10000));
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0, view->rootIndex()));
        QTest::keyClick(view, Qt::Key_Delete);
        EXPECT_EQ(qtBoxes.count(), 0);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "您确定要删除“x.txt”吗？");
        EXPECT_EQ(boxes.calls()[0].caption, "删除");
        EXPECT_EQ(boxes.calls()[0].buttons, msgbox::Buttons::YesNo);
        EXPECT_EQ(boxes.calls()[0].defaultButton, msgbox::IdNo);
        EXPECT_EQ(fs::exists(dir / "x.txt"), answer == msgbox::IdNo);
        dialog.reject();
    }
}

} // namespace
