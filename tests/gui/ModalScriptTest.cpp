// runModal fails the test when the script did not play out: a step whose
// dialog never came, or a dialog that no step expected. A DialogStep ends
// the dialog it played, and any box over it, when they do not close.
#include "tests/gui/ModalScript.h"
#include "platform/qt/ResourceId.h"
#include "tests/gui/DialogStep.h"
#include "tests/support/TempDir.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest-spi.h>

#include <string>
#include <vector>

namespace {

constexpr int kAsked = 9001;
constexpr int kOther = 9002;

// Opens a modal dialog with the resource id, as the code under test would.
void openDialog(int id) {
    QDialog dialog;
    setResourceId(&dialog, id);
    dialog.exec();
}

} // namespace

TEST(ModalScriptTest, RunModalFailsWhenTheScriptDidNotPlayOut) {
    {
        ModalScript script;
        script.on(kAsked, [](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
        openDialog(kAsked);
        runModal(script);
        EXPECT_TRUE(script.done());
    }
    {
        ModalScript script;
        script.on(kAsked, [](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
        EXPECT_NONFATAL_FAILURE(runModal(script, 50), "steps left for: 9001");
    }
    {
        ModalScript script;
        openDialog(kOther);
        EXPECT_NONFATAL_FAILURE(runModal(script, 50), "dialogs no step expected: 9002");
    }
}

namespace {

// The failures the statement reports, kept from the test's own result.
template <class F>
std::vector<std::string> failuresOf(F statement) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        statement();
    }
    std::vector<std::string> texts;
    for (int i = 0; i < results.size(); ++i)
        texts.push_back(results.GetTestPartResult(i).message());
    return texts;
}

bool mentions(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// Played, and still open: an act that did not close the dialog, and an Open
// that brought up the file dialog's own "File not found" box (which held the
// act) end in a rejected dialog and a failed test, not a run held for good.
TEST(DialogStepTest, ADialogThatStaysOpenAfterItsActIsRejected) {
    {
        QDialog dialog;
        int result = -1;
        const auto failures = failuresOf([&] {
            DialogStep<QDialog> step(DialogStep<QDialog>::the(&dialog), [](QDialog*) {});
            step.closeWithin(200);
            result = dialog.exec();
            EXPECT_TRUE(step.acted());
        });
        EXPECT_EQ(result, QDialog::Rejected);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_TRUE(mentions(failures[0], "still open")) << failures[0];
    }
    {
        TempDir dir;
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDirectory(QString::fromStdString(dir.path().string()));
        int result = -1;
        const auto failures = failuresOf([&] {
            DialogStep<QFileDialog> step(
                DialogStep<QFileDialog>::the(&dialog), [&dir](QFileDialog* d) {
                    typeFileName(d, QString::fromStdString((dir / "none.gif").string()));
                    static_cast<QDialog*>(d)->accept();
                });
            step.closeWithin(200);
            result = dialog.exec();
        });
        EXPECT_EQ(result, QDialog::Rejected);
        ASSERT_EQ(failures.size(), 2u);
        const std::string both = failures[0] + "\n" + failures[1];
        EXPECT_TRUE(mentions(both, "QMessageBox")) << both;
        EXPECT_TRUE(mentions(both, "still open")) << both;
    }
}

// The name typed into a file dialog is the one Open takes, even when the
// name box has the focus and held another name before.
TEST(DialogStepTest, OpenTakesTheTypedName) {
    TempDir dir;
    const QString wanted = QString::fromStdString((dir / "a.gif").string());
    QFile(wanted).open(QIODevice::WriteOnly);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.selectFile(QString::fromStdString((dir / "old.gif").string()));
    DialogStep<QFileDialog> step(DialogStep<QFileDialog>::the(&dialog), [&](QFileDialog* d) {
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setFocus();
        typeFileName(d, wanted);
        static_cast<QDialog*>(d)->accept();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), QStringList{wanted});
}
