#pragma once
// The 网络沟通 pages of both card edit sheets: the card's communication
// records in a list, added, deleted, modified and viewed through
// CCommRecordDlg. The personal page also edits the net name. Both pages are
// one implementation; the differences are the data of NetworkPageKind.
#include "edit/EditContext.h"
#include "edit/EditPage.h"

#include <array>

class CReportListCtrl;
class QLineEdit;
class QPushButton;

struct NetworkPageKind {
    int dialogId;
    int recordsField;
    int netNameField; // -1: the page has no net name
    int listId, counterId;
    std::array<int, 4> buttonIds; // "+", "-", "改", "V"
};

class CEditNetworkPage : public CEditPage {
    Q_OBJECT
public:
    enum Column { kColHidden, kColDate, kColWay, kColSubject, kColContent, kColFiller };

    CEditNetworkPage(const NetworkPageKind& kind, const EditContext& context, QWidget* parent);
    void StoreControls() override;
    void OnModeSet() override;

    void OnAddRecord();
    void OnDeleteRecord();
    void OnModifyRecord();
    void OnViewRecord();
    void OnDblClkRecordList();

    CReportListCtrl* list() const { return m_listRecords; }
    std::string counterText() const;

protected:
    void OnInitPage() override;

private:
    // The row whose four parts equal these, ignoring case, other than except.
    int findRecord(const std::array<std::string, 4>& parts) const;
    std::array<std::string, 4> rowParts(int row) const;
    void setRow(int row, const std::array<std::string, 4>& parts);
    void updateCounter();
    void tell(const char* text, bool warning = false);

    const NetworkPageKind& m_kind;
    const EditContext& m_context;
    CReportListCtrl* m_listRecords = nullptr;
    QLineEdit* m_netName = nullptr;
    QLineEdit* m_counter = nullptr;
    std::array<QPushButton*, 4> m_buttons{};
};

// "网络沟通" of the personal sheet (dialog 153).
class CPersEditNetworkDlg : public CEditNetworkPage {
    Q_OBJECT
public:
    static constexpr int kListId = 1240, kNetNameId = 1042, kCounterId = 1152, kAddId = 1245,
                         kDeleteId = 1246, kModifyId = 1247, kViewId = 1248;
    explicit CPersEditNetworkDlg(const EditContext& context, QWidget* parent = nullptr);
};

// "网络沟通" of the company sheet (dialog 267).
class CUnitEditNetworkDlg : public CEditNetworkPage {
    Q_OBJECT
public:
    static constexpr int kListId = 1250, kCounterId = 1251, kAddId = 1252, kDeleteId = 1253,
                         kModifyId = 1254, kViewId = 1255;
    explicit CUnitEditNetworkDlg(const EditContext& context, QWidget* parent = nullptr);
};
