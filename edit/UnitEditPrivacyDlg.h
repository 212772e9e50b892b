#pragma once
// The 人脉隐私 page of the company card sheet: kind, industry, region, business,
// legal and organisational information, and seven category fields chosen in
// the multi-select dialog. The anniversaries pass through unchanged.
#include "edit/EditContext.h"
#include "edit/EditPage.h"

#include <array>

class CRegionBoxes;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CUnitEditPrivacyDlg : public CEditPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 182;
    static constexpr int kKindId = 1124, kIndustryId = 1350, kCountryId = 1126, kProvinceId = 1127,
                         kCityId = 1128, kBusinessId = 1129, kLegalId = 1272, kOrgId = 1273;
    // One category field: its edit, its "选" button, the multi-select kind.
    struct Category {
        int field, editId, buttonId, kind;
        const char* prompt; // "%s" for a custom caption
        const char* tip;
        const char* buttonTip;
    };
    static const std::array<Category, 7> kCategories;

    CUnitEditPrivacyDlg(const EditContext& context, QWidget* parent = nullptr);
    void StoreControls() override;
    void OnModeSet() override;
    void OnPickCategory(size_t index);

protected:
    void OnInitPage() override;

private:
    std::string customCaption(size_t index) const;

    const EditContext& m_context;
    QComboBox* m_kind = nullptr;
    QComboBox* m_industry = nullptr;
    QComboBox* m_country = nullptr;
    QComboBox* m_province = nullptr;
    QComboBox* m_city = nullptr;
    CRegionBoxes* m_regions = nullptr;
    QPlainTextEdit* m_business = nullptr;
    QPlainTextEdit* m_legal = nullptr;
    QPlainTextEdit* m_org = nullptr;
    std::array<QLineEdit*, 7> m_categoryEdits{};
    std::array<QPushButton*, 7> m_categoryButtons{};
    std::array<QLabel*, 3> m_customLabels{};
};
