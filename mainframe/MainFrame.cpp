#include "mainframe/MainFrame.h"

#include "data/CardList.h"
#include "data/FolderPathList.h"
#include "data/SettingsStore.h"
#include "edit/CardImportPage.h"
#include "edit/InputInfoDlg.h"
#include "lists/CardListView.h"
#include "lists/FolderTree.h"
#include "lists/RecordSource.h"
#include "lists/SMSFolderTree.h"
#include "lists/SMSListView.h"
#include "lists/SplitterWnd.h"
#include "lists/SysFolderTree.h"
#include "mainframe/CardCommands.h"
#include "mainframe/CardNavigation.h"
#include "mainframe/ExchangeCommands.h"
#include "mainframe/FileCommands.h"
#include "mainframe/FrameHost.h"
#include "mainframe/ImportCommands.h"
#include "mainframe/MainFrameMenus.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/MessagePopupDlg.h"
#include "mainframe/SMSCommands.h"
#include "mainframe/SearchBox.h"
#include "mainframe/SearchCommands.h"
#include "mainframe/ServerMessagePull.h"
#include "panes/GridWnd.h"
#include "platform/qt/AppProfile.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {
struct Accelerator {
    QKeySequence key;
    int id;
};
// The bar state's version: 1 since the menu bar is a bar among the others.
constexpr int kBarStateVersion = 1;
} // namespace

const std::vector<ThemeEntry>& themeTable() {
    static const std::vector<ThemeEntry> table = {
        {ID_THEME_STUDIO2010, "Visual Studio 2010风格", "皮肤切换为VS 2010风格", "Fusion", 0xd6dbe9,
         0xffffff, 0x3399ff, 0x1e1e1e},
        {ID_THEME_STUDIO2008, "Visual Studio 2008风格", "皮肤切换为VS 2008风格", "Fusion", 0xeeede5,
         0xffffff, 0x316ac5, 0x000000},
        {ID_THEME_OFFICE2010_BLACK, "Office 2010黑色风格", "皮肤切换为Office 2010黑色风格",
         "Fusion", 0x4b4b4b, 0x3a3a3a, 0xf5c04a, 0xf0f0f0},
        {ID_THEME_OFFICE2010_SILVER, "Office 2010银色风格", "皮肤切换为Office 2010银色风格",
         "Fusion", 0xe9edf1, 0xffffff, 0xfcd97b, 0x000000},
        {ID_THEME_OFFICE2010_BLUE, "Office 2010蓝色风格", "皮肤切换为Office 2010蓝色风格", "Fusion",
         0xcfddee, 0xffffff, 0xfcd97b, 0x1e395b},
        {ID_THEME_OFFICE2010, "Office 2010普通风格", "皮肤切换为Office 2010普通风格", "Fusion",
         0xf0f0f0, 0xffffff, 0xfbdb7f, 0x000000},
        {ID_THEME_OFFICE2007_SILVER, "Office 2007银色风格", "皮肤切换为Office 2007银色风格",
         "Fusion", 0xdde1e6, 0xffffff, 0xffd55a, 0x000000},
        {ID_THEME_OFFICE2007_OBSIDIAN, "Office 2007黑曜风格", "皮肤切换为Office 2007黑曜风格",
         "Fusion", 0x535353, 0x3c3c3c, 0xffd55a, 0xffffff},
        {ID_THEME_OFFICE2007_LUNA_BLUE, "Office 2007月蓝风格", "皮肤切换为Office 2007月蓝风格",
         "Fusion", 0xbfdbff, 0xffffff, 0xffd55a, 0x15428b},
        {ID_THEME_OFFICE2007, "Office 2007普通风格", "皮肤切换为Office 2007普通风格", "Fusion",
         0xe3e8f0, 0xffffff, 0xffd55a, 0x000000},
        {ID_THEME_OFFICE2003, "Office 2003风格", "皮肤切换为Office 2003风格", "Windows", 0xc3daf9,
         0xffffff, 0xffc669, 0x000000},
        {ID_THEME_OFFICE2003_NO_XP, "Office 2003风格(无XP)", "皮肤切换为Office 2003风格(无XP)",
         "Windows", 0xd4d0c8, 0xffffff, 0x0a246a, 0x000000},
        {ID_THEME_OFFICE_XP, "Office XP风格", "皮肤切换为Office XP风格", "Windows", 0xdbd8d1,
         0xffffff, 0xb6bdd2, 0x000000},
        {ID_THEME_WINDOWS_XP, "Windows XP风格", "皮肤切换为Windows XP风格", "Windows", 0xece9d8,
         0xffffff, 0x316ac5, 0x000000},
    };
    return table;
}

namespace {
bool onToolBar(int id) {
    return std::ranges::find(mainToolBarIds(), id) != mainToolBarIds().end() ||
           std::ranges::find(commandToolBarIds(), id) != commandToolBarIds().end();
}

// The skin's own text colour when it reads well on the ground, else black or
// white, whichever reads better.
QColor readableOn(const QColor& ground, const QColor& preferred) {
    if (contrastRatio(preferred, ground) >= 4.5)
        return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(black, ground) >= contrastRatio(white, ground) ? black : white;
}

// Disabled text sits between the text and its ground, so it reads as grey.
QColor dimmed(const QColor& text, const QColor& ground) {
    auto mix = [](int a, int b) { return (a * 45 + b * 55) / 100; };
    return QColor(mix(text.red(), ground.red()), mix(text.green(), ground.green()),
                  mix(text.blue(), ground.blue()));
}
} // namespace

QPalette themePalette(const ThemeEntry& t) {
    const QColor window = QColor::fromRgb(t.window);
    const QColor base = QColor::fromRgb(t.base);
    const QColor highlight = QColor::fromRgb(t.highlight);
    const QColor text = QColor::fromRgb(t.text);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window.lighter(110));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, readableOn(highlight, text));
    p.setColor(QPalette::WindowText, readableOn(window, text));
    p.setColor(QPalette::ButtonText, readableOn(window, text));
    p.setColor(QPalette::Text, readableOn(base, text));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(120));
    p.setColor(QPalette::Mid, window.darker(130));
    p.setColor(QPalette::Dark, window.darker(160));
    p.setColor(QPalette::Shadow, window.darker(300));
    for (auto [role, ground] : {std::pair{QPalette::WindowText, window},
                                {QPalette::ButtonText, window},
                                {QPalette::Text, base},
                                {QPalette::HighlightedText, highlight}})
        p.setColor(QPalette::Disabled, role, dimmed(p.color(QPalette::Active, role), ground));
    // The Windows styles etch disabled text with the light colour: keep it
    // from outshining the text on dark skins.
    p.setColor(QPalette::Disabled, QPalette::Light, window);
    return p;
}

CMainFrame::CMainFrame(FrameSettings& settings, FrameHost host, QWidget* parent)
    : QMainWindow(parent), m_settings(settings),
      m_host(std::make_unique<FrameHost>(std::move(host))) {
    if (!m_host->clock)
        m_host->clock = [] { return std::time(nullptr); };
    setWindowTitle(toQString("Velmoran-中国最好的名片管理软件和人脉管理软件"));
    setResourceId(this, IDR_MAINFRAME);
    // The icon stands in the notification area before the workspace is
    // built under the splash; its menu and clicks come with the frame's
    // commands, which do not exist before.
    m_trayProbe = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    m_tray = std::make_unique<QSystemTrayIcon>(LoadResIcon(IDI_APPTRAY), this);
    m_tray->setToolTip(toQString(frametimers::startTrayTip(netName(), persCount(), unitCount())));
    // Without a notification area now, the status tick shows the icon when
    // one comes.
    if (trayAvailable())
        m_tray->show();

    // The workspace sits in the sunken client edge of the window.
    auto* edge = new QFrame(this);
    edge->setObjectName(QStringLiteral("clientEdge"));
    edge->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    auto* edgeLayout = new QVBoxLayout(edge);
    // The layout works inside the frame's edge already.
    edgeLayout->setContentsMargins(0, 0, 0, 0);
    // The trees are filled as the workspace creates them, under the splash.
    buildNavigationHost();
    WorkspaceTrees trees;
    trees.navigation = &m_host->navigation;
    trees.fillSms = [this](CSMSFolderTree& tree, CSMSListView& list) { fillSmsTree(tree, list); };
    m_workspace = new CMainWorkspaceWnd(edge, m_host->buildSplash, trees);
    setResourceId(m_workspace, IDW_WORKSPACE);
    edgeLayout->addWidget(m_workspace);
    setCentralWidget(edge);
    m_popup = std::make_unique<CMessagePopupDlg>();
    ListViewHost listHost{[this](int command) { OnCmdMsg(command); },
                          [this](int command) {
                              auto it = m_handlers.find(command);
                              return it != m_handlers.end();
                          },
                          [this] { UpdateStatusBar(); },
                          {}};
    // A row's card (by its place in the collection) goes to the page's panes.
    listHost.showCardDetails = [this](int index) {
        m_workspace->ShowPersCard(
            index >= 0 && m_host->cards.pers ? m_host->cards.pers->GetAt(index) : nullptr);
    };
    m_workspace->persListView()->setHost(listHost);
    m_workspace->persListView()->setSource(m_host->pers);
    listHost.showCardDetails = [this](int index) {
        m_workspace->ShowUnitCard(
            index >= 0 && m_host->cards.unit ? m_host->cards.unit->GetAt(index) : nullptr);
    };
    m_workspace->unitListView()->setHost(listHost);
    m_workspace->unitListView()->setSource(m_host->unit);

    if (m_host->cards.pers && m_host->cards.unit) {
        m_cardCommands = std::make_unique<CCardCommands>(*this, m_host->cards);
        m_searchCommands = std::make_unique<CSearchCommands>(*this, m_host->cards);
        m_importCommands = std::make_unique<CImportCommands>(*this, m_host->cards);
        m_exchangeCommands =
            std::make_unique<CExchangeCommands>(*this, m_host->cards, m_host->exchange);
    }
    if (m_host->files.settings)
        m_fileCommands = std::make_unique<CFileCommands>(*this, m_host->files);
    if (!m_host->messages.clock)
        m_host->messages.clock = m_host->clock;
    m_pull = std::make_unique<CServerMessagePull>(*m_popup, m_host->messages);
    buildSmsPage();
    if (m_searchCommands && m_smsCommands)
        m_searchCommands->smsQuickSearch = [sms = m_smsCommands.get()](const std::string& keyword) {
            sms->searchFolders(
                [&keyword](const CSMSRecord& r) { return r.MatchKeyword(keyword, 0) == 1; });
        };
    buildPaneHost();
    buildHandlers();
    buildActions();
    buildMenus();
    buildToolBars();
    buildStatusBar();
    buildTray();
    restoreProfile();
    armTimers();
    for (const std::string& text : m_settings.findTextList)
        m_searchBox->addItem(toQString(text));
    m_searchBox->setCurrentIndex(-1);

    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (m_host->saveAtSessionEnd) {
            auto guard = busy();
            m_host->saveAtSessionEnd();
        }
    });
    // Both card pages start on "[所有@]", as if the user had clicked it.
    for (int page = 0; page < 2; ++page)
        if (CSysFolderTree* tree = m_workspace->sysFolderTree(page))
            tree->OnClick(tree->allItem());
    // The buttons follow the page at once, not at the next status tick.
    connect(m_workspace, &QTabWidget::currentChanged, this, [this] {
        UpdateCommandUI();
        UpdateStatusBar();
    });
    // The toolbar shows its buttons' states without a menu being opened.
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
    for (auto& [id, timer] : m_timers)
        timer->stop();
    if (m_tray)
        m_tray->hide();
}

QAction* CMainFrame::action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::buildActions() {
    auto make = [this](int id, const char* text, const char* prompt) {
        if (m_actions.count(id))
            return;
        auto* a = new QAction(toQString(text), this);
        setResourceId(a, id);
        // The key hint after the tab is text only: the menu shows it in its
        // key column, and the accelerator table alone decides what a key
        // runs. A button or a tooltip shows the text before it.
        const QString label = a->text();
        const int tab = label.indexOf('\t');
        if (tab >= 0) {
            // Without its mnemonic: a toolbar button's text would take the
            // menu's Alt key (打印(&P) took Alt+P from 个人名片(&P)).
            a->setIconText(label.left(tab).remove('&'));
            a->setToolTip(label.left(tab).remove('&'));
        }
        // A prompt is the status-bar text, then after a line feed the tooltip.
        if (prompt && *prompt) {
            const QString text = toQString(prompt);
            const int feed = text.indexOf('\n');
            a->setStatusTip(feed < 0 ? text : text.left(feed));
            if (feed >= 0)
                a->setToolTip(text.mid(feed + 1));
        }
        // A menu item shows a picture only where a toolbar holds its command:
        // the pictures are the toolbars'.
        if (onToolBar(id)) {
            QColor swatch;
            for (const ThemeEntry& theme : themeTable())
                if (theme.id == id)
                    swatch = QColor(QRgb(theme.window));
            if (QIcon icon = commandIcon(id, swatch); !icon.isNull())
                a->setIcon(icon);
        }
        connect(a, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
        m_actions[id] = a;
    };
    for (const MenuEntry& e : mainMenuEntries())
        if (e.kind == MenuEntry::Item)
            make(e.id, e.text, e.prompt);
    for (const MenuEntry& e : trayMenuEntries())
        if (e.kind == MenuEntry::Item)
            make(e.id, e.text, e.prompt);
    for (const ThemeEntry& t : themeTable())
        m_actions[t.id]->setToolTip(toQString(t.tooltip));
    for (int id : {ID_TOGGLE_NAVIGATION, ID_TOGGLE_DETAILS, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR})
        m_actions[id]->setCheckable(true);

    // Accelerator table 128: every key of the frame, and no other, with the
    // two keys the menu shows beside 打印 and 帮助主题: a key the menu names
    // has to run its item.
    const Accelerator keys[] = {
        {QKeySequence("Ctrl+S"), ID_FILE_SAVE},        {QKeySequence("F8"), ID_REFRESH},
        {QKeySequence("F9"), ID_GOTO_PERS_PAGE},       {QKeySequence("F10"), ID_GOTO_UNIT_PAGE},
        {QKeySequence("F11"), ID_GOTO_SMS_PAGE},       {QKeySequence("Ctrl+A"), ID_SELECT_ALL},
        {QKeySequence("Ctrl+U"), ID_SELECT_NONE},      {QKeySequence("Ctrl+C"), ID_EDIT_COPY},
        {QKeySequence("Ctrl+Ins"), ID_EDIT_COPY},      {QKeySequence("Ctrl+V"), ID_EDIT_PASTE},
        {QKeySequence("Shift+Ins"), ID_EDIT_PASTE},    {QKeySequence("Ctrl+X"), ID_EDIT_CUT},
        {QKeySequence("Shift+Del"), ID_EDIT_CUT},      {QKeySequence("Ctrl+Z"), ID_EDIT_UNDO},
        {QKeySequence("Alt+Backspace"), ID_EDIT_UNDO}, {QKeySequence("F6"), ID_NEXT_PANE},
        {QKeySequence("Shift+F6"), ID_PREV_PANE},      {QKeySequence("Ctrl+P"), ID_FILE_PRINT},
        {QKeySequence("F1"), ID_HELP_TOPICS}};
    for (const Accelerator& k : keys) {
        m_accelerators.emplace_back(k.key, k.id);
        auto* shortcut = new QShortcut(k.key, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setObjectName(k.key.toString());
        int id = k.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { OnAccelerator(id); });
    }
}

void CMainFrame::buildMenus() {
    // The menu bar is a bar like the toolbar: it docks on every side, and
    // its place is kept with the bars' state. A menu bar lays its titles out
    // in one row only, so on a side the same menus hang from a column of
    // buttons.
    m_menuBarDock = new QToolBar(toQString("菜单栏"), this);
    setResourceId(m_menuBarDock, IDW_MENU_BAR);
    m_menuBarDock->setAllowedAreas(Qt::AllToolBarAreas);
    m_menuBarDock->setFloatable(false);
    m_menuBar = new QMenuBar(m_menuBarDock);
    m_menuBar->setNativeMenuBar(false);
    setResourceId(m_menuBar, IDW_MENU_BAR);
    QAction* rowAction = m_menuBarDock->addWidget(m_menuBar);
    addToolBar(Qt::TopToolBarArea, m_menuBarDock);
    addToolBarBreak(Qt::TopToolBarArea);
    std::vector<QMenu*> stack;
    for (const MenuEntry& e : mainMenuEntries()) {
        switch (e.kind) {
        case MenuEntry::Popup: {
            // The frame owns the menus, not the menu bar: a bar docked on a
            // side is hidden, and disabled with it, while its menus hang
            // from the column of buttons.
            QWidget* owner = stack.empty() ? static_cast<QWidget*>(this) : stack.back();
            QMenu* menu = new QMenu(toQString(e.text), owner);
            (stack.empty() ? static_cast<QWidget*>(m_menuBar) : stack.back())
                ->addAction(menu->menuAction());
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
            stack.push_back(menu);
            break;
        }
        case MenuEntry::End: stack.pop_back(); break;
        case MenuEntry::Separator: stack.back()->addSeparator(); break;
        case MenuEntry::Item: stack.back()->addAction(m_actions[e.id]); break;
        }
    }
    std::vector<QAction*> column;
    for (QAction* title : m_menuBar->actions()) {
        auto* button = new QToolButton(m_menuBarDock);
        button->setText(title->text());
        button->setMenu(title->menu());
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QAction* held = m_menuBarDock->addWidget(button);
        held->setVisible(false);
        column.push_back(held);
    }
    connect(m_menuBarDock, &QToolBar::orientationChanged, this,
            [rowAction, column](Qt::Orientation orientation) {
                const bool side = orientation == Qt::Vertical;
                rowAction->setVisible(!side);
                for (QAction* held : column)
                    held->setVisible(side);
            });
}

void CMainFrame::buildToolBars() {
    m_mainToolBar = addToolBar(toQString("工具栏"));
    setResourceId(m_mainToolBar, IDW_MAIN_TOOLBAR);
    m_mainToolBar->setIconSize(QSize(16, 15));
    for (int id : mainToolBarIds()) {
        if (id == 0) {
            m_mainToolBar->addSeparator();
        } else if (id == ID_SEARCH_BOX) {
            m_searchBox = new CSearchBox(m_mainToolBar);
            setResourceId(m_searchBox, ID_SEARCH_BOX);
            m_searchBox->setInsertPolicy(QComboBox::NoInsert);
            // Enter searches what was typed: a term is never completed to a
            // longer history entry; the history is the box's list.
            m_searchBox->setCompleter(nullptr);
            m_searchBox->setFixedWidth(180);
            // A drop-down 500 pixels high at most; more rows than fit there
            // are counted in, so that the height, not a count, bounds it.
            m_searchBox->setMaxVisibleItems(50);
            m_searchBox->view()->parentWidget()->setMaximumHeight(500);
            m_searchBox->setToolTip(toQString("请输入用于搜索或定位的关键词"));
            m_searchBox->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
            // The combo is its line edit's focus proxy: typed keys arrive at the combo.
            m_searchBox->installEventFilter(this);
            // While the history list is open the keys go to the list.
            m_searchBox->view()->installEventFilter(this);
            m_mainToolBar->addWidget(m_searchBox);
        } else {
            m_mainToolBar->addAction(m_actions[id]);
        }
    }
    // Three buttons carry their text beside the picture.
    for (auto [id, text] : {std::pair{ID_QUICK_SEARCH, "搜索"},
                            {ID_QUICK_LOCATE, "定位"},
                            {ID_ADVANCED_SEARCH, "高级搜索"}}) {
        m_actions[id]->setIconText(toQString(text));
        if (QWidget* w = m_mainToolBar->widgetForAction(m_actions[id]))
            if (auto* b = qobject_cast<QToolButton*>(w))
                b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    m_commandToolBar = addToolBar(resourceName(IDR_COMMAND_TOOLBAR));
    setResourceId(m_commandToolBar, IDR_COMMAND_TOOLBAR);
    for (int id : commandToolBarIds())
        if (QAction* a = action(id))
            m_commandToolBar->addAction(a);
    m_commandToolBar->hide();
}

void CMainFrame::buildStatusBar() {
    QStatusBar* bar = statusBar();
    setResourceId(bar, IDW_STATUS_BAR);
    for (int i = 1; i < 4; ++i) {
        m_panes[i] = new QLabel(bar);
        m_panes[i]->setObjectName(QStringLiteral("pane%1").arg(i));
        m_panes[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    m_panes[1]->setFixedWidth(160);
    m_panes[3]->setFixedWidth(200);
    // The path pane keeps the status bar's default: a quarter of the screen's
    // width; the message pane takes the rest.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_panes[2]->setFixedWidth(screen->geometry().width() / 4);
    bar->addPermanentWidget(m_panes[1]);
    bar->addPermanentWidget(m_panes[2]);
    bar->addPermanentWidget(m_panes[3]);
}

void CMainFrame::setTrayAvailable(bool available) {
    m_trayProbe = [available] { return available; };
    if (available && m_tray)
        m_tray->show();
}

void CMainFrame::buildTray() {
    m_trayMenu = std::make_unique<QMenu>();
    m_trayMenu->setTitle(QStringLiteral("APPTASKBAR"));
    for (const MenuEntry& e : trayMenuEntries()) {
        if (e.kind == MenuEntry::Separator)
            m_trayMenu->addSeparator();
        else
            m_trayMenu->addAction(m_actions[e.id]);
    }
    m_trayMenu->setDefaultAction(m_actions[ID_TRAY_SHOW_WINDOW]);
    connect(m_trayMenu.get(), &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    m_tray->setContextMenu(m_trayMenu.get());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The menu's default item answers a double click only.
                if (reason == QSystemTrayIcon::DoubleClick)
                    OnCmdMsg(ID_TRAY_SHOW_WINDOW);
            });
}

void CMainFrame::buildHandlers() {
    m_handlers[ID_TRAY_SHOW_WINDOW] = {[this] { showFromTray(); }, {}};
    m_handlers[ID_TRAY_HIDE_WINDOW] = {[this] {
                                           if (m_settings.windowState == 2)
                                               hideToTray();
                                       },
                                       [this](QAction* a) { a->setEnabled(trayShown()); }};
    m_handlers[ID_TRAY_ABOUT] = {[this] { OnCmdMsg(ID_APP_ABOUT); }, {}};
    m_handlers[ID_TRAY_EXIT] = {[this] {
                                    OnCmdMsg(ID_TRAY_SHOW_WINDOW);
                                    m_settings.exitRequest = 2;
                                    close();
                                },
                                {}};
    m_handlers[ID_APP_EXIT] = {[this] {
                                   m_settings.exitRequest = 1;
                                   close();
                               },
                               {}};
    if (m_host->about)
        m_handlers[ID_APP_ABOUT] = {[this] { m_host->about(); }, {}};
    if (m_host->printSetup)
        m_handlers[ID_FILE_PRINT_SETUP] = {[this] { m_host->printSetup(); }, {}};
    if (m_host->saveAll)
        m_handlers[ID_FILE_SAVE] = {[this] { saveAll(); }, {}};
    if (m_host->regionSettings)
        m_handlers[ID_REGION_SETTINGS] = {[this] { m_host->regionSettings(); }, {}};
    if (m_host->changeLocalUser)
        m_handlers[ID_CHANGE_LOCAL_USER] = {[this] { m_host->changeLocalUser(); }, {}};
    m_handlers[ID_GOTO_PERS_PAGE] = {[this] { gotoPage(0); }, {}};
    m_handlers[ID_GOTO_UNIT_PAGE] = {[this] { gotoPage(1); }, {}};
    m_handlers[ID_GOTO_SMS_PAGE] = {[this] { gotoPage(2); }, {}};
    m_handlers[ID_SEARCH_BOX] = {[] {}, {}};
    m_handlers[ID_REFRESH] = {[this] {
                                  int page = m_workspace->currentIndex();
                                  if (page == 0 || page == 1)
                                      showSelectedNode(page);
                                  else if (page == 2)
                                      m_workspace->smsListView()->RefreshCurrentTab();
                              },
                              {}};
    m_handlers[ID_TOGGLE_NAVIGATION] = {[this] { toggleNavigation(); },
                                        [this](QAction* a) {
                                            const int page = m_workspace->currentIndex();
                                            a->setChecked(page >= 0 && page <= 2 &&
                                                          m_settings.navPane[page] == 1);
                                        }};
    m_handlers[ID_TOGGLE_DETAILS] = {[this] { toggleDetails(); },
                                     [this](QAction* a) {
                                         int page = m_workspace->currentIndex();
                                         a->setEnabled(page != 2);
                                         a->setChecked(page != 2 &&
                                                       m_settings.detailPane[page] == 1);
                                     }};
    auto grid = [this]() -> CMyExtGridWnd* {
        int page = m_workspace->currentIndex();
        if (page == 0)
            return m_workspace->persListView()->grid();
        if (page == 1)
            return m_workspace->unitListView()->grid();
        if (page == 2)
            return m_workspace->smsListView()->grid();
        return nullptr;
    };
    m_handlers[ID_SELECT_ALL] = {[grid] {
                                     if (CMyExtGridWnd* g = grid())
                                         g->selectAll();
                                 },
                                 {}};
    m_handlers[ID_SELECT_NONE] = {[grid] {
                                      if (CMyExtGridWnd* g = grid())
                                          g->clearSelection();
                                  },
                                  {}};
    m_handlers[ID_VIEW_TOOLBAR] = {
        [this] { m_mainToolBar->setVisible(!m_mainToolBar->isVisible()); },
        [this](QAction* a) { a->setChecked(m_mainToolBar->isVisible()); }};
    m_handlers[ID_VIEW_STATUS_BAR] = {
        [this] { statusBar()->setVisible(!statusBar()->isVisible()); },
        [this](QAction* a) { a->setChecked(statusBar()->isVisible()); }};
    // Each command group hands over its records; an id belongs to one group.
    auto addGroup = [this](auto* group) {
        if (group)
            for (auto& c : group->commands()) {
                if (m_handlers.contains(c.id))
                    qWarning("command %d is registered by two groups", c.id);
                m_handlers[c.id] = {std::move(c.run), std::move(c.update)};
            }
    };
    addGroup(m_cardCommands.get());
    addGroup(m_searchCommands.get());
    addGroup(m_smsCommands.get());
    addGroup(m_importCommands.get());
    addGroup(m_fileCommands.get());
    addGroup(m_exchangeCommands.get());
    // A skin command installs its skin and does nothing more; its item
    // carries no check mark.
    for (const ThemeEntry& t : themeTable()) {
        int id = t.id;
        m_handlers[id] = {[this, id] { applyTheme(id); }, {}};
    }
}

void CMainFrame::showSelectedNode(int page) {
    if (page != 0 && page != 1)
        return;
    // The tree's filter runs again, so cards added, refiled or replaced
    // meanwhile show when they belong.
    CCardListView& view = cardView(page);
    auto* tree = qobject_cast<CNavigationTree*>(m_workspace->cardTree(page, view.navigationMode));
    if (!tree || !tree->Refilter())
        view.RefreshCurrentTab();
}

bool CMainFrame::OnCmdMsg(int id) {
    auto it = m_handlers.find(id);
    if (it == m_handlers.end())
        return false;
    // A command disabled where the user is now runs nothing, whatever sent
    // it: a button or item drawn before the state changed, a key, a list.
    if (it->second.update) {
        QAction probe;
        QAction* a = action(id);
        if (!a)
            a = &probe;
        a->setEnabled(true);
        it->second.update(a);
        if (!a->isEnabled())
            return true;
    }
    it->second.run();
    return true;
}

void CMainFrame::OnAccelerator(int id) {
    switch (id) {
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE:
    case ID_EDIT_UNDO: editFocusedControl(id); return;
    case ID_NEXT_PANE:
    case ID_PREV_PANE: moveFocusToPane(id == ID_NEXT_PANE); return;
    default:
        // A key does not run a command whose menu item is disabled: the
        // dispatch asks.
        OnCmdMsg(id);
        return;
    }
}

// The edit keys belong to the control with the focus: a grid copies its
// selected rows, a text control edits its own text.
bool CMainFrame::editFocusedControl(int id) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return false;
    for (QWidget* w = focus; w && w != this; w = w->parentWidget()) {
        if (auto* grid = qobject_cast<CGridWndBase*>(w)) {
            if (id == ID_EDIT_COPY)
                grid->CopySelectedRows();
            return id == ID_EDIT_COPY;
        }
    }
    auto apply = [id](auto* edit) {
        switch (id) {
        case ID_EDIT_COPY: edit->copy(); break;
        case ID_EDIT_CUT: edit->cut(); break;
        case ID_EDIT_PASTE: edit->paste(); break;
        default: edit->undo(); break;
        }
        return true;
    };
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return apply(line);
    // An editable combo box (the search box) holds the focus for its text
    // line, which does the editing.
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit())
        return apply(combo->lineEdit());
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return apply(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return apply(plain);
    return false;
}

// F6 and Shift+F6 walk the panes of the page shown: navigation, list, details.
void CMainFrame::moveFocusToPane(bool forward) {
    int page = m_workspace->currentIndex();
    if (page < 0)
        return;
    std::vector<QWidget*> panes;
    auto add = [&panes](QWidget* w) {
        if (w && w->isVisibleTo(w->window()) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
            panes.push_back(w);
    };
    add(m_workspace->navigationPane(page)->currentWidget());
    if (page == 0)
        add(m_workspace->persListView()->grid());
    else if (page == 1)
        add(m_workspace->unitListView()->grid());
    else
        add(m_workspace->smsListView()->grid());
    if (page < 2)
        add(m_workspace->detailTabs(page));
    if (panes.empty())
        return;
    QWidget* focus = QApplication::focusWidget();
    int at = -1;
    for (int i = 0; i < static_cast<int>(panes.size()); ++i)
        if (focus && (focus == panes[i] || panes[i]->isAncestorOf(focus)))
            at = i;
    int n = static_cast<int>(panes.size());
    int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    panes[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void CMainFrame::UpdateCommandUI() {
    for (auto& [id, a] : m_actions) {
        auto it = m_handlers.find(id);
        if (it == m_handlers.end()) {
            // Commands whose work is not in the program yet stay visible, disabled.
            a->setEnabled(false);
            continue;
        }
        a->setEnabled(true);
        if (it->second.update)
            it->second.update(a);
    }
}

void CMainFrame::gotoPage(int page) {
    if (m_workspace->currentIndex() == page)
        return;
    m_workspace->setCurrentIndex(page);
    UpdateStatusBar();
}

void CMainFrame::toggleNavigation() {
    int page = m_workspace->currentIndex();
    if (page < 0 || page > 2)
        return;
    CMyExtSplitterWnd* s = m_workspace->pageSplitter(page);
    int& shown = m_settings.navPane[page];
    if (shown == 1) {
        s->HideColumn(0);
        shown = 0;
    } else {
        s->ShowColumn(1);
        shown = 1;
    }
}

void CMainFrame::toggleDetails() {
    int page = m_workspace->currentIndex();
    if (page < 0 || page > 1)
        return;
    CMyExtSplitterWnd* s = m_workspace->listSplitter(page);
    int& shown = m_settings.detailPane[page];
    if (shown == 1) {
        s->HideRow(1);
        shown = 0;
    } else {
        s->ShowRow(1);
        shown = 1;
    }
}

void CMainFrame::applyTheme(int id) {
    for (const ThemeEntry& t : themeTable()) {
        if (t.id != id)
            continue;
        m_theme = id;
        if (QStyle* style = QStyleFactory::create(QString::fromLatin1(t.style)))
            QApplication::setStyle(style);
        QApplication::setPalette(themePalette(t));
        installDialogLook();
        return;
    }
}

void CMainFrame::restoreProfile() {
    // A refused profile (the start said why) leaves the first-run look.
    const auto s = CAppProfile::open();
    const auto value = [&s](const QString& key, const QVariant& def = {}) {
        return s ? s->value(key, def) : def;
    };
    int theme = value(QStringLiteral("Theme/Current"), ID_THEME_STUDIO2010).toInt();
    bool known = false;
    for (const ThemeEntry& t : themeTable())
        known = known || t.id == theme;
    applyTheme(known ? theme : ID_THEME_STUDIO2010);
    m_savedPlacement = restoreGeometry(value(QStringLiteral("Frame/Geometry")).toByteArray());
    const QByteArray bars = value(QStringLiteral("Frame/BarState")).toByteArray();
    if (!restoreState(bars, kBarStateVersion) && restoreState(bars, 0)) {
        // A state saved before the menu bar was a bar of its own keeps the
        // other bars where they were and puts the menu bar in its row above.
        if (toolBarArea(m_mainToolBar) == Qt::TopToolBarArea) {
            insertToolBar(m_mainToolBar, m_menuBarDock);
            insertToolBarBreak(m_mainToolBar);
        } else {
            addToolBar(Qt::TopToolBarArea, m_menuBarDock);
        }
    }
    m_commandToolBar->hide();
    statusBar()->setVisible(value(QStringLiteral("Frame/StatusBar"), true).toBool());
}

void CMainFrame::saveProfile() {
    const auto s = CAppProfile::open();
    if (!s)
        return;
    s->setValue(QStringLiteral("Theme/Current"), m_theme);
    s->setValue(QStringLiteral("Frame/Geometry"), saveGeometry());
    s->setValue(QStringLiteral("Frame/BarState"), saveState(kBarStateVersion));
    // The status bar is a bar too, though the toolbars' state leaves it out.
    s->setValue(QStringLiteral("Frame/StatusBar"), statusBar()->isVisibleTo(this));
}

void CMainFrame::armTimers() {
    auto arm = [this](int id, int ms) {
        auto* t = new QTimer(this);
        t->setInterval(ms);
        connect(t, &QTimer::timeout, this, [this, id] { OnTimer(id); });
        m_timers[id] = t;
        t->start();
    };
    if (m_settings.interval4AutoSave > 0)
        arm(frametimers::AutoSave, m_settings.interval4AutoSave * 60000);
    arm(frametimers::FirstPull, 15000);
    arm(frametimers::Pull, 1800000);
    arm(frametimers::Backups, 60000);
    arm(frametimers::Rotation, 900000);
    arm(frametimers::Status, 1000);
}

std::time_t CMainFrame::now() const {
    return m_host->clock();
}

int CMainFrame::currentPage() const {
    return m_workspace->currentIndex();
}

CCardListView& CMainFrame::cardView(int page) const {
    if (page == 0)
        return *m_workspace->persListView();
    return *m_workspace->unitListView();
}

CardSelection CMainFrame::selection(int page) const {
    return CardSelection::of(cardView(page));
}

CardImportSources CMainFrame::pickerSources() const {
    const CardCommandData& cards = m_host->cards;
    CardImportSources sources;
    sources.folders = {cards.folders[0], cards.folders[1]};
    sources.navigationTrees = {cardnav::userFolderTree(*m_workspace, 0),
                               cardnav::userFolderTree(*m_workspace, 1)};
    sources.context = cards.sheets;
    if (cards.pickerSettings)
        cards.pickerSettings(sources);
    return sources;
}

StoreWrite CMainFrame::writeStore(const std::filesystem::path& path) const {
    return m_host->writeStore ? m_host->writeStore(path) : StoreWrite(-1);
}

void CMainFrame::SetAutoSaveInterval(int minutes) {
    m_settings.interval4AutoSave = minutes;
    if (auto it = m_timers.find(frametimers::AutoSave); it != m_timers.end()) {
        it->second->stop();
        if (minutes <= 0)
            return;
        it->second->setInterval(minutes * 60000);
        it->second->start();
        return;
    }
    if (minutes <= 0)
        return;
    auto* t = new QTimer(this);
    t->setInterval(minutes * 60000);
    connect(t, &QTimer::timeout, this, [this] { OnTimer(frametimers::AutoSave); });
    m_timers[frametimers::AutoSave] = t;
    t->start();
}

bool CMainFrame::timerActive(int id) const {
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

int CMainFrame::timerInterval(int id) const {
    auto it = m_timers.find(id);
    return it != m_timers.end() ? it->second->interval() : 0;
}

int CMainFrame::persCount() const {
    return m_host->pers ? m_host->pers->count() : 0;
}
int CMainFrame::unitCount() const {
    return m_host->unit ? m_host->unit->count() : 0;
}
std::string CMainFrame::netName() const {
    return m_host->ownNetName ? m_host->ownNetName() : "";
}

bool CMainFrame::trayShown() const {
    return m_tray && m_tray->isVisible() && trayAvailable();
}

void CMainFrame::balloon(const std::string& text) {
    std::string title = frametimers::balloonTitle();
    m_balloons.emplace_back(title, text);
    if (trayShown() && m_tray->supportsMessages()) {
        m_tray->showMessage(toQString(title), toQString(text), QSystemTrayIcon::Information, 10000);
        return;
    }
    // No balloon can show: the status bar keeps the failure.
    QString line = toQString(text);
    line.replace('\n', ' ');
    statusBar()->showMessage(line);
}

void CMainFrame::backup(const frametimers::BackupJob& job, const std::string& when) {
    const StoreWrite written = writeStore(job.path);
    // A timer never brings up a box over what the user is doing: what it
    // has to tell goes to the tray, as a failure does.
    if (!written.note.empty())
        balloon("[" + when + "]: " + written.note);
    if (written.code < 0)
        balloon(frametimers::failureBalloon(job.failureFormat, when, job.fileName, persCount(),
                                            unitCount()));
}

void CMainFrame::runWaitingTicks() {
    if (m_waitingTicks.empty() || m_waitingPosted)
        return;
    m_waitingPosted = true;
    // Not inside the guard's end: the command that held it finishes first.
    QTimer::singleShot(0, this, [this] {
        m_waitingPosted = false;
        std::vector<int> ticks;
        ticks.swap(m_waitingTicks);
        for (int id : ticks)
            // An auto-save turned off meanwhile stays off.
            if (id != frametimers::AutoSave || timerActive(id))
                OnTimer(id);
    });
}

void CMainFrame::OnTimer(int id) {
    std::string stamp = frametimers::timeStamp(m_host->clock());
    std::string when = frametimers::displayTime(stamp);
    switch (id) {
    case frametimers::Status:
        // A notification area that went away with the window hidden in it
        // leaves nothing to bring it back: it comes back minimised.
        if (m_settings.windowState == 1 && !isVisible() && !trayShown()) {
            m_settings.windowState = 2;
            showMinimized();
        }
        // A notification area that came after the start takes the icon.
        if (m_tray && !m_tray->isVisible() && trayAvailable())
            m_tray->show();
        UpdateCommandUI();
        UpdateStatusBar();
        m_panes[3]->setText(toQString(frametimers::cardCountsText(persCount(), unitCount())));
        if (m_tray)
            m_tray->setToolTip(
                toQString(frametimers::trayTip(netName(), persCount(), unitCount())));
        break;
    case frametimers::AutoSave:
    case frametimers::Backups:
    case frametimers::Rotation: {
        // Never a save inside a save or inside a change of the collections:
        // the write waits for the guard's end.
        if (isBusy()) {
            if (std::find(m_waitingTicks.begin(), m_waitingTicks.end(), id) == m_waitingTicks.end())
                m_waitingTicks.push_back(id);
            return;
        }
        auto guard = busy();
        if (id == frametimers::AutoSave) {
            backup({m_host->storePath, "Velmoran.VD2",
                    "[%s]: 执行自动保存名片时出错[%s]!\n个人名片=%d 单位名片=%d"},
                   when);
        } else if (id == frametimers::Backups) {
            for (const frametimers::BackupJob& job :
                 m_backups.dueBackups(m_host->backupFolder, stamp))
                backup(job, when);
        } else {
            backup(m_backups.nextRotation(m_host->backupFolder), when);
        }
        break;
    }
    case frametimers::FirstPull:
        if (auto it = m_timers.find(id); it != m_timers.end())
            it->second->stop();
        m_pull->ServerMessageThreadProc();
        break;
    case frametimers::Pull: m_pull->ServerMessageThreadProc(); break;
    default: break;
    }
}

QString CMainFrame::statusPaneText(int pane) const {
    if (pane == 0)
        return statusBar()->currentMessage();
    return pane > 0 && pane < 4 ? m_panes[pane]->text() : QString();
}

void CMainFrame::buildPaneHost() {
    PaneHost& p = m_host->panes;
    p.pers = m_host->cards.pers;
    p.unit = m_host->cards.unit;
    if (!p.customClassNames)
        p.customClassNames = m_host->cards.customClassNames;
    if (CSmsCommands* sms = m_smsCommands.get())
        p.composeSms = [sms](const std::vector<std::string>& numbers,
                             const std::vector<std::string>& names) {
            sms->composeTo(numbers, names);
        };
    if (CCardCommands* c = m_cardCommands.get()) {
        p.viewPersCard = [c](const CPersCard& card, const std::string& caption) {
            c->ViewCardSheet(card, caption);
        };
        p.viewUnitCard = [c](const CUnitCard& card, const std::string& caption) {
            c->ViewCardSheet(card, caption);
        };
        p.browsePersCards = [c](const CPersCardList& cards, const std::string& caption) {
            c->BrowseCards(cards, caption);
        };
        p.browseUnitCards = [c](const CUnitCardList& cards, const std::string& caption) {
            c->BrowseCards(cards, caption);
        };
    }
    m_workspace->setPaneHost(&m_host->panes);
}

void CMainFrame::buildNavigationHost() {
    NavigationHost& n = m_host->navigation;
    n.pers = m_host->cards.pers;
    n.unit = m_host->cards.unit;
    n.folders = {m_host->cards.folders[0], m_host->cards.folders[1]};
    n.regions = m_host->cards.regions;
    if (!n.customClassNames)
        n.customClassNames = m_host->cards.customClassNames;
    if (!n.askName)
        n.askName = [](const std::string& caption, const std::string& label,
                       const std::string& initial, QWidget* parent) -> std::optional<std::string> {
            CInputInfoDlg dlg(caption, parent);
            dlg.m_strLabel = label;
            dlg.m_strValue = initial;
            dlg.m_nMode = 1;
            if (dlg.DoModal() != QDialog::Accepted)
                return std::nullopt;
            return dlg.m_strValue;
        };
    n.foldersChanged = [this](bool cardsRewritten) {
        saveFolders(cardsRewritten, CardFolderSections);
    };
    n.sendCommand = [this](int command) { OnCmdMsg(command); };
    n.showSelectedNode = [this](int page) { showSelectedNode(page); };
    n.clock = m_host->clock;
}

void CMainFrame::buildSmsPage() {
    CSMSListView* view = m_workspace->smsListView();
    ListViewHost listHost{[this](int command) { OnCmdMsg(command); },
                          [this](int command) { return m_handlers.count(command) > 0; },
                          [this] { UpdateStatusBar(); },
                          {}};
    view->setHost(listHost);
    if (!m_host->sms.sms)
        return;
    view->setList(m_host->sms.sms);
    m_smsCommands = std::make_unique<CSmsCommands>(*this, m_host->sms);
}

void CMainFrame::fillSmsTree(CSMSFolderTree& tree, CSMSListView& view) {
    if (!m_host->sms.sms)
        return;
    CSMSFolderTree::Host treeHost;
    treeHost.list = m_host->sms.sms;
    treeHost.view = &view;
    treeHost.smsFolder = m_host->sms.smsFolder;
    treeHost.folders = m_host->sms.smsFolders;
    treeHost.foldersChanged = [this] { saveFolders(false, SmsFolderSection); };
    treeHost.askName = [this](const std::string& caption, const std::string& label,
                              const std::string& value) -> std::optional<std::string> {
        CInputInfoDlg dialog(caption, this);
        dialog.m_strLabel = label;
        dialog.m_strValue = value;
        dialog.m_nMode = 1;
        if (dialog.DoModal() != QDialog::Accepted)
            return std::nullopt;
        return dialog.m_strValue;
    };
    tree.setHost(std::move(treeHost));
    tree.FillTree();
}

void CMainFrame::UpdateStatusBar() {
    int page = m_workspace ? m_workspace->currentIndex() : -1;
    std::string counter = "记录: 0/0(0)";
    std::string nav = "未知:?";
    if (page == 0 || page == 1) {
        CCardListView* view = page == 0 ? static_cast<CCardListView*>(m_workspace->persListView())
                                        : m_workspace->unitListView();
        CMyExtGridWnd* g = view->grid();
        std::vector<int> rows = g->SelectedRows();
        counter =
            frametimers::recordCounterText(rows.empty() ? -1 : rows.front(), g->model()->rowCount(),
                                           static_cast<int>(rows.size()));
        std::string path;
        if (QTreeWidget* tree = m_workspace->cardTree(page, view->navigationMode)) {
            std::vector<std::string> items;
            for (QTreeWidgetItem* item = tree->currentItem(); item; item = item->parent())
                items.push_back(fromQString(item->text(0)));
            path = frametimers::dottedPath(items);
        }
        nav = frametimers::navigationText(view->navigationMode, path);
    } else if (page == 2) {
        CMyExtGridWnd* g = m_workspace->smsListView()->grid();
        std::vector<int> rows = g->SelectedRows();
        counter =
            frametimers::recordCounterText(rows.empty() ? -1 : rows.front(), g->model()->rowCount(),
                                           static_cast<int>(rows.size()));
        QTreeWidgetItem* item = m_workspace->smsFolderTree()->currentItem();
        nav = "文件夹:" + (item ? fromQString(item->text(0)) : std::string());
    }
    m_panes[1]->setText(toQString(counter));
    m_panes[2]->setText(toQString(nav));
}

void CMainFrame::hideToTray() {
    if (!trayShown()) {
        // Without a notification area a hidden window could not come back.
        showMinimized();
        return;
    }
    m_settings.windowState = 1;
    hide();
}

void CMainFrame::showFromTray() {
    m_settings.windowState = 2;
    // Restored, then shown: a window minimised to the tray comes back as it
    // was before (maximised or not), one hidden otherwise at its normal size.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    else
        showNormal();
    show();
    // On top for a moment and back at once: that brings it to the front. The
    // native window takes the hint without being hidden and made again.
    if (QWindow* window = windowHandle()) {
        window->setFlag(Qt::WindowStaysOnTopHint, true);
        window->setFlag(Qt::WindowStaysOnTopHint, false);
    }
    raise();
    activateWindow();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The frame hands the keyboard focus to the workspace when it would take
    // it itself: activated with no control of its own holding it (at the
    // start). After a dialog, a box or another program the control that had
    // the focus gets it back, so the arrows act at once. An activation by a
    // click leaves the focus to what the click chose, which the window
    // system may have told before the activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_workspace &&
        QGuiApplication::mouseButtons() == Qt::NoButton) {
        QWidget* held = focusWidget();
        if (!held || held == this || !held->isVisible() || !held->isEnabled())
            m_workspace->setFocus(Qt::ActiveWindowFocusReason);
        else if (QApplication::focusWidget() != held)
            held->setFocus(Qt::ActiveWindowFocusReason);
    }
    if (event->type() == QEvent::WindowStateChange && isMinimized() && trayShown()) {
        m_settings.windowState = 1;
        QTimer::singleShot(0, this, [this] { hide(); });
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (m_searchBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == m_searchBox) {
            OnCmdMsg(ID_QUICK_SEARCH);
        } else if (enter && watched == m_searchBox->view()) {
            // Enter in the open history list: the list closes, the box takes
            // the item the arrows chose (none chosen: the text typed), and
            // that is searched.
            const QModelIndex chosen = m_searchBox->view()->currentIndex();
            if (chosen.isValid() && chosen.flags().testFlag(Qt::ItemIsEnabled)) {
                m_searchBox->setCurrentIndex(chosen.row());
                m_searchBox->setEditText(m_searchBox->itemText(chosen.row()));
                m_searchBox->lineEdit()->selectAll();
            }
            m_searchBox->hidePopup();
            OnCmdMsg(ID_QUICK_SEARCH);
            return true;
        } else if (watched == m_searchBox->view()) {
            // The open list has the keyboard, yet the frame's keys still run
            // their commands, as they do from the box; the list closes first.
            const QKeySequence pressed(key->keyCombination());
            for (const auto& [sequence, id] : m_accelerators) {
                if (sequence != pressed)
                    continue;
                m_searchBox->hidePopup();
                OnAccelerator(id);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::closeRule() {
    auto confirm = [this] {
        if (!m_settings.ifPromptOnExit)
            return true;
        if (m_host->confirmExit)
            return m_host->confirmExit();
        return showMessageBox("您确认要退出[Velmoran]吗?",
                              "谢谢使用[Velmoran]:", msgbox::Icon::Question,
                              msgbox::Buttons::OkCancel, msgbox::IdOk, this) == msgbox::IdOk;
    };
    // A termination request closes the question: that is no answer, and
    // the forced close that follows does the exit.
    auto confirmed = [&] { return confirm() && !m_shutdownPending; };
    if (m_forceExit)
        return true;
    if (m_settings.exitRequest == 1 || m_settings.exitRequest == 2) {
        m_settings.exitRequest = 0;
        return confirmed();
    }
    switch (m_settings.operateOnClose) {
    case 2: hideToTray(); return false;
    case 1: return confirmed();
    default: break;
    }
    int answer = showMessageBox(
        "为方便使用,以后执行本操作时,系统将直接执行以下一项功能,请选择?(Y/N):\n1-最小化功能(Y).\n2-"
        "退出系统(N).",
        "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdYes, this);
    if (m_shutdownPending)
        return false;
    if (answer == msgbox::IdYes) {
        m_settings.operateOnClose = 2;
        hideToTray();
        return false;
    }
    m_settings.operateOnClose = 1;
    return confirmed();
}

void CMainFrame::writeSearchHistory() {
    m_settings.findTextList.clear();
    for (int i = 0; i < m_searchBox->count() && i < 50; ++i)
        m_settings.findTextList.push_back(fromQString(m_searchBox->itemText(i)));
}

void CMainFrame::writeFolderTreesBack() {
    for (int page = 0; page < 2; ++page)
        if (CFolderTree* tree = m_workspace->folderTree(page))
            tree->RebuildFolderList();
    if (CSMSFolderTree* sms = m_workspace->smsFolderTree())
        sms->RebuildFolderList();
}

void CMainFrame::saveAll() {
    // Its retry question waits for the user: no timer may write meanwhile.
    auto guard = busy();
    m_host->saveAll();
}

void CMainFrame::saveFolders(bool cardsRewritten, unsigned sections) {
    // The retry questions wait for the user: no timer may write meanwhile.
    auto guard = busy();
    // The cards first, then their folders.
    if (cardsRewritten && m_host->saveStore)
        m_host->saveStore();
    if (m_host->files.saveFolders)
        m_host->files.saveFolders(sections);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    m_inClose = true;
    const bool closing = closeRule();
    m_inClose = false;
    if (!closing) {
        event->ignore();
        return;
    }
    writeFolderTreesBack();
    writeSearchHistory();
    if (m_host->beforeClose)
        m_host->beforeClose();
    saveProfile();
    for (auto& [id, timer] : m_timers)
        timer->stop();
    if (m_tray)
        m_tray->hide();
    event->accept();
}

void CMainFrame::closeForShutdown() {
    if (m_shutdownPending)
        return;
    m_shutdownPending = true;
    m_shutdownTurns = 0;
    finishShutdown();
}

void CMainFrame::finishShutdown() {
    // A dialog runs its own event loop inside a handler of ours (the exit
    // question inside the close rule): closing the frame from there does
    // nothing, and the dialog's answer would still be awaited. So the
    // dialogs go first, one a turn, and the frame closes once the handlers
    // have returned. One that will not go is left to the end of the loops.
    constexpr int kTurns = 300; // of 10 ms: three seconds
    QWidget* open = QApplication::activePopupWidget();
    if (!open)
        open = QApplication::activeModalWidget();
    if ((open || m_inClose) && m_shutdownTurns++ < kTurns) {
        if (auto* dialog = qobject_cast<QDialog*>(open))
            dialog->reject();
        else if (open)
            open->close();
        QTimer::singleShot(10, this, [this] { finishShutdown(); });
        return;
    }
    m_forceExit = true;
    const bool closed = close();
    m_forceExit = false;
    m_shutdownPending = false;
    if (closed && m_host->endProgram)
        m_host->endProgram();
}
