#pragma once
// The client area of the main frame: three pages (personal cards, company
// cards, SMS), each a navigation pane beside its list, with the detail panes
// under the card lists.
#include <QTabWidget>
#include <array>
#include <functional>
#include <string>

class QToolBox;
class QTreeWidget;
class CMyExtSplitterWnd;
class CCollapsibleSplitterWnd;
class CPersListView;
class CUnitListView;
class CPersCard;
class CUnitCard;
class CDlgPersDetailInfo;
class CDlgPersDetailRelation;
class CDlgPersDetailNetwork;
class CDlgPersDetailAnniversary;
class CDlgUnitDetailInfo;
class CDlgUnitDetailNetwork;
class CDlgUnitDetailAttachment;
class CViewPersDetailPhoto;
class CNavigationTree;
class CSysFolderTree;
class CFolderTree;
class CRelationTree;
class CRegionTree;
struct NavigationHost;
class CSMSFolderTree;
class CSMSListView;
struct PaneHost;

// The start-up splash over the workspace's creation: opened with the
// workspace as its parent, each step's text (GBK) held for ms milliseconds,
// closed before the creation ends.
struct WorkspaceSplash {
    std::function<void(QWidget* parent)> open;
    std::function<void(const std::string& text, int ms)> step;
    std::function<void()> close;
};

// What the trees show, handed in so that each tree is filled as it is
// created, while the splash shows its page: the card trees' host (it
// outlives the workspace), and the filling of the SMS folder tree beside
// its list.
struct WorkspaceTrees {
    const NavigationHost* navigation = nullptr;
    std::function<void(CSMSFolderTree& tree, CSMSListView& list)> fillSms;
};

class CMainWorkspaceWnd : public QTabWidget {
    Q_OBJECT
public:
    enum Page { PersPage = 0, UnitPage = 1, SMSPage = 2 };
    enum Tree { SysFolderTree = 0, FolderTree = 1, RelationTree = 2, RegionTree = 3 };
    static constexpr int kNavigationWidth = 200;
    static constexpr int kPhotoWidth = 100;

    explicit CMainWorkspaceWnd(QWidget* parent = nullptr, const WorkspaceSplash& splash = {},
                               const WorkspaceTrees& trees = {});

    CPersListView* persListView() const { return m_persList; }
    CUnitListView* unitListView() const { return m_unitList; }
    // The navigation tree of a card page by navigation mode (0 system
    // folders, 1 folders, 2 regions, 3 relations).
    QTreeWidget* cardTree(int page, int mode) const;
    // The trees of a card page (0 personal, 1 company); nullptr for another page.
    CSysFolderTree* sysFolderTree(int page) const;
    CFolderTree* folderTree(int page) const;
    CRelationTree* relationTree(int page) const;
    CRegionTree* regionTree(int page) const;
    CSMSFolderTree* smsFolderTree() const { return m_smsFolderTree; }
    QToolBox* navigationPane(int page) const { return m_nav[page]; }
    CMyExtSplitterWnd* pageSplitter(int page) const { return m_pageSplitter[page]; }
    CMyExtSplitterWnd* listSplitter(int page) const { return m_listSplitter[page]; }
    QTabWidget* detailTabs(int page) const { return m_detailTabs[page]; }
    CCollapsibleSplitterWnd* persDetailSplitter() const { return m_persDetailSplitter; }
    CViewPersDetailPhoto* photoView() const { return m_photo; }
    CDlgPersDetailInfo* persInfoPane() const { return m_persInfo; }
    CDlgPersDetailRelation* persRelationPane() const { return m_persRelation; }
    CDlgPersDetailNetwork* persNetworkPane() const { return m_persNetwork; }
    CDlgPersDetailAnniversary* persAnniversaryPane() const { return m_persAnniversary; }
    CDlgUnitDetailInfo* unitInfoPane() const { return m_unitInfo; }
    CDlgUnitDetailNetwork* unitNetworkPane() const { return m_unitNetwork; }
    CDlgUnitDetailAttachment* unitAttachmentPane() const { return m_unitAttachment; }

    // What the panes read and open; the host outlives the workspace.
    void setPaneHost(const PaneHost* host);
    // Every pane of a page shows the card, or empties for none.
    void ShowPersCard(const CPersCard* card);
    void ShowUnitCard(const CUnitCard* card);
    CSMSListView* smsListView() const { return m_smsList; }

    // The first sizes, once the window has its real size.
    void applyInitialSizes();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The wheel over the page and detail tabs turns no page.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildCardPage(int page, const NavigationHost* navigation);
    QWidget* buildSMSPage(const WorkspaceTrees& trees);

    std::array<CMyExtSplitterWnd*, 3> m_pageSplitter{};
    std::array<CMyExtSplitterWnd*, 2> m_listSplitter{};
    std::array<QToolBox*, 3> m_nav{};
    std::array<std::array<QTreeWidget*, 4>, 2> m_trees{};
    std::array<QTabWidget*, 2> m_detailTabs{};
    CCollapsibleSplitterWnd* m_persDetailSplitter = nullptr;
    CViewPersDetailPhoto* m_photo = nullptr;
    CDlgPersDetailInfo* m_persInfo = nullptr;
    CDlgPersDetailRelation* m_persRelation = nullptr;
    CDlgPersDetailNetwork* m_persNetwork = nullptr;
    CDlgPersDetailAnniversary* m_persAnniversary = nullptr;
    CDlgUnitDetailInfo* m_unitInfo = nullptr;
    CDlgUnitDetailNetwork* m_unitNetwork = nullptr;
    CDlgUnitDetailAttachment* m_unitAttachment = nullptr;
    CPersListView* m_persList = nullptr;
    CUnitListView* m_unitList = nullptr;
    CSMSFolderTree* m_smsFolderTree = nullptr;
    CSMSListView* m_smsList = nullptr;
    bool m_sized = false;
    // A frame shown maximised is first shown at the window system's default
    // size and maximised a moment later: the first sizes follow it there,
    // until the user moves a bar.
    bool m_followMaximise = false;
};
