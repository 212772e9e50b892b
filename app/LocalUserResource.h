#pragma once
// Resource ids of the login, first-run set-up and change-of-user dialogs.

inline constexpr int IDD_LOGIN = 186;
inline constexpr int IDD_NEW_USER = 191;
inline constexpr int IDD_CHANGE_USER = 193;

inline constexpr int IDC_LOCAL_USER_NAME = 1005;
inline constexpr int IDC_LOCAL_PASSWORD = 1006;
inline constexpr int IDC_LOCAL_CONFIRM = 1007;
inline constexpr int IDC_LOGIN_REMEMBER = 1270;
inline constexpr int IDC_CHANGE_USER_NOTE = 1139;
// The current password the change of user asks for first.
inline constexpr int IDC_CURRENT_PASSWORD = 1004;

inline constexpr int IDC_NEW_USER_OWN_PERS = 3;
inline constexpr int IDC_NEW_USER_OWN_UNIT = 4;
inline constexpr int IDC_NEW_USER_HELP = 5;
