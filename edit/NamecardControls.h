#pragma once
// Control builders shared by the two name-card pages.
#include "edit/ValueListEditor.h"

#include <array>
#include <span>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace namecard {

QPushButton* button(QWidget* parent, int id, const char* text);
// The narrow buttons beside a record list ("+", "-", "改", "V" ...), one
// under the other with their tips; out receives them in order.
struct ListButton {
    int id;
    const char* text;
    const char* tip;
};
QVBoxLayout* buttonColumn(QWidget* parent, std::span<const ListButton> listButtons,
                          std::span<QPushButton*> out);
QLineEdit* lineEdit(QWidget* parent, int id, int maxBytes);
// A read-only box with its narrow "选" button beside it, in one row.
QHBoxLayout* pickRow(QWidget* parent, int editId, int buttonId, QLineEdit*& edit,
                     QPushButton*& pick);
QPlainTextEdit* textEdit(QWidget* parent, int id, int maxBytes);
QLabel* label(QWidget* parent, const char* text);
// A list box with its four buttons beside it, in one row of the grid.
CValueListEditor* listWithButtons(QWidget* page, QGridLayout* grid, int row, const char* caption,
                                  int listId, std::array<int, 4> buttonIds,
                                  const ValueListTexts& texts, const EditContext& context,
                                  const int& mode);

extern const ValueListTexts kEmailTexts;
extern const ValueListTexts kImTexts;

} // namespace namecard
