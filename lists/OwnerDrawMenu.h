#pragma once
// The popup menus of the list header and the cell editors: a QMenu whose
// items, once converted, are measured and drawn here rather than by the
// style. Each item gets a square image cell at its left, its text in the
// menu font (the default item in bold) with the part after a TAB
// right-aligned, disabled items embossed and separators etched. Menus never
// converted (the list box and report list menus) keep the style's own look.
#include "res/ImageList.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QSize>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QLineEdit;
class QPainter;
class QStyleOptionMenuItem;

class COwnerDrawMenu {
public:
    // The image cell's size until a toolbar sets it, and a separator's height.
    static constexpr int kImageSize = 20;
    static constexpr int kSeparatorHeight = 6;
    // Record codes: a separator, an item opening a submenu in the menu
    // itself, one opening a submenu deeper down; the longest record text in
    // bytes.
    static constexpr int kSeparatorCode = -3;
    static constexpr int kSubmenuCode = -4;
    static constexpr int kDeepSubmenuCode = -2;
    static constexpr size_t kMaxRecordText = 127;

    struct ItemRecord {
        int image = -1; // -1: no image; a separator carries its code
        int id = 0;     // command id, or kSeparatorCode
        std::string text;
    };

    // The colours, read at construction in this order.
    enum Colour {
        MenuText,
        HighlightText,
        ButtonFace,
        MenuGround,
        Highlight,
        ButtonHighlight,
        ButtonShadow,
        GrayText,
        ButtonFace2,
        ButtonHighlight2,
        ButtonShadow2,
        kColours
    };

    explicit COwnerDrawMenu(QWidget* owner = nullptr);
    ~COwnerDrawMenu();
    COwnerDrawMenu(const COwnerDrawMenu&) = delete;
    COwnerDrawMenu& operator=(const COwnerDrawMenu&) = delete;

    // id is the command the item sends; the action's objectName is the id.
    QAction* AppendItem(int id, std::string_view gbkText, bool enabled = true);
    void AppendSeparator();
    // An item opening a submenu, which is drawn here as well once converted.
    QMenu* AppendSubmenu(std::string_view gbkText);
    // The default item is drawn in bold.
    void SetDefaultItem(int id);

    // The images of the toolbar resource of that id and its bitmap of the
    // same id. The resources hold no toolbar for the menus, so the menus'
    // id finds none (false) and items stay imageless.
    bool LoadToolbar(int resourceId);
    // A toolbar resource's bytes (see LoadResToolbar) and its bitmap strip:
    // the images take the toolbar's size, 16 colours, RGB(192,192,192)
    // transparent and the button face behind; each command, in order, takes
    // the next image, a gap (0) none. False for a layout too short for its
    // count or a strip without an image.
    bool LoadToolbar(std::span<const uint8_t> toolbar, const QImage& bitmap);
    // Gives every item not yet drawn here a record and draws it from then on,
    // submenus first; a second call adds nothing.
    void ConvertToOwnerDraw();
    // Every command item, in submenus too, is enabled as the owner's routing
    // says; a command the owner does not handle (false) is grayed.
    void UpdateMenuState(const std::function<bool(int id)>& enabled);
    // The bold font made anew from the normal font (the replacement font
    // when set, else the menu font); true when made.
    bool CreateBoldFont();
    // The image drawn for a checked item without an image of its own.
    CImageList& CheckMarks() { return m_checkMarks; }

    // The measure and the drawing of one converted item.
    QSize MeasureItem(const ItemRecord& record) const;
    void DrawItem(QPainter& painter, const QStyleOptionMenuItem& option,
                  const ItemRecord& record) const;

    const ItemRecord& AddItemRecord(std::string_view gbkText, int idOrCode);
    int FindImage(int id) const;
    void MapToolbarId(int image, int id);
    // The record of an item, none before conversion.
    const ItemRecord* Record(const QAction* action) const;
    const QColor& colour(Colour which) const { return m_colours[which]; }
    const QFont& menuFont() const { return m_menuFont; }
    // The font items are measured and drawn in: the replacement font when
    // set, else the menu font.
    const QFont& normalFont() const { return m_replacementFont ? *m_replacementFont : m_menuFont; }
    const QFont& boldFont() const { return m_boldFont; }

    QAction* Item(int id) const;
    QMenu& menu() { return *m_menu; }
    // Shows the menu at a screen position; the chosen command, 0 for none.
    // Tracked with the left button only, a right click on an item chooses
    // nothing.
    int Track(QPoint globalPos, bool leftButtonOnly = false);

private:
    void DrawItemText(QPainter& painter, const QRect& rect, const QString& text,
                      const QColor& colour) const;
    bool convertMenu(QMenu& menu, int depth);
    void updateMenu(QMenu& menu, const std::function<bool(int id)>& enabled);
    QAction* findItem(const QMenu& menu, int id) const;

    std::unique_ptr<QMenu> m_menu;
    std::array<QColor, kColours> m_colours;
    QFont m_menuFont;
    std::optional<QFont> m_replacementFont; // nothing sets it
    QFont m_boldFont;
    QSize m_imageSize{kImageSize, kImageSize};
    CImageList m_images;
    QColor m_imageBackground;
    CImageList m_checkMarks; // nothing fills it
    std::vector<std::unique_ptr<ItemRecord>> m_records;
    std::unordered_map<const QAction*, const ItemRecord*> m_recordOf;
    std::vector<std::pair<int, int>> m_toolbarIds; // (image, command)
};

// The edit menu of the cell editors: "撤销&U", "剪切&T", "拷贝&C", "粘贴&P",
// converted and each enabled only when the editor can do it; and the command
// run on it.
void BuildEditMenu(COwnerDrawMenu& menu, const QLineEdit& edit);
bool EditCommandEnabled(const QLineEdit& edit, int id);
void RunEditCommand(QLineEdit& edit, int id);
