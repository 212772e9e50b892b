/*
 * Gives each sheet, page, input dialog and control a fixed integer. A page passes its dialog id to
 * CEditPage, which tags the page widget through setResourceId. A control id only has to be unique
 * within its own dialog, so one number can serve several dialogs: 1005 is both the input value and
 * the personal name field, and 1152 is both the personal copy-company button and the company
 * copy-contact button.
 */
#pragma once
// Resource ids of the card edit sheets, their pages and the input dialogs.

// Standard buttons of the sheets beside IDOK and IDCANCEL.
inline constexpr int IDHELP_SHEET = 9;

// Dialogs and pages.
inline constexpr int IDD_INPUT_INFO = 160;
inline constexpr int IDD_INPUT_TYPED_INFO = 169;
inline constexpr int IDD_PERS_NAMECARD = 4005;
inline constexpr int IDD_PERS_NETWORK = 153;
inline constexpr int IDD_PERS_PRIVACY = 154;
inline constexpr int IDD_PERS_RELATION = 155;
// Passed as the dialogId of the personal 附件备注 page's kind, so it becomes that page widget's
// resource id.
inline constexpr int IDD_PERS_OTHER = 156;
inline constexpr int IDD_PERS_RELATION_ITS = 296;
inline constexpr int IDD_UNIT_NAMECARD = 181;
inline constexpr int IDD_UNIT_PRIVACY = 182;
inline constexpr int IDD_UNIT_OTHER = 183;
// The company 网络沟通 page's dialog, the number its class comment names.
inline constexpr int IDD_UNIT_NETWORK = 267;
inline constexpr int IDD_PERS_EDIT_SHEET = 40051;
inline constexpr int IDD_UNIT_EDIT_SHEET = 40052;

// Input dialogs.
inline constexpr int IDC_INPUT_VALUE = 1005;
inline constexpr int IDC_INPUT_LABEL = 1050;
inline constexpr int IDC_INPUT_CONTENT_LABEL = 1051;
inline constexpr int IDC_INPUT_EQUALS = 1052;
inline constexpr int IDC_INPUT_TYPE = 1076;
inline constexpr int IDC_INPUT_CONTENT = 1146;

// Picture-preview file dialog.
inline constexpr int IDC_PREVIEW_PLACE = 6000;
inline constexpr int IDC_PREVIEW_CHECK = 6001;
inline constexpr int IDC_PREVIEW_FRAME = 6002;

// Personal name-card page.
inline constexpr int IDC_PN_NAME = 1005;
inline constexpr int IDC_PN_ALIAS = 1006;
inline constexpr int IDC_PN_SEX = 1053;
inline constexpr int IDC_PN_COMPANY = 1008;
inline constexpr int IDC_PN_COMPANY_PICK = 1070;
inline constexpr int IDC_PN_COPY_COMPANY = 1152;
inline constexpr int IDC_PN_DEPARTMENT = 1055;
inline constexpr int IDC_PN_POSITION = 1056;
inline constexpr int IDC_PN_TITLE = 1065;
inline constexpr int IDC_PN_OTHER_TITLES = 1019;
inline constexpr int IDC_PN_OTHER_TITLES_PICK = 1071;
inline constexpr int IDC_PN_PHOTO_GROUP = 1313;
inline constexpr int IDC_PN_PHOTO_ADD = 1072;
inline constexpr int IDC_PN_PHOTO_REMOVE = 1073;
inline constexpr int IDC_PN_PHOTO_PREVIEW = 1075;
// Same number as IDC_INPUT_TYPE; the two controls belong to different dialogs.
inline constexpr int IDC_PN_PHOTO_RESTORE = 1076;
inline constexpr int IDC_PN_MOBILES = 1024;
inline constexpr int IDC_PN_MOBILE_ADD = 1057;
inline constexpr int IDC_PN_MOBILE_DEL = 1058;
inline constexpr int IDC_PN_MOBILE_MOD = 1059;
inline constexpr int IDC_PN_MOBILE_DOWN = 1060;
inline constexpr int IDC_PN_PHONE = 1013;
inline constexpr int IDC_PN_FAX = 1014;
inline constexpr int IDC_PN_EMAILS = 1025;
inline constexpr int IDC_PN_EMAIL_ADD = 1061;
inline constexpr int IDC_PN_EMAIL_DEL = 1062;
inline constexpr int IDC_PN_EMAIL_MOD = 1063;
inline constexpr int IDC_PN_EMAIL_DOWN = 1064;
inline constexpr int IDC_PN_IMS = 1027;
inline constexpr int IDC_PN_IM_ADD = 1066;
inline constexpr int IDC_PN_IM_DEL = 1067;
inline constexpr int IDC_PN_IM_MOD = 1068;
inline constexpr int IDC_PN_IM_DOWN = 1069;
inline constexpr int IDC_PN_WEBSITE = 1020;
inline constexpr int IDC_PN_ADDRESS = 1011;
inline constexpr int IDC_PN_POSTCODE = 1012;

// Company name-card page.
inline constexpr int IDC_UN_NAME = 1007;
inline constexpr int IDC_UN_SHORT_NAME = 1113;
// Same number as IDC_PN_ALIAS, the alias field of the personal page.
inline constexpr int IDC_UN_ALIAS = 1006;
inline constexpr int IDC_UN_PARENT = 1112;
inline constexpr int IDC_UN_CONTACT = 1127;
inline constexpr int IDC_UN_CONTACT_PICK = 1270;
inline constexpr int IDC_UN_DEPARTMENT = 1221;
inline constexpr int IDC_UN_POSITION = 1222;
// Equal to IDC_PN_COPY_COMPANY; each copy button sits in its own page's dialog, where the number
// is unique.
inline constexpr int IDC_UN_COPY_CONTACT = 1152;
inline constexpr int IDC_UN_SERVICE_PHONE = 1126;
inline constexpr int IDC_UN_PHONE = 1114;
inline constexpr int IDC_UN_MOBILE = 1125;
inline constexpr int IDC_UN_FAX = 1115;
inline constexpr int IDC_UN_EMAILS = 1116;
inline constexpr int IDC_UN_EMAIL_ADD = 1120;
// Here delete has a higher number than modify, unlike the personal page's e-mail buttons, so code
// must go by these names and not by the order of the numbers.
inline constexpr int IDC_UN_EMAIL_DEL = 1122;
inline constexpr int IDC_UN_EMAIL_MOD = 1121;
inline constexpr int IDC_UN_EMAIL_DOWN = 1123;
inline constexpr int IDC_UN_IMS = 1260;
inline constexpr int IDC_UN_IM_ADD = 1256;
inline constexpr int IDC_UN_IM_DEL = 1257;
inline constexpr int IDC_UN_IM_MOD = 1258;
inline constexpr int IDC_UN_IM_DOWN = 1259;
inline constexpr int IDC_UN_WEBSITE = 1117;
inline constexpr int IDC_UN_ADDRESS = 1118;
inline constexpr int IDC_UN_POSTCODE = 1119;
