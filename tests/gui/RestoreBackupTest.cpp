// The restore dialog over a backup folder of the test's own, and the file
// password dialog it asks with.
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/PersCard.h"
#include "data/StoreKeys.h"
#include "data/UnitCard.h"
#include "edit/CardImportSheet.h"
#include "edit/FilePasswordDlg.h"
#include "lists/GfxListCtrl.h"
#include "mainframe/RestoreBackupDlg.h"
#include "mainframe/ShellDialogsResource.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "tests/gui/DialogStep.h"
#include "tests/gui/ModalScript.h"
#include "tests/support/Deadline.h"
#include "tests/support/Outcome.h"
#include "tests/support/TempDir.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A store header under a user name and password, as the login leaves it.
CCardFileHeader headerFor(const char* user, const char* password) {
    // The session key is made from the password together with the first four bytes of the user
    // tag. The user name therefore reaches the key only through those four bytes, and the
    // renamed-user cases further down depend on this.
    CCardFileHeader h;
    initFileHeader(h);
    makeUserTag(h.userTag.data(), user, static_cast<int>(std::strlen(user)));
    makePasswordTag(h.passwordTag.data(), password, static_cast<int>(std::strlen(password)));
    makeSessionKey(h.sessionKey.data(), password, static_cast<int>(std::strlen(password)),
                   h.userTag.data(), 4);
    return h;
}

// Appends a card that has only its name set. names() reads the names back in list order, which is
// how each test checks what a restore left in memory.
void addPers(CPersCardList& list, const char* name) {
    CPersCard card;
    card.SetField(PF_NAME, name);
    list.Add(card);
}

class RestoreTest : public ::testing::Test {
protected:
    // The live session belongs to user "me" with password "secret". Memory starts with one
    // personal card and one unit card, so a restore that replaces the lists shows up in both of
    // them.
    void SetUp() override {
        fs::create_directories(folder);
        live = headerFor("me", "secret");
        addPers(pers, "现有");
        CUnitCard company;
        company.SetField(UF_NAME, "现有公司");
        unit.Add(company);
    }
    // A backup of three personal cards written under a header.
    void writeBackup(const char* name, const CCardFileHeader& header) {
        // The unit list stays empty. After a restore, unit.GetCount() is therefore 0, as the
        // same-user test checks.
        CPersCardList p;
        CUnitCardList u;
        for (const char* n : {"甲", "乙", "丙"})
            addPers(p, n);
        // An ASSERT in a void helper returns only from the helper. The calling test runs on,
        // carrying the recorded failure.
        ASSERT_GT(outcomeOf(save2File(header, p, u, folder / name)), 0);
    }
    // The dialog gets pointers to the fixture's lists and live header, so a restore changes these
    // fixture members directly. clearLists only counts its calls, which lets a test tell whether
    // memory was told to clear.
    RestoreContext context() {
        RestoreContext c;
        c.pers = &pers;
        c.unit = &unit;
        c.header = &live;
        c.backupFolder = folder;
        c.clearLists = [this] { ++listsCleared; };
        return c;
    }
    // Finds a row by the text of its FileName column, so no test depends on the order of the rows.
    // Returns -1 when no row has that name.
    int rowOf(CRestoreBackupDlg& dlg, const std::string& file) {
        CGfxListCtrl& list = dlg.backupList();
        for (int r = 0; r < list.GetRowCount(); ++r)
            if (list.GetItemText(r, CRestoreBackupDlg::FileName) == file)
                return r;
        return -1;
    }
    void select(CRestoreBackupDlg& dlg, const std::string& file) {
        // A missing file stops the helper before SelectRow could be called with row -1.
        const int row = rowOf(dlg, file);
        ASSERT_GE(row, 0) << file;
        dlg.backupList().SelectRow(row);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int i = 0; i < pers.GetCount(); ++i)
            out.emplace_back(pers.GetAt(i)->GetField(PF_NAME));
        return out;
    }

    TempDir dir;
    // Members are initialised in declaration order, so dir already exists when folder is built
    // from it.
    fs::path folder = dir / "backup";
    CCardFileHeader live;
    CPersCardList pers;
    CUnitCardList unit;
    int listsCleared = 0;
};

TEST_F(RestoreTest, ListShowsValidAndBrokenEntriesAndRefusesTheBroken) {
    // The only entry in this test written under the live header, and the only one expected to list
    // as valid.
    writeBackup("Velmoran_01.VD2", live);
    // "not a store" is 11 bytes long, which is why the Length column below reads "11".
    writeWholeFile(folder / "readme.txt", "not a store");
    // Entries of any name and kind are listed: what a backup killed while it
    // was written leaves, a subfolder, and a FIFO, which is never opened
    // (that would wait for a writer forever).
    writeWholeFile(folder / "Velmoran_02.VD2.tmp-a1B2c3", "half a store");
    fs::create_directory(folder / "old");
    // A FIFO named like a real backup. A listing that opened it would block here.
    ASSERT_EQ(::mkfifo((folder / "Velmoran_02.VD2").c_str(), 0600), 0);
    Deadline deadline(20);
    // The folder is read when the dialog is built, so every entry has to exist before this line.
    CRestoreBackupDlg dlg(context());
    EXPECT_EQ(findByResourceId<QLineEdit>(&dlg, IDC_RB_FOLDER)->text().toStdString(),
              folder.string());
    CGfxListCtrl& list = dlg.backupList();
    // The columns: titles and widths in pixels, the first one hidden.
    const std::pair<const char*, int> columns[] = {
        {"备份时间", 112}, {"名片数目", 84}, {"文件名", 140}, {"文件长度", 84}, {"状态", 140}};
    // Column 0 counts as hidden whether it is hidden outright or has zero width.
    EXPECT_TRUE(list.isColumnHidden(0) || list.columnWidth(0) == 0);
    // Columns 1 to 5 are checked against columns[0] to columns[4].
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(fromQString(list.model()->headerData(c, Qt::Horizontal).toString()),
                  columns[c - 1].first);
        EXPECT_EQ(list.columnWidth(c), columns[c - 1].second) << c;
    }
    // Five entries: the backup, the text file, the leftover temporary file, the subfolder and the
    // FIFO.
    ASSERT_EQ(list.GetRowCount(), 5);
    for (const char* broken : {"Velmoran_02.VD2", "old", "Velmoran_02.VD2.tmp-a1B2c3"}) {
        const int row = rowOf(dlg, broken);
        ASSERT_GE(row, 0) << broken;
        EXPECT_EQ(list.GetItemText(row, CRestoreBackupDlg::Count), "0") << broken;
        EXPECT_EQ(list.GetItemText(row, CRestoreBackupDlg::State), "格式错误") << broken;
    }
    const int text = rowOf(dlg, "readme.txt");
    EXPECT_EQ(list.GetItemText(text, CRestoreBackupDlg::Count), "0");
    EXPECT_EQ(list.GetItemText(text, CRestoreBackupDlg::State), "格式错误");
    EXPECT_EQ(list.GetItemText(text, CRestoreBackupDlg::Length), "11");
    const int good = rowOf(dlg, "Velmoran_01.VD2");
    // Three cards and the two own cards.
    EXPECT_EQ(list.GetItemText(good, CRestoreBackupDlg::Count), "5");
    EXPECT_EQ(list.GetItemText(good, CRestoreBackupDlg::State), "有效");

    ScriptedMessageBoxes boxes;
    dlg.OnRestore(); // nothing selected
    select(dlg, "readme.txt");
    // Restore and View refuse an invalid entry with the same text, so the third box repeats the
    // second.
    dlg.OnRestore();
    dlg.OnView();
    ASSERT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(boxes.calls()[0].text, "请选择备份文件!");
    EXPECT_EQ(boxes.calls()[1].text, "您选择的备份文件无效(格式错误或名片记录为0),请重新选择!");
    EXPECT_EQ(boxes.calls()[2].text, boxes.calls()[1].text);
    // Plain boxes with the program's title, over the dialog.
    for (const msgbox::Call& call : boxes.calls()) {
        EXPECT_EQ(call.caption, "Velmoran");
        EXPECT_EQ(call.icon, msgbox::Icon::None);
        EXPECT_EQ(call.parent, &dlg);
    }
    // None of the refusals touched the cards in memory.
    EXPECT_EQ(names(), std::vector<std::string>{"现有"});
}

TEST_F(RestoreTest, ABackupOfTheSameUserRestoresWithoutAPassword) {
    // The backup uses the live header itself, so its key matches and no password dialog opens.
    writeBackup("Velmoran_01.VD2", live);
    CRestoreBackupDlg dlg(context());
    select(dlg, "Velmoran_01.VD2");
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    // The only box is the replace question. Answering Yes lets the restore go on.
    dlg.OnRestore();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].caption, "请选择");
    EXPECT_EQ(boxes.calls()[0].defaultButton, msgbox::IdYes);
    // The backup's cards replace the existing card rather than being added to it, and the empty
    // unit list of the backup replaces the unit card.
    EXPECT_EQ(names(), (std::vector<std::string>{"甲", "乙", "丙"}));
    EXPECT_EQ(unit.GetCount(), 0);
    // Memory is cleared exactly once, and only on the path where the restore succeeds.
    EXPECT_EQ(listsCleared, 1);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(RestoreTest, AnotherPasswordIsAskedThreeTimesAtMost) {
    // Written under another user and password, so both the password tag and the key differ from
    // the session's.
    writeBackup("other.VD2", headerFor("you", "other"));
    CRestoreBackupDlg dlg(context());
    select(dlg, "other.VD2");
    ScriptedMessageBoxes boxes;
    ModalScript script;
    // Types the same text into the password and confirmation fields and presses OK, so the
    // dialog's own checks pass and only the file password is tested.
    auto password = [](const char* text) {
        return [text](QWidget* w) {
            ModalScript::type(w, CFilePasswordDlg::kPasswordId, text);
            ModalScript::type(w, CFilePasswordDlg::kConfirmId, text);
            ModalScript::click(w, IDOK);
        };
    };
    auto cancel = [](QWidget* w) { ModalScript::click(w, IDCANCEL); };
    // One wrong password, then two cancels, makes three rounds of the password dialog. A fourth
    // round would go unanswered.
    script.on(CFilePasswordDlg::kDialogId, password("wrong"))
        .on(CFilePasswordDlg::kDialogId, cancel)
        .on(CFilePasswordDlg::kDialogId, cancel);
    dlg.OnRestore();
    EXPECT_TRUE(script.finished());
    // Four boxes: one each after the first two rounds, the third box (not checked here), and the
    // final refusal once the tries are used up.
    ASSERT_EQ(boxes.calls().size(), 4u);
    EXPECT_EQ(boxes.calls()[0].text, "[文件保护密码]不正确,请重新输入...");
    EXPECT_EQ(boxes.calls()[1].text, "文件受密码保护,必须输入密码!");
    EXPECT_EQ(boxes.calls()[3].text, "文件保护密码输入次数过多,不允许打开该备份文件.");
    // Plain boxes: the caption "提示", no icon, over the restore dialog.
    for (const auto& call : boxes.calls()) {
        EXPECT_EQ(call.caption, "提示");
        EXPECT_EQ(call.icon, msgbox::Icon::None);
        EXPECT_EQ(call.buttons, msgbox::Buttons::Ok);
        EXPECT_EQ(call.parent, &dlg);
    }
    EXPECT_EQ(names(), std::vector<std::string>{"现有"});

    // The right password opens it.
    ModalScript again;
    again.on(CFilePasswordDlg::kDialogId, password("other"));
    // Answers the replace question that follows the accepted password.
    boxes.answer(msgbox::IdYes);
    dlg.OnRestore();
    EXPECT_EQ(names(), (std::vector<std::string>{"甲", "乙", "丙"}));
}

// A backup made before the user name changed, under the same password. A
// password of four bytes or more gives the same key: the backup opens without
// a question. A shorter one took in the old user tag too: the backup opens by
// its password, asked in the file password dialog, for the view and for the
// restore alike. So does a backup whose password tag is the session's while
// the session's key is another (a header forged or damaged).
TEST_F(RestoreTest, ABackupTheLiveKeyCannotOpenOpensByItsPassword) {
    // Same user and password as the backup in that case, but the key comes from another password.
    // The password tag matches the session's while the key does not.
    const auto forgedKey = [] {
        CCardFileHeader h = headerFor("you", "secret");
        h.sessionKey = headerFor("you", "another").sessionKey;
        return h;
    };
    // asked: whether a password dialog is expected, given the session's header and the backup's
    // header.
    const struct {
        const char* what;
        const char* password;
        CCardFileHeader backup;
        CCardFileHeader session;
        bool asked;
    } cases[] = {
        {"two letters, user renamed", "ab", headerFor("me", "ab"), headerFor("you", "ab"), true},
        {"one letter, user renamed", "x", headerFor("me", "x"), headerFor("you", "x"), true},
        {"six letters, user renamed", "secret", headerFor("me", "secret"),
         headerFor("you", "secret"), false},
        {"the session's key another", "secret", headerFor("you", "secret"), forgedKey(), true},
    };
    // Each case starts from a fresh folder and from the one card SetUp added, because the previous
    // case's restore replaced the lists.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        pers.ResetOwnCard();
        pers.RemoveAll();
        addPers(pers, "现有");
        live = c.session;
        // In every case the password tags agree. The key comparison alone decides whether a
        // password is asked, and the next assertion ties the table's asked flag to it.
        ASSERT_EQ(live.passwordTag, c.backup.passwordTag);
        ASSERT_EQ(live.sessionKey == c.backup.sessionKey, !c.asked);
        writeBackup("before.VD2", c.backup);
        CRestoreBackupDlg dlg(context());
        select(dlg, "before.VD2");
        // Counts openings of the password dialog across both View and Restore.
        int asked = 0;
        const auto typePassword = [&](QWidget* w) {
            ++asked;
            ModalScript::type(w, CFilePasswordDlg::kPasswordId, c.password);
            ModalScript::type(w, CFilePasswordDlg::kConfirmId, c.password);
            ModalScript::click(w, IDOK);
        };
        {
            ScriptedMessageBoxes boxes;
            ModalScript script;
            if (c.asked)
                script.on(CFilePasswordDlg::kDialogId, typePassword);
            int listed = -1;
            // The import sheet is rejected, so viewing imports nothing. Only the number of cards
            // it was given is kept.
            script.on(CCardImportSheet::kDialogId, [&](QWidget* w) {
                auto* sheet = static_cast<CCardImportSheet*>(w);
                listed = sheet->m_pPersCardList ? sheet->m_pPersCardList->GetCount() : -1;
                sheet->reject();
            });
            // Clicking the button found by its resource id also checks that the button is wired to
            // View, which a direct OnView() call would skip.
            findByResourceId<QPushButton>(&dlg, IDC_RB_VIEW)->click();
            EXPECT_TRUE(script.finished());
            EXPECT_TRUE(script.unexpected().empty());
            // Opening the backup by its password raises no message box.
            EXPECT_TRUE(boxes.calls().empty());
            EXPECT_EQ(listed, 3);
        }
        {
            ScriptedMessageBoxes boxes;
            boxes.answer(msgbox::IdYes);
            ModalScript script;
            if (c.asked)
                script.on(CFilePasswordDlg::kDialogId, typePassword);
            // The OK button starts the restore, as OnRestore does in the other tests.
            findByResourceId<QPushButton>(&dlg, IDOK)->click();
            EXPECT_TRUE(script.finished());
            EXPECT_TRUE(script.unexpected().empty());
            // Only the question before the cards are replaced.
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].caption, "请选择");
        }
        // When asked, the password is asked once for View and once again for Restore, so it is not
        // kept between the two.
        EXPECT_EQ(asked, c.asked ? 2 : 0);
        EXPECT_EQ(names(), (std::vector<std::string>{"甲", "乙", "丙"}));
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}

TEST_F(RestoreTest, ABackupThatDoesNotReadWholeLeavesTheCardsInMemory) {
    // The key opens the backup, but its last record is damaged: its last
    // byte changed so that the record no longer reads (a few changes of that
    // byte still decipher to a card, by chance of the cards' own IDs).
    writeBackup("damaged.VD2", live);
    const fs::path file = folder / "damaged.VD2";
    const std::string whole = readWholeFile(file);
    bool damaged = false;
    // Tries one mask after another until the read reports an unreadable record, then keeps that
    // damaged file.
    for (int k = 0; k < 255 && !damaged; ++k) {
        // k runs from 0 to 254, so the mask takes each value 1 to 255 exactly once. For example, k
        // = 0 gives 0x5A, k = 165 gives (89 + 165) % 255 + 1 = 255, and k = 166 gives 0 + 1 = 1.
        const int mask = (0x59 + k) % 255 + 1; // 0x5A first, never 0
        std::string bytes = whole;
        bytes.back() = static_cast<char>(bytes.back() ^ mask);
        writeWholeFile(file, bytes);
        CPersCardList p;
        CUnitCardList u;
        CCardFileHeader header;
        // The header is read from the damaged file but given the live key, as the same user's
        // session would open it. This checks that the key still opens the file and that only the
        // record fails.
        ASSERT_TRUE(readFileHeader(header, file).ok());
        header.sessionKey = live.sessionKey;
        const CardStoreReadResult read = readFileData(p, u, file, header, {});
        damaged = read.report.unreadable() > 0;
    }
    // If no mask damaged a record, the test stops here instead of restoring an intact file.
    ASSERT_TRUE(damaged);
    CRestoreBackupDlg dlg(context());
    select(dlg, "damaged.VD2");
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    dlg.OnRestore();
    // The replace question, then the error box.
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].caption, "错误提示");
    EXPECT_NE(boxes.calls()[1].text.find("条名片记录无法读取"), std::string::npos);
    // The lists in memory keep their cards and clearLists is never called, so memory stays
    // untouched unless the whole backup reads.
    EXPECT_EQ(names(), std::vector<std::string>{"现有"});
    EXPECT_EQ(unit.GetCount(), 1);
    EXPECT_EQ(listsCleared, 0);
}

// Another program shortens the backup while it is read (here as the reading
// of its records begins): restoring and viewing it say that the read failed,
// in a box over the dialog, and the cards in memory stay.
TEST_F(RestoreTest, ABackupShortenedWhileReadIsToldAndReplacesNothing) {
    // The same truncation is run through Restore (the IDOK button) and through View.
    for (const int button : {IDOK, IDC_RB_VIEW}) {
        SCOPED_TRACE(button);
        writeBackup("cut.VD2", live);
        RestoreContext c = context();
        // The progress hook fires as the records begin to be read. Cutting 5 bytes at that point
        // leaves the header already read but the records short.
        c.beginProgress = [this](const std::string&, int) {
            const fs::path file = folder / "cut.VD2";
            fs::resize_file(file, fs::file_size(file) - 5);
        };
        CRestoreBackupDlg dlg(std::move(c));
        select(dlg, "cut.VD2");
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        ModalScript script; // no sheet is expected
        findByResourceId<QPushButton>(&dlg, button)->click();
        ASSERT_FALSE(boxes.calls().empty());
        // The text carries the error code the read returned for the shortened file.
        EXPECT_EQ(boxes.calls().back().text, "读取文件备份文件readFileData失败,错误代码=[-1306]!");
        EXPECT_EQ(boxes.calls().back().caption, "错误提示");
        EXPECT_EQ(boxes.calls().back().parent, &dlg);
        EXPECT_TRUE(script.unexpected().empty());
        EXPECT_EQ(names(), std::vector<std::string>{"现有"});
        EXPECT_EQ(listsCleared, 0);
        // Removed so that the next round writes the backup at full length again.
        fs::remove(folder / "cut.VD2");
    }
}

TEST_F(RestoreTest, ViewShowsTheBackupAndDeleteAsksFirst) {
    writeBackup("Velmoran_01.VD2", live);
    CRestoreBackupDlg dlg(context());
    select(dlg, "Velmoran_01.VD2");
    ModalScript script;
    int listed = -1;
    script.on(CCardImportSheet::kDialogId, [&](QWidget* w) {
        auto* sheet = static_cast<CCardImportSheet*>(w);
        listed = sheet->m_pPersCardList ? sheet->m_pPersCardList->GetCount() : -1;
        // The sheet opened by View has OK disabled, so viewing cannot import.
        EXPECT_FALSE(sheet->okButton()->isEnabled());
        sheet->reject();
    });
    dlg.OnView();
    EXPECT_EQ(listed, 3);
    // Viewing left the cards in memory as they were.
    EXPECT_EQ(names(), std::vector<std::string>{"现有"});

    ScriptedMessageBoxes boxes;
    // No keeps the file. The question defaults to No and names the file and its backup time.
    boxes.answer(msgbox::IdNo);
    dlg.OnDelete();
    EXPECT_TRUE(fs::exists(folder / "Velmoran_01.VD2"));
    EXPECT_EQ(boxes.calls()[0].defaultButton, msgbox::IdNo);
    EXPECT_NE(boxes.calls()[0].text.find("[文件名:Velmoran_01.VD2]\n[备份时间:"),
              std::string::npos);
    boxes.answer(msgbox::IdYes);
    // Yes removes both the file and its row from the list.
    dlg.OnDelete();
    EXPECT_FALSE(fs::exists(folder / "Velmoran_01.VD2"));
    EXPECT_EQ(dlg.backupList().GetRowCount(), 0);
}

// A folder in the backup folder is not a file: deleting it fails, even when
// it is empty, and its row stays.
TEST_F(RestoreTest, DeletingASubfolderFailsAndKeepsItsRow) {
    fs::create_directories(folder / "empty");
    CRestoreBackupDlg dlg(context());
    select(dlg, "empty");
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    dlg.OnDelete();
    // The confirmation, then the failure box with a warning icon.
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, "删除备份文件失败!");
    EXPECT_EQ(boxes.calls()[1].caption, "提示");
    EXPECT_EQ(boxes.calls()[1].icon, msgbox::Icon::Warning);
    EXPECT_TRUE(fs::is_directory(folder / "empty"));
    EXPECT_EQ(dlg.backupList().GetRowCount(), 1);
}

TEST_F(RestoreTest, ABackupWhoseNameGbkCannotHoldIsViewedRestoredAndDeleted) {
    // The emoji lies outside GBK, so the file name cannot be held as GBK text.
    const fs::path name(u8"\U0001F600备份.VD2");
    {
        CPersCardList p;
        CUnitCardList u;
        for (const char* n : {"甲", "乙"})
            addPers(p, n);
        ASSERT_GT(outcomeOf(save2File(live, p, u, folder / name)), 0);
    }
    CRestoreBackupDlg dlg(context());
    // The file is still listed and read as valid.
    ASSERT_EQ(dlg.backupList().GetRowCount(), 1);
    EXPECT_EQ(dlg.backupList().GetItemText(0, CRestoreBackupDlg::State), "有效");
    dlg.backupList().SelectRow(0);
    ScriptedMessageBoxes boxes;
    ModalScript script;
    int listed = -1;
    script.on(CCardImportSheet::kDialogId, [&](QWidget* w) {
        auto* sheet = static_cast<CCardImportSheet*>(w);
        listed = sheet->m_pPersCardList ? sheet->m_pPersCardList->GetCount() : -1;
        sheet->reject();
    });
    dlg.OnView();
    EXPECT_EQ(listed, 2);
    boxes.answer(msgbox::IdYes);
    dlg.OnRestore();
    EXPECT_EQ(names(), (std::vector<std::string>{"甲", "乙"}));

    // A new dialog lists the folder again after the restore. Its only row is the same file.
    CRestoreBackupDlg again(context());
    again.backupList().SelectRow(0);
    boxes.answer(msgbox::IdYes);
    again.OnDelete();
    EXPECT_FALSE(fs::exists(folder / name));
    EXPECT_EQ(again.backupList().GetRowCount(), 0);
    // Two boxes in all, the replace question and the delete question, so neither step raised an
    // error. On failure the last text is printed.
    EXPECT_EQ(boxes.calls().size(), 2u) << boxes.calls().back().text;
}

TEST(FilePasswordTest, EmptyAndMismatchedPasswordsKeepItOpen) {
    // The constructor's text becomes the window title.
    CFilePasswordDlg dlg("请输入文件保护密码:");
    dlg.m_strNote = "说明";
    ScriptedMessageBoxes boxes;
    DialogStep<CFilePasswordDlg> step(
        DialogStep<CFilePasswordDlg>::the(&dlg), [&](CFilePasswordDlg*) {
            EXPECT_EQ(fromQString(dlg.windowTitle()), "请输入文件保护密码:");
            // Only blanks count as empty, which raises the first box.
            ModalScript::type(&dlg, CFilePasswordDlg::kPasswordId, "   ");
            dlg.accept();
            // The two fields differ only in case. The dialog stays open, which shows the
            // comparison is case-sensitive.
            ModalScript::type(&dlg, CFilePasswordDlg::kPasswordId, "Secret");
            ModalScript::type(&dlg, CFilePasswordDlg::kConfirmId, "secret");
            dlg.accept();
            EXPECT_TRUE(dlg.isVisible());
            // Matches once the blanks around it are dropped. The stored password, checked at the
            // end, is "Secret".
            ModalScript::type(&dlg, CFilePasswordDlg::kConfirmId, " Secret ");
            dlg.accept();
        });
    // exec returns Accepted only after the third accept, since the first two were refused.
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, "[文件密码]不能为空,请输入...");
    EXPECT_EQ(boxes.calls()[1].text, "[文件密码]与[确认密码]不一致,请重新输入...");
    // Plain boxes over the dialog: the caption "提示", no icon.
    for (const msgbox::Call& call : boxes.calls()) {
        EXPECT_EQ(call.caption, "提示");
        EXPECT_EQ(call.icon, msgbox::Icon::None);
        EXPECT_EQ(call.parent, &dlg);
    }
    EXPECT_EQ(dlg.m_strPassword, "Secret");
}

// A refusal leaves the focus where it was: Enter in the confirmation after
// an empty password, and in the password after a mismatch.
TEST(FilePasswordTest, ARefusalLeavesTheFocusWhereItWas) {
    CFilePasswordDlg dlg("请输入文件保护密码:");
    ScriptedMessageBoxes boxes;
    DialogStep<CFilePasswordDlg> step(
        DialogStep<CFilePasswordDlg>::the(&dlg), [&](CFilePasswordDlg*) {
            auto* password = findByResourceId<QLineEdit>(&dlg, CFilePasswordDlg::kPasswordId);
            auto* confirm = findByResourceId<QLineEdit>(&dlg, CFilePasswordDlg::kConfirmId);
            // The window has to be active for setFocus and the key clicks to reach the edits.
            dlg.activateWindow();
            confirm->setFocus();
            // Enter with both fields empty: one refusal, and the focus stays in the confirmation.
            QTest::keyClick(confirm, Qt::Key_Return);
            EXPECT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(QApplication::focusWidget(), confirm);
            ModalScript::type(&dlg, CFilePasswordDlg::kPasswordId, "a");
            ModalScript::type(&dlg, CFilePasswordDlg::kConfirmId, "b");
            password->setFocus();
            QTest::keyClick(password, Qt::Key_Return);
            EXPECT_EQ(boxes.calls().size(), 2u);
            EXPECT_EQ(QApplication::focusWidget(), password);
            // Ends exec. Nothing is accepted here.
            dlg.reject();
        });
    dlg.exec();
    // Checks that the scripted step actually ran, since a step that never ran would pass the
    // checks inside it vacuously.
    EXPECT_TRUE(step.acted());
}

// The password and its confirmation hold ten bytes of GBK: five Han
// characters, or ten letters.
TEST(FilePasswordTest, FieldsHoldTenBytes) {
    CFilePasswordDlg dlg("请输入文件保护密码:");
    dlg.show();
    for (int id : {CFilePasswordDlg::kPasswordId, CFilePasswordDlg::kConfirmId}) {
        auto* edit = findByResourceId<QLineEdit>(&dlg, id);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Each Han character goes in as its own text event, so the sixth one is refused once ten
        // bytes are full.
        for (QChar c : toQString("一二三四五六"))
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        EXPECT_EQ(fromQString(edit->text()), "一二三四五") << id;
        edit->clear();
        // Twelve letters typed, ten kept.
        QTest::keyClicks(edit, QStringLiteral("abcdefghijkl"));
        EXPECT_EQ(edit->text(), QStringLiteral("abcdefghij")) << id;
    }
}

} // namespace
