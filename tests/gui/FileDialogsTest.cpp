// Open and save dialogs start in the folder last used for their kind of file,
// else in the user's home; never in the process's working folder.
#include "platform/qt/FileDialogs.h"
#include "tests/gui/DialogStep.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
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

} // namespace
