// The privacy pages of both edit sheets, the anniversary and multi-select
// dialogs and the lunar calendar picker, driven through their controls.
#include "ModalScript.h"
#include "app/CardStoreSession.h"
#include "data/CardList.h"
#include "data/PrivacyFields.h"
#include "edit/AnniversaryDlg.h"
#include "edit/CardFieldIds.h"
#include "edit/CommRecordDlg.h"
#include "edit/LunarCalendarCtrl.h"
#include "edit/MultiSelectDlg.h"
#include "edit/PersEditPrivacyDlg.h"
#include "edit/PersEditSheet.h"
#include "edit/UnitEditPrivacyDlg.h"
#include "edit/UnitEditSheet.h"
#include "lists/ReportListCtrl.h"
#include "lists/TipListBox.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class PrivacyPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        C3LArray& regions = session_.settingsStore().regions;
        regions.AddLevel1("中国");
        regions.AddLevel1("日本");
        regions.AddLevel2("中国", "广东");
        regions.AddLevel3("中国", "广东", "广州");
        session_.settingsStore().list(VL::UnitKind).items = {"国企", "民企"};
        session_.settingsStore().list(VL::UnitSale).items = {"软件", "硬件", "服务"};
    }
    EditContext context() const { return session_.editContext(); }
    CCardStoreSession session_;

    template <class T>
    static T* find(QWidget* w, int id) {
        return findByResourceId<T>(w, id);
    }
    static std::string current(QComboBox* box) { return fromQString(box->currentText()); }
    static void edited(QLineEdit* edit, const char* text) {
        edit->setText(toQString(text));
        emit edit->textEdited(edit->text());
    }
    static CPersEditPrivacyDlg* openPersPage(CPersEditSheet& sheet) {
        auto* page = static_cast<CPersEditPrivacyDlg*>(sheet.pageByCaption("生活隐私"));
        sheet.show();
        sheet.tabs()->setCurrentWidget(page);
        return page;
    }
    static void pressOk(QWidget& sheet) { findByResourceId<QPushButton>(&sheet, IDOK)->click(); }
    // A company card's sheet in a mode, shown on its page 人脉隐私.
    std::unique_ptr<CUnitEditSheet> unitPrivacyPage(const CUnitCard& card, int mode) const {
        auto sheet = std::make_unique<CUnitEditSheet>(context(), "修改单位名片");
        sheet->SetMode(mode);
        sheet->LoadFromCard(card);
        sheet->show();
        sheet->tabs()->setCurrentIndex(1);
        return sheet;
    }
    // The sheet of an existing card, as 修改个人名片 opens it.
    std::unique_ptr<CPersEditSheet> editSheet(const CPersCard& card) const {
        auto sheet = std::make_unique<CPersEditSheet>(context(), "修改个人名片");
        sheet->SetMode(2);
        sheet->LoadFromCard(card);
        return sheet;
    }
};

TEST_F(PrivacyPagesTest, BirthdayDrivesZodiacAndStarSignAndIsStored) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_BIRTHDAY, "1980-13-3");
    card.SetField(PF_ZODIAC, "亥猪");
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    CPersEditPrivacyDlg* page = openPersPage(sheet);
    EXPECT_EQ(current(find<QComboBox>(page, CPersEditPrivacyDlg::kZodiacId)), "亥猪");
    EXPECT_EQ(find<QLineEdit>(page, CPersEditPrivacyDlg::kSolarMonthId)->text(), QString());
    EXPECT_EQ(current(find<QComboBox>(page, CPersEditPrivacyDlg::kCountryId)), "中国");
    EXPECT_EQ(find<QComboBox>(page, CPersEditPrivacyDlg::kProvinceId)->count(), 2);

    edited(find<QLineEdit>(page, CPersEditPrivacyDlg::kLunarYearId), "2000");
    EXPECT_EQ(current(find<QComboBox>(page, CPersEditPrivacyDlg::kZodiacId)), "辰龙");
    edited(find<QLineEdit>(page, CPersEditPrivacyDlg::kLunarYearId), "1900");
    EXPECT_EQ(current(find<QComboBox>(page, CPersEditPrivacyDlg::kZodiacId)), "");
    edited(find<QLineEdit>(page, CPersEditPrivacyDlg::kLunarYearId), "1980");
    edited(find<QLineEdit>(page, CPersEditPrivacyDlg::kLunarMonthId), "3");
    edited(find<QLineEdit>(page, CPersEditPrivacyDlg::kLunarDayId), "18");
    for (const auto& [m, d, sign] :
         {std::tuple{"12", "25", "魔羯座"}, {"1", "19", "魔羯座"}, {"2", "30", "双鱼座"}}) {
        edited(find<QLineEdit>(page, CPersEditPrivacyDlg::kSolarMonthId), m);
        edited(find<QLineEdit>(page, CPersEditPrivacyDlg::kSolarDayId), d);
        EXPECT_EQ(current(find<QComboBox>(page, CPersEditPrivacyDlg::kStarSignId)), sign);
    }
    edited(find<QLineEdit>(page, CPersEditPrivacyDlg::kSolarMonthId), "5");
    edited(find<QLineEdit>(page, CPersEditPrivacyDlg::kSolarDayId), "3");
    pressOk(sheet);
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    CPersCard saved = card;
    sheet.SaveToCard(saved);
    EXPECT_EQ(saved.GetField(PF_BIRTHDAY), "1980-5-3 @1980-3-18");
    EXPECT_EQ(saved.GetField(PF_ZODIAC), "申猴");
    EXPECT_EQ(saved.GetField(PF_STAR_SIGN), "金牛座");
    EXPECT_EQ(saved.GetField(PF_COUNTRY), "中国");
}

TEST_F(PrivacyPagesTest, OutOfRangeBirthdayPartWarnsAndIsKept) {
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    CPersCard card;
    card.SetField(PF_NAME, "李四");
    card.SetField(PF_COUNTRY, "火星");
    sheet.LoadFromCard(card);
    CPersEditPrivacyDlg* page = openPersPage(sheet);
    EXPECT_EQ(find<QComboBox>(page, CPersEditPrivacyDlg::kCountryId)->currentIndex(), 0);
    EXPECT_EQ(current(find<QComboBox>(page, CPersEditPrivacyDlg::kCountryId)), "火星");
    QLineEdit* year = find<QLineEdit>(page, CPersEditPrivacyDlg::kSolarYearId);
    year->setText(QStringLiteral("2060"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(year, &out);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "公历生日中[年]输入错误(1901-2050), 请修改");
    pressOk(sheet);
    CPersCard saved = card;
    sheet.SaveToCard(saved);
    EXPECT_EQ(saved.GetField(PF_BIRTHDAY), "2060--");
    EXPECT_EQ(saved.GetField(PF_COUNTRY), "火星");
}

// Every mode checks a part leaving the focus: a stored year out of range is
// told in the view mode too, where the edit is read-only.
TEST_F(PrivacyPagesTest, AStoredPartOutOfRangeIsToldInTheViewModeToo) {
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "个人名片");
    sheet.SetMode(0);
    CPersCard card;
    card.SetField(PF_NAME, "李四");
    card.SetField(PF_BIRTHDAY, "1800-5-3");
    sheet.LoadFromCard(card);
    CPersEditPrivacyDlg* page = openPersPage(sheet);
    QLineEdit* year = find<QLineEdit>(page, CPersEditPrivacyDlg::kSolarYearId);
    ASSERT_TRUE(year->isReadOnly());
    ASSERT_EQ(year->text(), QStringLiteral("1800"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(year, &out);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "公历生日中[年]输入错误(1901-2050), 请修改");
}

// A day its month lacks is a day in 1-31: no message, stored as typed, and
// a stored one comes back into the boxes. Only a day past 31 is told, and
// it is kept all the same.
TEST_F(PrivacyPagesTest, ADayItsMonthLacksIsKeptAsTyped) {
    struct Case {
        const char *stored, *year, *month, *day; // day: typed, or shown when stored
        const char* told;                        // "" for no message
        const char *starSign, *saved;
    };
    const Case cases[] = {
        {"", "1970", "2", "29", "", "双鱼座", "1970-2-29"},
        {"", "1985", "2", "30", "", "双鱼座", "1985-2-30"},
        {"", "2011", "4", "31", "", "金牛座", "2011-4-31"},
        {"", "", "2", "30", "", "双鱼座", "-2-30"},
        {"", "1985", "2", "32", "公历生日中[日]输入错误(1-31), 请修改", "双鱼座", "1985-2-32"},
        // Nothing typed: the stored text is kept as it was.
        {"1970-02-29 @1970-1-23", nullptr, nullptr, "29", "", "双鱼座", "1970-02-29 @1970-1-23"},
        {"1985-2-30", nullptr, nullptr, "30", "", "双鱼座", "1985-2-30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        ScriptedMessageBoxes boxes;
        CPersCard card;
        card.SetField(PF_NAME, "张三");
        card.SetField(PF_BIRTHDAY, c.stored);
        const std::unique_ptr<CPersEditSheet> sheet = editSheet(card);
        CPersEditPrivacyDlg* page = openPersPage(*sheet);
        QLineEdit* day = find<QLineEdit>(page, CPersEditPrivacyDlg::kSolarDayId);
        if (c.year) {
            QTest::keyClicks(find<QLineEdit>(page, CPersEditPrivacyDlg::kSolarYearId), c.year);
            QTest::keyClicks(find<QLineEdit>(page, CPersEditPrivacyDlg::kSolarMonthId), c.month);
            QTest::keyClicks(day, c.day);
            // The user leaves the day box.
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(day, &out);
        } else {
            EXPECT_EQ(fromQString(day->text()), c.day) << "the stored day comes back";
        }
        std::vector<std::string> told;
        for (const auto& call : boxes.calls())
            told.push_back(call.text);
        EXPECT_EQ(told, *c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{});
        EXPECT_EQ(current(find<QComboBox>(page, CPersEditPrivacyDlg::kStarSignId)), c.starSign);
        pressOk(*sheet);
        CPersCard saved = card;
        sheet->SaveToCard(saved);
        EXPECT_EQ(saved.GetField(PF_BIRTHDAY), c.saved);
    }
}

// 改 then 确定 with the date boxes untouched keeps the stored birthday byte
// for byte: a character before the date whose second byte is "@" (園 88 40,
// 丂 81 40), zeros, a month the boxes cannot show. A part the user types, or
// a day picked with 选, writes the birthday from the boxes.
TEST_F(PrivacyPagesTest, AnUntouchedBirthdayIsKeptAsStored) {
    const std::string garden = "\x88\x40"
                               "1990-01-02";
    const std::string kao = "\x81\x40"
                            "1990-01-02";
    struct Case {
        std::string stored;
        const char* typedDay; // typed over the solar day, or none
        std::string saved;
    };
    const Case cases[] = {
        {garden, nullptr, garden},
        {kao, nullptr, kao},
        {"1980-13-3", nullptr, "1980-13-3"},
        {"1990-01-02 @1989-12-07", nullptr, "1990-01-02 @1989-12-07"},
        {garden, "5", "1990-1-5"},
        {kao, "3", "1990-1-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored + " / " + (c.typedDay ? c.typedDay : "-"));
        ScriptedMessageBoxes boxes;
        CPersCard card;
        card.SetField(PF_NAME, "张三");
        card.SetField(PF_BIRTHDAY, c.stored);
        const std::unique_ptr<CPersEditSheet> sheet = editSheet(card);
        CPersEditPrivacyDlg* page = openPersPage(*sheet);
        if (c.stored == garden || c.stored == kao) {
            // Read as a solar date.
            EXPECT_EQ(find<QLineEdit>(page, CPersEditPrivacyDlg::kSolarDayId)->text(),
                      QStringLiteral("2"));
            EXPECT_EQ(find<QLineEdit>(page, CPersEditPrivacyDlg::kLunarYearId)->text(), QString());
        }
        if (c.typedDay) {
            QLineEdit* day = find<QLineEdit>(page, CPersEditPrivacyDlg::kSolarDayId);
            day->setFocus();
            QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(day, c.typedDay);
        }
        pressOk(*sheet);
        ASSERT_EQ(sheet->result(), QDialog::Accepted);
        CPersCard saved = card;
        sheet->SaveToCard(saved);
        EXPECT_EQ(saved.GetField(PF_BIRTHDAY), c.saved);
        EXPECT_TRUE(boxes.calls().empty());
    }

    // A day picked with 选 fills all six boxes, which are then written.
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_BIRTHDAY, garden);
    const std::unique_ptr<CPersEditSheet> sheet = editSheet(card);
    CPersEditPrivacyDlg* page = openPersPage(*sheet);
    ModalScript script;
    script.on(CCalendarDlg::kDialogId, [](QWidget* d) { ModalScript::click(d, IDOK); });
    QTimer::singleShot(0, page, [page] {
        find<QPushButton>(page, CPersEditPrivacyDlg::kPickBirthdayId)->click();
    });
    runModal(script);
    BirthdayParts shown;
    std::string* texts[6] = {&shown.solarYear, &shown.solarMonth, &shown.solarDay,
                             &shown.lunarYear, &shown.lunarMonth, &shown.lunarDay};
    const int ids[6] = {CPersEditPrivacyDlg::kSolarYearId,  CPersEditPrivacyDlg::kSolarMonthId,
                        CPersEditPrivacyDlg::kSolarDayId,   CPersEditPrivacyDlg::kLunarYearId,
                        CPersEditPrivacyDlg::kLunarMonthId, CPersEditPrivacyDlg::kLunarDayId};
    for (size_t i = 0; i < 6; ++i)
        *texts[i] = fromQString(find<QLineEdit>(page, ids[i])->text());
    ASSERT_FALSE(shown.lunarYear.empty());
    pressOk(*sheet);
    CPersCard saved = card;
    sheet->SaveToCard(saved);
    EXPECT_EQ(saved.GetField(PF_BIRTHDAY), composeBirthday(shown));
}

// The ethnic group box takes any text the user types, however long.
TEST_F(PrivacyPagesTest, EthnicGroupTakesALongTypedText) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    const std::unique_ptr<CPersEditSheet> sheet = editSheet(card);
    CPersEditPrivacyDlg* page = openPersPage(*sheet);
    auto* ethnic = find<QComboBox>(page, CPersEditPrivacyDlg::kEthnicId);
    std::string typed;
    for (int i = 0; i < 40; ++i)
        typed += "族";
    // Typed through the input method, as Chinese text comes in.
    ethnic->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(toQString(typed));
    QApplication::sendEvent(ethnic->lineEdit(), &commit);
    pressOk(*sheet);
    sheet->SaveToCard(card);
    EXPECT_EQ(card.GetField(PF_ETHNIC_GROUP), typed);
}

TEST_F(PrivacyPagesTest, AnniversariesAddRefuseDuplicatesAndSixthAndDelete) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "王五");
    card.SetField(PF_ANNIVERSARIES, joinAnniversaries({{"00000101", "公历", "a"},
                                                       {"00000202", "农历", "b"},
                                                       {"00000303", "公历", ""},
                                                       {"20000404", "公历", ""}}));
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    CPersEditPrivacyDlg* page = openPersPage(sheet);
    auto* list = find<CReportListCtrl>(page, CPersEditPrivacyDlg::kAnniversariesId);
    ASSERT_EQ(list->GetRowCount(), 4);

    auto addAnniversary = [&](const char* month, const char* day, int type) {
        ModalScript script;
        script.on(CAnniversaryDlg::kDialogId, [=](QWidget* d) {
            ModalScript::type(d, CAnniversaryDlg::kMonthId, month);
            ModalScript::type(d, CAnniversaryDlg::kDayId, day);
            findByResourceId<QComboBox>(d, CAnniversaryDlg::kTypeId)->setCurrentIndex(type);
            ModalScript::click(d, IDOK);
        });
        QTimer::singleShot(0, page, [page] { page->OnAddAnniversary(); });
        runModal(script);
        QTest::qWait(20);
        EXPECT_TRUE(script.unexpected().empty());
    };
    addAnniversary("2", "2", 0); // same date, other type: refused
    EXPECT_EQ(list->GetRowCount(), 4);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "该纪念日已经存在,不能重复增加!");
    addAnniversary("5", "1", 1);
    ASSERT_EQ(list->GetRowCount(), 5);
    EXPECT_EQ(list->GetItemText(4, 1), "00000501");
    EXPECT_EQ(list->GetItemText(4, 2), "农历");
    page->OnAddAnniversary(); // a sixth: refused before the dialog
    EXPECT_EQ(boxes.calls().back().text, "本版本只允许5个纪念日,请先删除无用的纪念日后再增加.");

    page->OnDeleteAnniversary();
    EXPECT_EQ(boxes.calls().back().text, "请选中需要删除的纪念日.");
    boxes.answer(msgbox::IdYes);
    list->SelectRow(0);
    page->OnDeleteAnniversary();
    EXPECT_EQ(boxes.calls().back().text,
              "你确信要删除纪念日吗(Y/N)?\n[日期:00000101(公历)]\n[说明:a]");
    EXPECT_EQ(boxes.calls().back().defaultButton, msgbox::IdNo);
    EXPECT_EQ(list->GetRowCount(), 4);
    while (list->GetRowCount() > 0)
        list->DeleteRow(0);
    pressOk(sheet);
    CPersCard saved = card;
    sheet.SaveToCard(saved);
    EXPECT_EQ(saved.GetField(PF_ANNIVERSARIES), "");
}

// OK refuses only an empty month or day; month and day get no range test,
// in either calendar.
TEST_F(PrivacyPagesTest, AnniversaryDialogRefusesOnlyAnEmptyMonthOrDay) {
    struct Case {
        int type; // 0 solar, 1 lunar
        const char *year, *month, *day;
        const char* date; // nullptr: refused
    };
    const Case cases[] = {
        {0, "", "", "", nullptr},           {0, "", "2", "", nullptr},
        {0, "", "", "30", nullptr},         {0, "", "2", "30", "00000230"},
        {0, "1985", "2", "30", "19850230"}, {0, "", "4", "31", "00000431"},
        {1, "", "1", "31", "00000131"},     {1, "", "13", "1", "00001301"},
        {0, "", "11", "0", "00001100"},     {0, "", "2", "29", "00000229"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.day);
        ScriptedMessageBoxes boxes;
        CAnniversaryDlg dlg;
        dlg.show();
        findByResourceId<QComboBox>(&dlg, CAnniversaryDlg::kTypeId)->setCurrentIndex(c.type);
        ModalScript::type(&dlg, CAnniversaryDlg::kYearId, c.year);
        ModalScript::type(&dlg, CAnniversaryDlg::kMonthId, c.month);
        ModalScript::type(&dlg, CAnniversaryDlg::kDayId, c.day);
        ModalScript::click(&dlg, IDOK);
        if (!c.date) {
            EXPECT_NE(dlg.result(), QDialog::Accepted);
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, "纪念日中月日不能为空.");
            continue;
        }
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(boxes.calls().empty());
        EXPECT_EQ(dlg.m_strDate, c.date);
        EXPECT_EQ(dlg.m_strType, c.type ? "农历" : "公历");
    }
}

// An anniversary on 2月30日 is added with "+", saved, listed again when the
// card is reopened, and opens in "改" as it was typed.
TEST_F(PrivacyPagesTest, AnAnniversaryOnADayItsMonthLacksIsSavedAndReopened) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "王五");
    auto clickLater = [](CPersEditPrivacyDlg* page, int button) {
        QTimer::singleShot(0, page, [page, button] { find<QPushButton>(page, button)->click(); });
    };
    {
        const std::unique_ptr<CPersEditSheet> sheet = editSheet(card);
        CPersEditPrivacyDlg* page = openPersPage(*sheet);
        ModalScript script;
        script.on(CAnniversaryDlg::kDialogId, [](QWidget* d) {
            ModalScript::type(d, CAnniversaryDlg::kMonthId, "2");
            ModalScript::type(d, CAnniversaryDlg::kDayId, "30");
            ModalScript::type(d, CAnniversaryDlg::kNoteId, "相识");
            ModalScript::click(d, IDOK);
        });
        clickLater(page, CPersEditPrivacyDlg::kAddId);
        runModal(script);
        EXPECT_TRUE(script.unexpected().empty());
        pressOk(*sheet);
        sheet->SaveToCard(card);
    }
    EXPECT_EQ(card.GetField(PF_ANNIVERSARIES), joinAnniversaries({{"00000230", "公历", "相识"}}));

    const std::unique_ptr<CPersEditSheet> sheet = editSheet(card);
    CPersEditPrivacyDlg* page = openPersPage(*sheet);
    auto* list = find<CReportListCtrl>(page, CPersEditPrivacyDlg::kAnniversariesId);
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 1), "00000230");
    list->SelectRow(0);
    QString month, day;
    ModalScript script;
    script.on(CAnniversaryDlg::kDialogId, [&](QWidget* d) {
        month = ModalScript::text(d, CAnniversaryDlg::kMonthId);
        day = ModalScript::text(d, CAnniversaryDlg::kDayId);
        ModalScript::click(d, IDOK);
    });
    clickLater(page, CPersEditPrivacyDlg::kModifyId);
    runModal(script);
    EXPECT_TRUE(script.unexpected().empty());
    EXPECT_EQ(month, QStringLiteral("2"));
    EXPECT_EQ(day, QStringLiteral("30"));
    EXPECT_EQ(list->GetItemText(0, 1), "00000230");
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(PrivacyPagesTest, BatchPagesPreselectNoCountry) {
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdOk);
    boxes.answer(msgbox::IdYes);
    CUnitEditSheet sheet(context(), "批量设置单位名片属性");
    sheet.SetMode(4);
    sheet.LoadFromCard(CUnitCard());
    sheet.show();
    sheet.tabs()->setCurrentIndex(1);
    EXPECT_EQ(current(find<QComboBox>(&sheet, CUnitEditPrivacyDlg::kCountryId)), "");
    pressOk(sheet);
    CUnitCard scratch;
    sheet.SaveToCard(scratch);
    EXPECT_EQ(scratch.GetField(UF_COUNTRY), "");
}

TEST_F(PrivacyPagesTest, AKindEndingInAWideBlankIsListedOnce) {
    // The kinds are trimmed as the program trims its texts: blanks, TABs,
    // CRs and LFs; the wide blank is part of the kind.
    session_.settingsStore().list(VL::UnitKind).items = {"国企　", " 外企\t"};
    CUnitCard card;
    card.SetField(UF_NAME, "甲公司");
    card.SetField(UF_KIND, "国企　");
    const std::unique_ptr<CUnitEditSheet> opened = unitPrivacyPage(card, 2);
    QComboBox* kind = find<QComboBox>(opened.get(), CUnitEditPrivacyDlg::kKindId);
    std::vector<std::string> listed;
    for (int i = 0; i < kind->count(); ++i)
        listed.push_back(fromQString(kind->itemText(i)));
    EXPECT_EQ(listed, (std::vector<std::string>{"", "国企　", "外企"}));
    EXPECT_EQ(current(kind), "国企　");
}

TEST_F(PrivacyPagesTest, CompanyPageKeepsUnknownValuesAndLocksOwnRelation) {
    ScriptedMessageBoxes boxes;
    CUnitCard card;
    card.SetField(UF_NAME, "甲公司");
    card.SetField(UF_KIND, "外企");
    card.SetField(UF_ANNIVERSARIES, "~$}00000101 $#公历 $#成立");
    card.SetField(UF_SALES, "软件 ;旧分类");
    const std::unique_ptr<CUnitEditSheet> opened = unitPrivacyPage(card, 3);
    CUnitEditSheet& sheet = *opened;
    QComboBox* kind = find<QComboBox>(&sheet, CUnitEditPrivacyDlg::kKindId);
    EXPECT_EQ(kind->currentIndex(), 0);
    EXPECT_EQ(current(kind), "外企");
    EXPECT_FALSE(find<QPushButton>(&sheet, 1076)->isEnabled());
    EXPECT_TRUE(find<QPushButton>(&sheet, 1356)->isEnabled());

    // Another country empties province and city.
    QComboBox* country = find<QComboBox>(&sheet, CUnitEditPrivacyDlg::kCountryId);
    EXPECT_EQ(current(country), "中国");
    country->setCurrentIndex(country->findText(toQString("日本")));
    emit country->activated(country->currentIndex());
    EXPECT_EQ(find<QComboBox>(&sheet, CUnitEditPrivacyDlg::kProvinceId)->count(), 0);

    // The multi-select dialog: the stored entries come selected; cancel keeps,
    // OK with a new choice stores the list's order.
    auto* page = static_cast<CUnitEditPrivacyDlg*>(sheet.tabs()->widget(1));
    {
        ModalScript script;
        script.on(CMultiSelectDlg::kDialogId, [](QWidget* d) {
            auto* list = findByResourceId<CTipListBox>(d, CMultiSelectDlg::kListId);
            EXPECT_EQ(list->selectedItems().size(), 2);
            EXPECT_EQ(fromQString(d->windowTitle()), "请选择[销售分类],允许多选:");
            ModalScript::click(d, IDCANCEL);
        });
        QTimer::singleShot(0, page, [page] { page->OnPickCategory(0); });
        runModal(script);
    }
    EXPECT_EQ(fromQString(find<QLineEdit>(&sheet, 1033)->text()), "软件 ;旧分类");
    {
        ModalScript script;
        script.on(CMultiSelectDlg::kDialogId, [](QWidget* d) {
            auto* list = findByResourceId<CTipListBox>(d, CMultiSelectDlg::kListId);
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(fromQString(list->item(i)->text()) != "旧分类");
            ModalScript::click(d, IDOK);
        });
        QTimer::singleShot(0, page, [page] { page->OnPickCategory(0); });
        runModal(script);
    }
    pressOk(sheet);
    CUnitCard saved = card;
    sheet.SaveToCard(saved);
    EXPECT_EQ(saved.GetField(UF_KIND), "外企");
    EXPECT_EQ(saved.GetField(UF_COUNTRY), "日本");
    EXPECT_EQ(saved.GetField(UF_PROVINCE), "");
    EXPECT_EQ(saved.GetField(UF_ANNIVERSARIES), "~$}00000101 $#公历 $#成立");
    const std::string sales(saved.GetField(UF_SALES));
    EXPECT_EQ(sales.find("旧分类"), std::string::npos);
    EXPECT_NE(sales.find("服务"), std::string::npos);
    EXPECT_LT(sales.find("服务"), sales.find("软件"));
}

// Values the card holds with blanks around them are shown as they are and
// stored trimmed; the custom category labels read the captions as named.
TEST_F(PrivacyPagesTest, CompanyBoxesAreStoredTrimmedAndCustomLabelsShowTheirCaptions) {
    ScriptedMessageBoxes boxes;
    session_.settingsStore().settings.UnitMyClass[0] = "专家分类";
    session_.settingsStore().settings.UnitMyClass[2] = "地区";
    const struct {
        int field;
        const char *stored, *saved;
    } boxesOf[] = {{UF_KIND, " 外企 ", "外企"},
                   {UF_INDUSTRY, "银行 ", "银行"},
                   {UF_COUNTRY, " 中国", "中国"},
                   {UF_PROVINCE, "广东 ", "广东"},
                   {UF_CITY, " 广州 ", "广州"}};
    CUnitCard card;
    card.SetField(UF_NAME, "甲公司");
    for (const auto& b : boxesOf)
        card.SetField(b.field, b.stored);
    const std::unique_ptr<CUnitEditSheet> opened = unitPrivacyPage(card, 2);
    CUnitEditSheet& sheet = *opened;
    EXPECT_EQ(current(find<QComboBox>(&sheet, CUnitEditPrivacyDlg::kKindId)), " 外企 ");
    const std::pair<int, const char*> labels[] = {{1364, "专家分类"}, {1365, ""}, {1366, "地区"}};
    for (const auto& [id, text] : labels)
        EXPECT_EQ(fromQString(find<QLabel>(&sheet, id)->text()), text) << id;
    pressOk(sheet);
    CUnitCard saved = card;
    sheet.SaveToCard(saved);
    for (const auto& b : boxesOf)
        EXPECT_EQ(saved.GetField(b.field), b.saved) << b.field;
}

// Each day cell shows the picture of its lunar date: the month's on the
// first day of a lunar month (a leap month's is the month it repeats), else
// the day's; an ordinary cell shows it as it is, the selected cell inverted
// and merged with the selection colour.
TEST_F(PrivacyPagesTest, CalendarCellsShowTheLunarPictureOfTheirDay) {
    CLunarCalendarCtrl calendar;
    EXPECT_EQ(calendar.size(), QSize(228, 150));
    for (int id = IDB_LUNAR_DAY1; id < IDB_LUNAR_MONTH1 + 12; ++id)
        EXPECT_EQ(LoadResBitmap(id).size(), QSize(8, 16)) << id;
    const struct {
        int year, month, day, image;
    } cases[] = {
        // 2020-12-15 opens the eleventh lunar month, 2020-12-25 is its 11th day.
        {2020, 12, 15, IDB_LUNAR_MONTH1 + 10},
        {2020, 12, 25, IDB_LUNAR_DAY1 + 10},
        {2020, 12, 1, IDB_LUNAR_DAY1 + 16},
        {2021, 1, 13, IDB_LUNAR_MONTH1 + 11},
        // The leap fourth month of 2020 starts on 23 May; the fifth on 21 June.
        {2020, 5, 23, IDB_LUNAR_MONTH1 + 3},
        {2020, 5, 24, IDB_LUNAR_DAY1 + 1},
        {2020, 6, 21, IDB_LUNAR_MONTH1 + 4},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(calendar.SetDate(c.year, c.month, 1), 1);
        EXPECT_EQ(calendar.lunarImageId(c.day), c.image)
            << c.year << "-" << c.month << "-" << c.day;
    }

    ASSERT_EQ(calendar.SetDate(2020, 12, 1), 1);
    const QImage shown = calendar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor selection(150, 150, 230);
    for (int day : {1, 2}) {
        SCOPED_TRACE(day);
        const QRect cell = calendar.cellRect(day);
        EXPECT_EQ(cell.size(), QSize(32, 20));
        const QImage image =
            LoadResBitmap(calendar.lunarImageId(day)).convertToFormat(QImage::Format_RGB32);
        int differ = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                const QRgb source = image.pixel(x, y);
                const QRgb expected = day == 1 ? (~source | selection.rgb()) | 0xff000000u : source;
                differ += shown.pixel(cell.x() + 17 + x, cell.y() + 2 + y) != expected;
            }
        }
        EXPECT_EQ(differ, 0);
    }
}

// A click picks the cell at x div 32 and (y - 26) div 20 of the client area
// (counted toward zero), when that cell holds a day of the month.
TEST_F(PrivacyPagesTest, CalendarClicksPickTheDayOfTheirCell) {
    CLunarCalendarCtrl calendar;
    ASSERT_EQ(calendar.SetDate(2020, 2, 10), 1); // 1 February 2020 is a Saturday
    const struct {
        int x, y, day; // client coordinates
    } clicks[] = {
        {6 * 32 + 5, 26 + 5, 1},   {5, 26 + 5, 0},      {5, 46 + 5, 2},
        {6 * 32 + 5, 10, 1},       {6 * 32 + 5, 5, 0},  {6 * 32 + 31, 26 + 19, 1},
        {6 * 32, 4 * 20 + 27, 29}, {0, 5 * 20 + 27, 0}, {223, 145, 0},
    };
    for (const auto& c : clicks)
        EXPECT_EQ(calendar.dayAt(QPoint(c.x + 2, c.y + 2)), c.day) << c.x << "," << c.y;
    // The sunken edge is no part of the grid.
    EXPECT_EQ(calendar.dayAt(QPoint(1, 40)), 0);
}

TEST_F(PrivacyPagesTest, CalendarPickerKeepsDaysInTheMonth) {
    CLunarDatePicker picker;
    picker.setDate({2000, 3, 31});
    picker.monthList()->setCurrentIndex(1);
    EXPECT_EQ(picker.calendar()->GetDate(), (SimpleDate{2000, 2, 29}));
    picker.yearBox()->setValue(2001);
    EXPECT_EQ(picker.calendar()->GetDate(), (SimpleDate{2001, 2, 28}));
    EXPECT_EQ(picker.calendar()->SetDate(2051, 1, 1), 0);
    EXPECT_EQ(picker.calendar()->SetDate(2001, 2, 29), 0);

    // Empty cells before day 1 select nothing and say nothing.
    picker.setDate({2020, 2, 10}); // 1 February 2020 is a Saturday
    int selections = 0;
    QObject::connect(picker.calendar(), &CLunarCalendarCtrl::dateSelected, [&] { ++selections; });
    const QPoint firstRow = picker.calendar()->cellRect(1).center();
    EXPECT_EQ(picker.calendar()->dayAt(QPoint(5, firstRow.y())), 0);
    QTest::mouseClick(picker.calendar(), Qt::LeftButton, {}, QPoint(5, firstRow.y()));
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(picker.calendar()->dayAt(firstRow), 1);
    EXPECT_EQ(picker.calendar()->cellRect(1).x() / picker.calendar()->cellRect(2).width(), 6);
    QTest::mouseClick(picker.calendar(), Qt::LeftButton, {},
                      picker.calendar()->cellRect(14).center());
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(picker.calendar()->GetDate(), (SimpleDate{2020, 2, 14}));

    CCalendarDlg dlg;
    // A year typed past either end of the range becomes that end when the
    // box is left.
    dlg.picker()->setDate({2001, 5, 5});
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QSpinBox* year = dlg.picker()->yearBox();
    for (auto [typed, expected] :
         {std::pair{"2099", 2050}, std::pair{"1800", 1901}, std::pair{"1977", 1977}}) {
        year->setFocus();
        year->selectAll();
        QTest::keyClicks(year, QString::fromLatin1(typed));
        QTest::keyClick(year, Qt::Key_Tab);
        EXPECT_EQ(year->value(), expected) << typed;
        EXPECT_EQ(dlg.picker()->calendar()->GetDate().year, expected) << typed;
    }
    // Backspace is dropped like every key that is no digit.
    year->setFocus();
    QTest::keyClick(year, Qt::Key_End);
    QTest::keyClick(year, Qt::Key_Backspace);
    EXPECT_EQ(year->text(), QStringLiteral("1977"));
    // The box is an edit: its keys step no year; only the arrows beside it do.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
        QTest::keyClick(year, key);
        EXPECT_EQ(year->text(), QStringLiteral("1977")) << key;
    }
    year->stepBy(1);
    EXPECT_EQ(dlg.picker()->calendar()->GetDate().year, 1978);
    // The wheel steps no year either.
    for (int delta : {120, -120}) {
        const QPointF at = QPointF(year->rect().center());
        QWheelEvent wheel(at, year->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(year, &wheel);
        EXPECT_EQ(year->text(), QStringLiteral("1978")) << delta;
    }
    // An emptied box reads as a year of 1900 or less when it is left.
    year->setFocus();
    year->selectAll();
    QTest::keyClick(year, Qt::Key_Delete);
    QTest::keyClick(year, Qt::Key_Tab);
    EXPECT_EQ(year->value(), 1901);
    EXPECT_EQ(dlg.picker()->calendar()->GetDate().year, 1901);
    // The picker stands in a raised dialog frame, three pixels wide: white
    // inside its lightest line above and left, grey inside its darkest line
    // below and right. Inside the frame (its client area, at 3,3) the
    // grooves: the vertical one reaches y 180 (grey at x 96, white at 97),
    // the horizontal one stands at y 179 (grey) and 180 (white).
    const QImage drawn = dlg.picker()->grab().toImage();
    const QPoint c(3, 3);
    EXPECT_EQ(drawn.size(), QSize(340, 214));
    EXPECT_EQ(drawn.pixelColor(100, 1), QColor(Qt::white));
    EXPECT_EQ(drawn.pixelColor(1, 100), QColor(Qt::white));
    EXPECT_EQ(drawn.pixelColor(100, 213), QColor(64, 64, 64));
    EXPECT_EQ(drawn.pixelColor(100, 212), QColor(128, 128, 128));
    EXPECT_EQ(drawn.pixelColor(338, 100), QColor(128, 128, 128));
    EXPECT_EQ(drawn.pixelColor(QPoint(96, 180) + c), QColor(128, 128, 128));
    EXPECT_EQ(drawn.pixelColor(QPoint(97, 180) + c), QColor(Qt::white));
    EXPECT_EQ(drawn.pixelColor(QPoint(200, 179) + c), QColor(128, 128, 128));
    EXPECT_EQ(drawn.pixelColor(QPoint(200, 180) + c), QColor(Qt::white));
    // The children stand at their places in the client area.
    EXPECT_EQ(dlg.picker()->yearBox()->pos(), QPoint(2, 2) + c);
    EXPECT_EQ(findByResourceId<QPushButton>(dlg.picker(), CLunarDatePicker::kTodayId)->pos(),
              QPoint(255, 184) + c);
    dlg.hide();
    dlg.picker()->setDate({2023, 3, 22});
    dlg.show();
    ModalScript::click(&dlg, IDOK);
    EXPECT_EQ(dlg.m_lunarYear, 2023);
    EXPECT_EQ(dlg.m_lunarMonth, 2);
    EXPECT_EQ(dlg.m_lunarDay, 1);
}

// Sends the wheel both ways and Space to a box, as the user's hand does.
void wheelAndSpace(QComboBox* box) {
    QWidget* target = box->isEditable() ? static_cast<QWidget*>(box->lineEdit()) : box;
    box->setFocus();
    for (int delta : {-120, 120}) {
        const QPointF at = QPointF(box->rect().center());
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }
    QTest::keyClick(target, Qt::Key_Space);
}

// The boxes of the privacy page, the anniversary and record dialogs and the
// calendar's month list take what a drop-down box of the desktop takes: the
// wheel over them and Space on a drop-down list change nothing and open
// nothing.
TEST_F(PrivacyPagesTest, TheWheelAndSpaceLeaveTheDateAndRecordBoxesAsTheyAre) {
    session_.settingsStore().list(VL::MsgType).items = {"邮件", "电话", "会议"};
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_COUNTRY, "中国");
    card.SetField(PF_PROVINCE, "广东");
    auto sheet = editSheet(card);
    CPersEditPrivacyDlg* page = openPersPage(*sheet);
    CAnniversaryDlg anniversary;
    anniversary.show();
    CCalendarDlg calendar;
    calendar.show();
    CCommRecordDlg record(context(), "增加[沟通记录]", nullptr);
    record.m_nMode = 2;
    record.show();
    const std::pair<QWidget*, int> boxes[] = {
        {page, CPersEditPrivacyDlg::kCountryId},  {page, CPersEditPrivacyDlg::kProvinceId},
        {page, CPersEditPrivacyDlg::kCityId},     {page, CPersEditPrivacyDlg::kStarSignId},
        {page, CPersEditPrivacyDlg::kZodiacId},   {page, CPersEditPrivacyDlg::kMaritalId},
        {page, CPersEditPrivacyDlg::kBloodId},    {page, CPersEditPrivacyDlg::kEthnicId},
        {&anniversary, CAnniversaryDlg::kTypeId}, {&calendar, CLunarDatePicker::kMonthId},
        {&record, CCommRecordDlg::kWayId}};
    for (const auto& [window, id] : boxes) {
        SCOPED_TRACE(id);
        QApplication::setActiveWindow(window->window());
        auto* box = find<QComboBox>(window, id);
        ASSERT_NE(box, nullptr);
        ASSERT_GE(box->count(), 2);
        box->setCurrentIndex(1);
        const QString before = box->currentText();
        wheelAndSpace(box);
        EXPECT_FALSE(box->view()->isVisible());
        box->hidePopup();
        if (box->isEditable())
            EXPECT_EQ(box->currentText(), before + " ") << "Space types a blank";
        else
            EXPECT_EQ(box->currentText(), before);
        // Its list drops below the box (from its last line on), as a desktop
        // drop-down list's does, not over it; room below it on the screen.
        window->window()->move(0, 0);
        QApplication::processEvents();
        box->showPopup();
        QWidget* dropped = box->view()->window();
        ASSERT_NE(dropped, box->window());
        EXPECT_GE(dropped->geometry().top(), box->mapToGlobal(QPoint(0, box->height() - 1)).y());
        box->hidePopup();
    }
    // The record's date picker steps no day under the wheel either.
    auto* date = find<QDateEdit>(&record, CCommRecordDlg::kDateId);
    ASSERT_NE(date, nullptr);
    const QDate day = date->date();
    for (int delta : {-120, 120, 120}) {
        const QPointF at = QPointF(date->rect().center());
        QWheelEvent wheel(at, date->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(date, &wheel);
    }
    EXPECT_EQ(date->date(), day);
}

// The month list drops its list below its box, down to y 180 of the
// picker's client area, with a scroll bar for the months it cannot hold.
TEST_F(PrivacyPagesTest, TheMonthListDropsBelowItsBox) {
    CCalendarDlg dlg;
    dlg.picker()->setDate({2001, 5, 5});
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QComboBox* months = dlg.picker()->monthList();
    months->showPopup();
    QWidget* dropped = months->view()->window();
    ASSERT_NE(dropped, months->window());
    ASSERT_TRUE(dropped->isVisible());
    EXPECT_EQ(dropped->geometry().top(), months->mapToGlobal(QPoint(0, months->height())).y());
    // The client area starts inside the picker's three-pixel frame.
    EXPECT_EQ(dropped->geometry().bottom(), dlg.picker()->mapToGlobal(QPoint(0, 3 + 179)).y());
    EXPECT_TRUE(months->view()->verticalScrollBar()->isVisible());
    EXPECT_EQ(months->view()->currentIndex().row(), 4);
    months->hidePopup();
}

// Only the digits 0 to 9 are a year: full-width digits, typed or pasted,
// leave the year as it was (they would read as no year, so as 1901).
TEST_F(PrivacyPagesTest, TheYearBoxRefusesFullWidthDigits) {
    CCalendarDlg dlg;
    dlg.picker()->setDate({2001, 5, 5});
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QSpinBox* year = dlg.picker()->yearBox();
    const QString wide = toQString("２０２０");
    year->setFocus();
    year->selectAll();
    for (QChar c : wide)
        QTest::sendKeyEvent(QTest::Click, year, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QApplication::clipboard()->setText(wide);
    year->selectAll();
    QTest::keyClick(year, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(year, Qt::Key_Tab);
    EXPECT_EQ(year->text(), QStringLiteral("2001"));
    EXPECT_EQ(dlg.picker()->calendar()->GetDate(), (SimpleDate{2001, 5, 5}));
}

// The year box's own menu is an edit's: no entry steps the year.
TEST_F(PrivacyPagesTest, TheYearBoxMenuStepsNoYear) {
    CCalendarDlg dlg;
    dlg.picker()->setDate({2001, 5, 5});
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QSpinBox* year = dlg.picker()->yearBox();
    QStringList entries;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    entries << action->text();
            menu->close();
        }
    });
    const QPoint at = year->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, year->mapToGlobal(at));
    QApplication::sendEvent(year, &event);
    ASSERT_FALSE(entries.isEmpty());
    for (const QString& entry : entries)
        EXPECT_FALSE(entry.contains(QStringLiteral("Step"))) << entry.toStdString();
    EXPECT_EQ(year->value(), 2001);
}

} // namespace

namespace {

std::vector<std::string> itemsOf(const QListWidget* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i)
        items.push_back(fromQString(list->item(i)->text()));
    return items;
}

std::vector<std::string> itemsOf(const QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i)
        items.push_back(fromQString(box->itemText(i)));
    return items;
}

// Lists the user reads are in pinyin order, which code points are not
// (中 comes before 安 by code point).
TEST_F(PrivacyPagesTest, ChoiceListsAreInPinyinOrder) {
    session_.settingsStore().list(VL::UnitSale).items = {"软件", "中文", "服务", "安全", "Zeta"};
    CMultiSelectDlg dlg(context());
    dlg.m_nKind = 21;
    dlg.m_strValue = "旧分类 ;安全";
    dlg.show();
    const std::vector<std::string> expected = {"Zeta", "安全", "服务", "旧分类", "软件", "中文"};
    EXPECT_EQ(itemsOf(dlg.listBox()), expected);
    std::vector<std::string> selected;
    for (QListWidgetItem* item : dlg.listBox()->selectedItems())
        selected.push_back(fromQString(item->text()));
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"安全", "旧分类"}));

    CPersEditSheet sheet(context(), "增加个人名片");
    sheet.SetMode(1);
    sheet.LoadFromCard(CPersCard());
    CPersEditPrivacyDlg* page = openPersPage(sheet);
    const std::vector<std::string> groups =
        itemsOf(find<QComboBox>(page, CPersEditPrivacyDlg::kEthnicId));
    ASSERT_EQ(groups.size(), 57u);
    EXPECT_EQ(groups[0], "");
    EXPECT_EQ(groups[1], "阿昌族");
    EXPECT_EQ(groups[2], "白族");
    EXPECT_EQ(groups.back(), "壮族");
    const auto han = std::find(groups.begin(), groups.end(), "汉族");
    const auto hezhe = std::find(groups.begin(), groups.end(), "赫哲族");
    EXPECT_LT(han, hezhe);
}

} // namespace
