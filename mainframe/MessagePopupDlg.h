#pragma once
// The small notice window of the server message pull. The frame owns the one
// window and keeps it hidden until a pull has something to show; what it shows
// and how it slides in come with the pull itself.
#include <QDialog>

class CMessagePopupDlg : public QDialog {
    Q_OBJECT
public:
    // A window of its own, with no parent: it stands at the corner of the
    // screen whether or not the frame is shown.
    CMessagePopupDlg();
};
