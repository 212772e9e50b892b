#pragma once
// Controls are named by their numeric resource id, so commands, tests and
// layouts find them the same way.
#include <QObject>
#include <QString>

inline QString resourceName(int id) {
    return QString::number(id);
}

inline void setResourceId(QObject* object, int id) {
    object->setObjectName(resourceName(id));
}

template <class T = QObject>
T* findByResourceId(const QObject* parent, int id) {
    return parent->findChild<T*>(resourceName(id));
}
