#pragma once
// A combo box whose edit field completes what the user types from the box's
// own items: the first item that begins with the typed text (ASCII letters
// ignoring case) fills the field with its own full text, the part not typed
// selected so that further typing replaces it. Backspace and Delete never
// complete.
#include <QComboBox>
#include <string>
#include <vector>

class CAutoCompleteCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CAutoCompleteCombo(QWidget* parent = nullptr);

    void SetItems(const std::vector<std::string>& gbkItems);
    std::string Text() const;
    void SetText(std::string_view gbkText);
};

// Gives any editable combo box that completion (the name-card pages, the
// typed-input dialog and the lists' in-place combos share it).
void installAutoComplete(QComboBox* combo);
// The item equal to text (the same first, then ASCII letters ignoring case),
// else the first item that begins with text ignoring case; -1 for none.
int findCompletion(const QComboBox& combo, const QString& text);

// A combo box that takes only what a drop-down box of the desktop takes:
// typing, the arrow keys, F4 and Alt+Down, the mouse on its arrow. The wheel
// over it and Space on a drop-down list change nothing and open nothing.
void takeDesktopComboKeys(QComboBox* combo);

// A drop-down list whose list drops below its box, as on the desktop, not the
// style's menu over the chosen entry.
void dropListBelow(QComboBox* combo);
