#pragma once
// Modal dialogs that block their owner window only, as the desktop's modal
// dialogs do: a window the dialog does not own (the server's notice popup)
// stays usable while it is open. A dialog without an owner still blocks the
// whole program.
#include <QObject>

class COwnerModalDialogs : public QObject {
public:
    // Watches every dialog of the application while it lives.
    COwnerModalDialogs();
    ~COwnerModalDialogs() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
