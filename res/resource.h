#pragma once
// Numeric resource ids: dialogs, windows, controls, bitmaps, cursors and
// strings. Controls carry their id as objectName (setResourceId). Command ids
// live in their own table.
#include "res/CommandIds.h"

// Standard buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDHELP = 9;
// A property sheet's Apply button.
inline constexpr int ID_APPLY_NOW = 0x3021;
// The wizard buttons; DoModal of a wizard returns ID_WIZFINISH after Finish.
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025; // 12325

// The main frame: menu, accelerators, icon, toolbar and title string.
inline constexpr int IDR_MAINFRAME = 128;
// The hidden command toolbar.
inline constexpr int IDR_COMMAND_TOOLBAR = 176;
// The frame's windows: the workspace, the bars and the popup notice.
inline constexpr int IDW_WORKSPACE = 0xE900;
inline constexpr int IDW_MENU_BAR = 101;
inline constexpr int IDW_MAIN_TOOLBAR = 0xE800;
inline constexpr int IDW_STATUS_BAR = 0xE801;
inline constexpr int IDD_MESSAGE_POPUP = 179;

// Strings.
inline constexpr int IDS_SOCKETS_INIT_FAILED = 104;
inline constexpr int AFX_IDS_APP_TITLE = 57344;

// Dialogs.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_EXIT = 190;
inline constexpr int IDD_STARTUP_PROGRESS = 235;

// About box controls.
inline constexpr int IDC_ABOUT_TITLE = 34464;
inline constexpr int IDC_ABOUT_VERSION = 1009;
inline constexpr int IDC_ABOUT_WEBSITE = 1145;
inline constexpr int IDC_ABOUT_FORUM = 1146;
inline constexpr int IDC_ABOUT_MAIL = 1144;
inline constexpr int IDC_ABOUT_NOTES = 1141;

// Start-up progress dialog: upper and lower bar.
inline constexpr int IDC_PROGRESS_UPPER = 1167;
inline constexpr int IDC_PROGRESS_LOWER = 1166;

// Exit confirmation.
inline constexpr int IDC_EXIT_QUESTION = 1138;
inline constexpr int IDC_EXIT_HINT = 1051;

// Bitmaps, icons and cursors.
inline constexpr int IDI_MAINFRAME = 128;
inline constexpr int IDI_APPTRAY = 137;
inline constexpr int IDB_TREE_IMAGES = 133;
inline constexpr int IDB_EXIT_PICTURE = 189;
inline constexpr int IDB_ABOUT_LOGO = 196;
inline constexpr int IDB_FOLDER_IMAGES = 275;
inline constexpr int IDB_SPLASH = 130;
// The collapsible splitter's handle arrows, three frames each.
inline constexpr int IDB_HANDLE_LEFT = 152;
inline constexpr int IDB_HANDLE_RIGHT = 146;
inline constexpr int IDB_HANDLE_UP = 147;
inline constexpr int IDB_HANDLE_DOWN = 149;
// The calendar's 8 x 16 lunar names: the days 初一 to 三十, then the months
// 正月 to 腊月, two characters stacked.
inline constexpr int IDB_LUNAR_DAY1 = 9191;
inline constexpr int IDB_LUNAR_MONTH1 = 9221;
inline constexpr int IDC_HAND_CURSOR = 213;

// The column of ten tool buttons of every list view, top to bottom. The
// fourth and fifth hide and show the navigation and the details in each view.
inline constexpr int IDC_LIST_BUTTON1 = 6003;
inline constexpr int IDC_LIST_BUTTON2 = 6004;
inline constexpr int IDC_LIST_BUTTON3 = 6005;
inline constexpr int IDC_LIST_BUTTON4 = 6006;
inline constexpr int IDC_LIST_BUTTON5 = 6007;
inline constexpr int IDC_LIST_BUTTON6 = 6008;
inline constexpr int IDC_LIST_BUTTON7 = 6009;
inline constexpr int IDC_LIST_BUTTON8 = 6010;
inline constexpr int IDC_LIST_BUTTON9 = 6011;
inline constexpr int IDC_LIST_BUTTON10 = 6012;
inline constexpr int IDC_LIST_NAVIGATION = IDC_LIST_BUTTON4;
inline constexpr int IDC_LIST_DETAILS = IDC_LIST_BUTTON5;

// The control id of the hidden collator list box.
inline constexpr int IDC_COLLATOR = 9999;
