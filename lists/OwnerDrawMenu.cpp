/*
 * Builds popup menus whose items COwnerDrawMenu measures and draws itself, over the style, keeping
 * a record per converted QAction. Items are appended as actions carrying command ids; LoadToolbar
 * maps toolbar images to ids; ConvertToOwnerDraw makes a record for each action, looking up its
 * image then, and installs OwnerDrawStyle on every OwnerDrawQMenu that gained a record. So the
 * order is: append, LoadToolbar, ConvertToOwnerDraw, UpdateMenuState, Track. While the menu shows,
 * OwnerDrawQMenu::initStyleOption stores the record of the item about to be sized or painted, and
 * the style reads it back to call MeasureItem or DrawItem. The free functions at the end build,
 * enable and run a line edit's undo, cut, copy and paste menu.
 */
#include "lists/OwnerDrawMenu.h"

#include "Pallix/src/GbkText.h"
#include "lists/GfxListIds.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "res/ResImages.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace {

// QMenu sets up an item's style option right before it measures or draws the
// item; the record of that item is what the style below works from.
class OwnerDrawQMenu : public QMenu {
public:
    // The owner must outlive the menu and its submenus; they are Qt children of m_menu, which the
    // owner's destructor resets first.
    OwnerDrawQMenu(const COwnerDrawMenu& owner, QWidget* parent) : QMenu(parent), m_owner(owner) {}

    const COwnerDrawMenu::ItemRecord* styledRecord() const { return m_styled; }
    void setLeftButtonOnly(bool leftOnly) { m_leftButtonOnly = leftOnly; }

    // QMenu widens every item by its widest text after a TAB; the measure
    // here already holds the whole text, so that width is given back.
    int shortcutColumn() const {
        // For "Save\tCtrl+S" and "Find\tCtrl+Shift+F", this is the advance of "Ctrl+Shift+F"; a
        // menu with no tabs gives 0.
        const QFontMetrics metrics(font());
        int widest = 0;
        for (const QAction* action : actions()) {
            const QString text = action->text();
            if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0)
                widest = std::max(widest, metrics.horizontalAdvance(text.mid(tab + 1)));
        }
        return widest;
    }

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
        QMenu::initStyleOption(option, action);
        // The record is null for an action that was not converted, and the style then falls back
        // to normal drawing. The pointer stays until the next item is set up, so it is only valid
        // right after this call.
        m_styled = m_owner.Record(action);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // With leftButtonOnly set, a release by any other button is eaten, so it chooses no item.
        if (m_leftButtonOnly && event->button() != Qt::LeftButton) {
            event->accept();
            return;
        }
        QMenu::mouseReleaseEvent(event);
    }
    // A drawn item gives the keyboard no text: the letter after its "&"
    // chooses it not.
    void keyPressEvent(QKeyEvent* event) override {
        const QString typed = event->text();
        // Only a single printable character is checked; arrows, Enter and Escape always reach
        // QMenu.
        if (typed.size() == 1 && typed.front().isPrint() && onlyDrawnItemsTake(typed.front())) {
            event->accept();
            return;
        }
        QMenu::keyPressEvent(event);
    }

private:
    // True only when at least one item has the typed letter as its mnemonic and every such item is
    // drawn; a single plain item with that letter hands the key to QMenu. Typing "c" matches
    // "拷贝&C", since the typed character is uppercased before comparing.
    bool onlyDrawnItemsTake(QChar typed) const {
        bool drawn = false;
        for (const QAction* action : actions()) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            if (action->isSeparator() || mnemonic.isEmpty() ||
                static_cast<int>(mnemonic[0].key()) != typed.toUpper().unicode())
                continue;
            if (!m_owner.Record(action))
                return false;
            drawn = true;
        }
        return drawn;
    }

    const COwnerDrawMenu& m_owner;
    // Mutable because initStyleOption, which sets it, is const.
    mutable const COwnerDrawMenu::ItemRecord* m_styled = nullptr;
    bool m_leftButtonOnly = false;
};

// Over a copy of the program's style, so a skin change never takes it away:
// converted items are measured and drawn by their menu; the panel is the
// menu colour inside a raised edge, the items touch it.
class OwnerDrawStyle : public QProxyStyle {
public:
    // A fresh instance of the application style, made from its name, becomes the proxy's own base,
    // which QProxyStyle owns.
    OwnerDrawStyle(const COwnerDrawMenu& owner, const OwnerDrawQMenu& menu)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), m_owner(owner),
          m_menu(menu) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const COwnerDrawMenu::ItemRecord* record = m_menu.styledRecord();
        // Anything that is not an item of this menu with a record is sized by the base style.
        if (type != CT_MenuItem || widget != &m_menu || !record)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        QSize measured = m_owner.MeasureItem(*record);
        // QMenu later adds the shortcut column's width to every item, so it is taken off here:
        // with a measure of 150 and a column of 40, 110 is returned and QMenu restores 150. A
        // separator has no text and is not reduced.
        if (record->id != COwnerDrawMenu::kSeparatorCode)
            measured.rwidth() -= m_menu.shortcutColumn();
        return measured;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const COwnerDrawMenu::ItemRecord* record = m_menu.styledRecord();
        if (element == CE_MenuItem && widget == &m_menu && item && record) {
            m_owner.DrawItem(*painter, *item, *record);
            return;
        }
        // The strip below the last item gets the same menu colour as the items and the panel.
        if (element == CE_MenuEmptyArea && widget == &m_menu) {
            painter->fillRect(option->rect, m_owner.colour(COwnerDrawMenu::MenuGround));
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (widget == &m_menu && element == PE_PanelMenu) {
            painter->fillRect(option->rect, m_owner.colour(COwnerDrawMenu::MenuGround));
            return;
        }
        if (widget == &m_menu && element == PE_FrameMenu) {
            // Button face and highlight outside, shadow and dark shadow below
            // and right, then one pixel of the menu colour.
            const QRect r = option->rect;
            painter->save();
            painter->setPen(m_owner.colour(COwnerDrawMenu::ButtonFace));
            painter->drawLine(r.topLeft(), r.topRight());
            painter->drawLine(r.topLeft(), r.bottomLeft());
            painter->setPen(option->palette.color(QPalette::Shadow));
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            painter->drawLine(r.topRight(), r.bottomRight());
            const QRect inner = r.adjusted(1, 1, -1, -1);
            painter->setPen(m_owner.colour(COwnerDrawMenu::ButtonHighlight));
            painter->drawLine(inner.topLeft(), inner.topRight());
            painter->drawLine(inner.topLeft(), inner.bottomLeft());
            painter->setPen(m_owner.colour(COwnerDrawMenu::ButtonShadow));
            painter->drawLine(inner.bottomLeft(), inner.bottomRight());
            painter->drawLine(inner.topRight(), inner.bottomRight());
            painter->setPen(m_owner.colour(COwnerDrawMenu::MenuGround));
            // drawRect's one-pixel outline reaches one pixel past the rectangle's right and
            // bottom, hence -2 there; the ring lies just inside the inner edge lines, making up
            // the three pixels of panel width.
            painter->drawRect(inner.adjusted(1, 1, -2, -2));
            painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (widget == &m_menu) {
            switch (metric) {
            // Three pixels for the two edge lines and the ring drawn in PE_FrameMenu; zero margins
            // let the items touch the frame.
            case PM_MenuPanelWidth: return 3;
            case PM_MenuHMargin:
            case PM_MenuVMargin: return 0;
            default: break;
            }
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // A grayed item is highlighted under the pointer like any other; its
        // text then takes the menu colour.
        if (hint == SH_Menu_AllowActiveAndDisabled && widget == &m_menu)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    const COwnerDrawMenu& m_owner;
    const OwnerDrawQMenu& m_menu;
};

} // namespace

COwnerDrawMenu::COwnerDrawMenu(QWidget* owner)
    : m_menu(std::make_unique<OwnerDrawQMenu>(*this, owner)) {
    // The palette is read for the menu widget once, at construction.
    const QPalette palette = QApplication::palette(m_menu.get());
    m_colours = {palette.color(QPalette::WindowText),
                 palette.color(QPalette::HighlightedText),
                 palette.color(QPalette::Button),
                 palette.color(QPalette::Window),
                 palette.color(QPalette::Highlight),
                 palette.color(QPalette::Light),
                 palette.color(QPalette::Dark),
                 palette.color(QPalette::Disabled, QPalette::WindowText),
                 palette.color(QPalette::Button),
                 palette.color(QPalette::Light),
                 palette.color(QPalette::Dark)};
    // The font QApplication holds for QMenu; CreateBoldFont derives the default item's bold font
    // from normalFont.
    m_menuFont = QApplication::font("QMenu");
    CreateBoldFont();
}

bool COwnerDrawMenu::CreateBoldFont() {
    m_boldFont = normalFont();
    m_boldFont.setWeight(QFont::Bold);
    return true;
}

COwnerDrawMenu::~COwnerDrawMenu() {
    // The menu and its style ask for records until they go.
    m_menu.reset();
}

// The id goes both into the resource id and into the action's data. convertMenu, updateMenu,
// findItem and Track read it back from the data, and items with id 0 are left alone by all of
// them.
QAction* COwnerDrawMenu::AppendItem(int id, std::string_view gbkText, bool enabled) {
    QAction* action = m_menu->addAction(toQString(gbkText));
    setResourceId(action, id);
    action->setData(id);
    action->setEnabled(enabled);
    return action;
}

void COwnerDrawMenu::AppendSeparator() {
    m_menu->addSeparator();
}

QMenu* COwnerDrawMenu::AppendSubmenu(std::string_view gbkText) {
    // An OwnerDrawQMenu child of the main menu, so convertMenu can style it and Qt deletes it
    // along with m_menu.
    auto* submenu = new OwnerDrawQMenu(*this, m_menu.get());
    submenu->setTitle(toQString(gbkText));
    m_menu->addMenu(submenu);
    return submenu;
}

void COwnerDrawMenu::SetDefaultItem(int id) {
    // Item searches the submenus too; an unknown id gives null, which leaves the menu with no
    // default action.
    m_menu->setDefaultAction(Item(id));
}

bool COwnerDrawMenu::LoadToolbar(int resourceId) {
    const QByteArray toolbar = LoadResToolbar(resourceId);
    // A missing or empty toolbar resource fails before any bitmap is loaded.
    if (toolbar.isEmpty())
        return false;
    return LoadToolbar(std::span(reinterpret_cast<const uint8_t*>(toolbar.constData()),
                                 static_cast<size_t>(toolbar.size())),
                       LoadResBitmap(resourceId));
}

bool COwnerDrawMenu::LoadToolbar(std::span<const uint8_t> toolbar, const QImage& bitmap) {
    // The toolbar is read as little-endian 16-bit words: words 1 and 2 give the image size, word 3
    // the item count, and the command ids follow from word 4; word 0 is not read. A count of 5
    // needs 8 + 10 = 18 bytes.
    auto word = [&](size_t i) { return int(toolbar[2 * i]) | int(toolbar[2 * i + 1]) << 8; };
    if (toolbar.size() < 8)
        return false;
    const QSize imageSize(word(1), word(2));
    const int count = word(3);
    if (toolbar.size() < 8 + 2 * size_t(count) || imageSize.isEmpty() || bitmap.isNull())
        return false;
    // The images hold 16 colours, those of the standard palette.
    static const QList<QRgb> kColours = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    // Pixels are forced onto the 16 palette colours with dithering off, then turned back to RGB32
    // for the image list, so the mask colour given below matches exactly.
    const QImage reduced = bitmap.convertToFormat(QImage::Format_RGB32)
                               .convertToFormat(QImage::Format_Indexed8, kColours,
                                                Qt::ThresholdDither | Qt::AvoidDither)
                               .convertToFormat(QImage::Format_RGB32);
    CImageList images;
    if (!CreateImageListFromBitmap(images, reduced, qRgb(192, 192, 192), imageSize.width()))
        return false;
    // Room for as many images as the toolbar has items, no more.
    while (images.count() > count)
        images.images.removeLast();
    m_imageSize = imageSize;
    m_images = std::move(images);
    // DrawItem fills this colour behind enabled images, where they are transparent.
    m_imageBackground = colour(ButtonFace);
    int image = 0;
    // An id of 0 takes no image, so ids {10, 0, 11} map image 0 to 10 and image 1 to 11.
    for (int i = 0; i < count; ++i) {
        if (const int id = word(4 + size_t(i)); id != 0)
            MapToolbarId(image++, id);
    }
    return true;
}

void COwnerDrawMenu::ConvertToOwnerDraw() {
    // Depth 0 is the menu itself: only its submenu entries get kSubmenuCode, while deeper ones get
    // kDeepSubmenuCode.
    convertMenu(*m_menu, 0);
}

bool COwnerDrawMenu::convertMenu(QMenu& menu, int depth) {
    const QList<QAction*> actions = menu.actions();
    bool converted = false;
    // Actions already recorded are skipped, so converting twice adds no records. A submenu's entry
    // gets its record after its own items are converted, even when none of them was converted.
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        QAction* action = actions[i];
        if (QMenu* submenu = action->menu()) {
            convertMenu(*submenu, depth + 1);
            if (!m_recordOf.count(action)) {
                m_recordOf[action] = &AddItemRecord(fromQString(action->text()),
                                                    depth == 0 ? kSubmenuCode : kDeepSubmenuCode);
                converted = true;
            }
            continue;
        }
        if (m_recordOf.count(action))
            continue;
        // A non-separator action with no id data reads as 0 and, like -1, stays an ordinary item
        // drawn by the style.
        const int id = action->isSeparator() ? kSeparatorCode : action->data().toInt();
        if (id == 0 || id == -1)
            continue;
        m_recordOf[action] =
            &AddItemRecord(action->isSeparator() ? std::string() : fromQString(action->text()), id);
        converted = true;
    }
    auto* drawn = dynamic_cast<OwnerDrawQMenu*>(&menu);
    // The style goes only on an OwnerDrawQMenu that gained a record and lacks one already; a plain
    // QMenu keeps its usual look.
    if (converted && drawn && !dynamic_cast<OwnerDrawStyle*>(menu.style())) {
        auto* style = new OwnerDrawStyle(*this, *drawn);
        // setStyle does not take ownership; parenting the style to the menu deletes it with the
        // menu.
        style->setParent(drawn);
        drawn->setStyle(style);
    }
    return converted;
}

void COwnerDrawMenu::UpdateMenuState(const std::function<bool(int id)>& enabled) {
    updateMenu(*m_menu, enabled);
}

// Only non-separator actions with a nonzero id are asked; submenu entries keep their state.
void COwnerDrawMenu::updateMenu(QMenu& menu, const std::function<bool(int id)>& enabled) {
    const QList<QAction*> actions = menu.actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        QAction* action = actions[i];
        if (QMenu* submenu = action->menu())
            updateMenu(*submenu, enabled);
        else if (!action->isSeparator() && action->data().toInt() != 0)
            action->setEnabled(enabled(action->data().toInt()));
    }
}

// A separator is 10 wide and an empty-text record 100 wide. Example with an average width of 6,
// giving tab stops every 48: "Copy" (30) moves to 48 at the tab, then "Ctrl+C" (40) gives 88. With
// a 16x15 image and a font height of 17, height = max(20, 17) = 20, and width = 88 + 17 + 20 =
// 125; the last term matches DrawItem's square image cell.
QSize COwnerDrawMenu::MeasureItem(const ItemRecord& record) const {
    if (record.id == kSeparatorCode)
        return {10, kSeparatorHeight};
    if (record.text.empty())
        return {100, m_imageSize.height() + 5};
    // The normal font even for the bold default item; "&" counts as a
    // character. A command's text is one line with tabs at every eight
    // average character widths, a submenu's one centred line.
    const QFontMetrics metrics(normalFont());
    const int stop = 8 * metrics.averageCharWidth();
    const QString text = toQString(record.text);
    const QStringList parts =
        record.id == kSubmenuCode ? QStringList{text} : text.split(QLatin1Char('\t'));
    int textWidth = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            textWidth = (textWidth / stop + 1) * stop;
        textWidth += metrics.horizontalAdvance(parts[i]);
    }
    const int height = std::max(m_imageSize.height() + 5, metrics.height());
    return {textWidth + 17 + std::max(m_imageSize.width(), height), height};
}

void COwnerDrawMenu::DrawItemText(QPainter& painter, const QRect& rect, const QString& text,
                                  const QColor& colour) const {
    painter.setPen(colour);
    constexpr int flags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignTop;
    // Only the first tab splits the text; later tabs stay in the right-aligned part, which lands
    // at the text rectangle's right edge.
    if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
        painter.drawText(rect, flags | Qt::AlignLeft, text.left(tab));
        painter.drawText(rect, flags | Qt::AlignRight, text.mid(tab + 1));
    } else {
        painter.drawText(rect, flags | Qt::AlignLeft | Qt::TextExpandTabs, text);
    }
}

void COwnerDrawMenu::DrawItem(QPainter& painter, const QStyleOptionMenuItem& option,
                              const ItemRecord& record) const {
    // A command row has a square image cell as wide as the row is high at its left, and a text
    // area starting two pixels past that cell.
    const QRect& r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool disabled = !(option.state & QStyle::State_Enabled);
    const bool checked = option.checkType != QStyleOptionMenuItem::NotCheckable && option.checked;
    painter.save();
    painter.setFont(option.menuItemType == QStyleOptionMenuItem::DefaultItem ? m_boldFont
                                                                             : normalFont());
    if (record.id == kSeparatorCode) {
        painter.fillRect(r, colour(MenuGround));
        painter.setPen(colour(ButtonShadow));
        painter.drawLine(r.left() + 2, r.top() + 2, r.right() - 2, r.top() + 2);
        painter.setPen(colour(ButtonHighlight));
        painter.drawLine(r.left() + 2, r.top() + 3, r.right() - 2, r.top() + 3);
        painter.restore();
        return;
    }
    if (record.id == kSubmenuCode) {
        // An item of the menu itself that opens a submenu: its text centred
        // on the menu colour, pressed in while selected.
        painter.fillRect(r, colour(MenuGround));
        if (selected && !disabled) {
            const QRect& frame = r;
            painter.setPen(colour(ButtonShadow));
            painter.drawLine(frame.topLeft(), frame.topRight());
            painter.drawLine(frame.topLeft(), frame.bottomLeft());
            painter.setPen(colour(ButtonHighlight));
            painter.drawLine(frame.bottomLeft(), frame.bottomRight());
            painter.drawLine(frame.topRight(), frame.bottomRight());
        }
        painter.setPen(colour(disabled ? GrayText : MenuText));
        painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                         toQString(record.text));
        painter.restore();
        return;
    }
    const bool hasImage = record.image >= 0 && record.image < m_images.count();
    const QRect cell(r.left(), r.top(), r.height(), r.height());
    const QRect textArea(QPoint(cell.right() + 2, r.top()), r.bottomRight());
    // With an image or a check mark, the highlight covers only the text area and leaves the cell
    // to its frame; otherwise it covers the whole row.
    painter.fillRect(hasImage || checked ? textArea : r, colour(selected ? Highlight : MenuGround));
    if (hasImage) {
        const QRect& frame = cell;
        // A selected enabled image is raised (light top and left, shadow bottom and right), the
        // reverse of the pressed-in submenu entry above.
        if (selected && !disabled) {
            painter.setPen(colour(ButtonHighlight));
            painter.drawLine(frame.topLeft(), frame.topRight());
            painter.drawLine(frame.topLeft(), frame.bottomLeft());
            painter.setPen(colour(ButtonShadow));
            painter.drawLine(frame.bottomLeft(), frame.bottomRight());
            painter.drawLine(frame.topRight(), frame.bottomRight());
        } else {
            painter.setPen(colour(MenuGround));
            painter.drawRect(frame);
        }
        const QImage& image = m_images.images[record.image];
        const QPoint at(cell.left() + (cell.width() - image.width()) / 2,
                        cell.top() + (cell.height() - image.height()) / 2);
        QPixmap pixmap = QPixmap::fromImage(image);
        // A disabled image is grayed by the application style and gets no background fill.
        if (disabled) {
            pixmap = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
        } else if (m_imageBackground.isValid()) {
            // The image list's background shows where the image is transparent.
            painter.fillRect(QRect(at, image.size()), m_imageBackground);
        }
        painter.drawPixmap(at, pixmap);
    } else if (checked && m_checkMarks.count() > 0) {
        const QImage& mark = m_checkMarks.images[0];
        painter.drawImage(QPoint(cell.left() + (cell.width() - mark.width()) / 2,
                                 cell.top() + (cell.height() - mark.height()) / 2 - 2),
                          mark);
    }
    // The text stops 15 pixels short of the right edge and is centred vertically by the font's
    // height.
    QRect textRect = textArea.adjusted(2, 0, -15, 0);
    textRect.setTop(textRect.top() + (textArea.height() - painter.fontMetrics().height()) / 2);
    const QString text = toQString(record.text);
    if (!disabled) {
        DrawItemText(painter, textRect, text, colour(selected ? HighlightText : MenuText));
    } else if (selected) {
        DrawItemText(painter, textRect, text, colour(MenuGround));
    } else {
        // Embossed: a highlight copy one pixel in, the gray text over it.
        DrawItemText(painter, textRect.adjusted(1, 1, -1, -1), text, colour(ButtonHighlight));
        DrawItemText(painter, textRect, text, colour(GrayText));
    }
    painter.restore();
}

const COwnerDrawMenu::ItemRecord& COwnerDrawMenu::AddItemRecord(std::string_view gbkText,
                                                                int idOrCode) {
    auto record = std::make_unique<ItemRecord>();
    // A command id looks up its toolbar image here, which is why LoadToolbar must come first. A
    // negative code is kept as the image, and DrawItem's range check treats it as no image.
    record->image = idOrCode >= 0 ? FindImage(idOrCode) : idOrCode;
    record->id = idOrCode;
    record->text = std::string(gbk::safePrefix(gbkText, kMaxRecordText));
    // Records are held by unique_ptr, so the pointers in m_recordOf stay valid as the vector
    // grows.
    m_records.push_back(std::move(record));
    return *m_records.back();
}

int COwnerDrawMenu::FindImage(int id) const {
    // A linear search: the first image mapped to the id wins, and -1 means none.
    for (const auto& [image, command] : m_toolbarIds) {
        if (command == id)
            return image;
    }
    return -1;
}

void COwnerDrawMenu::MapToolbarId(int image, int id) {
    m_toolbarIds.emplace_back(image, id);
}

const COwnerDrawMenu::ItemRecord* COwnerDrawMenu::Record(const QAction* action) const {
    const auto found = m_recordOf.find(action);
    return found == m_recordOf.end() ? nullptr : found->second;
}

QAction* COwnerDrawMenu::Item(int id) const {
    return findItem(*m_menu, id);
}

QAction* COwnerDrawMenu::findItem(const QMenu& menu, int id) const {
    for (QAction* action : menu.actions()) {
        if (QMenu* submenu = action->menu()) {
            if (QAction* found = findItem(*submenu, id))
                return found;
        } else if (!action->isSeparator() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

int COwnerDrawMenu::Track(QPoint globalPos, bool leftButtonOnly) {
    // The flag is set on the top menu only; its submenus keep their own setting.
    static_cast<OwnerDrawQMenu&>(*m_menu).setLeftButtonOnly(leftButtonOnly);
    QAction* chosen = m_menu->exec(globalPos);
    // Escape or a click outside the menu returns 0, like an item without an id.
    return chosen ? chosen->data().toInt() : 0;
}

bool EditCommandEnabled(const QLineEdit& edit, int id) {
    const bool selection = edit.hasSelectedText();
    switch (id) {
    case gfxids::kEditUndo: return edit.isUndoAvailable();
    case gfxids::kEditCut: return selection && !edit.isReadOnly();
    case gfxids::kEditCopy: return selection;
    case gfxids::kEditPaste: {
        const QClipboard* clipboard = QApplication::clipboard();
        // Paste needs a writable edit and non-empty clipboard text; ids not listed are disabled.
        return !edit.isReadOnly() && clipboard && !clipboard->text().isEmpty();
    }
    default: return false;
    }
}

void BuildEditMenu(COwnerDrawMenu& menu, const QLineEdit& edit) {
    menu.AppendItem(gfxids::kEditUndo, "撤销&U");
    menu.AppendSeparator();
    menu.AppendItem(gfxids::kEditCut, "剪切&T");
    menu.AppendItem(gfxids::kEditCopy, "拷贝&C");
    menu.AppendItem(gfxids::kEditPaste, "粘贴&P");
    // The toolbar loads before conversion so that the records find their images, and the enabled
    // state is read from the edit as it is now.
    menu.LoadToolbar(gfxids::kMenuImages);
    menu.ConvertToOwnerDraw();
    menu.UpdateMenuState([&edit](int id) { return EditCommandEnabled(edit, id); });
}

void RunEditCommand(QLineEdit& edit, int id) {
    // Any other id, including the 0 that Track returns when nothing is chosen, does nothing.
    switch (id) {
    case gfxids::kEditUndo: edit.undo(); break;
    case gfxids::kEditCut: edit.cut(); break;
    case gfxids::kEditCopy: edit.copy(); break;
    case gfxids::kEditPaste: edit.paste(); break;
    default: break;
    }
}
