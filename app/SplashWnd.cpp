#include "app/SplashWnd.h"

#include "platform/qt/GbkQt.h"
#include "res/ResImages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

CSplashWnd::CSplashWnd(QWidget* parent, int bitmapId)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(LoadResBitmap(bitmapId)), text_("初始化开始...") {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(toQString(text_));
    setCursor(Qt::WaitCursor);
    if (picture_.isNull())
        return;
    setFixedSize(picture_.size());
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - picture_.width()) / 2,
             area.top() + (area.height() - picture_.height()) / 2);
    }
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

CSplashWnd::~CSplashWnd() {
    hide();
}

void CSplashWnd::SetText(const std::string& text) {
    if (!IsCreated())
        return;
    show();
    if (text == text_)
        return;
    text_ = text;
    if (isVisible())
        repaint();
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
    if (text_.empty())
        return;
    const QRect line(16, height() - 20, width() - 32, 20);
    p.setFont(font());
    p.setPen(QColor(96, 0, 0));
    const QString shown = fontMetrics().elidedText(toQString(text_), Qt::ElideRight, line.width());
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void CSplashWnd::closeEvent(QCloseEvent* event) {
    event->ignore();
}
