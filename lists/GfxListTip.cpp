#include "lists/GfxListTip.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <functional>

// The tip's window: a top-level window of its own inside a thin black frame,
// the tooltip colour behind the text, the text at its client's top left.
class CGfxListTipWnd : public QWidget {
public:
    static constexpr int kBorder = 1;

    explicit CGfxListTipWnd(QWidget* list)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::BypassWindowManagerHint),
          m_list(list) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        // Every move, not only those with a button down.
        setMouseTracking(true);
        setObjectName(QStringLiteral("ZGfxListTip"));
        pointerCheck.setInterval(CGfxListTip::kPointerCheckMs);
        connect(&pointerCheck, &QTimer::timeout, this, [this] {
            if (pointerLeft)
                pointerLeft();
        });
    }

    QString text;
    // In the list's coordinates.
    QRect stay;
    // Runs while the tip is shown; hides it once the pointer is off its cell.
    QTimer pointerCheck;
    std::function<void()> pointerLeft;

    void hideTip() {
        if (mouseGrabber() == this)
            releaseMouse();
        hide();
    }

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m_list && stay.contains(m_list->mapFromGlobal(m->globalPosition().toPoint())))
                return true;
            hideTip();
            passOn(*m);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            hideTip();
            passOn(*static_cast<QMouseEvent*>(e));
            return true;
        case QEvent::MouseButtonRelease:
            // Shown while a button was held (a list box selecting by
            // dragging): the release belongs to the window that had the
            // press, which would otherwise go on selecting.
            passOn(*static_cast<QMouseEvent*>(e));
            return true;
        case QEvent::KeyPress:
            hideTip();
            if (m_list) {
                auto* k = static_cast<QKeyEvent*>(e);
                QCoreApplication::postEvent(m_list, k->clone());
            }
            return true;
        case QEvent::Leave:
            if (pointerLeft)
                pointerLeft();
            return QWidget::event(e);
        case QEvent::Hide:
            pointerCheck.stop();
            if (mouseGrabber() == this)
                releaseMouse();
            return QWidget::event(e);
        default: return QWidget::event(e);
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QApplication::palette().color(QPalette::ToolTipBase));
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setFont(font());
        p.drawText(rect().adjusted(kBorder, kBorder, -kBorder, -kBorder),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }

private:
    // The event goes to the window under the pointer (the list when that is
    // the tip itself), in that window's coordinates.
    void passOn(const QMouseEvent& m) {
        const QPoint global = m.globalPosition().toPoint();
        QWidget* under = QApplication::widgetAt(global);
        if (!under || under == this)
            under = m_list;
        if (!under)
            return;
        QCoreApplication::postEvent(
            under, new QMouseEvent(m.type(), QPointF(under->mapFromGlobal(global)),
                                   m.globalPosition(), m.button(), m.buttons(), m.modifiers()));
        if (m.type() == QEvent::MouseButtonPress)
            holdUntilReleased(under);
    }

    // The window system gave the press to the tip, so the release would go
    // nowhere: the window that now has the press holds the mouse, as it
    // would had the press been its own, until every button is up.
    static void holdUntilReleased(QWidget* receiver) {
        receiver->grabMouse();
        auto* watch = new QTimer(receiver);
        watch->setInterval(50);
        QPointer<QWidget> held(receiver);
        // Once no button is down any more: the release has reached the
        // window, or a menu that opened took it.
        QObject::connect(watch, &QTimer::timeout, watch, [held, watch] {
            if (QGuiApplication::mouseButtons() != Qt::NoButton)
                return;
            if (held && mouseGrabber() == held)
                held->releaseMouse();
            watch->deleteLater();
        });
        watch->start();
    }

    QPointer<QWidget> m_list;
};

CGfxListTip::CGfxListTip(QWidget* parent) : m_parent(parent) {
}

CGfxListTip::~CGfxListTip() {
    delete m_window.data();
}

bool CGfxListTip::IsClipped(const QFont& font, const QRect& cell, const QString& text, int offset) {
    if (cell.isEmpty() || text.isEmpty())
        return false;
    const int textRight = cell.left() + offset + QFontMetrics(font).horizontalAdvance(text) + 3;
    return cell.right() + 1 - offset < textRight;
}

bool CGfxListTip::Show(const QRect& cell, const QString& text, int offset) {
    if (!m_parent || IsVisible())
        return IsVisible();
    // Only for the program in front: a tip must not float over another
    // program's window.
    const QFont font = m_parent->font();
    if (!QApplication::activeWindow() || !IsClipped(font, cell, text, offset))
        return false;
    if (!m_window) {
        m_window = new CGfxListTipWnd(m_parent);
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, m_window,
                         [w = m_window](Qt::ApplicationState state) {
                             if (state != Qt::ApplicationActive && w)
                                 w->hideTip();
                         });
        QObject::connect(m_parent, &QObject::destroyed, m_window, &QObject::deleteLater);
        m_window->pointerLeft = [this] {
            if (!PointerOnCell())
                Hide();
        };
    }
    m_window->text = text;
    m_window->setFont(font);
    // The window starts where the text starts, as wide as the text and 3
    // pixels; the text stands inside its frame.
    const int width = QFontMetrics(font).horizontalAdvance(text) + 3;
    const QPoint topLeft = m_parent->mapToGlobal(QPoint(cell.left() + offset, cell.top()));
    m_window->setGeometry(QRect(topLeft, QSize(width, cell.height())));
    m_cell = cell;
    m_stay = QRect(cell.left(), cell.top(), cell.width() + 1, cell.height() + 2);
    m_window->stay = m_stay;
    m_window->show();
    m_window->raise();
    m_window->update();
    m_window->grabMouse();
    m_window->pointerCheck.start();
    return true;
}

void CGfxListTip::Hide() {
    if (m_window && m_window->isVisible())
        m_window->hideTip();
    m_cell = QRect();
    m_stay = QRect();
}

bool CGfxListTip::PointerOnCell() const {
    if (!m_parent || m_stay.isEmpty())
        return false;
    const QPoint pointer = QCursor::pos();
    if (!m_stay.contains(m_parent->mapFromGlobal(pointer)))
        return false;
    // Another window of the program over the cell has the pointer: a dialog
    // that came up (a shortcut opened it) while the pointer rested here.
    QWidget* own = m_parent->window();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != own)
        return false;
    QWidget* under = QApplication::widgetAt(pointer);
    return !under || under->window() == own || under == m_window;
}

bool CGfxListTip::IsVisible() const {
    return m_window && m_window->isVisible();
}

QString CGfxListTip::Text() const {
    return m_window ? m_window->text : QString();
}

QWidget* CGfxListTip::Window() const {
    return m_window.data();
}
