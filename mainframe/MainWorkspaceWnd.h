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

class CMainWorkspaceWnd : public QTabWidget {
    Q_OBJECT
public:
    enum Page { PersPage = 0, UnitPage = 1, SMSPage = 2 };
    enum Tree { SysFolderTree = 0, FolderTree = 1, RelationTree = 2, RegionTree = 3 };
    static constexpr int kNavigationWidth = 200;
    static constexpr int kPhotoWidth = 100;

    // step hears, in GBK, which page is being built next (for the splash).
    explicit CMainWorkspaceWnd(QWidget* parent = nullptr,
                               const std::function<void(const std::string&)>& step = {});

    CPersListView* persListView() const { return persList_; }
    CUnitListView* unitListView() const { return unitList_; }
    // The navigation tree of a card page by navigation mode (0 system
    // folders, 1 folders, 2 regions, 3 relations).
    QTreeWidget* cardTree(int page, int mode) const;
    QTreeWidget* smsFolderTree() const { return smsFolderTree_; }
    QToolBox* navigationPane(int page) const { return nav_[page]; }
    CMyExtSplitterWnd* pageSplitter(int page) const { return pageSplitter_[page]; }
    CMyExtSplitterWnd* listSplitter(int page) const { return listSplitter_[page]; }
    QTabWidget* detailTabs(int page) const { return detailTabs_[page]; }
    CCollapsibleSplitterWnd* persDetailSplitter() const { return persDetailSplitter_; }
    QWidget* photoView() const { return photo_; }
    QWidget* smsListView() const { return smsList_; }

    // The first sizes, once the window has its real size.
    void applyInitialSizes();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCardPage(int page);
    QWidget* buildSMSPage();

    std::array<CMyExtSplitterWnd*, 3> pageSplitter_{};
    std::array<CMyExtSplitterWnd*, 2> listSplitter_{};
    std::array<QToolBox*, 3> nav_{};
    std::array<std::array<QTreeWidget*, 4>, 2> trees_{};
    std::array<QTabWidget*, 2> detailTabs_{};
    CCollapsibleSplitterWnd* persDetailSplitter_ = nullptr;
    QWidget* photo_ = nullptr;
    CPersListView* persList_ = nullptr;
    CUnitListView* unitList_ = nullptr;
    QTreeWidget* smsFolderTree_ = nullptr;
    QWidget* smsList_ = nullptr;
    bool sized_ = false;
};
