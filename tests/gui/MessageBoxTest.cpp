// The program's message box as it is really shown: its buttons carry their
// texts only, whatever pictures the style would put on a dialog's buttons.
#include "platform/qt/MessageBox.h"
#include "platform/qt/GbkQt.h"
#include "tests/support/Deadline.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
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

// A Yes/No question is left by one of its answers only: Escape and the close
// box leave it open. A box with a cancelling button still takes Escape.
TEST(MessageBoxTest, AYesNoQuestionIgnoresEscapeAndTheCloseBox) {
    const msgbox::Responder old = msgbox::setResponder({});
    const struct {
        msgbox::Buttons buttons;
        int answer; // what Escape gives; 0: the box stays open
    } cases[] = {
        {msgbox::Buttons::YesNo, 0},
        {msgbox::Buttons::OkCancel, msgbox::IdCancel},
        {msgbox::Buttons::YesNoCancel, msgbox::IdCancel},
        {msgbox::Buttons::Ok, msgbox::IdOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons));
        bool stayed = false;
        int step = 0;
        QTimer player;
        QObject::connect(&player, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (step == 0) {
                ++step;
                QWidget* focus = box->focusWidget();
                QTest::keyClick(focus ? focus : box, Qt::Key_Escape);
            } else if (step == 1) {
                ++step;
                box->close();
            } else if (step == 2) {
                ++step;
                stayed = true;
                // Answered by its No button.
                for (QAbstractButton* button : box->buttons())
                    if (box->standardButton(button) == QMessageBox::No)
                        button->click();
            }
        });
        player.start(10);
        const int answer = showMessageBox("保存失败", "请选择", msgbox::Icon::Question, c.buttons,
                                          msgbox::IdYes, nullptr);
        player.stop();
        if (c.answer == 0) {
            EXPECT_TRUE(stayed);
            EXPECT_EQ(answer, msgbox::IdNo);
        } else {
            EXPECT_FALSE(stayed);
            EXPECT_EQ(answer, c.answer);
        }
    }
    msgbox::setResponder(old);
}

// A box shows as much of its text as the screen holds, with its buttons on
// the screen: a list of a hundred thousand words found would make a box many
// screens high whose layout froze the window for seconds. What fits is shown
// whole, and as written: a "<" in a name or path is no markup.
TEST(MessageBoxTest, ATextIsShownAsWrittenAndAsFarAsTheScreenHoldsIt) {
    const msgbox::Responder old = msgbox::setResponder({});
    std::string words = "短信内容中发现以下敏感关键字:\n[";
    for (int i = 0; words.size() < 300000; ++i)
        words += (i % 2 ? "词" : "a") + std::to_string(i) + ",";
    const std::string manyLines = [] {
        std::string text;
        for (int i = 0; i < 5000; ++i)
            text += "第" + std::to_string(i) + "行\n";
        return text;
    }();
    const struct {
        const char* what;
        std::string text;
        bool whole;
    } cases[] = {
        {"short, with markup-like text", "文件[<b>名片</b>.txt]不存在!\n第二行", true},
        {"three hundred kilobytes in one line", words, false},
        {"five thousand lines", manyLines, false},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        QRect frame;
        QTimer player;
        QObject::connect(&player, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown = box->text();
            format = box->textFormat();
            frame = box->frameGeometry();
            box->accept();
        });
        player.start(10);
        showMessageBox(c.text, "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, nullptr);
        player.stop();
        const QString full = toQString(c.text);
        EXPECT_EQ(format, Qt::PlainText);
        if (c.whole) {
            EXPECT_EQ(shown, full);
        } else {
            ASSERT_TRUE(shown.endsWith(QStringLiteral("...")));
            EXPECT_TRUE(full.startsWith(shown.chopped(3)));
            EXPECT_GT(shown.size(), 100);
            EXPECT_LT(shown.size(), 30000);
        }
        EXPECT_LE(frame.height(), screen.height());
    }
    msgbox::setResponder(old);
}

} // namespace

namespace {

// A window manager that hands the focus back to the window it had when a box
// is mapped, as one does for a window that comes up with no click or key
// behind it (a box raised by a timer or by a background read).
class KeepsTheFocusAway : public QObject {
public:
    explicit KeepsTheFocusAway(QWidget& had) : m_had(had) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && !m_done &&
            qobject_cast<QMessageBox*>(watched)) {
            m_done = true;
            QTimer::singleShot(0, &m_had, [this] { m_had.activateWindow(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_had;
    bool m_done = false;
};

// Plays the user at the program's box: once a box is shown, calls step with
// it and the number of its tick (every 10 ms), from 1.
class BoxTicks {
public:
    explicit BoxTicks(std::function<void(QMessageBox*, int)> step) : m_step(std::move(step)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible())
                m_step(box, ++m_ticks);
        });
        m_timer.start(10);
    }

private:
    std::function<void(QMessageBox*, int)> m_step;
    QTimer m_timer;
    int m_ticks = 0;
};

// Presses Enter where the keyboard focus is, as a key goes; true when the box
// was the active window then.
bool enterWhereTheFocusIs(const QMessageBox* box) {
    const bool active = QApplication::activeWindow() == box;
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, Qt::Key_Return);
    return active;
}

// A box takes the keyboard focus when it is shown, wherever it comes from:
// Enter answers it without a click.
TEST(MessageBoxTest, ABoxTakesTheKeyboardFocusWhenShown) {
    const msgbox::Responder old = msgbox::setResponder({});
    QWidget main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    KeepsTheFocusAway wm(main);
    QApplication::instance()->installEventFilter(&wm);
    const Deadline deadline(20);
    bool activeAtEnter = false;
    const int answer = [&] {
        const BoxTicks player([&](QMessageBox* box, int tick) {
            if (tick == 10)
                activeAtEnter = enterWhereTheFocusIs(box);
            else if (tick == 30)
                box->done(0); // no answer came: end the box
        });
        return showMessageBox("照片文件不存在!", "提示", msgbox::Icon::Warning,
                              msgbox::Buttons::OkCancel, msgbox::IdOk, &main);
    }();
    QApplication::instance()->removeEventFilter(&wm);
    EXPECT_TRUE(activeAtEnter);
    EXPECT_EQ(answer, msgbox::IdOk);
    msgbox::setResponder(old);
}

// Asks a box of the program that comes up while another program has the
// keyboard focus (a bare window stands for it) to raise itself and take the
// focus: counted when that happens while the other program holds it.
class CountsRequestsWhileAway : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange && qobject_cast<QMessageBox*>(watched) &&
            !QApplication::activeWindow())
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// A box raised while the user works in another program leaves the focus
// where the user put it: the window manager tells the user of the box.
TEST(MessageBoxTest, ABoxLeavesTheFocusWithAnotherProgram) {
    const msgbox::Responder old = msgbox::setResponder({});
    QWidget main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QWindow other;
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == &other; }, 10000));
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    CountsRequestsWhileAway requests;
    QApplication::instance()->installEventFilter(&requests);
    const Deadline deadline(20);
    {
        const BoxTicks player([](QMessageBox* box, int tick) {
            if (tick == 20)
                box->done(0);
        });
        showMessageBox("照片文件不存在!", "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0,
                       &main);
    }
    QApplication::instance()->removeEventFilter(&requests);
    EXPECT_EQ(requests.count, 0);
    msgbox::setResponder(old);
}

// The user goes to another program while a box is open, then comes back to
// the window the box blocks: the box takes the focus back, and Enter
// answers it.
TEST(MessageBoxTest, ABoxTakesTheFocusBackWhenTheUserComesBack) {
    const msgbox::Responder old = msgbox::setResponder({});
    QWidget main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const Deadline deadline(20);
    bool activeAtEnter = false;
    const int answer = [&] {
        const BoxTicks player([&](QMessageBox* box, int tick) {
            if (tick == 5)
                QApplication::setActiveWindow(nullptr); // another program has the focus
            else if (tick == 15)
                main.activateWindow(); // back, to the window the box blocks
            else if (tick == 30)
                activeAtEnter = enterWhereTheFocusIs(box);
            else if (tick == 50)
                box->done(0); // no answer came: end the box
        });
        return showMessageBox("照片文件不存在!", "提示", msgbox::Icon::Warning,
                              msgbox::Buttons::OkCancel, msgbox::IdOk, &main);
    }();
    EXPECT_TRUE(activeAtEnter);
    EXPECT_EQ(answer, msgbox::IdOk);
    msgbox::setResponder(old);
}

} // namespace
