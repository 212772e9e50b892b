#include "lists/GfxListTip.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <functional>

// The tip's window: a thin frame in the tooltip colours and the text at its
// client's top left, vertically as the cell centres it.
class CGfxListTipWnd : public QWidget {
public:
    explicit CGfxListTipWnd(QWidget* parent)
        : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                              Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("ZGfxListTip"));
        pointerCheck.setInterval(CGfxListTip::kPointerCheckMs);
        connect(&pointerCheck, &QTimer::timeout, this, [this] {
            if (pointerLeft)
                pointerLeft();
        });
    }

    QString text;
    // Runs while the tip is shown; hides it once the pointer is off its cell.
    QTimer pointerCheck;
    std::function<void()> pointerLeft;

protected:
    // Where the window system still hands the tip the mouse, it passes it on
    // to the list beneath: moves, and a click that selects the row.
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (QWidget* list = parentWidget()) {
                auto* m = static_cast<QMouseEvent*>(e);
                QMouseEvent copy(e->type(), list->mapFromGlobal(m->globalPosition()),
                                 m->globalPosition(), m->button(), m->buttons(), m->modifiers());
                QApplication::sendEvent(list, &copy);
            }
            return true;
        case QEvent::Leave:
            if (pointerLeft)
                pointerLeft();
            return QWidget::event(e);
        case QEvent::Hide: pointerCheck.stop(); return QWidget::event(e);
        default: return QWidget::event(e);
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = QApplication::palette();
        p.fillRect(rect(), pal.color(QPalette::ToolTipBase));
        p.setPen(pal.color(QPalette::ToolTipText));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setFont(font());
        p.drawText(rect().adjusted(kBorder, 0, -kBorder, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }

public:
    static constexpr int kBorder = 1;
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

bool CGfxListTip::Show(const QRect& cell, const QString& text, int offset, const QFont& font) {
    if (!m_parent || IsVisible())
        return IsVisible();
    // Only for the program in front: a tip must not float over another
    // program's window.
    if (!QApplication::activeWindow() || !IsClipped(font, cell, text, offset))
        return false;
    if (!m_window) {
        m_window = new CGfxListTipWnd(m_parent);
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, m_window,
                         [w = m_window](Qt::ApplicationState state) {
                             if (state != Qt::ApplicationActive && w)
                                 w->hide();
                         });
        m_window->pointerLeft = [this] {
            if (!PointerOnCell())
                Hide();
        };
    }
    m_window->text = text;
    m_window->setFont(font);
    // The frame stands one pixel left of the text, which then lies exactly
    // where the cell draws it.
    const int width = QFontMetrics(font).horizontalAdvance(text) + 3 + 2 * CGfxListTipWnd::kBorder;
    const QPoint topLeft =
        m_parent->mapToGlobal(QPoint(cell.left() + offset - CGfxListTipWnd::kBorder, cell.top()));
    m_window->setGeometry(QRect(topLeft, QSize(width, cell.height())));
    m_cell = cell;
    m_window->show();
    m_window->raise();
    m_window->update();
    m_window->pointerCheck.start();
    return true;
}

void CGfxListTip::Hide() {
    if (m_window && m_window->isVisible())
        m_window->hide();
    m_cell = QRect();
}

bool CGfxListTip::PointerOnCell() const {
    if (!m_parent || m_cell.isEmpty())
        return false;
    const QPoint pointer = QCursor::pos();
    if (!m_cell.contains(m_parent->mapFromGlobal(pointer)))
        return false;
    // Another window of the program over the cell has the pointer: a dialog
    // that came up (a shortcut opened it) while the pointer rested here.
    QWidget* own = m_parent->window();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != own)
        return false;
    QWidget* under = QApplication::widgetAt(pointer);
    return !under || under->window() == own || under->window() == m_window;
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
