#include "platform/qt/MessageBox.h"

#include "platform/qt/GbkQt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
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

// A box takes the keyboard focus from a window of the program when it is
// shown, and takes it back from a window of the program that it blocks: a window manager may leave
// the focus where it was for a window that comes up with no click or key behind it (a box raised by
// a timer or a background read), and Enter and Escape then reach nothing.
class TakesTheFocus : public QObject {
public:
    explicit TakesTheFocus(QWidget* box) : QObject(box), m_box(box) {
        // A window the box blocks that gets the focus later (the user back
        // from another program, the focus handed back after a dialog
        // closed) hands it on to the box.
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            if (now)
                QTimer::singleShot(0, this, [this] { takeFocus(false); });
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box && event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { takeFocus(true); });
        else if (watched == m_box && event->type() == QEvent::WindowDeactivate)
            QTimer::singleShot(0, this, [this] { takeFocus(false); });
        return QObject::eventFilter(watched, event);
    }

private:
    void takeFocus(bool shown) {
        QWidget* active = QApplication::activeWindow();
        // Another program's window keeps the focus the user gave it (no
        // window of this program is active then); the window manager tells
        // the user of the box.
        if (!m_box->isVisible() || active == m_box || !active)
            return;
        // Later, only from a window the box blocks: a box raised over this
        // one keeps the focus.
        if (!shown && QGuiApplication::modalWindow() != m_box->windowHandle())
            return;
        m_box->raise();
        m_box->activateWindow();
    }

    QWidget* m_box;
};

// What of text the screen can show in a box: a box taller than the screen
// puts its buttons out of reach, and laying out text no one can see takes
// seconds for a few hundred kilobytes (a long list of words found). Text
// that fits is shown whole; the rest is cut at the end of the last line that
// fits, with "...". Only the screen is bounded: the caller keeps the text.
QString textForScreen(const QString& text, const QFont& font, int width, int maxLines) {
    // No line holds more characters than its pixels: the work is bounded by
    // the screen whatever the text's length.
    qsizetype bound = qsizetype{maxLines} * (width + 1);
    if (bound < text.size() && text.at(bound - 1).isHighSurrogate())
        --bound;
    qsizetype cut = -1;
    int lines = 0;
    for (qsizetype start = 0; start < std::min(bound, text.size()) && cut < 0;) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0 || end > bound)
            end = std::min(bound, text.size());
        QTextLayout layout(text.mid(start, end - start), font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (++lines > maxLines) {
                cut = start + line.textStart();
                break;
            }
        }
        layout.endLayout();
        start = end + 1;
    }
    if (cut < 0 && bound >= text.size())
        return text;
    if (cut < 0)
        cut = bound;
    // The last line shown ends in "..." in place of its last characters.
    qsizetype keep = std::max<qsizetype>(0, cut - 3);
    while (keep > 0 && (text.at(keep - 1) == QLatin1Char('\n') || text.at(keep).isLowSurrogate()))
        --keep;
    return text.left(keep) + QStringLiteral("...");
}

int showReal(const Call& call, QWidget* parent) {
    QMessageBox box(qtIcon(call.icon), toQString(call.caption), QString(), QMessageBox::NoButton,
                    parent);
    for (int answer : answersOf(call.buttons)) {
        QPushButton* button = box.addButton(standardOf(answer));
        // A box's buttons carry their texts only, whatever the desktop's
        // theme puts on the buttons of dialogs.
        button->setIcon(QIcon());
        button->setText(labelOf(answer, call.buttons));
        if (answer == call.defaultButton)
            box.setDefaultButton(button);
    }
    // The text as written, never read as markup (a name or a path may hold
    // "<"); only as much of it as the screen can show.
    box.setTextFormat(Qt::PlainText);
    const QString text = toQString(call.text);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        box.setText(text);
    } else {
        const QRect available = screen->availableGeometry();
        const int spacing = std::max(1, QFontMetrics(box.font()).lineSpacing());
        // A box is at most half the screen wide (500 pixels) before its text
        // wraps, the icon and margins taking about 100 of them; the caption,
        // the margins and the buttons take about 250 pixels of the height.
        const int width = std::max(100, std::min(available.width() / 2, 500) - 100);
        const int lines = std::max(4, (available.height() - 250) / spacing);
        box.setText(textForScreen(text, box.font(), width, lines));
    }
    if (call.topmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (call.buttons == Buttons::YesNo)
        box.installEventFilter(new AnswersOnly(&box));
    box.installEventFilter(new TakesTheFocus(&box));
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
