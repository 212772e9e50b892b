#pragma once
// Pieces both name-card pages build from: combo boxes seeded from the cards,
// control locking and tooltips by resource id.
#include <QString>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QComboBox;
class QWidget;

extern const std::vector<std::string> kDepartmentItems;
extern const std::vector<std::string> kPositionItems;
extern const std::vector<std::string> kTitleItems;
extern const std::vector<std::string> kParentCompanyItems;

// An editable combo box holding the built-in items in sorted order.
QComboBox* makeSortedCombo(QWidget* parent, int id, const std::vector<std::string>& items);
// Inserts text at the top when no item equals it ignoring case (empty: nothing).
void insertAtTopIfMissing(QComboBox* combo, std::string_view text);
// Shows text: selects the equal item, inserting it at the top when missing; an
// empty text empties the edit part.
void selectOrInsert(QComboBox* combo, std::string_view text);

// Disables buttons and combo boxes, makes edits read-only, by resource id.
void lockControls(QWidget* page, std::initializer_list<int> ids);
void setToolTips(QWidget* page, std::initializer_list<std::pair<int, const char*>> tips);
