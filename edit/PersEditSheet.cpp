/*
 * Builds the personal card edit sheet from six pages and moves card fields between a CPersCard and
 * those pages. LoadFromCard fills the pages and keeps the loaded name, company, department and
 * position on the namecard page. SaveToCard stores the pages into the fields and then compares
 * them with those loaded values: when the name is unchanged but the company differs, a
 * former-employer record is added to the PF_HIS_RELATIONS list. Mode 5 removes every tab except
 * the relation circle page. SheetFields builds a throwaway sheet once to collect each page's field
 * indexes in page order.
 */
#include "edit/PersEditSheet.h"

#include "Pallix/src/GbkText.h"
#include "data/ValueList.h"
#include "edit/CardAccess.h"
#include "edit/CardFieldIds.h"
#include "edit/EditNetworkDlg.h"
#include "edit/EditOtherDlg.h"
#include "edit/EditResource.h"
#include "edit/PersEditNamecardDlg.h"
#include "edit/PersEditPrivacyDlg.h"
#include "edit/PersEditRelationDlg.h"
#include "edit/PersEditRelationItsDlg.h"

#include <QTabWidget>

namespace {

const SheetKind kPersSheet = {0,
                              PF_FIELD_COUNT,
                              IDD_PERS_EDIT_SHEET,
                              IDC_PN_NAME,
                              5,
                              PF_NAME,
                              PF_MODIFIED_DATE,
                              PF_ENTRY_DATE,
                              PF_SOURCE,
                              PF_CARD_ID,
                              "姓名不能为空或空格,请重新输入!",
                              "个人名片姓名[%s]已存在,请确认是否新增重名名片?(Y/N)",
                              {PF_NAME}};

const char kPreviousJob[] = "曾任职";
const char kCompanyKind[] = "单位";

} // namespace

CPersEditSheet::CPersEditSheet(EditContext context, const std::string& caption, QWidget* parent,
                               int firstPage)
    : CCardEditSheet(kPersSheet, std::move(context), caption, parent, firstPage) {
    m_namecard = new CPersEditNamecardDlg(this->context(), this);
    addPage(m_namecard);
    addPage(new CPersEditRelationDlg(this->context(), this));
    m_relationIts = new CPersEditRelationItsDlg(this->context(), this);
    addPage(m_relationIts);
    addPage(new CPersEditPrivacyDlg(this->context(), this));
    addPage(new CPersEditNetworkDlg(this->context(), this));
    addPage(new CPersEditOtherDlg(this->context(), this));
}

std::vector<int> CPersEditSheet::SheetFields() {
    static const std::vector<int> fields = [] {
        // This sheet has an empty context and caption and is only used to read each page's field
        // indexes. The static initialiser runs once, so later calls return the cached list without
        // building pages again.
        const CPersEditSheet sheet(EditContext{}, "");
        std::vector<int> all;
        for (const CEditPage* page : sheet.pages())
            all.insert(all.end(), page->fieldIndexes().begin(), page->fieldIndexes().end());
        return all;
    }();
    return fields;
}

// Captions are compared exactly. The first page that matches is returned, and nullptr when no page
// matches.
CEditPage* CPersEditSheet::pageByCaption(const std::string& caption) const {
    for (CEditPage* page : pages()) {
        if (page->tabCaption() == caption)
            return page;
    }
    return nullptr;
}

void CPersEditSheet::OnModeSet() {
    if (m_nMode != 5)
        return;
    // Only the relation circle stays; the other pages still carry their fields.
    for (int i = tabs()->count() - 1; i >= 0; --i) {
        if (tabs()->widget(i) != m_relationIts) {
            QWidget* page = tabs()->widget(i);
            tabs()->removeTab(i);
            // removeTab does not delete the widget. The page stays a child of the sheet and is
            // only hidden.
            page->hide();
        }
    }
}

std::string CPersEditSheet::loadedName() const {
    return m_namecard->m_loadedName;
}

void CPersEditSheet::LoadFromCard(const CPersCard& card) {
    const CardFields fields = fieldsOf(card);
    loadFields(fields);
    // These loaded values are what addPreviousEmployment compares the edited card with.
    // loadedName() also returns the name.
    m_namecard->m_loadedName = fields[PF_NAME];
    m_namecard->m_loadedCompany = fields[PF_COMPANY];
    m_namecard->m_loadedDepartment = fields[PF_DEPARTMENT];
    m_namecard->m_loadedPosition = fields[PF_POSITION];
}

void CPersEditSheet::addPreviousEmployment(CardFields& card) const {
    const CPersEditNamecardDlg& page = *m_namecard;
    const std::string loadedName = gbk::trim(page.m_loadedName);
    const std::string loadedCompany = gbk::trim(page.m_loadedCompany);
    // A card that had no company has no former employer to remember.
    if (loadedName.empty() || loadedCompany.empty())
        return;
    // Both sides are trimmed before comparing. Loaded "张三"/"甲公司" saved as "张三"/"乙公司" adds a
    // record. A changed name, or the same company ignoring case, adds nothing.
    if (!gbk::equalsNoCase(gbk::trim(card[PF_NAME]), loadedName) ||
        gbk::equalsNoCase(gbk::trim(card[PF_COMPANY]), loadedCompany))
        return;

    // The note is the department and the position with one blank between,
    // as loaded: "市场部 " when there was no position.
    std::string note;
    const std::string& department = page.m_loadedDepartment;
    const std::string& position = page.m_loadedPosition;
    // When both the department and the position are empty, the note stays empty rather than a lone
    // blank.
    if (!department.empty() || !position.empty())
        note = department + " " + position;
    // The record has five fields, and the last one is always empty.
    const std::string item[] = {kPreviousJob, loadedCompany, kCompanyKind, note, ""};

    CValueList relations;
    // An empty list field is not parsed, so the list starts with no records.
    if (!card[PF_HIS_RELATIONS].empty())
        relations.Parse(kListRecords, card[PF_HIS_RELATIONS]);
    ValueFields existing;
    // If any stored record equals the new one field by field, ignoring case, nothing is added.
    // Saving the same change twice therefore adds only one record.
    for (int i = 0; i < relations.GetCount(); ++i) {
        relations.GetFields(i, existing);
        bool same = true;
        // Stored fields read back trimmed; the new record is read the same way.
        for (size_t f = 0; f < std::size(item) && same; ++f)
            same = gbk::equalsNoCase(existing[f], gbk::trim(item[f]));
        if (same)
            return;
    }
    // The record's fields are joined by a bare "$#" and read back as five
    // whatever their last character (區 ends in the byte "^").
    const std::string record = joinBareFields({item[0], item[1], item[2], item[3], item[4]});
    relations.Add(record, 0);
    // The list, with the new record appended, is written back into the card's relation field.
    relations.Join(kListRecords, card[PF_HIS_RELATIONS]);
}

void CPersEditSheet::SaveToCard(CPersCard& card) const {
    CardFields fields = fieldsOf(card);
    storeFields(fields);
    // This must run after storeFields, because it reads the edited name and company from the
    // stored fields rather than from the controls.
    addPreviousEmployment(fields);
    completeCard(fields, card.GetUID());
    assignFields(card, fields);
}

void CPersEditSheet::ApplyBatchTo(const CPersCard& scratch, CPersCard& card) {
    CardFields fields = fieldsOf(card);
    // SheetFields limits the copy to the fields that the sheet's pages carry.
    applyBatchFields(kPersSheet, SheetFields(), fieldsOf(scratch), fields);
    assignFields(card, fields);
}
