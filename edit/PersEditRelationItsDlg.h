#pragma once
// The 他的人脉 page of the personal card sheet: the person's relation circle,
// the people and companies related to the person, each with its relation, a
// note and, when known, the card ID of the related card. Items are entered
// in CRelationInputDlg; a related card that does not exist yet is offered
// for creation, and an item can be followed to its card.
#include "edit/EditContext.h"
#include "edit/EditPage.h"

#include <array>
#include <optional>

class CReportListCtrl;
class QPushButton;

class CPersEditRelationItsDlg : public CEditPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 296;
    static constexpr int kListId = 1003, kPickId = 1322, kAddId = 1066, kDeleteId = 1065,
                         kModifyId = 1067, kViewId = 1068;
    enum Column { kColHidden, kColName, kColType, kColRelation, kColNote, kColUid };

    CPersEditRelationItsDlg(const EditContext& context, QWidget* parent = nullptr);
    void StoreControls() override;
    void OnModeSet() override;

    void OnPick();
    void OnAdd();
    void OnDelete();
    void OnModify();
    void OnView();
    void OnDblClkList();

    CReportListCtrl* list() const { return m_list; }

protected:
    void OnInitPage() override;

private:
    bool canEdit() const { return m_nMode >= 1 && m_nMode <= 5; }
    // The card ID of a card made for the name, when the user made one.
    std::optional<std::string> ensureRelatedCard(const std::string& name, const std::string& type);
    int appendRow(const std::array<std::string, 5>& columns);
    void setRow(int row, const std::array<std::string, 5>& columns);
    // The first selected row after the selection rules; -1 when none.
    int singleSelectedRow();

    const EditContext& m_context;
    CReportListCtrl* m_list = nullptr;
    std::array<QPushButton*, 5> m_buttons{}; // 选, +, -, 改, V
};
