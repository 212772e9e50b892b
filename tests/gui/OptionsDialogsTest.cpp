// The options sheet and the option lists dialog, driven as a user would:
// pages opened or not, fields typed, buttons clicked, boxes answered.
#include "data/SettingsStore.h"
#include "edit/EditResource.h"
#include "mainframe/OptionListsDlg.h"
#include "mainframe/OptionsSheet.h"
#include "mainframe/ShellDialogsResource.h"
#include "platform/PrivateProfile.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "tests/gui/DialogStep.h"
#include "tests/gui/ModalScript.h"
#include "tests/support/Deadline.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the sheet modally; act runs once it is up.
int runSheet(CSheetOptions& sheet, const std::function<void()>& act) {
    DialogStep<CSheetOptions> step(DialogStep<CSheetOptions>::the(&sheet),
                                   [&act](CSheetOptions*) { act(); });
    const int result = sheet.exec();
    EXPECT_TRUE(step.acted());
    return result;
}

template <class T>
T* child(QWidget* parent, int id) {
    T* found = findByResourceId<T>(parent, id);
    EXPECT_NE(found, nullptr) << id;
    return found;
}

void fillMembers(CSheetOptions& sheet) {
    sheet.m_pageCardinfo.m_days = 77; // out of range: returned untouched unless shown
    sheet.m_pageCardinfo.m_minutes = 9;
    sheet.m_pageCardinfo.m_columnsPlace = 1;
    sheet.m_pageClassinfo.m_persClass[0] = "  客户  ";
    sheet.m_pageGeneral.m_closeAction = 2;
}

TEST(OptionsSheetTest, PagesNeverOpenedReturnTheirMembersAsGiven) {
    CSheetOptions sheet("选项");
    fillMembers(sheet);
    bool minimiseChecked = false;
    ASSERT_EQ(QDialog::Accepted, runSheet(sheet, [&] {
                  minimiseChecked =
                      child<QRadioButton>(&sheet, IDC_OPT_CLOSE_MINIMISE)->isChecked();
                  sheet.accept();
              }));
    EXPECT_TRUE(minimiseChecked);
    EXPECT_EQ(sheet.m_pageCardinfo.m_days, 77u);
    EXPECT_EQ(sheet.m_pageCardinfo.m_minutes, 9u);
    EXPECT_EQ(sheet.m_pageCardinfo.m_columnsPlace, 1);
    EXPECT_EQ(sheet.m_pageClassinfo.m_persClass[0], "  客户  ");
    EXPECT_EQ(sheet.m_pageGeneral.m_closeAction, 2);
    EXPECT_FALSE(child<QPushButton>(&sheet, 9)->isEnabled()) << "help is off";
}

TEST(OptionsSheetTest, SheetButtonsStandInTheSystemOrderWithApplyAndHelpOff) {
    const struct {
        int id;
        const char* text;
        bool enabled;
    } kRow[] = {{IDOK, "确定", true},
                {IDCANCEL, "取消", true},
                {ID_APPLY_NOW, "应用(&A)", false},
                {IDHELP_SHEET, "帮助", false}};
    CSheetOptions sheet("选项");
    ASSERT_EQ(QDialog::Accepted, runSheet(sheet, [&] {
                  int left = -1;
                  for (const auto& row : kRow) {
                      auto* button = child<QPushButton>(&sheet, row.id);
                      // A sheet without one of its four buttons fails here.
                      EXPECT_NE(button, nullptr) << row.id;
                      if (!button)
                          continue;
                      EXPECT_EQ(fromQString(button->text()), row.text) << row.id;
                      EXPECT_EQ(button->isEnabled(), row.enabled) << row.id;
                      EXPECT_TRUE(button->isVisible()) << row.id;
                      EXPECT_GT(button->x(), left) << row.id;
                      left = button->x();
                  }
                  EXPECT_TRUE(child<QPushButton>(&sheet, IDOK)->isDefault());
                  child<QPushButton>(&sheet, IDOK)->click();
              }));
}

TEST(OptionsSheetTest, CloseActionOutsideTheRangeOpensAsAskAndSavesAsZero) {
    CSheetOptions sheet("选项");
    sheet.m_pageGeneral.m_closeAction = 7;
    ASSERT_EQ(QDialog::Accepted, runSheet(sheet, [&] {
                  EXPECT_TRUE(child<QRadioButton>(&sheet, IDC_OPT_CLOSE_ASK)->isChecked());
                  sheet.accept();
              }));
    EXPECT_EQ(sheet.m_pageGeneral.m_closeAction, 0);
}

TEST(OptionsSheetTest, CustomNamesHold24BytesAsTypedAndALongerOneIsRefusedNotCut) {
    CSheetOptions sheet("选项");
    // A name of 30 letters from a settings file written by hand.
    sheet.m_pageClassinfo.m_unitClass[1] = std::string(30, 'a');
    ScriptedMessageBoxes boxes;
    bool shownWhole = false;
    bool refusedOnItsPage = false;
    runSheet(sheet, [&] {
        sheet.tabs()->setCurrentIndex(2);
        auto* typed = child<QLineEdit>(&sheet, IDC_OPT_PERS_CLASS[0]);
        auto* stored = child<QLineEdit>(&sheet, IDC_OPT_UNIT_CLASS[1]);
        shownWhole = stored->text() == QString(30, u'a');
        typed->setFocus();
        typed->clear();
        // Thirteen Han characters typed one by one: twelve fit in 24 bytes.
        for (int i = 0; i < 13; ++i)
            QTest::sendKeyEvent(QTest::Click, typed, Qt::Key_unknown, QStringLiteral("客"),
                                Qt::NoModifier);
        EXPECT_EQ(fromQString(typed->text()), "客客客客客客客客客客客客");
        sheet.accept();
        refusedOnItsPage = sheet.isVisible() && sheet.tabs()->currentIndex() == 2 &&
                           QApplication::focusWidget() == stored;
        stored->setText(QStringLiteral("b"));
        sheet.accept();
    });
    EXPECT_TRUE(shownWhole);
    EXPECT_TRUE(refusedOnItsPage);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(sheet.m_pageClassinfo.m_persClass[0], "客客客客客客客客客客客客");
    EXPECT_EQ(sheet.m_pageClassinfo.m_unitClass[1], "b");
}

TEST(OptionsSheetTest, BadMinutesKeepTheSheetOpenOnItsPage) {
    for (const char* typed : {"0", "1441", "abc", ""}) {
        CSheetOptions sheet("选项");
        sheet.m_pageCardinfo.m_days = 3;
        sheet.m_pageCardinfo.m_minutes = 15;
        ScriptedMessageBoxes boxes;
        bool stayed = false;
        runSheet(sheet, [&] {
            sheet.tabs()->setCurrentIndex(1);
            sheet.tabs()->setCurrentIndex(2);
            child<QLineEdit>(&sheet, IDC_OPT_MINUTES)->setText(typed);
            sheet.accept();
            stayed = sheet.isVisible() && sheet.tabs()->currentIndex() == 1;
            child<QLineEdit>(&sheet, IDC_OPT_MINUTES)->setText("30");
            sheet.accept();
        });
        EXPECT_TRUE(stayed) << typed;
        ASSERT_EQ(boxes.calls().size(), 1u) << typed;
        // The refusal stands over the sheet it belongs to.
        EXPECT_EQ(boxes.calls()[0].parent, &sheet) << typed;
        EXPECT_EQ(sheet.m_pageCardinfo.m_minutes, 30u);
        // The third page was shown: its empty names come back as shown.
        EXPECT_EQ(sheet.m_pageClassinfo.m_persClass[0], "");
    }
}

TEST(OptionsSheetTest, DefaultsSetOnlyTheirOwnPage) {
    CSheetOptions sheet("选项");
    sheet.m_pageCardinfo.m_days = 5;
    sheet.m_pageCardinfo.m_minutes = 40;
    sheet.m_pageCardinfo.m_subfolders = 1;
    sheet.m_pageCardinfo.m_columnsPlace = 1;
    sheet.m_pageGeneral.m_autoStart = 0;
    runSheet(sheet, [&] {
        sheet.tabs()->setCurrentIndex(1);
        QWidget* page = &sheet.m_pageCardinfo;
        child<QPushButton>(page, IDC_OPT_DEFAULTS)->click();
        EXPECT_FALSE(child<QCheckBox>(page, IDC_OPT_SUBFOLDERS)->isChecked());
        EXPECT_TRUE(child<QRadioButton>(page, IDC_OPT_COLUMNS_PROFILE)->isChecked());
        EXPECT_EQ(child<QLineEdit>(page, IDC_OPT_MINUTES)->text(), "15");
        sheet.accept();
    });
    EXPECT_EQ(sheet.m_pageCardinfo.m_days, 3u);
    EXPECT_EQ(sheet.m_pageCardinfo.m_subfolders, 0);
    EXPECT_EQ(sheet.m_pageCardinfo.m_columnsPlace, 0);
    EXPECT_EQ(sheet.m_pageGeneral.m_autoStart, 0);
}

TEST(OptionsSheetTest, ClassNamesLongerThanTheFileKeepsAreRefused) {
    CSheetOptions sheet("选项");
    ScriptedMessageBoxes boxes;
    runSheet(sheet, [&] {
        sheet.tabs()->setCurrentIndex(2);
        // Thirteen double-byte characters: 26 bytes in the settings file.
        child<QLineEdit>(&sheet.m_pageClassinfo, IDC_OPT_UNIT_CLASS[1])
            ->setText(toQString("一二三四五六七八九十一二三"));
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible());
        child<QLineEdit>(&sheet.m_pageClassinfo, IDC_OPT_UNIT_CLASS[1])
            ->setText(toQString("一二三四五六七八九十一二"));
        sheet.accept();
    });
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(sheet.m_pageClassinfo.m_unitClass[1], "一二三四五六七八九十一二");
}

TEST(OptionsSheetTest, RemovingShortcutsReportsEachOutcome) {
    CSheetOptions sheet("选项");
    sheet.m_pageGeneral.removeDesktop = [] { return shell::Outcome::NotDeleted; };
    sheet.m_pageGeneral.removeQuickLaunch = [] { return shell::Outcome::Ok; };
    ScriptedMessageBoxes boxes;
    runSheet(sheet, [&] {
        child<QPushButton>(&sheet, IDC_OPT_REMOVE_SHORTCUTS)->click();
        sheet.reject();
    });
    // The browser button is the system's own removal: no browser here keeps
    // one, so it is told as not removed, as the absent desktop launcher is.
    const struct {
        const char* text;
        msgbox::Icon icon;
    } told[] = {{"删除桌面上快捷方式失败!", msgbox::Icon::Critical},
                {"删除任务条快捷方式成功!", msgbox::Icon::Warning},
                {"删除IE中快捷方式失败!", msgbox::Icon::Critical}};
    ASSERT_EQ(boxes.calls().size(), std::size(told));
    for (size_t i = 0; i < std::size(told); ++i) {
        EXPECT_EQ(boxes.calls()[i].text, told[i].text);
        EXPECT_EQ(boxes.calls()[i].icon, told[i].icon) << i;
        EXPECT_EQ(boxes.calls()[i].caption, "提示") << i;
    }
}

TEST(OptionsSheetTest, StoredMinutesOutOfRangeShowAsStoredAndAreRefusedAtOk) {
    for (unsigned stored : {0u, 5000u}) {
        CSheetOptions sheet("选项");
        sheet.m_pageCardinfo.m_days = 3;
        sheet.m_pageCardinfo.m_minutes = stored;
        ScriptedMessageBoxes boxes;
        QString shown;
        bool stayed = false;
        runSheet(sheet, [&] {
            sheet.tabs()->setCurrentIndex(1);
            shown = child<QLineEdit>(&sheet, IDC_OPT_MINUTES)->text();
            sheet.accept();
            stayed = sheet.isVisible();
            child<QLineEdit>(&sheet, IDC_OPT_MINUTES)->setText("20");
            sheet.accept();
        });
        EXPECT_EQ(shown, QString::number(stored));
        EXPECT_TRUE(stayed) << stored;
        ASSERT_EQ(boxes.calls().size(), 1u) << stored;
        EXPECT_EQ(boxes.calls()[0].text, "请输入一个介于1和1440之间的整数.");
        EXPECT_EQ(sheet.m_pageCardinfo.m_minutes, 20u);
    }
}

// The minutes are read as the dialogs' data exchange reads an unsigned
// number: blanks and tabs around it and a "+" before it are taken.
TEST(OptionsSheetTest, MinutesAreReadAsTheDataExchangeReadsThem) {
    const std::string noNumber = "请输入一个整数.";
    const std::string outOfRange = "请输入一个介于1和1440之间的整数.";
    const struct {
        const char* typed;
        std::string refusal; // empty: accepted as 15
    } cases[] = {
        {"+15", ""},        {" 15\t", ""},        {"015", ""},
        {"+", noNumber},    {"+0", noNumber},     {"-15", noNumber},
        {"1 5", noNumber},  {"", noNumber},       {"0", outOfRange},
        {"00", outOfRange}, {"1441", outOfRange}, {"99999999999999999999", outOfRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CSheetOptions sheet("选项");
        sheet.m_pageCardinfo.m_days = 3;
        sheet.m_pageCardinfo.m_minutes = 30;
        ScriptedMessageBoxes boxes;
        runSheet(sheet, [&] {
            sheet.tabs()->setCurrentIndex(1);
            child<QLineEdit>(&sheet, IDC_OPT_MINUTES)->setText(QString::fromLatin1(c.typed));
            sheet.accept();
            if (sheet.isVisible()) {
                child<QLineEdit>(&sheet, IDC_OPT_MINUTES)->setText("15");
                sheet.accept();
            }
        });
        if (c.refusal.empty()) {
            EXPECT_TRUE(boxes.calls().empty());
        } else {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, c.refusal);
        }
        EXPECT_EQ(sheet.m_pageCardinfo.m_minutes, 15u);
    }
}

// ---- option lists ----

class OptionListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.settings.PersMyClass[0] = "我的分类";
        store.settings.PersMyClass[1] = "自定义分类2";
        store.settings.PersMyClass[2] = "自定义分类3";
        for (int i = 0; i < 3; ++i)
            store.settings.UnitMyClass[i] = "自定义分类" + std::to_string(i + 1);
        store.list(VL::MsgType).items = {"电话", "ABC", "面谈"};
        store.list(VL::PersMyClass).items = {"甲"};
        store.list(VL::PersMyClassEx1).items = {"乙"};
        store.list(VL::UnitSale).items = {"旧"};
    }
    // Runs the dialog; act runs once it is up and closes it.
    void run(const std::function<void(COptionListsDlg&)>& act) {
        COptionListsDlg dlg(store, dir / "Velmoran.SYS");
        DialogStep<COptionListsDlg> step(DialogStep<COptionListsDlg>::the(&dlg),
                                         [&](COptionListsDlg*) { act(dlg); });
        dlg.exec();
        EXPECT_TRUE(step.acted());
    }
    static QListWidget* lists(QWidget* d) { return findByResourceId<QListWidget>(d, IDC_OL_LISTS); }
    static QListWidget* items(QWidget* d) { return findByResourceId<QListWidget>(d, IDC_OL_ITEMS); }
    static void click(QWidget* d, int id) { findByResourceId<QPushButton>(d, id)->click(); }
    // Clicks the list of lists at an entry's rectangle, or below the last
    // entry for a row of -1.
    static void choose(QWidget* d, int row, Qt::KeyboardModifiers keys = {}) {
        QListWidget* l = lists(d);
        QPoint at;
        if (row >= 0) {
            l->scrollToItem(l->item(row));
            at = l->visualItemRect(l->item(row)).center();
        } else {
            l->scrollToBottom();
            at = QPoint(4, l->viewport()->height() - 4);
            EXPECT_EQ(l->itemAt(at), nullptr) << "no empty space below the lists";
        }
        QTest::mouseClick(l->viewport(), Qt::LeftButton, keys, at);
    }
    static std::vector<std::string> shown(QWidget* d) {
        std::vector<std::string> out;
        for (int i = 0; i < items(d)->count(); ++i)
            out.push_back(fromQString(items(d)->item(i)->text()));
        return out;
    }
    // Answers the typed-input dialog with a value.
    static ModalScript::Action type(const char* value) {
        return [value](QWidget* w) {
            ModalScript::type(w, 1005, value);
            ModalScript::click(w, IDOK);
        };
    }

    CSettingsStore store;
    TempDir dir;
};

TEST_F(OptionListsTest, DuplicatesAreRefusedIgnoringCase) {
    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(IDD_INPUT_INFO, type("abc"))
        .on(IDD_INPUT_INFO, type("abc"))
        .on(IDD_INPUT_INFO, type("ABC"))
        .on(IDD_INPUT_INFO, type("传真"));
    run([&](COptionListsDlg& d) {
        choose(&d, 0);
        EXPECT_FALSE(findByResourceId<QPushButton>(&d, IDC_OL_SAVE)->isEnabled());
        click(&d, IDC_OL_ADD); // abc beside ABC
        items(&d)->setCurrentRow(1);
        click(&d, IDC_OL_MODIFY); // ABC into abc: the entry finds itself
        items(&d)->setCurrentRow(1);
        click(&d, IDC_OL_MODIFY); // into its own text: nothing happens
        EXPECT_EQ(d.m_nModified, 0);
        items(&d)->setCurrentRow(0);
        click(&d, IDC_OL_MODIFY); // 电话 into 传真
        EXPECT_EQ(d.m_nModified, 1);
        click(&d, IDC_OL_SAVE);
        d.reject();
    });
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, "该沟通记录方式[abc]已经存在,不能重复增加!");
    EXPECT_EQ(boxes.calls()[1].text, "该沟通记录方式[abc]已经存在,不能重复增加!");
    EXPECT_EQ(store.list(VL::MsgType).items, (std::vector<std::string>{"传真", "ABC", "面谈"}));
    EXPECT_TRUE(store.list(VL::MsgType).modified);
}

TEST_F(OptionListsTest, MovesStopAtTheEndsAndNeedASelection) {
    ScriptedMessageBoxes boxes;
    run([&](COptionListsDlg& d) {
        choose(&d, 0);
        click(&d, IDC_OL_UP);
        items(&d)->setCurrentRow(0);
        click(&d, IDC_OL_UP);
        items(&d)->setCurrentRow(2);
        click(&d, IDC_OL_DOWN);
        EXPECT_EQ(d.m_nModified, 0);
        items(&d)->setCurrentRow(0);
        click(&d, IDC_OL_DOWN);
        EXPECT_EQ(shown(&d), (std::vector<std::string>{"ABC", "电话", "面谈"}));
        EXPECT_EQ(items(&d)->currentRow(), 1);
        boxes.answer(msgbox::IdNo);
        d.reject();
    });
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, "请选中需要上移的沟通记录方式!");
    EXPECT_EQ(boxes.calls()[1].text, "类型[沟通记录方式]已经改变,需要保存吗(Y/N)?");
    EXPECT_EQ(store.list(VL::MsgType).items, (std::vector<std::string>{"电话", "ABC", "面谈"}));
}

TEST_F(OptionListsTest, AnEntryEditsItsOwnListWhateverItsTitle) {
    // The first custom name equals a fixed title: entry 6 reads "我的分类(个人)"
    // as entry 5 does, and still edits its own list.
    run([&](COptionListsDlg& d) {
        EXPECT_EQ(d.titleOf(6), d.titleOf(5));
        choose(&d, 6);
        EXPECT_EQ(shown(&d), std::vector<std::string>{"乙"});
        choose(&d, 5);
        EXPECT_EQ(shown(&d), std::vector<std::string>{"甲"});
        d.reject();
    });
}

// Every click in the list of lists chooses: on empty space it asks to keep
// a modified list and empties the item box, leaving the list being edited,
// and no button acts on that list until one is chosen again (an add and a
// save there replaced the whole list by the one item typed); on the entry
// already chosen it asks and fills the box again. Keys neither choose nor
// move the highlight.
TEST_F(OptionListsTest, AClickAnywhereInTheListsAsksEmptiesAndRefills) {
    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(IDD_INPUT_INFO, type("新"))
        .on(IDD_INPUT_INFO, type("再"))
        .on(IDD_INPUT_INFO, type("弃"));
    const std::string question = "类型[沟通记录方式]已经改变,需要保存吗(Y/N)?";
    const std::vector<std::string> before{"电话", "ABC", "面谈"};
    run([&](COptionListsDlg& d) {
        choose(&d, 0);
        click(&d, IDC_OL_ADD); // 新
        boxes.answer(msgbox::IdNo);
        choose(&d, -1);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, question);
        EXPECT_EQ(boxes.calls()[0].defaultButton, msgbox::IdYes);
        EXPECT_TRUE(lists(&d)->selectedItems().isEmpty());
        EXPECT_TRUE(shown(&d).empty());
        EXPECT_EQ(d.m_nCurrent, 0);
        EXPECT_EQ(d.m_strTitle, "沟通记录方式");
        for (int id : {IDC_OL_ADD, IDC_OL_DELETE, IDC_OL_MODIFY, IDC_OL_UP, IDC_OL_DOWN,
                       IDC_OL_DEFAULTS, IDC_OL_SAVE})
            EXPECT_FALSE(findByResourceId<QPushButton>(&d, id)->isEnabled()) << id;
        EXPECT_EQ(store.list(VL::MsgType).items, before);

        // The entry already chosen: Yes keeps the change, and the box is
        // filled again from the list.
        choose(&d, 0);
        EXPECT_EQ(shown(&d), before);
        EXPECT_TRUE(findByResourceId<QPushButton>(&d, IDC_OL_ADD)->isEnabled());
        click(&d, IDC_OL_ADD); // 再
        boxes.answer(msgbox::IdYes);
        choose(&d, 0);
        EXPECT_EQ(boxes.calls().size(), 2u);
        const std::vector<std::string> after{"电话", "ABC", "面谈", "再"};
        EXPECT_EQ(store.list(VL::MsgType).items, after);
        EXPECT_EQ(shown(&d), after);
        EXPECT_EQ(d.m_nModified, 0);
        click(&d, IDC_OL_ADD); // 弃
        boxes.answer(msgbox::IdNo);
        choose(&d, 0);
        EXPECT_EQ(shown(&d), after);

        // An arrow key chooses nothing and leaves the highlight on the list shown.
        lists(&d)->setFocus();
        QTest::keyClick(lists(&d), Qt::Key_Down);
        EXPECT_EQ(lists(&d)->currentRow(), 0);
        EXPECT_EQ(d.m_nCurrent, 0);
        EXPECT_EQ(shown(&d), after);

        d.reject();
    });
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(store.list(VL::MsgType).items,
              (std::vector<std::string>{"电话", "ABC", "面谈", "再"}));
}

// The company sales list of three items, then a click on empty space: no
// add or save can replace the list the box no longer shows.
TEST_F(OptionListsTest, AfterAClickOnEmptySpaceNoSaveReplacesTheHiddenList) {
    store.list(VL::UnitSale).items = {"甲", "乙", "丙"};
    store.list(VL::UnitSale).modified = false;
    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(IDD_INPUT_INFO, type("b"));
    run([&](COptionListsDlg& d) {
        choose(&d, 10);
        ASSERT_EQ(shown(&d), (std::vector<std::string>{"甲", "乙", "丙"}));
        choose(&d, -1);
        QTest::mouseClick(findByResourceId<QPushButton>(&d, IDC_OL_ADD), Qt::LeftButton);
        QTest::mouseClick(findByResourceId<QPushButton>(&d, IDC_OL_SAVE), Qt::LeftButton);
        d.reject();
    });
    EXPECT_FALSE(script.finished()) << "no name was asked for";
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(store.list(VL::UnitSale).items, (std::vector<std::string>{"甲", "乙", "丙"}));
    EXPECT_FALSE(store.list(VL::UnitSale).modified);
}

// 销售分类 chosen by a click, then keys in the list of lists: the highlight
// stays on the list the box shows, so an add and a save go where they seem
// to (the arrow moved the highlight to 采购分类 while 增加 edited 销售分类).
TEST_F(OptionListsTest, KeysInTheListsLeaveTheHighlightOnTheListShown) {
    store.list(VL::UnitSale).items = {"甲"};
    store.list(VL::UnitBuy).items = {"乙"};
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Down, {}},   {Qt::Key_Up, {}},   {Qt::Key_End, {}},
                {Qt::Key_PageUp, {}}, {Qt::Key_Home, {}}, {Qt::Key_Space, Qt::ControlModifier}};
    ModalScript script;
    script.on(IDD_INPUT_INFO, type("丙"));
    run([&](COptionListsDlg& d) {
        choose(&d, 10);
        for (const auto& k : keys) {
            QTest::keyClick(lists(&d), k.key, k.mods);
            EXPECT_EQ(lists(&d)->currentRow(), 10) << k.key;
            ASSERT_EQ(lists(&d)->selectedItems().size(), 1) << k.key;
            EXPECT_EQ(lists(&d)->row(lists(&d)->selectedItems().front()), 10) << k.key;
        }
        click(&d, IDC_OL_ADD);
        click(&d, IDC_OL_SAVE);
        // Esc still closes the dialog from the list.
        QTest::keyClick(lists(&d), Qt::Key_Escape);
    });
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(store.list(VL::UnitSale).items, (std::vector<std::string>{"甲", "丙"}));
    EXPECT_EQ(store.list(VL::UnitBuy).items, std::vector<std::string>{"乙"});
}

TEST_F(OptionListsTest, DefaultsComeFromTheDefaultsFileElseTheBuiltInTable) {
    ScriptedMessageBoxes boxes;
    // No section: the built-in items; the list keeps its own until saved.
    boxes.answer(msgbox::IdYes);
    boxes.answer(msgbox::IdNo);
    run([&](COptionListsDlg& d) {
        choose(&d, 10);
        click(&d, IDC_OL_DEFAULTS);
        EXPECT_EQ(shown(&d), builtInValues(VL::UnitSale));
        EXPECT_EQ(store.list(VL::UnitSale).items, std::vector<std::string>{"旧"});
        d.reject();
    });
    EXPECT_EQ(store.list(VL::UnitSale).items, std::vector<std::string>{"旧"});

    // A section of blanks counts as none; real values come in their order.
    profile::writeString(dir / "Velmoran.SYS", "UnitSale", "Count", "3");
    profile::writeString(dir / "Velmoran.SYS", "UnitSale", "Value1", "  ");
    boxes.answer(msgbox::IdYes);
    boxes.answer(msgbox::IdNo);
    run([&](COptionListsDlg& d) {
        choose(&d, 10);
        click(&d, IDC_OL_DEFAULTS);
        EXPECT_EQ(shown(&d), builtInValues(VL::UnitSale));
        d.reject();
    });
    profile::writeString(dir / "Velmoran.SYS", "UnitSale", "Value2", " 批发 ");
    profile::writeString(dir / "Velmoran.SYS", "UnitSale", "Value3", "零售");
    boxes.answer(msgbox::IdYes);
    boxes.answer(msgbox::IdYes);
    run([&](COptionListsDlg& d) {
        choose(&d, 10);
        click(&d, IDC_OL_DEFAULTS);
        d.reject();
    });
    EXPECT_EQ(store.list(VL::UnitSale).items, (std::vector<std::string>{"批发", "零售"}));
    EXPECT_EQ(boxes.calls().back().text, "类型[销售分类(单位)]已经改变,需要保存吗(Y/N)?");
}

// A damaged count of two billion: the values there are read in one pass
// (one look-up per number used to take hours).
TEST_F(OptionListsTest, ADamagedDefaultsCountReadsOnlyTheValuesThere) {
    profile::writeString(dir / "Velmoran.SYS", "UnitSale", "Count", "2147483647");
    profile::writeString(dir / "Velmoran.SYS", "UnitSale", "Value7", "代销");
    profile::writeString(dir / "Velmoran.SYS", "UnitSale", "Value2", "批发");
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    boxes.answer(msgbox::IdNo);
    Deadline deadline(20);
    run([&](COptionListsDlg& d) {
        choose(&d, 10);
        click(&d, IDC_OL_DEFAULTS);
        EXPECT_EQ(shown(&d), (std::vector<std::string>{"批发", "代销"}));
        d.reject();
    });
}

} // namespace

namespace {

// The options sheet and the option lists fit a 1366x768 laptop screen less
// its desktop panel and the window's title bar.
TEST_F(OptionListsTest, OptionsDialogsFitALaptopScreen) {
    CSheetOptions sheet("选项");
    COptionListsDlg lists(store, dir / "Velmoran.SYS");
    for (QWidget* w : {static_cast<QWidget*>(&sheet), static_cast<QWidget*>(&lists)}) {
        w->show();
        const QSize smallest = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_LE(smallest.width(), 1366) << fromQString(w->windowTitle());
        EXPECT_LE(smallest.height(), 720 - 32) << fromQString(w->windowTitle());
    }
}

// Each list shows its picture: nine different ones for the personal lists,
// which the company lists repeat from their second on.
TEST_F(OptionListsTest, ListsShowTheirPictures) {
    COptionListsDlg dlg(store, dir / "Velmoran.SYS");
    QListWidget* l = lists(&dlg);
    ASSERT_EQ(l->count(), COptionListsDlg::kListCount);
    auto picture = [l](int row) { return l->item(row)->icon().pixmap(16, 16).toImage(); };
    for (int i = 0; i < l->count(); ++i)
        EXPECT_FALSE(l->item(i)->icon().isNull()) << i;
    for (int i = 0; i < 9; ++i)
        for (int j = i + 1; j < 9; ++j)
            EXPECT_NE(picture(i), picture(j)) << i << " " << j;
    for (int i = 9; i < l->count(); ++i)
        EXPECT_EQ(picture(i), picture(i - 8)) << i;
}

} // namespace
