/*
 * Each id is an inline constexpr int, so every file that includes this header shares one
 * definition and can use it as a switch case or in a constant table. The application's ids all lie
 * between 32771 and 33158 and the framework's from 57606 up, so the two sets never meet.
 */
#pragma once
// Command ids of the menus, toolbars, tray menu and accelerators: the one
// place where their numbers are spelled. Menu tables, icon tables, handlers
// and tests name them from here.

// The framework's standard commands.
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_SELECT_ALL = 57642;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_HELP_TOPICS = 57670;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
// The two view toggles sit apart at 59392 and 59393, above the 576xx run of the other standard
// commands.
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// Tray menu.
inline constexpr int ID_TRAY_SHOW_WINDOW = 32810;
// Numbers within a group follow no order and the groups interleave. The number after ID_TRAY_EXIT,
// 32797, is already ID_ADD_PERS_CARD, so a new id needs a number that no group in this file uses
// yet.
inline constexpr int ID_TRAY_HIDE_WINDOW = 32790;
inline constexpr int ID_TRAY_ABOUT = 32795;
inline constexpr int ID_TRAY_EXIT = 32796;

// Pages and the search box.
inline constexpr int ID_GOTO_PERS_PAGE = 32861;
inline constexpr int ID_GOTO_UNIT_PAGE = 32862;
// The SMS page's id sits inside the SMS menu's run, between ID_SEND_NEW_SMS (33130) and
// ID_FIND_PERS_CARDS_OF_SMS (33132).
inline constexpr int ID_GOTO_SMS_PAGE = 33131;
inline constexpr int ID_SEARCH_BOX = 32806;

// File menu.
inline constexpr int ID_FILE_SAVE = 32872;
inline constexpr int ID_CHANGE_LOCAL_USER = 32871;
inline constexpr int ID_BACKUP_ALL = 32904;
// Restoring takes 33083, far from backing up at 32904; paired commands share no neighbouring
// numbers.
inline constexpr int ID_RESTORE_ALL = 33083;
inline constexpr int ID_EXPORT_EXCHANGE_FILE = 32899;
inline constexpr int ID_IMPORT_EXCHANGE_FILE = 32900;
inline constexpr int ID_EXPORT_VCARD = 32916;
inline constexpr int ID_EXPORT_CSV = 32927;
inline constexpr int ID_EXPORT_TXT = 32950;
inline constexpr int ID_EXPORT_XIM = 32951;
inline constexpr int ID_EXPORT_XMP = 32952;
inline constexpr int ID_EXPORT_OUTLOOK = 33080;
inline constexpr int ID_IMPORT_VCARD = 32917;
inline constexpr int ID_IMPORT_CSV = 33028;
inline constexpr int ID_IMPORT_TXT = 32944;
inline constexpr int ID_IMPORT_MESSENGER = 33054;
inline constexpr int ID_IMPORT_OUTLOOK = 33078;

// View menu.
inline constexpr int ID_REFRESH = 32901;
inline constexpr int ID_TOGGLE_NAVIGATION = 32827;
inline constexpr int ID_TOGGLE_DETAILS = 32921;
inline constexpr int ID_MARK_IMPORTANT = 32922;
// The five levels and ID_IMPORTANCE_NONE run unbroken from 32936 to 32941, so level n is
// ID_IMPORTANCE1 + n - 1 for n from 1 to 5.
inline constexpr int ID_IMPORTANCE1 = 32936;
inline constexpr int ID_IMPORTANCE2 = 32937;
inline constexpr int ID_IMPORTANCE3 = 32938;
inline constexpr int ID_IMPORTANCE4 = 32939;
inline constexpr int ID_IMPORTANCE5 = 32940;
inline constexpr int ID_IMPORTANCE_NONE = 32941;
inline constexpr int ID_SELECT_NONE = 32953;
inline constexpr int ID_QUICK_LOCATE = 32813;
inline constexpr int ID_QUICK_SEARCH = 32814;
inline constexpr int ID_ADVANCED_SEARCH = 32815;

// Skins; 32773 is not used.
inline constexpr int ID_THEME_STUDIO2010 = 32771;
inline constexpr int ID_THEME_STUDIO2008 = 32772;
inline constexpr int ID_THEME_OFFICE2010_BLACK = 32774;
inline constexpr int ID_THEME_OFFICE2010_SILVER = 32775;
inline constexpr int ID_THEME_OFFICE2010_BLUE = 32776;
inline constexpr int ID_THEME_OFFICE2010 = 32777;
inline constexpr int ID_THEME_OFFICE2007_SILVER = 32778;
inline constexpr int ID_THEME_OFFICE2007_OBSIDIAN = 32779;
inline constexpr int ID_THEME_OFFICE2007_LUNA_BLUE = 32780;
inline constexpr int ID_THEME_OFFICE2007 = 32781;
inline constexpr int ID_THEME_OFFICE2003 = 32782;
inline constexpr int ID_THEME_OFFICE2003_NO_XP = 32783;
inline constexpr int ID_THEME_OFFICE_XP = 32784;
// The skin ids, 32771 to 32785, are the lowest of the application's numbers.
inline constexpr int ID_THEME_WINDOWS_XP = 32785;

// Personal card menu.
inline constexpr int ID_MAIL_PERS_CARDS = 33011;
inline constexpr int ID_OPEN_PERS_CARD_WEBSITE = 33012;
inline constexpr int ID_ADD_PERS_COMM_RECORD = 33013;
inline constexpr int ID_ADD_PERS_CARD = 32797;
inline constexpr int ID_ADD_PERS_CARD_COPY = 32823;
inline constexpr int ID_EDIT_PERS_CARD = 32798;
inline constexpr int ID_VIEW_PERS_CARD = 32826;
inline constexpr int ID_DELETE_PERS_CARD = 32799;
inline constexpr int ID_BATCH_SET_PERS_CARDS = 32954;
inline constexpr int ID_RESTORE_PERS_CARD = 32824;
inline constexpr int ID_FIND_PERS_CARD_UNITS = 33024;
inline constexpr int ID_VIEW_PERS_CARD_UNIT = 32912;
inline constexpr int ID_VIEW_MY_PERS_CARD = 32802;
inline constexpr int ID_EDIT_MY_PERS_CARD = 32803;
inline constexpr int ID_COPY_MY_PERS_CARD = 33062;
inline constexpr int ID_MOVE_PERS_CARDS = 32894;

// Company card menu.
inline constexpr int ID_MAIL_UNIT_CARDS = 33015;
// Personal and company ids keep no single offset. Mail, website and record differ by 4 (33011
// against 33015), copy-my and move by 1, and batch setting by 2 (32954 against 32956).
inline constexpr int ID_OPEN_UNIT_CARD_WEBSITE = 33016;
inline constexpr int ID_ADD_UNIT_COMM_RECORD = 33017;
inline constexpr int ID_ADD_UNIT_CARD = 32849;
inline constexpr int ID_ADD_UNIT_CARD_COPY = 32850;
inline constexpr int ID_EDIT_UNIT_CARD = 32851;
inline constexpr int ID_VIEW_UNIT_CARD = 32852;
inline constexpr int ID_DELETE_UNIT_CARD = 32853;
inline constexpr int ID_BATCH_SET_UNIT_CARDS = 32956;
inline constexpr int ID_RESTORE_UNIT_CARD = 32825;
inline constexpr int ID_FIND_UNIT_CARD_CONTACTS = 33025;
inline constexpr int ID_VIEW_UNIT_CARD_CONTACT = 32911;
inline constexpr int ID_VIEW_MY_UNIT_CARD = 32854;
inline constexpr int ID_EDIT_MY_UNIT_CARD = 32855;
inline constexpr int ID_COPY_MY_UNIT_CARD = 33063;
inline constexpr int ID_MOVE_UNIT_CARDS = 32895;

// Relation tools.
inline constexpr int ID_MANAGE_RELATION_CIRCLE = 33122;
// The relation tools range from 33052 to 33125 out of order; 33117, 33119 and 33120 inside that
// stretch are used nowhere in this file.
inline constexpr int ID_BIRTHDAY_REMINDER = 33064;
inline constexpr int ID_FIND_CURRENT_COLLEAGUES = 33116;
inline constexpr int ID_FIND_ALL_COLLEAGUES = 33118;
inline constexpr int ID_FIND_EMPLOYEES = 33123;
inline constexpr int ID_FIND_RELATED_PERS_CARDS = 33121;
inline constexpr int ID_FIND_RELATED_UNIT_CARDS = 33124;
inline constexpr int ID_FIND_PARENT_CHILD_UNITS = 33125;
inline constexpr int ID_SEARCH_SAME_CARDS = 33077;
inline constexpr int ID_MERGE_CARDS = 33052;

// SMS menu.
inline constexpr int ID_SEND_NEW_SMS = 33130;
// Buying (33128) and balance (33129) sit just below the rest of the SMS run, which goes from 33130
// to 33156.
inline constexpr int ID_RESEND_SMS = 33135;
inline constexpr int ID_VIEW_SMS = 33149;
inline constexpr int ID_DELETE_SMS = 33151;
inline constexpr int ID_SMS_NOTICE = 33156;
inline constexpr int ID_BUY_SMS = 33128;
inline constexpr int ID_QUERY_SMS_BALANCE = 33129;
inline constexpr int ID_FIND_PERS_CARDS_OF_SMS = 33132;
inline constexpr int ID_FIND_UNIT_CARDS_OF_SMS = 33133;
inline constexpr int ID_FIND_SMS_OF_CARDS = 33134;
inline constexpr int ID_MOVE_SMS = 33154;

// Settings menu.
inline constexpr int ID_OPTION_LISTS = 32929;
inline constexpr int ID_REGION_SETTINGS = 32946;
inline constexpr int ID_PERS_FOLDER_SETTINGS = 32947;
inline constexpr int ID_UNIT_FOLDER_SETTINGS = 32948;
inline constexpr int ID_SYSTEM_OPTIONS = 32984;

// Help menu.
inline constexpr int ID_HELP_FAQ = 33157;
inline constexpr int ID_VISIT_HOME_PAGE = 32933;
inline constexpr int ID_VISIT_TUTORIAL = 33158;
// The calculators and the password viewer take numbers from two runs, 33019 to 33022 (33021 unused
// here) and 32864.
inline constexpr int ID_TOOL_TAX_CALCULATOR = 33019;
inline constexpr int ID_TOOL_MORTGAGE_CALCULATOR = 33020;
inline constexpr int ID_TOOL_PROGRAMMABLE_CALCULATOR = 32864;
inline constexpr int ID_TOOL_PASSWORD_VIEWER = 33022;
inline constexpr int ID_ONLINE_UPGRADE = 32915;
