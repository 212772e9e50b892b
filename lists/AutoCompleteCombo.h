#pragma once
// A combo box whose edit field completes what the user types from the box's
// own items: the first item that begins with the typed text (ASCII letters
// ignoring case) fills the field, the part not typed selected so that
// further typing replaces it. Backspace and Delete never complete.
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
