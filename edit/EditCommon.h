#pragma once
// Small helpers shared by the edit dialogs and pages: GBK-aware character
// tests, byte limits on edits and the texts of widgets as GBK.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

class CTextBox;
class QBoxLayout;
class QComboBox;
class QDialog;
class QEvent;
class QPushButton;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// True when a character of text (single bytes only, never the trail byte of a
// double-byte character) is one of set.
bool containsAnyChar(std::string_view text, std::string_view set);

// Cards store GBK bytes; a widget's own length limit counts characters.
// The limit stops typing and pasting that would grow a text past maxBytes
// (a multi-line box counts each line break as the CR LF it is stored as).
// A paste keeps the whole characters that fit, in the one undo step of the
// paste; a one-line box refuses a key that does not fit, a multi-line box
// keeps what fits of it. A text the program sets shows whole however long,
// and the user may always delete from it. A one-line box keeps its undo
// on: a change made without undo counts as the program's.
void limitGbkBytes(QLineEdit* edit, int maxBytes);
void limitGbkBytes(CTextBox* box, int maxBytes);
void limitGbkBytes(QComboBox* combo, int maxBytes);
// When a limit cuts a paste or refuses a key it says so in a note at the
// box: the limit in bytes and about how many Han characters that is. The
// note's text while it is up, else empty.
QString shownLimitNote(const QWidget* box);

// Sorts texts in the program's text order (pinyin for Han characters), the
// order of every sorted list the user reads.
void sortInTextOrder(std::vector<std::string>& items);

// True for a focus loss that leaves the box: a popup over it (its own menu)
// takes the focus for a while and gives it back, so checks of what was typed
// wait for the real move.
bool leavesTheBox(const QEvent* event);

std::string textOf(const QLineEdit* edit);
std::string textOf(const QPlainTextEdit* edit);
std::string textOf(const QComboBox* combo);
void setTextOf(QLineEdit* edit, std::string_view text);
void setTextOf(QPlainTextEdit* edit, std::string_view text);
// The box of a list field (phones, fax, web) shows the field as the lists
// do (shownFieldText). A box left as it showed gives the stored bytes back,
// whatever form they have; any other text is stored as typed.
void setListTextOf(QLineEdit* edit, std::string_view field);
void setListTextOf(QPlainTextEdit* edit, std::string_view field);
void takeListTextOf(const QLineEdit* edit, std::string& field);
void takeListTextOf(const QPlainTextEdit* edit, std::string& field);

// The OK / Cancel / Apply / Help row under a sheet's tabs, right-aligned:
// OK is the default button, Cancel rejects the sheet; the caller connects OK
// and Help. Apply starts disabled: no page marks itself changed.
struct SheetButtons {
    QPushButton* ok = nullptr;
    QPushButton* apply = nullptr;
    QPushButton* help = nullptr;
};
SheetButtons addSheetButtonRow(QDialog* sheet, QBoxLayout* layout);
// Puts the focus in the first control of container in Tab order that takes
// it, as a dialog or a sheet's page opens; false when none does.
bool focusFirstControl(QWidget* container);
// The OK / Cancel row at the foot of a small dialog: OK (with its own text) is
// the default button, Cancel rejects; the caller connects OK.
QPushButton* addOkCancelRow(QDialog* dialog, QBoxLayout* layout, const char* okText);
