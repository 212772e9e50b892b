#include "platform/qt/OwnerModal.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWindow>

COwnerModalDialogs::COwnerModalDialogs() {
    QApplication::instance()->installEventFilter(this);
}

COwnerModalDialogs::~COwnerModalDialogs() {
    if (QCoreApplication* app = QApplication::instance())
        app->removeEventFilter(this);
}

bool COwnerModalDialogs::eventFilter(QObject* watched, QEvent* event) {
    // The show event comes after exec() made the dialog modal to the whole
    // program and before its window appears with that modality.
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && dialog->parentWidget() &&
            dialog->windowModality() == Qt::ApplicationModal &&
            !(dialog->windowHandle() && dialog->windowHandle()->isVisible())) {
            dialog->setWindowModality(Qt::WindowModal);
            // The window already made keeps the modality it was made with.
            if (QWindow* window = dialog->windowHandle())
                window->setModality(Qt::WindowModal);
        }
    }
    return false;
}
