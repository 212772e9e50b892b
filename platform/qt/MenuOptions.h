#pragma once
// The popup-menu options of the whole program, set at start-up for as long
// as the application object lives: menus roll open as they expand, their
// contents stretched to the part shown so far, and cast a shadow to the
// right and below once open; they show their commands' tooltips as screen
// tips. Menus always list every item, with small icons, and stay inside the
// work area of their screen: Qt's menus do so of themselves.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <map>
#include <memory>
#include <vector>

class QMenu;
class QVariantAnimation;
class QWidget;

namespace menuoptions {

// Width of a menu's shadow, in pixels.
inline constexpr int kShadow = 4;
// How long a menu takes to roll open.
inline constexpr int kOpeningMs = 150;

// One frame of a menu rolling open: the whole menu squeezed into its top-left
// part of progress (0 to 1) of its size, over what lies beneath it.
QImage stretchedFrame(const QImage& menu, const QImage& beneath, double progress);
// The shadow's strip of what lies beneath: darkest next to the menu's edge,
// lighter with each pixel away from it. vertical: the strip at the right
// (its left column touches the menu), else the one below.
QImage shadowStrip(const QImage& beneath, bool vertical);

} // namespace menuoptions

class CMenuOptions : public QObject {
public:
    // Needs the QApplication; the options it replaced come back on
    // destruction.
    CMenuOptions();
    ~CMenuOptions() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Opening {
        QPointer<QMenu> menu;
        QImage image;   // the menu as it looks when open
        QImage beneath; // the screen under the menu and its shadow
        double progress = 0;
        std::unique_ptr<QVariantAnimation> animation;
        std::vector<std::unique_ptr<QWidget>> shadows;
    };
    void opening(QMenu* menu);
    void opened(QMenu* menu);

    std::map<QMenu*, std::unique_ptr<Opening>> m_menus;
    bool m_general = false;
    bool m_animate = false;
    bool m_fade = false;
};
