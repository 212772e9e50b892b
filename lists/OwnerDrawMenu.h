#pragma once
// The popup menus of the list header, the cell editors and the list boxes:
// a QMenu built item by item, with each command's enabled state asked from
// the window that shows it. Texts keep their "&" mnemonics; a TAB puts the
// part after it right-aligned, as a shortcut column.
#include <QMenu>
#include <functional>
#include <string_view>

class QLineEdit;

class COwnerDrawMenu {
public:
    // The square image cell at each item's left, and a separator's height.
    static constexpr int kImageSize = 20;
    static constexpr int kSeparatorHeight = 6;

    explicit COwnerDrawMenu(QWidget* owner = nullptr);

    // id is the command the item sends; the action's objectName is the id.
    QAction* AppendItem(int id, std::string_view gbkText, bool enabled = true);
    void AppendSeparator();
    // The default item is drawn in bold.
    void SetDefaultItem(int id);
    // Every command item is enabled as the owner's routing says; a command
    // the owner does not handle (false) is grayed.
    void UpdateMenuState(const std::function<bool(int id)>& enabled);
    QAction* Item(int id) const;

    QMenu& menu() { return m_menu; }
    // Shows the menu at a screen position; the chosen command, 0 for none.
    int Track(QPoint globalPos);

private:
    QMenu m_menu;
};

// The edit menu of the cell editors: "撤销&U", "剪切&T", "拷贝&C", "粘贴&P",
// each enabled only when the editor can do it; and the command run on it.
void BuildEditMenu(COwnerDrawMenu& menu, const QLineEdit& edit);
void RunEditCommand(QLineEdit& edit, int id);
