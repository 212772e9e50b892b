/*
 * Shows each reported text in the shared message box, parented to the widget given at
 * construction.
 */
#include "res/ErrorBox.h"

#include "platform/qt/MessageBox.h"
#include "res/ResStrings.h"
#include "res/resource.h"

void CErrorBox::ReportError(const std::string& text) {
    showMessageBox(text, LoadResString(AFX_IDS_APP_TITLE), msgbox::Icon::Warning,
                   msgbox::Buttons::Ok, 0, m_parent);
}
