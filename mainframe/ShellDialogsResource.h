/*
 * Fixes the dialog and control numbers as inline constexpr ints, so every file that includes this
 * header shares one definition of each id.
 */
#pragma once
// Resource ids of the options sheet, the option lists and the restore dialog.
#include "res/resource.h"

inline constexpr int IDD_OPTIONS_SHEET = 40054;
inline constexpr int IDD_OPTIONS_GENERAL = 270;
inline constexpr int IDD_OPTIONS_CARDINFO = 290;
inline constexpr int IDD_OPTIONS_CLASSINFO = 308;
inline constexpr int IDD_OPTION_LISTS = 233;
inline constexpr int IDD_RESTORE_BACKUP = 307;

// Options pages.
inline constexpr int IDC_OPT_DEFAULTS = 1166;
inline constexpr int IDC_OPT_AUTOSTART = 1269;
inline constexpr int IDC_OPT_DESKTOP = 1147;
inline constexpr int IDC_OPT_TASKBAR = 1148;
inline constexpr int IDC_OPT_BROWSER = 1149;
inline constexpr int IDC_OPT_REMEMBER = 1270;
inline constexpr int IDC_OPT_PROMPT_EXIT = 1271;
inline constexpr int IDC_OPT_VMX = 1151;
inline constexpr int IDC_OPT_REMOVE_SHORTCUTS = 1167;
// The three close choices take consecutive ids, 1000 to 1002, in the order ask, minimise, exit.
inline constexpr int IDC_OPT_CLOSE_ASK = 1000;
inline constexpr int IDC_OPT_CLOSE_MINIMISE = 1001;
inline constexpr int IDC_OPT_CLOSE_EXIT = 1002;
inline constexpr int IDC_OPT_DAYS = 1158;
inline constexpr int IDC_OPT_MINUTES = 1157;
inline constexpr int IDC_OPT_BACKUP_NOTICE = 1151;
inline constexpr int IDC_OPT_SUBFOLDERS = 1152;
inline constexpr int IDC_OPT_COLUMNS_PROFILE = 1306;
inline constexpr int IDC_OPT_COLUMNS_FILE = 1307;
// Each array holds three control ids read by index 0 to 2, and the person and unit arrays run side
// by side with the same indexes.
inline constexpr int IDC_OPT_PERS_CLASS[3] = {1363, 1158, 1159};
inline constexpr int IDC_OPT_UNIT_CLASS[3] = {1364, 1160, 1161};

// Option lists.
inline constexpr int IDC_OL_LISTS = 1304;
inline constexpr int IDC_OL_ITEMS = 1162;
inline constexpr int IDC_OL_SAVE = 1011;
inline constexpr int IDC_OL_ADD = 1010;
inline constexpr int IDC_OL_DELETE = 1163;
inline constexpr int IDC_OL_MODIFY = 1164;
inline constexpr int IDC_OL_DOWN = 1061;
inline constexpr int IDC_OL_UP = 1165;
// 1166 is also IDC_OPT_DEFAULTS, since the option lists are a dialog of their own, apart from the
// options pages.
inline constexpr int IDC_OL_DEFAULTS = 1166;

// Restore dialog.
inline constexpr int IDC_RB_FOLDER = 1362;
inline constexpr int IDC_RB_LIST = 1361;
// View and Delete use 3 and 4, far below the four-digit ids of the other controls.
inline constexpr int IDC_RB_VIEW = 3;
inline constexpr int IDC_RB_DELETE = 4;
