#include "lists/CardListView.h"

#include "data/PersCard.h"
#include "data/UnitCard.h"
#include "lists/CollationKey.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <cstdio>

namespace {

const char* const kLetterTabs[] = {"@",  "?",  "AB", "CD", "EF", "GH", "IJ", "KL",
                                   "MN", "OP", "QR", "ST", "UV", "WX", "YZ"};
const char* const kLetterTips[] = {
    "显示所有名片",         "显示首字母未知的名片", "显示首字母为AB的名片", "显示首字母为CD的名片",
    "显示首字母为EF的名片", "显示首字母为GH的名片", "显示首字母为IJ的名片", "显示首字母为KL的名片",
    "显示首字母为MN的名片", "显示首字母为OP的名片", "显示首字母为QR的名片", "显示首字母为ST的名片",
    "显示首字母为UV的名片", "显示首字母为WX的名片", "显示首字母为YZ的名片"};

const ListColumn kPersColumns[] = {{"姓名", 80, PF_NAME},
                                   {"重要性", 80, PF_IMPORTANCE, ListColumn::Stars},
                                   {"单位", 180, PF_COMPANY},
                                   {"部门", 120, PF_DEPARTMENT},
                                   {"职务", 100, PF_POSITION},
                                   {"固定电话", 120, PF_PHONE},
                                   {"传真", 120, PF_FAX},
                                   {"移动电话", 120, PF_MOBILE},
                                   {"电子邮件", 120, PF_EMAIL},
                                   {"网址", 120, PF_WEBSITE},
                                   {"性别", 40, PF_SEX, ListColumn::Sex},
                                   {"即时通信", 120, PF_IM},
                                   {"我的关系", 80, PF_MY_RELATION},
                                   {"修改日期", 100, PF_MODIFIED_DATE},
                                   {"别名", 80, PF_ALIAS},
                                   {"录入日期", 100, PF_ENTRY_DATE},
                                   {"省份", 100, PF_PROVINCE},
                                   {"城市", 100, PF_CITY},
                                   {"家庭电话", 120, PF_HOME_PHONE}};

const ListColumn kUnitColumns[] = {{"名称", 200, UF_NAME},
                                   {"重要性", 80, UF_IMPORTANCE, ListColumn::Stars},
                                   {"联系人", 80, UF_CONTACT},
                                   {"固定电话", 120, UF_PHONE},
                                   {"网址", 120, UF_WEBSITE},
                                   {"电子邮件", 120, UF_EMAIL},
                                   {"客服电话", 120, UF_SERVICE_PHONE},
                                   {"即时通信", 120, UF_IM},
                                   {"移动电话", 120, UF_MOBILE},
                                   {"传真", 120, UF_FAX},
                                   {"单位性质", 80, UF_KIND},
                                   {"我的关系", 80, UF_MY_RELATION},
                                   {"修改日期", 100, UF_MODIFIED_DATE},
                                   {"录入日期", 100, UF_ENTRY_DATE},
                                   {"省份", 100, UF_PROVINCE},
                                   {"城市", 100, UF_CITY}};

const ListButton kPersButtons[] = {
    {6003, "+", "新增个人名片", 32797},
    {6004, "-", "删除当前选中的所有个人名片", 32799},
    {6005, "改", "修改当前选中的第1条个人名片", 32798},
    {6006, "<左>", "显示或隐藏左边导航窗口", 32827},
    {6007, "<下>", "显示或隐藏下边详细信息", 32921},
    {6008, "短", "给当前选中的所有个人名片发送短信", 33130},
    {6009, "邮", "给当前选中的所有个人名片发送邮件", 33011},
    {6010, "网", "打开当前选中的第1条个人名片的网站", 33012},
    {6011, "记", "给当前选中的第1条个人名片增加沟通记录", 33013},
    {6012, "[移]", "移动当前选中的所有个人名片到其它文件夹或地区", 32894}};

const ListButton kUnitButtons[] = {
    {6003, "+", "新增单位名片", 32849},
    {6004, "-", "删除当前选中的所有单位名片", 32853},
    {6005, "改", "修改当前选中的第1条单位名片", 32851},
    {6006, "<左>", "显示或隐藏左边导航窗口", 32827},
    {6007, "<下>", "显示或隐藏下边详细信息", 32921},
    {6008, "短", "给当前选中的所有单位名片发送短信", 33130},
    {6009, "邮", "给当前选中的所有单位名片发送邮件", 33015},
    {6010, "网", "打开当前选中的第1条单位名片的网站", 33016},
    {6011, "记", "给当前选中的第1条单位名片增加沟通记录", 33017},
    {6012, "[移]", "移动当前选中的所有单位名片到其它文件夹或地区", 32895}};

const ListMenuItem kPersMenu[] = {{33145, "发送新短信", 33130},
                                  {32806, "发送邮件", 33011},
                                  {32942, "打开网站", 33012},
                                  {32967, "新增沟通记录", 33013},
                                  {0, nullptr, 0},
                                  {32878, "增加名片", 32797},
                                  {32879, "增加拷贝", 32823},
                                  {31807, "修改名片", 32798},
                                  {32880, "查看名片", 32826},
                                  {32881, "删除名片", 32799},
                                  {32955, "批量设置属性", 32954},
                                  {0, nullptr, 0},
                                  {32909, "查看所属单位名片", 32912},
                                  {32857, "查找所属单位名片", 33024},
                                  {0, nullptr, 0},
                                  {33036, "查找当前同事", 33116},
                                  {32858, "查找所有同事", 33118},
                                  {32859, "查找关联个人名片", 33121},
                                  {33026, "查找关联单位名片", 33124},
                                  {33147, "查找关联短信", 33134},
                                  {0, nullptr, 0},
                                  {32896, "移动到...", 32894},
                                  {32866, "复制所选", 0}};

const ListMenuItem kUnitMenu[] = {{33146, "发送新短信", 33130},
                                  {32932, "发送邮件", 33015},
                                  {32943, "打开网址", 33016},
                                  {32982, "新增沟通记录", 33017},
                                  {0, nullptr, 0},
                                  {32882, "增加名片", 32849},
                                  {32883, "增加拷贝", 32850},
                                  {32884, "修改名片", 32851},
                                  {32885, "查看名片", 32852},
                                  {32886, "删除名片", 32853},
                                  {32957, "批量设置属性", 32956},
                                  {0, nullptr, 0},
                                  {32910, "查看联系人个人名片", 32911},
                                  {32861, "查找联系人个人名片", 33025},
                                  {0, nullptr, 0},
                                  {32862, "查找所属员工", 33123},
                                  {33048, "查找上下级单位名片", 33125},
                                  {33148, "查找关联短信", 33134},
                                  {0, nullptr, 0},
                                  {32897, "移动到...", 32895},
                                  {32866, "复制所选", 0}};

const ListViewTraits kPersTraits{
    {kPersColumns, PF_MODIFIED_DATE, PF_STATE, PF_SEARCH_KEY, PF_IMPORTANCE},
    kPersButtons,
    kPersMenu,
    kLetterTabs,
    kLetterTips,
    32798,
    "请选择个人名片(支持多选)."};

const ListViewTraits kUnitTraits{
    {kUnitColumns, UF_MODIFIED_DATE, UF_STATE, UF_SEARCH_KEY, UF_IMPORTANCE},
    kUnitButtons,
    kUnitMenu,
    kLetterTabs,
    kLetterTips,
    32851,
    "请选择单位名片(支持多选)."};

constexpr int kButtonWidth = 32;
constexpr int kButtonHeight = 22;

} // namespace

CCardListView::CCardListView(const ListViewTraits& traits, QWidget* parent)
    : QWidget(parent), traits_(traits), model_(new CCardListModel(traits.fields, this)),
      grid_(new CMyExtGridWnd(this)), tabs_(new CMyExtTabWnd(this)) {
    int y = 2;
    for (const ListButton& b : traits_.buttons) {
        // The short caption is the button's face: the column is too narrow
        // for a picture beside it.
        auto* button = new QPushButton(toQString(b.caption), this);
        setResourceId(button, b.id);
        button->setToolTip(toQString(b.tooltip));
        button->setGeometry(2, y, kButtonWidth, kButtonHeight);
        button->setFocusPolicy(Qt::NoFocus);
        int command = b.command;
        connect(button, &QPushButton::clicked, this, [this, command] { send(command); });
        buttons_.push_back(button);
        y += kButtonHeight + 2;
    }
    grid_->setModel(model_);
    int col = 0;
    for (const ListColumn& c : traits_.fields.columns)
        grid_->setColumnWidth(col++, c.width);
    grid_->verticalHeader()->setFixedWidth(60);
    grid_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    grid_->setSortingEnabled(true);
    connect(grid_, &CGridWndBase::gridEvent, this, &CCardListView::onGridEvent);
    connect(model_, &CCardListModel::aboutToReorder, this, &CCardListView::keepSelection);
    connect(model_, &CCardListModel::reordered, this, &CCardListView::restoreSelection);

    setResourceId(tabs_, kTabsId);
    tabs_->blockSignals(true);
    for (size_t i = 0; i < traits_.tabs.size(); ++i) {
        tabs_->addTab(toQString(traits_.tabs[i]));
        tabs_->setTabToolTip(static_cast<int>(i), toQString(traits_.tabTips[i]));
    }
    tabs_->blockSignals(false);
    connect(tabs_, &CMyExtTabWnd::tabEvent, this, [this] { RefreshList(0); });
    ShowRowCount();
    // Here rather than in the user's first sort, which has to answer at once.
    loadCollation();
}

void CCardListView::send(int command) {
    if (host_.sendCommand)
        host_.sendCommand(command);
}

void CCardListView::RefreshList(int resetTab) {
    if (resetTab == 1)
        tabs_->SelectTab(0);
    int tab = tabs_->currentIndex();
    std::string tabText = tab >= 0 ? fromQString(tabs_->tabText(tab)) : std::string();
    model_->rebuild(tabText);
    ShowRowCount();
    ShowCardDetails(-1);
    if (host_.updateStatusBar)
        host_.updateStatusBar();
}

void CCardListView::RefreshCurrentTab() {
    if (tabs_->currentIndex() >= 0)
        RefreshList(0);
}

void CCardListView::InsertCardRow(int cardNumber) {
    if (cardNumber < 0 || !model_->source() || model_->source()->indexOfNumber(cardNumber) < 0)
        return;
    model_->insertAtTop(cardNumber);
    ShowRowCount();
}

void CCardListView::UpdateRow(int row) {
    model_->refreshRow(row);
}

void CCardListView::RemoveRows(const std::vector<int>& rows) {
    if (rows.empty())
        return;
    // A reset of the model drops the scroll position; the user stays where
    // the removed rows were.
    const int scroll = grid_->verticalScrollBar()->value();
    model_->removeRowsAt(rows);
    grid_->verticalScrollBar()->setValue(scroll);
    ShowRowCount();
    if (host_.updateStatusBar)
        host_.updateStatusBar();
}

void CCardListView::ShowRowCount() {
    grid_->SetCornerText(QStringLiteral("(%1)").arg(model_->rowCount()));
}

void CCardListView::ShowCardDetails(int cardIndex) {
    if (host_.showCardDetails)
        host_.showCardDetails(cardIndex);
}

void CCardListView::onClickOrKey() {
    QModelIndex focus = grid_->currentIndex();
    if (!focus.isValid())
        return;
    int number = grid_->GetRowID(focus.row());
    int card = model_->cardIndexOfRow(focus.row());
    if (card < 0) {
        char text[96];
        std::snprintf(text, sizeof text, "名片库中没有找到该名片UID (%d)!", number);
        showMessageBox(text, "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, this);
        return;
    }
    ShowCardDetails(card);
    if (host_.updateStatusBar)
        host_.updateStatusBar();
}

std::unique_ptr<QMenu> CCardListView::buildContextMenu() {
    auto menu = std::make_unique<QMenu>();
    for (const ListMenuItem& item : traits_.menu) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(toQString(item.text));
        setResourceId(action, item.id);
        // The item runs the command it names here, whatever the frame maps to
        // the item's own id.
        if (item.command == 0) {
            connect(action, &QAction::triggered, this, [this] { grid_->CopySelectedRows(); });
        } else {
            int command = item.command;
            action->setEnabled(!host_.commandEnabled || host_.commandEnabled(command));
            connect(action, &QAction::triggered, this, [this, command] { send(command); });
        }
    }
    return menu;
}

void CCardListView::onGridEvent(int id) {
    switch (id) {
    case GridClick:
    case GridKeyUp: onClickOrKey(); break;
    case GridDoubleClick: send(traits_.doubleClickCommand); break;
    case GridContextMenu: {
        std::unique_ptr<QMenu> menu = buildContextMenu();
        menu->exec(QCursor::pos());
        break;
    }
    case GridBeginDrag:
        // Nothing in the program takes a drop, so a drag of cards ends as it began.
        if (grid_->GetSelectedRowCount() == 0)
            showMessageBox(traits_.dragWithoutSelection, "提示", msgbox::Icon::None,
                           msgbox::Buttons::Ok, 0, this);
        break;
    default: break;
    }
}

void CCardListView::keepSelection() {
    keptRows_ = grid_->SelectedRows();
    QModelIndex current = grid_->currentIndex();
    keptCurrent_ =
        current.isValid() ? std::pair{current.row(), current.column()} : std::pair{-1, 0};
}

void CCardListView::restoreSelection(const std::vector<int>& oldRowOfNewRow) {
    std::vector<char> wasSelected(oldRowOfNewRow.size(), 0);
    for (int row : keptRows_)
        if (row >= 0 && static_cast<size_t>(row) < wasSelected.size())
            wasSelected[static_cast<size_t>(row)] = 1;
    keptRows_.clear();
    const int rows = static_cast<int>(oldRowOfNewRow.size());
    const int lastColumn = model_->columnCount() - 1;
    QItemSelection selection;
    int current = -1;
    for (int r = 0; r < rows;) {
        if (oldRowOfNewRow[r] == keptCurrent_.first)
            current = r;
        if (!wasSelected[static_cast<size_t>(oldRowOfNewRow[r])]) {
            ++r;
            continue;
        }
        // Runs of selected rows become one range each.
        int end = r;
        while (end + 1 < rows && wasSelected[static_cast<size_t>(oldRowOfNewRow[end + 1])]) {
            ++end;
            if (oldRowOfNewRow[end] == keptCurrent_.first)
                current = end;
        }
        selection.select(model_->index(r, 0), model_->index(end, lastColumn));
        r = end + 1;
    }
    if (!selection.isEmpty())
        grid_->selectionModel()->select(selection, QItemSelectionModel::Select);
    if (current >= 0)
        grid_->selectionModel()->setCurrentIndex(model_->index(current, keptCurrent_.second),
                                                 QItemSelectionModel::NoUpdate);
}

void CCardListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    int w = width();
    int h = height();
    if (w <= 0 || h <= 0)
        return;
    int left = 2 + kButtonWidth + 2;
    int tabHeight = 30;
    int right = std::max(w, left);
    grid_->setGeometry(left, 0, right - left, std::max(h - tabHeight, 0));
    tabs_->setGeometry(left, std::max(h - tabHeight, 0), right - left, tabHeight);
}

CPersListView::CPersListView(QWidget* parent) : CCardListView(kPersTraits, parent) {
}

CUnitListView::CUnitListView(QWidget* parent) : CCardListView(kUnitTraits, parent) {
}
