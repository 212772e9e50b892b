/*
 * Builds the network-contact page shared by the personal and company card sheets. It has a list of
 * contact records, add, delete, modify and view buttons, a counter, and a net-name box on personal
 * cards only. OnInitPage parses the records field into list rows, and StoreControls joins the rows
 * back into that field, so the rows are the page's working copy in between. Add and modify collect
 * a record through CCommRecordDlg and refuse one that matches an existing row part by part. The
 * two page kinds differ only in the NetworkPageKind table passed to the shared constructor.
 */
#include "edit/EditNetworkDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/PersCard.h"
#include "data/RecordFields.h"
#include "data/UnitCard.h"
#include "edit/CommRecordDlg.h"
#include "edit/EditCommon.h"
#include "edit/EditResource.h"
#include "edit/NamecardControls.h"
#include "lists/GfxHeaderCtrl.h"
#include "lists/ReportListCtrl.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Personal kind: carries a net-name field, so the page shows the net-name box and edits two
// fields.
const NetworkPageKind kPersNetwork = {IDD_PERS_NETWORK,
                                      PF_CONTACT_RECORDS,
                                      PF_NET_NAME,
                                      CPersEditNetworkDlg::kListId,
                                      CPersEditNetworkDlg::kCounterId,
                                      {CPersEditNetworkDlg::kAddId, CPersEditNetworkDlg::kDeleteId,
                                       CPersEditNetworkDlg::kModifyId,
                                       CPersEditNetworkDlg::kViewId}};
// Company kind: -1 as the net-name field means no net-name box, and only the records field is
// handed to the page.
const NetworkPageKind kUnitNetwork = {IDD_UNIT_NETWORK,
                                      UF_CONTACT_RECORDS,
                                      -1,
                                      CUnitEditNetworkDlg::kListId,
                                      CUnitEditNetworkDlg::kCounterId,
                                      {CUnitEditNetworkDlg::kAddId, CUnitEditNetworkDlg::kDeleteId,
                                       CUnitEditNetworkDlg::kModifyId,
                                       CUnitEditNetworkDlg::kViewId}};

// The fields the base page edits. For example, the company kind's -1 gives just
// {UF_CONTACT_RECORDS}, and the personal kind gives {PF_NET_NAME, PF_CONTACT_RECORDS}.
std::vector<int> pageFields(const NetworkPageKind& kind) {
    if (kind.netNameField < 0)
        return {kind.recordsField};
    return {kind.netNameField, kind.recordsField};
}

// The length limit handed to namecard::lineEdit for the net-name box.
constexpr int kMaxNetName = 64;
// Shown by both add and modify when the new record matches a row already in the list.
const char kDuplicate[] = "沟通记录已经存在,不能重复增加!";

} // namespace

CEditNetworkPage::CEditNetworkPage(const NetworkPageKind& kind, const EditContext& context,
                                   QWidget* parent)
    : CEditPage("网络沟通", kind.dialogId, pageFields(kind), parent), m_kind(kind),
      m_context(context) {
    m_listRecords = new CReportListCtrl(this);
    setResourceId(m_listRecords, kind.listId);
    m_listRecords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listRecords->EnableHeaderMenu(false);
    CGfxColumnManager& columns = m_listRecords->CreateColumnManager();
    // The first column is added without the 0x20 flag, so a click on its title is ignored by the
    // sort handler below.
    columns.AddColumn(kColHidden, "", std::nullopt, 0, 0, 0x180);
    columns.AddColumn(kColDate, "日期", std::nullopt, 0, 70, 0x20);
    columns.AddColumn(kColWay, "方式", std::nullopt, 0, 70, 0x20);
    columns.AddColumn(kColSubject, "主题", std::nullopt, 0, 140, 0x20);
    columns.AddColumn(kColContent, "内容", std::nullopt, 0, 280, 0x20);
    columns.AddColumn(kColFiller, "", std::nullopt, 0, 70, 0x20);
    const int order[] = {kColHidden, kColDate, kColWay, kColSubject, kColContent, kColFiller};
    columns.SetColumnOrder(order);
    m_listRecords->ApplyColumns();
    m_listRecords->ModifyGfxStyle(0, 0x211F);
    m_listRecords->setToolTip(toQString("沟通记录明细"));

    // Index order add, delete, modify, view; m_buttons follows it, and both the connects and
    // OnModeSet index by that order.
    const namecard::ListButton listButtons[4] = {
        {kind.buttonIds[0], "+", "新增沟通记录"},
        {kind.buttonIds[1], "-", "删除当前选中的沟通记录"},
        {kind.buttonIds[2], "改", "修改当前选中的沟通记录"},
        {kind.buttonIds[3], "V", "查看当前选中的沟通记录"}};
    QVBoxLayout* buttons = namecard::buttonColumn(this, listButtons, m_buttons);
    m_counter = new QLineEdit(this);
    setResourceId(m_counter, kind.counterId);
    m_counter->setReadOnly(true);
    m_counter->setMaximumWidth(180);
    m_counter->setToolTip(toQString("格式: 第1个选中记录序号/所有记录数(选中记录数)"));

    auto* layout = new QVBoxLayout(this);
    // Only the personal kind has a net-name field, so m_netName stays null on company pages, and
    // every later use checks it.
    if (kind.netNameField >= 0) {
        m_netName = namecard::lineEdit(this, CPersEditNetworkDlg::kNetNameId, kMaxNetName);
        m_netName->setToolTip(toQString("网络名(只用于记录,与实际网络无关)"));
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(toQString("网络名:"), this));
        row->addWidget(m_netName, 1);
        layout->addLayout(row);
    }
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_listRecords, 1);
    listRow->addLayout(buttons);
    layout->addLayout(listRow, 1);
    auto* counterRow = new QHBoxLayout;
    counterRow->addStretch();
    counterRow->addWidget(m_counter);
    layout->addLayout(counterRow);

    connect(m_buttons[0], &QPushButton::clicked, this, &CEditNetworkPage::OnAddRecord);
    connect(m_buttons[1], &QPushButton::clicked, this, &CEditNetworkPage::OnDeleteRecord);
    connect(m_buttons[2], &QPushButton::clicked, this, &CEditNetworkPage::OnModifyRecord);
    connect(m_buttons[3], &QPushButton::clicked, this, &CEditNetworkPage::OnViewRecord);
    // A double click below the rows too: the press there has cleared the
    // selection, so the user is asked to select a record.
    connect(m_listRecords, &CGfxListCtrl::itemDoubleClicked, this,
            &CEditNetworkPage::OnDblClkRecordList);
    // A title sorts its column as the general list does: the first click
    // descending, then each click the other way.
    connect(m_listRecords, &CGfxListCtrl::columnClicked, this, [this](int column) {
        // Only columns added with the 0x20 flag sort; the sort direction is the opposite of the
        // header's current one.
        if (m_listRecords->ColumnFlags(column) & 0x20)
            m_listRecords->SortByColumn(column,
                                        !m_listRecords->GetHeaderCtrl()->IsSortAscending(column));
    });
    connect(m_listRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CEditNetworkPage::updateCounter);
}

void CEditNetworkPage::OnModeSet() {
    const bool edit = isEditMode();
    // Only add, delete and modify follow the mode; the view button (index 3) stays enabled so a
    // read-only card can still open a record.
    for (size_t i = 0; i < 3; ++i)
        m_buttons[i]->setEnabled(edit);
    if (m_netName)
        m_netName->setReadOnly(!edit);
}

void CEditNetworkPage::OnInitPage() {
    // Rows are appended in the order the parsed records come, each filling the four visible text
    // columns.
    for (const CommRecord& r : parseCommRecords(field(m_kind.recordsField)))
        setRow(m_listRecords->InsertRow(m_listRecords->GetRowCount(), 0),
               {r.date, r.way, r.subject, r.content});
    if (m_netName)
        setTextOf(m_netName, field(m_kind.netNameField));
    updateCounter();
}

// The whole records field is rebuilt from the current rows, so a row added, deleted or modified
// reaches the card only here.
void CEditNetworkPage::StoreControls() {
    if (m_netName)
        field(m_kind.netNameField) = textOf(m_netName);
    std::vector<CommRecord> records;
    for (int row = 0; row < m_listRecords->GetRowCount(); ++row) {
        const auto p = rowParts(row);
        records.push_back({p[0], p[1], p[2], p[3]});
    }
    field(m_kind.recordsField) = joinCommRecords(records);
}

std::string CEditNetworkPage::counterText() const {
    const std::vector<int> selected = m_listRecords->SelectedRows();
    // With rows 1 and 3 selected out of 5, the text is "记录: 2/5(2)": the first selected row plus
    // one, the row count, and the number selected. With nothing selected, it reads 0/5(0).
    return gbk::format("记录: %d/%d(%d)", selected.empty() ? 0 : selected.front() + 1,
                       m_listRecords->GetRowCount(), static_cast<int>(selected.size()));
}

void CEditNetworkPage::updateCounter() {
    setTextOf(m_counter, counterText());
}

// Shows an OK-only box titled "提示", with a warning icon only when asked for.
void CEditNetworkPage::tell(const char* text, bool warning) {
    showMessageBox(text, "提示", warning ? msgbox::Icon::Warning : msgbox::Icon::None,
                   msgbox::Buttons::Ok, 0, this);
}

std::array<std::string, 4> CEditNetworkPage::rowParts(int row) const {
    return {m_listRecords->GetItemText(row, kColDate), m_listRecords->GetItemText(row, kColWay),
            m_listRecords->GetItemText(row, kColSubject),
            m_listRecords->GetItemText(row, kColContent)};
}

void CEditNetworkPage::setRow(int row, const std::array<std::string, 4>& parts) {
    m_listRecords->SetItemText(row, kColDate, parts[0]);
    m_listRecords->SetItemText(row, kColWay, parts[1]);
    m_listRecords->SetItemText(row, kColSubject, parts[2]);
    m_listRecords->SetItemText(row, kColContent, parts[3]);
}

// Compares each of the four parts trimmed and ignoring case, and returns the first row where all
// four match, or -1.
int CEditNetworkPage::findRecord(const std::array<std::string, 4>& parts) const {
    for (int row = 0; row < m_listRecords->GetRowCount(); ++row) {
        const auto shown = rowParts(row);
        bool same = true;
        for (size_t i = 0; i < 4 && same; ++i)
            same = gbk::equalsNoCase(gbk::trim(shown[i]), gbk::trim(parts[i]));
        if (same)
            return row;
    }
    return -1;
}

void CEditNetworkPage::OnAddRecord() {
    if (!isEditMode())
        return;
    CCommRecordDlg dlg(m_context, "增加[沟通记录]", this);
    // The dialog mode used here for adding; modify passes 1 and view passes 0.
    dlg.m_nMode = 2;
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    const std::array<std::string, 4> parts = {dlg.m_strDate, dlg.m_strWay, dlg.m_strSubject,
                                              dlg.m_strContent};
    if (findRecord(parts) >= 0) {
        showMessageBox(kDuplicate, m_context.appTitle, msgbox::Icon::None, msgbox::Buttons::Ok, 0,
                       this);
        return;
    }
    setRow(m_listRecords->InsertRow(m_listRecords->GetRowCount(), 0), parts);
    // Only add changes the row count, so only add and delete refresh the counter.
    updateCounter();
}

void CEditNetworkPage::OnDeleteRecord() {
    if (!isEditMode())
        return;
    const std::vector<int> selected = m_listRecords->SelectedRows();
    if (selected.empty()) {
        tell("请选中需要删除的沟通记录.");
        return;
    }
    // A single selected record is always confirmed; for several, one Yes/No question (default Yes)
    // decides whether each deletion is confirmed.
    bool confirmEach = true;
    if (selected.size() > 1)
        confirmEach =
            showMessageBox("你选择多条沟通记录需要删除,需要在删除每条记录前提示并确认吗?(Y/N)",
                           "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdYes,
                           this) == msgbox::IdYes;
    int removed = 0;
    for (const int selectedRow : selected) {
        // Each deletion shifts later rows up by one. For selected rows {1, 3} handled in ascending
        // order, deleting row 1 moves row 3 to 2, and 3 - 1 gives that.
        const int row = selectedRow - removed;
        if (confirmEach) {
            const auto p = rowParts(row);
            const std::string question = "你确信要删除沟通记录吗(Y/N)?\n[日期:" + gbk::trim(p[0]) +
                                         "]\n[方式:" + gbk::trim(p[1]) +
                                         "]\n[主题:" + gbk::trim(p[2]) +
                                         "]\n[内容:" + gbk::trim(p[3]) + "]";
            // Defaults to No. A declined row is skipped and not counted in removed, so later
            // offsets stay right.
            if (showMessageBox(question, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                               msgbox::IdNo, this) != msgbox::IdYes)
                continue;
        }
        m_listRecords->DeleteRow(row);
        ++removed;
    }
    updateCounter();
}

void CEditNetworkPage::OnModifyRecord() {
    if (!isEditMode())
        return;
    const std::vector<int> selected = m_listRecords->SelectedRows();
    if (selected.empty()) {
        tell("请选中需要修改的沟通记录.");
        return;
    }
    if (selected.size() > 1)
        tell("你选择了多条记录,但只能修改第1条选中的沟通记录!", true);
    // Only the first selected row is edited, even after the multiple-selection warning.
    const int row = selected.front();
    const auto p = rowParts(row);
    CCommRecordDlg dlg(m_context, "修改[沟通记录]", this);
    dlg.m_nMode = 1;
    dlg.m_strDate = p[0];
    dlg.m_strWay = p[1];
    dlg.m_strSubject = p[2];
    dlg.m_strContent = p[3];
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    const std::array<std::string, 4> parts = {dlg.m_strDate, dlg.m_strWay, dlg.m_strSubject,
                                              dlg.m_strContent};
    // Every row is compared, the modified one too: a record confirmed
    // unchanged is told as a duplicate and stays as it was.
    if (findRecord(parts) >= 0) {
        showMessageBox(kDuplicate, m_context.appTitle, msgbox::Icon::None, msgbox::Buttons::Ok, 0,
                       this);
        return;
    }
    setRow(row, parts);
}

// No edit-mode check: viewing works on read-only cards too.
void CEditNetworkPage::OnViewRecord() {
    const std::vector<int> selected = m_listRecords->SelectedRows();
    if (selected.empty()) {
        tell("请选中需要查看的沟通记录.");
        return;
    }
    if (selected.size() > 1)
        tell("你选择了多条记录,但只能查看第1条选中的沟通记录!", true);
    const auto p = rowParts(selected.front());
    CCommRecordDlg dlg(m_context, "查看[沟通记录]", this);
    dlg.m_nMode = 0;
    dlg.m_strDate = p[0];
    dlg.m_strWay = p[1];
    dlg.m_strSubject = p[2];
    dlg.m_strContent = p[3];
    dlg.DoModal();
}

// Edit mode opens the record for modifying; otherwise the record is only viewed. Both report an
// empty selection.
void CEditNetworkPage::OnDblClkRecordList() {
    if (isEditMode())
        OnModifyRecord();
    else
        OnViewRecord();
}

// The personal page, built from the personal kind table.
CPersEditNetworkDlg::CPersEditNetworkDlg(const EditContext& context, QWidget* parent)
    : CEditNetworkPage(kPersNetwork, context, parent) {
}

// The company page, built from the company kind table, which has no net-name field.
CUnitEditNetworkDlg::CUnitEditNetworkDlg(const EditContext& context, QWidget* parent)
    : CEditNetworkPage(kUnitNetwork, context, parent) {
}
