#pragma once
// Resource ids of the text import wizard and its property list; the wizard's
// buttons are the standard ones.
#include "res/resource.h"

// The wizard sheet and its two pages.
inline constexpr int IDD_IMPORT_PERS_SHEET = 40071;
inline constexpr int IDD_IMPORT_SET_FILE = 238;
inline constexpr int IDD_IMPORT_SET_FIELD = 239;

// File page: the five formats, the separator, the file, its lines and the
// title-row option.
inline constexpr int IDC_IMPORT_CSV = 1000;
inline constexpr int IDC_IMPORT_TXT_COMMA = 1001;
inline constexpr int IDC_IMPORT_TXT_CUSTOM = 1002;
inline constexpr int IDC_IMPORT_TXT_TAB = 1003;
inline constexpr int IDC_IMPORT_TXT_BLANK = 1004;
inline constexpr int IDC_IMPORT_SEPARATOR = 1168;
inline constexpr int IDC_IMPORT_FILE_NAME = 1169;
inline constexpr int IDC_IMPORT_FILE_LINES = 1170;
inline constexpr int IDC_IMPORT_FIRST_ROW_TITLES = 1173;

// Field page: the mapping list and the column preview.
inline constexpr int IDC_IMPORT_FIELD_LIST = 1171;
inline constexpr int IDC_IMPORT_FIELD_PREVIEW = 1172;

// The property list's in-place editors.
inline constexpr int IDC_PROPERTY_COMBO = 712;
inline constexpr int IDC_PROPERTY_EDIT = 713;
inline constexpr int IDC_PROPERTY_BUTTON = 714;
