// The program's message box as it is really shown: its buttons carry their
// texts only, whatever pictures the style would put on a dialog's buttons.
#include "platform/qt/MessageBox.h"
#include "platform/qt/GbkQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A style that asks for pictures on the buttons of dialogs, as desktop
// themes do.
class ButtonIconsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

TEST(MessageBoxTest, ButtonsShowTheirTextsWithoutPictures) {
    const msgbox::Responder old = msgbox::setResponder({});
    // The application's style, with pictures asked for; put back after.
    const QString styleName = QApplication::style()->name();
    QApplication::setStyle(new ButtonIconsStyle(QStyleFactory::create(styleName)));
    for (const msgbox::Buttons buttons :
         {msgbox::Buttons::Ok, msgbox::Buttons::YesNo, msgbox::Buttons::RetryCancel}) {
        std::vector<bool> pictures;
        bool seen = false;
        QTimer player;
        QObject::connect(&player, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || seen)
                return;
            seen = true;
            for (QAbstractButton* button : box->buttons())
                pictures.push_back(!button->icon().isNull());
            box->reject();
        });
        player.start(10);
        showMessageBox("保存失败", "请选择", msgbox::Icon::Question, buttons, 0, nullptr);
        player.stop();
        ASSERT_TRUE(seen);
        EXPECT_EQ(pictures, std::vector<bool>(pictures.size(), false));
        EXPECT_FALSE(pictures.empty());
    }
    QApplication::setStyle(QStyleFactory::create(styleName));
    msgbox::setResponder(old);
}

} // namespace
