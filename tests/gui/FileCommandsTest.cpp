// The File, Settings and Help commands through the frame's table, the shell
// integration at start-up and the hand-over of "-va FILE".
#include "mainframe/FileCommands.h"
#include "Pallix/src/GbkText.h"
#include "app/MainApp.h"
#include "data/CardFileHeader.h"
#include "data/PersCard.h"
#include "data/SettingsStore.h"
#include "data/StoreKeys.h"
#include "lists/CardListView.h"
#include "mainframe/FrameHost.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/OptionsSheet.h"
#include "mainframe/ShellDialogsResource.h"
#include "platform/ProgramLauncher.h"
#include "platform/ShellIntegration.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/CommandIds.h"
#include "tests/gui/CardSourceFixture.h"
#include "tests/gui/DialogStep.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/RecordingPaintDevice.h"
#include "tests/gui/TriggerAction.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.settings.Interval4AutoSave = settings.interval4AutoSave = 15;
        store.settings.IfAutoStart = 1;
        store.settings.Interval4CardStatusNew2Old = 3;
        store.settings.From4CardColumnInfo = 1;
        for (int i = 0; i < 3; ++i)
            store.settings.PersMyClass[i] = store.settings.UnitMyClass[i] =
                "类" + std::to_string(i);
        FrameHost host;
        host.pers = &pers;
        host.unit = &unit;
        host.clock = [] { return std::time_t(1301616000); };
        host.writeStore = [this](const fs::path& p) {
            written.push_back(p);
            return writeResult;
        };
        host.files.settings = &store;
        host.files.dataFolder = dir.path();
        host.files.backupFolder = dir / "backup";
        host.files.shellTarget = {dir / "velmoran", dir.path()};
        host.files.startProgram = [this](const fs::path& p) {
            started.push_back(p);
            return launcher::startProgram(p);
        };
        frame = std::make_unique<CMainFrame>(settings, std::move(host));
    }
    fs::path autostartEntry() const {
        return fs::path(qEnvironmentVariable("XDG_CONFIG_HOME").toStdString()) / "autostart" /
               "Velmoran.desktop";
    }

    TempDir dir;
    VectorRecordSource pers, unit{50};
    CSettingsStore store;
    FrameSettings settings;
    std::unique_ptr<CMainFrame> frame;
    std::vector<fs::path> written;
    std::vector<fs::path> started;
    int writeResult = 4096;
};

TEST_F(FileCommandsTest, SystemOptionsApplyOnOkEvenWithoutChanges) {
    ModalScript script;
    script.on(IDD_OPTIONS_SHEET, [](QWidget* w) {
        auto* sheet = static_cast<CSheetOptions*>(w);
        sheet->tabs()->setCurrentIndex(1);
        findByResourceId<QLineEdit>(sheet, IDC_OPT_MINUTES)->setText("30");
        sheet->tabs()->setCurrentIndex(2);
        // Ids repeat from page to page: each field is looked for in its page.
        QWidget* page = &sheet->m_pageClassinfo;
        findByResourceId<QLineEdit>(page, IDC_OPT_PERS_CLASS[1])->setText("   ");
        findByResourceId<QLineEdit>(page, IDC_OPT_UNIT_CLASS[0])->setText(toQString(" 伙伴 "));
        sheet->accept();
    });
    ASSERT_TRUE(triggerAction(*frame, ID_SYSTEM_OPTIONS));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(store.settings.Interval4AutoSave, 30);
    EXPECT_EQ(settings.interval4AutoSave, 30);
    EXPECT_TRUE(frame->timerActive(111));
    EXPECT_EQ(frame->timerInterval(111), 30 * 60000);
    EXPECT_EQ(store.settings.PersMyClass[1], "自定义分类2");
    EXPECT_EQ(store.settings.UnitMyClass[0], "伙伴");
    EXPECT_EQ(store.settings.From4CardColumnInfo, 1) << "shown and returned as it was";
    EXPECT_TRUE(fs::exists(autostartEntry()));

    // Autostart off: the entry goes; off again with nothing to remove is
    // no failure.
    store.settings.IfAutoStart = 0;
    ModalScript ok;
    ok.on(IDD_OPTIONS_SHEET, [](QWidget* w) { static_cast<CSheetOptions*>(w)->accept(); });
    triggerAction(*frame, ID_SYSTEM_OPTIONS);
    EXPECT_FALSE(fs::exists(autostartEntry()));
    ScriptedMessageBoxes boxes;
    ModalScript again;
    again.on(IDD_OPTIONS_SHEET, [](QWidget* w) { static_cast<CSheetOptions*>(w)->accept(); });
    triggerAction(*frame, ID_SYSTEM_OPTIONS);
    EXPECT_TRUE(again.finished());
    EXPECT_TRUE(boxes.calls().empty());
}

// Stored days outside their range load as the nearest allowed value, so OK is
// not refused over a field the user cannot change; stored minutes show as
// stored and are refused at OK until the user mends them.
TEST_F(FileCommandsTest, OutOfRangeStoredDaysAreClampedAndMinutesRefused) {
    store.settings.Interval4CardStatusNew2Old = 45;
    store.settings.IfAutoStart = 0;
    settings.interval4AutoSave = 5000;
    ScriptedMessageBoxes boxes;
    ModalScript script;
    QString days, minutes;
    bool refused = false;
    script.on(IDD_OPTIONS_SHEET, [&](QWidget* w) {
        auto* sheet = static_cast<CSheetOptions*>(w);
        sheet->tabs()->setCurrentIndex(1);
        // Ids repeat from page to page: each field is looked for in its page.
        QWidget* page = &sheet->m_pageCardinfo;
        days = findByResourceId<QLineEdit>(page, IDC_OPT_DAYS)->text();
        minutes = findByResourceId<QLineEdit>(page, IDC_OPT_MINUTES)->text();
        sheet->accept();
        refused = sheet->isVisible() && boxes.calls().size() == 1;
        findByResourceId<QLineEdit>(page, IDC_OPT_MINUTES)->setText("1440");
        sheet->accept();
    });
    triggerAction(*frame, ID_SYSTEM_OPTIONS);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(days, "30");
    EXPECT_EQ(minutes, "5000");
    EXPECT_TRUE(refused);
    EXPECT_EQ(store.settings.Interval4CardStatusNew2Old, 30);
    EXPECT_EQ(store.settings.Interval4AutoSave, 1440);
}

TEST_F(FileCommandsTest, CancelChangesNothing) {
    ModalScript script;
    script.on(IDD_OPTIONS_SHEET, [](QWidget* w) {
        auto* sheet = static_cast<CSheetOptions*>(w);
        sheet->tabs()->setCurrentIndex(1);
        findByResourceId<QLineEdit>(sheet, IDC_OPT_MINUTES)->setText("0");
        sheet->reject();
    });
    triggerAction(*frame, ID_SYSTEM_OPTIONS);
    EXPECT_EQ(store.settings.Interval4AutoSave, 15);
    EXPECT_FALSE(fs::exists(autostartEntry()));
}

// The option lists open with no list chosen, even once the focus is on the
// list view: an empty item box and the seven action buttons off until the
// user clicks a list.
TEST_F(FileCommandsTest, OptionListsOpenWithNoListChosen) {
    store.list(VL::MsgType).items = {"电话", "面谈"};
    const int actions[] = {IDC_OL_SAVE, IDC_OL_ADD, IDC_OL_DELETE,  IDC_OL_MODIFY,
                           IDC_OL_DOWN, IDC_OL_UP,  IDC_OL_DEFAULTS};
    auto enabled = [&](QWidget* d) {
        std::vector<int> on;
        for (int id : actions)
            if (findByResourceId<QPushButton>(d, id)->isEnabled())
                on.push_back(id);
        return on;
    };
    ModalScript script;
    script.on(IDD_OPTION_LISTS, [&](QWidget* d) {
        auto* lists = findByResourceId<QListWidget>(d, IDC_OL_LISTS);
        auto* items = findByResourceId<QListWidget>(d, IDC_OL_ITEMS);
        EXPECT_TRUE(QTest::qWaitFor([&] { return lists->hasFocus(); }, 2000));
        QApplication::processEvents();
        EXPECT_TRUE(lists->selectedItems().isEmpty());
        EXPECT_EQ(items->count(), 0);
        EXPECT_EQ(enabled(d), std::vector<int>{});

        QTest::mouseClick(lists->viewport(), Qt::LeftButton, {},
                          lists->visualItemRect(lists->item(0)).center());
        EXPECT_EQ(items->count(), 2);
        EXPECT_EQ(enabled(d), (std::vector<int>{IDC_OL_ADD, IDC_OL_DELETE, IDC_OL_MODIFY,
                                                IDC_OL_DOWN, IDC_OL_UP, IDC_OL_DEFAULTS}));
        static_cast<QDialog*>(d)->reject();
    });
    ASSERT_TRUE(triggerAction(*frame, ID_OPTION_LISTS));
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(script.unexpected().empty());
}

TEST_F(FileCommandsTest, BackupReportsItsFileOrItsFailure) {
    ScriptedMessageBoxes boxes;
    triggerAction(*frame, ID_BACKUP_ALL);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].parent_path(), dir / "backup");
    std::tm tm{};
    const std::time_t t = 1301616000;
    localtime_r(&t, &tm);
    char name[64];
    std::strftime(name, sizeof name, "Velmoran_%y%m%d_%H%M%S.VD2", &tm);
    EXPECT_EQ(written[0].filename().string(), name);
    writeResult = -1401;
    triggerAction(*frame, ID_BACKUP_ALL);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text.rfind("备份所有个人/单位名片成功!\n[", 0), 0u);
    // The success is a plain box: its caption and OK, no icon.
    EXPECT_EQ(boxes.calls()[0].caption, "提示");
    EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::None);
    EXPECT_EQ(boxes.calls()[0].buttons, msgbox::Buttons::Ok);
    EXPECT_EQ(boxes.calls()[1].text, "备份名片失败[-1401]!");
    EXPECT_EQ(boxes.calls()[1].icon, msgbox::Icon::Critical);
}

// The keys the menu shows beside 帮助主题 and 打印 run them from the list:
// F1 asks for the help file, Ctrl+P opens the print preview.
TEST_F(FileCommandsTest, F1AndCtrlPRunTheirMenuItems) {
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QWidget* grid = frame->workspace()->persListView()->grid();
    grid->setFocus();
    ScriptedMessageBoxes boxes;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "帮助文件不存在!\n[" + dir.path().string() + "/Velmoran.CHM]");
    DialogStep<QPrintPreviewDialog> look([](QPrintPreviewDialog* preview) { preview->reject(); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(look.acted());
    EXPECT_EQ(boxes.calls().size(), 1u);
}

TEST_F(FileCommandsTest, MissingHelpAndToolsSayWhatIsMissing) {
    ScriptedMessageBoxes boxes;
    triggerAction(*frame, ID_HELP_TOPICS);
    triggerAction(*frame, ID_TOOL_TAX_CALCULATOR);
    writeWholeFile(dir / "PasswordViewer", "not a program");
    ::chmod((dir / "PasswordViewer").c_str(), 0644);
    triggerAction(*frame, ID_TOOL_PASSWORD_VIEWER);
    triggerAction(*frame, ID_PERS_FOLDER_SETTINGS);
    const std::string folder = dir.path().string();
    ASSERT_EQ(boxes.calls().size(), 4u);
    EXPECT_EQ(boxes.calls()[0].text, "帮助文件不存在!\n[" + folder + "/Velmoran.CHM]");
    EXPECT_EQ(boxes.calls()[1].text, "文件[" + folder + "/TaxCalculator]不存在!");
    EXPECT_EQ(boxes.calls()[1].caption, "错误");
    EXPECT_EQ(boxes.calls()[2].text, "文件[" + folder + "/PasswordViewer]拒绝访问!");
    EXPECT_EQ(boxes.calls()[3].text, "该功能已升级,请在文件夹窗口中,使用鼠标右键菜单进行设置!");
    EXPECT_EQ(CFileCommands::toolFailureText(11, "x"), "文件[x]格式不对!");
    EXPECT_EQ(CFileCommands::toolFailureText(3, "x"), "目录[x]不存在!");
    EXPECT_EQ(CFileCommands::toolFailureText(33, "x"), "");
}

TEST_F(FileCommandsTest, FileAndHelpCommandsAreEnabled) {
    frame->UpdateCommandUI();
    for (int id : {ID_BACKUP_ALL, ID_RESTORE_ALL, ID_OPTION_LISTS, ID_SYSTEM_OPTIONS,
                   ID_HELP_TOPICS, ID_TOOL_PASSWORD_VIEWER})
        if (QAction* a = frame->action(id)) {
            EXPECT_TRUE(a->isEnabled()) << id;
        }
}

// A long list is laid out under a progress with Cancel, and its preview pages
// are painted under another. The user who cancels the first gets no preview;
// the one who cancels the second sees the preview close, with nothing printed.
TEST_F(FileCommandsTest, CancellingTheProgressOfALongPrintLeavesNoPrintout) {
    for (int i = 0; i < 12000; ++i) {
        std::map<int, std::string> fields;
        for (int f = 0; f < 20; ++f)
            fields[f] = gbk::format("名片%d 字段%d", i, f);
        pers.add(std::move(fields));
    }
    CMainWorkspaceWnd* ws = frame->workspace();
    ws->setCurrentIndex(0);
    ws->persListView()->RefreshList(1);
    QApplication::processEvents();
    ASSERT_EQ(ws->persListView()->grid()->model()->rowCount(), 12000);

    const struct {
        const char* stage; // the progress the user cancels
        bool previewOpens; // the pages are painted for a preview being opened
        // Escape that reaches the progress while another window is active,
        // which the dialog's own key handler takes, in place of 取消.
        bool escape;
    } cases[] = {{"正在排版打印的列表...", false, false},
                 {"正在打印列表...", true, false},
                 {"正在排版打印的列表...", false, true}};
    QWidget other;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + (c.escape ? " Escape" : ""));
        ScriptedMessageBoxes boxes;
        // The user waits for the progress to show and presses its Cancel. A
        // timer plays that part: it fires inside the progress's own updates.
        bool cancelled = false, sawPreview = false, previewStayed = false;
        QString cancelText;
        QElapsedTimer previewShown;
        QTimer user;
        user.setInterval(5);
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal)) {
                if (!sawPreview)
                    previewShown.start();
                sawPreview = true;
                // A preview left open after its pages were cancelled.
                if (previewShown.elapsed() > 3000) {
                    previewStayed = true;
                    preview->reject();
                }
                return;
            }
            if (cancelled || !modal || modal->objectName() != "printProgress" ||
                !modal->isVisible())
                return;
            auto* label = modal->findChild<QLabel*>();
            if (!label || label->text() != toQString(c.stage))
                return;
            if (c.escape) {
                other.show();
                other.activateWindow();
                QApplication::processEvents();
                if (QApplication::activeWindow() == modal)
                    return;
                cancelled = true;
                cancelText = toQString("取消");
                QTest::keyClick(modal, Qt::Key_Escape);
                return;
            }
            cancelled = true;
            if (auto* cancel = modal->findChild<QPushButton*>()) {
                cancelText = cancel->text();
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        user.start();
        ASSERT_TRUE(triggerAction(*frame, ID_FILE_PRINT));
        EXPECT_TRUE(
            QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
        user.stop();
        EXPECT_TRUE(cancelled) << "the work ended before its progress showed";
        EXPECT_EQ(toQString("取消"), cancelText);
        if (!c.previewOpens) {
            EXPECT_FALSE(sawPreview);
        }
        EXPECT_FALSE(previewStayed);
        EXPECT_TRUE(boxes.calls().empty());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// A personal card of 60 mobile numbers: its cell is longer than the part
// the list shows, and the print command's preview holds every number.
TEST_F(FileCommandsTest, ThePrintoutHoldsEveryNumberOfALongCell) {
    std::vector<std::string> numbers;
    std::string stored;
    for (int i = 0; i < 60; ++i) {
        numbers.push_back(gbk::format("139%08d", 20000000 + 1357 * i));
        stored += numbers.back() + " ;";
    }
    pers.add({{PF_NAME, "张三"}, {PF_MOBILE, stored}});
    CMainWorkspaceWnd* ws = frame->workspace();
    ws->setCurrentIndex(0);
    ws->persListView()->RefreshList(1);
    QApplication::processEvents();
    ASSERT_EQ(ws->persListView()->model()->rowCount(), 1);

    ScriptedMessageBoxes boxes;
    // The user looks at the preview's pages, then closes it.
    QString onPaper;
    bool sawPreview = false;
    DialogStep<QPrintPreviewDialog> look([&](QPrintPreviewDialog* preview) {
        // The pages are there once painted: the preview opens while they are.
        auto* shown = preview->findChild<QPrintPreviewWidget*>();
        if (!shown || !QTest::qWaitFor([shown] { return shown->pageCount() > 0; }, 10000)) {
            preview->reject();
            return;
        }
        sawPreview = true;
        auto* pages = shown->findChild<QGraphicsView*>();
        if (pages && pages->scene()) {
            const QSize size = pages->scene()->sceneRect().size().toSize();
            RecordingDevice sheet(size, 96);
            // Read as drawn, not from the pictures the preview keeps of its pages.
            for (QGraphicsItem* item : pages->scene()->items())
                item->setCacheMode(QGraphicsItem::NoCache);
            {
                QPainter painter(&sheet);
                pages->scene()->render(&painter);
            }
            onPaper = sheet.engine().texts.join(QString());
        }
        preview->reject();
    });
    ASSERT_TRUE(triggerAction(*frame, ID_FILE_PRINT));
    ASSERT_TRUE(look.acted());
    ASSERT_TRUE(sawPreview);
    EXPECT_TRUE(onPaper.contains(toQString("张三")));
    for (const std::string& number : numbers)
        EXPECT_TRUE(onPaper.contains(toQString(number))) << number;
    EXPECT_TRUE(boxes.calls().empty());
}

// Start-up writes the desktop entries as the settings ask, and reports what fails.
class ShellApp : public CMainApp {
public:
    ShellApp() : CMainApp(argc, argv) {}
    static inline int argc = 1;
    static inline char arg0[] = "velmoran";
    static inline char* argv[] = {arg0, nullptr};
};

TEST(StartupShellIntegration, EntriesFollowTheSwitchesAndFailuresAreShown) {
    TempDir data;
    ShellApp app;
    app.session().paths().dataFolder = data.path();
    CAppSettings& s = app.session().settings();
    s.IfCreateShortcutLink2Desktop = 1;
    s.IfCreateShortcutLink2Taskbar = 0;
    s.IfCreateShortcutLink2IE = 1;
    s.IfAutoStart = 0;
    s.IfRegisterVMXFileType = 1;
    const fs::path desktop = shell::desktopFolder();
    fs::create_directories(desktop);
    writeWholeFile(desktop / "VelmoranII.desktop", "[Desktop Entry]\n");
    // An autostart entry of an earlier run stays while its switch is off.
    fs::create_directories(shell::autostartFolder());
    const fs::path autostart = shell::autostartFolder() / "Velmoran.desktop";
    writeWholeFile(autostart, "[Desktop Entry]\nExec=earlier\n");
    auto old = shell::setToolRunner({});
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(app.SetupShellIntegration(), 1);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_FALSE(fs::exists(desktop / "VelmoranII.desktop"));
    EXPECT_TRUE(fs::exists(desktop / "Velmoran.desktop"));
    EXPECT_FALSE(fs::exists(shell::applicationsFolder() / "Velmoran.desktop"));
    EXPECT_TRUE(fs::exists(shell::applicationsFolder() / shell::kVmxHandlerEntry));
    EXPECT_EQ(readWholeFile(autostart), "[Desktop Entry]\nExec=earlier\n");

    // A desktop folder that cannot take the entry: its message, then the rest.
    fs::remove_all(desktop);
    writeWholeFile(desktop, "a file");
    EXPECT_EQ(app.SetupShellIntegration(), 1);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].caption, "Velmoran");
    EXPECT_EQ(
        boxes.calls()[0].text.rfind("在桌面创建快捷方式失败,可在菜单[设置]-[选项]中取消创建.", 0),
        0u);
    fs::remove(desktop);

    // Every switch on: each entry is there afterwards, the autostart entry
    // written anew for this program.
    s.IfCreateShortcutLink2Taskbar = 1;
    s.IfAutoStart = 1;
    EXPECT_EQ(app.SetupShellIntegration(), 1);
    EXPECT_EQ(boxes.calls().size(), 1u);
    for (const fs::path& entry :
         {desktop / "Velmoran.desktop", shell::applicationsFolder() / "Velmoran.desktop", autostart,
          shell::applicationsFolder() / shell::kVmxHandlerEntry,
          shell::mimePackagesFolder() / "velmoran-vmx.xml"})
        EXPECT_TRUE(fs::exists(entry)) << entry;
    EXPECT_EQ(readWholeFile(autostart).find("Exec=earlier"), std::string::npos);
    EXPECT_NE(readWholeFile(shell::mimeAppsList())
                  .find(std::string(shell::kVmxMimeType) + "=" + shell::kVmxHandlerEntry),
              std::string::npos);
    shell::setToolRunner(old);
}

} // namespace
