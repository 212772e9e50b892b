// A card made in an edit sheet, as a user fills it in, is saved to a store and
// read back: every field comes back as the sheet wrote it.
#include "app/CardStoreSession.h"
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/StoreKeys.h"
#include "edit/CardFieldIds.h"
#include "edit/EditResource.h"
#include "edit/PersEditSheet.h"
#include "edit/UnitEditSheet.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"
#include "tests/gui/ModalScript.h"

#include "tests/support/Outcome.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh fixture: a temporary folder for the store file, a header filled in SetUp,
// and a session whose edit context both sheets are built on.
class CardRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These are the IM types that addThroughTypedInput picks by text. A name missing from the
        // list gives findText -1, and setCurrentIndex(-1) leaves no type chosen.
        m_session.settingsStore().list(VL::PersIM).items = {"QQ", "MSN"};
        initFileHeader(m_header);
        makeUserTag(m_header.userTag.data(), "tester", 6);
        makePasswordTag(m_header.passwordTag.data(), "secret", 6);
        // The session key comes from the same password and 4 bytes of the user tag just made, so
        // the user tag must be written before this call.
        makeSessionKey(m_header.sessionKey.data(), "secret", 6, m_header.userTag.data(), 4);
        // Copies exactly the 8 bytes of the text and no terminator.
        std::memcpy(m_header.fileID.data(), "EditTest", 8);
        // The file lies inside m_dir, so QTemporaryDir removes it with the folder when the fixture
        // is destroyed.
        m_path = fs::path(m_dir.path().toStdString()) / "Velmoran.VD2";
    }

    // Types into an edit, a multi-line edit or the edit part of a combo box.
    static void type(QWidget& root, int id, const char* text) {
        // Each page numbers its own controls: look on the name-card page first.
        auto* sheet = dynamic_cast<CCardEditSheet*>(&root);
        // The pages reuse control ids, so the name-card page is searched first. A control outside
        // that page, such as one on the sheet itself, is then found by the search of the whole
        // root.
        QWidget* page = sheet ? sheet->tabs()->widget(0) : &root;
        QWidget* w = findByResourceId<QWidget>(page, id);
        if (!w)
            w = findByResourceId<QWidget>(&root, id);
        // An ASSERT in a void helper ends only the helper, and the test goes on. The failure is
        // still recorded.
        ASSERT_NE(w, nullptr) << id;
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(toQString(text));
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            plain->setPlainText(toQString(text));
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setEditText(toQString(text));
        else
            FAIL() << "no text control " << id;
    }

    // A button of the name-card page (the other pages reuse its ids).
    static QPushButton* namecardButton(QWidget& root, int id) {
        auto* sheet = dynamic_cast<CCardEditSheet*>(&root);
        // When root is not a sheet, the whole widget is searched.
        return findByResourceId<QPushButton>(sheet ? sheet->tabs()->widget(0) : &root, id);
    }

    // Adds an item to a list of the page through its "+" button and the
    // one-line input dialog.
    static void addThroughInput(QWidget& sheet, int addButton, const char* value) {
        // The handler is registered before the click that opens the dialog. finished() then tells
        // whether the dialog came and was answered.
        ModalScript script;
        script.on(IDD_INPUT_INFO, [value](QWidget* dialog) {
            ModalScript::type(dialog, IDC_INPUT_VALUE, value);
            ModalScript::click(dialog, IDOK);
        });
        namecardButton(sheet, addButton)->click();
        EXPECT_TRUE(script.finished());
    }

    static void addThroughTypedInput(QWidget& sheet, int addButton, const char* imType,
                                     const char* account) {
        ModalScript script;
        script.on(IDD_INPUT_TYPED_INFO, [imType, account](QWidget* dialog) {
            auto* types = findByResourceId<QComboBox>(dialog, IDC_INPUT_TYPE);
            // A type not offered gives -1 here, which leaves the combo with no type chosen.
            types->setCurrentIndex(types->findText(toQString(imType)));
            findByResourceId<QComboBox>(dialog, IDC_INPUT_CONTENT)->setEditText(toQString(account));
            ModalScript::click(dialog, IDOK);
        });
        namecardButton(sheet, addButton)->click();
        EXPECT_TRUE(script.finished());
    }

    // Writes the collections to the store and reads them into fresh ones.
    void saveAndRead(const CPersCardList& pers, const CUnitCardList& units, CPersCardList& persIn,
                     CUnitCardList& unitsIn) {
        // A positive outcome means the write succeeded. The same positive test applies to the
        // header read below.
        ASSERT_GT(outcomeOf(save2File(m_header, pers, units, m_path, {.ownPers = 0, .ownUnit = 0})),
                  0);
        CCardFileHeader read;
        ASSERT_GT(outcomeOf(readFileHeader(read, m_path)), 0);
        // readFileData is given the session key of the header that wrote the file.
        read.sessionKey = m_header.sessionKey;
        // The count read back must equal every card written. In both tests that is one card in one
        // collection and none in the other.
        ASSERT_EQ(outcomeOf(readFileData(persIn, unitsIn, m_path, read)),
                  pers.GetCount() + units.GetCount());
    }

    QTemporaryDir m_dir;
    fs::path m_path;
    CCardFileHeader m_header;
    // The session supplies the settings lists and the edit context that the sheets are built on.
    CCardStoreSession m_session;
};

TEST_F(CardRoundTripTest, PersonalCardFromTheSheetReadsBackFieldByField) {
    ScriptedMessageBoxes boxes;
    // Made as a copy of a template, so the pages without controls of their
    // own carry fields too.
    CPersCard templ;
    templ.SetField(PF_NAME, "模板");
    // The relations field has no control on the name-card page. It comes from the template alone,
    // and the check below expects it unchanged.
    templ.SetField(PF_HIS_RELATIONS, "~$}同事 $#周九 $#个人 $#备注 $#");
    templ.SetField(PF_BIRTHDAY, "1980-01-02 @1979-12-16");
    templ.SetField(PF_COUNTRY, "中国");
    templ.SetField(PF_CONTACT_RECORDS, "~$}20240101 $#电话 $#问候 $#内容");
    templ.SetField(PF_NOTES, "第一行\r\n第二行");
    CPersEditSheet sheet(m_session.editContext(), "增加个人名片拷贝");
    sheet.SetMode(1);
    sheet.LoadFromCard(templ);
    sheet.show();
    type(sheet, IDC_PN_NAME, "钱十一");
    // The alias holds ";" and " $#", which appear in the template's stored list forms. The last
    // check expects the alias back exactly as typed.
    type(sheet, IDC_PN_ALIAS, "Qian;11 $#");
    // Index 1 of the sex combo is saved as "1", as checked after the save.
    findByResourceId<QComboBox>(&sheet, IDC_PN_SEX)->setCurrentIndex(1);
    type(sheet, IDC_PN_COMPANY, "丁公司");
    type(sheet, IDC_PN_DEPARTMENT, "研发一部");
    type(sheet, IDC_PN_POSITION, "经理");
    type(sheet, IDC_PN_TITLE, "博士");
    type(sheet, IDC_PN_OTHER_TITLES, "顾问\n讲师");
    type(sheet, IDC_PN_PHONE, "010-1\n010-2");
    type(sheet, IDC_PN_FAX, "010-3");
    type(sheet, IDC_PN_WEBSITE, "http://qian.example");
    type(sheet, IDC_PN_ADDRESS, "北京市\n海淀区");
    type(sheet, IDC_PN_POSTCODE, "100080");
    // Two numbers added through the dialog are saved joined by one blank: "139-0000-0001
    // 13800000002".
    addThroughInput(sheet, IDC_PN_MOBILE_ADD, "139-0000-0001");
    addThroughInput(sheet, IDC_PN_MOBILE_ADD, "13800000002");
    addThroughInput(sheet, IDC_PN_EMAIL_ADD, "qian@example.cn");
    addThroughTypedInput(sheet, IDC_PN_IM_ADD, "MSN", "qian@msn.example");
    findByResourceId<QPushButton>(&sheet, IDOK)->click();
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    // No message box came, so the sheet accepted every value without a complaint.
    EXPECT_TRUE(boxes.calls().empty());

    CPersCard created;
    sheet.SaveToCard(created);
    EXPECT_EQ(created.GetField(PF_MOBILE), "139-0000-0001 13800000002");
    EXPECT_EQ(created.GetField(PF_IM), "MSN=qian@msn.example");
    EXPECT_EQ(created.GetField(PF_SEX), "1");
    EXPECT_EQ(created.GetField(PF_HIS_RELATIONS), templ.GetField(PF_HIS_RELATIONS));
    CPersCardList pers, persIn;
    CUnitCardList units, unitsIn;
    pers.Add(created, -1);
    saveAndRead(pers, units, persIn, unitsIn);
    ASSERT_EQ(persIn.GetCount(), 1);
    const CPersCard& back = *persIn.GetAt(0);
    const CPersCard& saved = *pers.GetAt(0);
    // Every field is compared, empty ones included, against the card as the list holds it.
    for (int f = 0; f < g_persFieldCount; ++f)
        EXPECT_EQ(back.GetField(f), saved.GetField(f)) << "field " << f;
    // Equality alone would pass if both sides were empty. These fields must hold something,
    // including the id and dates the test never typed.
    for (int f : {PF_NAME,     PF_ALIAS,    PF_COMPANY,      PF_DEPARTMENT,
                  PF_POSITION, PF_TITLE,    PF_OTHER_TITLES, PF_PHONE,
                  PF_FAX,      PF_WEBSITE,  PF_CARD_ADDRESS, PF_CARD_POSTCODE,
                  PF_EMAIL,    PF_BIRTHDAY, PF_COUNTRY,      PF_CONTACT_RECORDS,
                  PF_NOTES,    PF_CARD_ID,  PF_ENTRY_DATE,   PF_MODIFIED_DATE})
        EXPECT_FALSE(back.GetField(f).empty()) << "field " << f;
    EXPECT_EQ(back.GetField(PF_ALIAS), "Qian;11 $#");
}

TEST_F(CardRoundTripTest, CompanyCardFromTheSheetReadsBackFieldByField) {
    ScriptedMessageBoxes boxes;
    CUnitCard templ;
    templ.SetField(UF_COUNTRY, "中国");
    templ.SetField(UF_KIND, "有限公司");
    templ.SetField(UF_ANNIVERSARIES, "~$}20000101 $#公历 $#成立");
    templ.SetField(UF_CONTACT_RECORDS, "~$}20240101 $#会议 $#洽谈 $#");
    templ.SetField(UF_NOTES, "备注\r\n两行");
    CUnitEditSheet sheet(m_session.editContext(), "增加单位名片");
    sheet.SetMode(1);
    sheet.LoadFromCard(templ);
    sheet.show();
    type(sheet, IDC_UN_NAME, "戊科技有限公司");
    type(sheet, IDC_UN_SHORT_NAME, "戊科技");
    type(sheet, IDC_UN_ALIAS, "Wu Tech");
    type(sheet, IDC_UN_PARENT, "教育部");
    type(sheet, IDC_UN_CONTACT, "钱十一");
    type(sheet, IDC_UN_DEPARTMENT, "市场部");
    type(sheet, IDC_UN_POSITION, "总经理");
    type(sheet, IDC_UN_SERVICE_PHONE, "400-000-0000");
    type(sheet, IDC_UN_PHONE, "010-5\n010-6");
    // In this sheet the mobile numbers are typed as one text, not added through a dialog.
    type(sheet, IDC_UN_MOBILE, "13900000003 13800000004");
    type(sheet, IDC_UN_FAX, "010-7");
    type(sheet, IDC_UN_WEBSITE, "http://wu.example");
    type(sheet, IDC_UN_ADDRESS, "上海市\n浦东新区");
    type(sheet, IDC_UN_POSTCODE, "200120");
    // Two addresses added through the dialog are saved joined by one blank, as checked below.
    addThroughInput(sheet, IDC_UN_EMAIL_ADD, "info@wu.example");
    addThroughInput(sheet, IDC_UN_EMAIL_ADD, "sales@wu.example");
    addThroughTypedInput(sheet, IDC_UN_IM_ADD, "QQ", "800000");
    findByResourceId<QPushButton>(&sheet, IDOK)->click();
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.calls().empty());

    CUnitCard created;
    sheet.SaveToCard(created);
    EXPECT_EQ(created.GetField(UF_EMAIL), "info@wu.example sales@wu.example");
    EXPECT_EQ(created.GetField(UF_IM), "QQ=800000");
    EXPECT_EQ(created.GetField(UF_PARENT), "教育部");
    EXPECT_EQ(created.GetField(UF_SOURCE), "1");
    CPersCardList pers, persIn;
    CUnitCardList units, unitsIn;
    // The personal collection stays empty, so saveAndRead expects 0 + 1 cards.
    units.Add(created, -1);
    saveAndRead(pers, units, persIn, unitsIn);
    ASSERT_EQ(unitsIn.GetCount(), 1);
    const CUnitCard& back = *unitsIn.GetAt(0);
    const CUnitCard& saved = *units.GetAt(0);
    for (int f = 0; f < g_unitFieldCount; ++f)
        EXPECT_EQ(back.GetField(f), saved.GetField(f)) << "field " << f;
    // As in the personal test, this makes sure the listed fields really were filled and not merely
    // equal.
    for (int f : {UF_NAME,          UF_SHORT_NAME,      UF_ALIAS,    UF_CONTACT, UF_DEPARTMENT,
                  UF_POSITION,      UF_SERVICE_PHONE,   UF_PHONE,    UF_MOBILE,  UF_FAX,
                  UF_WEBSITE,       UF_ADDRESS,         UF_POSTCODE, UF_COUNTRY, UF_KIND,
                  UF_ANNIVERSARIES, UF_CONTACT_RECORDS, UF_NOTES,    UF_CARD_ID, UF_ENTRY_DATE,
                  UF_MODIFIED_DATE})
        EXPECT_FALSE(back.GetField(f).empty()) << "field " << f;
}

} // namespace
