#pragma once
// The personal card edit sheet: 名片信息, 我的人脉, 他的人脉, 生活隐私, 网络沟通,
// 附件备注. Construct, SetMode, LoadFromCard, DoModal, then SaveToCard on OK.
#include "edit/CardEditSheet.h"

class CPersCard;
class CPersEditNamecardDlg;

class CPersEditSheet : public CCardEditSheet {
public:
    CPersEditSheet(EditContext context, const std::string& caption, QWidget* parent = nullptr,
                   int firstPage = 0);

    void LoadFromCard(const CPersCard& card);
    void SaveToCard(CPersCard& card) const;

    // The batch set: the scratch card's filled fields go into card.
    static void ApplyBatchTo(const CPersCard& scratch, CPersCard& card);
    // The fields the sheet carries, in page order.
    static std::vector<int> SheetFields();

    CPersEditNamecardDlg* namecardPage() const { return m_namecard; }
    CEditPage* pageByCaption(const std::string& caption) const;

protected:
    void OnModeSet() override;
    std::string loadedName() const override;

private:
    void addPreviousEmployment(CardFields& card) const;

    CPersEditNamecardDlg* m_namecard = nullptr;
    CEditPage* m_relationIts = nullptr;
};
