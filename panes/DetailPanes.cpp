/*
 * Builds the detail panes that show one card's attributes, dates, attachments, contact records and
 * relations. CDetailPane makes grids with clamped column widths over a QStandardItemModel, appends
 * rows, shows the row count in the corner, and builds popup menus whose commands, like the grid
 * events, arrive through the virtual onCommand. Each ShowCard clears its grids and refills them
 * from the card, and a null card leaves them empty. Folders, card lists and callbacks come from
 * the PaneHost. When none is set, host() gives an empty one, so each member is tested before use.
 */
#include "panes/DetailPanes.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/ValueList.h"
#include "panes/AttachmentOpen.h"
#include "panes/DetailRows.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextBox.h"

#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <algorithm>

namespace {

// The width of each grid's left header column; the value grid hides its left header.
constexpr int kLeftHeaderWidth = 40;
constexpr int kRightHeaderWidth = 14;

// A static empty host. host() can then always return a reference, and unset members read as empty.
const PaneHost& noHost() {
    static const PaneHost none;
    return none;
}

// The sections keep to their minimum and maximum widths when the user drags.
void clampSections(QHeaderView* header, std::vector<std::pair<int, int>> limits) {
    // A maximum of 0 means no upper limit. Example: with limits (50, 100), a drag to 30 snaps back
    // to 50 and a drag to 140 to 100. The resize this triggers emits the signal again with a size
    // inside the limits, so it stops there.
    QObject::connect(header, &QHeaderView::sectionResized, header,
                     [header, limits](int logical, int, int size) {
                         // Resizes of sections outside the given columns are left alone.
                         if (logical < 0 || static_cast<size_t>(logical) >= limits.size())
                             return;
                         auto [lo, hi] = limits[static_cast<size_t>(logical)];
                         int wanted = std::max(size, lo);
                         if (hi > 0)
                             wanted = std::min(wanted, hi);
                         if (wanted != size)
                             header->resizeSection(logical, wanted);
                     });
}

} // namespace

// ---------------------------------------------------------------- base

CDetailPane::CDetailPane(int resourceId, QWidget* parent) : QWidget(parent) {
    setResourceId(this, resourceId);
}

const PaneHost& CDetailPane::host() const {
    return m_host ? *m_host : noHost();
}

// Creates a grid of the given columns, with each column's starting width and drag limits. The
// grid's events are routed to onCommand by id. The model's parent is the grid, so both are
// destroyed together.
template <class Grid>
Grid* CDetailPane::makeGrid(const char* name, std::initializer_list<Column> columns,
                            const char* tip) {
    auto* grid = new Grid(this);
    grid->setObjectName(QString::fromLatin1(name));
    auto* model = new QStandardItemModel(0, static_cast<int>(columns.size()), grid);
    std::vector<std::pair<int, int>> limits;
    int c = 0;
    for (const Column& col : columns) {
        model->setHorizontalHeaderItem(c++, new QStandardItem(toQString(col.title)));
        limits.emplace_back(col.minimum, col.maximum);
    }
    grid->setModel(model);
    // Every column keeps its own width; the grid scrolls past the last one.
    grid->horizontalHeader()->setStretchLastSection(false);
    c = 0;
    for (const Column& col : columns)
        grid->horizontalHeader()->resizeSection(c++, col.width);
    // The limits are moved into the resize handler, which keeps them for as long as the header
    // lives.
    clampSections(grid->horizontalHeader(), std::move(limits));
    grid->verticalHeader()->setFixedWidth(kLeftHeaderWidth);
    grid->SetRightHeaderWidth(kRightHeaderWidth);
    grid->setWordWrap(false);
    grid->setToolTip(toQString(tip));
    connect(grid, &CGridWndBase::gridEvent, this, [this](int id) { onCommand(id); });
    return grid;
}

void CDetailPane::placeGrid(CGridWndBase* grid, const QRect& rect) {
    grid->setGeometry(rect);
}

// The static_cast holds only for grids made by makeGrid, whose model is a QStandardItemModel.
QStandardItemModel* CDetailPane::modelOf(const CGridWndBase* grid) {
    return static_cast<QStandardItemModel*>(grid->model());
}

void CDetailPane::clearRows(CGridWndBase* grid) {
    QStandardItemModel* m = modelOf(grid);
    m->removeRows(0, m->rowCount());
}

// Each cell shows only shownCellPart of its text. When that part is shorter, the whole bytes are
// kept under the FullText role, so nothing is lost from the cell. The blank vertical header item
// replaces the default row number.
void CDetailPane::addRow(CGridWndBase* grid, std::initializer_list<std::string_view> cells) {
    QStandardItemModel* m = modelOf(grid);
    QList<QStandardItem*> items;
    for (std::string_view text : cells) {
        auto* item = new QStandardItem(toCellQString(text));
        if (shownCellPart(text).size() < text.size())
            item->setData(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                          gridrole::FullText);
        item->setEditable(false);
        items.append(item);
    }
    m->appendRow(items);
    m->setVerticalHeaderItem(m->rowCount() - 1, new QStandardItem(QString()));
}

// Example: a grid with 3 rows shows "(3)" in its corner.
void CDetailPane::showCount(CGridWndBase* grid) {
    grid->SetCornerText(QStringLiteral("(%1)").arg(grid->model()->rowCount()));
}

// An id of 0 adds a separator. Each command is queued, so it runs after exec has returned and the
// menu has closed, not from inside the menu's own event handling.
std::unique_ptr<QMenu>
CDetailPane::popup(std::initializer_list<std::pair<int, const char*>> items) {
    auto menu = std::make_unique<QMenu>(this);
    for (auto [id, text] : items) {
        if (id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(toQString(text));
        setResourceId(a, id);
        // The command runs after the menu has closed, as a posted command would.
        connect(a, &QAction::triggered, this, [this, id = id] {
            QMetaObject::invokeMethod(
                this, [this, id] { onCommand(id); }, Qt::QueuedConnection);
        });
    }
    return menu;
}

void CDetailPane::runMenu(std::unique_ptr<QMenu> menu) {
    // exec blocks until the menu closes. The menu is destroyed when the unique_ptr leaves this
    // function, before any queued command runs.
    menu->exec(QCursor::pos());
}

// warning picks the warning icon; the caption is the same as for every other notice here.
void CDetailPane::tell(const std::string& text, bool warning) {
    showMessageBox(text, "提示", warning ? msgbox::Icon::Warning : msgbox::Icon::None,
                   msgbox::Buttons::Ok, 0, this);
}

// ---------------------------------------------------------------- details

CDetailInfoPane::CDetailInfoPane(int resourceId, int page, QWidget* parent)
    : CDetailPane(resourceId, parent), m_page(page) {
    // Attribute grid on the left: a number, the label and the value. SelectAttribute reads the
    // label and value back from columns 1 and 2.
    m_attributes = makeGrid<CMyExtGridWnd>(
        "attributes", {{"编号", 50, 50, 50}, {"属性名称", 100, 75, 100}, {"属性内容", 300, 50, 0}},
        "显示详细信息,请使用鼠标右键菜单!");
    // The single value column is widened to the whole right side on each resize.
    m_values = makeGrid<CMyExtGridWnd2>("values", {{"属性内容列表(鼠标右键菜单)", 500, 0, 0}},
                                        "显示属性内容列表,请使用鼠标右键菜单!");
    // The value grid has no header columns, at the left or the right.
    m_values->verticalHeader()->hide();
    m_values->SetRightHeaderWidth(0);
    m_edit = new CTextBox(this);
    setResourceId(m_edit, 1000);
    m_edit->setReadOnly(true);
    // A tab stop: with the focus it shows its caret, and the keys select
    // for the copy of its menu.
    m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_edit->setToolTip(toQString("显示属性内容文本,请使用鼠标右键菜单!"));
    // The system edit's own menu, in the program's language; in this
    // read-only box only copy and select all act.
    m_edit->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is local and modal. Cut, paste, delete and undo stay disabled, and copy is enabled
    // only while text is selected.
    connect(m_edit, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("valueEditMenu"));
        menu.addAction(toQString("撤消(&U)"))->setEnabled(false);
        menu.addSeparator();
        menu.addAction(toQString("剪切(&T)"))->setEnabled(false);
        QAction* copy = menu.addAction(toQString("复制(&C)"), m_edit, &QPlainTextEdit::copy);
        copy->setEnabled(m_edit->textCursor().hasSelection());
        menu.addAction(toQString("粘贴(&P)"))->setEnabled(false);
        menu.addAction(toQString("删除(&D)"))->setEnabled(false);
        menu.addSeparator();
        menu.addAction(toQString("全选(&A)"), m_edit, &QPlainTextEdit::selectAll);
        menu.exec(m_edit->mapToGlobal(at));
    });
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    m_edit->setPalette(pal);
    // The value grid shows only after a contact attribute has been selected, and the text box
    // holds the right side until then.
    m_values->hide();
    showCount(m_attributes);
}

// An empty triple when the host has no callback. m_page tells the callback which page asks: 0 for
// the personal pane and 1 for the unit pane.
std::array<std::string, 3> CDetailInfoPane::customNames() const {
    if (host().customClassNames)
        return host().customClassNames(m_page);
    return {};
}

// m_rows is cleared with the grid, so SelectAttribute's index check finds nothing stale.
void CDetailInfoPane::empty() {
    m_rows.clear();
    clearRows(m_attributes);
    clearRows(m_values);
    m_edit->setPlainText(QString());
    showCount(m_attributes);
}

// Numbers are at least two digits wide: row 1 is "01" and row 100 is "100". m_rows keeps the same
// order as the grid rows, which SelectAttribute relies on.
void CDetailInfoPane::fill(std::vector<detail::AttributeRow> rows) {
    char number[16];
    int n = 0;
    for (const detail::AttributeRow& row : rows) {
        std::snprintf(number, sizeof number, "%02d", ++n);
        addRow(m_attributes, {number, row.label, row.value});
    }
    // Kept for their items; a field of many numbers is not copied again.
    m_rows = std::move(rows);
    showCount(m_attributes);
}

// m_listLabel is cleared first, so a row that is not a contact row leaves no label for valueMenu
// or processValueSelection. The right side then shows either the value grid or the text box, never
// both.
void CDetailInfoPane::SelectAttribute() {
    const QModelIndex focus = m_attributes->currentIndex();
    if (!focus.isValid())
        return;
    const QAbstractItemModel* m = m_attributes->model();
    const std::string label = gridCellText(m->index(focus.row(), 1));
    const std::string value = gridCellText(m->index(focus.row(), 2));
    m_listLabel.clear();
    if (detail::contactKindOf(label) != detail::ContactKind::None) {
        m_listLabel = label;
        clearRows(m_values);
        // The items of the focused row by the reader of its field: phone
        // numbers may hold blanks ("139 1111 2222" is one). A custom category
        // may carry a contact label; it is still its own row.
        const size_t at = static_cast<size_t>(focus.row());
        // Items are listed only when the stored row at that index carries the same label, which
        // guards against a grid and a list that are out of step.
        if (at < m_rows.size() && m_rows[at].label == label) {
            detail::readItems(m_rows[at]);
            for (const std::string& item : m_rows[at].items)
                addRow(m_values, {item});
        }
        m_edit->hide();
        m_values->show();
    } else {
        // Stored line ends are CR LF; the edit shows each line once.
        m_edit->setPlainText(
            toQString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        m_edit->show();
        m_values->hide();
    }
}

std::unique_ptr<QMenu> CDetailInfoPane::attributeMenu() {
    return popup({{CopyGrid, "复制所选"}});
}

// m_listLabel is matched against each label, ignoring case, and the last match picks the action
// text. With no match the menu offers copy only.
std::unique_ptr<QMenu> CDetailInfoPane::valueMenu() {
    const char* action = nullptr;
    static const std::pair<const char*, const char*> kActions[] = {{"移动电话", "发送新短信"},
                                                                   {"电子邮件", "发送邮件"},
                                                                   {"即时通信", "进入即时通信"},
                                                                   {"网址", "打开网站"},
                                                                   {"个人网址", "打开个人网站"}};
    for (auto [label, text] : kActions)
        if (gbk::equalsNoCase(m_listLabel, label))
            action = text;
    if (action)
        return popup({{ProcessGrid2, action}, {0, nullptr}, {CopyGrid2, "复制所选"}});
    return popup({{CopyGrid2, "复制所选"}});
}

// A click or key release re-reads the focused attribute. A double click on the value grid runs the
// same action as its menu entry.
void CDetailInfoPane::onCommand(int id) {
    switch (id) {
    case GridClick:
    case GridKeyUp: SelectAttribute(); break;
    case GridContextMenu: runMenu(attributeMenu()); break;
    case Grid2ContextMenu: runMenu(valueMenu()); break;
    case Grid2DoubleClick:
    case ProcessGrid2:
        contact::processValueSelection(m_contact, m_listLabel, *m_values, host(), this);
        break;
    case CopyGrid: m_attributes->CopySelectedRows(); break;
    case CopyGrid2: m_values->CopySelectedRows(); break;
    default: break;
    }
}

// The attributes take two thirds and the right side the rest, after a 2-pixel gap. Example: width
// 300 gives attributes 0 to 200 and the right side at 202, 98 wide. The text box and the value
// grid share that rectangle.
void CDetailInfoPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    const int s = 2 * w / 3;
    placeGrid(m_attributes, QRect(0, 0, s, h));
    const QRect right(s + 2, 0, std::max(w - s - 2, 0), h);
    m_edit->setGeometry(right);
    placeGrid(m_values, right);
    m_values->horizontalHeader()->resizeSection(0, right.width());
}

CDlgPersDetailInfo::CDlgPersDetailInfo(QWidget* parent) : CDetailInfoPane(145, 0, parent) {
}

// Cleared first, so a null card leaves an empty pane. The contact is set before the rows, for
// later actions.
void CDlgPersDetailInfo::ShowCard(const CPersCard* card) {
    empty();
    if (!card)
        return;
    m_contact = contact::contactOf(*card);
    fill(detail::attributeRows(*card, customNames()));
}

CDlgUnitDetailInfo::CDlgUnitDetailInfo(QWidget* parent) : CDetailInfoPane(165, 1, parent) {
}

void CDlgUnitDetailInfo::ShowCard(const CUnitCard* card) {
    empty();
    if (!card)
        return;
    m_contact = contact::contactOf(*card);
    fill(detail::attributeRows(*card, customNames()));
}

// ---------------------------------------------------------------- attachments

namespace {
// Stored on the file cell of each attachment row: 1 marks a full path outside the folder, and
// OpenAttachment reads it back.
constexpr int kOutsideRole = Qt::UserRole + 10;
} // namespace

// Without dates, m_dates stays null. onCommand and resizeEvent test for that, and the attachments
// then fill the whole pane.
CAttachmentPane::CAttachmentPane(int resourceId, bool withDates, QWidget* parent)
    : CDetailPane(resourceId, parent) {
    if (withDates) {
        m_dates = makeGrid<CMyExtGridWnd2>(
            "dates", {{"日期", 100, 50, 100}, {"类型", 50, 50, 100}, {"说明", 150, 50, 0}},
            "显示生日与纪念日,请使用鼠标右键菜单!");
        showCount(m_dates);
    }
    m_attachments = makeGrid<CMyExtGridWnd>(
        "attachments", {{"说明", 150, 50, 0}, {"文件", 150, 50, 250}, {"日期", 100, 50, 100}},
        "显示附件文件,请使用鼠标右键菜单!");
    // The grid's drag means nothing here.
    m_attachments->setDragEnabled(false);
    showCount(m_attachments);
}

// Appends without clearing, so callers clear the grid first. The outside flag is set on the row
// just added.
void CAttachmentPane::fillAttachments(std::string_view field, bool slashDates) {
    for (const detail::AttachmentRow& row :
         detail::attachmentRows(field, host().attachmentFolder, slashDates)) {
        addRow(m_attachments, {row.description, row.file, row.date});
        QStandardItemModel* m = modelOf(m_attachments);
        m->item(m->rowCount() - 1, 1)->setData(row.outside ? 1 : 0, kOutsideRole);
    }
}

// Only the first selected row is opened. With several selected, the user is warned and the first
// still opens.
void CAttachmentPane::OpenAttachment() {
    const std::vector<int> rows = m_attachments->SelectedRows();
    if (rows.empty()) {
        tell("请选中附件文件记录.");
        return;
    }
    if (rows.size() > 1)
        tell("你选择了多条记录,但只能操作第1条选中的记录!", true);
    QStandardItemModel* m = modelOf(m_attachments);
    const QStandardItem* cell = m->item(rows.front(), 1);
    const std::string file = gridCellText(cell->index());
    const bool outside = cell->data(kOutsideRole).toInt() == 1;
    // askOutside keeps its default here, so a file outside the folder is asked about first.
    panepaths::openAttachment(host().attachmentFolder, host().photoFolder, file, outside, this);
}

std::unique_ptr<QMenu> CAttachmentPane::attachmentMenu() {
    return popup({{ProcessGrid, "打开附件"}, {0, nullptr}, {CopyGrid, "复制所选"}});
}

void CAttachmentPane::onCommand(int id) {
    switch (id) {
    case GridContextMenu: runMenu(attachmentMenu()); break;
    case Grid2ContextMenu: runMenu(popup({{CopyGrid2, "复制所选"}})); break;
    case GridDoubleClick:
    case ProcessGrid: OpenAttachment(); break;
    case CopyGrid: m_attachments->CopySelectedRows(); break;
    case CopyGrid2:
        if (m_dates)
            m_dates->CopySelectedRows();
        break;
    default: break;
    }
}

// Example: width 301 gives the dates 150 pixels at 0 and the attachments 150 pixels starting at
// 151.
void CAttachmentPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    if (!m_dates) {
        placeGrid(m_attachments, QRect(0, 0, w, h));
        return;
    }
    placeGrid(m_dates, QRect(0, 0, w / 2, h));
    placeGrid(m_attachments, QRect(w / 2 + 1, 0, w - w / 2 - 1, h));
}

CDlgPersDetailAnniversary::CDlgPersDetailAnniversary(QWidget* parent)
    : CAttachmentPane(152, true, parent) {
}

// This pane is built with dates, so m_dates is set. The counts update even for a null card and
// then show "(0)".
void CDlgPersDetailAnniversary::ShowCard(const CPersCard* card) {
    clearRows(m_dates);
    clearRows(m_attachments);
    if (card) {
        for (const detail::DateRow& row : detail::dateRows(*card))
            addRow(m_dates, {row[0], row[1], row[2]});
        fillAttachments(card->GetField(PF_ATTACHMENTS), true);
    }
    showCount(m_dates);
    showCount(m_attachments);
}

CDlgUnitDetailAttachment::CDlgUnitDetailAttachment(QWidget* parent)
    : CAttachmentPane(167, false, parent) {
}

void CDlgUnitDetailAttachment::ShowCard(const CUnitCard* card) {
    clearRows(m_attachments);
    if (card)
        fillAttachments(card->GetField(UF_ATTACHMENTS), false);
    showCount(m_attachments);
}

// ---------------------------------------------------------------- records

CDetailNetworkPane::CDetailNetworkPane(int resourceId, QWidget* parent)
    : CDetailPane(resourceId, parent) {
    m_grid = makeGrid<CMyExtGridWnd>("records",
                                     {{"日期", 100, 50, 100},
                                      {"方式", 50, 50, 100},
                                      {"主题", 150, 50, 200},
                                      {"内容", 300, 50, 0}},
                                     "显示沟通记录,请使用鼠标右键菜单!");
    m_grid->setDragEnabled(false);
    showCount(m_grid);
}

// Always clears first. A null card passes an empty view.
void CDetailNetworkPane::fill(std::string_view field) {
    clearRows(m_grid);
    for (const detail::RecordRow& row : detail::recordRows(field))
        addRow(m_grid, {row[0], row[1], row[2], row[3]});
    showCount(m_grid);
}

// The grid offers only a copy menu. Other ids do nothing.
void CDetailNetworkPane::onCommand(int id) {
    if (id == GridContextMenu)
        runMenu(popup({{CopyGrid, "复制所选"}}));
    else if (id == CopyGrid)
        m_grid->CopySelectedRows();
}

void CDetailNetworkPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (width() > 0 && height() > 0)
        placeGrid(m_grid, QRect(0, 0, width(), height()));
}

CDlgPersDetailNetwork::CDlgPersDetailNetwork(QWidget* parent) : CDetailNetworkPane(151, parent) {
}

void CDlgPersDetailNetwork::ShowCard(const CPersCard* card) {
    fill(card ? card->GetField(PF_CONTACT_RECORDS) : std::string_view());
}

CDlgUnitDetailNetwork::CDlgUnitDetailNetwork(QWidget* parent) : CDetailNetworkPane(166, parent) {
}

void CDlgUnitDetailNetwork::ShowCard(const CUnitCard* card) {
    fill(card ? card->GetField(UF_CONTACT_RECORDS) : std::string_view());
}

// ---------------------------------------------------------------- relations

CDlgPersDetailRelation::CDlgPersDetailRelation(QWidget* parent) : CDetailPane(149, parent) {
    m_grid = makeGrid<CMyExtGridWnd>("relations",
                                     {{"姓名/名称", 100, 50, 250},
                                      {"类型", 50, 50, 100},
                                      {"关系", 50, 50, 100},
                                      {"说明", 300, 50, 0},
                                      {"UID", 50, 50, 100}},
                                     "显示他的人脉,请使用鼠标右键菜单!");
    m_grid->setDragEnabled(false);
    showCount(m_grid);
}

// The relations come from the card's own field. A null card leaves the grid empty with a count of
// "(0)".
void CDlgPersDetailRelation::ShowCard(const CPersCard* card) {
    clearRows(m_grid);
    if (card)
        for (const detail::RelationRow& r : detail::relationRows(card->GetField(PF_HIS_RELATIONS)))
            addRow(m_grid, {r[0], r[1], r[2], r[3], r[4]});
    showCount(m_grid);
}

// Uses the first selected row only: the trimmed name, the kind from column 1 and the trimmed id
// from column 4. A kind of "单位", ignoring case, searches the unit list, and any other kind
// searches the personal list. The found positions are copied into a local list. Several cards are
// browsed, a single one is viewed, and a missing list or callback does nothing.
void CDlgPersDetailRelation::ViewRelatedCard() {
    const std::vector<int> rows = m_grid->SelectedRows();
    if (rows.empty()) {
        tell("请选择人脉记录(不支持多选).");
        return;
    }
    if (rows.size() > 1)
        tell("你选择了多条人脉,但只能操作第1条选中的人脉!", true);
    const QAbstractItemModel* m = m_grid->model();
    auto cell = [&](int col) { return gridCellText(m->index(rows.front(), col)); };
    const std::string name = gbk::trim(cell(0));
    const std::string kind = cell(1);
    const std::string cardId = gbk::trim(cell(4));
    // The name is checked before any list is searched, because an empty name cannot be looked up.
    if (name.empty()) {
        tell("人脉记录中姓名/名称为空,无法查看.");
        return;
    }
    const PaneHost& h = host();
    if (gbk::equalsNoCase(kind, "单位")) {
        if (!h.unit)
            return;
        const detail::RelatedCards r = detail::relatedCards(*h.unit, name, cardId);
        if (!r.found) {
            tell("单位名片库中没有找到当前单位人脉[" + name + "].", true);
            return;
        }
        CUnitCardList kept;
        // The positions in r.kept are indexes into the unit list the search ran on.
        for (unsigned p : r.kept)
            kept.Add(*h.unit->GetAt(static_cast<int>(p)), -1);
        if (kept.GetCount() > 1 && h.browseUnitCards)
            h.browseUnitCards(kept, "查看个人名片:单位人脉");
        else if (kept.GetCount() == 1 && h.viewUnitCard)
            h.viewUnitCard(*kept.GetAt(0), "查看单位名片:单位人脉");
        return;
    }
    if (!h.pers)
        return;
    const detail::RelatedCards r = detail::relatedCards(*h.pers, name, cardId);
    if (!r.found) {
        tell("个人名片库中没有找到当前个人人脉[" + name + "].", true);
        return;
    }
    CPersCardList kept;
    for (unsigned p : r.kept)
        kept.Add(*h.pers->GetAt(static_cast<int>(p)), -1);
    // When the matching browse or view callback is unset, nothing is shown and there is no
    // message.
    if (kept.GetCount() > 1 && h.browsePersCards)
        h.browsePersCards(kept, "查看个人名片:个人人脉");
    else if (kept.GetCount() == 1 && h.viewPersCard)
        h.viewPersCard(*kept.GetAt(0), "查看个人名片:个人人脉");
}

std::unique_ptr<QMenu> CDlgPersDetailRelation::relationMenu() {
    return popup({{ProcessGrid, "查看名片"}, {0, nullptr}, {CopyGrid, "复制所选"}});
}

void CDlgPersDetailRelation::onCommand(int id) {
    switch (id) {
    case GridContextMenu: runMenu(relationMenu()); break;
    case GridDoubleClick:
    case ProcessGrid: ViewRelatedCard(); break;
    case CopyGrid: m_grid->CopySelectedRows(); break;
    default: break;
    }
}

// A single grid fills the whole pane, and a zero size is skipped.
void CDlgPersDetailRelation::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (width() > 0 && height() > 0)
        placeGrid(m_grid, QRect(0, 0, width(), height()));
}
