/*
 * Declares the company-card edit sheet, a CCardEditSheet whose pages load and save CUnitCard
 * fields. Its static helpers copy the sheet's fields from one card to another without showing a
 * window.
 */
#pragma once
// The company card edit sheet: 名片信息, 人脉隐私, 网络沟通, 附件备注.
#include "edit/CardEditSheet.h"

class CUnitCard;
class CUnitEditNamecardDlg;

class CUnitEditSheet : public CCardEditSheet {
public:
    CUnitEditSheet(EditContext context, const std::string& caption, QWidget* parent = nullptr,
                   int firstPage = 0);

    void LoadFromCard(const CUnitCard& card);
    void SaveToCard(CUnitCard& card) const;

    static void ApplyBatchTo(const CUnitCard& scratch, CUnitCard& card);
    static std::vector<int> SheetFields();

    CUnitEditNamecardDlg* namecardPage() const { return m_namecard; }

protected:
    std::string loadedName() const override;

private:
    CUnitEditNamecardDlg* m_namecard = nullptr;
};
