/*
 * Builds the main window's client area as a tab widget with three pages. Each card page is a
 * horizontal splitter: a tool box of four navigation trees sits beside a vertical splitter, which
 * holds the card list over the detail tabs; on the personal page the detail tabs share a
 * collapsible splitter with the photo. The SMS page is a folder tree beside the message list. The
 * constructor builds the pages in Page order, reports each step to the optional splash callbacks,
 * fills the card trees from the navigation host as they are made, and links the trees to their
 * page's list. setPaneHost, ShowPersCard and ShowUnitCard pass one call on to each detail pane.
 * Splitter sizes are set once after the first show, and again on resizes while a maximised window
 * is still settling.
 */
#include "mainframe/MainWorkspaceWnd.h"

#include "lists/CardListView.h"
#include "lists/FolderTree.h"
#include "lists/NavigationTree.h"
#include "lists/RegionTree.h"
#include "lists/RelationTree.h"
#include "lists/SMSFolderTree.h"
#include "lists/SMSListView.h"
#include "lists/SplitterWnd.h"
#include "lists/SysFolderTree.h"
#include "panes/DetailPanes.h"
#include "panes/PhotoView.h"
#include "platform/qt/GbkQt.h"
#include "res/resource.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabBar>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>

namespace {
// Indexed by the Tree enum, the same index makeCardTree takes, so each caption labels the tree
// built for its place; reordering one without the other mislabels the pane.
const char* const kTreeCaptions[4] = {"常用操作", "文件夹", "我的人脉", "地区分类"};

struct DetailTab {
    const char* caption;
    const char* tip;
};
// Order must match the personal panes vector in buildCardPage (info, relation, network,
// anniversary), since tab i takes entry i.
const DetailTab kPersDetailTabs[] = {{"详细信息", "显示当前名片的详细信息"},
                                     {"他的人脉", "显示当前名片的人脉圈"},
                                     {"沟通记录", "显示当前名片的沟通记录"},
                                     {"纪念日/附件文件", "显示当前名片的纪念日和附件文件"}};
// Three entries for the three company panes, in the order info, network, attachment.
const DetailTab kUnitDetailTabs[] = {{"详细信息", "显示当前名片的详细信息"},
                                     {"沟通记录", "显示当前名片的沟通记录"},
                                     {"附件文件", "显示当前名片的附件文件"}};

// A navigation tree of a card page, by its place in the navigation pane.
QTreeWidget* makeCardTree(int place) {
    // Places 0 to 2 pick their tree; any other value, including 3, yields a region tree.
    switch (place) {
    case CMainWorkspaceWnd::SysFolderTree: return new CSysFolderTree;
    case CMainWorkspaceWnd::FolderTree: return new CFolderTree;
    case CMainWorkspaceWnd::RelationTree: return new CRelationTree;
    default: return new CRegionTree;
    }
}
} // namespace

CMainWorkspaceWnd::CMainWorkspaceWnd(QWidget* parent, const WorkspaceSplash& splash,
                                     const WorkspaceTrees& trees)
    : QTabWidget(parent) {
    // The const char* text becomes the std::string the callback takes; each step is held 500 ms
    // unless given, and nothing happens when no step callback was supplied.
    auto say = [&splash](const char* text, int ms = 500) {
        if (splash.step)
            splash.step(text, ms);
    };
    setDocumentMode(true);
    setTabPosition(QTabWidget::North);
    if (splash.open)
        splash.open(this);
    say("正在创建个人名片主窗口...");
    // Pages are added in Page enum order, so the tab indexes equal PersPage, UnitPage and SMSPage;
    // the setTabToolTip calls and setCurrentIndex rely on that.
    addTab(buildCardPage(PersPage, trees.navigation), toQString("个人名片(F9)"));
    setTabToolTip(PersPage, toQString("显示个人名片主界面"));
    say("正在创建单位名片主窗口...");
    addTab(buildCardPage(UnitPage, trees.navigation), toQString("单位名片(F10)"));
    setTabToolTip(UnitPage, toQString("显示单位名片主界面"));
    say("正在创建短信窗口...");
    addTab(buildSMSPage(trees), toQString("短信(F11)"));
    setTabToolTip(SMSPage, toQString("显示短信主界面"));
    say("初始化结束!!!", 1000);
    if (splash.close)
        splash.close();
    setCurrentIndex(PersPage);
    // The frame hands the keyboard focus to the workspace itself; the page
    // tabs take no key (pages change by a click or F9 to F11).
    setFocusProxy(nullptr);
    setFocusPolicy(Qt::NoFocus);
    tabBar()->setFocusPolicy(Qt::NoFocus);
    // The page tab bar and both detail tab bars are filtered so eventFilter can swallow their
    // wheel events; both m_detailTabs entries were filled by buildCardPage above.
    tabBar()->installEventFilter(this);
    for (QTabWidget* tabs : m_detailTabs)
        tabs->tabBar()->installEventFilter(this);
}

// Keys the pages leave unanswered turn no page (the tab widget's own
// Ctrl+Tab and Ctrl+Page keys): they go on to the frame.
void CMainWorkspaceWnd::keyPressEvent(QKeyEvent* event) {
    // Skips QTabWidget's own handler, so its page-switching keys do nothing here; the base QWidget
    // handler leaves the event ignored, so it passes up to the parent.
    QWidget::keyPressEvent(event);
}

bool CMainWorkspaceWnd::eventFilter(QObject* watched, QEvent* event) {
    // A wheel over any watched tab bar is consumed by returning true; every other event goes on as
    // usual.
    if (event->type() == QEvent::Wheel && qobject_cast<QTabBar*>(watched))
        return true;
    return QTabWidget::eventFilter(watched, event);
}

namespace {
// A splitter's panes have no minimum of their own: as the window shrinks the
// others keep their size and the last takes what they leave, down to nothing.
void noPaneMinimum(QSplitter* splitter) {
    // Only the policy along the splitter's own orientation changes; the other direction keeps the
    // pane's policy.
    for (int i = 0; i < splitter->count(); ++i) {
        QWidget* pane = splitter->widget(i);
        QSizePolicy policy = pane->sizePolicy();
        if (splitter->orientation() == Qt::Horizontal)
            policy.setHorizontalPolicy(QSizePolicy::Ignored);
        else
            policy.setVerticalPolicy(QSizePolicy::Ignored);
        pane->setSizePolicy(policy);
    }
}
// The box's frame around each tree takes no Tab of its own: it shows no
// focus, and the tree is one Tab from the search box.
void takeNoTabStop(QToolBox* nav) {
    // Only scroll areas that are direct children of the tool box are touched, so this must run
    // after every addItem of the box.
    for (QScrollArea* frame : nav->findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly))
        frame->setFocusPolicy(Qt::NoFocus);
}
} // namespace

QWidget* CMainWorkspaceWnd::buildCardPage(int page, const NavigationHost* navigation) {
    auto* outer = new CMyExtSplitterWnd(Qt::Horizontal);
    m_pageSplitter[page] = outer;
    auto* nav = new QToolBox;
    m_nav[page] = nav;
    // Each tree is filled only when it is a CNavigationTree and a host was given; with a null host
    // the trees stay empty.
    for (int t = 0; t < 4; ++t) {
        m_trees[page][t] = makeCardTree(t);
        if (auto* tree = qobject_cast<CNavigationTree*>(m_trees[page][t]); tree && navigation) {
            tree->m_nPageKind = page;
            tree->setHost(navigation);
            tree->FillTree();
        }
        nav->addItem(m_trees[page][t], toQString(kTreeCaptions[t]));
    }
    // SysFolderTree is index 0, so the system folders show first.
    nav->setCurrentIndex(SysFolderTree);
    takeNoTabStop(nav);
    outer->addWidget(nav);

    auto* inner = new CMyExtSplitterWnd(Qt::Vertical);
    m_listSplitter[page] = inner;
    if (page == PersPage)
        inner->addWidget(m_persList = new CPersListView);
    else
        inner->addWidget(m_unitList = new CUnitListView);
    // The trees are linked to the list only after it exists, so this loop cannot move above the
    // list's creation.
    CCardListView* view = page == PersPage ? static_cast<CCardListView*>(m_persList) : m_unitList;
    for (QTreeWidget* widget : m_trees[page])
        if (auto* tree = qobject_cast<CNavigationTree*>(widget))
            tree->setListView(view);

    auto* tabs = new QTabWidget;
    m_detailTabs[page] = tabs;
    tabs->setTabPosition(QTabWidget::South);
    const DetailTab* list = page == PersPage ? kPersDetailTabs : kUnitDetailTabs;
    std::vector<QWidget*> panes;
    if (page == PersPage)
        panes = {m_persInfo = new CDlgPersDetailInfo, m_persRelation = new CDlgPersDetailRelation,
                 m_persNetwork = new CDlgPersDetailNetwork,
                 m_persAnniversary = new CDlgPersDetailAnniversary};
    else
        panes = {m_unitInfo = new CDlgUnitDetailInfo, m_unitNetwork = new CDlgUnitDetailNetwork,
                 m_unitAttachment = new CDlgUnitDetailAttachment};
    // Tab i gets caption and tip from list[i]; the chosen array must have at least as many entries
    // as the page has panes.
    for (size_t i = 0; i < panes.size(); ++i) {
        tabs->addTab(panes[i], toQString(list[i].caption));
        tabs->setTabToolTip(static_cast<int>(i), toQString(list[i].tip));
    }
    if (page == PersPage) {
        m_persDetailSplitter = new CCollapsibleSplitterWnd(2);
        m_persDetailSplitter->LoadHandleBitmaps(IDB_HANDLE_LEFT, IDB_HANDLE_RIGHT, IDB_HANDLE_DOWN,
                                                IDB_HANDLE_UP);
        m_persDetailSplitter->addWidget(tabs);
        m_photo = new CViewPersDetailPhoto;
        m_persDetailSplitter->addWidget(m_photo);
        // The photo at index 1 takes the extra width, so the detail tabs keep their size.
        m_persDetailSplitter->setStretchFactor(1, 1);
        inner->addWidget(m_persDetailSplitter);
    } else {
        inner->addWidget(tabs);
    }
    // As the window's size changes, every pane keeps its size and the last
    // of each splitter takes the rest.
    inner->setStretchFactor(1, 1);
    outer->addWidget(inner);
    outer->setStretchFactor(1, 1);
    // Runs after every pane has been added, since it changes only the widgets the splitter holds
    // at the time of the call.
    for (QSplitter* splitter : {static_cast<QSplitter*>(outer), static_cast<QSplitter*>(inner)})
        noPaneMinimum(splitter);
    if (page == PersPage)
        noPaneMinimum(m_persDetailSplitter);
    return outer;
}

QWidget* CMainWorkspaceWnd::buildSMSPage(const WorkspaceTrees& trees) {
    auto* outer = new CMyExtSplitterWnd(Qt::Horizontal);
    m_pageSplitter[SMSPage] = outer;
    auto* nav = new QToolBox;
    m_nav[SMSPage] = nav;
    m_smsFolderTree = new CSMSFolderTree;
    nav->addItem(m_smsFolderTree, toQString("文件夹"));
    takeNoTabStop(nav);
    outer->addWidget(nav);
    m_smsList = new CSMSListView;
    m_smsList->setObjectName("smsList");
    // fillSms is optional and runs once both the tree and the list exist, while the splash still
    // shows this page.
    if (trees.fillSms)
        trees.fillSms(*m_smsFolderTree, *m_smsList);
    outer->addWidget(m_smsList);
    outer->setStretchFactor(1, 1);
    noPaneMinimum(outer);
    return outer;
}

void CMainWorkspaceWnd::setPaneHost(const PaneHost* host) {
    // Both card pages are built by the constructor, so all seven panes and the photo exist; the
    // host is passed to each.
    for (CDetailPane* pane : std::initializer_list<CDetailPane*>{
             m_persInfo, m_persRelation, m_persNetwork, m_persAnniversary, m_unitInfo,
             m_unitNetwork, m_unitAttachment})
        pane->setHost(host);
    m_photo->setHost(host);
}

CSysFolderTree* CMainWorkspaceWnd::sysFolderTree(int page) const {
    // Returns nullptr for any page but 0 and 1, e.g. SMSPage; the cast holds because makeCardTree
    // built this tree type at this place.
    return page == PersPage || page == UnitPage
               ? static_cast<CSysFolderTree*>(m_trees[page][SysFolderTree])
               : nullptr;
}
CFolderTree* CMainWorkspaceWnd::folderTree(int page) const {
    return page == PersPage || page == UnitPage
               ? static_cast<CFolderTree*>(m_trees[page][FolderTree])
               : nullptr;
}
CRelationTree* CMainWorkspaceWnd::relationTree(int page) const {
    return page == PersPage || page == UnitPage
               ? static_cast<CRelationTree*>(m_trees[page][RelationTree])
               : nullptr;
}
CRegionTree* CMainWorkspaceWnd::regionTree(int page) const {
    return page == PersPage || page == UnitPage
               ? static_cast<CRegionTree*>(m_trees[page][RegionTree])
               : nullptr;
}

void CMainWorkspaceWnd::ShowPersCard(const CPersCard* card) {
    // A null card is passed on unchanged to every pane and to the photo view.
    m_persInfo->ShowCard(card);
    m_persRelation->ShowCard(card);
    m_persNetwork->ShowCard(card);
    m_persAnniversary->ShowCard(card);
    m_photo->SetCard(card);
}

void CMainWorkspaceWnd::ShowUnitCard(const CUnitCard* card) {
    m_unitInfo->ShowCard(card);
    m_unitNetwork->ShowCard(card);
    m_unitAttachment->ShowCard(card);
}

QTreeWidget* CMainWorkspaceWnd::cardTree(int page, int mode) const {
    // Navigation modes number the trees 0 system folders, 1 folders,
    // 2 regions, 3 relations; the pane shows relations before regions.
    static constexpr int kTreeOfMode[4] = {SysFolderTree, FolderTree, RegionTree, RelationTree};
    // Out-of-range input returns nullptr: cardTree(2, 0) for the SMS page, or mode 4.
    if (page < 0 || page > 1 || mode < 0 || mode > 3)
        return nullptr;
    return m_trees[page][kTreeOfMode[mode]];
}

void CMainWorkspaceWnd::showEvent(QShowEvent* event) {
    QTabWidget::showEvent(event);
    // Only the first show sets sizes; later shows keep what the user arranged.
    if (!m_sized) {
        m_sized = true;
        m_followMaximise = window()->isMaximized();
        if (m_followMaximise) {
            QSplitter* splitters[] = {m_pageSplitter[0], m_pageSplitter[1], m_pageSplitter[2],
                                      m_listSplitter[0], m_listSplitter[1], m_persDetailSplitter};
            for (QSplitter* splitter : splitters)
                if (splitter)
                    connect(splitter, &QSplitter::splitterMoved, this,
                            [this] { m_followMaximise = false; });
            // Following stops after two seconds even if the user never moves a bar.
            QTimer::singleShot(2000, this, [this] { m_followMaximise = false; });
        }
        // A zero-delay timer runs applyInitialSizes once control returns to the event loop, after
        // the current show has been handled.
        QTimer::singleShot(0, this, &CMainWorkspaceWnd::applyInitialSizes);
    }
}

void CMainWorkspaceWnd::resizeEvent(QResizeEvent* event) {
    QTabWidget::resizeEvent(event);
    // While following, each resize of a maximised window lays the splitters out again for the new
    // size.
    if (m_followMaximise && window()->isMaximized())
        applyInitialSizes();
}

void CMainWorkspaceWnd::applyInitialSizes() {
    // Example: at 1000 by 600 each page splitter gets 200 and 800, each list splitter 450 over
    // 150, and the personal detail splitter gives the tabs 700 and the photo 1000 - 200 - 700 =
    // 100. Widths under 400 are treated as 400, so the photo part is never below 100.
    int w = std::max(width(), 400);
    int h = std::max(height(), 300);
    int listHeight = h * 3 / 4;
    int detailWidth = w - 300;
    for (int page = 0; page < 3; ++page)
        m_pageSplitter[page]->setSizes({kNavigationWidth, w - kNavigationWidth});
    for (int page = 0; page < 2; ++page)
        m_listSplitter[page]->setSizes({listHeight, h - listHeight});
    m_persDetailSplitter->setSizes({detailWidth, w - kNavigationWidth - detailWidth});
}
