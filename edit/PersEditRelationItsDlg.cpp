/*
 * Edits the card's 他的人脉 list of related people and companies, all kept in the single field
 * PF_HIS_RELATIONS. OnInitPage parses that field into list rows (name, type, relation, note, UID),
 * and StoreControls joins the rows with a non-blank name back into it. Rows are added by picking
 * cards from the open store (OnPick) or typing them in CRelationInputDlg (OnAdd/OnModify); those
 * two may offer to create a missing card. Rows are removed with OnDelete. The PersRelated and
 * UnitRelated traits let ensureCard and viewCards handle person and company cards with one
 * template, chosen by whether the type column reads as kRelationCompany.
 */
#include "edit/PersEditRelationItsDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/RecordFields.h"
#include "edit/CardImportSheet.h"
#include "edit/NamecardControls.h"
#include "edit/PersEditSheet.h"
#include "edit/RelationInputDlg.h"
#include "edit/UnitEditSheet.h"
#include "lists/ReportListCtrl.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The type is trimmed and compared ignoring case, so surrounding spaces or different letter case
// still count as a company; any other type is handled as a person.
bool isCompany(const std::string& type) {
    return gbk::equalsNoCase(gbk::trim(type), kRelationCompany);
}

// What following a relation to its cards differs in between people and
// companies.
struct PersRelated {
    using Card = CPersCard;
    using List = CPersCardList;
    using Sheet = CPersEditSheet;
    // kind is passed to chooseFolder. browseMode is the CCardImportSheet mode used when viewing
    // several cards that share a name.
    static constexpr int kind = 0, nameField = PF_NAME, idField = PF_CARD_ID,
                         folderField = PF_FOLDER, browseMode = 10;
    static constexpr const char* missingQuestion =
        "该人脉对应的个人名片[%s]不存在,需要增加该个人名片吗?(Y/N)";
    static constexpr const char* addCaption = "增加个人名片";
    static constexpr const char* viewCaption = "查看个人名片:个人人脉";
    static constexpr const char* notFound = "个人名片库中没有找到当前个人人脉[%s].";
    // For lookups, the picker's collection is preferred and the context's is the fallback. For
    // adding, only the picker's collection is used, so creating a card needs a picker with that
    // collection.
    static const List* cards(const EditContext& c, const CardPickSource* p) {
        return p && p->pers ? p->pers : c.pers;
    }
    static List* editable(const CardPickSource* p) { return p ? p->pers : nullptr; }
    // The sex is preset only on an exact, untrimmed match of the type; any other type leaves the
    // field unset.
    static void startCard(Card& card, const std::string& type) {
        if (type == kRelationMale)
            card.SetField(PF_SEX, "1");
        else if (type == kRelationFemale)
            card.SetField(PF_SEX, "2");
    }
    static void setList(CCardImportSheet& sheet, List* list) { sheet.SetPersCardList(list); }
};

struct UnitRelated {
    using Card = CUnitCard;
    using List = CUnitCardList;
    using Sheet = CUnitEditSheet;
    static constexpr int kind = 1, nameField = UF_NAME, idField = UF_CARD_ID,
                         folderField = UF_FOLDER, browseMode = 20;
    static constexpr const char* missingQuestion =
        "该人脉对应的单位名片[%s]不存在,需要增加该单位名片吗?(Y/N)";
    static constexpr const char* addCaption = "增加单位名片";
    static constexpr const char* viewCaption = "查看单位名片:单位人脉";
    static constexpr const char* notFound = "单位名片库中没有找到当前单位人脉[%s].";
    static const List* cards(const EditContext& c, const CardPickSource* p) {
        return p && p->unit ? p->unit : c.unit;
    }
    static List* editable(const CardPickSource* p) { return p ? p->unit : nullptr; }
    static void startCard(Card&, const std::string&) {}
    static void setList(CCardImportSheet& sheet, List* list) { sheet.SetUnitCardList(list); }
};

// Returns the id of the button pressed. defaultAnswer selects which button is the default, so
// callers choose Yes or No as the default per question.
int ask(const std::string& text, int defaultAnswer, QWidget* parent) {
    return showMessageBox(text, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                          defaultAnswer, parent);
}

// Returns the new card's id only when a card was actually added. It returns nullopt when a card
// with that name already exists, when there is no editable collection, or when the user declines,
// cancels the card sheet, or cancels the folder choice. Callers then keep the UID typed in the
// dialog.
template <class K>
std::optional<std::string> ensureCard(const EditContext& context, const CardPickSource* picker,
                                      const std::string& name, const std::string& type,
                                      QWidget* parent) {
    const typename K::List* cards = K::cards(context, picker);
    // A non-negative result from FindNextByName means a card with this name already exists, so
    // nothing is offered.
    if (cards && cards->FindNextByName(name, 0, 1) >= 0)
        return std::nullopt;
    // Without the open store's collections there is nowhere to add a card.
    typename K::List* target = K::editable(picker);
    if (!target)
        return std::nullopt;
    if (ask(gbk::format(K::missingQuestion, name.c_str()), msgbox::IdYes, parent) != msgbox::IdYes)
        return std::nullopt;
    typename K::Card card;
    card.SetField(K::nameField, name);
    K::startCard(card, type);
    // The sheet opens in mode 1 with the preset card. On acceptance, the edits are saved back into
    // the local card before it is stored.
    typename K::Sheet sheet(context, K::addCaption, parent);
    sheet.SetMode(1);
    sheet.SetCardPicker(picker);
    sheet.LoadFromCard(card);
    if (sheet.DoModal() != QDialog::Accepted)
        return std::nullopt;
    sheet.SaveToCard(card);
    std::string folder;
    // picker is non-null here because target came from it. Without a chooseFolder callback the
    // folder stays empty; cancelling the folder choice drops the whole new card.
    if (picker->chooseFolder) {
        const std::optional<std::string> chosen = picker->chooseFolder(K::kind, parent);
        if (!chosen)
            return std::nullopt;
        folder = *chosen;
    }
    card.SetField(K::folderField, folder);
    // The returned id is read from the local card after Add.
    target->Add(card, -1);
    return std::string(card.GetField(K::idField));
}

// Finds every card with the row's name and keeps those whose trimmed id equals the row's UID
// ignoring case; all of them are kept when either the UID or a card's id is empty. Example: two
// cards with that name and ids "A1" and "B2". A row UID of "A1" keeps one card and shows it alone
// in mode 0. An empty UID keeps both and opens the browse sheet. If names match but no id does, no
// window opens.
template <class K>
void viewCards(const EditContext& context, const CardPickSource* picker, const std::string& name,
               const std::string& uid, QWidget* parent) {
    const typename K::List* cards = K::cards(context, picker);
    std::vector<unsigned> positions;
    if (cards)
        cards->FindAllByName(name, positions, 1);
    if (positions.empty()) {
        showMessageBox(gbk::format(K::notFound, name.c_str()), "提示", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, parent);
        return;
    }
    // found is a local list used only to feed the browse sheet. single points into the searched
    // collection and ends on the last kept card.
    typename K::List found;
    const typename K::Card* single = nullptr;
    for (const unsigned position : positions) {
        const typename K::Card* card = cards->GetAt(static_cast<int>(position));
        if (!card)
            continue;
        const std::string id = gbk::trim(card->GetField(K::idField));
        if (uid.empty() || id.empty() || gbk::equalsNoCase(id, uid)) {
            found.Add(*card, -1);
            single = card;
        }
    }
    if (found.GetCount() > 1) {
        CCardImportSheet sheet(K::viewCaption, parent, 0,
                               picker ? picker->sources : CardImportSources{});
        K::setList(sheet, &found);
        sheet.SetMode(K::browseMode);
        sheet.DoModal();
    } else if (found.GetCount() == 1) {
        typename K::Sheet sheet(context, K::viewCaption, parent);
        sheet.SetMode(0);
        sheet.LoadFromCard(*single);
        sheet.DoModal();
    }
}

} // namespace

CPersEditRelationItsDlg::CPersEditRelationItsDlg(const EditContext& context, QWidget* parent)
    : CEditPage("他的人脉", kDialogId, {PF_HIS_RELATIONS}, parent), m_context(context) {
    // Extended selection lets OnDelete remove several rows at once; modify and view act only on
    // the first selected row.
    m_list = new CReportListCtrl(this);
    setResourceId(m_list, kListId);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->EnableColumnDrag(false).EnableHeaderMenu(false);
    CGfxColumnManager& columns = m_list->CreateColumnManager();
    columns.AddColumn(kColHidden, "", std::nullopt, 0, 0, 0x180);
    columns.AddColumn(kColName, "姓名/名称", std::nullopt, 0, 112, 0x20);
    columns.AddColumn(kColType, "类型", std::nullopt, 0, 70, 0x20);
    columns.AddColumn(kColRelation, "关系", std::nullopt, 0, 70, 0x20);
    columns.AddColumn(kColNote, "说明", std::nullopt, 0, 245, 0x20);
    columns.AddColumn(kColUid, "UID", std::nullopt, 0, 70, 0x20);
    const int order[] = {kColHidden, kColName, kColType, kColRelation, kColNote, kColUid};
    columns.SetColumnOrder(order);
    m_list->ApplyColumns();
    m_list->setToolTip(toQString("人脉圈明细,可同时包含个人和单位"));

    // Button order matters: m_buttons[i] is wired by index below, and OnModeSet toggles only the
    // first four, so View stays enabled in every mode.
    const namecard::ListButton buttons[5] = {{kPickId, "选", "从个人名片和单位名片中选择"},
                                             {kAddId, "+", "新增人脉"},
                                             {kDeleteId, "-", "删除当前选中的人脉"},
                                             {kModifyId, "改", "修改当前选中的人脉"},
                                             {kViewId, "V", "查看当前选中的人脉"}};
    QVBoxLayout* column = namecard::buttonColumn(this, buttons, m_buttons);
    auto* group = new QGroupBox(toQString("人脉圈(个人和单位)"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(m_list, 1);
    row->addLayout(column);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);

    connect(m_buttons[0], &QPushButton::clicked, this, &CPersEditRelationItsDlg::OnPick);
    connect(m_buttons[1], &QPushButton::clicked, this, &CPersEditRelationItsDlg::OnAdd);
    connect(m_buttons[2], &QPushButton::clicked, this, &CPersEditRelationItsDlg::OnDelete);
    connect(m_buttons[3], &QPushButton::clicked, this, &CPersEditRelationItsDlg::OnModify);
    connect(m_buttons[4], &QPushButton::clicked, this, &CPersEditRelationItsDlg::OnView);
    // A double click anywhere in the list, below its rows too, is the
    // list's: it changes or views the selected item, or asks for one.
    connect(m_list, &CGfxListCtrl::itemDoubleClicked, this, [this](int) { OnDblClkList(); });
}

void CPersEditRelationItsDlg::OnModeSet() {
    for (size_t i = 0; i < 4; ++i)
        m_buttons[i]->setEnabled(canEdit());
}

void CPersEditRelationItsDlg::OnInitPage() {
    m_list->DeleteAllRows();
    // Rows follow the parsed order. The array passed to appendRow is in column order (name, type,
    // relation, note, UID), while RelationItem keeps its own member order.
    for (const RelationItem& r : parseRelations(field(PF_HIS_RELATIONS)))
        appendRow({r.name, r.type, r.relation, r.note, r.uid});
    // Picking needs the open store's cards.
    if (!m_picker || (!m_picker->pers && !m_picker->unit))
        m_buttons[0]->setEnabled(false);
}

// Rows whose name is blank after trimming are dropped. RelationItem is filled relation-first,
// matching its member order rather than the column order.
void CPersEditRelationItsDlg::StoreControls() {
    std::vector<RelationItem> items;
    for (int r = 0; r < m_list->GetRowCount(); ++r) {
        const std::string name = m_list->GetItemText(r, kColName);
        if (gbk::trim(name).empty())
            continue;
        items.push_back({m_list->GetItemText(r, kColRelation), name,
                         m_list->GetItemText(r, kColType), m_list->GetItemText(r, kColNote),
                         m_list->GetItemText(r, kColUid)});
    }
    field(PF_HIS_RELATIONS) = joinRelations(items);
}

// Always inserts after the last row and returns the new row's index, which setRow then fills.
int CPersEditRelationItsDlg::appendRow(const std::array<std::string, 5>& columns) {
    const int row = m_list->InsertRow(m_list->GetRowCount(), 0);
    setRow(row, columns);
    return row;
}

// columns[i] goes to ids[i], so callers must pass name, type, relation, note and UID in that
// order.
void CPersEditRelationItsDlg::setRow(int row, const std::array<std::string, 5>& columns) {
    const int ids[5] = {kColName, kColType, kColRelation, kColNote, kColUid};
    for (size_t i = 0; i < 5; ++i)
        m_list->SetItemText(row, ids[i], columns[i]);
}

// The sheet runs in mode 2, and the UIDs it returns are looked up in the picker's collections. A
// UID that is no longer found is skipped. A card already in the list is appended again as a new
// row.
void CPersEditRelationItsDlg::OnPick() {
    if (!canEdit() || !m_picker)
        return;
    CCardImportSheet sheet("请选择人脉:", window(), 0, m_picker->sources);
    if (m_picker->pers)
        sheet.SetPersCardList(m_picker->pers);
    if (m_picker->unit)
        sheet.SetUnitCardList(m_picker->unit);
    sheet.SetMode(2);
    if (sheet.DoModal() != QDialog::Accepted)
        return;
    if (sheet.m_arrPersUID.empty() && sheet.m_arrUnitUID.empty()) {
        showMessageBox("没有选择个人名片和单位名片,请重新选择.", "提示", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    for (const int uid : sheet.m_arrPersUID) {
        const CPersCard* card = m_picker->pers ? m_picker->pers->FindByUID(uid) : nullptr;
        if (card)
            appendRow({std::string(card->GetField(PF_NAME)),
                       relationTypeOfSex(card->GetField(PF_SEX)), "", "",
                       std::string(card->GetField(PF_CARD_ID))});
    }
    for (const int uid : sheet.m_arrUnitUID) {
        const CUnitCard* card = m_picker->unit ? m_picker->unit->FindByUID(uid) : nullptr;
        if (card)
            appendRow({std::string(card->GetField(UF_NAME)), kRelationCompany, "", "",
                       std::string(card->GetField(UF_CARD_ID))});
    }
}

// The type alone decides whether a company or a person card is checked or created.
std::optional<std::string> CPersEditRelationItsDlg::ensureRelatedCard(const std::string& name,
                                                                      const std::string& type) {
    if (isCompany(type))
        return ensureCard<UnitRelated>(m_context, m_picker, name, type, window());
    return ensureCard<PersRelated>(m_context, m_picker, name, type, window());
}

void CPersEditRelationItsDlg::OnAdd() {
    if (!canEdit())
        return;
    CRelationInputDlg dlg(m_context, m_picker, this);
    dlg.m_nMode = 0;
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    // The row is added even when no card was created; a created card's id replaces the UID from
    // the dialog.
    const std::optional<std::string> made = ensureRelatedCard(dlg.m_strName, dlg.m_strType);
    appendRow({dlg.m_strName, dlg.m_strType, dlg.m_strRelation, dlg.m_strNote,
               made ? *made : dlg.m_strUID});
}

void CPersEditRelationItsDlg::OnDelete() {
    if (!canEdit())
        return;
    const std::vector<int> selected = m_list->SelectedRows();
    if (selected.empty()) {
        showMessageBox("请选中需要删除的人脉记录.", "提示", msgbox::Icon::None, msgbox::Buttons::Ok,
                       0, this);
        return;
    }
    // A single selected row is always confirmed. For several rows, the user first decides whether
    // to confirm each one, with Yes as the default.
    bool confirmEach = true;
    if (selected.size() > 1)
        confirmEach = ask("你选择多条人脉记录需要删除,需要在删除每条记录前提示并确认吗?(Y/N)",
                          msgbox::IdYes, this) == msgbox::IdYes;
    int removed = 0;
    for (const int selectedRow : selected) {
        // Each deletion shifts later rows up by one, so for a selection in ascending order the
        // original index is reduced by the count removed. With rows 2 and 5 selected and both
        // deleted, row 5 has become 4 by its turn, and 5 − 1 = 4.
        const int row = selectedRow - removed;
        if (confirmEach) {
            const std::string type = m_list->GetItemText(row, kColType);
            const char* pattern = isCompany(type)
                                      ? "你确信要删除单位人脉吗(Y/"
                                        "N)?\n[名称:%s]\n[类型:%s]\n[关系:%s]\n[说明:%s]\n[UID:%s]"
                                      : "你确信要删除个人人脉吗(Y/"
                                        "N)?\n[姓名:%s]\n[类型:%s]\n[关系:%s]\n[说明:%s]\n[UID:%s]";
            const std::string question =
                gbk::format(pattern, m_list->GetItemText(row, kColName).c_str(), type.c_str(),
                            m_list->GetItemText(row, kColRelation).c_str(),
                            m_list->GetItemText(row, kColNote).c_str(),
                            m_list->GetItemText(row, kColUid).c_str());
            // The per-row question defaults to No; a refused row is kept and does not change the
            // offset.
            if (ask(question, msgbox::IdNo, this) != msgbox::IdYes)
                continue;
        }
        m_list->DeleteRow(row);
        ++removed;
    }
}

// Returns -1 after a message when nothing is selected. With several rows selected it warns, then
// returns the first one.
int CPersEditRelationItsDlg::singleSelectedRow() {
    const std::vector<int> selected = m_list->SelectedRows();
    if (selected.empty()) {
        showMessageBox("请选择人脉(不支持多选).", "提示", msgbox::Icon::None, msgbox::Buttons::Ok,
                       0, this);
        return -1;
    }
    if (selected.size() > 1)
        showMessageBox("你选择了多条人脉,但只能操作第1条选中的人脉!", "提示", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, this);
    return selected.front();
}

void CPersEditRelationItsDlg::OnModify() {
    if (!canEdit())
        return;
    const int row = singleSelectedRow();
    if (row < 0)
        return;
    CRelationInputDlg dlg(m_context, m_picker, this);
    dlg.m_nMode = 1;
    dlg.m_strName = gbk::trim(m_list->GetItemText(row, kColName));
    dlg.m_strType = m_list->GetItemText(row, kColType);
    dlg.m_strRelation = m_list->GetItemText(row, kColRelation);
    dlg.m_strNote = m_list->GetItemText(row, kColNote);
    dlg.m_strUID = gbk::trim(m_list->GetItemText(row, kColUid));
    // A row with a blank name returns before the dialog opens, so it can only be deleted.
    if (dlg.m_strName.empty() || dlg.DoModal() != QDialog::Accepted)
        return;
    // As in OnAdd, a card created for a new name or type replaces the UID; otherwise the UID from
    // the dialog is kept.
    const std::optional<std::string> made = ensureRelatedCard(dlg.m_strName, dlg.m_strType);
    setRow(row, {dlg.m_strName, dlg.m_strType, dlg.m_strRelation, dlg.m_strNote,
                 made ? *made : dlg.m_strUID});
}

// Viewing works in every mode. The row's type decides whether company or person cards are
// searched, and a blank name shows nothing.
void CPersEditRelationItsDlg::OnView() {
    const int row = singleSelectedRow();
    if (row < 0)
        return;
    const std::string name = gbk::trim(m_list->GetItemText(row, kColName));
    const std::string uid = gbk::trim(m_list->GetItemText(row, kColUid));
    if (name.empty())
        return;
    if (isCompany(m_list->GetItemText(row, kColType)))
        viewCards<UnitRelated>(m_context, m_picker, name, uid, window());
    else
        viewCards<PersRelated>(m_context, m_picker, name, uid, window());
}

// Both branches go through singleSelectedRow, so a double click with nothing selected shows its
// "please select" message.
void CPersEditRelationItsDlg::OnDblClkList() {
    if (isEditMode())
        OnModify();
    else
        OnView();
}
