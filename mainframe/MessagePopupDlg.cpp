#include "mainframe/MessagePopupDlg.h"

#include "platform/qt/ResourceId.h"
#include "res/resource.h"

CMessagePopupDlg::CMessagePopupDlg() : QDialog(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setResourceId(this, IDD_MESSAGE_POPUP);
    setModal(false);
    hide();
}
