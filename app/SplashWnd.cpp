/*
 * Shows a borderless splash picture centred on the screen and paints one line of status text along
 * its bottom. The constructor shows it and pumps events at once, SetText repaints synchronously,
 * and Pause waits while events run; the user cannot close it, and destroying it hides it.
 */
#include "app/SplashWnd.h"

#include "platform/qt/GbkQt.h"
#include "res/ResImages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

CSplashWnd::CSplashWnd(QWidget* parent, int bitmapId)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_picture(LoadResBitmap(bitmapId)), m_text("初始化开始...") {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(toQString(m_text));
    setCursor(Qt::WaitCursor);
    // The status line is in the desktop theme's text face, not in the face
    // the program gives its dialogs.
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // Without a picture the window is never sized or shown, and SetText does nothing.
    if (m_picture.isNull())
        return;
    setFixedSize(m_picture.size());
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Example: a 1920x1040 area at the origin and a 400x300 picture give the position (760,
        // 370).
        move(area.left() + (area.width() - m_picture.width()) / 2,
             area.top() + (area.height() - m_picture.height()) / 2);
    }
    show();
    // Lets the splash paint before start-up work blocks the event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

CSplashWnd::~CSplashWnd() {
    hide();
}

void CSplashWnd::SetText(const std::string& text) {
    if (!IsCreated())
        return;
    show();
    if (text == m_text)
        return;
    m_text = text;
    // repaint, not update: the caller's work keeps the loop from running a deferred paint.
    if (isVisible())
        repaint();
}

void CSplashWnd::Pause(int ms) {
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
    if (m_text.empty())
        return;
    // A 20-pixel band with 16-pixel side margins; a 400x300 picture gives x 16, y 280, width 368.
    const QRect line(16, height() - 20, width() - 32, 20);
    p.setFont(font());
    p.setPen(QColor(96, 0, 0));
    const QString shown = fontMetrics().elidedText(toQString(m_text), Qt::ElideRight, line.width());
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void CSplashWnd::closeEvent(QCloseEvent* event) {
    event->ignore();
}
