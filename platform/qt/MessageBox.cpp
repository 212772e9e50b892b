#include "platform/qt/MessageBox.h"

#include "platform/qt/GbkQt.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace msgbox {
namespace {

Responder& currentResponder() {
    static Responder responder;
    return responder;
}

QMessageBox::StandardButton standardOf(int answer) {
    switch (answer) {
    case IdOk: return QMessageBox::Ok;
    case IdCancel: return QMessageBox::Cancel;
    case IdRetry: return QMessageBox::Retry;
    case IdYes: return QMessageBox::Yes;
    case IdNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QString labelOf(int answer, Buttons buttons) {
    switch (answer) {
    case IdOk: return toQString("确定");
    // The retry question names C as its way out.
    case IdCancel: return toQString(buttons == Buttons::RetryCancel ? "取消(&C)" : "取消");
    case IdRetry: return toQString("重试(&R)");
    case IdYes: return toQString("是(&Y)");
    case IdNo: return toQString("否(&N)");
    default: return {};
    }
}

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A Yes/No question is left only by one of its answers, as the system's
// own box: Escape and the close box do nothing.
class AnswersOnly : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        if (event->type() == QEvent::Close && watched == parent()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

int showReal(const Call& call, QWidget* parent) {
    QMessageBox box(qtIcon(call.icon), toQString(call.caption), toQString(call.text),
                    QMessageBox::NoButton, parent);
    for (int answer : answersOf(call.buttons)) {
        QPushButton* button = box.addButton(standardOf(answer));
        // A box's buttons carry their texts only, whatever the desktop's
        // theme puts on the buttons of dialogs.
        button->setIcon(QIcon());
        button->setText(labelOf(answer, call.buttons));
        if (answer == call.defaultButton)
            box.setDefaultButton(button);
    }
    if (call.topmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (call.buttons == Buttons::YesNo)
        box.installEventFilter(new AnswersOnly(&box));
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (int answer : answersOf(call.buttons))
        if (standardOf(answer) == clicked)
            return answer;
    // Closed with Escape or the close box: the cancelling answer.
    const auto answers = answersOf(call.buttons);
    if (call.buttons == Buttons::YesNo)
        return IdNo;
    return answers.size() == 1 ? answers.front() : IdCancel;
}

} // namespace

std::vector<int> answersOf(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return {IdOk};
    case Buttons::OkCancel: return {IdOk, IdCancel};
    case Buttons::YesNo: return {IdYes, IdNo};
    case Buttons::YesNoCancel: return {IdYes, IdNo, IdCancel};
    case Buttons::RetryCancel: return {IdRetry, IdCancel};
    }
    return {IdOk};
}

Responder setResponder(Responder responder) {
    Responder old = std::move(currentResponder());
    currentResponder() = std::move(responder);
    return old;
}

} // namespace msgbox

namespace {
int showCall(msgbox::Call call, QWidget* parent) {
    call.parent = parent;
    const auto answers = msgbox::answersOf(call.buttons);
    if (std::find(answers.begin(), answers.end(), call.defaultButton) == answers.end())
        call.defaultButton = answers.front();
    if (const auto& responder = msgbox::currentResponder())
        return responder(call);
    return msgbox::showReal(call, parent);
}
} // namespace

int showMessageBox(const std::string& text, const std::string& caption, msgbox::Icon icon,
                   msgbox::Buttons buttons, int defaultButton, QWidget* parent) {
    return showCall({text, caption, icon, buttons, defaultButton}, parent);
}

int showTopmostMessageBox(const std::string& text, const std::string& caption, msgbox::Icon icon,
                          msgbox::Buttons buttons, int defaultButton) {
    return showCall({text, caption, icon, buttons, defaultButton, true}, nullptr);
}

ScriptedMessageBoxes::ScriptedMessageBoxes() {
    m_previous = msgbox::setResponder([this](const msgbox::Call& call) {
        m_calls.push_back(call);
        if (m_script.empty())
            return call.defaultButton;
        const int reply = m_script.front();
        m_script.pop_front();
        return reply;
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    msgbox::setResponder(std::move(m_previous));
}
