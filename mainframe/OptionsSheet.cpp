/*
 * Builds the three-page options sheet and each page's data exchange. Each page keeps its settings
 * in plain members: LoadControls copies them into the widgets, SaveControls reads them back and
 * may refuse, and RestoreDefaults resets the members, after which the page's defaults button calls
 * LoadControls. The sheet loads a page the first time it is shown while the sheet is visible. On
 * OK it saves only loaded pages and stops at the first refusal, with that page in front and the
 * refused field focused. Members of pages never shown keep what the caller set.
 */
#include "mainframe/OptionsSheet.h"

#include "Pallix/src/GbkText.h"
#include "edit/EditCommon.h"
#include "mainframe/ShellDialogsResource.h"
#include "platform/ShellIntegration.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QCheckBox* check(QWidget* parent, int id, const char* text) {
    auto* box = new QCheckBox(toQString(text), parent);
    setResourceId(box, id);
    return box;
}

QRadioButton* radio(QWidget* parent, int id, const char* text) {
    auto* button = new QRadioButton(toQString(text), parent);
    setResourceId(button, id);
    return button;
}

// The page's "恢复缺省值" at its top right.
QHBoxLayout* defaultsRow(COptionsPage* page) {
    // The button resets the members and reloads the widgets at once; nothing reaches the caller
    // until the sheet's OK saves the page.
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* button = new QPushButton(toQString("恢复缺省值"), page);
    setResourceId(button, IDC_OPT_DEFAULTS);
    QObject::connect(button, &QPushButton::clicked, page, [page] {
        page->RestoreDefaults();
        page->LoadControls();
    });
    row->addWidget(button);
    return row;
}

// The framework's refusal of a field, then the focus back on it.
bool refuse(QLineEdit* edit, const std::string& text) {
    // Always returns false, so a caller can return its result as its own refusal.
    showMessageBox(text, "Velmoran", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, edit->window());
    // The sheet puts its page in front and the focus here.
    edit->setProperty("refused", true);
    return false;
}

// An unsigned number in lo..hi from an edit, or a refusal. Read as the
// dialogs' data exchange reads one: blanks and tabs around it, a "+" before
// it; a number too long to hold is out of range, not "no number"; a text
// that reads as 0 without starting with "0" ("+0", "+") is no number.
bool readUnsigned(QLineEdit* edit, unsigned lo, unsigned hi, unsigned& out) {
    QString text = edit->text();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!text.isEmpty() && blank(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    // At most one leading plus is taken. A minus, an inner blank or any other character makes the
    // text no number; a lone "+" has no digits and is no number too.
    const qsizetype sign = text.startsWith(u'+') ? 1 : 0;
    const bool digits =
        sign < text.size() && std::all_of(text.begin() + sign, text.end(),
                                          [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool fits = false;
    // toULongLong clears fits on overflow, so for example twenty 9s take the range message below
    // instead of the no-number one.
    const qulonglong value = digits ? text.mid(sign).toULongLong(&fits) : 0;
    // For example, "+0" gives 0 without a leading "0" and is refused as no number, while "0" or
    // "007" pass here and are judged by range.
    if (!digits || (fits && value == 0 && !text.startsWith(u'0')))
        return refuse(edit, "请输入一个整数.");
    // The range is checked on the 64-bit value before narrowing, so a value above hi cannot wrap
    // back into range.
    if (!fits || value < lo || value > hi)
        return refuse(edit, gbk::format("请输入一个介于%u和%u之间的整数.", lo, hi));
    out = static_cast<unsigned>(value);
    return true;
}

} // namespace

// ---- 启动和关闭 ----

CPageOptionsGeneral::CPageOptionsGeneral(QWidget* parent) : COptionsPage(parent) {
    setResourceId(this, IDD_OPTIONS_GENERAL);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(defaultsRow(this));

    // m_checks follows the member order of LoadControls and SaveControls, not the layout: 0
    // autostart, 1 desktop, 2 browser, 3 taskbar (quick launch), 4 remember, 5 prompt on exit, 6
    // VMX.
    m_checks[0] = check(this, IDC_OPT_AUTOSTART, "Windows启动时自动启动");
    m_checks[4] = check(this, IDC_OPT_REMEMBER, "自动记忆本地用户名");
    // Disabled boxes are still loaded and saved, so their stored values pass through unchanged
    // unless the defaults change them.
    m_checks[4]->setEnabled(false);
    m_checks[5] = check(this, IDC_OPT_PROMPT_EXIT, "退出系统时进行提示");
    layout->addWidget(m_checks[0]);
    layout->addWidget(m_checks[4]);
    layout->addWidget(m_checks[5]);

    auto* shortcuts = new QGroupBox(toQString("启动时创建快捷方式:"), this);
    auto* grid = new QGridLayout(shortcuts);
    m_checks[1] = check(shortcuts, IDC_OPT_DESKTOP, "在桌面上创建");
    m_checks[3] = check(shortcuts, IDC_OPT_TASKBAR, "在任务条创建");
    m_checks[2] = check(shortcuts, IDC_OPT_BROWSER, "在IE中创建");
    // No browser here takes a toolbar button from a program: the switch is kept
    // for the settings file and does nothing.
    m_checks[2]->setEnabled(false);
    m_checks[6] = check(shortcuts, IDC_OPT_VMX, "注册VMX文件类型");
    grid->addWidget(m_checks[1], 0, 0);
    grid->addWidget(m_checks[3], 0, 1);
    grid->addWidget(m_checks[2], 1, 0);
    grid->addWidget(m_checks[6], 1, 1);
    auto* remove = new QPushButton(toQString("删除快捷方式"), shortcuts);
    setResourceId(remove, IDC_OPT_REMOVE_SHORTCUTS);
    grid->addWidget(remove, 2, 1, Qt::AlignRight);
    connect(remove, &QPushButton::clicked, this, &CPageOptionsGeneral::removeShortcuts);
    layout->addWidget(shortcuts);

    auto* close = new QGroupBox(toQString("执行主窗口系统关闭菜单时进行如下操作:"), this);
    auto* closeLayout = new QVBoxLayout(close);
    m_ask = radio(close, IDC_OPT_CLOSE_ASK, "提示窗口最小化或退出系统");
    m_minimise = radio(close, IDC_OPT_CLOSE_MINIMISE, "窗口最小化");
    m_exit = radio(close, IDC_OPT_CLOSE_EXIT, "退出系统");
    closeLayout->addWidget(m_ask);
    closeLayout->addWidget(m_minimise);
    closeLayout->addWidget(m_exit);
    layout->addWidget(close);
    layout->addStretch();

    // Each removal reports a shell::Outcome, and removeShortcuts turns that outcome into a
    // message.
    removeDesktop = [] { return shell::RemoveDesktopShortcut("Velmoran"); };
    removeQuickLaunch = [] { return shell::RemoveQuickLaunchShortcut("Velmoran"); };
    removeBrowserButton = [] { return shell::RemoveBrowserButton(); };
}

void CPageOptionsGeneral::LoadControls() {
    const int* members[7] = {&m_autoStart,    &m_desktopShortcut, &m_browserButton, &m_quickLaunch,
                             &m_rememberName, &m_promptOnExit,    &m_registerVmx};
    // members[i] pairs with m_checks[i], and any nonzero value checks the box. A close action of 1
    // checks exit, 2 checks minimise, and any other value checks ask.
    for (int i = 0; i < 7; ++i)
        m_checks[i]->setChecked(*members[i] != 0);
    (m_closeAction == 1 ? m_exit : m_closeAction == 2 ? m_minimise : m_ask)->setChecked(true);
}

bool CPageOptionsGeneral::SaveControls() {
    int* members[7] = {&m_autoStart,    &m_desktopShortcut, &m_browserButton, &m_quickLaunch,
                       &m_rememberName, &m_promptOnExit,    &m_registerVmx};
    for (int i = 0; i < 7; ++i)
        *members[i] = m_checks[i]->isChecked() ? 1 : 0;
    // Stores 2 for minimise, 1 for exit and 0 for ask, the same codes LoadControls reads.
    m_closeAction = m_minimise->isChecked() ? 2 : m_exit->isChecked() ? 1 : 0;
    return true;
}

void CPageOptionsGeneral::RestoreDefaults() {
    // Every switch defaults to on, the disabled ones included, and the close action defaults to
    // asking.
    m_autoStart = m_desktopShortcut = m_browserButton = m_quickLaunch = 1;
    m_rememberName = m_promptOnExit = m_registerVmx = 1;
    m_closeAction = 0;
}

// Runs all three removals in order, each followed by its own message box, whether or not an
// earlier one failed.
void CPageOptionsGeneral::removeShortcuts() {
    struct Removal {
        const std::function<shell::Outcome()>& run;
        const char* failed;
        const char* done;
    } removals[] = {
        {removeDesktop, "删除桌面上快捷方式失败!", "删除桌面上快捷方式成功!"},
        {removeQuickLaunch, "删除任务条快捷方式失败!", "删除任务条快捷方式成功!"},
        {removeBrowserButton, "删除IE中快捷方式失败!", "删除IE中快捷方式成功!"},
    };
    for (const Removal& r : removals) {
        // An empty function counts as a failure, just like any outcome other than Ok.
        const bool ok = r.run && r.run() == shell::Outcome::Ok;
        showMessageBox(ok ? r.done : r.failed, "提示",
                       ok ? msgbox::Icon::Warning : msgbox::Icon::Critical, msgbox::Buttons::Ok, 0,
                       this);
    }
}

// ---- 名片参数 ----

CPageOptionsCardinfo::CPageOptionsCardinfo(QWidget* parent) : COptionsPage(parent) {
    setResourceId(this, IDD_OPTIONS_CARDINFO);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(defaultsRow(this));

    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(new QLabel(toQString("名片状态由新增变为普通时间(天):"), this));
    m_daysEdit = new QLineEdit(this);
    setResourceId(m_daysEdit, IDC_OPT_DAYS);
    // The days field cannot be typed in, so its text comes only from LoadControls; SaveControls
    // still reads and checks it.
    m_daysEdit->setReadOnly(true);
    m_daysEdit->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    m_daysEdit->setMaximumWidth(60);
    daysRow->addWidget(m_daysEdit);
    daysRow->addStretch();
    layout->addLayout(daysRow);

    auto* save = new QGroupBox(toQString("名片自动保存参数:"), this);
    auto* saveLayout = new QVBoxLayout(save);
    auto* minutesRow = new QHBoxLayout;
    minutesRow->addWidget(new QLabel(toQString("间隔时间(分):"), save));
    m_minutesEdit = new QLineEdit(save);
    setResourceId(m_minutesEdit, IDC_OPT_MINUTES);
    m_minutesEdit->setMaximumWidth(60);
    minutesRow->addWidget(m_minutesEdit);
    minutesRow->addStretch();
    saveLayout->addLayout(minutesRow);
    m_notice = check(save, IDC_OPT_BACKUP_NOTICE, "允许右下角弹出系统智能备份提示框");
    saveLayout->addWidget(m_notice);
    layout->addWidget(save);

    auto* folders = new QGroupBox(toQString("文件夹参数:"), this);
    auto* foldersLayout = new QVBoxLayout(folders);
    m_sub = check(folders, IDC_OPT_SUBFOLDERS, "显示所有子文件夹中名片");
    foldersLayout->addWidget(m_sub);
    layout->addWidget(folders);

    auto* columns = new QGroupBox(toQString("名片列显示次序及格式保存位置:"), this);
    auto* columnsLayout = new QHBoxLayout(columns);
    m_profile = radio(columns, IDC_OPT_COLUMNS_PROFILE, "注册表");
    m_file = radio(columns, IDC_OPT_COLUMNS_FILE, "文件");
    // Both place choices are disabled, so the stored choice is only shown and then saved back
    // unchanged.
    m_profile->setEnabled(false);
    m_file->setEnabled(false);
    columnsLayout->addWidget(m_profile);
    columnsLayout->addWidget(m_file);
    columnsLayout->addStretch();
    layout->addWidget(columns);
    layout->addStretch();
}

void CPageOptionsCardinfo::LoadControls() {
    // Stored days outside the page's range (an old or hand-edited file) show
    // as the nearest allowed value: the read-only field could not be mended
    // by the user and OK would be refused forever. Minutes show as stored and
    // OK refuses them until the user mends them.
    m_days = std::clamp(m_days, 1u, 30u);
    m_daysEdit->setText(QString::number(m_days));
    m_minutesEdit->setText(QString::number(m_minutes));
    m_notice->setChecked(m_backupNotice != 0);
    m_sub->setChecked(m_subfolders != 0);
    (m_columnsPlace == 1 ? m_file : m_profile)->setChecked(true);
}

bool CPageOptionsCardinfo::SaveControls() {
    unsigned days = 0, minutes = 0;
    // Days are checked first, and no member changes before both pass. For example, minutes of 0 or
    // 2000 are refused with the 1..1440 range, and the stored days stay as they were.
    if (!readUnsigned(m_daysEdit, 1, 30, days) || !readUnsigned(m_minutesEdit, 1, 1440, minutes))
        return false;
    m_days = days;
    m_minutes = minutes;
    m_backupNotice = m_notice->isChecked() ? 1 : 0;
    m_subfolders = m_sub->isChecked() ? 1 : 0;
    m_columnsPlace = m_file->isChecked() ? 1 : 0;
    return true;
}

void CPageOptionsCardinfo::RestoreDefaults() {
    m_days = 3;
    m_minutes = 15;
    m_backupNotice = 1;
    m_subfolders = 0;
    m_columnsPlace = 0;
}

// ---- 自定义分类设置 ----

CPageOptionsClassinfo::CPageOptionsClassinfo(QWidget* parent) : COptionsPage(parent) {
    setResourceId(this, IDD_OPTIONS_CLASSINFO);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(defaultsRow(this));
    // Builds one box of three labelled edits and stores them through the given array, which is how
    // m_pers and m_unit are filled.
    auto group = [this, layout](const char* title, QLineEdit** edits, const int* ids) {
        auto* box = new QGroupBox(toQString(title), this);
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < 3; ++i) {
            grid->addWidget(new QLabel(toQString(gbk::format("自定义分类%d:", i + 1)), box), i, 0);
            edits[i] = new QLineEdit(box);
            setResourceId(edits[i], ids[i]);
            // A name is kept in bytes: typing stops at 24 GBK bytes, and a
            // longer name the settings bring shows whole until OK refuses it.
            limitGbkBytes(edits[i], kMaxBytes);
            grid->addWidget(edits[i], i, 1);
        }
        layout->addWidget(box);
    };
    group("个人名片:", m_pers, IDC_OPT_PERS_CLASS);
    group("单位名片:", m_unit, IDC_OPT_UNIT_CLASS);
    layout->addStretch();
}

void CPageOptionsClassinfo::LoadControls() {
    for (int i = 0; i < 3; ++i) {
        m_pers[i]->setText(toQString(m_persClass[i]));
        m_unit[i]->setText(toQString(m_unitClass[i]));
    }
}

bool CPageOptionsClassinfo::SaveControls() {
    // Names are read into locals and checked first, so a refusal of any field changes no member.
    // With two bytes per Chinese character, twelve characters make 24 bytes and pass, while
    // thirteen make 26 and are refused. Each row checks the personal field before the company one.
    std::string pers[3], unit[3];
    for (int i = 0; i < 3; ++i) {
        pers[i] = fromQString(m_pers[i]->text());
        unit[i] = fromQString(m_unit[i]->text());
        // The settings file keeps at most 24 bytes of a name.
        for (auto [text, edit] : {std::pair{&pers[i], m_pers[i]}, {&unit[i], m_unit[i]}})
            if (text->size() > static_cast<size_t>(kMaxBytes))
                return refuse(edit, gbk::format("请输入不超过%d个字符(汉字算两个).", kMaxBytes));
    }
    for (int i = 0; i < 3; ++i) {
        m_persClass[i] = pers[i];
        m_unitClass[i] = unit[i];
    }
    return true;
}

// Both groups default to the names 自定义分类1 to 自定义分类3.
void CPageOptionsClassinfo::RestoreDefaults() {
    for (int i = 0; i < 3; ++i)
        m_persClass[i] = m_unitClass[i] = gbk::format("自定义分类%d", i + 1);
}

// ---- the sheet ----

CSheetOptions::CSheetOptions(const std::string& caption, QWidget* parent, int firstPage)
    : QDialog(parent), m_firstPage(firstPage) {
    setResourceId(this, IDD_OPTIONS_SHEET);
    setWindowTitle(toQString(caption));
    m_tabs = new QTabWidget(this);
    // The tab order fixes the page indexes that firstPage and accept refer to: 0 general, 1 cards,
    // 2 categories.
    m_tabs->addTab(&m_pageGeneral, toQString("启动和关闭"));
    m_tabs->addTab(&m_pageCardinfo, toQString("名片参数"));
    m_tabs->addTab(&m_pageClassinfo, toQString("自定义分类设置"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // Help is turned off. OK goes through accept below, so the shown pages are saved before the
    // dialog closes.
    const SheetButtons buttons = addSheetButtonRow(this, layout);
    buttons.help->setEnabled(false);
    connect(buttons.ok, &QPushButton::clicked, this, &CSheetOptions::accept);
    // A page is loaded when its tab first comes to the front.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CSheetOptions::pageShown);
}

void CSheetOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Switching to firstPage fires currentChanged, which loads that page. When no switch happens,
    // because the page is already current or firstPage is out of range, the current page is loaded
    // directly. pageShown needs the sheet visible, so the tab changes made while building load
    // nothing.
    if (m_tabs->currentIndex() != m_firstPage && m_firstPage >= 0 && m_firstPage < m_tabs->count())
        m_tabs->setCurrentIndex(m_firstPage);
    else
        pageShown(m_tabs->currentIndex());
}

void CSheetOptions::pageShown(int index) {
    auto* page = qobject_cast<COptionsPage*>(m_tabs->widget(index));
    // m_shown makes each page load only once, so returning to a tab keeps the user's unsaved
    // edits.
    if (!page || page->m_shown || !isVisible())
        return;
    page->m_shown = true;
    page->LoadControls();
}

void CSheetOptions::accept() {
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto* page = qobject_cast<COptionsPage*>(m_tabs->widget(i));
        // Pages never shown are skipped. On a refusal, the pages before it have already written
        // their members, the failing page comes to front, and the dialog stays open.
        if (page->m_shown && !page->SaveControls()) {
            m_tabs->setCurrentIndex(i);
            for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
                if (edit->property("refused").toBool()) {
                    edit->setProperty("refused", false);
                    edit->setFocus();
                    edit->selectAll();
                }
            }
            return;
        }
    }
    // Reached only when every shown page saved without a refusal.
    QDialog::accept();
}
