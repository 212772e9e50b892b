#include "mainframe/MainFrame.h"

#include "lists/CardListView.h"
#include "lists/RecordSource.h"
#include "lists/SplitterWnd.h"
#include "mainframe/MainFrameMenus.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/MessagePopupDlg.h"
#include "panes/GridWnd.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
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

#include <algorithm>
#include <cmath>

namespace {
QSettings profile() {
    return QSettings(QStringLiteral("Halvex"), QStringLiteral("velmoran"));
}

struct Accelerator {
    QKeySequence key;
    int id;
};
} // namespace

const std::vector<ThemeSpec>& themeTable() {
    static const std::vector<ThemeSpec> table = {
        {32771, "Visual Studio 2010风格", "皮肤切换为VS 2010风格", "Fusion", 0xd6dbe9, 0xffffff,
         0x3399ff, 0x1e1e1e},
        {32772, "Visual Studio 2008风格", "皮肤切换为VS 2008风格", "Fusion", 0xeeede5, 0xffffff,
         0x316ac5, 0x000000},
        {32774, "Office 2010黑色风格", "皮肤切换为Office 2010黑色风格", "Fusion", 0x4b4b4b,
         0x3a3a3a, 0xf5c04a, 0xf0f0f0},
        {32775, "Office 2010银色风格", "皮肤切换为Office 2010银色风格", "Fusion", 0xe9edf1,
         0xffffff, 0xfcd97b, 0x000000},
        {32776, "Office 2010蓝色风格", "皮肤切换为Office 2010蓝色风格", "Fusion", 0xcfddee,
         0xffffff, 0xfcd97b, 0x1e395b},
        {32777, "Office 2010普通风格", "皮肤切换为Office 2010普通风格", "Fusion", 0xf0f0f0,
         0xffffff, 0xfbdb7f, 0x000000},
        {32778, "Office 2007银色风格", "皮肤切换为Office 2007银色风格", "Fusion", 0xdde1e6,
         0xffffff, 0xffd55a, 0x000000},
        {32779, "Office 2007黑曜风格", "皮肤切换为Office 2007黑曜风格", "Fusion", 0x535353,
         0x3c3c3c, 0xffd55a, 0xffffff},
        {32780, "Office 2007月蓝风格", "皮肤切换为Office 2007月蓝风格", "Fusion", 0xbfdbff,
         0xffffff, 0xffd55a, 0x15428b},
        {32781, "Office 2007普通风格", "皮肤切换为Office 2007普通风格", "Fusion", 0xe3e8f0,
         0xffffff, 0xffd55a, 0x000000},
        {32782, "Office 2003风格", "皮肤切换为Office 2003风格", "Windows", 0xc3daf9, 0xffffff,
         0xffc669, 0x000000},
        {32783, "Office 2003风格(无XP)", "皮肤切换为Office 2003风格(无XP)", "Windows", 0xd4d0c8,
         0xffffff, 0x0a246a, 0x000000},
        {32784, "Office XP风格", "皮肤切换为Office XP风格", "Windows", 0xdbd8d1, 0xffffff, 0xb6bdd2,
         0x000000},
        {32785, "Windows XP风格", "皮肤切换为Windows XP风格", "Windows", 0xece9d8, 0xffffff,
         0x316ac5, 0x000000},
    };
    return table;
}

namespace {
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

QPalette themePalette(const ThemeSpec& t) {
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
    : QMainWindow(parent), settings_(settings), host_(std::move(host)) {
    if (!host_.clock)
        host_.clock = [] { return std::time(nullptr); };
    setWindowTitle(toQString("Velmoran-中国最好的名片管理软件和人脉管理软件"));
    setResourceId(this, 128);

    workspace_ = new CMainWorkspaceWnd(this, host_.buildStep);
    setResourceId(workspace_, 0xE900);
    setCentralWidget(workspace_);
    popup_ = std::make_unique<CMessagePopupDlg>();
    ListViewHost listHost{[this](int command) { OnCmdMsg(command); },
                          [this](int command) {
                              auto it = handlers_.find(command);
                              return it != handlers_.end();
                          },
                          [this] { UpdateStatusBar(); },
                          {}};
    workspace_->persListView()->setHost(listHost);
    workspace_->persListView()->setSource(host_.pers);
    workspace_->unitListView()->setHost(listHost);
    workspace_->unitListView()->setSource(host_.unit);

    if (host_.cards.pers && host_.cards.unit)
        cardCommands_ = std::make_unique<CCardCommands>(*this, host_.cards);
    buildHandlers();
    buildActions();
    buildMenus();
    buildToolBars();
    buildStatusBar();
    buildTray();
    restoreProfile();
    armTimers();
    for (const std::string& text : settings_.findTextList)
        searchBox_->addItem(toQString(text));
    searchBox_->setCurrentIndex(-1);

    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (host_.saveAtSessionEnd) {
            auto guard = busy();
            host_.saveAtSessionEnd();
        }
    });
    if (cardCommands_)
        cardCommands_->installSystemFolders();
    workspace_->persListView()->RefreshList(1);
    workspace_->unitListView()->RefreshList(1);
    connect(workspace_, &QTabWidget::currentChanged, this, [this] { UpdateStatusBar(); });
    // The toolbar shows its buttons' states without a menu being opened.
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
    for (auto& [id, timer] : timers_)
        timer->stop();
    if (tray_)
        tray_->hide();
}

QAction* CMainFrame::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::buildActions() {
    auto make = [this](int id, const char* text, const char* prompt) {
        if (actions_.count(id))
            return;
        auto* a = new QAction(toQString(text), this);
        setResourceId(a, id);
        // The key hint after the tab becomes the action's shortcut, which the
        // menu shows beside the text and which runs the command.
        QString label = a->text();
        int tab = label.indexOf('\t');
        if (tab >= 0) {
            a->setText(label.left(tab));
            a->setShortcut(QKeySequence(label.mid(tab + 1)));
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        // A prompt is the status-bar text, then after a line feed the tooltip.
        if (prompt && *prompt) {
            const QString text = toQString(prompt);
            const int feed = text.indexOf('\n');
            a->setStatusTip(feed < 0 ? text : text.left(feed));
            if (feed >= 0)
                a->setToolTip(text.mid(feed + 1));
        }
        QColor swatch;
        for (const ThemeSpec& theme : themeTable())
            if (theme.id == id)
                swatch = QColor(QRgb(theme.window));
        if (QIcon icon = commandIcon(id, swatch); !icon.isNull())
            a->setIcon(icon);
        connect(a, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
        actions_[id] = a;
    };
    for (const MenuEntry& e : mainMenuEntries())
        if (e.kind == MenuEntry::Item)
            make(e.id, e.text, e.prompt);
    for (const MenuEntry& e : trayMenuEntries())
        if (e.kind == MenuEntry::Item)
            make(e.id, e.text, e.prompt);
    for (const ThemeSpec& t : themeTable()) {
        actions_[t.id]->setCheckable(true);
        actions_[t.id]->setToolTip(toQString(t.tooltip));
    }
    for (int id : {CMD_TOGGLE_NAVIGATION, CMD_TOGGLE_DETAILS, CMD_VIEW_TOOLBAR, CMD_VIEW_STATUSBAR})
        actions_[id]->setCheckable(true);

    // Accelerator table 128, with the key hints of menu items that have no
    // table entry of their own (F1, Ctrl+P).
    const Accelerator keys[] = {{QKeySequence("Ctrl+S"), 32872},
                                {QKeySequence("F8"), 32901},
                                {QKeySequence("F9"), CMD_GOTO_PERS},
                                {QKeySequence("F10"), CMD_GOTO_UNIT},
                                {QKeySequence("F11"), CMD_GOTO_SMS},
                                {QKeySequence("Ctrl+A"), CMD_SELECT_ALL},
                                {QKeySequence("Ctrl+U"), CMD_SELECT_NONE},
                                {QKeySequence("Ctrl+C"), CMD_EDIT_COPY},
                                {QKeySequence("Ctrl+Ins"), CMD_EDIT_COPY},
                                {QKeySequence("Ctrl+V"), CMD_EDIT_PASTE},
                                {QKeySequence("Shift+Ins"), CMD_EDIT_PASTE},
                                {QKeySequence("Ctrl+X"), CMD_EDIT_CUT},
                                {QKeySequence("Shift+Del"), CMD_EDIT_CUT},
                                {QKeySequence("Ctrl+Z"), CMD_EDIT_UNDO},
                                {QKeySequence("Alt+Backspace"), CMD_EDIT_UNDO},
                                {QKeySequence("F6"), CMD_NEXT_PANE},
                                {QKeySequence("Shift+F6"), CMD_PREV_PANE},
                                {QKeySequence("F1"), 57670},
                                {QKeySequence("Ctrl+P"), 57607}};
    for (const Accelerator& k : keys) {
        // Keys that a menu item shows are that item's own shortcut.
        if (QAction* a = action(k.id); a && a->shortcut() == k.key)
            continue;
        auto* shortcut = new QShortcut(k.key, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setObjectName(k.key.toString());
        int id = k.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { OnAccelerator(id); });
    }
}

void CMainFrame::buildMenus() {
    std::vector<QMenu*> stack;
    for (const MenuEntry& e : mainMenuEntries()) {
        switch (e.kind) {
        case MenuEntry::Popup: {
            QMenu* menu = stack.empty() ? menuBar()->addMenu(toQString(e.text))
                                        : stack.back()->addMenu(toQString(e.text));
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
            stack.push_back(menu);
            break;
        }
        case MenuEntry::End: stack.pop_back(); break;
        case MenuEntry::Separator: stack.back()->addSeparator(); break;
        case MenuEntry::Item: stack.back()->addAction(actions_[e.id]); break;
        }
    }
    setResourceId(menuBar(), 101);
}

void CMainFrame::buildToolBars() {
    mainToolBar_ = addToolBar(toQString("工具栏"));
    setResourceId(mainToolBar_, 0xE800);
    mainToolBar_->setObjectName(QStringLiteral("59392"));
    mainToolBar_->setIconSize(QSize(16, 16));
    for (int id : mainToolBarIds()) {
        if (id == 0) {
            mainToolBar_->addSeparator();
        } else if (id == CMD_SEARCH_BOX) {
            searchBox_ = new QComboBox(mainToolBar_);
            setResourceId(searchBox_, CMD_SEARCH_BOX);
            searchBox_->setEditable(true);
            searchBox_->setInsertPolicy(QComboBox::NoInsert);
            searchBox_->setFixedWidth(180);
            searchBox_->setMaxVisibleItems(25);
            searchBox_->setToolTip(toQString("请输入用于搜索或定位的关键词"));
            searchBox_->lineEdit()->installEventFilter(this);
            mainToolBar_->addWidget(searchBox_);
        } else {
            mainToolBar_->addAction(actions_[id]);
        }
    }
    // Three buttons carry their text beside the picture.
    for (auto [id, text] : {std::pair{32814, "搜索"}, {32813, "定位"}, {32815, "高级搜索"}}) {
        actions_[id]->setIconText(toQString(text));
        if (QWidget* w = mainToolBar_->widgetForAction(actions_[id]))
            if (auto* b = qobject_cast<QToolButton*>(w))
                b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    commandToolBar_ = addToolBar(QStringLiteral("176"));
    commandToolBar_->setObjectName(QStringLiteral("176"));
    for (int id : commandToolBarIds())
        if (QAction* a = action(id))
            commandToolBar_->addAction(a);
    commandToolBar_->hide();
}

void CMainFrame::buildStatusBar() {
    QStatusBar* bar = statusBar();
    setResourceId(bar, 0xE801);
    for (int i = 1; i < 4; ++i) {
        panes_[i] = new QLabel(bar);
        panes_[i]->setObjectName(QStringLiteral("pane%1").arg(i));
        panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    panes_[1]->setMinimumWidth(160);
    panes_[3]->setMinimumWidth(200);
    bar->addPermanentWidget(panes_[1]);
    bar->addPermanentWidget(panes_[2]);
    bar->addPermanentWidget(panes_[3]);
}

void CMainFrame::setTrayAvailable(bool available) {
    trayAvailable_ = available;
    if (tray_)
        tray_->setVisible(available);
}

void CMainFrame::buildTray() {
    trayAvailable_ = QSystemTrayIcon::isSystemTrayAvailable();
    tray_ = std::make_unique<QSystemTrayIcon>(LoadResIcon(IDI_APPTRAY));
    trayMenu_ = std::make_unique<QMenu>();
    trayMenu_->setTitle(QStringLiteral("APPTASKBAR"));
    for (const MenuEntry& e : trayMenuEntries()) {
        if (e.kind == MenuEntry::Separator)
            trayMenu_->addSeparator();
        else
            trayMenu_->addAction(actions_[e.id]);
    }
    trayMenu_->setDefaultAction(actions_[CMD_TRAY_SHOW]);
    connect(trayMenu_.get(), &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    tray_->setContextMenu(trayMenu_.get());
    tray_->setToolTip(toQString(frametimers::startTrayTip(netName(), persCount(), unitCount())));
    connect(tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The menu's default item answers a double click only.
                if (reason == QSystemTrayIcon::DoubleClick)
                    OnCmdMsg(CMD_TRAY_SHOW);
            });
    if (trayAvailable_)
        tray_->show();
}

void CMainFrame::buildHandlers() {
    handlers_[CMD_TRAY_SHOW] = {[this] { showFromTray(); }, {}};
    handlers_[CMD_TRAY_HIDE] = {[this] {
                                    if (settings_.windowState == 2)
                                        hideToTray();
                                },
                                [this](QAction* a) { a->setEnabled(trayShown()); }};
    handlers_[CMD_TRAY_ABOUT] = {[this] { OnCmdMsg(CMD_APP_ABOUT); }, {}};
    handlers_[CMD_TRAY_EXIT] = {[this] {
                                    OnCmdMsg(CMD_TRAY_SHOW);
                                    settings_.exitRequest = 2;
                                    close();
                                },
                                {}};
    handlers_[CMD_APP_EXIT] = {[this] {
                                   settings_.exitRequest = 1;
                                   close();
                               },
                               {}};
    if (host_.about)
        handlers_[CMD_APP_ABOUT] = {[this] { host_.about(); }, {}};
    if (host_.printSetup)
        handlers_[57606] = {[this] { host_.printSetup(); }, {}};
    if (host_.saveAll)
        handlers_[CMD_FILE_SAVE] = {[this] {
                                        // Its retry question waits for the user: no
                                        // timer may write meanwhile.
                                        auto guard = busy();
                                        host_.saveAll();
                                    },
                                    {}};
    if (host_.changeLocalUser)
        handlers_[CMD_CHANGE_LOCAL_USER] = {[this] { host_.changeLocalUser(); }, {}};
    handlers_[CMD_GOTO_PERS] = {[this] { gotoPage(0); }, {}};
    handlers_[CMD_GOTO_UNIT] = {[this] { gotoPage(1); }, {}};
    handlers_[CMD_GOTO_SMS] = {[this] { gotoPage(2); }, {}};
    handlers_[CMD_SEARCH_BOX] = {[] {}, {}};
    handlers_[CMD_REFRESH] = {[this] {
                                  int page = workspace_->currentIndex();
                                  if (page == 0)
                                      workspace_->persListView()->RefreshCurrentTab();
                                  else if (page == 1)
                                      workspace_->unitListView()->RefreshCurrentTab();
                              },
                              {}};
    handlers_[CMD_TOGGLE_NAVIGATION] = {
        [this] { toggleNavigation(); },
        [this](QAction* a) { a->setChecked(navShown_[workspace_->currentIndex()]); }};
    handlers_[CMD_TOGGLE_DETAILS] = {[this] { toggleDetails(); },
                                     [this](QAction* a) {
                                         int page = workspace_->currentIndex();
                                         a->setEnabled(page != 2);
                                         a->setChecked(page != 2 && detailShown_[page]);
                                     }};
    auto grid = [this]() -> CMyExtGridWnd* {
        int page = workspace_->currentIndex();
        if (page == 0)
            return workspace_->persListView()->grid();
        if (page == 1)
            return workspace_->unitListView()->grid();
        return nullptr;
    };
    handlers_[CMD_SELECT_ALL] = {[grid] {
                                     if (CMyExtGridWnd* g = grid())
                                         g->selectAll();
                                 },
                                 {}};
    handlers_[CMD_SELECT_NONE] = {[grid] {
                                      if (CMyExtGridWnd* g = grid())
                                          g->clearSelection();
                                  },
                                  {}};
    handlers_[CMD_VIEW_TOOLBAR] = {
        [this] { mainToolBar_->setVisible(!mainToolBar_->isVisible()); },
        [this](QAction* a) { a->setChecked(mainToolBar_->isVisible()); }};
    handlers_[CMD_VIEW_STATUSBAR] = {
        [this] { statusBar()->setVisible(!statusBar()->isVisible()); },
        [this](QAction* a) { a->setChecked(statusBar()->isVisible()); }};
    if (cardCommands_)
        for (CCardCommands::Command& c : cardCommands_->commands())
            handlers_[c.id] = {std::move(c.run), std::move(c.update)};
    for (const ThemeSpec& t : themeTable()) {
        int id = t.id;
        handlers_[id] = {[this, id] { applyTheme(id); },
                         [this, id](QAction* a) { a->setChecked(theme_ == id); }};
    }
}

bool CMainFrame::OnCmdMsg(int id) {
    auto it = handlers_.find(id);
    if (it == handlers_.end())
        return false;
    it->second.run();
    return true;
}

void CMainFrame::OnAccelerator(int id) {
    switch (id) {
    case CMD_EDIT_COPY:
    case CMD_EDIT_CUT:
    case CMD_EDIT_PASTE:
    case CMD_EDIT_UNDO: editFocusedControl(id); return;
    case CMD_NEXT_PANE:
    case CMD_PREV_PANE: moveFocusToPane(id == CMD_NEXT_PANE); return;
    default: OnCmdMsg(id); return;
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
            if (id == CMD_EDIT_COPY)
                grid->CopySelectedRows();
            return id == CMD_EDIT_COPY;
        }
    }
    auto apply = [id](auto* edit) {
        switch (id) {
        case CMD_EDIT_COPY: edit->copy(); break;
        case CMD_EDIT_CUT: edit->cut(); break;
        case CMD_EDIT_PASTE: edit->paste(); break;
        default: edit->undo(); break;
        }
        return true;
    };
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return apply(line);
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return apply(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return apply(plain);
    return false;
}

// F6 and Shift+F6 walk the panes of the page shown: navigation, list, details.
void CMainFrame::moveFocusToPane(bool forward) {
    int page = workspace_->currentIndex();
    if (page < 0)
        return;
    std::vector<QWidget*> panes;
    auto add = [&panes](QWidget* w) {
        if (w && w->isVisibleTo(w->window()) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
            panes.push_back(w);
    };
    add(workspace_->navigationPane(page)->currentWidget());
    if (page == 0)
        add(workspace_->persListView()->grid());
    else if (page == 1)
        add(workspace_->unitListView()->grid());
    else
        add(workspace_->smsListView());
    if (page < 2)
        add(workspace_->detailTabs(page));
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
    for (auto& [id, a] : actions_) {
        auto it = handlers_.find(id);
        if (it == handlers_.end()) {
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
    if (workspace_->currentIndex() == page)
        return;
    workspace_->setCurrentIndex(page);
    UpdateStatusBar();
}

void CMainFrame::toggleNavigation() {
    int page = workspace_->currentIndex();
    if (page < 0)
        return;
    CMyExtSplitterWnd* s = workspace_->pageSplitter(page);
    if (navShown_[page])
        s->HideColumn(0);
    else
        s->ShowColumn(1);
    navShown_[page] = !navShown_[page];
}

void CMainFrame::toggleDetails() {
    int page = workspace_->currentIndex();
    if (page < 0 || page > 1)
        return;
    CMyExtSplitterWnd* s = workspace_->listSplitter(page);
    if (detailShown_[page])
        s->HideRow(1);
    else
        s->ShowRow(1);
    detailShown_[page] = !detailShown_[page];
}

void CMainFrame::applyTheme(int id) {
    for (const ThemeSpec& t : themeTable()) {
        if (t.id != id)
            continue;
        theme_ = id;
        if (QStyle* style = QStyleFactory::create(QString::fromLatin1(t.style)))
            QApplication::setStyle(style);
        QApplication::setPalette(themePalette(t));
        installDialogLook();
        return;
    }
}

void CMainFrame::restoreProfile() {
    QSettings s = profile();
    int theme = s.value(QStringLiteral("Theme/Current"), int(CMD_THEME_FIRST)).toInt();
    bool known = false;
    for (const ThemeSpec& t : themeTable())
        known = known || t.id == theme;
    applyTheme(known ? theme : int(CMD_THEME_FIRST));
    savedPlacement_ = restoreGeometry(s.value(QStringLiteral("Frame/Geometry")).toByteArray());
    restoreState(s.value(QStringLiteral("Frame/BarState")).toByteArray());
    commandToolBar_->hide();
}

void CMainFrame::saveProfile() {
    QSettings s = profile();
    s.setValue(QStringLiteral("Theme/Current"), theme_);
    s.setValue(QStringLiteral("Frame/Geometry"), saveGeometry());
    s.setValue(QStringLiteral("Frame/BarState"), saveState());
}

void CMainFrame::armTimers() {
    auto arm = [this](int id, int ms) {
        auto* t = new QTimer(this);
        t->setInterval(ms);
        connect(t, &QTimer::timeout, this, [this, id] { OnTimer(id); });
        timers_[id] = t;
        // The server message pull is armed by its own work when it comes.
        if (id != frametimers::FirstPull && id != frametimers::Pull)
            t->start();
    };
    if (settings_.interval4AutoSave > 0)
        arm(frametimers::AutoSave, settings_.interval4AutoSave * 60000);
    arm(frametimers::FirstPull, 15000);
    arm(frametimers::Pull, 1800000);
    arm(frametimers::Backups, 60000);
    arm(frametimers::Rotation, 900000);
    arm(frametimers::Status, 1000);
}

int CMainFrame::persCount() const {
    return host_.pers ? host_.pers->count() : 0;
}
int CMainFrame::unitCount() const {
    return host_.unit ? host_.unit->count() : 0;
}
std::string CMainFrame::netName() const {
    return host_.ownNetName ? host_.ownNetName() : "";
}

bool CMainFrame::trayShown() const {
    return trayAvailable_ && tray_ && tray_->isVisible();
}

void CMainFrame::balloon(const std::string& text, bool saveFailed) {
    std::string title = frametimers::balloonTitle();
    balloons_.emplace_back(title, text);
    if (trayShown() && tray_->supportsMessages()) {
        tray_->showMessage(toQString(title), toQString(text), QSystemTrayIcon::Information, 10000);
        return;
    }
    // No balloon can show: the status bar keeps the failure, and a store that
    // could not be saved is worth a box the user cannot miss.
    QString line = toQString(text);
    line.replace('\n', ' ');
    statusBar()->showMessage(line);
    if (saveFailed)
        showMessageBox(text, title, msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, this);
}

void CMainFrame::backup(const frametimers::BackupJob& job, const std::string& when, bool isSave) {
    int rc = host_.writeStore ? host_.writeStore(job.path) : -1;
    if (rc < 0)
        balloon(frametimers::failureBalloon(job.failureFormat, when, job.fileName, persCount(),
                                            unitCount()),
                isSave);
}

void CMainFrame::OnTimer(int id) {
    std::string stamp = frametimers::timeStamp(host_.clock());
    std::string when = frametimers::displayTime(stamp);
    switch (id) {
    case frametimers::Status:
        UpdateCommandUI();
        UpdateStatusBar();
        panes_[3]->setText(toQString(frametimers::cardCountsText(persCount(), unitCount())));
        if (tray_)
            tray_->setToolTip(toQString(frametimers::trayTip(netName(), persCount(), unitCount())));
        break;
    case frametimers::AutoSave:
    case frametimers::Backups:
    case frametimers::Rotation: {
        // Never a save inside a save or inside a change of the collections.
        if (isBusy())
            return;
        auto guard = busy();
        if (id == frametimers::AutoSave) {
            backup({host_.storePath, "Velmoran.VD2",
                    "[%s]: 执行自动保存名片时出错[%s]!\n个人名片=%d 单位名片=%d"},
                   when, true);
        } else if (id == frametimers::Backups) {
            for (const frametimers::BackupJob& job : backups_.dueBackups(host_.backupFolder, stamp))
                backup(job, when);
        } else {
            backup(backups_.nextRotation(host_.backupFolder), when);
        }
        break;
    }
    case frametimers::FirstPull:
        if (auto it = timers_.find(id); it != timers_.end())
            it->second->stop();
        break;
    default: break;
    }
}

QString CMainFrame::statusPaneText(int pane) const {
    if (pane == 0)
        return statusBar()->currentMessage();
    return pane > 0 && pane < 4 ? panes_[pane]->text() : QString();
}

void CMainFrame::UpdateStatusBar() {
    int page = workspace_ ? workspace_->currentIndex() : -1;
    std::string counter = "记录: 0/0(0)";
    std::string nav = "未知:?";
    if (page == 0 || page == 1) {
        CCardListView* view = page == 0 ? static_cast<CCardListView*>(workspace_->persListView())
                                        : workspace_->unitListView();
        CMyExtGridWnd* g = view->grid();
        std::vector<int> rows = g->SelectedRows();
        counter =
            frametimers::recordCounterText(rows.empty() ? -1 : rows.front(), g->model()->rowCount(),
                                           static_cast<int>(rows.size()));
        std::string path;
        if (QTreeWidget* tree = workspace_->cardTree(page, view->navigationMode)) {
            std::vector<std::string> items;
            for (QTreeWidgetItem* item = tree->currentItem(); item; item = item->parent())
                items.push_back(fromQString(item->text(0)));
            path = frametimers::dottedPath(items);
        }
        nav = frametimers::navigationText(view->navigationMode, path);
    } else if (page == 2) {
        counter = frametimers::recordCounterText(-1, 0, 0);
        QTreeWidgetItem* item = workspace_->smsFolderTree()->currentItem();
        nav = "文件夹:" + (item ? fromQString(item->text(0)) : std::string());
    }
    panes_[1]->setText(toQString(counter));
    panes_[2]->setText(toQString(nav));
}

void CMainFrame::hideToTray() {
    if (!trayShown()) {
        // Without a notification area a hidden window could not come back.
        showMinimized();
        return;
    }
    settings_.windowState = 1;
    hide();
}

void CMainFrame::showFromTray() {
    settings_.windowState = 2;
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && trayShown()) {
        settings_.windowState = 1;
        QTimer::singleShot(0, this, [this] { hide(); });
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (searchBox_ && watched == searchBox_->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            OnCmdMsg(32814);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::closeRule() {
    auto confirm = [this] {
        if (!settings_.ifPromptOnExit)
            return true;
        if (host_.confirmExit)
            return host_.confirmExit();
        return showMessageBox("您确认要退出[Velmoran]吗?",
                              "谢谢使用[Velmoran]:", msgbox::Icon::Question,
                              msgbox::Buttons::OkCancel, msgbox::IdOk, this) == msgbox::IdOk;
    };
    if (forceExit_)
        return true;
    if (settings_.exitRequest == 1 || settings_.exitRequest == 2) {
        settings_.exitRequest = 0;
        return confirm();
    }
    switch (settings_.operateOnClose) {
    case 2: hideToTray(); return false;
    case 1: return confirm();
    default: break;
    }
    int answer = showMessageBox(
        "为方便使用,以后执行本操作时,系统将直接执行以下一项功能,请选择?(Y/N):\n1-最小化功能(Y).\n2-"
        "退出系统(N).",
        "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdYes, this);
    if (answer == msgbox::IdYes) {
        settings_.operateOnClose = 2;
        hideToTray();
        return false;
    }
    settings_.operateOnClose = 1;
    return confirm();
}

void CMainFrame::writeSearchHistory() {
    settings_.findTextList.clear();
    for (int i = 0; i < searchBox_->count() && i < 50; ++i)
        settings_.findTextList.push_back(fromQString(searchBox_->itemText(i)));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!closeRule()) {
        event->ignore();
        return;
    }
    writeSearchHistory();
    if (host_.beforeClose)
        host_.beforeClose();
    saveProfile();
    for (auto& [id, timer] : timers_)
        timer->stop();
    if (tray_)
        tray_->hide();
    event->accept();
}

void CMainFrame::closeForShutdown() {
    forceExit_ = true;
    close();
}
