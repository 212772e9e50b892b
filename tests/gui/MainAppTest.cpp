// Start-up and exit of the application object against a data folder of the
// test's own: paths, profile, single instance, collation and saving at exit.
#include "app/MainApp.h"
#include "app/AboutDlg.h"
#include "app/C3LArrayDlg.h"
#include "app/ExitDlg.h"
#include "app/LocalUserResource.h"
#include "app/SplashWnd.h"
#include "app/StartupProgressDlg.h"
#include "data/AppPaths.h"
#include "data/AppSettings.h"
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/DataHelpers.h"
#include "data/FolderPathList.h"
#include "data/SettingsStore.h"
#include "data/StoreKeys.h"
#include "edit/CardImportSheet.h"
#include "edit/EditOtherDlg.h"
#include "edit/EditResource.h"
#include "lists/CardListView.h"
#include "lists/FolderTree.h"
#include "lists/GfxListCtrl.h"
#include "lists/SMSFolderTree.h"
#include "lists/SysFolderTree.h"
#include "mainframe/FrameHost.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/OptionsSheet.h"
#include "mainframe/RestoreBackupDlg.h"
#include "mainframe/SMSCommands.h"
#include "mainframe/ShellDialogsResource.h"
#include "platform/AtomicFile.h"
#include "platform/HttpClient.h"
#include "platform/PrivateProfile.h"
#include "platform/ShellIntegration.h"
#include "platform/qt/AppProfile.h"
#include "platform/qt/DataFolder.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/ShellOpen.h"
#include "platform/qt/SingleInstance.h"
#include "res/CommandIds.h"
#include "res/resource.h"
#include "sms/SMSAccountIds.h"
#include "sms/SMSSendDlg.h"
#include "sms/core/SMSFolderFile.h"
#include "tests/gui/DialogStep.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/TreeClicks.h"
#include "tests/gui/TriggerAction.h"
#include "tests/support/Deadline.h"
#include "tests/support/LoopbackHttp.h"
#include "tests/support/Outcome.h"
#include "tests/support/RerunTest.h"
#include "tests/support/SealedFolder.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSysInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBox>
#include <QToolTip>
#include <QTranslator>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int argc = 1;
char arg0[] = "velmoran";
char* argv[] = {arg0, nullptr};

// Points the program at a fresh data folder for one test.
class DataFolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("VELMORAN_DATA_DIR", m_dir.path().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("VELMORAN_DATA_DIR"); }
    fs::path folder() const { return fs::path(m_dir.path().toStdString()); }

    QTemporaryDir m_dir;
};

// Logs in without a store, so start-up needs no login dialog; the splash
// texts follow each other without their pauses.
class NoStoreApp : public CMainApp {
public:
    NoStoreApp() : CMainApp(argc, argv) {}
    int OpenCardStore() override {
        m_loggedIn = 1;
        return 1;
    }

protected:
    void PauseSplash(CSplashWnd&, int) override {}
};

// Counts what exit saves; the store step can be told to refuse.
class CountingApp : public NoStoreApp {
public:
    int storeAnswer = 1;
    int settingsSaved = 0, storeSaved = 0;
    int OpenCardStore() override { return storeAnswer ? NoStoreApp::OpenCardStore() : 0; }
    int SaveSettings() override { return ++settingsSaved; }
    int SaveCardStore(StoreSaveMoment) override { return ++storeSaved; }
};

// Notes each pause of the splash instead of waiting.
class SplashPausesApp : public NoStoreApp {
public:
    std::vector<std::pair<std::string, int>> pauses;
    bool windowUpDuringAPause = false;
    bool frameBuiltDuringAPause = false;
    // At each splash text, which pages' trees had items: the personal
    // system folder tree, the company one, the SMS folder tree.
    std::vector<std::vector<bool>> treesFilled;

protected:
    void PauseSplash(CSplashWnd& splash, int ms) override {
        pauses.emplace_back(splash.Text(), ms);
        if (auto* ws = qobject_cast<CMainWorkspaceWnd*>(splash.parentWidget())) {
            const auto filled = [](const QTreeWidget* tree) {
                return tree && tree->topLevelItemCount() > 0;
            };
            treesFilled.push_back({filled(ws->sysFolderTree(0)), filled(ws->sysFolderTree(1)),
                                   filled(ws->smsFolderTree())});
        }
        EXPECT_TRUE(splash.isVisible());
        // The workspace owns it, and every step comes while the frame is
        // still being built.
        EXPECT_NE(qobject_cast<CMainWorkspaceWnd*>(splash.parentWidget()), nullptr);
        EXPECT_TRUE(splash.isWindow());
        windowUpDuringAPause |= MainWindow() && MainWindow()->isVisible();
        frameBuiltDuringAPause |= MainWindow() != nullptr;
    }
};

} // namespace

using MainAppTest = DataFolderFixture;

// Each splash text stays for half a second before the next page is built,
// the last one for a second, once the trees are filled; the splash is gone
// before the window shows.
TEST_F(MainAppTest, SplashTextsPauseAndTheSplashGoesBeforeTheWindowShows) {
    ScriptedMessageBoxes boxes;
    SplashPausesApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    EXPECT_EQ(app.pauses,
              (std::vector<std::pair<std::string, int>>{{"正在创建个人名片主窗口...", 500},
                                                        {"正在创建单位名片主窗口...", 500},
                                                        {"正在创建短信窗口...", 500},
                                                        {"初始化结束!!!", 1000}}));
    EXPECT_FALSE(app.windowUpDuringAPause);
    EXPECT_FALSE(app.frameBuiltDuringAPause);
    // Each page's trees are filled as they are created, before the splash
    // names the next page.
    EXPECT_EQ(
        app.treesFilled,
        (std::vector<std::vector<bool>>{
            {false, false, false}, {true, false, false}, {true, true, false}, {true, true, true}}));
    EXPECT_TRUE(app.MainWindow()->isVisible());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CSplashWnd*>(w), nullptr);
    app.ExitInstance();
}

TEST_F(MainAppTest, StartsInTheDataFolderAndSavesAtExitWhenLoggedIn) {
    ScriptedMessageBoxes boxes;
    CountingApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    EXPECT_EQ(theApp(), &app);
    EXPECT_TRUE(boxes.calls().empty());

    const CAppPaths& paths = app.session().paths();
    EXPECT_EQ(paths.dataFolder, folder());
    EXPECT_EQ(paths.storePath, folder() / "Velmoran.VD2");
    EXPECT_EQ(paths.defaultsPath, folder() / "Velmoran.SYS");
    EXPECT_EQ(paths.settingsPath, folder() / "Velmoran.INI");
    for (const char* sub : {"backup", "mydata", "mypic", "mysms"})
        EXPECT_TRUE(fs::is_directory(folder() / sub)) << sub;
    EXPECT_EQ(paths.smsFolder, folder() / "mysms");

    CAppProfile profile;
    EXPECT_EQ(profile.getString("SYS", "Version"), "6.0-b20110325");
    EXPECT_EQ(profile.getPath("SYS", "Path"), QString::fromStdString(folder().string()));

    ASSERT_TRUE(app.MainWindow());
    EXPECT_TRUE(app.MainWindow()->isVisible());
    EXPECT_TRUE(app.MainWindow()->windowTitle().startsWith(QStringLiteral("Velmoran")));
    ASSERT_TRUE(app.ProgressDlg());
    EXPECT_FALSE(app.ProgressDlg()->isVisible());
    EXPECT_EQ(app.session().settings().windowState, 2);
    EXPECT_EQ(app.session().settings().smsNavPane, 1);

    EXPECT_EQ(app.m_loggedIn, 1);
    app.ExitInstance();
    EXPECT_EQ(app.storeSaved, 1);
    EXPECT_EQ(app.settingsSaved, 1);
    EXPECT_EQ(app.ProgressDlg(), nullptr);
    // The program's icon, on its windows and in the tray.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(MainAppTest, StartUpRollsMenusOpenAndTheirItemsShowTheirTooltips) {
    CountingApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    // The menus roll open stretched (MenuOptionsTest), in place of Qt's
    // effects, which are off.
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_FadeMenu));

    // The skins menu, opened as the user opens it, tells each skin's tooltip
    // where the pointer rests.
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_TRUE(frame);
    QAction* skin = frame->action(ID_THEME_OFFICE2010_BLACK);
    ASSERT_TRUE(skin);
    QMenu* skins = nullptr;
    for (QObject* o : skin->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            skins = menu;
    ASSERT_TRUE(skins);
    EXPECT_EQ(skins->title(), toQString("切换皮肤"));
    skins->popup(frame->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitFor([skins] { return skins->isVisible(); }, 3000));
    const QPoint at = skins->actionGeometry(skin).center();
    QHelpEvent help(QEvent::ToolTip, at, skins->mapToGlobal(at));
    QApplication::sendEvent(skins, &help);
    EXPECT_EQ(QToolTip::text(), toQString("皮肤切换为Office 2010黑色风格"));
    skins->hide();
    QToolTip::hideText();

    // So do the menus other windows build, such as the lists' own.
    QMenu other;
    other.ensurePolished();
    EXPECT_TRUE(other.toolTipsVisible());
    app.ExitInstance();
}

TEST_F(MainAppTest, StartUpClearsWhatKilledWritesLeftInEveryFolderItWrites) {
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::vector<fs::path> stale, kept;
    // Each folder with the temporary names of what the program writes there.
    const std::map<std::string, std::vector<const char*>> own = {
        {"", {"Velmoran.VD2.tmp-Ab12Cd", "Velmoran.INI.tmp-Ab12Cd", "defphoto.jpg.tmp-Ab12Cd"}},
        {"backup", {"Velmoran_hh07.VD2.tmp-Ab12Cd"}},
        {"mydata", {}},
        {"mypic", {}},
        {"mysms", {"kehu0001.sys.tmp-zz99ZZ"}},
    };
    for (const auto& [sub, names] : own) {
        const fs::path dir = folder() / sub;
        fs::create_directories(dir);
        for (const auto& [elsewhere, others] : own)
            for (const char* name : others) {
                std::ofstream(dir / name) << "cut short";
                fs::last_write_time(dir / name, hourAgo);
                // The same name in another folder is the user's file.
                (elsewhere == sub ? stale : kept).push_back(dir / name);
            }
        // Not ours, or a write of this run that may still be under way. The
        // user's own files may have the shape of a temporary name: an
        // attachment is copied under its own name.
        for (const char* name :
             {"notes.tmp-12", "photo.jpg", "notes.tmp-abc123", "face.tmp-Zq9x01"}) {
            std::ofstream(dir / name) << "the user's";
            fs::last_write_time(dir / name, hourAgo);
            kept.push_back(dir / name);
        }
        // A write of this run began after the start took its lock.
        std::ofstream(dir / "Velmoran.INI.tmp-Xy34Zw") << "being written";
        fs::last_write_time(dir / "Velmoran.INI.tmp-Xy34Zw",
                            fs::file_time_type::clock::now() + std::chrono::minutes(1));
        kept.push_back(dir / "Velmoran.INI.tmp-Xy34Zw");
        // A save killed a moment before this start: the process's start
        // counted from the boot in whole seconds could lie before it.
        std::ofstream(dir / "Velmoran.VD2.tmp-Ef56Gh") << "killed just now";
        (sub.empty() ? stale : kept).push_back(dir / "Velmoran.VD2.tmp-Ef56Gh");
    }
    // Qt's save of the window profile writes "velmoran.conf.XXXXXX" beside
    // it; other names there are not ours to remove.
    const fs::path profile = CAppProfile::fileName();
    fs::create_directories(profile.parent_path());
    const std::string conf = profile.filename().string();
    for (const std::string& name : {conf + ".AbCdEf", conf + ".qWeRtY"}) {
        std::ofstream(profile.parent_path() / name) << "[SYS]\ncut";
        fs::last_write_time(profile.parent_path() / name, hourAgo);
        stale.push_back(profile.parent_path() / name);
    }
    for (const std::string& name : {conf + ".bak", std::string("other.conf.AbCdEf")}) {
        std::ofstream(profile.parent_path() / name) << "kept";
        fs::last_write_time(profile.parent_path() / name, hourAgo);
        kept.push_back(profile.parent_path() / name);
    }
    ScriptedMessageBoxes boxes;
    CountingApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    for (const fs::path& p : stale)
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : kept)
        EXPECT_TRUE(fs::exists(p)) << p;
    app.ExitInstance();
}

// A delete to the bin killed after the bin took its message and before the
// outbox gave it up: the next start finishes it before any folder is read,
// so the message is in the bin alone, and nothing of the delete is left.
TEST_F(MainAppTest, AStartFinishesAnSmsDeleteKilledBetweenItsTwoFiles) {
    const fs::path sms = folder() / "mysms";
    fs::create_directories(sms);
    const SmsFolderRef outbox{sms, "[发件箱]", smsSystemFileName(SmsOutbox)};
    const SmsFolderRef bin{sms, "[回收站]", smsSystemFileName(SmsRecycleBin)};
    CSMSList shown;
    for (const char* text : {"一", "二"}) {
        CSMSRecord r;
        r.SetField(CSMSRecord::Mobiles, "13800000000");
        r.SetField(CSMSRecord::Content, text);
        shown.Add(r, -1);
    }
    ASSERT_TRUE(saveSMSFolderFile(shown, outbox).ok());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed right before the outbox is rewritten: the note and the
        // bin are written by then.
        AtomicFileExitAt exitAt(3, 77);
        moveSMSRecords(shown, {1}, {shown.GetAt(0)}, outbox, &bin);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 77) << status;
    auto contents = [](const SmsFolderRef& f) {
        CSMSList list;
        loadSMSFolderFile(list, f);
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetCount(); ++i)
            texts.push_back(list.GetAt(i)->GetField(CSMSRecord::Content));
        return texts;
    };
    ASSERT_EQ(contents(bin), std::vector<std::string>{"一"});
    ASSERT_EQ(contents(outbox), (std::vector<std::string>{"一", "二"}));

    ScriptedMessageBoxes boxes;
    CountingApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    EXPECT_EQ(contents(bin), std::vector<std::string>{"一"});
    EXPECT_EQ(contents(outbox), std::vector<std::string>{"二"});
    for (const auto& e : fs::directory_iterator(sms))
        EXPECT_TRUE(e.path() == outbox.file() || e.path() == bin.file()) << e.path();
    app.ExitInstance();
}

TEST_F(MainAppTest, QuittingTheStoreEndsStartUpWithoutSaving) {
    CountingApp app;
    app.storeAnswer = 0;
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(app.MainWindow(), nullptr);
    app.ExitInstance();
    EXPECT_EQ(app.storeSaved + app.settingsSaved, 0);
}

// A data folder that cannot be made (a file stands where a folder must be)
// ends the start with a plain box, before anything is read or written.
TEST_F(MainAppTest, ADataFolderThatCannotBeMadeEndsTheStartWithAPlainBox) {
    std::ofstream(folder() / "blocker") << "a file";
    qputenv("VELMORAN_DATA_DIR",
            QByteArray::fromStdString((folder() / "blocker" / "data").string()));
    ScriptedMessageBoxes boxes;
    CountingApp app;
    EXPECT_EQ(app.InitInstance(), 0);
    app.ExitInstance();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "获取当前文件夹名称时出错!");
    EXPECT_EQ(boxes.calls()[0].caption, "提示");
    EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::None);
    EXPECT_EQ(boxes.calls()[0].buttons, msgbox::Buttons::Ok);
    EXPECT_EQ(app.storeSaved + app.settingsSaved, 0);
}

// A second start is refused whatever its data folder: the box first, then
// the running window in its normal state (neither minimised nor maximised).
TEST_F(MainAppTest, SecondStartIsRefusedAndBringsTheMainWindowForward) {
    CountingApp first;
    ASSERT_EQ(first.InitInstance(), 1);
    QTemporaryDir other;
    for (const QByteArray& data : {m_dir.path().toLocal8Bit(), other.path().toLocal8Bit()}) {
        first.MainWindow()->showMaximized();
        qputenv("VELMORAN_DATA_DIR", data);
        std::vector<msgbox::Call> calls;
        std::vector<Qt::WindowStates> statesAtBox;
        auto old = msgbox::setResponder([&](const msgbox::Call& call) {
            calls.push_back(call);
            statesAtBox.push_back(first.MainWindow()->windowState());
            return call.defaultButton;
        });
        {
            CountingApp second;
            EXPECT_EQ(second.InitInstance(), 0);
            EXPECT_EQ(second.MainWindow(), nullptr);
            second.ExitInstance();
            EXPECT_EQ(second.settingsSaved, 0);
        }
        msgbox::setResponder(std::move(old));
        ASSERT_EQ(calls.size(), 1u) << data.toStdString();
        EXPECT_EQ(calls[0].text, "Velmoran已处于运行状态,不允许重复运行!!!");
        EXPECT_EQ(calls[0].caption, "Velmoran");
        EXPECT_EQ(calls[0].buttons, msgbox::Buttons::Ok);
        EXPECT_TRUE(calls[0].topmost);
        EXPECT_EQ(statesAtBox[0], Qt::WindowMaximized) << "the window comes after the box";
        QCoreApplication::processEvents();
        EXPECT_EQ(first.MainWindow()->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized),
                  Qt::WindowNoState);
    }
    qputenv("VELMORAN_DATA_DIR", m_dir.path().toLocal8Bit());
    first.ExitInstance();

    // Once the first has gone, a start runs again.
    CountingApp third;
    EXPECT_EQ(third.InitInstance(), 1);
    third.ExitInstance();
}

TEST_F(MainAppTest, SecondStartDuringTheLoginGetsTheLoginRefusal) {
    // The first instance is still opening its store (its login) when the second starts.
    struct LoginApp : CountingApp {
        std::vector<msgbox::Call> secondCalls;
        int secondResult = -1;
        int OpenCardStore() override {
            ScriptedMessageBoxes boxes;
            CountingApp second;
            secondResult = second.InitInstance();
            second.ExitInstance();
            secondCalls = boxes.calls();
            return CountingApp::OpenCardStore();
        }
    } first;
    ASSERT_EQ(first.InitInstance(), 1);
    EXPECT_EQ(first.secondResult, 0);
    ASSERT_EQ(first.secondCalls.size(), 1u);
    EXPECT_EQ(first.secondCalls[0].text, "Velmoran已处于登录状态,不允许重复运行!!!");
    EXPECT_EQ(first.secondCalls[0].caption, "Velmoran");
    // The login dialog stays on top, so the refusal must too.
    EXPECT_TRUE(first.secondCalls[0].topmost);
    first.ExitInstance();
}

TEST(DataFolderTest, EnvironmentThenWritableProgramFolderThenUserDataFolder) {
    QTemporaryDir dir;
    const fs::path program(dir.path().toStdString());
    qunsetenv("VELMORAN_DATA_DIR");
    EXPECT_EQ(findDataFolder(program), program);
    const fs::path missing = program / "gone";
    EXPECT_EQ(findDataFolder(missing).filename(), "velmoran");
    EXPECT_NE(findDataFolder(missing), missing);
    qputenv("VELMORAN_DATA_DIR", "/somewhere/else");
    EXPECT_EQ(findDataFolder(program), fs::path("/somewhere/else"));
    qunsetenv("VELMORAN_DATA_DIR");
}

TEST_F(MainAppTest, CompareTextIsAChineseOrderWithLatinFirstAndEqualTextsFirstGoesFirst) {
    CountingApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    const std::string same = "北京";
    EXPECT_EQ(app.CompareText(same, same), 0);
    // Two equal texts: the first goes first, whichever it is.
    const std::string other = "北京";
    EXPECT_EQ(app.CompareText(same, other), -1);
    EXPECT_EQ(app.CompareText(other, same), -1);

    const struct {
        const char* lower;
        const char* higher;
    } orders[] = {
        {"北京", "上海"}, {"阿里", "北京"}, {"Zebra", "阿里"},
        {"abc", "ABD"},   {"", "a"},        {"张三", "张四"},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(o.lower);
        EXPECT_EQ(app.CompareText(o.lower, o.higher), -1);
        EXPECT_EQ(app.CompareText(o.higher, o.lower), 1);
    }

    // A sort with duplicates, handed a strict order made of it, gives
    // pinyin order.
    std::vector<std::string> names = {"上海", "北京", "Velmoran", "北京", "天津", "安徽"};
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return app.CompareText(a, b) < 0 && app.CompareText(b, a) > 0;
    });
    EXPECT_EQ(names,
              (std::vector<std::string>{"Velmoran", "安徽", "北京", "北京", "上海", "天津"}));
    app.ExitInstance();
}

// A key or tag left from an earlier store must not reach the next login.
TEST_F(MainAppTest, ResetStateClearsTheOpenStoreHeaderAndTheRunState) {
    CountingApp app;
    CCardFileHeader& header = app.session().header();
    header.majorVersion = 3;
    header.userTag = {'a', 'b', 'c', 'd'};
    header.passwordTag = {'e', 'f', 'g', 'h'};
    header.sessionKey.fill(0x5A);
    header.smsMobile.fill('1');
    CAppSettings& settings = app.session().settings();
    settings.windowState = 1;
    settings.exitRequest = 1;
    EXPECT_EQ(app.ResetState(), 1);
    EXPECT_EQ(header, CCardFileHeader{});
    EXPECT_EQ(settings.windowState, 2);
    EXPECT_EQ(settings.exitRequest, 0);
}

TEST_F(MainAppTest, AboutBoxCarriesCaptionTitleVersionAndNotes) {
    CountingApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    QString caption, title, version;
    DialogStep<CAboutDlg> step([&](CAboutDlg* about) {
        caption = about->windowTitle();
        title = findByResourceId<QLabel>(about, IDC_ABOUT_TITLE)->text();
        version = findByResourceId<QLabel>(about, IDC_ABOUT_VERSION)->text();
        about->reject();
    });
    EXPECT_TRUE(app.OnCommand(ID_APP_ABOUT));
    EXPECT_TRUE(step.acted());
    EXPECT_EQ(caption, toQString("关于[Velmoran]"));
    EXPECT_EQ(title, QStringLiteral("Velmoran Velmoran"));
    EXPECT_EQ(version, toQString("版本: 6.0-b20110325"));
    EXPECT_FALSE(app.OnCommand(ID_FILE_SAVE));
    app.ExitInstance();
}

// The set-up is where the printer is chosen: its list of printers is shown.
TEST_F(MainAppTest, PrintSetUpFromTheFileMenuChoosesThePrinterAndKeepsIt) {
    CountingApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_TRUE(frame);
    frame->UpdateCommandUI();
    ASSERT_TRUE(frame->action(ID_FILE_PRINT_SETUP)->isEnabled());
    QPrinter* shownOn = nullptr;
    bool printerList = false;
    DialogStep<QPrintDialog> step([&](QPrintDialog* dialog) {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        printerList = printers && printers->isVisible() && printers->isEnabled();
        shownOn = dialog->printer();
        dialog->printer()->setPageOrientation(QPageLayout::Landscape);
        dialog->reject();
    });
    frame->action(ID_FILE_PRINT_SETUP)->trigger();
    ASSERT_TRUE(step.acted());
    EXPECT_TRUE(printerList);
    ASSERT_NE(shownOn, nullptr);
    EXPECT_EQ(shownOn, app.Printer());
    EXPECT_EQ(app.Printer()->pageLayout().orientation(), QPageLayout::Landscape);
    app.ExitInstance();
}

// The page chosen under File > Print set-up is the page the next print
// lays out: the preview works on the application's printer.
TEST_F(MainAppTest, PrintUsesThePageSetUpChosenBefore) {
    CountingApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_TRUE(frame);
    // The user opens the printer's properties, picks A5, landscape and a top
    // margin of 20 mm there, and presses OK in both.
    QPrintDialog* setUpDialog = nullptr;
    DialogStep<QDialog> setUp(
        [&](QDialog* dialog) { return setUpDialog && dialog->parentWidget() == setUpDialog; },
        [](QDialog* dialog) {
            auto* paper = dialog->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            auto* units = dialog->findChild<QComboBox*>(QStringLiteral("unitCombo"));
            auto* landscape = dialog->findChild<QRadioButton*>(QStringLiteral("landscape"));
            auto* top = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("topMargin"));
            ASSERT_TRUE(paper && units && landscape && top);
            paper->setCurrentIndex(paper->findText(QStringLiteral("A5")));
            units->setCurrentIndex(units->findData(QVariant::fromValue(QPageLayout::Millimeter)));
            landscape->click();
            top->setValue(20);
            dialog->accept();
        });
    DialogStep<QPrintDialog> choose([&](QPrintDialog* dialog) {
        setUpDialog = dialog;
        auto* properties = dialog->findChild<QPushButton*>(QStringLiteral("properties"));
        ASSERT_TRUE(properties && properties->isEnabled());
        QTest::mouseClick(properties, Qt::LeftButton);
        dialog->accept();
    });
    ASSERT_TRUE(triggerAction(*frame, ID_FILE_PRINT_SETUP));
    ASSERT_TRUE(choose.acted());
    ASSERT_TRUE(setUp.acted());
    QPrinter* previewed = nullptr;
    QPageLayout layout;
    int pages = -1;
    DialogStep<QPrintPreviewDialog> look([&](QPrintPreviewDialog* preview) {
        previewed = preview->printer();
        layout = previewed->pageLayout();
        if (auto* widget = preview->findChild<QPrintPreviewWidget*>())
            pages = widget->pageCount();
        preview->reject();
    });
    ASSERT_TRUE(triggerAction(*frame, ID_FILE_PRINT));
    ASSERT_TRUE(look.acted());
    EXPECT_EQ(previewed, app.Printer());
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(layout.margins(QPageLayout::Millimeter).top(), 20, 0.1);
    EXPECT_GE(pages, 1);
    app.ExitInstance();
}

TEST_F(MainAppTest, ExitWritesTheSettingsLoadedAtStartUp) {
    {
        std::ofstream out(folder() / "Velmoran.INI", std::ios::binary);
        out << "[General]\r\nInterval4AutoSave=0\r\nLoginName= li \r\n";
    }
    NoStoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    EXPECT_EQ(app.session().settings().Interval4AutoSave, 15);
    EXPECT_EQ(app.session().settings().LoginName, "li");
    {
        // Close as a user does: choose to quit rather than hide, and confirm.
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdNo);
        std::string asked;
        DialogStep<CExitDlg> step([&](CExitDlg* exit) {
            asked = fromQString(exit->windowTitle());
            exit->accept();
        });
        app.MainWindow()->close();
        EXPECT_TRUE(step.acted());
        EXPECT_FALSE(app.MainWindow()->isVisible());
        EXPECT_EQ(asked, "谢谢使用[Velmoran]:");
    }
    app.ExitInstance();
    std::ifstream in(folder() / "Velmoran.INI", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Interval4AutoSave=15"), std::string::npos);
    EXPECT_EQ(profile::getString(folder() / "Velmoran.INI", "General", "LoginName", ""), "li");
    EXPECT_EQ(text.find("[Relation2Own]"), std::string::npos) << "only modified lists";
}

// Every file the start reads, made a FIFO (open() waited for a writer for
// good: no window ever) or a link to an endless device (read until memory
// ran out): the start names it in a box, goes on with defaults, and leaves it
// as it was through the exit.
TEST_F(MainAppTest, FilesThatAreNoFilesAreNamedAndLeftAsTheyWere) {
    const fs::path profileFile = CAppProfile::fileName();
    const fs::path places[] = {
        folder() / "Velmoran.INI",
        folder() / "Velmoran.SYS",
        folder() / ".velmoran.lock",
        profileFile,
        fs::path(profileFile.string() + ".lock"),
        shell::userDirsFile(),
        shell::mimeAppsList(),
    };
    // The file a profile of this process would use.
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, CAppProfile::vendorKey,
                        CAppProfile::profileName)
                  .fileName()
                  .toStdString(),
              profileFile.string());
    for (const fs::path& place : places)
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(place.string() + (fifo ? " FIFO" : " /dev/zero"));
            fs::create_directories(place.parent_path());
            fs::remove(place); // written by the start before
            if (fifo)
                ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0);
            else
                fs::create_symlink("/dev/zero", place);
            {
                Deadline deadline(30);
                ScriptedMessageBoxes boxes;
                NoStoreApp app;
                ASSERT_EQ(app.InitInstance(), 1);
                // Closed as a user does: quit rather than hide, and confirm.
                boxes.answer(msgbox::IdNo);
                DialogStep<CExitDlg> confirm([](CExitDlg* exit) { exit->accept(); });
                app.MainWindow()->close();
                app.ExitInstance();
                std::vector<std::string> named;
                for (const msgbox::Call& call : boxes.calls())
                    if (call.text.find(place.string()) != std::string::npos)
                        named.push_back(call.text);
                ASSERT_EQ(named.size(), 1u);
                EXPECT_NE(named[0].find("不是普通文件"), std::string::npos) << named[0];
            }
            EXPECT_EQ(fs::symlink_status(place).type(),
                      fifo ? fs::file_type::fifo : fs::file_type::symlink);
            fs::remove(place);
        }
}

// A store that is a pipe, met at the start: the user starts over, and the
// first Ctrl+S moves the pipe aside and writes the new store in its place;
// the exit writes it again, and nothing more is said.
TEST_F(MainAppTest, AStoreThatIsAPipeIsMovedAsideAtTheFirstSave) {
    class StartOverApp : public CMainApp {
    public:
        StartOverApp() : CMainApp(argc, argv) {}

    protected:
        void PauseSplash(CSplashWnd&, int) override {}
    };
    const fs::path store = folder() / "Velmoran.VD2";
    ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0);
    Deadline deadline(60);
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes); // start over
    ModalScript script;
    script.on(IDD_NEW_USER, [](QWidget* dialog) {
        ModalScript::type(dialog, IDC_LOCAL_USER_NAME, "wang");
        ModalScript::type(dialog, IDC_LOCAL_PASSWORD, "pw");
        ModalScript::type(dialog, IDC_LOCAL_CONFIRM, "pw");
        ModalScript::click(dialog, IDOK);
    });
    StartOverApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    EXPECT_TRUE(script.finished());
    QWidget* frame = app.MainWindow();
    ASSERT_NE(frame, nullptr);
    CPersCard card;
    card.SetField(PF_NAME, "新名片");
    app.session().persCards().Add(card);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);

    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder()))
        if (entry.path().filename().string().starts_with("Velmoran_bad_"))
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fs::symlink_status(kept[0]).type(), fs::file_type::fifo);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, "原系统文件[Velmoran.VD2]已改名保留为同一文件夹中的[" +
                                         kept[0].filename().string() + "].");
    ASSERT_EQ(fs::symlink_status(store).type(), fs::file_type::regular);
    const auto names = [&] {
        CCardFileHeader header;
        EXPECT_TRUE(readFileHeader(header, store).ok());
        header.sessionKey = app.session().header().sessionKey;
        CPersCardList pers;
        CUnitCardList units;
        EXPECT_TRUE(readFileData(pers, units, store, header).ok());
        std::vector<std::string> out;
        for (int i = 0; i < pers.GetCount(); ++i)
            out.emplace_back(pers.GetAt(i)->GetField(PF_NAME));
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Velmoran", "新名片"}));

    boxes.answer(msgbox::IdNo); // the close question: quit rather than hide
    DialogStep<CExitDlg> confirm([](CExitDlg* exit) { exit->accept(); });
    frame->close();
    app.ExitInstance();
    EXPECT_EQ(names(), (std::vector<std::string>{"Velmoran", "新名片"}));
    for (const msgbox::Call& call : boxes.calls())
        EXPECT_EQ(call.text.find("save2File"), std::string::npos) << call.text;
}

namespace {

// Runs the program as main() does, event loop and exit included. Once the
// frame shows, act runs on it (from a timer, as a user's click comes); a
// loop that has not ended after twenty seconds is ended here. True when the
// program ended by itself.
bool runToTheEnd(CountingApp& app, const std::function<void(CMainFrame&)>& act) {
    bool acted = false;
    bool cutShort = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
        if (acted || !frame || !frame->isVisible())
            return;
        acted = true;
        act(*frame);
    });
    poll.start();
    QTimer limit;
    limit.setSingleShot(true);
    limit.setInterval(static_cast<int>(scaledLimit(std::chrono::milliseconds(20000)).count()));
    QObject::connect(&limit, &QTimer::timeout, [&] {
        cutShort = true;
        QCoreApplication::exit(1);
    });
    limit.start();
    app.Run();
    EXPECT_TRUE(acted);
    return !cutShort;
}

// Sends the program SIGTERM, as a logout or a shutdown does, once a modal
// dialog of class T is open.
template <class T>
class TerminateWhenOpen {
public:
    TerminateWhenOpen() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_sent || !qobject_cast<T*>(QApplication::activeModalWidget()))
                return;
            m_sent = true;
            ::raise(SIGTERM);
        });
        m_timer.start();
    }
    bool sent() const { return m_sent; }

private:
    QTimer m_timer;
    bool m_sent = false;
};

} // namespace

// SIGTERM while "谢谢使用[Velmoran]:" asks: the program once stayed, unsaved,
// and its next close box exited without its question.
TEST_F(MainAppTest, ATerminationWhileTheExitQuestionIsOpenSavesAndEnds) {
    Deadline deadline(120);
    ScriptedMessageBoxes boxes;
    CountingApp app;
    TerminateWhenOpen<CExitDlg> terminate;
    EXPECT_TRUE(runToTheEnd(app, [](CMainFrame& frame) { triggerAction(frame, ID_APP_EXIT); }))
        << "the program ran on after SIGTERM";
    EXPECT_TRUE(terminate.sent());
    EXPECT_EQ(app.storeSaved, 1);
    EXPECT_EQ(app.settingsSaved, 1);
    ASSERT_NE(app.MainWindow(), nullptr);
    EXPECT_FALSE(app.MainWindow()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// SIGTERM to a program hidden in the notification area: a hidden window's
// close once ended no event loop, and the SIGKILL that follows at a shutdown
// lost every change since the last save.
TEST_F(MainAppTest, ATerminationEndsAProgramHiddenInTheTray) {
    Deadline deadline(120);
    ScriptedMessageBoxes boxes;
    CountingApp app;
    int windowState = 0;
    EXPECT_TRUE(runToTheEnd(app, [&](CMainFrame& frame) {
        frame.setTrayAvailable(true);
        triggerAction(frame, ID_TRAY_HIDE_WINDOW);
        windowState = frame.frameSettings().windowState;
        ::raise(SIGTERM);
    })) << "the program ran on after SIGTERM";
    EXPECT_EQ(windowState, 1);
    EXPECT_EQ(app.storeSaved, 1);
    EXPECT_EQ(app.settingsSaved, 1);
}

// SIGTERM while the close box asks what it is to do from now on: no answer
// was given, so the choice stays unmade for the next start.
TEST_F(MainAppTest, ATerminationLeavesTheCloseBoxQuestionUnanswered) {
    Deadline deadline(120);
    std::vector<std::string> asked;
    const msgbox::Responder previous = msgbox::setResponder([&](const msgbox::Call& call) {
        asked.push_back(call.caption);
        if (call.caption == "请选择") {
            // The termination comes while the box waits for the user.
            ::raise(SIGTERM);
            QCoreApplication::processEvents();
        }
        return msgbox::IdNo;
    });
    CountingApp app;
    EXPECT_TRUE(runToTheEnd(app, [](CMainFrame& frame) { frame.close(); }))
        << "the program ran on after SIGTERM";
    msgbox::setResponder(previous);
    EXPECT_EQ(asked, std::vector<std::string>{"请选择"});
    EXPECT_EQ(app.session().settings().OperateOnClose, 0);
    EXPECT_EQ(app.storeSaved, 1);
}

TEST(SingleInstanceTest, LockLeftByAProcessThatDiedIsTakenOver) {
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    {
        // What a killed instance leaves: its lock file naming a process that is gone.
        std::ofstream out(folder / ".velmoran.lock");
        out << "2147483646\nvelmoran\n" << QSysInfo::machineHostName().toStdString() << "\n";
    }
    CSingleInstance first;
    EXPECT_TRUE(first.acquire(folder));
    CSingleInstance second;
    EXPECT_FALSE(second.acquire(folder));
}

// What a power cut, another host or another program can leave where a lock
// belongs: none names a live instance on this machine, and each once kept
// every start away ("Velmoran已处于运行状态") until a hidden file was deleted.
TEST(SingleInstanceTest, ALockNamingNoLiveProgramHereIsTakenOver) {
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    const std::string here = QSysInfo::machineHostName().toStdString();
    const struct {
        const char* name;
        std::string text;
    } contents[] = {
        {"empty", ""},
        {"other text", "not a lock\n"},
        {"half a line", "12"},
        {"another host, a process gone", "2147483646\nvelmoran\nelsewhere.example\n"},
        {"another host, a live number",
         std::to_string(::getpid()) + "\nvelmoran\nelsewhere.example\n"},
        {"this host, a process gone", "2147483646\nvelmoran\n" + here + "\n"},
    };
    for (const fs::path& lock : {CSingleInstance::userLockPath(), folder / ".velmoran.lock"})
        for (const auto& c : contents) {
            SCOPED_TRACE(lock.string() + ": " + c.name);
            fs::create_directories(lock.parent_path());
            std::ofstream(lock, std::ios::binary | std::ios::trunc) << c.text;
            {
                CSingleInstance first;
                ASSERT_EQ(first.tryAcquire(folder), CSingleInstance::Result::Acquired);
                EXPECT_TRUE(first.refusedLocks().empty());
                // Beside a live instance a start is still refused.
                CSingleInstance second;
                EXPECT_EQ(second.tryAcquire(folder), CSingleInstance::Result::HeldByOther);
            }
            CSingleInstance again;
            EXPECT_EQ(again.tryAcquire(folder), CSingleInstance::Result::Acquired);
        }
}

// A lock that is a link to a file of other text, symbolic or hard: the start
// takes the lock's place with its own, and the file the link led to is left
// as it was, whatever its size.
TEST(SingleInstanceTest, ALockThatIsALinkIsReplacedAndWhatItLedToIsKept) {
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    const std::string notes = "IMPORTANT NOTES\n";
    const std::string large(CSingleInstance::kMaxLockBytes + 1, 'n');
    const struct {
        const char* name;
        bool hard;
        const std::string& text;
    } links[] = {{"symbolic", false, notes}, {"hard", true, notes}, {"hard, large", true, large}};
    for (const fs::path& lock : {CSingleInstance::userLockPath(), folder / ".velmoran.lock"})
        for (const auto& link : links) {
            SCOPED_TRACE(lock.string() + ": " + link.name);
            fs::create_directories(lock.parent_path());
            const fs::path other = lock.parent_path() / "notes.txt";
            std::ofstream(other, std::ios::binary | std::ios::trunc) << link.text;
            fs::remove(lock);
            if (link.hard)
                fs::create_hard_link(other, lock);
            else
                fs::create_symlink(other, lock);
            {
                CSingleInstance first;
                ASSERT_EQ(first.tryAcquire(folder), CSingleInstance::Result::Acquired);
                EXPECT_TRUE(first.refusedLocks().empty());
                EXPECT_EQ(fs::symlink_status(lock).type(), fs::file_type::regular);
                EXPECT_EQ(fs::hard_link_count(lock), 1u);
                CSingleInstance second;
                EXPECT_EQ(second.tryAcquire(folder), CSingleInstance::Result::HeldByOther);
                // A second name given to a live program's lock (a copy made
                // of links) takes nothing away from it.
                const fs::path copy = lock.parent_path() / "copy.lock";
                fs::remove(copy);
                fs::create_hard_link(lock, copy);
                CSingleInstance third;
                EXPECT_EQ(third.tryAcquire(folder), CSingleInstance::Result::HeldByOther);
                fs::remove(copy);
            }
            std::ifstream in(other, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), link.text);
            EXPECT_EQ(fs::hard_link_count(other), 1u);
            fs::remove(other);
        }
}

// When the profile folder cannot hold the lock, the lock standing for it is
// made in a folder of the user's own, not in the shared temporary folder
// where another user could have made it first.
TEST(SingleInstanceTest, AStandInLockLiesInAFolderOfTheUsersOwn) {
    QTemporaryDir tmp;
    const fs::path shared(tmp.path().toStdString());
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    qunsetenv("XDG_RUNTIME_DIR");
    QTemporaryDir data;
    const fs::path userLock = CSingleInstance::userLockPath();
    fs::create_directories(userLock.parent_path());
    fs::remove(userLock);
    ASSERT_EQ(::mkfifo(userLock.c_str(), 0600), 0); // no lock can be held there
    const fs::path own = shared / ("velmoran-" + std::to_string(::geteuid()));
    {
        CSingleInstance first;
        ASSERT_EQ(first.tryAcquire(fs::path(data.path().toStdString())),
                  CSingleInstance::Result::Acquired);
        // Nor does a local server, where another user could listen first.
        std::vector<fs::path> inShared, inOwn, servers;
        for (const auto& e : fs::directory_iterator(shared))
            if (e.is_socket() || e.path().extension() == ".lock")
                inShared.push_back(e.path());
        EXPECT_TRUE(inShared.empty()) << inShared.front();
        ASSERT_TRUE(fs::is_directory(own));
        struct stat info {};
        ASSERT_EQ(::lstat(own.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        for (const auto& e : fs::directory_iterator(own))
            (e.path().extension() == ".lock" ? inOwn : servers).push_back(e.path());
        EXPECT_EQ(inOwn.size(), 1u);
        EXPECT_EQ(servers.size(), 2u);
        CSingleInstance second;
        EXPECT_EQ(second.tryAcquire(fs::path(data.path().toStdString())),
                  CSingleInstance::Result::HeldByOther);
    }
    // A folder of that name open to others is not taken for one of ours.
    fs::permissions(own, fs::perms::all);
    EXPECT_EQ(CSingleInstance::standInFolder(), fs::path());
    fs::remove_all(own);
    fs::create_symlink(shared, own);
    EXPECT_EQ(CSingleInstance::standInFolder(), fs::path());
    fs::remove(own);
    EXPECT_EQ(CSingleInstance::standInFolder(), own);
    // The user's runtime folder comes first when it is the user's alone.
    QTemporaryDir runtime;
    fs::permissions(fs::path(runtime.path().toStdString()), fs::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(CSingleInstance::standInFolder(), fs::path(runtime.path().toStdString()));
    fs::remove(userLock);
    qputenv("TMPDIR", oldTmp);
    if (oldTmp.isEmpty())
        qunsetenv("TMPDIR");
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

namespace {

// Where the local server of that name listens.
fs::path serverSocket(const QString& name) {
    return fs::path(
        QFile::encodeName(QDir::isAbsolutePath(name) ? name : QDir::tempPath() + "/" + name)
            .toStdString());
}

// Runs body in a child process as the user "nobody"; its exit code.
template <class Body>
pid_t runAsNobody(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_IGN);
        ::alarm(30); // whatever becomes of the test
        ::_exit(body());
    }
    return pid;
}

bool becomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// The exit code of the child, while this process's loop runs (and answers).
int waitRunningTheLoop(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// The local servers that bring the running window forward talk to processes
// of the same user only: another user's request is neither answered nor
// obeyed, and another user's server is neither told anything nor believed,
// even where the folder lets that user in.
TEST(SingleInstanceTest, AnotherUsersProcessIsNeitherAnsweredNorBelieved) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run a process as another user";
    const Deadline deadline(60);
    QTemporaryDir runtime, data;
    const fs::path runtimeFolder(runtime.path().toStdString());
    const fs::path folder(data.path().toStdString());
    fs::permissions(runtimeFolder, fs::perms::owner_all);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    {
        CSingleInstance first;
        ASSERT_EQ(first.tryAcquire(folder), CSingleInstance::Result::Acquired);
        bool raised = false;
        QObject::connect(&first, &CSingleInstance::raiseRequested, [&raised] { raised = true; });
        const fs::path server =
            serverSocket(CSingleInstance::serverName(CSingleInstance::userLockPath()));
        ASSERT_TRUE(fs::exists(fs::symlink_status(server))) << server;

        // Another user reaches the server: no answer, no window forward.
        fs::permissions(runtimeFolder, fs::perms::owner_all | fs::perms::others_exec);
        fs::permissions(server, fs::perms::all);
        const pid_t asking = runAsNobody([&server] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, server.c_str(), sizeof address.sun_path - 1);
            if (!becomeNobody() ||
                ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                return 2;
            if (::write(fd, "raise\n", 6) != 6)
                return 3;
            pollfd reply{fd, POLLIN, 0};
            char byte = 0;
            return ::poll(&reply, 1, 5000) == 1 && ::read(fd, &byte, 1) == 1 ? 1 : 0;
        });
        EXPECT_EQ(waitRunningTheLoop(asking), 0);
        EXPECT_FALSE(raised);
        fs::permissions(runtimeFolder, fs::perms::owner_all);

        // Another user's server where ours was: a second start tells it
        // nothing and takes none of its answers.
        fs::remove(server);
        int ready[2], heard[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(heard), 0);
        const pid_t planted = runAsNobody([&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, server.c_str(), sizeof address.sun_path - 1);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                !becomeNobody() || ::listen(fd, 8) != 0 || ::write(ready[1], "r", 1) != 1)
                return 2;
            for (;;) {
                const int peer = ::accept(fd, nullptr, nullptr);
                if (peer < 0)
                    return 3;
                char got[64];
                pollfd request{peer, POLLIN, 0};
                if (::poll(&request, 1, 1000) == 1)
                    if (const ssize_t n = ::read(peer, got, sizeof got);
                        n > 0 && ::write(heard[1], got, static_cast<size_t>(n)) != n)
                        return 4;
                [[maybe_unused]] const ssize_t answered = ::write(peer, "login\n", 6);
                ::close(peer);
            }
        });
        ::close(ready[1]);
        ::close(heard[1]);
        char r = 0;
        ASSERT_EQ(::read(ready[0], &r, 1), 1);
        CSingleInstance second;
        EXPECT_EQ(second.tryAcquire(folder), CSingleInstance::Result::HeldByOther);
        EXPECT_EQ(second.otherStage(), CSingleInstance::Stage::Main);
        second.askOtherForward();
        ::kill(planted, SIGKILL);
        ::waitpid(planted, nullptr, 0);
        std::string told;
        char got[64];
        for (ssize_t n; (n = ::read(heard[0], got, sizeof got)) > 0;)
            told.append(got, static_cast<size_t>(n));
        EXPECT_EQ(told, "");
        ::close(ready[0]);
        ::close(heard[0]);
    }
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

// A folder that cannot take the lock file is no other instance: on a full
// disk the program once said it was already running.
class SealedDataFolder : public testing::TestWithParam<SealedFolder::Kind> {};

TEST_P(SealedDataFolder, StillAdmitsOneInstance) {
    const std::vector<int> errors = GetParam() == SealedFolder::Kind::ReadOnly
                                        ? std::vector<int>{EROFS, EACCES}
                                        : std::vector<int>{ENOSPC};
    SealedFolder folder(GetParam());
    if (!folder.available())
        GTEST_SKIP() << "no folder of this kind can be made here";
    CSingleInstance first;
    ASSERT_EQ(first.tryAcquire(folder.path()), CSingleInstance::Result::Acquired);
    EXPECT_NE(std::find(errors.begin(), errors.end(), first.folderError()), errors.end())
        << first.folderError();
    CSingleInstance second;
    EXPECT_EQ(second.tryAcquire(folder.path()), CSingleInstance::Result::HeldByOther);
    EXPECT_EQ(folderWriteError(folder.path()), first.folderError());
}

INSTANTIATE_TEST_SUITE_P(SingleInstanceTest, SealedDataFolder,
                         testing::Values(SealedFolder::Kind::ReadOnly, SealedFolder::Kind::Full),
                         [](const auto& info) {
                             return info.param == SealedFolder::Kind::ReadOnly ? "ReadOnly"
                                                                               : "Full";
                         });

TEST(SingleInstanceTest, WritableDataFolderHasNoWriteError) {
    QTemporaryDir plain;
    EXPECT_EQ(folderWriteError(fs::path(plain.path().toStdString())), 0);
}

// A full or read-only data folder is not reported at the start: the cards
// can still be read, and a save that fails says so itself.
TEST_F(MainAppTest, ASealedDataFolderStartsWithoutABox) {
    int ran = 0;
    for (const SealedFolder::Kind kind : {SealedFolder::Kind::Full, SealedFolder::Kind::ReadOnly}) {
        SealedFolder sealed(kind, [](const fs::path& folder) {
            for (const char* sub : {"backup", "mydata", "mypic", "mysms"})
                fs::create_directories(folder / sub);
        });
        if (!sealed.available())
            continue;
        ++ran;
        qputenv("VELMORAN_DATA_DIR", QByteArray::fromStdString(sealed.path().string()));
        ScriptedMessageBoxes boxes;
        CountingApp app;
        EXPECT_EQ(app.InitInstance(), 1);
        ASSERT_NE(app.MainWindow(), nullptr);
        for (const msgbox::Call& call : boxes.calls())
            ADD_FAILURE() << call.text;
        app.ExitInstance();
    }
    if (ran == 0)
        GTEST_SKIP() << "no sealed folder can be made here";
}

// A desktop file that is no file is named only when the step that needs it
// runs and fails: with the desktop shortcut switched off, nothing is said.
TEST_F(MainAppTest, ARefusedUserFoldersFileIsNotNamedWhenTheDesktopStepIsOff) {
    std::ofstream(folder() / "Velmoran.INI") << "[General]\r\nIfCreateShortcutLink2Desktop=0\r\n";
    const fs::path dirs = shell::userDirsFile();
    fs::create_directories(dirs.parent_path());
    fs::remove(dirs);
    ASSERT_EQ(::mkfifo(dirs.c_str(), 0600), 0);
    Deadline deadline(30);
    ScriptedMessageBoxes boxes;
    NoStoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    EXPECT_EQ(app.session().settings().IfCreateShortcutLink2Desktop, 0);
    for (const msgbox::Call& call : boxes.calls())
        EXPECT_EQ(call.text.find(dirs.string()), std::string::npos) << call.text;
    boxes.answer(msgbox::IdNo);
    DialogStep<CExitDlg> confirm([](CExitDlg* exit) { exit->accept(); });
    app.MainWindow()->close();
    app.ExitInstance();
    EXPECT_EQ(fs::symlink_status(dirs).type(), fs::file_type::fifo);
    fs::remove(dirs);
}

namespace {

// Logs in as the login would leave it: the header with the user's key, and
// the cards of the store in the collections.
class StoreApp : public CMainApp {
public:
    StoreApp() : CMainApp(argc, argv) {}
    void PauseSplash(CSplashWnd&, int) override {}
    int OpenCardStore() override {
        CCardFileHeader& header = session().header();
        initFileHeader(header);
        makeSessionKey(header.sessionKey.data(), "secret", 6, header.userTag.data(), 4);
        for (const char* name : {"张三", "Anna"}) {
            CPersCard card;
            card.SetField(PF_NAME, name);
            session().persCards().Add(card);
        }
        CUnitCard company;
        company.SetField(UF_NAME, "甲公司");
        session().unitCards().Add(company);
        m_loggedIn = 1;
        return 1;
    }
    // The cards of a store written under the open header; false when it
    // cannot be read.
    bool readStored(const fs::path& path, CPersCardList& pers, CUnitCardList& units) const;
    // Personal and company card counts of such a store.
    std::pair<int, int> storedCounts(const fs::path& path) const;
};

bool StoreApp::readStored(const fs::path& path, CPersCardList& pers, CUnitCardList& units) const {
    CCardFileHeader header;
    if (!readFileHeader(header, path).ok())
        return false;
    header.sessionKey = session().header().sessionKey;
    return readFileData(pers, units, path, header).ok();
}

std::pair<int, int> StoreApp::storedCounts(const fs::path& path) const {
    CPersCardList pers;
    CUnitCardList units;
    if (!readStored(path, pers, units))
        return {-1, -1};
    return {pers.GetCount(), units.GetCount()};
}

class MainAppStoreTest : public DataFolderFixture {
protected:
    // The folder tree of a card page, shown as the user shows it.
    static CFolderTree* showFolders(CMainWorkspaceWnd* ws, int page) {
        ws->setCurrentIndex(page);
        for (QAbstractButton* tab : ws->navigationPane(page)->findChildren<QAbstractButton*>())
            if (tab->text() == toQString("文件夹"))
                tab->click();
        QApplication::processEvents();
        return ws->folderTree(page);
    }
    // A command of a folder tree's menu; name goes into its name dialog.
    template <class Tree>
    static void fromMenu(Tree* tree, int command, const char* name) {
        ModalScript script;
        if (name)
            script.on(IDD_INPUT_INFO, [name](QWidget* d) {
                ModalScript::type(d, IDC_INPUT_VALUE, name);
                ModalScript::click(d, IDOK);
            });
        const std::unique_ptr<QMenu> menu = tree->buildContextMenu();
        findByResourceId<QAction>(menu.get(), command)->trigger();
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(script.unexpected().empty());
    }

    ScriptedMessageBoxes boxes;
};

} // namespace

TEST_F(MainAppStoreTest, TheWindowListsTheCardsAndItsTimersAndExitWriteTheStore) {
    StoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->workspace()->persListView()->model()->rowCount(), 2);
    EXPECT_EQ(frame->workspace()->unitListView()->model()->rowCount(), 1);

    frame->OnTimer(frametimers::AutoSave);
    frame->OnTimer(frametimers::Backups);
    frame->OnTimer(frametimers::Rotation);
    EXPECT_TRUE(frame->balloons().empty());
    EXPECT_EQ(app.storedCounts(folder() / "Velmoran.VD2"), std::pair(2, 1));
    int backups = 0;
    for (const auto& entry : fs::directory_iterator(folder() / "backup")) {
        EXPECT_EQ(app.storedCounts(entry.path()), std::pair(2, 1)) << entry.path();
        ++backups;
    }
    EXPECT_EQ(backups, 4); // month, day, hour and the first rotation

    // A backup that cannot be written says so at the tray, and nothing else.
    fs::remove_all(folder() / "backup");
    std::ofstream(folder() / "backup") << "not a folder";
    frame->OnTimer(frametimers::Rotation);
    ASSERT_EQ(frame->balloons().size(), 1u);
    EXPECT_NE(frame->balloons()[0].second.find("执行智能备份10时出错[Velmoran_0002.VD2]"),
              std::string::npos);

    CPersCard added;
    added.SetField(PF_NAME, "李四");
    app.session().persCards().Add(added);
    app.ExitInstance();
    EXPECT_EQ(app.storedCounts(folder() / "Velmoran.VD2"), std::pair(3, 1));
    EXPECT_TRUE(boxes.calls().empty());
}

// A backup that cannot be written says so in the words of its message: the
// balloon of the timed backups names the file, the box of the manual one its
// code.
TEST_F(MainAppStoreTest, BackupFailuresAreToldInTheirOwnWords) {
    StoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    fs::remove_all(folder() / "backup");
    std::ofstream(folder() / "backup") << "not a folder";

    frame->OnTimer(frametimers::Rotation);
    ASSERT_EQ(frame->balloons().size(), 1u);
    const std::string& balloon = frame->balloons()[0].second;
    EXPECT_NE(balloon.find("执行智能备份10时出错[Velmoran_0001.VD2]!\n个人名片="),
              std::string::npos)
        << balloon;
    // The file name only: no path, no added reason.
    EXPECT_EQ(balloon.find(folder().string()), std::string::npos) << balloon;
    EXPECT_EQ(balloon.find("原因"), std::string::npos) << balloon;

    ASSERT_TRUE(triggerAction(*frame, ID_BACKUP_ALL));
    ASSERT_EQ(boxes.calls().size(), 1u);
    const std::string& box = boxes.calls()[0].text;
    EXPECT_EQ(box, "备份名片失败[-1401]!");
    app.ExitInstance();
}

// A card too large for the store is cut when a backup writes it. The timer
// tells it at the tray, as it tells a failed backup, never in a box over
// what the user is doing; the manual backup tells it in its own box. Each
// names the file it wrote.
TEST_F(MainAppStoreTest, ACardCutByABackupIsToldWithTheFileWritten) {
    StoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    const auto addTooLarge = [&](const char* name) {
        CUnitCard card;
        card.SetField(UF_NAME, name);
        card.SetField(UF_NOTES, std::string(70000, 'x'));
        app.session().unitCards().Add(card);
    };
    const std::string cut = "的内容超过了单张名片的存储上限, 已将其中最长的文字截短后保存.";

    addTooLarge("远华");
    frame->OnTimer(frametimers::Rotation);
    EXPECT_TRUE(boxes.calls().empty());
    ASSERT_EQ(frame->balloons().size(), 1u);
    const std::string& balloon = frame->balloons()[0].second;
    EXPECT_NE(balloon.find("保存名片记录到备份文件[Velmoran_0001.VD2]:\n名片[远华](备注截去末尾"),
              std::string::npos)
        << balloon;
    EXPECT_NE(balloon.find("字节)" + cut), std::string::npos) << balloon;
    EXPECT_EQ(balloon.find("Velmoran.VD2"), std::string::npos) << balloon;
    EXPECT_EQ(app.storedCounts(folder() / "backup" / "Velmoran_0001.VD2"), std::pair(2, 2));

    addTooLarge("近华");
    ASSERT_TRUE(triggerAction(*frame, ID_BACKUP_ALL));
    ASSERT_EQ(boxes.calls().size(), 1u);
    const std::string& box = boxes.calls()[0].text;
    EXPECT_EQ(box.rfind("备份所有个人/单位名片成功!", 0), 0u) << box;
    EXPECT_NE(box.find("]\n保存名片记录到备份文件[Velmoran_"), std::string::npos) << box;
    EXPECT_NE(box.find(".VD2]:\n名片[近华](备注截去末尾"), std::string::npos) << box;
    EXPECT_NE(box.find("字节)" + cut), std::string::npos) << box;
    EXPECT_EQ(frame->balloons().size(), 1u);
    app.ExitInstance();
}

// The sheet of 修改自己个人名片 may leave the own card too large for the
// store: nothing is said then, and the card stays whole in memory. The save
// command cuts it, names it in its box, and the store holds the new name.
TEST_F(MainAppStoreTest, ACardTheSheetMadeTooLargeIsCutAndNamedByTheSave) {
    StoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    CPersCard own = *app.session().persCards().GetOwnCard();
    own.SetField(PF_NAME, "甲");
    own.SetField(PF_CARD_ID, "aM-m6PCy");
    own.SetField(PF_NOTES, std::string(static_cast<size_t>(kMaxStorablePackedSize), 'x'));
    own.ShortenToFitStore();
    *app.session().persCards().GetOwnCard() = own;
    ASSERT_TRUE(app.session().persCards().GetOwnCard()->FitsInStore());

    ModalScript sheet;
    sheet.on(IDD_PERS_EDIT_SHEET, [](QWidget* s) {
        ModalScript::type(s, IDC_PN_NAME, "甲乙丙丁");
        ModalScript::click(s, IDOK);
    });
    ASSERT_TRUE(triggerAction(*frame, ID_EDIT_MY_PERS_CARD));
    runModal(sheet);
    ASSERT_TRUE(sheet.finished());
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_FALSE(app.session().persCards().GetOwnCard()->FitsInStore());

    ASSERT_TRUE(triggerAction(*frame, ID_FILE_SAVE));
    ASSERT_EQ(boxes.calls().size(), 1u);
    const std::string& box = boxes.calls()[0].text;
    EXPECT_EQ(box.rfind("保存名片记录到系统文件[Velmoran.VD2]:\n名片[甲乙丙丁](备注截去末尾", 0),
              0u)
        << box;
    EXPECT_NE(box.find("的内容超过了单张名片的存储上限, 已将其中最长的文字截短后保存."),
              std::string::npos)
        << box;
    CPersCardList pers;
    CUnitCardList units;
    ASSERT_TRUE(app.readStored(folder() / "Velmoran.VD2", pers, units));
    EXPECT_EQ(std::string(pers.GetOwnCard()->GetField(PF_NAME)), "甲乙丙丁");
    EXPECT_EQ(pers.GetCount(), 2);
    app.ExitInstance();
}

// The settings dialogs change the settings in memory; the save command
// writes them (and the exit would), a folder command does not. An SMS
// registration lives in the store's header and is written with the store.
TEST_F(MainAppStoreTest, SettingsDialogsAndARegistrationWriteAtTheSave) {
    StoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    const fs::path ini = folder() / "Velmoran.INI";
    auto run = [](ModalScript& script, const std::function<void()>& command) {
        command();
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(script.unexpected().empty());
    };
    auto click = [](QWidget* d, int id) { findByResourceId<QAbstractButton>(d, id)->click(); };
    auto iniText = [&ini] {
        std::ifstream in(ini, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = iniText();

    ModalScript options;
    options.on(IDD_OPTIONS_SHEET, [](QWidget* w) {
        auto* sheet = static_cast<CSheetOptions*>(w);
        sheet->tabs()->setCurrentIndex(2);
        findByResourceId<QLineEdit>(&sheet->m_pageClassinfo, IDC_OPT_PERS_CLASS[0])
            ->setText(toQString("老客户"));
        sheet->accept();
    });
    run(options, [&] { triggerAction(*frame, ID_SYSTEM_OPTIONS); });

    ModalScript lists;
    lists.on(IDD_OPTION_LISTS, [&](QWidget* d) {
        {
            auto* l = findByResourceId<QListWidget>(d, IDC_OL_LISTS);
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                              l->visualItemRect(l->item(0)).center());
        }
        findByResourceId<QListWidget>(d, IDC_OL_ITEMS)->setCurrentRow(0);
        boxes.answer(msgbox::IdYes);
        click(d, IDC_OL_DELETE);
        click(d, IDC_OL_SAVE);
        static_cast<QDialog*>(d)->reject();
    });
    const size_t ways = app.session().settingsStore().list(VL::MsgType).items.size();
    run(lists, [&] { triggerAction(*frame, ID_OPTION_LISTS); });

    ModalScript regions;
    regions.on(C3LArrayDlg::IDD, [&](QWidget* d) {
        auto* tree = findByResourceId<QTreeWidget>(d, C3LArrayDlg::IDC_TREE);
        tree->setCurrentItem(tree->topLevelItem(0));
        click(d, C3LArrayDlg::IDC_DELETE);
        click(d, IDOK);
    });
    run(regions, [&] { triggerAction(*frame, ID_REGION_SETTINGS); });

    const SmsComposeContext& compose = frame->smsCommands()->data().compose;
    ModalScript signature;
    signature.on(IDD_SMS_SIGNATURE, [&](QWidget* d) {
        click(d, IDC_SMSSIG_NONE);
        click(d, IDOK);
    });
    run(signature, [&] { EXPECT_TRUE(compose.configureSignature(frame)); });
    EXPECT_EQ(iniText(), before);

    // A folder command writes its folder section at once and nothing else:
    // the unsaved settings above stay off the disk, also for a start after a
    // kill here.
    const auto sectionText = [&](const char* section) {
        std::string text;
        for (const profile::Entry& e : profile::sectionEntries(ini, section))
            text += e.key + "=" + e.value + "\n";
        return text;
    };
    const std::string general = sectionText("General"), msgTypes = sectionText("MsgType");
    fromMenu(showFolders(frame->workspace(), 0), CFolderTree::ID_NEW_ROOT_FOLDER, "新根");
    frame->workspace()->setCurrentIndex(2);
    fromMenu(frame->workspace()->smsFolderTree(), CSMSFolderTree::kNewFolder, "短信夹");
    EXPECT_EQ(sectionText("General"), general);
    EXPECT_EQ(sectionText("MsgType"), msgTypes);
    CSettingsStore afterKill;
    LoadSettingsFiles(afterKill, ini, folder() / "Velmoran.SYS");
    EXPECT_EQ(afterKill.persFolders.GetPaths().back(), "新根");
    EXPECT_EQ(afterKill.smsFolders.GetPaths(), std::vector<std::string>{"短信夹"});
    EXPECT_NE(afterKill.settings.PersMyClass[0], "老客户");
    EXPECT_EQ(afterKill.settings.MySMSSignatureType, 1);
    EXPECT_EQ(afterKill.list(VL::MsgType).items.size(), ways);
    EXPECT_NE(afterKill.regions.JoinLevel1(';'),
              app.session().settingsStore().regions.JoinLevel1(';'));

    ModalScript registration;
    registration.on(IDD_SMS_REGISTER, [](QWidget* d) {
        ModalScript::type(d, IDC_SMSREG_MOBILE, "13800138000");
        ModalScript::type(d, IDC_SMSREG_PASSWORD, "sms-pw");
        ModalScript::type(d, IDC_SMSREG_CONFIRM, "sms-pw");
        ModalScript::click(d, IDOK);
    });
    run(registration, [&] { EXPECT_TRUE(compose.registerAccount(frame)); });
    const auto storedMobile = [&] {
        CCardFileHeader stored;
        if (outcomeOf(readFileHeader(stored, folder() / "Velmoran.VD2")) < 1)
            return std::string("(not stored)");
        return std::string(stored.smsMobile.data(),
                           std::find(stored.smsMobile.begin(), stored.smsMobile.end(), '\0'));
    };
    EXPECT_NE(storedMobile(), "13800138000");

    ASSERT_TRUE(triggerAction(*frame, ID_FILE_SAVE));
    EXPECT_EQ(storedMobile(), "13800138000");
    EXPECT_EQ(app.storedCounts(folder() / "Velmoran.VD2"), std::pair(2, 1));
    EXPECT_EQ(profile::getString(ini, "General", "PersMyClass1", ""), "老客户");
    EXPECT_EQ(profile::getString(ini, "MsgType", "Count", ""), std::to_string(ways - 1));
    EXPECT_FALSE(profile::keyNames(ini, "Country_Province_City").empty());
    EXPECT_EQ(profile::getString(ini, "General", "MySMSSignatureType", ""), "0");
    app.ExitInstance();
}

// A failed save from Ctrl+S offers to retry or to go on working, and after
// No the window stays. Only the save of the exit says that No leaves the
// program.
TEST_F(MainAppStoreTest, AFailedSaveSaysWhatNoDoesAndTheProgramDoesIt) {
    StoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    const fs::path store = folder() / "Velmoran.VD2";
    // A folder where the store should be: it can never be replaced.
    fs::create_directory(store);
    const std::string failed = "保存名片记录到系统文件[Velmoran.VD2]错误: save2File(.)=";
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    boxes.answer(msgbox::IdYes);
    boxes.answer(msgbox::IdNo);
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(boxes.calls().size(), 2u);
    for (const msgbox::Call& call : boxes.calls()) {
        EXPECT_EQ(call.text.rfind(failed, 0), 0u) << call.text;
        EXPECT_NE(call.text.find("\n2.暂不保存,继续使用本软件(本次修改或新增的名片数据尚未保存,"
                                 "请稍后再次保存),请选择否(N)"),
                  std::string::npos)
            << call.text;
        EXPECT_EQ(call.text.find("退出"), std::string::npos) << call.text;
    }
    QApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(app.MainWindow(), frame);

    // The exit really ends the program: its question says so.
    app.ExitInstance();
    ASSERT_EQ(boxes.calls().size(), 3u);
    EXPECT_NE(boxes.calls()[2].text.find(
                  "\n2.需要退出本软件(本次修改或新增的名片数据将会丢失),请选择否(N)"),
              std::string::npos)
        << boxes.calls()[2].text;
}

// An SMS folder made or renamed through the tree's menu is in Velmoran.INI
// when the command returns, and the settings writes that follow (options OK
// here) keep it: a kill before the exit loses none of them.
TEST_F(MainAppStoreTest, SmsFoldersAreOnDiskWhenTheCommandReturns) {
    StoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    const fs::path ini = folder() / "Velmoran.INI";
    frame->workspace()->setCurrentIndex(2);
    QApplication::processEvents();
    CSMSFolderTree* tree = frame->workspace()->smsFolderTree();
    auto stored = [&] {
        std::vector<std::string> folders;
        const int count = std::atoi(profile::getString(ini, "SMSFolder", "Count", "0").c_str());
        for (int i = 1; i <= count; ++i)
            folders.push_back(
                profile::getString(ini, "SMSFolder", "Value" + std::to_string(i), ""));
        return folders;
    };
    using Folders = std::vector<std::string>;

    fromMenu(tree, CSMSFolderTree::kNewFolder, "工作");
    EXPECT_EQ(stored(), Folders{"工作"});
    clickTreeItem(*tree, tree->topLevelFolder("工作"));
    fromMenu(tree, CSMSFolderTree::kNewFolder, "家人");
    fromMenu(tree, CSMSFolderTree::kRenameFolder, "项目");
    EXPECT_EQ(stored(), (Folders{"项目", "家人"}));

    ModalScript options;
    options.on(IDD_OPTIONS_SHEET, [](QWidget* w) { static_cast<CSheetOptions*>(w)->accept(); });
    triggerAction(*frame, ID_SYSTEM_OPTIONS);
    EXPECT_TRUE(options.finished());
    EXPECT_EQ(stored(), (Folders{"项目", "家人"}));
    EXPECT_TRUE(boxes.calls().empty());
    app.ExitInstance();
    EXPECT_EQ(stored(), (Folders{"项目", "家人"}));
}

// A card folder made, renamed or moved through a folder tree's menu is in
// Velmoran.INI when the command returns, and a rename that refiles cards has
// them in the store too: a kill before the exit loses neither the folder nor
// the way to its cards. The settings writes that follow keep all of it.
TEST_F(MainAppStoreTest, CardFoldersAreOnDiskWhenTheCommandReturns) {
    StoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    const fs::path ini = folder() / "Velmoran.INI";
    CMainWorkspaceWnd* ws = frame->workspace();
    auto stored = [&](const char* section) {
        std::vector<std::string> folders;
        const int count = std::atoi(profile::getString(ini, section, "Count", "0").c_str());
        for (int i = 1; i <= count; ++i)
            folders.push_back(profile::getString(ini, section, "Value" + std::to_string(i), ""));
        return folders;
    };
    auto storedFolderOf = [&](const char* name) {
        CPersCardList pers;
        CUnitCardList units;
        if (app.readStored(folder() / "Velmoran.VD2", pers, units))
            for (int i = 0; i < pers.GetCount(); ++i)
                if (pers.GetAt(i)->GetField(PF_NAME) == name)
                    return std::string(pers.GetAt(i)->GetField(PF_FOLDER));
        return std::string("(not stored)");
    };
    using Folders = std::vector<std::string>;
    // The folders of a first start, then those the user adds.
    auto with = [](const CFolderPathList& start, const Folders& added) {
        Folders folders = start.GetPaths();
        folders.insert(folders.end(), added.begin(), added.end());
        return folders;
    };
    const CSettingsStore& settings = app.session().settingsStore();
    const CFolderPathList persStart = settings.persFolders, unitStart = settings.unitFolders;

    CFolderTree* pers = showFolders(ws, 0);
    ASSERT_TRUE(pers->isVisible());
    fromMenu(pers, CFolderTree::ID_NEW_ROOT_FOLDER, "工作");
    EXPECT_EQ(stored("PersFolder"), with(persStart, {"工作"}));
    // 张三 was filed there.
    app.session().persCards().GetAt(0)->SetField(PF_FOLDER, "工作");
    clickTreeItem(*pers, treeItemNamed(*pers, toQString("工作")));
    fromMenu(pers, CFolderTree::ID_NEW_SUB_FOLDER, "北京");
    fromMenu(pers, CFolderTree::ID_RENAME_FOLDER, "项目");
    EXPECT_EQ(stored("PersFolder"), with(persStart, {"项目.北京"}));
    EXPECT_EQ(storedFolderOf("张三"), "项目");

    CFolderTree* unit = showFolders(ws, 1);
    fromMenu(unit, CFolderTree::ID_NEW_ROOT_FOLDER, "伙伴");
    fromMenu(unit, CFolderTree::ID_NEW_ROOT_FOLDER, "供应商");
    clickTreeItem(*unit, treeItemNamed(*unit, toQString("供应商")));
    findByResourceId<QAction>(unit->buildContextMenu().get(), CFolderTree::ID_MOVE_UP)->trigger();
    EXPECT_EQ(stored("UnitFolder"), with(unitStart, {"供应商", "伙伴"}));

    ModalScript options;
    options.on(IDD_OPTIONS_SHEET, [](QWidget* w) { static_cast<CSheetOptions*>(w)->accept(); });
    triggerAction(*frame, ID_SYSTEM_OPTIONS);
    EXPECT_TRUE(options.finished());
    EXPECT_EQ(stored("PersFolder"), with(persStart, {"项目.北京"}));
    EXPECT_EQ(stored("UnitFolder"), with(unitStart, {"供应商", "伙伴"}));
    EXPECT_TRUE(boxes.calls().empty());
    app.ExitInstance();
    EXPECT_EQ(stored("PersFolder"), with(persStart, {"项目.北京"}));
    EXPECT_EQ(storedFolderOf("张三"), "项目");
}

// A rename whose save the user gave up keeps the old folder in Velmoran.INI
// through every write of the settings (options OK here): the store still
// files the cards under it. The first save that reaches the store, be it
// Ctrl+S, the auto-save or the exit's, lets it go.
TEST_F(MainAppStoreTest, OldFolderNamesStayOnDiskUntilTheCardsAreSaved) {
    std::ofstream(folder() / "Velmoran.INI")
        << "[General]\r\nOperateOnClose=1\r\nIfPromptOnExit=0\r\n";
    StoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    const fs::path ini = folder() / "Velmoran.INI";
    const fs::path store = folder() / "Velmoran.VD2";
    auto onDisk = [&](const char* name) {
        const int count = std::atoi(profile::getString(ini, "PersFolder", "Count", "0").c_str());
        for (int i = 1; i <= count; ++i)
            if (profile::getString(ini, "PersFolder", "Value" + std::to_string(i), "") == name)
                return true;
        return false;
    };
    auto storedFolder = [&] {
        CPersCardList pers;
        CUnitCardList units;
        if (!app.readStored(store, pers, units))
            return std::string("(not stored)");
        return std::string(pers.GetAt(0)->GetField(PF_FOLDER));
    };
    auto acceptOptions = [&] {
        ModalScript options;
        options.on(IDD_OPTIONS_SHEET, [](QWidget* w) { static_cast<CSheetOptions*>(w)->accept(); });
        triggerAction(*frame, ID_SYSTEM_OPTIONS);
        EXPECT_TRUE(options.finished());
    };
    app.session().persCards().GetAt(0)->SetField(PF_FOLDER, "同学");
    CFolderTree* tree = showFolders(frame->workspace(), 0);
    struct Step {
        const char* from;
        const char* to;
        std::function<void()> save;
    };
    const Step steps[] = {
        {"同学", "学友", [&] { triggerAction(*frame, ID_FILE_SAVE); }},
        // The auto-save writes the cards; the next write of the settings (a
        // folder command's here) drops the old name.
        {"学友", "校友会",
         [&] {
             frame->OnTimer(frametimers::AutoSave);
             fromMenu(tree, CFolderTree::ID_NEW_ROOT_FOLDER, "新根");
         }},
        {"校友会", "老同学",
         [&] {
             frame->close();
             app.ExitInstance();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.to);
        // A folder where the store should be: the save fails, and the user
        // gives it up (the question's default).
        fs::remove(store);
        fs::create_directory(store);
        const size_t asked = boxes.calls().size();
        clickTreeItem(*tree, treeItemNamed(*tree, toQString(step.from)));
        fromMenu(tree, CFolderTree::ID_RENAME_FOLDER, step.to);
        EXPECT_EQ(boxes.calls().size(), asked + 1);
        EXPECT_TRUE(onDisk(step.to));
        EXPECT_TRUE(onDisk(step.from));
        acceptOptions();
        EXPECT_TRUE(onDisk(step.from));

        fs::remove(store);
        step.save();
        EXPECT_EQ(storedFolder(), step.to);
        EXPECT_TRUE(onDisk(step.to));
        EXPECT_FALSE(onDisk(step.from));
    }
}

namespace {

struct FolderCommand {
    int page; // 0 and 1 the card pages, 2 the SMS page
    const char* folder;
    int id;
    const char* name; // typed into the name dialog
    // The store cannot be replaced: the user gives up the command's save,
    // closes the window and gives up the save of the exit too.
    bool storeRefused = false;
};
const FolderCommand kFolderCommands[] = {
    {0, "同学", CFolderTree::ID_RENAME_FOLDER, "XYZ"},
    {0, "北京", CFolderTree::ID_RENAME_FOLDER, "上海"},
    {0, "北京", CFolderTree::ID_MOVE_TO_ROOT, nullptr},
    {0, "北京", CFolderTree::ID_DELETE_FOLDER, nullptr},
    {0, "同学", CFolderTree::ID_NEW_SUB_FOLDER, "广州"},
    {0, "朋友", CFolderTree::ID_MOVE_UP, nullptr},
    {0, "同学", CFolderTree::ID_MOVE_DOWN, nullptr},
    {1, "客户", CFolderTree::ID_RENAME_FOLDER, "顾客"},
    {2, "朋友", CSMSFolderTree::kRenameFolder, "家人"},
    {2, "朋友", CSMSFolderTree::kDeleteFolder, nullptr},
    {2, "朋友", CSMSFolderTree::kNewFolder, "家人"},
    {0, "同学", CFolderTree::ID_RENAME_FOLDER, "XYZ", true},
    {0, "北京", CFolderTree::ID_MOVE_TO_ROOT, nullptr, true},
    {1, "客户", CFolderTree::ID_RENAME_FOLDER, "顾客", true},
};
// How the process that runs one of them ends.
constexpr int kKilled = 71, kFinished = 72, kNotStarted = 73;
// Set for that process: the data folder, the command's index and n.
constexpr char kKillRunVariable[] = "VELMORAN_TEST_FOLDER_KILL";

// The cards, and how many SMS messages, found in a folder of the tree.
struct Found {
    std::vector<std::string> cards;
    int messages = 0;
    bool operator==(const Found&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Found& found) {
    for (const std::string& card : found.cards)
        out << card << " ";
    return out << found.messages << " messages";
}

// 张三 in 同学.北京, Anna in 同学, 甲公司 in 客户.
void fileTheCards(CCardStoreSession& session) {
    session.persCards().GetAt(0)->SetField(PF_FOLDER, "同学.北京");
    session.persCards().GetAt(1)->SetField(PF_FOLDER, "同学");
    session.unitCards().GetAt(0)->SetField(UF_FOLDER, "客户");
}

} // namespace

// A folder command killed at each of its writes in turn (the process ends
// right before its nth file replacement or rename), then a start on the files
// it left: every card and every SMS message is in a folder the tree shows,
// unless the finished command itself takes the folder away (a delete). When
// the store refuses its writes and the user gives up the saves, through the
// exit, nothing at all may leave the tree: the store still files the cards
// under the old folders.
TEST_F(MainAppStoreTest, AKillAtAnyWriteOfAFolderCommandLeavesEveryItemInTheTree) {
    if (const char* run = std::getenv(kKillRunVariable)) {
        // The process that runs the command and is killed: a program of its
        // own, started on the files the test prepared.
        char dir[4096] = {};
        int index = 0, n = 0;
        if (std::sscanf(run, "%d %d %4095[^\n]", &index, &n, dir) != 3)
            ::_exit(kNotStarted);
        qputenv("VELMORAN_DATA_DIR", dir);
        StoreApp app;
        if (app.InitInstance() != 1)
            ::_exit(kNotStarted);
        fileTheCards(app.session());
        auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
        const FolderCommand& c = kFolderCommands[index];
        if (c.storeRefused) {
            // A folder where the store was: it can never be replaced. The
            // retry questions take their default, No.
            const fs::path store = app.session().paths().storePath;
            fs::remove(store);
            fs::create_directory(store);
        }
        CMainWorkspaceWnd* ws = frame->workspace();
        std::optional<AtomicFileExitAt> exitAt;
        if (c.page < 2) {
            CFolderTree* tree = showFolders(ws, c.page);
            clickTreeItem(*tree, treeItemNamed(*tree, toQString(c.folder)));
            exitAt.emplace(n, kKilled);
            fromMenu(tree, c.id, c.name);
        } else {
            ws->setCurrentIndex(2);
            CSMSFolderTree* sms = ws->smsFolderTree();
            clickTreeItem(*sms, sms->topLevelFolder(c.folder));
            exitAt.emplace(n, kKilled);
            fromMenu(sms, c.id, c.name);
        }
        if (c.storeRefused) {
            frame->close();
            app.ExitInstance();
        }
        ::_exit(kFinished);
    }

    CCardFileHeader key;
    {
        StoreApp app;
        ASSERT_EQ(app.InitInstance(), 1);
        auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
        ASSERT_NE(frame, nullptr);
        CMainWorkspaceWnd* ws = frame->workspace();
        CFolderTree* pers = showFolders(ws, 0);
        clickTreeItem(*pers, treeItemNamed(*pers, toQString("同学")));
        fromMenu(pers, CFolderTree::ID_NEW_SUB_FOLDER, "北京");
        fileTheCards(app.session());
        ws->setCurrentIndex(2);
        fromMenu(ws->smsFolderTree(), CSMSFolderTree::kNewFolder, "朋友");
        CSMSList messages;
        for (const char* text : {"一", "二", "三"}) {
            CSMSRecord r;
            r.SetField(CSMSRecord::Mobiles, "13800000000");
            r.SetField(CSMSRecord::Content, text);
            messages.Add(r, -1);
        }
        ASSERT_TRUE(saveSMSFolderFile(messages, {app.session().paths().smsFolder, "朋友",
                                                 makeSMSFileName("朋友")})
                        .ok());
        key = app.session().header();
        // Closing the window ends the program without a question.
        app.session().settings().OperateOnClose = 1;
        app.session().settings().IfPromptOnExit = 0;
        app.ExitInstance();
    }
    const fs::path saved = folder() / "before";
    fs::create_directory(saved);
    const char* files[] = {"Velmoran.INI", "Velmoran.VD2", "mysms"};
    for (const char* name : files)
        fs::copy(folder() / name, saved / name, fs::copy_options::recursive);

    // Which cards, and how many messages, a start on the files finds in a
    // folder of the tree.
    auto start = [&] {
        CSettingsStore settings;
        LoadSettingsFiles(settings, folder() / "Velmoran.INI", folder() / "Velmoran.SYS");
        CCardFileHeader header;
        EXPECT_TRUE(readFileHeader(header, folder() / "Velmoran.VD2").ok());
        header.sessionKey = key.sessionKey;
        CPersCardList pers;
        CUnitCardList units;
        EXPECT_TRUE(readFileData(pers, units, folder() / "Velmoran.VD2", header).ok());
        auto inTree = [](const CFolderPathList& list, std::string_view folder) {
            return std::any_of(
                list.GetPaths().begin(), list.GetPaths().end(),
                [&](const std::string& p) { return isSameOrAncestorPath(folder, p); });
        };
        Found found;
        for (int i = 0; i < pers.GetCount(); ++i)
            if (inTree(settings.persFolders, pers.GetAt(i)->GetField(PF_FOLDER)))
                found.cards.emplace_back(pers.GetAt(i)->GetField(PF_NAME));
        for (int i = 0; i < units.GetCount(); ++i)
            if (inTree(settings.unitFolders, units.GetAt(i)->GetField(UF_FOLDER)))
                found.cards.emplace_back(units.GetAt(i)->GetField(UF_NAME));
        // Every folder of the SMS tree reads the file of its own name.
        std::set<std::string> smsFiles;
        for (const std::string& path : settings.smsFolders.GetPaths())
            for (size_t from = 0, dot = 0; dot != std::string::npos; from = dot + 1) {
                dot = path.find('.', from);
                smsFiles.insert(makeSMSFileName(path.substr(from, dot - from)));
            }
        for (const std::string& file : smsFiles) {
            CSMSList list;
            if (loadSMSFolderFile(list, {folder() / "mysms", "", file}) > 0)
                found.messages += list.GetCount();
        }
        return found;
    };
    const Found everything{{"张三", "Anna", "甲公司"}, 3};
    ASSERT_EQ(start(), everything);

    for (size_t index = 0; index < std::size(kFolderCommands); ++index) {
        const FolderCommand& c = kFolderCommands[index];
        SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(c.id));
        std::vector<Found> killed;
        bool finished = false;
        // A kill before the first write leaves the files checked above.
        for (int n = 2; !finished && n < 20; ++n) {
            for (const char* name : files) {
                fs::remove_all(folder() / name);
                fs::copy(saved / name, folder() / name, fs::copy_options::recursive);
            }
            const std::string run =
                std::to_string(index) + " " + std::to_string(n) + " " + folder().string();
            const std::string filter =
                std::string(
                    ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::setenv(kKillRunVariable, run.c_str(), 1);
                rerunTests("gui_tests", filter);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            const int code = WEXITSTATUS(status);
            ASSERT_TRUE(code == kKilled || code == kFinished) << code;
            if (c.storeRefused) {
                // No write reached the store: it is as the test left it.
                fs::remove_all(folder() / "Velmoran.VD2");
                fs::copy(saved / "Velmoran.VD2", folder() / "Velmoran.VD2");
            }
            if (code == kKilled) {
                killed.push_back(start());
                continue;
            }
            // What the finished command leaves out of the tree, a kill may
            // leave out too; nothing else. One whose saves were all given up
            // leaves nothing out: the store files the cards as before.
            const Found done = start();
            if (c.storeRefused) {
                EXPECT_EQ(done, everything);
            }
            const Found& allowed = c.storeRefused ? everything : done;
            for (size_t k = 0; k < killed.size(); ++k) {
                Found expected = everything;
                std::erase_if(expected.cards, [&](const std::string& card) {
                    auto has = [&](const Found& f) {
                        return std::find(f.cards.begin(), f.cards.end(), card) != f.cards.end();
                    };
                    return !has(allowed) && !has(killed[k]);
                });
                if (allowed.messages == 0 && killed[k].messages == 0)
                    expected.messages = 0;
                EXPECT_EQ(killed[k], expected) << "killed before write " << k + 2;
            }
            finished = true;
        }
        EXPECT_TRUE(finished);
    }
}

// The SMS dialog's card picker and the view of a backup's cards show the
// folders, cards and columns that the window's other card pickers show.
TEST_F(MainAppStoreTest, EveryCardPickerShowsTheSameFoldersCardsAndColumns) {
    StoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    // A folder the navigation pane has and the stored list does not yet.
    CFolderPathList& folders = app.session().settingsStore().persFolders;
    folders.Add("客户.北京");
    frame->workspace()->folderTree(0)->FillTree();
    folders.RemoveAll();

    struct Shown {
        std::vector<std::string> tree, columns;
        int rows = 0;
        bool operator==(const Shown&) const = default;
    };
    auto shown = [](CCardImportSheet& sheet) {
        std::array<Shown, 2> out;
        CCardImportPage* pages[] = {&sheet.persPage(), &sheet.unitPage()};
        for (size_t i = 0; i < 2; ++i) {
            pages[i]->ensureInitialized();
            for (QTreeWidgetItemIterator it(pages[i]->tree()); *it; ++it)
                out[i].tree.push_back(fromQString((*it)->text(0)));
            const QAbstractItemModel& model = *pages[i]->list()->model();
            for (int c = 0; c < model.columnCount(); ++c)
                out[i].columns.push_back(
                    fromQString(model.headerData(c, Qt::Horizontal).toString()));
            out[i].rows = model.rowCount();
        }
        return out;
    };
    CCardImportSheet reference("", frame, 0, frame->pickerSources());
    reference.SetMode(2);
    reference.SetPersCardList(&app.session().persCards());
    reference.SetUnitCardList(&app.session().unitCards());
    const std::array<Shown, 2> expected = shown(reference);
    ASSERT_NE(std::find(expected[0].tree.begin(), expected[0].tree.end(), "北京"),
              expected[0].tree.end());
    EXPECT_EQ(expected[0].rows, 2);
    EXPECT_EQ(expected[1].rows, 1);

    auto pickerStep = [&](ModalScript& script, const char* what) {
        script.on(CCardImportSheet::kDialogId, [&, what](QWidget* w) {
            auto* sheet = static_cast<CCardImportSheet*>(w);
            EXPECT_TRUE(shown(*sheet) == expected) << what;
            sheet->reject();
        });
    };
    // Each picker takes the folder from the pane again.
    folders.RemoveAll();
    ModalScript sms;
    pickerStep(sms, "SMS recipients");
    frame->workspace()->setCurrentIndex(CMainWorkspaceWnd::SMSPage);
    frame->smsCommands()->runCompose = [](CSMSSendDlg& dialog) { dialog.OnPick(); };
    triggerAction(*frame, ID_SEND_NEW_SMS);
    runModal(sms);

    frame->OnTimer(frametimers::Rotation);
    folders.RemoveAll();
    ModalScript restore;
    restore.on(IDD_RESTORE_BACKUP, [&](QWidget* w) {
        auto* dialog = static_cast<CRestoreBackupDlg*>(w);
        dialog->backupList().selectRow(0);
        dialog->OnView();
        dialog->reject();
    });
    pickerStep(restore, "a backup's cards");
    triggerAction(*frame, ID_RESTORE_ALL);
    runModal(restore);
    app.ExitInstance();
    EXPECT_TRUE(boxes.calls().empty());
}

// The maker's own host is the one: the program pulls its notices there and
// opens the maker's pages there, and a defaults file naming another host
// changes nothing.
TEST_F(MainAppStoreTest, TheMakersHostIsTheOneWhateverTheDefaultsFileSays) {
    std::vector<QUrl> opened;
    auto old = shellopen::setOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    LoopbackHttp server;
    server.setReply(LoopbackHttp::ok("mid=1&mtitle=hi"));
    const int pages[] = {ID_HELP_FAQ, ID_VISIT_HOME_PAGE, ID_VISIT_TUTORIAL, ID_SMS_NOTICE,
                         ID_BUY_SMS};
    const auto openedTexts = [&opened] {
        std::vector<std::string> texts;
        for (const QUrl& url : opened)
            texts.push_back(url.toString().toStdString());
        return texts;
    };
    {
        std::ofstream(folder() / "Velmoran.SYS").flush();
        StoreApp app;
        ASSERT_EQ(app.InitInstance(), 1);
        auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
        ASSERT_NE(frame, nullptr);
        for (int id : pages)
            triggerAction(*frame, id);
        EXPECT_EQ(openedTexts(), (std::vector<std::string>{
                                     "http://www.halvex.example/faq.html",
                                     "http://www.halvex.example/",
                                     "http://www.halvex.example/tutorial.html",
                                     "http://www.halvex.example/aboutsms.htm",
                                     "http://www.halvex.example/aboutsmsbuy.htm",
                                 }));
        // The pull starts (the tests' network gate keeps it on the machine).
        frame->OnTimer(frametimers::Pull);
        EXPECT_EQ(frame->serverMessages()->running(), 1);
        for (int i = 0; i < 500 && frame->serverMessages()->running() > 0; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        EXPECT_TRUE(boxes.calls().empty());
        app.ExitInstance();
    }
    const std::vector<std::string> makers = openedTexts();
    opened.clear();
    for (const std::string& named : {std::string(), server.host()}) {
        std::ofstream(folder() / "Velmoran.SYS") << "[URL]\r\nMessageHost=" << named << "\r\n";
        StoreApp app;
        ASSERT_EQ(app.InitInstance(), 1);
        auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
        ASSERT_NE(frame, nullptr);
        for (int id : pages)
            triggerAction(*frame, id);
        EXPECT_EQ(openedTexts(), makers) << named;
        opened.clear();
        frame->OnTimer(frametimers::Pull);
        EXPECT_EQ(frame->serverMessages()->running(), 1) << named;
        for (int i = 0; i < 500 && frame->serverMessages()->running() > 0; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        EXPECT_TRUE(boxes.calls().empty());
        app.ExitInstance();
    }
    EXPECT_TRUE(server.requests().empty()) << "the host the defaults file names is never asked";
    shellopen::setOpener(std::move(old));
}

// The sensitive-keyword check of the compose dialog downloads its word list
// from the maker's host, whatever the defaults file names (here nothing).
TEST_F(MainAppStoreTest, TheKeywordListComesFromTheMakersHost) {
    LoopbackHttp server;
    const std::string ini = "[SMSKeyword]\r\nVer=29990101\r\nCount=1\r\nV1=新词\r\n";
    server.setReply("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(ini.size()) +
                    "\r\nLast-Modified: Fri, 25 Mar 2011 06:30:00 GMT\r\n"
                    "Connection: close\r\n\r\n" +
                    ini);
    qputenv("XDG_CACHE_HOME",
            QFile::encodeName(QString::fromStdString((folder() / "cache").string())));
    // The maker's host is reached through a proxy on this machine, which the
    // tests' network gate lets through for this test alone.
    qputenv("http_proxy", QByteArray::fromStdString("http://" + server.host()));
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    const http::Gate gate = http::setGate({});
    std::ofstream(folder() / "Velmoran.SYS") << "[URL]\r\nMessageHost=\r\n";
    {
        StoreApp app;
        ASSERT_EQ(app.InitInstance(), 1);
        auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
        ASSERT_NE(frame, nullptr);
        frame->workspace()->setCurrentIndex(CMainWorkspaceWnd::SMSPage);
        frame->smsCommands()->runCompose = [](CSMSSendDlg& dialog) {
            dialog.show();
            findByResourceId<QPlainTextEdit>(&dialog, CSMSSendDlg::IdContent)
                ->setPlainText(toQString("恭喜中奖新词"));
            QTest::mouseClick(findByResourceId<QPushButton>(&dialog, CSMSSendDlg::IdKeywords),
                              Qt::LeftButton);
        };
        triggerAction(*frame, ID_SEND_NEW_SMS);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_NE(server.requests()[0].find("http://www.halvex.example/velmoran.sms "),
                  std::string::npos)
            << server.requests()[0];
        ASSERT_FALSE(boxes.calls().empty());
        for (const auto& call : boxes.calls())
            EXPECT_NE(call.text.rfind("更新最新敏感关键字失败", 0), 0u) << call.text;
        EXPECT_NE(boxes.calls().back().text.find("\n[新词]"), std::string::npos);
        app.ExitInstance();
    }
    http::setGate(gate);
    qunsetenv("http_proxy");
    qunsetenv("XDG_CACHE_HOME");
    qputenv("no_proxy", "127.0.0.1");
    qputenv("NO_PROXY", "127.0.0.1");
}

// Qt's own dialogs and menus speak the program's language when Debian's
// translations are installed, and their absence stops nothing.
TEST(QtTranslationTest, ChineseWhenInstalledAndAMissingFileStopsNothing) {
    EXPECT_EQ(installQtTranslation(QStringLiteral("/nonexistent-folder")), nullptr);
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_zh_CN.qm")))
        GTEST_SKIP() << "qt6-translations-l10n is not installed";
    const auto translation = installQtTranslation(folder);
    ASSERT_NE(translation, nullptr);
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"),
              QStringLiteral("File &name:"));
}

// Whatever the desktop's language (the suite runs under LANG=C.UTF-8 too),
// dates come out in Chinese: the record dialog's long date and the file
// dialogs' list, whose type column is Chinese too.
TEST(ChineseLocaleTest, DatesAndFileDialogsSpeakChineseWhateverTheDesktop) {
    const QDate day(2026, 12, 15);
    EXPECT_EQ(QLocale().toString(day, QLocale().dateFormat(QLocale::LongFormat)),
              QStringLiteral("2026年12月15日星期二"));
    EXPECT_EQ(QLocale::system().toString(day.startOfDay(), QLocale::ShortFormat),
              QStringLiteral("2026/12/15 00:00"));

    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_zh_CN.qm")))
        GTEST_SKIP() << "qt6-translations-l10n is not installed";
    const auto translation = installQtTranslation(folder);
    ASSERT_NE(translation, nullptr);
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    QFile file(QString::fromStdString((dir.path() / "a.txt").string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.setFileTime(day.startOfDay(), QFileDevice::FileModificationTime));
    file.close();
    // The attachment page's open dialog, as "+" shows it.
    const std::unique_ptr<QFileDialog> dialog = CEditOtherPage::attachmentFileDialog(nullptr);
    dialog->setDirectory(QString::fromStdString(dir.path().string()));
    dialog->show();
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    const auto cell = [view](const char* name, int column) {
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            if (view->model()->index(r, 0, root).data().toString() == QLatin1String(name))
                return view->model()->index(r, column, root).data().toString();
        return QString();
    };
    QTRY_COMPARE(cell("sub", 2), QStringLiteral("文件夹"));
    EXPECT_EQ(cell("a.txt", 3), QStringLiteral("2026/12/15 00:00"));
}

// Started on a folder of its own, the program's launchers name that folder.
TEST_F(MainAppTest, LaunchersNameTheDataFolderTheyWereGiven) {
    NoStoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    const shell::Target target = app.ShellTarget();
    EXPECT_EQ(target.dataFolder, folder());
    EXPECT_TRUE(target.dataFolderInExec);
    app.ExitInstance();
}

// The data folder the program makes holds the store and every file of the
// user's: only its owner may enter it, and so its sub-folders.
TEST_F(MainAppTest, AFolderTheProgramMakesIsTheOwnersAlone) {
    const fs::path made = folder() / "new" / "velmoran";
    qputenv("VELMORAN_DATA_DIR", QByteArray::fromStdString(made.string()));
    NoStoreApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    for (const fs::path& p :
         {made, made / "mydata", made / "mypic", made / "mysms", made / "backup"})
        EXPECT_EQ(fs::status(p).permissions(), fs::perms::owner_all) << p;
    app.ExitInstance();
    for (const auto& entry : fs::directory_iterator(made)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.status().permissions() & (fs::perms::group_all | fs::perms::others_all),
                      fs::perms::none)
                << entry.path();
        }
    }
}
