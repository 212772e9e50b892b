// A modal dialog blocks its owner window only: a window it does not own,
// as the server's notice popup, takes clicks while the dialog is open.
#include "platform/qt/OwnerModal.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A click as the window system delivers it, through the window, so a
// window a modal dialog blocks does not get it.
void systemClick(QPushButton& button) {
    QWindow* window = button.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      button.mapTo(button.window(), button.rect().center()));
}

struct Clicks {
    int owner = 0, other = 0;
};

Clicks clicksDuringAModalDialog(bool ownerModal) {
    std::unique_ptr<COwnerModalDialogs> watch;
    if (ownerModal)
        watch = std::make_unique<COwnerModalDialogs>();
    Clicks clicks;
    QPushButton owner(QStringLiteral("owner"));
    QPushButton other(QStringLiteral("other"));
    QObject::connect(&owner, &QPushButton::clicked, [&] { ++clicks.owner; });
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks.other; });
    owner.setGeometry(10, 10, 120, 40);
    other.setGeometry(300, 10, 120, 40);
    owner.show();
    other.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&other));
    QDialog dialog(&owner);
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        EXPECT_EQ(dialog.windowModality(), ownerModal ? Qt::WindowModal : Qt::ApplicationModal);
        EXPECT_EQ(dialog.windowHandle()->modality(), dialog.windowModality());
        systemClick(owner);
        systemClick(other);
        dialog.accept();
    });
    dialog.exec();
    return clicks;
}

} // namespace

TEST(OwnerModalDialogs, ADialogBlocksItsOwnerAndLeavesOtherWindowsUsable) {
    const Clicks owned = clicksDuringAModalDialog(true);
    EXPECT_EQ(owned.owner, 0);
    EXPECT_EQ(owned.other, 1);
    // Qt's own modal dialog blocks every window of the program.
    const Clicks plain = clicksDuringAModalDialog(false);
    EXPECT_EQ(plain.owner, 0);
    EXPECT_EQ(plain.other, 0);
}
