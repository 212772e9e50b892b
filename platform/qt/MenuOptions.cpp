#include "platform/qt/MenuOptions.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>

namespace menuoptions {

QImage stretchedFrame(const QImage& menu, const QImage& beneath, double progress) {
    QImage frame = beneath.copy(0, 0, menu.width(), menu.height())
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = std::clamp(int(menu.width() * progress + 0.5), 0, menu.width());
    const int h = std::clamp(int(menu.height() * progress + 0.5), 0, menu.height());
    if (w > 0 && h > 0) {
        QPainter p(&frame);
        p.drawImage(QRect(0, 0, w, h), menu);
    }
    return frame;
}

QImage shadowStrip(const QImage& beneath, bool vertical) {
    QImage strip = beneath.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < strip.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x) {
            const int away = vertical ? x : y;
            // 50 % of the light next to the edge, 20 % less dark per pixel.
            const int keep = 50 + 50 * std::min(away, kShadow) / kShadow;
            const QRgb c = line[x];
            line[x] = qRgb(qRed(c) * keep / 100, qGreen(c) * keep / 100, qBlue(c) * keep / 100);
        }
    }
    return strip;
}

} // namespace menuoptions

namespace {

// A strip of shadow beside a menu: a window of its own that takes no input.
class ShadowStrip : public QWidget {
public:
    ShadowStrip(const QImage& image, const QRect& at)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::NoDropShadowWindowHint),
          m_image(image) {
        setObjectName(QStringLiteral("menuShadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setGeometry(at);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(rect(), m_image); }

private:
    QImage m_image;
};

} // namespace

CMenuOptions::CMenuOptions()
    : m_general(QApplication::isEffectEnabled(Qt::UI_General)),
      m_animate(QApplication::isEffectEnabled(Qt::UI_AnimateMenu)),
      m_fade(QApplication::isEffectEnabled(Qt::UI_FadeMenu)) {
    // Qt's own roll only uncovers a menu; the roll here stretches it, so
    // Qt's effects stay off.
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    qApp->installEventFilter(this);
}

CMenuOptions::~CMenuOptions() {
    if (qApp)
        qApp->removeEventFilter(this);
    m_menus.clear();
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, m_animate);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, m_fade);
    QApplication::setEffectEnabled(Qt::UI_General, m_general);
}

void CMenuOptions::opening(QMenu* menu) {
    m_menus.erase(menu);
    QScreen* screen = menu->screen();
    if (!screen)
        return;
    // What lies under the menu and its shadow, taken before the menu is
    // on the screen. A desktop that gives no picture of itself gets menus
    // that open at once and cast no shadow.
    const QRect area = menu->geometry().adjusted(0, 0, menuoptions::kShadow, menuoptions::kShadow);
    const QPoint at = area.topLeft() - screen->geometry().topLeft();
    const QImage beneath =
        screen->grabWindow(0, at.x(), at.y(), area.width(), area.height()).toImage();
    if (beneath.isNull())
        return;
    auto o = std::make_unique<Opening>();
    o->menu = menu;
    o->beneath = beneath;
    o->image = menu->grab().toImage();
    if (o->image.isNull())
        return;
    o->animation = std::make_unique<QVariantAnimation>();
    o->animation->setStartValue(0.0);
    o->animation->setEndValue(1.0);
    o->animation->setDuration(menuoptions::kOpeningMs);
    Opening* raw = o.get();
    connect(raw->animation.get(), &QVariantAnimation::valueChanged, this, [raw](const QVariant& v) {
        raw->progress = v.toDouble();
        if (raw->menu)
            raw->menu->update();
    });
    connect(raw->animation.get(), &QVariantAnimation::finished, this,
            [this, menu] { opened(menu); });
    m_menus[menu] = std::move(o);
    raw->animation->start();
}

void CMenuOptions::opened(QMenu* menu) {
    const auto it = m_menus.find(menu);
    if (it == m_menus.end() || !it->second->menu)
        return;
    Opening& o = *it->second;
    o.progress = 1;
    menu->update();
    // The shadow falls right and below, starting one shadow width in.
    const QRect r = menu->geometry();
    const int s = menuoptions::kShadow;
    const QRect right(r.right() + 1, r.top() + s, s, r.height());
    const QRect below(r.left() + s, r.bottom() + 1, r.width() - s, s);
    for (const QRect& strip : {right, below}) {
        const QImage part = o.beneath.copy(strip.translated(-r.topLeft()));
        o.shadows.push_back(
            std::make_unique<ShadowStrip>(menuoptions::shadowStrip(part, strip == right), strip));
        o.shadows.back()->show();
    }
}

bool CMenuOptions::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish:
        // Every menu, whoever builds it, shows the tooltips of its items when
        // the pointer rests on them; items without a tooltip of their own
        // show none.
        if (auto* menu = qobject_cast<QMenu*>(watched))
            menu->setToolTipsVisible(true);
        break;
    case QEvent::Show:
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && menu->isWindow())
            opening(menu);
        break;
    case QEvent::Hide:
        if (auto* menu = qobject_cast<QMenu*>(watched))
            m_menus.erase(menu);
        break;
    case QEvent::Paint:
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            const auto it = m_menus.find(menu);
            if (it != m_menus.end() && it->second->progress < 1) {
                const Opening& o = *it->second;
                QPainter(menu).drawImage(
                    0, 0, menuoptions::stretchedFrame(o.image, o.beneath, o.progress));
                return true;
            }
        }
        break;
    default: break;
    }
    return false;
}
