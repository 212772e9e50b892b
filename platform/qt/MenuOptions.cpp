#include "platform/qt/MenuOptions.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

CMenuOptions::CMenuOptions()
    : m_general(QApplication::isEffectEnabled(Qt::UI_General)),
      m_animate(QApplication::isEffectEnabled(Qt::UI_AnimateMenu)),
      m_fade(QApplication::isEffectEnabled(Qt::UI_FadeMenu)) {
    // Qt animates a menu by rolling it open or by fading it in; the roll is
    // the one wanted.
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
    qApp->installEventFilter(this);
}

CMenuOptions::~CMenuOptions() {
    if (qApp)
        qApp->removeEventFilter(this);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, m_animate);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, m_fade);
    QApplication::setEffectEnabled(Qt::UI_General, m_general);
}

// Every menu, whoever builds it, shows the tooltips of its items when the
// pointer rests on them; items without a tooltip of their own show none.
bool CMenuOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish)
        if (auto* menu = qobject_cast<QMenu*>(watched))
            menu->setToolTipsVisible(true);
    return false;
}
