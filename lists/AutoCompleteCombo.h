#pragma once
// A combo box whose edit field completes what the user types from the box's
// own items: the first item that begins with the typed text (ASCII letters
// ignoring case) fills the field with its own full text, the part not typed
// selected so that further typing replaces it. Backspace and Delete never
// complete. A box whose items are a search history does not complete: Enter
// there searches what was typed, and the history stays in the list.
#include <QComboBox>
#include <string>
#include <vector>

class CAutoCompleteCombo : public QComboBox {
    Q_OBJECT
public:
    enum class Completion { FromItems, None };
    explicit CAutoCompleteCombo(QWidget* parent = nullptr,
                                Completion completion = Completion::FromItems);

    void SetItems(const std::vector<std::string>& gbkItems);
    std::string Text() const;
    void SetText(std::string_view gbkText);
};

// Gives any editable combo box that completion (the name-card pages, the
// typed-input dialog and the lists' in-place combos share it).
void installAutoComplete(QComboBox* combo);
// The first item that begins with text, ASCII letters ignoring case; -1 for none.
int findCompletion(const QComboBox& combo, const QString& text);
