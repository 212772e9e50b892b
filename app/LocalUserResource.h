#pragma once
// Resource ids of the login, first-run set-up and change-of-user dialogs.

#define IDD_LOGIN 186
#define IDD_NEW_USER 191
#define IDD_CHANGE_USER 193

#define IDC_LOCAL_USER_NAME 1005
#define IDC_LOCAL_PASSWORD 1006
#define IDC_LOCAL_CONFIRM 1007
#define IDC_LOGIN_REMEMBER 1270
#define IDC_CHANGE_USER_NOTE 1139
// The current password the change of user asks for first.
#define IDC_CURRENT_PASSWORD 1004

#define IDC_NEW_USER_OWN_PERS 3
#define IDC_NEW_USER_OWN_UNIT 4
#define IDC_NEW_USER_HELP 5
