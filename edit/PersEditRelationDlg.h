#pragma once
// The 我的人脉 page of the personal card sheet: the user's own view of the
// person (honorific, industry, superior, assistant, other contacts, personal
// web addresses, education) and the category fields filled through
// CMultiSelectDlg.
#include "edit/EditContext.h"
#include "edit/EditPage.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CPersEditRelationDlg : public CEditPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 155;
    static constexpr int kHonorificId = 1025, kIndustryId = 1325, kSuperiorId = 1028,
                         kAssistantId = 1235, kOtherContactsId = 1031, kWebsiteId = 1026,
                         kEducationId = 1323, kSchoolId = 1324, kEducationHistoryId = 1029;

    // The six category fields: edit, "选" button, list kind.
    struct Category {
        int field, editId, buttonId, kind;
        const char* prompt; // "%s": the custom category's name
        const char* tip;
        const char* buttonTip;
    };
    static const std::array<Category, 6> kCategories;

    CPersEditRelationDlg(const EditContext& context, QWidget* parent = nullptr);
    void StoreControls() override;
    void OnModeSet() override;
    void OnPickCategory(size_t index);

protected:
    void OnInitPage() override;

private:
    std::string customCaption(size_t index) const;

    const EditContext& m_context;
    QLineEdit* m_honorific = nullptr;
    QComboBox* m_industry = nullptr;
    QPlainTextEdit* m_superior = nullptr;
    QPlainTextEdit* m_assistant = nullptr;
    QPlainTextEdit* m_otherContacts = nullptr;
    QLineEdit* m_website = nullptr;
    QComboBox* m_education = nullptr;
    QComboBox* m_school = nullptr;
    QPlainTextEdit* m_educationHistory = nullptr;
    std::array<QLineEdit*, 6> m_categoryEdits{};
    std::array<QPushButton*, 6> m_categoryButtons{};
    std::array<QLabel*, 3> m_customLabels{};
};
