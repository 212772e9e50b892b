// Opening the card store at start-up as a person meets it: the first-run
// set-up, the login, the questions about unreadable stores, saving at exit
// and the change of the local user.
#include "Pallix/src/GbkText.h"
#include "app/CardStoreSession.h"
#include "app/ChangeUserDlg.h"
#include "app/LocalUserResource.h"
#include "app/LoginDlg.h"
#include "app/MainApp.h"
#include "app/NewUserDlg.h"
#include "data/AppPaths.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/StoreKeys.h"
#include "edit/CardImportSheet.h"
#include "edit/EditResource.h"
#include "lists/GfxListCtrl.h"
#include "platform/AtomicFile.h"
#include "platform/GbkPath.h"
#include "platform/PrivateProfile.h"
#include "platform/SystemUser.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "res/resource.h"
#include "tests/gui/ModalScript.h"

#include "tests/support/CardAtStoreLimit.h"
#include "tests/support/Outcome.h"
#include "tests/support/RewriteInPlace.h"
#include "tests/support/SealedFolder.h"
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

int argc = 1;
char arg0[] = "velmoran";
char* argv[] = {arg0, nullptr};

const fs::path kFixtures = fs::path(VELMORAN_TEST_DATA) / "store";

constexpr char kGoodbye[] = "谢谢使用本软件,欢迎下次光临!";
constexpr char kWrongLogin[] = "[本地用户名]或[本地密码]不正确,请重新输入...";
constexpr char kTooMany[] = "你已经尝试登录5次, 无权再进行登录.";
constexpr char kStartOverLines[] =
    "\n请确认该文件没有被其它软件打开,建议退出本软件后重新启动! 请慎重选择:"
    "\n1.需要重新初始化本软件(所有信息将全部丢失),请选择是(Y)."
    "\n2.需要退出本软件,请选择否(N).";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::array<char, 4> userTag(const std::string& name) {
    std::array<char, 4> tag{};
    makeUserTag(tag.data(), name.data(), static_cast<int>(name.size()));
    return tag;
}

// What a later start finds in the store: the cards it reads with a name and
// password, and how many records would not decipher.
struct StoreContents {
    int headerCode = 0;
    int majorVersion = 0;
    int read = 0;
    int undecipherable = 0;
    std::vector<std::string> persNames, unitNames;
    std::string ownPersName, ownUnitName;
};

StoreContents readStore(const fs::path& path, const std::string& name,
                        const std::string& password) {
    StoreContents c;
    CCardFileHeader header;
    c.headerCode = static_cast<int>(outcomeOf(readFileHeader(header, path)));
    c.majorVersion = header.majorVersion;
    const auto tag = userTag(name);
    makeSessionKey(header.sessionKey.data(), password.data(), static_cast<int>(password.size()),
                   tag.data(), 4);
    CPersCardList pers;
    CUnitCardList unit;
    const CardStoreReadResult read = readFileData(pers, unit, path, header);
    c.read = static_cast<int>(outcomeOf(read));
    c.undecipherable = read.report.undecipherable;
    for (int i = 0; i < pers.GetCount(); ++i)
        c.persNames.emplace_back(pers.GetAt(i)->GetField(PF_NAME));
    for (int i = 0; i < unit.GetCount(); ++i)
        c.unitNames.emplace_back(unit.GetAt(i)->GetField(UF_NAME));
    c.ownPersName = pers.GetOwnCard()->GetField(PF_NAME);
    c.ownUnitName = unit.GetOwnCard()->GetField(UF_NAME);
    return c;
}

// A store as an older program wrote it: the tag made from the name exactly as
// typed, capitals included.
void writeStoreAs(const fs::path& path, const std::string& name, const std::string& password,
                  const char* cardName) {
    CCardFileHeader header;
    header.userTag = userTag(name);
    makePasswordTag(header.passwordTag.data(), password.data(), static_cast<int>(password.size()));
    makeSessionKey(header.sessionKey.data(), password.data(), static_cast<int>(password.size()),
                   header.userTag.data(), 4);
    makeFileID(header.fileID.data());
    CPersCardList pers;
    CUnitCardList unit;
    CPersCard card;
    card.SetField(PF_NAME, cardName);
    pers.Add(card);
    ASSERT_GT(outcomeOf(save2File(header, pers, unit, path)), 0);
}

auto login(const char* name, const char* password) {
    return [=](QWidget* dialog) {
        ModalScript::type(dialog, IDC_LOCAL_USER_NAME, name);
        ModalScript::type(dialog, IDC_LOCAL_PASSWORD, password);
        ModalScript::click(dialog, IDOK);
    };
}

auto newUser(const char* name, const char* password, const char* confirmation = nullptr) {
    return [=](QWidget* dialog) {
        ModalScript::type(dialog, IDC_LOCAL_USER_NAME, name);
        ModalScript::type(dialog, IDC_LOCAL_PASSWORD, password);
        ModalScript::type(dialog, IDC_LOCAL_CONFIRM, confirmation ? confirmation : password);
        ModalScript::click(dialog, IDOK);
    };
}

void quit(QWidget* dialog) {
    ModalScript::click(dialog, IDCANCEL);
}

std::vector<std::string> texts(const ScriptedMessageBoxes& boxes) {
    std::vector<std::string> out;
    for (const auto& call : boxes.calls())
        out.push_back(call.text);
    return out;
}

// The login's messages and its goodbye are plain boxes: the caption "提示",
// OK, no icon.
void expectPlainBoxes(const ScriptedMessageBoxes& boxes) {
    for (const auto& call : boxes.calls()) {
        EXPECT_EQ(call.caption, "提示") << call.text;
        EXPECT_EQ(call.icon, msgbox::Icon::None) << call.text;
        EXPECT_EQ(call.buttons, msgbox::Buttons::Ok) << call.text;
    }
}

// A data folder of the test's own, and an application object whose store
// session has the program's paths in it, as at the start of a run.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("VELMORAN_DATA_DIR", m_dir.path().toLocal8Bit());
        m_app.session().paths() = buildAppPaths(folder());
        // A damaged store is told at once; the tests of a store still being
        // written keep the program's own pauses.
        m_app.session().storeReadPauses.assign(2, std::chrono::milliseconds(1));
    }
    void TearDown() override { qunsetenv("VELMORAN_DATA_DIR"); }
    fs::path folder() const { return fs::path(m_dir.path().toStdString()); }
    fs::path store() const { return folder() / "Velmoran.VD2"; }
    void useFixture(const char* name) { fs::copy_file(kFixtures / name, store()); }

    // The store opening of one start, played by script; the script must be
    // used up. The saves that follow belong to its run.
    int open(ModalScript& script) {
        m_app.m_loggedIn = 0;
        const int result = m_app.OpenCardStore();
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(script.unexpected().empty());
        m_loggedIn = m_app.m_loggedIn;
        return result;
    }
    // The store save of the program's exit.
    int save() { return m_app.SaveCardStore(StoreSaveMoment::AtExit); }
    // The files of the data folder whose names start with prefix.
    std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder()))
            if (entry.path().filename().string().starts_with(prefix))
                found.push_back(entry.path());
        return found;
    }

    CPersCardList& persCards() { return m_app.session().persCards(); }
    CUnitCardList& unitCards() { return m_app.session().unitCards(); }
    CAppSettings& settings() { return m_app.session().settings(); }

    QTemporaryDir m_dir;
    CMainApp m_app{argc, argv};
    int m_loggedIn = 0;
};

} // namespace

TEST_F(LoginTest, FirstRunSetsUpANewStoreWithSampleAndOwnCards) {
    ScriptedMessageBoxes boxes;
    ModalScript script;
    QString caption, prefilledName;
    script
        .on(IDD_NEW_USER,
            [&](QWidget* dialog) {
                caption = dialog->windowTitle();
                prefilledName = ModalScript::text(dialog, IDC_LOCAL_USER_NAME);
                ModalScript::click(dialog, IDC_NEW_USER_HELP);
                ModalScript::click(dialog, IDC_NEW_USER_OWN_PERS);
            })
        .on(IDD_PERS_EDIT_SHEET,
            [this](QWidget* sheet) {
                EXPECT_EQ(sheet->windowTitle(), toQString("设置我的个人名片"));
                // Placeholders are what the sheet starts from.
                EXPECT_EQ(ModalScript::text(sheet, IDC_PN_NAME), QStringLiteral("Velmoran"));
                ModalScript::type(sheet, IDC_PN_NAME, "王小明");
                // The company is picked from the new store's cards.
                EXPECT_TRUE(
                    findByResourceId<QWidget>(sheet, IDC_PN_OTHER_TITLES_PICK)->isEnabled());
                ASSERT_TRUE(findByResourceId<QWidget>(sheet, IDC_PN_COMPANY_PICK)->isEnabled());
                ModalScript::click(sheet, IDC_PN_COMPANY_PICK);
                EXPECT_EQ(ModalScript::text(sheet, IDC_PN_COMPANY),
                          toQString(std::string(unitCards().GetAt(0)->GetField(UF_NAME))));
                ModalScript::click(sheet, IDOK);
            })
        .on(CCardImportSheet::kDialogId,
            [](QWidget* dialog) {
                auto* picker = static_cast<CCardImportSheet*>(dialog);
                picker->unitPage().list()->SelectRow(0);
                picker->okButton()->click();
            })
        .on(IDD_NEW_USER,
            [](QWidget* dialog) { ModalScript::click(dialog, IDC_NEW_USER_OWN_UNIT); })
        .on(IDD_UNIT_EDIT_SHEET,
            [](QWidget* sheet) {
                ModalScript::type(sheet, IDC_UN_NAME, "小明工作室");
                ModalScript::click(sheet, IDOK);
            })
        .on(IDD_NEW_USER, newUser("  ZhangSan ", " pw-1 "));
    ASSERT_EQ(open(script), 1);
    EXPECT_EQ(m_loggedIn, 1);

    EXPECT_EQ(caption, toQString("必须设置[Velmoran]"));
    EXPECT_EQ(prefilledName, toQString(systemUserName()));
    // Nothing was asked: only the help box, with the note.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].caption, "帮助");
    EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::None);
    EXPECT_EQ(boxes.calls()[0].buttons, msgbox::Buttons::Ok);
    EXPECT_EQ(boxes.calls()[0].text,
              "  第1次运行本软件或系统文件Velmoran.VD2读取出错时,系统将弹出本窗口,"
              "并自动创建新系统文件Velmoran.VD2.\r\n"
              "  本地用户名和密码只用于对系统文件Velmoran.VD2进行安全加密保护,与网络无关.");
    EXPECT_EQ(settings().LoginName, "zhangsan");

    ASSERT_EQ(persCards().GetCount(), 1);
    const CPersCard& sample = *persCards().GetAt(0);
    EXPECT_EQ(sample.GetField(PF_NAME), "Velmoran");
    EXPECT_EQ(sample.GetField(PF_SEX), "1");
    EXPECT_EQ(sample.GetField(PF_COMPANY), "Halvex");
    EXPECT_EQ(sample.GetField(PF_EMAIL), kMakerEmail);
    EXPECT_EQ(sample.GetField(PF_ENTRY_DATE).size(), 8u);
    ASSERT_EQ(unitCards().GetCount(), 1);
    EXPECT_EQ(unitCards().GetAt(0)->GetField(UF_CONTACT), "Velmoran");
    const CPersCard& ownPers = *persCards().GetOwnCard();
    EXPECT_EQ(ownPers.GetField(PF_NAME), "王小明");
    EXPECT_EQ(ownPers.GetField(PF_EMAIL), kMakerEmail);
    EXPECT_EQ(ownPers.GetField(PF_NET_NAME), systemUserName());
    EXPECT_EQ(ownPers.GetField(PF_MY_RELATION), "$#OWN%$");
    EXPECT_EQ(unitCards().GetOwnCard()->GetField(UF_NAME), "小明工作室");
    EXPECT_EQ(unitCards().GetOwnCard()->GetField(UF_EMAIL), kMakerEmail);

    // The store exists only after the first save, under the new user.
    EXPECT_FALSE(fs::exists(store()));
    ASSERT_EQ(save(), 1);
    const StoreContents saved = readStore(store(), "zhangsan", "pw-1");
    EXPECT_EQ(saved.undecipherable, 0);
    EXPECT_EQ(saved.persNames, std::vector<std::string>{"Velmoran"});
    EXPECT_EQ(saved.unitNames, std::vector<std::string>{"Halvex"});
    EXPECT_EQ(saved.ownPersName, "王小明");
    EXPECT_EQ(saved.ownUnitName, "小明工作室");
}

TEST_F(LoginTest, NameInAnyCaseOpensAStoreSetUpWithCapitals) {
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_NEW_USER, newUser("ZhangSan", "secret"));
        ASSERT_EQ(open(script), 1);
        ASSERT_EQ(save(), 1);
    }
    for (const char* typed : {"zhangsan", "ZHANGSAN", "ZhangSan", "zHANGsAN"}) {
        SCOPED_TRACE(typed);
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_LOGIN, login(typed, "secret"));
        EXPECT_EQ(open(script), 1);
        EXPECT_TRUE(boxes.calls().empty());
        EXPECT_EQ(persCards().GetCount(), 1);
        EXPECT_EQ(settings().LoginName, "zhangsan");
    }
}

TEST_F(LoginTest, StoreTaggedWithCapitalsStillOpensAfterItsFirstSave) {
    // Written before names were lower-cased: only the exact name matches the tag.
    writeStoreAs(store(), "ZhangSan", "secret", "李四");
    for (const char* typed : {"ZhangSan", "zhangsan", "ZHANGSAN"}) {
        SCOPED_TRACE(typed);
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_LOGIN, login(typed, "secret"));
        ASSERT_EQ(open(script), 1);
        EXPECT_TRUE(boxes.calls().empty()) << (boxes.calls().empty() ? "" : boxes.calls()[0].text);
        ASSERT_EQ(persCards().GetCount(), 1);
        EXPECT_EQ(persCards().GetAt(0)->GetField(PF_NAME), "李四");
        // The save moves the store to the lower-case tag, and it must reopen.
        ASSERT_EQ(save(), 1);
        EXPECT_EQ(readStore(store(), "zhangsan", "secret").persNames,
                  std::vector<std::string>{"李四"});
    }
}

// The key is made from the first four bytes of the password and the user
// tag: under a password shorter than four letters the tag is part of it. A
// store written under a name with capitals is read with the key of the tag
// in the file, not with that of the lower-case name the login moves it to.
TEST_F(LoginTest, StoreTaggedWithCapitalsOpensUnderAShortPassword) {
    for (const char* password : {"ab", "x"}) {
        SCOPED_TRACE(password);
        writeStoreAs(store(), "ZhangSan", password, "李四");
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_LOGIN, login("ZhangSan", password));
        ASSERT_EQ(open(script), 1);
        EXPECT_TRUE(boxes.calls().empty()) << (boxes.calls().empty() ? "" : boxes.calls()[0].text);
        ASSERT_EQ(persCards().GetCount(), 1);
        EXPECT_EQ(persCards().GetAt(0)->GetField(PF_NAME), "李四");
        ASSERT_EQ(save(), 1);
        EXPECT_EQ(readStore(store(), "zhangsan", password).persNames,
                  std::vector<std::string>{"李四"});
    }
}

TEST_F(LoginTest, FiveWrongLoginsLeaveOnlyTheExitButton) {
    useFixture("v2_store.vd2");
    settings().LoginName = "tester";
    ScriptedMessageBoxes boxes;
    ModalScript script;
    QString caption, prefilled;
    script.on(IDD_LOGIN, [&](QWidget* dialog) {
        caption = dialog->windowTitle();
        prefilled = ModalScript::text(dialog, IDC_LOCAL_USER_NAME);
        login("tester", "wrong1")(dialog);
    });
    for (const char* password : {"wrong2", "wrong3", "wrong4", "wrong5", "secret"})
        script.on(IDD_LOGIN, login("tester", password));
    script.on(IDD_LOGIN, quit);
    EXPECT_EQ(open(script), 0);
    EXPECT_EQ(m_loggedIn, 0);

    EXPECT_EQ(caption, toQString("欢迎使用[Velmoran]"));
    EXPECT_EQ(prefilled, QStringLiteral("tester"));
    EXPECT_EQ(texts(boxes),
              (std::vector<std::string>{kWrongLogin, kWrongLogin, kWrongLogin, kWrongLogin,
                                        kWrongLogin, kTooMany, kTooMany, kGoodbye}));
    for (const auto& call : boxes.calls()) {
        EXPECT_EQ(call.caption, "提示");
        EXPECT_EQ(call.buttons, msgbox::Buttons::Ok);
    }
    EXPECT_EQ(persCards().GetCount(), 0);
}

TEST_F(LoginTest, EmptyFieldsUseUpNoAttempt) {
    useFixture("v2_store.vd2");
    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(IDD_LOGIN, login("tester", "   "));
    script.on(IDD_LOGIN, login("", "secret"));
    for (const char* password : {"wrong1", "wrong2", "wrong3", "wrong4", "secret"})
        script.on(IDD_LOGIN, login("tester", password));
    ASSERT_EQ(open(script), 1);
    EXPECT_EQ(texts(boxes), (std::vector<std::string>{"[本地密码]不能为空,请输入...",
                                                      "[本地用户名]不能为空,请输入...", kWrongLogin,
                                                      kWrongLogin, kWrongLogin, kWrongLogin}));
    expectPlainBoxes(boxes);
    EXPECT_EQ(persCards().GetCount(), 1);
}

TEST_F(LoginTest, OldStoreOpensAndIsSavedUnderTheCurrentRule) {
    for (const char* fixture : {"v1_store.vd2", "v2_store.vd2"}) {
        SCOPED_TRACE(fixture);
        fs::remove(store());
        useFixture(fixture);
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_LOGIN, login("Tester", "secret"));
        ASSERT_EQ(open(script), 1);
        EXPECT_TRUE(boxes.calls().empty());
        const int pers = persCards().GetCount(), unit = unitCards().GetCount();
        EXPECT_GT(pers + unit, 0);
        ASSERT_EQ(save(), 1);
        const StoreContents saved = readStore(store(), "tester", "secret");
        EXPECT_EQ(saved.majorVersion, 3);
        EXPECT_EQ(saved.undecipherable, 0);
        EXPECT_EQ(static_cast<int>(saved.persNames.size()), pers);
        EXPECT_EQ(static_cast<int>(saved.unitNames.size()), unit);
        EXPECT_EQ(saved.ownPersName, "我自己");
    }
}

// An earlier build wrote cards at the very limit of a record without a card
// ID; the ID the start gives them makes them too long for a record. The
// start keeps them whole and says nothing; the save cuts them as an import
// cuts them, names them, and the store saves.
TEST_F(LoginTest, CardAtTheLimitWithoutAnIdStillSavesAfterTheStart) {
    CCardFileHeader header;
    header.userTag = userTag("tester");
    makePasswordTag(header.passwordTag.data(), "secret", 6);
    makeSessionKey(header.sessionKey.data(), "secret", 6, header.userTag.data(), 4);
    makeFileID(header.fileID.data());
    CPersCardList pers;
    CUnitCardList unit;
    CPersCard card;
    card.SetField(PF_NAME, "长备注");
    card = cardAtStoreLimit<CPersCardList>(card, PF_NOTES);
    ASSERT_EQ(kMaxStorablePackedSize, card.PackedSize());
    pers.AddPrepared(std::make_unique<CPersCard>(card));
    CPersCard small;
    small.SetField(PF_NAME, "短卡片");
    pers.Add(small);
    ASSERT_GT(outcomeOf(save2File(header, pers, unit, store())), 0);

    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(IDD_LOGIN, login("tester", "secret"));
    ASSERT_EQ(open(script), 1);
    ASSERT_EQ(persCards().GetCount(), 2);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(persCards().GetAt(0)->GetField(PF_NOTES), card.GetField(PF_NOTES));
    EXPECT_EQ(persCards().GetAt(0)->GetField(PF_CARD_ID).size(), 8u);
    EXPECT_FALSE(persCards().GetAt(0)->FitsInStore());
    ASSERT_EQ(save(), 1);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(
        texts(boxes),
        std::vector<std::string>{gbk::format(
            "保存名片记录到系统文件[Velmoran.VD2]:\n名片[长备注](备注截去末尾%zu字节)的内容"
            "超过了单张名片的存储上限, 已将其中最长的文字截短后保存.",
            card.GetField(PF_NOTES).size() - persCards().GetAt(0)->GetField(PF_NOTES).size())});
    EXPECT_TRUE(persCards().GetAt(0)->FitsInStore());
    const StoreContents saved = readStore(store(), "tester", "secret");
    EXPECT_EQ(saved.persNames, (std::vector<std::string>{"长备注", "短卡片"}));
}

TEST_F(LoginTest, OpeningTheStoreRemovesWhatKilledSavesLeft) {
    writeStoreAs(store(), "tester", "secret", "卡片");
    const fs::path stale = folder() / "Velmoran.VD2.tmp-Ab12Cd";
    std::ofstream(stale, std::ios::binary) << "half a store";
    const auto earlier = fs::last_write_time(stale) - std::chrono::hours(1);
    fs::last_write_time(stale, earlier);
    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(IDD_LOGIN, login("tester", "secret"));
    ASSERT_EQ(open(script), 1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(store()));
}

TEST_F(LoginTest, UnreadableHeaderAsksWithItsLineAndNoQuitsLeavingTheFile) {
    const std::string good = readAll(kFixtures / "v2_store.vd2");
    auto patched = [&](size_t at, char value) {
        std::string bytes = readAll(kFixtures / "v3_store.vd2");
        bytes[at] = value;
        bytes[15] = 0; // a check byte of 0 is not tested
        return bytes;
    };
    const struct {
        std::string bytes;
        const char* line;
    } cases[] = {
        {patched(3, 0x50), "读取系统文件[Velmoran.VD2]错误: 文件类型(5)不支持."},
        {patched(0, 0x40), "读取系统文件[Velmoran.VD2]错误: 格式版本(v4.0)不支持."},
        {patched(1, 0x31), "读取系统文件[Velmoran.VD2]错误: 数据类型(3)不支持."},
        {good + "x", "读取系统文件[Velmoran.VD2]错误: 长度错误."},
        {readAll(kFixtures / "v3_bad_check_byte.vd2"),
         "读取系统文件[Velmoran.VD2]错误: 文件头完整性错误."},
        {good.substr(0, 100), "读取系统文件[Velmoran.VD2]错误: 文件长度太短."},
        {"", "读取系统文件[Velmoran.VD2]错误: 文件长度太短."},
        {patched(2, 0x20), "读取系统文件[Velmoran.VD2]错误: readFileHeader(.)=-1104,未知错误."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        writeAll(store(), c.bytes);
        ScriptedMessageBoxes boxes;
        ModalScript script;
        EXPECT_EQ(open(script), 0);
        ASSERT_EQ(boxes.calls().size(), 1u);
        const msgbox::Call& question = boxes.calls()[0];
        EXPECT_EQ(question.text, std::string(c.line) + kStartOverLines);
        EXPECT_EQ(question.caption, "请选择");
        EXPECT_EQ(question.buttons, msgbox::Buttons::YesNo);
        EXPECT_EQ(question.icon, msgbox::Icon::Question);
        EXPECT_EQ(question.defaultButton, msgbox::IdNo);
        EXPECT_EQ(readAll(store()), c.bytes);
        EXPECT_EQ(m_loggedIn, 0);
    }
}

// Bytes after the store's last record make its length wrong: whether they
// were there at the start, came while the login dialog was open, or came
// while the cards were read, the start says so and offers to start over; No
// quits and leaves the file as it is. No card is loaded under the header the
// login saw.
TEST_F(LoginTest, BytesAfterTheLastRecordAreRefusedWheneverTheyCame) {
    writeStoreAs(store(), "tester", "secret", "张三");
    const std::string good = readAll(store());
    std::string junk(64 * 1024, '\0');
    std::mt19937 random(84);
    for (char& c : junk)
        c = static_cast<char>(random());
    const auto append = [&] { std::ofstream(store(), std::ios::binary | std::ios::app) << junk; };
    const std::string line =
        "读取系统文件[Velmoran.VD2]错误: 长度错误." + std::string(kStartOverLines);
    enum class When { BeforeTheStart, DuringTheLogin, DuringTheRead };
    for (const When when : {When::BeforeTheStart, When::DuringTheLogin, When::DuringTheRead}) {
        SCOPED_TRACE(static_cast<int>(when));
        writeAll(store(), when == When::BeforeTheStart ? good + junk : good);
        bool appended = when == When::BeforeTheStart;
        m_app.session().storeReadSeen = [&](int) {
            if (when == When::DuringTheRead && !std::exchange(appended, true))
                append();
        };
        ScriptedMessageBoxes boxes;
        // A read the bytes came into is read again first; the answer to the
        // start-over question is No.
        boxes.answer(msgbox::IdRetry);
        boxes.answer(msgbox::IdNo);
        ModalScript script;
        if (when != When::BeforeTheStart)
            script.on(IDD_LOGIN, [&](QWidget* dialog) {
                if (when == When::DuringTheLogin) {
                    append();
                    appended = true;
                }
                login("tester", "secret")(dialog);
            });
        m_app.m_loggedIn = 0;
        EXPECT_EQ(m_app.OpenCardStore(), 0);
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(appended);
        EXPECT_EQ(texts(boxes).empty() ? std::string() : texts(boxes).back(), line);
        EXPECT_EQ(boxes.calls().empty() ? msgbox::Buttons::Ok : boxes.calls().back().buttons,
                  msgbox::Buttons::YesNo);
        EXPECT_EQ(persCards().GetCount(), 0);
        EXPECT_EQ(readAll(store()), good + junk);
        EXPECT_EQ(m_app.m_loggedIn, 0);
    }
    m_app.session().storeReadSeen = nullptr;
}

TEST_F(LoginTest, UnreadableRecordsAskAndNeverPassForAnEmptyStore) {
    // The password tag of "other" on a store whose data key is under "secret":
    // the login passes, the key does not.
    std::string wrongKey = readAll(kFixtures / "v2_store.vd2");
    makePasswordTag(wrongKey.data() + 16, "other", 5);
    wrongKey[15] = 0;
    const struct {
        std::string bytes;
        const char* password;
        const char* line;
    } cases[] = {
        {wrongKey, "other", "读取系统文件[Velmoran.VD2]错误: 3条名片记录无法解密."},
        {readAll(kFixtures / "v3_truncated.vd2"), "secret",
         "读取系统文件[Velmoran.VD2]错误: readFileData(.)=-1306,未知错误."},
        {readAll(kFixtures / "v3_more_records_announced.vd2"), "secret",
         "读取系统文件[Velmoran.VD2]错误: readFileData(.)=-1305,未知错误."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        writeAll(store(), c.bytes);
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_LOGIN, login("tester", c.password));
        EXPECT_EQ(open(script), 0);
        EXPECT_EQ(texts(boxes), std::vector<std::string>{c.line + std::string(kStartOverLines)});
        EXPECT_EQ(readAll(store()), c.bytes);
    }
}

// Two whole versions of a store with the same cards, of the same size, that
// differ in every record (each save draws a new data key).
std::array<std::string, 2> twoVersionsOfAStore(const fs::path& path) {
    std::array<std::string, 2> versions;
    for (std::string& version : versions) {
        writeStoreAs(path, "tester", "secret", "张三");
        version = readAll(path);
    }
    return versions;
}

// A sync or backup program touches the store while the start reads it, or
// saves it over in place, with its time set back or not. Bytes the same as
// the read before are the store, whatever the file's times say: the login
// goes on after the second read at the latest. A file whose bytes change
// through every read is said to be written, never called damaged, and
// starting over is never offered for it; the user reads it again or quits,
// and the file stays.
TEST_F(LoginTest, AStoreWrittenWhileTheStartReadsItIsReadAgain) {
    const std::array<std::string, 2> versions = twoVersionsOfAStore(store());
    ASSERT_EQ(versions[0].size(), versions[1].size());
    ASSERT_NE(versions[0], versions[1]);
    long touches = 0;
    const auto touch = [&] {
        const struct timespec times[2] = {{1000000 + ++touches, 0}, {1000000 + touches, 0}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, store().c_str(), times, 0));
    };
    // Quick pauses: what counts here is how often the file moved.
    m_app.session().storeReadPauses.assign(5, std::chrono::milliseconds(20));
    const std::string written =
        "读取系统文件[Velmoran.VD2]错误: 文件在读取时被其它程序改动(已读取6次)."
        "\n请关闭正在改动该文件的程序(如同步或备份软件)后重试."
        "\n1.再次读取该文件,请选择重试(R).\n2.需要退出本软件,请选择取消(C).";
    enum class Write { Touch, SameBytes, OtherVersion };
    const struct {
        const char* what;
        Write write;
        int writtenReads; // reads during which the store is written
        std::vector<int> answers;
        int opened;
        std::vector<std::string> boxes;
        int reads;
    } cases[] = {
        {"touched once", Write::Touch, 1, {}, 1, {}, 2},
        {"saved over with its time set back", Write::SameBytes, 1, {}, 1, {}, 2},
        {"touched through every read", Write::Touch, 1000, {}, 1, {}, 2},
        {"saved over alike through every read", Write::SameBytes, 1000, {}, 1, {}, 2},
        {"another version through every read, then quit",
         Write::OtherVersion,
         1000,
         {msgbox::IdCancel},
         0,
         {written},
         6},
        {"another version through six reads, then read again",
         Write::OtherVersion,
         6,
         {msgbox::IdRetry},
         1,
         {written},
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(store(), versions[0]);
        int version = 0;
        // Written once on each of the first reads, as the read begins.
        int last = -1;
        m_app.session().storeReadSeen = [&](int read) {
            if (std::exchange(last, read) == read || read >= c.writtenReads)
                return;
            if (c.write == Write::Touch)
                touch();
            else
                testsupport::rewriteKeepingTime(
                    store(), versions[c.write == Write::OtherVersion ? (version ^= 1) : version]);
        };
        ScriptedMessageBoxes boxes;
        for (const int answer : c.answers)
            boxes.answer(answer);
        ModalScript script;
        script.on(IDD_LOGIN, login("tester", "secret"));
        EXPECT_EQ(open(script), c.opened);
        EXPECT_EQ(texts(boxes), c.boxes);
        EXPECT_EQ(last + 1, c.reads);
        for (const auto& call : boxes.calls())
            EXPECT_EQ(call.buttons, msgbox::Buttons::RetryCancel);
        if (c.opened) {
            EXPECT_EQ(m_loggedIn, 1);
            ASSERT_EQ(persCards().GetCount(), 1);
            EXPECT_EQ(persCards().GetAt(0)->GetField(PF_NAME), "张三");
        }
        EXPECT_EQ(readAll(store()), versions[version]);
        EXPECT_TRUE(filesStartingWith("Velmoran_bad_").empty());
    }
    m_app.session().storeReadSeen = nullptr;
}

// Two whole versions of the store saved over each other in place, again and
// again, while the start reads it: a read that no write came into is the
// store, whichever version it holds. No read that succeeded is thrown away
// for another that a write may spoil again: the reads stay few.
TEST_F(LoginTest, AStoreSavedOverAgainAndAgainIsReadInFewRounds) {
    const std::array<std::string, 2> versions = twoVersionsOfAStore(store());
    writeAll(store(), versions[0]);
    m_app.session().storeReadPauses.assign(5, std::chrono::milliseconds(20));
    int version = 0;
    int last = -1;
    // Every other read meets a write, up to a point.
    m_app.session().storeReadSeen = [&](int read) {
        if (std::exchange(last, read) == read || read % 2 == 1 || read > 40)
            return;
        testsupport::rewriteKeepingTime(store(), versions[version ^= 1]);
    };
    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(IDD_LOGIN, login("tester", "secret"));
    EXPECT_EQ(open(script), 1);
    EXPECT_EQ(texts(boxes), std::vector<std::string>{});
    EXPECT_EQ(last + 1, 2);
    ASSERT_EQ(persCards().GetCount(), 1);
    EXPECT_EQ(persCards().GetAt(0)->GetField(PF_NAME), "张三");
    m_app.session().storeReadSeen = nullptr;
    // What was read is saved as it came: the next start reads it.
    ASSERT_EQ(save(), 1);
    EXPECT_EQ(readStore(store(), "tester", "secret").persNames, std::vector<std::string>{"张三"});
}

// The box of a store written through every read answers to the keys its
// text names: R and Alt+R read again, C, Alt+C and Escape quit.
TEST_F(LoginTest, TheReadAgainBoxAnswersToItsKeys) {
    m_app.session().storeReadPauses.assign(2, std::chrono::milliseconds(5));
    const std::array<std::string, 2> versions = twoVersionsOfAStore(store());
    // The real box, played with keys.
    struct RealBoxes {
        msgbox::Responder old = msgbox::setResponder({});
        ~RealBoxes() { msgbox::setResponder(std::move(old)); }
    } realBoxes;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int opened;
    } cases[] = {
        {Qt::Key_R, Qt::NoModifier, 1},      {Qt::Key_R, Qt::AltModifier, 1},
        {Qt::Key_C, Qt::NoModifier, 0},      {Qt::Key_C, Qt::AltModifier, 0},
        {Qt::Key_Escape, Qt::NoModifier, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        // Saved over with the other version during every read until the box
        // has come.
        std::atomic<bool> boxCame = false;
        writeAll(store(), versions[0]);
        int version = 0;
        m_app.session().storeReadSeen = [&](int) {
            if (!boxCame)
                testsupport::rewriteKeepingTime(store(), versions[version ^= 1]);
        };
        QStringList buttons;
        QTimer player;
        QObject::connect(&player, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || boxCame || !box->isVisible() || !box->isActiveWindow())
                return;
            boxCame = true;
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            // The key goes where the box has its focus (its default button).
            QWidget* focus = box->focusWidget();
            QTest::keyClick(focus ? focus : box, c.key, c.modifiers);
        });
        player.start(10);
        ModalScript script;
        script.on(IDD_LOGIN, login("tester", "secret"));
        EXPECT_EQ(open(script), c.opened);
        EXPECT_TRUE(boxCame);
        QStringList named{toQString("重试(&R)"), toQString("取消(&C)")};
        named.sort();
        buttons.sort();
        EXPECT_EQ(buttons, named);
    }
    m_app.session().storeReadSeen = nullptr;
}

// Another program (a copy from a stick, a sync tool) is still writing the
// store when the program starts: its first bytes are there, the rest comes
// after a pause or in pieces. The start waits for it and opens it whole;
// neither the start-over question nor a kept-aside copy comes of it.
TEST_F(LoginTest, AStoreStillBeingWrittenAtTheStartIsWaitedFor) {
    m_app.session().storeReadPauses = CCardStoreSession().storeReadPauses;
    writeStoreAs(store(), "tester", "secret", "张三");
    const std::string bytes = readAll(store());
    ASSERT_GT(bytes.size(), 1050u);
    const struct {
        const char* what;
        size_t first; // written before the start reads
        size_t piece; // then pieces of this size
        int pauseMs;  // before each piece
    } cases[] = {
        {"header cut: 700 bytes, a pause, the rest", 700, 100000, 600},
        {"records cut: 1050 bytes, a pause, the rest", 1050, 100000, 900},
        {"written in pieces", 256, 256, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(store());
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            const int fd = ::open(store().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            size_t done = fd < 0 ? bytes.size() : std::min(c.first, bytes.size());
            if (fd >= 0 && ::write(fd, bytes.data(), done) != static_cast<ssize_t>(done))
                ::_exit(1);
            while (done < bytes.size()) {
                const struct timespec pause = {0, c.pauseMs * 1000000L};
                ::nanosleep(&pause, nullptr);
                const size_t n = std::min(c.piece, bytes.size() - done);
                if (::write(fd, bytes.data() + done, n) != static_cast<ssize_t>(n))
                    ::_exit(1);
                done += n;
            }
            ::_exit(0);
        }
        // The start comes while the writer pauses after its first bytes.
        while (!fs::exists(store()) || fs::file_size(store()) < std::min(c.first, bytes.size()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_LOGIN, login("tester", "secret"));
        EXPECT_EQ(open(script), 1);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(texts(boxes), std::vector<std::string>{});
        ASSERT_EQ(persCards().GetCount(), 1);
        EXPECT_EQ(persCards().GetAt(0)->GetField(PF_NAME), "张三");
        EXPECT_EQ(readAll(store()), bytes);
        EXPECT_TRUE(filesStartingWith("Velmoran_bad_").empty());
    }
}

// A store cut short that nobody writes any more reads the same, failing the
// same way, through the whole wait: it is damaged, and only then is starting
// over offered. The wait shows its progress.
TEST_F(LoginTest, AStoreThatStaysCutIsCalledDamagedAfterTheWait) {
    m_app.session().storeReadPauses = CCardStoreSession().storeReadPauses;
    writeStoreAs(store(), "tester", "secret", "张三");
    const std::string cut = readAll(store()).substr(0, 700);
    writeAll(store(), cut);
    bool sawProgress = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QWidget* modal = QApplication::activeModalWidget();
        sawProgress = sawProgress || (modal && modal->objectName() == "taskProgress");
    });
    watch.start(20);
    ScriptedMessageBoxes boxes;
    m_app.m_loggedIn = 0;
    EXPECT_EQ(m_app.OpenCardStore(), 0);
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(texts(boxes),
              std::vector<std::string>{"读取系统文件[Velmoran.VD2]错误: 文件长度太短." +
                                       std::string(kStartOverLines)});
    EXPECT_EQ(readAll(store()), cut);
}

// The wait for a store that does not read can be stopped, with 取消 or with
// Escape, before the header or after the login: the box then says that the
// wait was stopped, not that another program changed the file, and offers
// to read it again or to quit. The file stays as it was.
TEST_F(LoginTest, AStoppedWaitSaysTheWaitWasStopped) {
    m_app.session().storeReadPauses = CCardStoreSession().storeReadPauses;
    writeStoreAs(store(), "tester", "secret", "张三");
    const std::string stopped = "读取系统文件[Velmoran.VD2]时已停止等待(已读取";
    const std::string choices =
        "次),该文件尚未读取成功."
        "\n1.再次读取该文件,请选择重试(R).\n2.需要退出本软件,请选择取消(C).";
    const struct {
        const char* what;
        std::string bytes;
        bool login;
        bool escape;
    } cases[] = {
        {"header cut, 取消", readAll(store()).substr(0, 700), false, false},
        {"records cut, Escape", readAll(kFixtures / "v3_truncated.vd2"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(store(), c.bytes);
        bool sent = false;
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            auto* wait = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (sent || !wait || wait->objectName() != "taskProgress" || !wait->isVisible())
                return;
            sent = true;
            if (c.escape) {
                QTest::keyClick(wait, Qt::Key_Escape);
                return;
            }
            for (QPushButton* button : wait->findChildren<QPushButton*>())
                if (button->text() == toQString("取消"))
                    button->click();
        });
        stopper.start(20);
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdCancel);
        ModalScript script;
        if (c.login)
            script.on(IDD_LOGIN, login("tester", "secret"));
        EXPECT_EQ(open(script), 0);
        EXPECT_TRUE(sent);
        ASSERT_EQ(boxes.calls().size(), 1u);
        const msgbox::Call& box = boxes.calls()[0];
        EXPECT_EQ(box.text.rfind(stopped, 0), 0u) << box.text;
        EXPECT_NE(box.text.find(choices), std::string::npos) << box.text;
        EXPECT_EQ(box.text.find("改动"), std::string::npos) << box.text;
        EXPECT_EQ(box.buttons, msgbox::Buttons::RetryCancel);
        EXPECT_EQ(box.caption, "请选择");
        EXPECT_EQ(readAll(store()), c.bytes);
        EXPECT_EQ(m_loggedIn, 0);
    }
}

// A store that is no file (a pipe, a link to a device) can never be read nor
// replaced: starting over moves it aside under a dated name at the first
// save, and the new store is written in its place.
TEST_F(LoginTest, StartingOverOnAStoreThatIsNoFileMovesItAsideAndSaves) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "link to /dev/zero");
        for (const fs::path& old : filesStartingWith("Velmoran"))
            fs::remove(old);
        if (fifo)
            ASSERT_EQ(::mkfifo(store().c_str(), 0600), 0);
        else
            fs::create_symlink("/dev/zero", store());
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        ModalScript script;
        script.on(IDD_NEW_USER, newUser("wang", "pw"));
        ASSERT_EQ(open(script), 1);
        CPersCard card;
        card.SetField(PF_NAME, "新名片");
        persCards().Add(card);
        ASSERT_EQ(save(), 1);
        const std::vector<fs::path> kept = filesStartingWith("Velmoran_bad_");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].extension(), ".VD2");
        EXPECT_EQ(fs::symlink_status(kept[0]).type(),
                  fifo ? fs::file_type::fifo : fs::file_type::symlink);
        if (!fifo) {
            EXPECT_EQ(fs::read_symlink(kept[0]), "/dev/zero");
        }
        EXPECT_EQ(texts(boxes),
                  (std::vector<std::string>{
                      "[Velmoran.VD2]不是普通文件(可能是设备、管道或文件夹),无法读取!" +
                          std::string(kStartOverLines),
                      "原系统文件[Velmoran.VD2]已改名保留为同一文件夹中的[" +
                          kept[0].filename().string() + "]."}));
        EXPECT_EQ(fs::symlink_status(store()).type(), fs::file_type::regular);
        EXPECT_EQ(readStore(store(), "wang", "pw").persNames,
                  (std::vector<std::string>{"Velmoran", "新名片"}));
        // Later saves have nothing more to keep or to say.
        ASSERT_EQ(save(), 1);
        EXPECT_EQ(boxes.calls().size(), 2u);
        EXPECT_EQ(filesStartingWith("Velmoran_bad_").size(), 1u);
    }
}

// Keeping the old store never holds back the save. A store that cannot be
// copied (a full disk) is renamed instead. One that can be neither copied
// nor renamed (a link, which stays where it is; a read-only folder) is said,
// once, to be replaced, and the new store is written.
TEST_F(LoginTest, AStoreThatCannotBeKeptNeverStopsTheSave) {
    const std::string damaged = readAll(kFixtures / "v2_store.vd2") + std::string(65536, 'x');
    const fs::path elsewhere = folder() / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path linked = elsewhere / "cards.vd2";
    const std::string readOnly = ::geteuid() == 0 ? "磁盘只读" : "没有访问权限";
    const auto replaced = [](const std::string& reason) {
        return "原系统文件[Velmoran.VD2]无法改名保留(" + reason + "),已被本次保存的名片记录替换.";
    };
    enum class Place { File, Link, LinkInReadOnlyFolder };
    const struct {
        const char* what;
        Place place;
        const char* reason; // none: moved aside
    } cases[] = {
        {"a file, the disk full for its copy", Place::File, nullptr},
        {"a link, the disk full for the copy", Place::Link, "磁盘空间不足"},
        {"a link in a read-only folder", Place::LinkInReadOnlyFolder, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& old : filesStartingWith("Velmoran"))
            fs::remove(old);
        writeAll(linked, damaged);
        std::optional<SealedFolder> sealed;
        fs::path data = folder();
        if (c.place == Place::File)
            writeAll(store(), damaged);
        else if (c.place == Place::Link)
            fs::create_symlink(linked, store());
        else {
            sealed.emplace(SealedFolder::Kind::ReadOnly, [&](const fs::path& folder) {
                fs::create_symlink(linked, folder / "Velmoran.VD2");
            });
            if (!sealed->available())
                GTEST_SKIP() << "no read-only folder to be had";
            data = sealed->path();
        }
        m_app.session().paths() = buildAppPaths(data);
        const fs::path storePath = data / "Velmoran.VD2";
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        ModalScript script;
        script.on(IDD_NEW_USER, newUser("wang", "pw"));
        ASSERT_EQ(open(script), 1);
        {
            // Room for the new store, not for a copy of the old one.
            std::optional<AtomicFileFailAfter> full;
            if (c.place != Place::LinkInReadOnlyFolder)
                full.emplace(16384);
            ASSERT_EQ(save(), 1);
        }
        ASSERT_EQ(boxes.calls().size(), 2u);
        const std::vector<fs::path> kept = filesStartingWith("Velmoran_bad_");
        if (!c.reason) {
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(readAll(kept[0]), damaged);
            EXPECT_EQ(boxes.calls()[1].text, "原系统文件[Velmoran.VD2]已改名保留为同一文件夹中的[" +
                                                 kept[0].filename().string() + "].");
        } else {
            EXPECT_TRUE(kept.empty());
            EXPECT_EQ(boxes.calls()[1].text, replaced(*c.reason ? c.reason : readOnly));
            // The link still leads where it led.
            EXPECT_EQ(fs::read_symlink(storePath), linked);
        }
        EXPECT_EQ(readStore(storePath, "wang", "pw").persNames,
                  std::vector<std::string>{"Velmoran"});
        // Said once: the next save has nothing to keep.
        ASSERT_EQ(save(), 1);
        EXPECT_EQ(boxes.calls().size(), 2u);
        m_app.session().paths() = buildAppPaths(folder());
    }
}

TEST_F(LoginTest, StartingOverKeepsTheDamagedStoreUnderANewNameAtTheFirstSave) {
    std::string damaged = readAll(kFixtures / "v2_store.vd2");
    damaged.resize(damaged.size() - 7);
    writeAll(store(), damaged);
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    ModalScript script;
    script.on(IDD_NEW_USER, newUser("wang", "pw"));
    ASSERT_EQ(open(script), 1);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              std::string("读取系统文件[Velmoran.VD2]错误: 长度错误.") + kStartOverLines);
    EXPECT_EQ(persCards().GetCount(), 1);
    // Nothing moves before the new store is written.
    EXPECT_TRUE(filesStartingWith("Velmoran_bad_").empty());
    EXPECT_EQ(readAll(store()), damaged);

    ASSERT_EQ(save(), 1);
    const std::vector<fs::path> kept = filesStartingWith("Velmoran_bad_");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].extension(), ".VD2");
    EXPECT_EQ(readAll(kept[0]), damaged);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, "原系统文件[Velmoran.VD2]已改名保留为同一文件夹中的[" +
                                         kept[0].filename().string() + "].");
    EXPECT_EQ(readStore(store(), "wang", "pw").persNames, std::vector<std::string>{"Velmoran"});
    // Later saves keep nothing more.
    ASSERT_EQ(save(), 1);
    EXPECT_EQ(filesStartingWith("Velmoran_bad_").size(), 1u);
    EXPECT_EQ(boxes.calls().size(), 2u);
}

TEST_F(LoginTest, StartingOverThenQuittingLeavesTheFolderAsItWas) {
    std::string damaged = readAll(kFixtures / "v2_store.vd2");
    damaged.resize(damaged.size() - 7);
    writeAll(store(), damaged);
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    ModalScript script;
    script.on(IDD_NEW_USER, quit);
    EXPECT_EQ(open(script), 0);
    EXPECT_EQ(texts(boxes).back(), kGoodbye);
    EXPECT_EQ(filesStartingWith("Velmoran"), std::vector<fs::path>{store()});
    EXPECT_EQ(readAll(store()), damaged);
}

// One damaged record no longer locks the user out of every other card: the
// rest load, the file is kept as it was, and the user is told both.
TEST_F(LoginTest, DamagedRecordsLoadTheRestAndKeepTheFileAsItWas) {
    const std::string original = readAll(kFixtures / "v3_store.vd2");
    writeAll(store(), original);
    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(IDD_LOGIN, login("tester", "secret"));
    ASSERT_EQ(open(script), 1);
    EXPECT_EQ(m_loggedIn, 1);
    EXPECT_EQ(persCards().GetCount() + unitCards().GetCount(), 4);
    const std::vector<fs::path> kept = filesStartingWith("Velmoran_bad_");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readAll(kept[0]), original);
    EXPECT_EQ(texts(boxes),
              std::vector<std::string>{
                  "系统文件[Velmoran.VD2]中有1条名片记录已损坏,无法读取;其余6条名片已正常读取."
                  "\n损坏前的文件已原样保留为同一文件夹中的[" +
                  kept[0].filename().string() + "]."});

    ASSERT_EQ(save(), 1);
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(filesStartingWith("Velmoran_bad_").size(), 1u);
    const StoreContents saved = readStore(store(), "tester", "secret");
    EXPECT_EQ(saved.undecipherable, 0);
    EXPECT_EQ(saved.persNames.size() + saved.unitNames.size(), 4u);
    EXPECT_EQ(saved.ownPersName, "我自己");
}

// No room for a copy of a store with damaged records: it stays in its place
// until the first save, so that a program killed before then finds it at the
// next start; the save keeps it.
TEST_F(LoginTest, DamagedRecordsWithoutRoomForACopyStayInPlaceUntilTheSave) {
    const std::string original = readAll(kFixtures / "v3_store.vd2");
    writeAll(store(), original);
    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(IDD_LOGIN, login("tester", "secret"));
    {
        AtomicFileFailAfter full(100);
        ASSERT_EQ(open(script), 1);
    }
    EXPECT_EQ(texts(boxes),
              std::vector<std::string>{
                  "系统文件[Velmoran.VD2]中有1条名片记录已损坏,无法读取;其余6条名片已正常读取."
                  "\n损坏前的文件将在第一次保存前改名保留."});
    EXPECT_TRUE(filesStartingWith("Velmoran_bad_").empty());
    EXPECT_EQ(readAll(store()), original);

    ASSERT_EQ(save(), 1);
    const std::vector<fs::path> kept = filesStartingWith("Velmoran_bad_");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readAll(kept[0]), original);
    EXPECT_EQ(readStore(store(), "tester", "secret").undecipherable, 0);
}

TEST_F(LoginTest, QuittingTheSetUpSaysGoodbye) {
    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(IDD_NEW_USER, quit);
    EXPECT_EQ(open(script), 0);
    EXPECT_EQ(m_loggedIn, 0);
    EXPECT_EQ(texts(boxes), std::vector<std::string>{kGoodbye});
    expectPlainBoxes(boxes);
    EXPECT_FALSE(fs::exists(store()));
}

// The code a failed save's question names.
static int savedCodeIn(const std::string& text) {
    const std::string lead = "save2File(.)=";
    const std::size_t at = text.find(lead);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + lead.size());
}

// Given up, a failed save returns as a success: its caller goes on.
TEST_F(LoginTest, FailedSaveAsksToRetryAndReturnsAsASuccessWhenGivenUp) {
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    persCards().Add(card);
    // A folder where the store should be: it can never be replaced.
    fs::create_directory(store());
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    EXPECT_EQ(save(), 1);
    ASSERT_EQ(boxes.calls().size(), 2u);
    const int result = savedCodeIn(boxes.calls()[0].text);
    EXPECT_LT(result, 0);
    for (const auto& call : boxes.calls()) {
        EXPECT_EQ(
            call.text,
            "保存名片记录到系统文件[Velmoran.VD2]错误: save2File(.)=" + std::to_string(result) +
                ".\n原因: 同名的文件夹已存在"
                "\n请确认该文件没有被其它软件打开或其属性不是只读,建议确认后继续保存! "
                "请慎重选择:\n1.已确认该文件没有被其它软件打开,且其属性不是只读,"
                "需要继续保存,请选择是(Y).\n2.需要退出本软件(本次修改或新增的名片数据将会"
                "丢失),请选择否(N)");
        EXPECT_EQ(call.caption, "请选择");
        EXPECT_EQ(call.defaultButton, msgbox::IdNo);
    }
}

// A disk that fills up during the save: the message says so and asks for
// room, not about other programs or a read-only file.
TEST_F(LoginTest, FullDiskSaveSaysTheDiskIsFull) {
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    persCards().Add(card);
    ScriptedMessageBoxes boxes;
    {
        AtomicFileFailAfter full(100);
        EXPECT_EQ(save(), 1);
    }
    // The framework's box for the file error comes first.
    ASSERT_EQ(boxes.calls().size(), 2u);
    const int result = savedCodeIn(boxes.calls()[1].text);
    EXPECT_LT(result, 0);
    EXPECT_EQ(boxes.calls()[0].text, "写入文件[" + gbkFromPath(store()) + "]时出错: 磁盘空间不足.");
    EXPECT_EQ(boxes.calls()[0].caption, "Velmoran");
    EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::Warning);
    EXPECT_EQ(boxes.calls()[0].buttons, msgbox::Buttons::Ok);
    EXPECT_EQ(boxes.calls()[1].text,
              "保存名片记录到系统文件[Velmoran.VD2]错误: save2File(.)=" + std::to_string(result) +
                  ".\n磁盘空间不足,请先在该磁盘上腾出空间(如删除不需要的文件),再继续保存! "
                  "请慎重选择:\n1.已腾出磁盘空间,需要继续保存,请选择是(Y).\n2.需要退出本软件"
                  "(本次修改或新增的名片数据将会丢失),请选择否(N)");
    EXPECT_EQ(boxes.calls()[1].defaultButton, msgbox::IdNo);
}

// A settings file that cannot be written asks as the store does; given up,
// the save returns as a success and its caller goes on.
TEST_F(LoginTest, FailedSettingsSaveAsksToRetryAndReturnsAsASuccessWhenGivenUp) {
    settings().LoginName = "li";
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    {
        AtomicFileFailAfter full(0);
        EXPECT_EQ(m_app.SaveSettings(), 1);
    }
    ASSERT_EQ(boxes.calls().size(), 2u);
    for (const auto& call : boxes.calls()) {
        EXPECT_EQ(call.text.rfind("保存系统设置到文件[", 0), 0u) << call.text;
        EXPECT_EQ(call.caption, "请选择");
        EXPECT_EQ(call.defaultButton, msgbox::IdNo);
    }
    EXPECT_FALSE(fs::exists(folder() / "Velmoran.INI"));
    // Written once the disk takes it.
    EXPECT_EQ(m_app.SaveSettings(), 1);
    EXPECT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(profile::getString(folder() / "Velmoran.INI", "General", "LoginName", ""), "li");
}

TEST_F(LoginTest, NewAndChangedUserRefuseIncompleteInput) {
    CCardFileHeader header;
    makePasswordTag(header.passwordTag.data(), "old", 3);
    const std::array<char, 4> before = header.userTag;
    const struct {
        bool change;
        const char *current, *name, *password, *confirmation, *message;
    } cases[] = {
        {false, "", " ", "pw", "pw", "[本地用户名]不能为空,请输入..."},
        {false, "", "li", " ", " ", "[本地密码]不能为空,请输入..."},
        {false, "", "li", "pw", "PW", "[本地密码]与[确认密码]不一致,请重新输入..."},
        {true, "", "li", "pw", "pw", "[当前本地密码]不能为空,请输入..."},
        {true, "Old", "li", "pw", "pw", "[当前本地密码]不正确,不能修改本地用户名和本地密码!"},
        {true, "old", "", "pw", "pw", "[本地用户名]不能为空,请输入..."},
        {true, "old", "li", "", "", "[新本地密码]不能为空,请输入..."},
        {true, "old", "li", "pw", "pw2", "[新本地密码]与[确认新密码]不一致,请重新输入..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ScriptedMessageBoxes boxes;
        std::unique_ptr<QDialog> dialog;
        if (c.change)
            dialog = std::make_unique<CChangeUserDlg>("修改", nullptr, header);
        else
            dialog =
                std::make_unique<CNewUserDlg>("设置", nullptr, header, persCards(), unitCards());
        dialog->show();
        if (c.change)
            ModalScript::type(dialog.get(), IDC_CURRENT_PASSWORD, c.current);
        ModalScript::type(dialog.get(), IDC_LOCAL_USER_NAME, c.name);
        ModalScript::type(dialog.get(), IDC_LOCAL_PASSWORD, c.password);
        ModalScript::type(dialog.get(), IDC_LOCAL_CONFIRM, c.confirmation);
        ModalScript::click(dialog.get(), IDOK);
        EXPECT_EQ(texts(boxes), std::vector<std::string>{c.message});
        EXPECT_EQ(boxes.calls()[0].caption, "提示");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(header.userTag, before);
    }
}

TEST_F(LoginTest, FieldsHoldTwentyBytesOfTextWithoutSplittingACharacter) {
    CCardFileHeader header;
    CNewUserDlg dialog("设置", nullptr, header, persCards(), unitCards());
    dialog.show();
    auto* name = findByResourceId<QLineEdit>(&dialog, IDC_LOCAL_USER_NAME);
    name->clear();
    for (const QChar ch : toQString("一二三四五六七八九十甲"))
        name->insert(QString(ch));
    EXPECT_EQ(fromQString(name->text()), "一二三四五六七八九十");
    auto* confirm = findByResourceId<QLineEdit>(&dialog, IDC_LOCAL_CONFIRM);
    confirm->insert(QString(30, QLatin1Char('x')));
    EXPECT_EQ(confirm->text().size(), 30);

    // A full-length password shows all its dots, in every one of the three
    // dialogs.
    CLoginDlg login("登录", nullptr, header);
    CChangeUserDlg change("修改", nullptr, header);
    for (QDialog* shown : std::initializer_list<QDialog*>{&dialog, &login, &change}) {
        shown->show();
        auto* password = findByResourceId<QLineEdit>(shown, IDC_LOCAL_PASSWORD);
        const QChar dot(
            password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password));
        EXPECT_LE(password->fontMetrics().horizontalAdvance(QString(20, dot)) + 8,
                  password->width())
            << fromQString(shown->windowTitle());
    }
}

TEST_F(LoginTest, ChangedPasswordIsInTheStoreAtOnceOrNotAtAll) {
    writeStoreAs(store(), "liu", "old-pw", "甲");
    {
        ModalScript script;
        script.on(IDD_LOGIN, login("liu", "old-pw"));
        ASSERT_EQ(open(script), 1);
    }
    auto change = [&](const char* current, const char* name, const char* password) {
        ModalScript script;
        script.on(IDD_CHANGE_USER, [=](QWidget* d) {
            ModalScript::type(d, IDC_CURRENT_PASSWORD, current);
            newUser(name, password)(d);
        });
        const int changed = m_app.ChangeLocalUser();
        EXPECT_TRUE(script.finished());
        return changed;
    };
    {
        ScriptedMessageBoxes boxes;
        ASSERT_EQ(change("old-pw", "Wang", "new-pw"), 1);
        EXPECT_EQ(texts(boxes), std::vector<std::string>{"修改本地用户名或本地密码成功!"});
    }
    // Killed right after the message: the file opens under the new password.
    const StoreContents now = readStore(store(), "wang", "new-pw");
    EXPECT_EQ(now.read, 1);
    EXPECT_EQ(now.undecipherable, 0);
    EXPECT_EQ(now.persNames, std::vector<std::string>{"甲"});
    EXPECT_EQ(profile::getString(folder() / "Velmoran.INI", "General", "LoginName", ""), "wang");

    // A disk that takes nothing: the change is given up and said so; the
    // password in use stays the one the file has.
    const CCardFileHeader before = m_app.session().header();
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdOk);
        boxes.answer(msgbox::IdNo);
        AtomicFileFailAfter full(0);
        EXPECT_EQ(change("new-pw", "zhao", "third"), 0);
        ASSERT_EQ(boxes.calls().size(), 3u);
        EXPECT_EQ(boxes.calls()[0].text.rfind("写入文件[", 0), 0u);
        EXPECT_EQ(boxes.calls()[1].text.rfind("保存名片记录到系统文件[Velmoran.VD2]错误", 0), 0u);
        EXPECT_EQ(boxes.calls()[2].text.rfind("修改本地用户名或本地密码失败", 0), 0u);
    }
    EXPECT_EQ(m_app.session().header().passwordTag, before.passwordTag);
    EXPECT_EQ(m_app.session().header().sessionKey, before.sessionKey);
    EXPECT_EQ(settings().LoginName, "wang");
    EXPECT_EQ(readStore(store(), "wang", "new-pw").read, 1);
}

// One person's days with the program: every start and exit goes through the
// application object, as the program itself runs them.
TEST_F(LoginTest, RoundTripThroughStartAndExit) {
    // The window stays up until the application object goes, as when the
    // frame has closed itself before the exit.
    auto run = [&](ModalScript& script, const std::function<void(CMainApp&)>& whileRunning) {
        CMainApp app(argc, argv); // a new process: a session of its own
        const int started = app.InitInstance();
        if (started)
            whileRunning(app);
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(script.unexpected().empty());
        app.ExitInstance();
        return started;
    };

    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_NEW_USER, [](QWidget* d) { ModalScript::click(d, IDC_NEW_USER_OWN_PERS); })
            .on(IDD_PERS_EDIT_SHEET,
                [](QWidget* sheet) {
                    ModalScript::type(sheet, IDC_PN_NAME, "刘明");
                    ModalScript::click(sheet, IDOK);
                })
            .on(IDD_NEW_USER, newUser("LiuMing", "pw-123"));
        ASSERT_EQ(run(script,
                      [](CMainApp& app) {
                          CPersCard card;
                          card.SetField(PF_NAME, "赵六");
                          app.session().persCards().Add(card);
                      }),
                  1);
    }
    ASSERT_TRUE(fs::exists(store()));
    EXPECT_EQ(profile::getString(folder() / "Velmoran.INI", "General", "LoginName", ""), "liuming");

    auto cardNames = [](CMainApp& app) {
        const CPersCardList& cards = app.session().persCards();
        std::vector<std::string> names;
        for (int i = 0; i < cards.GetCount(); ++i)
            names.emplace_back(cards.GetAt(i)->GetField(PF_NAME));
        return names;
    };
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        QString prefilled;
        script.on(IDD_LOGIN, [&](QWidget* d) {
            prefilled = ModalScript::text(d, IDC_LOCAL_USER_NAME);
            login("liuming", "pw-123")(d);
        });
        std::vector<std::string> names;
        std::string ownName;
        ASSERT_EQ(run(script,
                      [&](CMainApp& app) {
                          names = cardNames(app);
                          ownName = app.session().persCards().GetOwnCard()->GetField(PF_NAME);
                      }),
                  1);
        EXPECT_EQ(prefilled, QStringLiteral("liuming"));
        EXPECT_EQ(names, (std::vector<std::string>{"Velmoran", "赵六"}));
        EXPECT_EQ(ownName, "刘明");
        EXPECT_TRUE(boxes.calls().empty());
    }
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_LOGIN, login("liuming", "pw-999")).on(IDD_LOGIN, quit);
        EXPECT_EQ(run(script, [](CMainApp&) {}), 0);
        EXPECT_EQ(texts(boxes), (std::vector<std::string>{kWrongLogin, kGoodbye}));
    }
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_LOGIN, login("liuming", "pw-123"))
            .on(IDD_CHANGE_USER,
                [](QWidget* d) {
                    EXPECT_EQ(d->windowTitle(), toQString("修改本地用户名/密码"));
                    EXPECT_EQ(ModalScript::text(d, IDC_LOCAL_USER_NAME), QStringLiteral("liuming"));
                    ModalScript::type(d, IDC_CURRENT_PASSWORD, "pw-999");
                    newUser("Wang", "new-pw")(d);
                })
            .on(IDD_CHANGE_USER, [](QWidget* d) {
                ModalScript::type(d, IDC_CURRENT_PASSWORD, "pw-123");
                ModalScript::click(d, IDOK);
            });
        int changed = 0;
        ASSERT_EQ(run(script, [&](CMainApp& app) { changed = app.ChangeLocalUser(); }), 1);
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(texts(boxes),
                  (std::vector<std::string>{"[当前本地密码]不正确,不能修改本地用户名和本地密码!",
                                            "修改本地用户名或本地密码成功!"}));
    }
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        QString prefilled;
        script
            .on(IDD_LOGIN,
                [&](QWidget* d) {
                    prefilled = ModalScript::text(d, IDC_LOCAL_USER_NAME);
                    login("liuming", "pw-123")(d);
                })
            .on(IDD_LOGIN, login("WANG", "new-pw"));
        std::vector<std::string> names;
        ASSERT_EQ(run(script, [&](CMainApp& app) { names = cardNames(app); }), 1);
        EXPECT_EQ(prefilled, QStringLiteral("wang"));
        EXPECT_EQ(texts(boxes), std::vector<std::string>{kWrongLogin});
        EXPECT_EQ(names, (std::vector<std::string>{"Velmoran", "赵六"}));
    }
}
