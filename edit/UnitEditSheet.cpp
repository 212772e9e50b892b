/*
 * Builds the company-card edit sheet on the shared CCardEditSheet base, set up by kUnitSheet, and
 * moves field text between a CUnitCard and its four pages. LoadFromCard fills the pages from the
 * card's fields and records the loaded name on the namecard page, where loadedName reads it back.
 * SaveToCard writes the pages into the card's current fields, completes them with the card's UID,
 * then assigns them to the card. ApplyBatchTo needs no sheet on screen: it copies the fields
 * listed by SheetFields from a scratch card onto a target card.
 */
#include "edit/UnitEditSheet.h"

#include "edit/CardAccess.h"
#include "edit/CardFieldIds.h"
#include "edit/EditNetworkDlg.h"
#include "edit/EditOtherDlg.h"
#include "edit/EditResource.h"
#include "edit/UnitEditNamecardDlg.h"
#include "edit/UnitEditPrivacyDlg.h"

namespace {

// The same settings go to the base sheet and to applyBatchFields, so the interactive sheet and the
// batch copy share one field count, one set of key field indexes and one pair of empty-name and
// duplicate-name messages.
const SheetKind kUnitSheet = {1,
                              UF_FIELD_COUNT,
                              IDD_UNIT_EDIT_SHEET,
                              IDC_UN_NAME,
                              4,
                              UF_NAME,
                              UF_MODIFIED_DATE,
                              UF_ENTRY_DATE,
                              UF_SOURCE,
                              UF_CARD_ID,
                              "名称不能为空或空格.",
                              "单位名片名称[%s]已存在,请确认是否新增重名名片?(Y/N)",
                              {UF_NAME, UF_ANNIVERSARIES}};

} // namespace

CUnitEditSheet::CUnitEditSheet(EditContext context, const std::string& caption, QWidget* parent,
                               int firstPage)
    : CCardEditSheet(kUnitSheet, std::move(context), caption, parent, firstPage) {
    // Kept in a member because LoadFromCard and loadedName reach this page directly; it is added
    // first, so it is page 0.
    m_namecard = new CUnitEditNamecardDlg(this->context(), this);
    addPage(m_namecard);
    addPage(new CUnitEditPrivacyDlg(this->context(), this));
    addPage(new CUnitEditNetworkDlg(this->context(), this));
    addPage(new CUnitEditOtherDlg(this->context(), this));
}

std::vector<int> CUnitEditSheet::SheetFields() {
    // Built once, on first call, by a throwaway sheet with an empty context: every page's field
    // indexes are joined in page order, with no duplicates removed. Later calls return copies of
    // this list.
    static const std::vector<int> fields = [] {
        const CUnitEditSheet sheet(EditContext{}, "");
        std::vector<int> all;
        for (const CEditPage* page : sheet.pages())
            all.insert(all.end(), page->fieldIndexes().begin(), page->fieldIndexes().end());
        return all;
    }();
    return fields;
}

std::string CUnitEditSheet::loadedName() const {
    return m_namecard->m_loadedName;
}

void CUnitEditSheet::LoadFromCard(const CUnitCard& card) {
    const CardFields fields = fieldsOf(card);
    loadFields(fields);
    // Read back through loadedName by the base sheet; set after loadFields so it holds the text
    // just loaded.
    m_namecard->m_loadedName = fields[UF_NAME];
}

void CUnitEditSheet::SaveToCard(CUnitCard& card) const {
    // Starting from the card's own fields keeps the values of any field no page holds.
    CardFields fields = fieldsOf(card);
    storeFields(fields);
    completeCard(fields, card.GetUID());
    assignFields(card, fields);
}

void CUnitEditSheet::ApplyBatchTo(const CUnitCard& scratch, CUnitCard& card) {
    CardFields fields = fieldsOf(card);
    // Only the indexes SheetFields lists are candidates for the copy from scratch into the
    // target's fields.
    applyBatchFields(kUnitSheet, SheetFields(), fieldsOf(scratch), fields);
    assignFields(card, fields);
}
