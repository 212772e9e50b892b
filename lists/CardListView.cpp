/*
 * A card list widget: a column of command buttons at the left, a CMyExtGridWnd over a
 * CCardListModel, and a strip of letter tabs below the grid. A trait table for personal cards and
 * one for unit cards give the columns, buttons, context menu, tabs and messages; CPersListView and
 * CUnitListView only choose one. Buttons and menu items send frame commands through the m_host
 * callbacks, a click or key shows the focused card's details, and a tab rebuilds the model. Around
 * a column sort the view keeps the selected rows and puts them back through the model's old-row
 * map. m_shownNumber follows the card the detail panes show, so updates and removals keep those
 * panes in step.
 */
#include "lists/CardListView.h"

#include "Pallix/src/GbkText.h"
#include "data/PersCard.h"
#include "data/UnitCard.h"
#include "lists/CollationKey.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

// The model's tab filter gets the selected tab's text. The constructor reads a tip at each tab's
// index, so the two tables need the same count.
const char* const kLetterTabs[] = {"@",  "?",  "AB", "CD", "EF", "GH", "IJ", "KL",
                                   "MN", "OP", "QR", "ST", "UV", "WX", "YZ"};
const char* const kLetterTips[] = {
    "显示所有名片",         "显示首字母未知的名片", "显示首字母为AB的名片", "显示首字母为CD的名片",
    "显示首字母为EF的名片", "显示首字母为GH的名片", "显示首字母为IJ的名片", "显示首字母为KL的名片",
    "显示首字母为MN的名片", "显示首字母为OP的名片", "显示首字母为QR的名片", "显示首字母为ST的名片",
    "显示首字母为UV的名片", "显示首字母为WX的名片", "显示首字母为YZ的名片"};

// Title, width in pixels, field and kind; the order here is the grid's column order, and the
// constructor sets the widths by position.
const ListColumn kPersColumns[] = {{"姓名", 80, PF_NAME},
                                   {"重要性", 80, PF_IMPORTANCE, ListColumn::Stars},
                                   {"单位", 180, PF_COMPANY},
                                   {"部门", 120, PF_DEPARTMENT},
                                   {"职务", 100, PF_POSITION},
                                   {"固定电话", 120, PF_PHONE, ListColumn::List},
                                   {"传真", 120, PF_FAX, ListColumn::List},
                                   {"移动电话", 120, PF_MOBILE, ListColumn::List},
                                   {"电子邮件", 120, PF_EMAIL, ListColumn::List},
                                   {"网址", 120, PF_WEBSITE, ListColumn::List},
                                   {"性别", 40, PF_SEX, ListColumn::Sex},
                                   {"即时通信", 120, PF_IM, ListColumn::List},
                                   {"我的关系", 80, PF_MY_RELATION},
                                   {"修改日期", 100, PF_MODIFIED_DATE},
                                   {"别名", 80, PF_ALIAS},
                                   {"录入日期", 100, PF_ENTRY_DATE},
                                   {"省份", 100, PF_PROVINCE},
                                   {"城市", 100, PF_CITY},
                                   {"家庭电话", 120, PF_HOME_PHONE, ListColumn::List}};

const ListColumn kUnitColumns[] = {{"名称", 200, UF_NAME},
                                   {"重要性", 80, UF_IMPORTANCE, ListColumn::Stars},
                                   {"联系人", 80, UF_CONTACT},
                                   {"固定电话", 120, UF_PHONE, ListColumn::List},
                                   {"网址", 120, UF_WEBSITE, ListColumn::List},
                                   {"电子邮件", 120, UF_EMAIL, ListColumn::List},
                                   {"客服电话", 120, UF_SERVICE_PHONE, ListColumn::List},
                                   {"即时通信", 120, UF_IM, ListColumn::List},
                                   {"移动电话", 120, UF_MOBILE, ListColumn::List},
                                   {"传真", 120, UF_FAX, ListColumn::List},
                                   {"单位性质", 80, UF_KIND},
                                   {"我的关系", 80, UF_MY_RELATION},
                                   {"修改日期", 100, UF_MODIFIED_DATE},
                                   {"录入日期", 100, UF_ENTRY_DATE},
                                   {"省份", 100, UF_PROVINCE},
                                   {"城市", 100, UF_CITY}};

// Control id, caption, tooltip and frame command; a command of 0 leaves the button disabled.
const ListButton kPersButtons[] = {
    {IDC_LIST_BUTTON1, "+", "新增个人名片", ID_ADD_PERS_CARD},
    {IDC_LIST_BUTTON2, "-", "删除当前选中的所有个人名片", ID_DELETE_PERS_CARD},
    {IDC_LIST_BUTTON3, "改", "修改当前选中的第1条个人名片", ID_EDIT_PERS_CARD},
    {IDC_LIST_BUTTON4, "<左>", "显示或隐藏左边导航窗口", ID_TOGGLE_NAVIGATION},
    {IDC_LIST_BUTTON5, "<下>", "显示或隐藏下边详细信息", ID_TOGGLE_DETAILS},
    {IDC_LIST_BUTTON6, "短", "给当前选中的所有个人名片发送短信", ID_SEND_NEW_SMS},
    {IDC_LIST_BUTTON7, "邮", "给当前选中的所有个人名片发送邮件", ID_MAIL_PERS_CARDS},
    {IDC_LIST_BUTTON8, "网", "打开当前选中的第1条个人名片的网站", ID_OPEN_PERS_CARD_WEBSITE},
    {IDC_LIST_BUTTON9, "记", "给当前选中的第1条个人名片增加沟通记录", ID_ADD_PERS_COMM_RECORD},
    {IDC_LIST_BUTTON10, "[移]", "移动当前选中的所有个人名片到其它文件夹或地区",
     ID_MOVE_PERS_CARDS}};

const ListButton kUnitButtons[] = {
    {IDC_LIST_BUTTON1, "+", "新增单位名片", ID_ADD_UNIT_CARD},
    {IDC_LIST_BUTTON2, "-", "删除当前选中的所有单位名片", ID_DELETE_UNIT_CARD},
    {IDC_LIST_BUTTON3, "改", "修改当前选中的第1条单位名片", ID_EDIT_UNIT_CARD},
    {IDC_LIST_BUTTON4, "<左>", "显示或隐藏左边导航窗口", ID_TOGGLE_NAVIGATION},
    {IDC_LIST_BUTTON5, "<下>", "显示或隐藏下边详细信息", ID_TOGGLE_DETAILS},
    {IDC_LIST_BUTTON6, "短", "给当前选中的所有单位名片发送短信", ID_SEND_NEW_SMS},
    {IDC_LIST_BUTTON7, "邮", "给当前选中的所有单位名片发送邮件", ID_MAIL_UNIT_CARDS},
    {IDC_LIST_BUTTON8, "网", "打开当前选中的第1条单位名片的网站", ID_OPEN_UNIT_CARD_WEBSITE},
    {IDC_LIST_BUTTON9, "记", "给当前选中的第1条单位名片增加沟通记录", ID_ADD_UNIT_COMM_RECORD},
    {IDC_LIST_BUTTON10, "[移]", "移动当前选中的所有单位名片到其它文件夹或地区",
     ID_MOVE_UNIT_CARDS}};

// The popup's own item ids (their objectNames) and the frame command each sends.
const ListMenuItem kPersMenu[] = {{33145, "发送新短信", ID_SEND_NEW_SMS},
                                  {32806, "发送邮件", ID_MAIL_PERS_CARDS},
                                  {32942, "打开网站", ID_OPEN_PERS_CARD_WEBSITE},
                                  {32967, "新增沟通记录", ID_ADD_PERS_COMM_RECORD},
                                  {0, nullptr, 0},
                                  {32878, "增加名片", ID_ADD_PERS_CARD},
                                  {32879, "增加拷贝", ID_ADD_PERS_CARD_COPY},
                                  {31807, "修改名片", ID_EDIT_PERS_CARD},
                                  {32880, "查看名片", ID_VIEW_PERS_CARD},
                                  {32881, "删除名片", ID_DELETE_PERS_CARD},
                                  {32955, "批量设置属性", ID_BATCH_SET_PERS_CARDS},
                                  {0, nullptr, 0},
                                  {32909, "查看所属单位名片", ID_VIEW_PERS_CARD_UNIT},
                                  {32857, "查找所属单位名片", ID_FIND_PERS_CARD_UNITS},
                                  {0, nullptr, 0},
                                  {33036, "查找当前同事", ID_FIND_CURRENT_COLLEAGUES},
                                  {32858, "查找所有同事", ID_FIND_ALL_COLLEAGUES},
                                  {32859, "查找关联个人名片", ID_FIND_RELATED_PERS_CARDS},
                                  {33026, "查找关联单位名片", ID_FIND_RELATED_UNIT_CARDS},
                                  {33147, "查找关联短信", ID_FIND_SMS_OF_CARDS},
                                  {0, nullptr, 0},
                                  {32896, "移动到...", ID_MOVE_PERS_CARDS},
                                  {CCardListView::kCopyCommand, "复制所选", 0}};

// An id of 0 makes a separator; the copy entry's command of 0 makes it copy the selected rows
// instead of sending a command.
const ListMenuItem kUnitMenu[] = {{33146, "发送新短信", ID_SEND_NEW_SMS},
                                  {32932, "发送邮件", ID_MAIL_UNIT_CARDS},
                                  {32943, "打开网址", ID_OPEN_UNIT_CARD_WEBSITE},
                                  {32982, "新增沟通记录", ID_ADD_UNIT_COMM_RECORD},
                                  {0, nullptr, 0},
                                  {32882, "增加名片", ID_ADD_UNIT_CARD},
                                  {32883, "增加拷贝", ID_ADD_UNIT_CARD_COPY},
                                  {32884, "修改名片", ID_EDIT_UNIT_CARD},
                                  {32885, "查看名片", ID_VIEW_UNIT_CARD},
                                  {32886, "删除名片", ID_DELETE_UNIT_CARD},
                                  {32957, "批量设置属性", ID_BATCH_SET_UNIT_CARDS},
                                  {0, nullptr, 0},
                                  {32910, "查看联系人个人名片", ID_VIEW_UNIT_CARD_CONTACT},
                                  {32861, "查找联系人个人名片", ID_FIND_UNIT_CARD_CONTACTS},
                                  {0, nullptr, 0},
                                  {32862, "查找所属员工", ID_FIND_EMPLOYEES},
                                  {33048, "查找上下级单位名片", ID_FIND_PARENT_CHILD_UNITS},
                                  {33148, "查找关联短信", ID_FIND_SMS_OF_CARDS},
                                  {0, nullptr, 0},
                                  {32897, "移动到...", ID_MOVE_UNIT_CARDS},
                                  {CCardListView::kCopyCommand, "复制所选", 0}};

// Fields with oneLine set, then buttons, menu, tabs, tips, the command of a double click, the
// notice for a drag with nothing selected, and the format of the missing-card message, whose %d
// receives the card number.
const ListViewTraits kPersTraits{
    {kPersColumns, PF_MODIFIED_DATE, PF_STATE, PF_SEARCH_KEY, PF_IMPORTANCE, true},
    kPersButtons,
    kPersMenu,
    kLetterTabs,
    kLetterTips,
    ID_EDIT_PERS_CARD,
    "请选择个人名片(支持多选).",
    "名片库中没有找到该名片UID (%d)!"};

const ListViewTraits kUnitTraits{
    {kUnitColumns, UF_MODIFIED_DATE, UF_STATE, UF_SEARCH_KEY, UF_IMPORTANCE, true},
    kUnitButtons,
    kUnitMenu,
    kLetterTabs,
    kLetterTips,
    ID_EDIT_UNIT_CARD,
    "请选择单位名片(支持多选).",
    "名片库中没有找到该名片UID (%d)!"};

// The button column's size; resizeEvent puts the grid to its right using kButtonWidth.
constexpr int kButtonWidth = 32;
constexpr int kButtonHeight = 22;

} // namespace

// Buttons stand one above another from y = 2, each 22 high with a gap of 2: the second at 26, the
// third at 50.
CCardListView::CCardListView(const ListViewTraits& traits, QWidget* parent)
    : QWidget(parent), m_traits(traits), m_model(new CCardListModel(traits.fields, this)),
      m_grid(new CMyExtGridWnd(this)), m_tabs(new CMyExtTabWnd(this)) {
    int y = 2;
    for (const ListButton& b : m_traits.buttons) {
        // The short caption is the button's face: the column is too narrow
        // for a picture beside it.
        auto* button = new QPushButton(toQString(b.caption), this);
        setResourceId(button, b.id);
        if (b.tooltip)
            button->setToolTip(toQString(b.tooltip));
        button->setGeometry(2, y, kButtonWidth, kButtonHeight);
        button->setFocusPolicy(Qt::NoFocus);
        int command = b.command;
        // A button with no command stays disabled and is connected to nothing.
        if (command == 0)
            button->setEnabled(false);
        else
            connect(button, &QPushButton::clicked, this, [this, command] { send(command); });
        m_buttons.push_back(button);
        y += kButtonHeight + 2;
    }
    // The model goes in before the widths are set, since column widths apply to the columns the
    // model reports.
    m_grid->setModel(m_model);
    int col = 0;
    for (const ListColumn& c : m_traits.fields.columns)
        m_grid->setColumnWidth(col++, c.width);
    m_grid->verticalHeader()->setFixedWidth(60);
    m_grid->SetRightHeaderWidth(14);
    // Sort indicator -1 shows no sorted column at start; enabling sorting makes the view call sort
    // with -1, which the model records without sorting.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    m_grid->setSortingEnabled(true);
    connect(m_grid, &CGridWndBase::gridEvent, this, &CCardListView::onGridEvent);
    connect(m_model, &CCardListModel::aboutToReorder, this, &CCardListView::keepSelection);
    connect(m_model, &CCardListModel::reordered, this, &CCardListView::restoreSelection);

    setResourceId(m_tabs, kTabsId);
    // Signals stay blocked while the tabs are added, so filling the strip does not rebuild the
    // list.
    m_tabs->blockSignals(true);
    for (size_t i = 0; i < m_traits.tabs.size(); ++i) {
        m_tabs->addTab(toQString(m_traits.tabs[i]));
        m_tabs->setTabToolTip(static_cast<int>(i), toQString(m_traits.tabTips[i]));
    }
    m_tabs->blockSignals(false);
    // Any tab event rebuilds the list and keeps the selected tab.
    connect(m_tabs, &CMyExtTabWnd::tabEvent, this, [this] { RefreshList(0); });
    ShowRowCount();
    // Here rather than in the user's first sort, which has to answer at once.
    loadCollation();
}

// Does nothing when the host gave no sendCommand.
void CCardListView::send(int command) {
    if (m_host.sendCommand)
        m_host.sendCommand(command);
}

// resetTab 1 selects the first tab; any other value keeps the current one. No selected tab gives
// empty tab text. The details are cleared, because the card they showed may have no row after the
// rebuild.
void CCardListView::RefreshList(int resetTab) {
    if (resetTab == 1)
        m_tabs->SelectTab(0);
    int tab = m_tabs->currentIndex();
    std::string tabText = tab >= 0 ? fromQString(m_tabs->tabText(tab)) : std::string();
    m_model->rebuild(tabText);
    ShowRowCount();
    ShowCardDetails(-1);
    if (m_host.updateStatusBar)
        m_host.updateStatusBar();
}

// Rebuilds only when a tab is selected.
void CCardListView::RefreshCurrentTab() {
    if (m_tabs->currentIndex() >= 0)
        RefreshList(0);
}

// Only a card the source can find gets a row, so a new row never names a missing card.
void CCardListView::InsertCardRow(int cardNumber) {
    if (cardNumber < 0 || !m_model->source() || m_model->source()->indexOfNumber(cardNumber) < 0)
        return;
    m_model->insertAtTop(cardNumber);
    ShowRowCount();
}

void CCardListView::UpdateRow(int row) {
    m_model->refreshRow(row);
    // The panes under the list never contradict the card just changed.
    if (m_shownNumber >= 0 && row >= 0 && row < m_model->rowCount() &&
        m_model->numberOfRow(row) == m_shownNumber)
        ShowCardDetails(m_model->cardIndexOfRow(row));
}

// The shown card is looked for before the removal, while the rows still have their old numbers.
void CCardListView::RemoveRows(const std::vector<int>& rows) {
    if (rows.empty())
        return;
    // A reset of the model drops the scroll position; the user stays where
    // the removed rows were.
    const int scroll = m_grid->verticalScrollBar()->value();
    // A card whose row goes (deleted, restored, moved out) is no longer on
    // show: its panes empty, as after a refresh of the list.
    bool shownGoes = false;
    for (int row : rows)
        shownGoes = shownGoes || (m_shownNumber >= 0 && row >= 0 && row < m_model->rowCount() &&
                                  m_model->numberOfRow(row) == m_shownNumber);
    m_model->removeRowsAt(rows);
    // The saved scroll value is put back after the model has reset or moved the rows.
    m_grid->verticalScrollBar()->setValue(scroll);
    ShowRowCount();
    if (shownGoes)
        ShowCardDetails(-1);
    if (m_host.updateStatusBar)
        m_host.updateStatusBar();
}

void CCardListView::RemoveAllRows() {
    m_model->clear();
    ShowRowCount();
    ShowCardDetails(-1);
    if (m_host.updateStatusBar)
        m_host.updateStatusBar();
}

// The grid's corner shows the row count in parentheses, e.g. "(12)".
void CCardListView::ShowRowCount() {
    m_grid->SetCornerText(QStringLiteral("(%1)").arg(m_model->rowCount()));
}

// The number is kept rather than the index, since indexes can change while the number stays with
// its card; -1 clears it and empties the panes.
void CCardListView::ShowCardDetails(int cardIndex) {
    const IRecordSource* source = m_model->source();
    m_shownNumber = cardIndex >= 0 && source ? source->numberAt(cardIndex) : -1;
    if (m_host.showCardDetails)
        m_host.showCardDetails(cardIndex);
}

// The card number from the grid serves only the message; the details need the model's collection
// index, and a gone card gives a warning naming its number.
void CCardListView::onClickOrKey() {
    QModelIndex focus = m_grid->currentIndex();
    if (!focus.isValid())
        return;
    int number = m_grid->GetRowID(focus.row());
    int card = m_model->cardIndexOfRow(focus.row());
    if (card < 0) {
        showMessageBox(gbk::format(m_traits.missingRecord, number), "提示", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    ShowCardDetails(card);
    if (m_host.updateStatusBar)
        m_host.updateStatusBar();
}

// A new menu for each popup, so each item's enabled state is asked of the host at that moment;
// without commandEnabled every command item is enabled.
std::unique_ptr<QMenu> CCardListView::buildContextMenu() {
    auto menu = std::make_unique<QMenu>();
    for (const ListMenuItem& item : m_traits.menu) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(toQString(item.text));
        setResourceId(action, item.id);
        // The item runs the command it names here, whatever the frame maps to
        // the item's own id.
        if (item.command == 0) {
            connect(action, &QAction::triggered, this, [this] { m_grid->CopySelectedRows(); });
        } else {
            int command = item.command;
            action->setEnabled(!m_host.commandEnabled || m_host.commandEnabled(command));
            connect(action, &QAction::triggered, this, [this, command] { send(command); });
        }
    }
    return menu;
}

void CCardListView::onGridEvent(int id) {
    switch (id) {
    case GridClick:
    case GridKeyUp: onClickOrKey(); break;
    // A double click sends the traits' command, ID_EDIT_PERS_CARD or ID_EDIT_UNIT_CARD.
    case GridDoubleClick: send(m_traits.doubleClickCommand); break;
    case GridContextMenu: {
        std::unique_ptr<QMenu> menu = buildContextMenu();
        // exec blocks until the menu closes; the unique_ptr then deletes it.
        menu->exec(QCursor::pos());
        break;
    }
    case GridBeginDrag:
        if (m_grid->GetSelectedRowCount() == 0)
            showMessageBox(m_traits.dragWithoutSelection, "提示", msgbox::Icon::None,
                           msgbox::Buttons::Ok, 0, this);
        else
            dragSelection();
        break;
    default: break;
    }
}

// A drag of the selected rows carrying no data, with copy, move and link
// allowed; nothing in the program takes a drop, so it ends without effect.
// The notice comes after the grid's own handling of the mouse: a button
// released by then has ended the drag already, and a drag begun after the
// release would wait for the next press and swallow that click.
void CCardListView::dragSelection() {
    // Without the left button held no drag starts.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    // The QPointer becomes null if the drag object is destroyed while exec runs; only a live drag
    // is passed on and deleted later.
    QPointer<QDrag> drag = new QDrag(m_grid);
    drag->setMimeData(new QMimeData);
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    if (drag) {
        emit rowsDragged(drag);
        drag->deleteLater();
    }
}

// Rows and current cell in the old numbering; no current cell is kept as row -1.
void CCardListView::keepSelection() {
    m_keptRows = m_grid->SelectedRows();
    QModelIndex current = m_grid->currentIndex();
    m_keptCurrent =
        current.isValid() ? std::pair{current.row(), current.column()} : std::pair{-1, 0};
}

// wasSelected is indexed by old row, r by new row. E.g. old rows 0 and 1 selected, with old rows
// [1, 0, 2] for new rows 0 to 2: new rows 0 and 1 form one range. The current cell follows its old
// row to its new one.
void CCardListView::restoreSelection(const std::vector<int>& oldRowOfNewRow) {
    std::vector<char> wasSelected(oldRowOfNewRow.size(), 0);
    for (int row : m_keptRows)
        if (row >= 0 && static_cast<size_t>(row) < wasSelected.size())
            wasSelected[static_cast<size_t>(row)] = 1;
    m_keptRows.clear();
    const int rows = static_cast<int>(oldRowOfNewRow.size());
    const int lastColumn = m_model->columnCount() - 1;
    QItemSelection selection;
    int current = -1;
    for (int r = 0; r < rows;) {
        if (oldRowOfNewRow[r] == m_keptCurrent.first)
            current = r;
        if (!wasSelected[static_cast<size_t>(oldRowOfNewRow[r])]) {
            ++r;
            continue;
        }
        // Runs of selected rows become one range each.
        int end = r;
        while (end + 1 < rows && wasSelected[static_cast<size_t>(oldRowOfNewRow[end + 1])]) {
            ++end;
            if (oldRowOfNewRow[end] == m_keptCurrent.first)
                current = end;
        }
        // Each range covers every column, from 0 to the last.
        selection.select(m_model->index(r, 0), m_model->index(end, lastColumn));
        r = end + 1;
    }
    if (!selection.isEmpty())
        m_grid->selectionModel()->select(selection, QItemSelectionModel::Select);
    // NoUpdate moves the current cell without changing the selection just put back.
    if (current >= 0)
        m_grid->selectionModel()->setCurrentIndex(m_model->index(current, m_keptCurrent.second),
                                                  QItemSelectionModel::NoUpdate);
}

// The grid fills everything right of the button column (left = 36) above a 30-pixel tab strip, and
// heights never go below 0. A widget of 400 x 300 puts the grid at (36, 0, 364, 270) and the tabs
// at y 270.
void CCardListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    int w = width();
    int h = height();
    if (w <= 0 || h <= 0)
        return;
    int left = 2 + kButtonWidth + 2;
    int tabHeight = 30;
    int right = std::max(w, left);
    m_grid->setGeometry(left, 0, right - left, std::max(h - tabHeight, 0));
    m_tabs->setGeometry(left, std::max(h - tabHeight, 0), right - left, tabHeight);
}

// The personal-card list: the shared view with the personal traits.
CPersListView::CPersListView(QWidget* parent) : CCardListView(kPersTraits, parent) {
}

// The unit-card list: the shared view with the unit traits.
CUnitListView::CUnitListView(QWidget* parent) : CCardListView(kUnitTraits, parent) {
}
