#pragma once
// A key's release as the program acts on it: once, when the key goes up,
// however long it was held. The window system may send a release before
// each repeated press of a held key; those releases are the key still down.
#include <QKeyEvent>

inline bool isKeyUp(const QKeyEvent& event) {
    return event.type() == QEvent::KeyRelease && !event.isAutoRepeat();
}
