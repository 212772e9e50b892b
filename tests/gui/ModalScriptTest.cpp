// runModal fails the test when the script did not play out: a step whose
// dialog never came, or a dialog that no step expected.
#include "tests/gui/ModalScript.h"
#include "platform/qt/ResourceId.h"

#include <QDialog>
#include <QTimer>
#include <gtest/gtest-spi.h>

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
