#pragma once
// Command, dialog and control ids of the general list control, its column
// dialogs and the small shared controls. They are the list's own: the header
// and editor menus send them back to the control that showed the menu. The
// framework's edit commands and buttons come from the program's own tables.
#include "res/resource.h"

namespace gfxids {

// Header menu.
inline constexpr int kColumnOrder = 110;
inline constexpr int kColumnFormat = 111;
inline constexpr int kSortAscending = 112;
inline constexpr int kSortDescending = 113;
// The toolbar whose images the header and editor menus would show.
inline constexpr int kMenuImages = 109;
// The in-place editor window.
inline constexpr int kCellEditor = 114;
// Report list menu.
inline constexpr int kCopyCell = 121;
inline constexpr int kEditCopy = ID_EDIT_COPY;
// Editor menu.
inline constexpr int kEditUndo = ID_EDIT_UNDO;
inline constexpr int kEditCut = ID_EDIT_CUT;
inline constexpr int kEditPaste = ID_EDIT_PASTE;
// List box menu.
inline constexpr int kListCopy = 33055;
inline constexpr int kListSelectAll = 33056;
inline constexpr int kListSelectNone = 33057;

// Column order dialog.
inline constexpr int kOrderDialog = 102;
inline constexpr int kShownList = 1009;
inline constexpr int kAddButton = 1010;
inline constexpr int kRemoveButton = 1011;
inline constexpr int kUpButton = 1012;
inline constexpr int kDownButton = 1013;
inline constexpr int kHiddenList = 1014;

// Column format dialog (its list of shown columns is kShownList).
inline constexpr int kFormatDialog = 103;
inline constexpr int kFormatCombo = 1015;
inline constexpr int kNameEdit = 1016;
inline constexpr int kLabel2Edit = 1017;
inline constexpr int kWidthEdit = 1018;
inline constexpr int kAlignRight = 1019;
inline constexpr int kAlignCentre = 1020;
inline constexpr int kAlignLeft = 1021;
inline constexpr int kEditorKind = 1022;

inline constexpr int kOk = IDOK;
inline constexpr int kCancel = IDCANCEL;

} // namespace gfxids
