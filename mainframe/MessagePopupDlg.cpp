#include "mainframe/MessagePopupDlg.h"

#include "platform/qt/ResourceId.h"

CMessagePopupDlg::CMessagePopupDlg() : QDialog(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setResourceId(this, 179);
    setModal(false);
    hide();
}
