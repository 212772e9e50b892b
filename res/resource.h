#pragma once
// Numeric resource ids: dialogs, controls, bitmaps, cursors, strings and
// commands. Controls carry their id as objectName (setResourceId).

// Standard buttons and commands.
#define IDOK 1
#define IDCANCEL 2
#define ID_APP_ABOUT 57664
#define ID_FILE_PRINT_SETUP 57606
#define ID_APP_EXIT 57665

// The main frame: menu, accelerators, icon, toolbar and title string.
#define IDR_MAINFRAME 128

// Strings.
#define IDS_SOCKETS_INIT_FAILED 104
#define AFX_IDS_APP_TITLE 57344

// Dialogs.
#define IDD_ABOUTBOX 100
#define IDD_EXIT 190
#define IDD_STARTUP_PROGRESS 235

// About box controls.
#define IDC_ABOUT_TITLE 34464
#define IDC_ABOUT_VERSION 1009
#define IDC_ABOUT_WEBSITE 1145
#define IDC_ABOUT_FORUM 1146
#define IDC_ABOUT_MAIL 1144
#define IDC_ABOUT_NOTES 1141

// Start-up progress dialog: upper and lower bar.
#define IDC_PROGRESS_UPPER 1167
#define IDC_PROGRESS_LOWER 1166

// Exit confirmation.
#define IDC_EXIT_QUESTION 1138
#define IDC_EXIT_HINT 1051

// Bitmaps, icons and cursors.
#define IDI_MAINFRAME 128
#define IDI_APPTRAY 137
#define IDB_TREE_IMAGES 133
#define IDB_EXIT_PICTURE 189
#define IDB_ABOUT_LOGO 196
#define IDB_FOLDER_IMAGES 275
#define IDB_SPLASH 130
#define IDC_HAND_CURSOR 213

// The control id of the hidden collator list box.
#define IDC_COLLATOR 9999
