#pragma once
// Pieces both name-card pages build from: combo boxes seeded from the cards,
// control locking and tooltips by resource id.
#include <QString>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

class CEditPage;
class CValueListEditor;
class QComboBox;
class QWidget;

extern const std::vector<std::string> kDepartmentItems;
extern const std::vector<std::string> kPositionItems;
extern const std::vector<std::string> kTitleItems;
extern const std::vector<std::string> kParentCompanyItems;

// An editable combo box holding the built-in items in sorted order.
QComboBox* makeSortedCombo(QWidget* parent, int id, const std::vector<std::string>& items);
// Seeds a box from the texts of every card, in card order: each text no item
// equals ignoring case goes to the top, a later one above an earlier one. Each
// distinct text is compared and converted once and the box takes them all
// at once, so that ten thousand cards fill a box in milliseconds.
class ComboSeed {
public:
    explicit ComboSeed(QComboBox* combo);
    void add(std::string_view text);
    // Puts the texts gathered into the box.
    void apply();

private:
    QComboBox* m_combo;
    std::unordered_set<std::string> m_folded; // what the box holds, ASCII case folded
    std::vector<std::string> m_added;
};
// Shows text: selects the equal item, inserting it at the top when missing; an
// empty text empties the edit part.
void selectOrInsert(QComboBox* combo, std::string_view text);
// The page's own value when the page opens: the equal item selected, or the
// value inserted at the top and selected; an empty value too, which gives the
// list an empty choice at the top.
void selectOwnValue(QComboBox* combo, std::string_view text);

// Disables buttons and combo boxes, makes edits read-only, by resource id.
void lockControls(QWidget* page, std::initializer_list<int> ids);
void setToolTips(QWidget* page, std::initializer_list<std::pair<int, const char*>> tips);

// "Copy from the other card": how one field of the card named on the page
// reaches the page.
enum class CopyHow {
    Replace,      // the page's field takes the other card's text
    AddNumbers,   // the other phone text appended, unless the page's text holds it
    MergeList,    // each item the page's list lacks is appended
    MergeNumbers, // each number of a phone text that the page's list lacks
    SelectCombo,  // the combo box shows the text, inserted when missing
};
struct CardCopyRule {
    int target; // field of the page's card
    int source; // field of the other card
    CopyHow how;
};
// The controls that show the list and combo fields of a page.
struct CardCopyControls {
    std::function<CValueListEditor*(int field)> list;
    std::function<QComboBox*(int field)> combo;
};
// Applies the rules in order; source gives the other card's fields.
void copyFromOtherCard(CEditPage& page, std::span<const CardCopyRule> rules,
                       const std::function<std::string(int field)>& source,
                       const CardCopyControls& controls);
