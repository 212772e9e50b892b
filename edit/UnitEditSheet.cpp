#include "edit/UnitEditSheet.h"

#include "edit/CardAccess.h"
#include "edit/CardFieldIds.h"
#include "edit/EditResource.h"
#include "edit/UnitEditNamecardDlg.h"

namespace {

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
    m_namecard = new CUnitEditNamecardDlg(this->context(), this);
    addPage(m_namecard);
    addPage(new CCarryFieldsPage("人脉隐私", IDD_UNIT_PRIVACY,
                                 {UF_COUNTRY, UF_PROVINCE, UF_CITY, UF_KIND, UF_MY_RELATION,
                                  UF_BUSINESS, UF_ANNIVERSARIES, UF_LEGAL_INFO, UF_ORG_INFO,
                                  UF_INDUSTRY, UF_PURCHASES, UF_SALES, UF_MY_CLASS,
                                  UF_CUSTOM_CLASS1, UF_CUSTOM_CLASS2, UF_CUSTOM_CLASS3},
                                 this));
    addPage(new CCarryFieldsPage("网络沟通", IDD_UNIT_NETWORK, {UF_CONTACT_RECORDS}, this));
    addPage(new CCarryFieldsPage("附件备注", IDD_UNIT_OTHER, {UF_ATTACHMENTS, UF_NOTES}, this));
}

std::vector<int> CUnitEditSheet::SheetFields() {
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
    m_namecard->m_loadedName = fields[UF_NAME];
}

void CUnitEditSheet::SaveToCard(CUnitCard& card) const {
    CardFields fields = fieldsOf(card);
    storeFields(fields);
    completeCard(fields, card.GetUID());
    assignFields(card, fields);
}

void CUnitEditSheet::ApplyBatchTo(const CUnitCard& scratch, CUnitCard& card) {
    CardFields fields = fieldsOf(card);
    applyBatchFields(kUnitSheet, SheetFields(), fieldsOf(scratch), fields);
    assignFields(card, fields);
}
