// The card commands of the main window driven as a user would: the sheets
// through ModalScript, the questions through the message-box seam.
#include "mainframe/CardCommands.h"
#include "Pallix/src/GbkText.h"
#include "app/CardStoreSession.h"
#include "app/StoreFrameHost.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/DataHelpers.h"
#include "data/FolderPathList.h"
#include "data/ThreeLevelArray.h"
#include "data/ValueList.h"
#include "edit/CardImportSheet.h"
#include "edit/CommRecordDlg.h"
#include "edit/EditPage.h"
#include "edit/EditResource.h"
#include "edit/PersEditSheet.h"
#include "lists/CardCollectionSource.h"
#include "lists/CardListView.h"
#include "lists/GfxListCtrl.h"
#include "lists/RegionTree.h"
#include "lists/SysFolderTree.h"
#include "mainframe/CardNavigation.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/MoveToDlg.h"
#include "panes/DetailPanes.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/ShellOpen.h"
#include "res/resource.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/RecordedOpens.h"
#include "tests/gui/TreeClicks.h"
#include "tests/gui/TriggerAction.h"
#include "tests/support/CardAtStoreLimit.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBox>
#include <QTreeWidget>
#include <QUrlQuery>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Fields = std::map<int, std::string>;

// Fixture for every card-command test. The session holds the cards and the settings lists, and the
// host is wired to it. The frame is built only by open(), so a test seeds its cards with pers() or
// unit() first, then calls open(), then selects rows and triggers commands. The pointers commands
// and ws are valid only between open() and the next frame.reset().
class CardCommandsTest : public ::testing::Test {
protected:
    // The region tree gets 中国 with 广东 (which holds 广州) and 湖南, and the personal folders get 客户.北京.
    // The move tests count on this order: the first country's first child is 广东.
    void SetUp() override {
        regions.AddLevel1("中国");
        regions.AddLevel2("中国", "广东");
        regions.AddLevel3("中国", "广东", "广州");
        regions.AddLevel2("中国", "湖南");
        persFolders.Add("客户.北京");
        // Runs before any open(), because the frame is built from this host.
        wireStoreCards(host, session);
        // The class index is ignored, and `custom` is read at each call, so the host always sees
        // the fixture's three names. 我的关系 here is what the relation-tree test chooses as a root.
        host.cards.customClassNames = [this](int) { return custom; };
    }
    void TearDown() override {
        // The frame goes first, while the session and host it was built on still exist.
        frame.reset();
        // Tests install openers that capture their own locals by reference; an empty function here
        // keeps such a lambda from being used after the test's frame is gone.
        shellopen::setOpener({});
    }

    // Shared by both card kinds. The card type is whatever GetAt returns, dereferenced with its
    // reference removed, so CPersCardList yields a personal card and CUnitCardList a company card.
    template <class List>
    static int add(List& list, const Fields& fields) {
        typename std::remove_reference_t<decltype(*list.GetAt(0))> card;
        // Fields are set in ascending field-id order, since Fields is a std::map.
        for (const auto& [f, v] : fields)
            card.SetField(f, v);
        // The number returned by Add is the card's number from then on. FindByUID takes it, and
        // the list model maps rows back to it.
        int number = list.Add(card, -1);
        // Mark 1 is what makes the card a listed one, so every card made here shows in the lists
        // once open() runs.
        list.FindByUID(number)->SetMark(1);
        return number;
    }
    int pers(const Fields& f) { return add(session.persCards(), f); }
    int unit(const Fields& f) { return add(session.unitCards(), f); }

    // Call only after seeding cards. A second call replaces the frame, and the old commands and ws
    // pointers go with it.
    void open() {
        frame = std::make_unique<CMainFrame>(settings, host);
        frame->show();
        commands = frame->cardCommands();
        ws = frame->workspace();
        // The lists' own posted refresh, as the event loop would run it.
        QApplication::processEvents();
    }
    // Page 0 gives the personal list. Any other page, the third one included, gives the company
    // list.
    CCardListView& view(int page) const {
        return page == 0 ? static_cast<CCardListView&>(*ws->persListView()) : *ws->unitListView();
    }
    // Selects the rows of the cards with these numbers on a page.
    // 增加个人名片 as the user does it: the sheet comes, the name is typed,
    // OK; the card added last.
    const CPersCard* addPersonNamed(const char* name) {
        // Kept alive across the trigger, so a question the add asks reaches the message-box seam
        // rather than a real dialog.
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, [name](QWidget* s) { typeAndOk(s, IDC_PN_NAME, name); });
        triggerAction(*frame, ID_ADD_PERS_CARD);
        runModal(script);
        // A sheet or dialog the script had no handler for would show up here.
        EXPECT_TRUE(script.unexpected().empty());
        // The add appends, so the card at the end of the list is the one just made.
        return session.persCards().GetAt(session.persCards().GetCount() - 1);
    }

    // A card "甲" of the page as large as the store takes, with its notes;
    // the personal one may be the own card. The number of a listed card
    // (marked), 0 for the own card.
    int addCardAtStoreLimit(int page, std::string& notes, bool own = false) {
        // Both branches build a card named 甲 with the same card id, then pad the notes field until
        // cardAtStoreLimit says the card is as large as the store takes. `notes` gets the full
        // padded text, so a test can check that every byte survives.
        if (page == 0) {
            CPersCard card;
            card.SetField(PF_NAME, "甲");
            card.SetField(PF_CARD_ID, "aM-m6PCy");
            card = cardAtStoreLimit<CPersCardList>(card, PF_NOTES);
            notes = card.GetField(PF_NOTES);
            // The own card is written in place and is not added to the list. That is why 0 comes
            // back and callers skip select() for it.
            if (own) {
                *session.persCards().GetOwnCard() = card;
                return 0;
            }
            const int number = session.persCards().Add(card, -1);
            // Marked so the card is listed, as add() does.
            session.persCards().FindByUID(number)->SetMark(1);
            return number;
        }
        CUnitCard card;
        card.SetField(UF_NAME, "甲");
        card.SetField(UF_CARD_ID, "aM-m6PCy");
        card = cardAtStoreLimit<CUnitCardList>(card, UF_NOTES);
        notes = card.GetField(UF_NOTES);
        const int number = session.unitCards().Add(card, -1);
        session.unitCards().FindByUID(number)->SetMark(1);
        return number;
    }

    // The selection is cleared first, so rows selected before never stay chosen. A number with no
    // row is skipped without a word. The cost is rows times numbers, which is fine for the few
    // cards these tests hold.
    void select(int page, std::initializer_list<int> numbers) {
        CCardListView& v = view(page);
        v.grid()->clearSelection();
        bool current = false;
        for (int n : numbers)
            for (int r = 0; r < v.model()->rowCount(); ++r)
                if (v.model()->numberOfRow(r) == n) {
                    // As a click would: the row becomes the current one too,
                    // so the grid keeps the selection when it gets the focus.
                    if (!current)
                        v.grid()->setCurrentIndex(v.model()->index(r, 0));
                    // Only the first row found becomes current. Later numbers just add their rows
                    // to the selection.
                    current = true;
                    v.grid()->selectionModel()->select(v.model()->index(r, 0),
                                                       QItemSelectionModel::Select |
                                                           QItemSelectionModel::Rows);
                }
    }
    // Gives -1 when the card has no row, for instance after a delete or a move takes it out of the
    // list.
    int rowOf(int page, int number) const {
        for (int r = 0; r < view(page).model()->rowCount(); ++r)
            if (view(page).model()->numberOfRow(r) == number)
                return r;
        return -1;
    }
    // Puts a chain of items into a navigation tree and selects the last.
    static void chooseInTree(QTreeWidget* tree, std::initializer_list<const char*> chain) {
        // Items are matched on their column-0 text and made when missing. The tree therefore needs
        // to hold none of the chain beforehand, and a chain of names no settings list knows still
        // ends selected.
        QTreeWidgetItem* parent = nullptr;
        for (const char* text : chain) {
            QTreeWidgetItem* found = nullptr;
            int n = parent ? parent->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < n && !found; ++i) {
                QTreeWidgetItem* it = parent ? parent->child(i) : tree->topLevelItem(i);
                if (it->text(0) == toQString(text))
                    found = it;
            }
            if (!found) {
                found = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
                found->setText(0, toQString(text));
            }
            parent = found;
        }
        // With an empty chain, parent stays null and the tree is left with no current item.
        tree->setCurrentItem(parent);
    }
    // The tree's click handler is called directly on the recycle-bin item. The event loop then
    // runs so the list's refresh lands before the test reads rows.
    void showRecycleBin(int page) {
        CSysFolderTree* tree = ws->sysFolderTree(page);
        tree->OnClick(tree->recycleBinItem());
        QApplication::processEvents();
    }
    // Moves the selected personal cards to the first province of the first
    // country of the region tree.
    void moveToFirstProvince() {
        ModalScript script;
        script.on(CMoveToDlg::kDialogId, [](QWidget* d) {
            auto* tree = findByResourceId<QTreeWidget>(d, CMoveToDlg::kTreeId);
            // The region root is taken as the dialog tree's last top-level item. Its first child's
            // first child is, with the fixture's regions, 中国 then 广东.
            QTreeWidgetItem* regionsRoot = tree->topLevelItem(tree->topLevelItemCount() - 1);
            tree->setCurrentItem(regionsRoot->child(0)->child(0));
            // Button id 1 is the dialog's OK, as the MoveToDlg tests also find it.
            ModalScript::click(d, 1);
        });
        triggerAction(*frame, ID_MOVE_PERS_CARDS);
        runModal(script);
    }
    static void typeAndOk(QWidget* sheet, int id, const char* text) {
        ModalScript::type(sheet, id, text);
        ModalScript::click(sheet, IDOK);
    }
    // Copied into std::string, so an EXPECT_EQ against a literal compares contents, byte for byte.
    static std::string field(const CPersCard* c, int f) { return std::string(c->GetField(f)); }
    static std::string field(const CUnitCard* c, int f) { return std::string(c->GetField(f)); }

    // Declared first, because the reference members below bind to its settings store as they are
    // initialized.
    CCardStoreSession session;
    C3LArray& regions = session.settingsStore().regions;
    CFolderPathList& persFolders = session.settingsStore().persFolders;
    CFolderPathList& unitFolders = session.settingsStore().unitFolders;
    CFolderPathList& smsFolders = session.settingsStore().smsFolders;
    // The class-name lookup hands out this array as it is, whatever index it gets.
    std::array<std::string, 3> custom{"自定义甲", "我的关系", ""};
    FrameHost host;
    FrameSettings settings;
    // Declared after host and settings, so it is destroyed before the objects it was built from,
    // even without TearDown.
    std::unique_ptr<CMainFrame> frame;
    CCardCommands* commands = nullptr;
    CMainWorkspaceWnd* ws = nullptr;
};

TEST_F(CardCommandsTest, AddTakesRegionOrCategoryFromThePaneAndTheSelectedFolder) {
    pers({{PF_NAME, "旧人"}});
    open();
    // Regions mode makes the region pane, not the folder pane alone, decide the new card's place.
    ws->persListView()->navigationMode = cardnav::Regions;
    ws->regionTree(0)->SetDisplayMode(1);
    // Choosing 中国 then 广东 should give country and province, with the city left empty because no
    // city was chosen.
    chooseInTree(cardnav::regionTree(*ws, 0), {"中国", "广东"});
    // The folder chain 客户 then 北京 is stored as one dot-joined path, 客户.北京.
    chooseInTree(cardnav::userFolderTree(*ws, 0), {"客户", "北京"});
    const CPersCard* added = addPersonNamed("新人");
    EXPECT_EQ(field(added, PF_NAME), "新人");
    EXPECT_EQ(field(added, PF_COUNTRY), "中国");
    EXPECT_EQ(field(added, PF_PROVINCE), "广东");
    EXPECT_EQ(field(added, PF_CITY), "");
    EXPECT_EQ(field(added, PF_FOLDER), "客户.北京");
    EXPECT_EQ(field(added, PF_SOURCE), "1");
    // The card id is generated, so only its length of 8 is checked.
    EXPECT_EQ(field(added, PF_CARD_ID).size(), 8u);
    // Its row at the top, whatever the list shows.
    EXPECT_EQ(view(0).model()->numberOfRow(0), added->GetUID());
    // The corner shows the row count in parentheses: the old card plus the new one gives (2).
    EXPECT_EQ(view(0).grid()->CornerText(), "(2)");

    // A relation category fills the field of its root; a custom name equal
    // to a fixed title fills both.
    ws->persListView()->navigationMode = cardnav::RelationCategories;
    // 我的关系 is the fixture's second custom name. Choosing its child 同事 should fill PF_MY_RELATION
    // and PF_CUSTOM_CLASS2 and leave the first custom class empty.
    chooseInTree(cardnav::relationTree(*ws, 0), {"我的关系", "同事"});
    // With [未知?] chosen in the folder tree, the new card gets an empty folder.
    chooseInTree(cardnav::userFolderTree(*ws, 0), {"[未知?]"});
    {
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, [](QWidget* s) { typeAndOk(s, IDC_PN_NAME, "同事甲"); });
        triggerAction(*frame, ID_ADD_PERS_CARD);
        runModal(script);
    }
    added = session.persCards().GetAt(session.persCards().GetCount() - 1);
    EXPECT_EQ(field(added, PF_MY_RELATION), "同事");
    EXPECT_EQ(field(added, PF_CUSTOM_CLASS2), "同事");
    EXPECT_EQ(field(added, PF_CUSTOM_CLASS1), "");
    EXPECT_EQ(field(added, PF_FOLDER), "");
}

// A click on a root of the relation tree chooses it: the list keeps the
// cards of the choice before, and a card added then takes no category.
TEST_F(CardCommandsTest, AClickedRelationRootGivesANewCardNoCategory) {
    // Only the PersMyClass section has choices, 甲类 and 乙类, so the relation tree's 我的分类 root gets
    // these children.
    host.navigation.choices = [](const std::string& section) {
        return section == "PersMyClass" ? std::vector<std::string>{"甲类", "乙类"}
                                        : std::vector<std::string>{};
    };
    pers({{PF_NAME, "甲人"}, {PF_MY_CLASS, "甲类"}});
    pers({{PF_NAME, "乙人"}, {PF_MY_CLASS, "乙类"}});
    open();
    auto* tree = cardnav::relationTree(*ws, 0);
    QToolBox* nav = ws->navigationPane(0);
    for (int i = 0; i < nav->count(); ++i)
        if (nav->widget(i)->isAncestorOf(tree))
            nav->setCurrentIndex(i);
    // The loop above made current the toolbox page that holds the tree, so it is on screen before
    // it is clicked.
    ASSERT_TRUE(tree->isVisible());
    QTreeWidgetItem* root = treeItemNamed(*tree, toQString("我的分类"));
    ASSERT_NE(root, nullptr);
    clickTreeItem(*tree, root->child(1));
    ASSERT_EQ(tree->currentItem(), root->child(1));
    // The second class is chosen, so the list narrows to the one card of that class.
    ASSERT_EQ(view(0).model()->rowCount(), 1);
    clickTreeItem(*tree, root);
    EXPECT_EQ(tree->currentItem(), root);
    EXPECT_TRUE(tree->currentItem()->isSelected());
    // Still one row: clicking the root selects it but leaves the list as the previous choice left
    // it.
    EXPECT_EQ(view(0).model()->rowCount(), 1);
    const CPersCard* added = addPersonNamed("新人");
    EXPECT_EQ(field(added, PF_NAME), "新人");
    // The root alone gives the new card no class.
    EXPECT_EQ(field(added, PF_MY_CLASS), "");
}

// One case of the company offer. `name` labels the case in failure output. `company` is empty when
// no company card exists. `asks` is whether the question should come.
struct OfferCase {
    const char* name;
    Fields company; // an existing company card, or none
    bool asks;
};

TEST_F(CardCommandsTest, MissingCompanyIsOfferedOnlyWhenNoCardNamesIt) {
    // The typed company is ACME in every case. A company card named acme, or one whose alias is
    // ACME, already counts as naming it. Only with no company card at all is the question asked.
    const OfferCase cases[] = {
        {"same name, other case", {{UF_NAME, "acme"}}, false},
        {"alias", {{UF_NAME, "Acme Corporation"}, {UF_ALIAS, "ACME"}}, false},
        {"none", {}, true},
    };
    open();
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are emptied each case, so one case's company card cannot answer for the next.
        session.persCards().RemoveAll();
        session.unitCards().RemoveAll();
        if (!c.company.empty())
            unit(c.company);
        ScriptedMessageBoxes boxes;
        // No is the answer, so no company sheet opens and the script needs only the personal
        // sheet.
        boxes.answer(msgbox::IdNo);
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, [](QWidget* s) {
            ModalScript::type(s, IDC_PN_COMPANY, "ACME");
            typeAndOk(s, IDC_PN_NAME, "王五");
        });
        triggerAction(*frame, ID_ADD_PERS_CARD);
        runModal(script);
        bool asked = false;
        // Other questions the add may ask are allowed. Only this exact offer text decides `asked`.
        for (const msgbox::Call& call : boxes.calls())
            asked =
                asked ||
                call.text == "新增个人名片[王五]的所属单位[ACME]不存在,需要增加该单位名片吗?(Y/N)";
        EXPECT_EQ(asked, c.asks);
    }
}

TEST_F(CardCommandsTest, YesToTheOfferOpensTheCompanySheetFilledFromThePerson) {
    const int p = pers({{PF_NAME, "王五"},
                        {PF_COMPANY, "ACME"},
                        {PF_CARD_ADDRESS, "长安街1号"},
                        {PF_PHONE, "010-1"},
                        {PF_MOBILE, "13800000000"},
                        {PF_EMAIL, "w@acme.cn"},
                        {PF_WEBSITE, "www.acme.cn"},
                        {PF_IM, "QQ =1"},
                        {PF_INDUSTRY, "机械"},
                        {PF_COUNTRY, "中国"},
                        {PF_PROVINCE, "广东"},
                        {PF_DEPARTMENT, "销售部"},
                        {PF_POSITION, "经理"}});
    open();
    select(0, {p});
    ScriptedMessageBoxes boxes;
    // Yes to the offer opens the company sheet. The script presses OK on both sheets in turn.
    boxes.answer(msgbox::IdYes);
    ModalScript script;
    QString unitName;
    script.on(IDD_PERS_EDIT_SHEET, [](QWidget* s) { ModalScript::click(s, IDOK); })
        .on(IDD_UNIT_EDIT_SHEET, [&unitName](QWidget* s) {
            unitName = ModalScript::text(s, IDC_UN_NAME);
            ModalScript::click(s, IDOK);
        });
    triggerAction(*frame, ID_EDIT_PERS_CARD);
    runModal(script);
    // finished() confirms that both handlers ran.
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(unitName, toQString("ACME"));
    ASSERT_EQ(session.unitCards().GetCount(), 1);
    const CUnitCard* u = session.unitCards().GetAt(0);
    // Person-to-company pairs. The card address becomes the company address, and the person's name
    // becomes the contact. The rest keep their meaning.
    const std::pair<int, const char*> expected[] = {
        {UF_NAME, "ACME"},           {UF_CONTACT, "王五"},       {UF_ADDRESS, "长安街1号"},
        {UF_PHONE, "010-1"},         {UF_MOBILE, "13800000000"}, {UF_EMAIL, "w@acme.cn"},
        {UF_WEBSITE, "www.acme.cn"}, {UF_INDUSTRY, "机械"},      {UF_COUNTRY, "中国"},
        {UF_PROVINCE, "广东"},       {UF_DEPARTMENT, "销售部"},  {UF_POSITION, "经理"}};
    for (auto [f, v] : expected)
        EXPECT_EQ(field(u, f), v) << f;
    // The new company card takes the top row of the company list.
    EXPECT_EQ(view(1).model()->numberOfRow(0), u->GetUID());
    // A modify words the offer with 该个人名片, where an add uses 新增个人名片.
    EXPECT_EQ(boxes.calls().front().text,
              "该个人名片[王五]的所属单位[ACME]不存在,需要增加该单位名片吗?(Y/N)");
}

TEST_F(CardCommandsTest, MissingContactIsOfferedUnlessAPersonalCardNamesIt) {
    // The person is named 张老三 with alias 张三, so a contact typed as 张三 already has a card through
    // the alias.
    pers({{PF_NAME, "张老三"}, {PF_ALIAS, "张三"}});
    open();
    ws->setCurrentIndex(1);
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_UNIT_EDIT_SHEET, [](QWidget* s) {
            ModalScript::type(s, IDC_UN_CONTACT, "张三");
            typeAndOk(s, IDC_UN_NAME, "甲公司");
        });
        triggerAction(*frame, ID_ADD_UNIT_CARD);
        runModal(script);
        // No question at all for a contact found by alias.
        EXPECT_TRUE(boxes.calls().empty());
    }
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    QString personName;
    ModalScript script;
    script
        .on(IDD_UNIT_EDIT_SHEET,
            [](QWidget* s) {
                ModalScript::type(s, IDC_UN_CONTACT, "李雷");
                // The department is picked in the combo box. It has to reach the personal card the
                // offer makes.
                findByResourceId<QComboBox>(s, IDC_UN_DEPARTMENT)
                    ->setCurrentText(toQString("研发部"));
                typeAndOk(s, IDC_UN_NAME, "乙公司");
            })
        .on(IDD_PERS_EDIT_SHEET, [&personName](QWidget* s) {
            personName = ModalScript::text(s, IDC_PN_NAME);
            ModalScript::click(s, IDOK);
        });
    triggerAction(*frame, ID_ADD_UNIT_CARD);
    runModal(script);
    // Exactly one question, the contact offer, answered Yes.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              "新增单位名片[乙公司]的联系人[李雷]不存在,需要增加该个人名片吗?(Y/N)");
    EXPECT_EQ(personName, toQString("李雷"));
    const CPersCard* made = session.persCards().GetAt(session.persCards().GetCount() - 1);
    EXPECT_EQ(field(made, PF_NAME), "李雷");
    EXPECT_EQ(field(made, PF_COMPANY), "乙公司");
    EXPECT_EQ(field(made, PF_DEPARTMENT), "研发部");
    // The personal card made from the offer is the top row of the personal list.
    EXPECT_EQ(view(0).model()->numberOfRow(0), made->GetUID());
}

TEST_F(CardCommandsTest, RenamingACompanyRenamesItInThePersonalCardsThatNameIt) {
    const int u = unit({{UF_NAME, "ACME"}});
    // Card a carries an old modification date, so the test can show that the cascade leaves dates
    // alone.
    const int a = pers({{PF_NAME, "甲"}, {PF_COMPANY, "ACME"}, {PF_MODIFIED_DATE, "20100101"}});
    // Card b names the company in another letter case and is still renamed. Card c's name only
    // begins with ACME and is left alone.
    const int b = pers({{PF_NAME, "乙"}, {PF_COMPANY, "acme"}});
    const int c = pers({{PF_NAME, "丙"}, {PF_COMPANY, "ACME Group"}});
    open();
    ws->setCurrentIndex(1);
    select(1, {u});
    ScriptedMessageBoxes boxes;
    // Yes lets the rename reach the personal cards.
    boxes.answer(msgbox::IdYes);
    ModalScript script;
    script.on(IDD_UNIT_EDIT_SHEET, [](QWidget* s) { typeAndOk(s, IDC_UN_NAME, "ACME Ltd"); });
    triggerAction(*frame, ID_EDIT_UNIT_CARD);
    runModal(script);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              "该单位名片名称已改变([ACME]-->[ACME Ltd]),需要修改对应个人名片的单位名称吗?(Y/N)");
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_COMPANY), "ACME Ltd");
    EXPECT_EQ(field(session.persCards().FindByUID(b), PF_COMPANY), "ACME Ltd");
    EXPECT_EQ(field(session.persCards().FindByUID(c), PF_COMPANY), "ACME Group");
    // The cascade changes the company field only, so the personal card's modification date stays
    // 20100101.
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_MODIFIED_DATE), "20100101");
    // The company card's search key is rebuilt from the new name.
    EXPECT_EQ(field(session.unitCards().FindByUID(u), UF_SEARCH_KEY), makeSearchKey("ACME Ltd"));

    // Only the letter case changed: nothing is asked.
    ScriptedMessageBoxes quiet;
    ModalScript again;
    // acme ltd differs from ACME Ltd only in letter case, so no cascade question is expected.
    again.on(IDD_UNIT_EDIT_SHEET, [](QWidget* s) { typeAndOk(s, IDC_UN_NAME, "acme ltd"); });
    triggerAction(*frame, ID_EDIT_UNIT_CARD);
    runModal(again);
    EXPECT_TRUE(quiet.calls().empty());
}

// An IM account as the Windows edition, the legacy conversion and vCard
// X-IM lines store it, "MSN =li@y.com", is one row of the IM list of the
// sheet that 修改 opens, on both card kinds: OK keeps the stored text, and
// changing or deleting one row leaves the other account whole.
TEST_F(CardCommandsTest, ImAccountsAreOneRowEachInTheEditSheet) {
    // The ids that differ between the two card kinds: page, command, sheet, IM list control,
    // modify and delete buttons, and IM field.
    struct Kind {
        int page, command, sheet, list, modify, remove, field;
    };
    const Kind kinds[] = {
        {0, ID_EDIT_PERS_CARD, IDD_PERS_EDIT_SHEET, IDC_PN_IMS, IDC_PN_IM_MOD, IDC_PN_IM_DEL,
         PF_IM},
        {1, ID_EDIT_UNIT_CARD, IDD_UNIT_EDIT_SHEET, IDC_UN_IMS, IDC_UN_IM_MOD, IDC_UN_IM_DEL,
         UF_IM},
    };
    // Blank-joined as the legacy conversion writes it, " ;" as the Windows
    // edition's codec does.
    const char* stored[] = {"MSN =li@y.com QQ =12345", "MSN =li@y.com ;QQ =12345"};
    // One card per kind and per stored form, four in all, named apart by a trailing digit.
    int numbers[2][2];
    for (int k = 0; k < 2; ++k)
        for (int s = 0; s < 2; ++s) {
            const std::string name = std::string(k == 0 ? "甲" : "甲公司") + std::to_string(s);
            numbers[k][s] = k == 0 ? pers({{PF_NAME, name}, {PF_IM, stored[s]}})
                                   : unit({{UF_NAME, name}, {UF_IM, stored[s]}});
        }
    open();
    using Rows = std::vector<std::string>;
    // For each card, the steps below run in order on the same card, and each one starts from what
    // the step before stored.
    for (int k = 0; k < 2; ++k)
        for (int s = 0; s < 2; ++s) {
            const Kind& kind = kinds[k];
            const int number = numbers[k][s];
            SCOPED_TRACE(std::string(stored[s]) + (k == 0 ? " personal" : " company"));
            // Reads the IM field as stored right now, from the card's own list.
            auto current = [&] {
                return std::string(
                    k == 0 ? session.persCards().FindByUID(number)->GetField(kind.field)
                           : session.unitCards().FindByUID(number)->GetField(kind.field));
            };
            // Opens the sheet on the card's row, does act on its IM list and
            // presses OK; the rows as the sheet showed them.
            auto edit = [&](const std::function<void(QWidget * page, QListWidget * list)>& act,
                            const ModalScript::Action& typed = {}) {
                // The edit is driven as a user does it: page, row, command, then the sheet.
                ws->setCurrentIndex(kind.page);
                select(kind.page, {number});
                ScriptedMessageBoxes boxes;
                Rows rows;
                ModalScript script;
                script.on(kind.sheet, [&](QWidget* sheet) {
                    QWidget* page = static_cast<CCardEditSheet*>(sheet)->tabs()->widget(0);
                    auto* list = findByResourceId<QListWidget>(page, kind.list);
                    // Rows are recorded before `act` runs, so they show what the sheet loaded from
                    // the stored text.
                    for (int r = 0; r < list->count(); ++r)
                        rows.push_back(fromQString(list->item(r)->text()));
                    act(page, list);
                    QTest::mouseClick(findByResourceId<QPushButton>(sheet, IDOK), Qt::LeftButton);
                });
                // The typed-info dialog is scripted only when a step gives a handler for it. Any
                // other step meets no such dialog.
                if (typed)
                    script.on(IDD_INPUT_TYPED_INFO, typed);
                triggerAction(*frame, kind.command);
                runModal(script);
                EXPECT_TRUE(boxes.calls().empty());
                return rows;
            };
            // A real click at the row's centre, so the list's own selection handling runs before a
            // button acts on the current row.
            auto clickRow = [](QListWidget* list, int row) {
                const QRect rect = list->visualItemRect(list->item(row));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            };
            auto press = [](QWidget* page, int id) {
                QTest::mouseClick(findByResourceId<QPushButton>(page, id), Qt::LeftButton);
            };

            // Left alone: two rows, and the stored text as it was.
            EXPECT_EQ((Rows{"MSN =li@y.com", "QQ =12345"}), edit([](QWidget*, QListWidget*) {}));
            // Both separator forms survive untouched when nothing in the sheet changed.
            EXPECT_EQ(stored[s], current());

            // 改 and OK without a change: nothing asked, nothing changed.
            edit(
                [&](QWidget* page, QListWidget* list) {
                    clickRow(list, 0);
                    press(page, kind.modify);
                },
                [](QWidget* dialog) {
                    // OK in the input dialog without a change. The stored text, separator
                    // included, stays as it was.
                    QTest::mouseClick(findByResourceId<QPushButton>(dialog, IDOK), Qt::LeftButton);
                });
            EXPECT_EQ(stored[s], current());

            // 改 on the QQ row offers its type and account; the MSN account
            // stays whole beside the changed one.
            QString typeShown;
            edit(
                [&](QWidget* page, QListWidget* list) {
                    clickRow(list, 1);
                    press(page, kind.modify);
                },
                [&](QWidget* dialog) {
                    typeShown = findByResourceId<QComboBox>(dialog, IDC_INPUT_TYPE)->currentText();
                    findByResourceId<QComboBox>(dialog, IDC_INPUT_CONTENT)
                        ->setEditText(QStringLiteral("67890"));
                    QTest::mouseClick(findByResourceId<QPushButton>(dialog, IDOK), Qt::LeftButton);
                });
            // The type combo showed QQ, split off the stored QQ =12345.
            EXPECT_EQ(QStringLiteral("QQ"), typeShown);
            // The changed account is written as QQ=67890, with no blank before the =, while the
            // MSN row keeps its stored form.
            EXPECT_EQ((Rows{"MSN =li@y.com", "QQ=67890"}), imFieldAccounts(current()));

            // Deleting the MSN row leaves the QQ account alone.
            EXPECT_EQ((Rows{"MSN =li@y.com", "QQ=67890"}),
                      edit([&](QWidget* page, QListWidget* list) {
                          // Row 0 is MSN. Deleting it leaves only the QQ account from the previous
                          // step.
                          clickRow(list, 0);
                          press(page, kind.remove);
                      }));
            EXPECT_EQ((Rows{"QQ=67890"}), imFieldAccounts(current()));
        }
}

// A state field before the command and the state expected after it.
struct LetterCase {
    const char* before;
    const char* after;
};

// One card per case, each with the state letters in `before`.
TEST_F(CardCommandsTest, StateLettersOfMarkDeleteAndRestore) {
    // The important mark toggles every E at once.
    const LetterCase marks[] = {{"ES", "S"}, {"D", "DE"}, {"EE", ""}, {"", "E"}};
    std::vector<int> numbers;
    for (const LetterCase& c : marks)
        numbers.push_back(pers({{PF_NAME, "卡"}, {PF_STATE, c.before}}));
    open();
    // Every card listed, the one in the recycle bin too.
    for (int n : numbers)
        session.persCards().FindByUID(n)->SetMark(1);
    // The marks set after open() take effect only once the tab is refreshed.
    view(0).RefreshCurrentTab();
    // Every row is selected, so one mark command reaches all four cases at once. ES loses its E
    // and gives S, EE gives nothing, and D and the empty state each gain an E at the end.
    view(0).grid()->selectAll();
    triggerAction(*frame, ID_MARK_IMPORTANT);
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(field(session.persCards().FindByUID(numbers[i]), PF_STATE), marks[i].after)
            << marks[i].before;

    // Delete appends a D even to a D; restore takes every D and keeps the E.
    session.persCards().RemoveAll();
    const int de = pers({{PF_NAME, "甲"}, {PF_STATE, "DE"}});
    const int plain = pers({{PF_NAME, "乙"}, {PF_STATE, "E"}});
    const int other = pers({{PF_NAME, "丙"}});
    // The new cards were added after open(), so the list is refreshed and the event loop run
    // before rows are selected.
    view(0).RefreshList(1);
    QApplication::processEvents();
    select(0, {de, plain});
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        triggerAction(*frame, ID_DELETE_PERS_CARD);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text,
                  "删除后的名片将放入[回收站],需要时可以恢复!\r\n现需要删除[2]条名片,请确认(Y/N)?");
        // Yes is also the default button of the delete question.
        EXPECT_EQ(boxes.calls()[0].defaultButton, msgbox::IdYes);
    }
    // Delete appends D to whatever the state held: DE gives DED and E gives ED.
    EXPECT_EQ(field(session.persCards().FindByUID(de), PF_STATE), "DED");
    EXPECT_EQ(field(session.persCards().FindByUID(plain), PF_STATE), "ED");
    // Only the card not deleted is left in the list, and the corner count follows it.
    EXPECT_EQ(view(0).model()->rowCount(), 1);
    EXPECT_EQ(view(0).model()->numberOfRow(0), other);
    EXPECT_EQ(view(0).grid()->CornerText(), "(1)");

    // Restore is live only in the recycle bin.
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->action(ID_RESTORE_PERS_CARD)->isEnabled());
    showRecycleBin(0);
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->action(ID_RESTORE_PERS_CARD)->isEnabled());
    // The recycle bin lists both deleted cards.
    ASSERT_EQ(view(0).model()->rowCount(), 2);
    select(0, {de});
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        triggerAction(*frame, ID_RESTORE_PERS_CARD);
        EXPECT_EQ(
            boxes.calls()[0].text,
            "[回收站]中名片还原后将保持删除前状态,请注意!\r\n现需要还原[1]条名片,请确认(Y/N)?");
    }
    // Restore drops every D and keeps the E: DED gives E.
    EXPECT_EQ(field(session.persCards().FindByUID(de), PF_STATE), "E");

    // In the recycle bin, delete removes the card for good.
    select(0, {plain});
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        triggerAction(*frame, ID_DELETE_PERS_CARD);
        EXPECT_EQ(
            boxes.calls()[0].text,
            "[回收站]中名片删除后将无法恢复,请慎重!!!\r\n现需要彻底删除[1]条名片,请确认(Y/N)?");
    }
    // Deleted from the recycle bin, the card is gone from the store. The two left are the restored
    // one and the one never deleted.
    EXPECT_EQ(session.persCards().FindByUID(plain), nullptr);
    EXPECT_EQ(session.persCards().GetCount(), 2);
    // The restored card left the bin and the other card is gone, so the bin list is empty.
    EXPECT_EQ(view(0).model()->rowCount(), 0);
}

TEST_F(CardCommandsTest, SelectionRulesAndPageRules) {
    const int a = pers({{PF_NAME, "甲"}});
    const int b = pers({{PF_NAME, "乙"}});
    const int c = pers({{PF_NAME, "丙"}});
    open();
    {
        ScriptedMessageBoxes boxes;
        // With nothing selected, each command only says what it needs. The wording tells apart
        // modify, which takes one card, from delete, which takes several.
        triggerAction(*frame, ID_EDIT_PERS_CARD);
        triggerAction(*frame, ID_DELETE_PERS_CARD);
        ASSERT_EQ(boxes.calls().size(), 2u);
        EXPECT_EQ(boxes.calls()[0].text, "请选择个人名片(不支持多选).");
        EXPECT_EQ(boxes.calls()[1].text, "请选择个人名片(支持多选).");
    }
    // Modify with three rows warns once and edits the first selected row.
    select(0, {a, b, c});
    // The first selected row is read from the grid, since row order need not follow card-number
    // order.
    const int first = view(0).model()->numberOfRow(view(0).grid()->FirstSelectedRow());
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, [](QWidget* s) { typeAndOk(s, IDC_PN_NAME, "改名"); });
        triggerAction(*frame, ID_EDIT_PERS_CARD);
        runModal(script);
        ASSERT_GE(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "你选择了多条个人名片,但只能操作第1条选中的个人名片!");
        EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::Warning);
    }
    EXPECT_EQ(field(session.persCards().FindByUID(first), PF_NAME), "改名");
    // The edit dates the card with today's date, as getDateText(0) gives it, and rebuilds its
    // search key from the new name.
    EXPECT_EQ(field(session.persCards().FindByUID(first), PF_MODIFIED_DATE), getDateText(0));
    EXPECT_EQ(field(session.persCards().FindByUID(first), PF_SEARCH_KEY), makeSearchKey("改名"));
    // The edited card still holds the row it had.
    EXPECT_EQ(view(0).model()->numberOfRow(rowOf(0, first)), first);

    // Page rules: the personal commands only on the personal page, the own
    // card's view and modify everywhere.
    ws->setCurrentIndex(1);
    // Recomputed after every page change. Stale enabled states would make these checks
    // meaningless.
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->action(ID_ADD_PERS_CARD)->isEnabled());
    EXPECT_TRUE(frame->action(ID_VIEW_MY_PERS_CARD)->isEnabled());
    EXPECT_TRUE(frame->action(ID_EDIT_MY_PERS_CARD)->isEnabled());
    EXPECT_TRUE(frame->action(ID_ADD_UNIT_CARD)->isEnabled());
    // On the third page even the mark and the star commands are off, yet viewing the own company
    // card stays on.
    ws->setCurrentIndex(2);
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->action(ID_MARK_IMPORTANT)->isEnabled());
    EXPECT_FALSE(frame->action(ID_IMPORTANCE3)->isEnabled());
    EXPECT_TRUE(frame->action(ID_VIEW_MY_UNIT_CARD)->isEnabled());
}

// The search, import and exchange commands follow the page shown as the card
// commands do; a test that stands for the user cannot run one the menu greys.
TEST_F(CardCommandsTest, EveryGroupEnablesItsCommandsOnItsPagesOnly) {
    open();
    // Page, command id, and whether the command should be enabled on that page.
    const struct {
        int page;
        int id;
        bool enabled;
    } cases[] = {
        {0, ID_EXPORT_VCARD, true},       {0, ID_IMPORT_OUTLOOK, true},
        {0, ID_BIRTHDAY_REMINDER, true},  {0, ID_FIND_EMPLOYEES, false},
        {1, ID_EXPORT_CSV, true},         {1, ID_IMPORT_TXT, true},
        {1, ID_FIND_EMPLOYEES, true},     {1, ID_QUICK_LOCATE, true},
        {1, ID_EXPORT_VCARD, false},      {1, ID_IMPORT_OUTLOOK, false},
        {1, ID_BIRTHDAY_REMINDER, false}, {2, ID_EXPORT_CSV, false},
        {2, ID_IMPORT_TXT, false},        {2, ID_QUICK_LOCATE, false},
        {2, ID_MERGE_CARDS, false},       {2, ID_QUICK_SEARCH, true},
    };
    for (const auto& c : cases) {
        ws->setCurrentIndex(c.page);
        frame->UpdateCommandUI();
        EXPECT_EQ(frame->action(c.id)->isEnabled(), c.enabled) << c.id << " on page " << c.page;
    }

    // EXPECT_NONFATAL_FAILURE cannot reach locals or members through `this`, so the frame is
    // handed to it through a function-static pointer.
    static CMainFrame* shown;
    shown = frame.get();
    ws->setCurrentIndex(2);
    const int before = session.persCards().GetCount();
    // triggerAction refuses a disabled command with a non-fatal failure that says is disabled. The
    // card count shows nothing was added anyway.
    EXPECT_NONFATAL_FAILURE(triggerAction(*shown, ID_ADD_PERS_CARD), "is disabled");
    EXPECT_EQ(session.persCards().GetCount(), before);
}

TEST_F(CardCommandsTest, OwnCardIsViewedEverywhereCopiedWithoutItsMarkAndKeptApart) {
    CPersCard own;
    own.SetField(PF_NAME, "我自己");
    // The own card carries this relation text. The copy step checks that the copy loses it and the
    // own card keeps it.
    own.SetField(PF_MY_RELATION, "$#OWN%$");
    session.persCards().SetOwnCard(own);
    open();
    // The view and modify of the own card are enabled on the third page too, so the test starts
    // there.
    ws->setCurrentIndex(2);
    bool okEnabled = true;
    {
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, [&okEnabled](QWidget* s) {
            okEnabled = findByResourceId<QPushButton>(s, IDOK)->isEnabled();
            // The view sheet opens with OK disabled, so the test closes it with reject.
            static_cast<QDialog*>(s)->reject();
        });
        triggerAction(*frame, ID_VIEW_MY_PERS_CARD);
        runModal(script);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_FALSE(okEnabled);

    // Modify my card makes no checks: an empty name is kept.
    {
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, [](QWidget* s) { typeAndOk(s, IDC_PN_NAME, ""); });
        triggerAction(*frame, ID_EDIT_MY_PERS_CARD);
        runModal(script);
    }
    EXPECT_EQ(field(session.persCards().GetOwnCard(), PF_NAME), "");
    // The own card never shows as a row in the personal list, even after its edit.
    EXPECT_EQ(view(0).model()->rowCount(), 0);

    // The copy command is run from the personal page.
    ws->setCurrentIndex(0);
    {
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, [](QWidget* s) { typeAndOk(s, IDC_PN_NAME, "副本"); });
        triggerAction(*frame, ID_COPY_MY_PERS_CARD);
        runModal(script);
    }
    // The copy is the only card in the list. The own card is kept apart from it.
    ASSERT_EQ(session.persCards().GetCount(), 1);
    EXPECT_EQ(field(session.persCards().GetAt(0), PF_MY_RELATION), "");
    EXPECT_EQ(field(session.persCards().GetOwnCard(), PF_MY_RELATION), "$#OWN%$");
}

TEST_F(CardCommandsTest, StarsGoToTheSelectedRowsOnly) {
    const int a = pers({{PF_NAME, "甲"}, {PF_IMPORTANCE, "5"}});
    const int b = pers({{PF_NAME, "乙"}});
    const int c = pers({{PF_NAME, "丙"}, {PF_IMPORTANCE, "1"}});
    open();
    select(0, {a, b});
    // Three stars go to a and b only. c, not selected, keeps its 1.
    triggerAction(*frame, ID_IMPORTANCE3);
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_IMPORTANCE), "3");
    EXPECT_EQ(field(session.persCards().FindByUID(b), PF_IMPORTANCE), "3");
    EXPECT_EQ(field(session.persCards().FindByUID(c), PF_IMPORTANCE), "1");
    // The selection is still a and b. No stars empties their importance.
    triggerAction(*frame, ID_IMPORTANCE_NONE);
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_IMPORTANCE), "");
    // An empty company list says so and changes nothing.
    ws->setCurrentIndex(1);
    ScriptedMessageBoxes boxes;
    // The company page has no cards, so the mark command has no row to act on and only says so.
    triggerAction(*frame, ID_MARK_IMPORTANT);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "请选中单位名片,支持多选.");
}

// The panes under the list show the card as the last command left it: a
// command that changes the card on show shows it again; one that takes its
// row out of the list leaves them showing the card, which has not changed.
TEST_F(CardCommandsTest, DetailPanesFollowEveryCommandThatChangesTheCardOnShow) {
    const int a = pers({{PF_NAME, "甲"}, {PF_COMPANY, "旧单位"}});
    const int b = pers({{PF_NAME, "乙"}});
    unit({{UF_NAME, "旧单位"}});
    unit({{UF_NAME, "新单位"}});
    open();
    CMyExtGridWnd* grid = view(0).grid();
    // A real mouse click on the card's first cell, then the event loop, so the panes react as they
    // do to a user.
    auto click = [&](int number) {
        const QRect cell = grid->visualRect(view(0).model()->index(rowOf(0, number), 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
    };
    // The values the details pane lists for the card it shows.
    auto shown = [&] {
        std::vector<std::string> values;
        // Column 2 of the details grid holds the values. Only these are compared.
        const QAbstractItemModel* m = ws->persInfoPane()->attributeGrid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            values.push_back(fromQString(m->index(r, 2).data().toString()));
        return values;
    };
    auto shows = [&](const char* value) {
        const std::vector<std::string> values = shown();
        return std::find(values.begin(), values.end(), value) != values.end();
    };
    click(a);
    ASSERT_TRUE(shows("甲"));

    {
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, [](QWidget* s) { typeAndOk(s, IDC_PN_NAME, "甲改"); });
        triggerAction(*frame, ID_EDIT_PERS_CARD);
        runModal(script);
    }
    // The streamed text names the command in the failure output.
    EXPECT_TRUE(shows("甲改")) << "修改名片";
    EXPECT_FALSE(shows("甲"));

    {
        ScriptedMessageBoxes boxes;
        // The batch-set questions are answered in order: first Ok, then Yes.
        boxes.answer(msgbox::IdOk);
        boxes.answer(msgbox::IdYes);
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, [](QWidget* s) {
            ModalScript::type(s, IDC_PN_COMPANY, "新单位");
            ModalScript::click(s, IDOK);
        });
        triggerAction(*frame, ID_BATCH_SET_PERS_CARDS);
        runModal(script);
    }
    EXPECT_TRUE(shows("新单位")) << "批量设置";
    EXPECT_FALSE(shows("旧单位"));

    // A command on another card leaves the panes alone.
    select(0, {b});
    {
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, [](QWidget* s) { typeAndOk(s, IDC_PN_NAME, "乙改"); });
        triggerAction(*frame, ID_EDIT_PERS_CARD);
        runModal(script);
    }
    EXPECT_TRUE(shows("甲改"));
    EXPECT_FALSE(shows("乙改"));

    // Deleted, then restored out of the recycle bin: the row leaves the
    // list both times, and the panes no longer show the card.
    select(0, {a});
    // The click makes a the card the panes show before the delete.
    click(a);
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        triggerAction(*frame, ID_DELETE_PERS_CARD);
    }
    ASSERT_EQ(rowOf(0, a), -1);
    EXPECT_TRUE(shown().empty()) << "删除";
    showRecycleBin(0);
    // In the recycle bin, a click shows the deleted card again with its last name.
    click(a);
    ASSERT_TRUE(shows("甲改"));
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        triggerAction(*frame, ID_RESTORE_PERS_CARD);
    }
    // The restored card leaves the bin list, so it has no row and the panes empty again.
    ASSERT_EQ(rowOf(0, a), -1);
    EXPECT_TRUE(shown().empty()) << "还原[回收站]";
}

// After a delete the list holds a current row no one chose. An arrow key
// that cannot move from it chooses it, so the panes never show a card whose
// row is not chosen.
TEST_F(CardCommandsTest, AnArrowKeyOnTheRowLeftAfterADeleteChoosesTheCardItShows) {
    const int a = pers({{PF_NAME, "甲"}});
    const int b = pers({{PF_NAME, "乙"}});
    open();
    CMyExtGridWnd* grid = view(0).grid();
    const QAbstractItemModel* pane = ws->persInfoPane()->attributeGrid()->model();
    select(0, {a});
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        triggerAction(*frame, ID_DELETE_PERS_CARD);
    }
    ASSERT_EQ(rowOf(0, a), -1);
    // The delete left the details pane empty.
    ASSERT_EQ(pane->rowCount(), 0);
    grid->setFocus();
    // The one row left is current and not chosen, as the delete leaves it.
    grid->selectionModel()->setCurrentIndex(view(0).model()->index(rowOf(0, b), 0),
                                            QItemSelectionModel::Clear);
    ASSERT_TRUE(grid->SelectedRows().empty());
    // b is the only and last row, so Down cannot move. The key should still choose the current
    // row.
    QTest::keyClick(grid, Qt::Key_Down);
    // Waits up to 2000 ms, since the panes may fill only after events the key posts.
    QTRY_VERIFY_WITH_TIMEOUT(pane->rowCount() > 0, 2000);
    EXPECT_EQ(grid->SelectedRows(), std::vector<int>{rowOf(0, b)});
}

// Mark, stars, a move that keeps the row and a new communication record
// show in the panes at once, as the card now is.
TEST_F(CardCommandsTest, PanesShowTheChangeOfARowOnlyCommandAtOnce) {
    const int a = pers({{PF_NAME, "甲"}});
    open();
    CMyExtGridWnd* grid = view(0).grid();
    auto click = [&] {
        const QRect cell = grid->visualRect(view(0).model()->index(rowOf(0, a), 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
    };
    auto shows = [&](std::string_view text) {
        const QAbstractItemModel* m = ws->persInfoPane()->attributeGrid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (fromQString(m->index(r, 2).data().toString()).find(text) != std::string::npos)
                return true;
        return false;
    };
    auto records = [&] { return ws->persNetworkPane()->recordGrid()->model()->rowCount(); };
    // The record dialog is replaced by a function that always returns the same record, so the
    // record case opens no dialog.
    commands->askCommRecord = [](const std::string&, QWidget*) {
        return std::optional<CommRecord>(CommRecord{"20240102", "会议", "报价单", ""});
    };
    // Sets folder mode first, so a region move keeps the row and the panes can still show it.
    auto moveToRegion = [&] {
        // A region move while the list shows folders keeps the row.
        ws->persListView()->navigationMode = cardnav::UserFolders;
        moveToFirstProvince();
    };
    // The command's name for failure output, the action, and a check of whether the panes show its
    // effect.
    struct Case {
        const char* command;
        std::function<void()> run;
        std::function<bool()> panesShowTheChange;
    };
    const Case cases[] = {
        {"标记为重点", [&] { triggerAction(*frame, ID_MARK_IMPORTANT); },
         [&] { return shows("重点"); }},
        {"三星级", [&] { triggerAction(*frame, ID_IMPORTANCE3); }, [&] { return shows("3星"); }},
        {"移动到", moveToRegion, [&] { return shows("广东"); }},
        {"新增沟通记录", [&] { triggerAction(*frame, ID_ADD_PERS_COMM_RECORD); },
         [&] { return records() == 1; }},
    };
    // Each case runs on the card as the cases before left it: select and click, confirm the change
    // is not shown yet, run the command, expect the change at once, then click again and expect it
    // still.
    for (const Case& c : cases) {
        select(0, {a});
        click();
        ASSERT_FALSE(c.panesShowTheChange()) << c.command;
        c.run();
        EXPECT_TRUE(c.panesShowTheChange()) << c.command;
        click();
        EXPECT_TRUE(c.panesShowTheChange()) << c.command;
    }
    // The card keeps all three changes: the important mark E, three stars, and the province 广东.
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_STATE), "E");
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_IMPORTANCE), "3");
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_PROVINCE), "广东");
}

// Runs CMoveToDlg on the fixture's settings lists. Most tests here need no frame; the one that
// calls open() does so for the navigation tree.
class MoveToDlgTest : public CardCommandsTest {
protected:
    // Opens the dialog, selects the node at the path and presses OK.
    void choose(CMoveToDlg& dlg, std::initializer_list<const char*> path) {
        // Shown first, so the tree is built before it is searched.
        dlg.show();
        QTreeWidgetItem* item = nullptr;
        for (const char* text : path) {
            int n = item ? item->childCount() : dlg.tree()->topLevelItemCount();
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < n && !next; ++i) {
                QTreeWidgetItem* it = item ? item->child(i) : dlg.tree()->topLevelItem(i);
                if (it->text(0) == toQString(text))
                    next = it;
            }
            // An ASSERT inside this helper ends the helper only. The caller's checks still run on
            // whatever the dialog holds.
            ASSERT_NE(next, nullptr) << text;
            item = next;
        }
        dlg.tree()->setCurrentItem(item);
        // Button id 1 is OK, the one the result fields depend on.
        findByResourceId<QPushButton>(&dlg, 1)->click();
    }
    // The three folder lists per kind, no navigation trees, and the fixture's regions.
    MoveToSources sources() { return {{&persFolders, &unitFolders, &smsFolders}, {}, &regions}; }
};

TEST_F(MoveToDlgTest, ResultsByKindCountAndNames) {
    {
        CMoveToDlg dlg(nullptr, sources());
        dlg.SetMode(1, 2);
        choose(dlg, {"地区分类", "中国", "广东", "广州"});
        // A region gives result kind 2, a count of three levels, and names from the innermost
        // level out: 广州, 广东, 中国.
        EXPECT_EQ(dlg.m_nResultKind, 2);
        EXPECT_EQ(dlg.m_nLevelCount, 3);
        EXPECT_EQ(dlg.m_levelNames, (std::vector<std::string>{"广州", "广东", "中国"}));
        EXPECT_EQ(dlg.windowTitle(), toQString("移动到以下位置:"));
    }
    {
        CMoveToDlg dlg(nullptr, sources());
        dlg.SetMode(1, 2);
        choose(dlg, {"文件夹", "客户", "北京"});
        // A folder gives kind 1, a count of two levels, and the dot-joined path 客户.北京.
        EXPECT_EQ(dlg.m_nResultKind, 1);
        EXPECT_EQ(dlg.m_nLevelCount, 2);
        EXPECT_EQ(dlg.folderPath(), "客户.北京");
    }
    {
        CMoveToDlg dlg(nullptr, sources());
        dlg.SetMode(2, 1);
        choose(dlg, {"文件夹", "(未知?)"});
        EXPECT_EQ(dlg.m_nResultKind, 1);
        // The (未知?) folder counts no levels, and in this mode the OK button is labelled 插  入.
        EXPECT_EQ(dlg.m_nLevelCount, 0);
        EXPECT_EQ(findByResourceId<QPushButton>(&dlg, 1)->text(), toQString("插  入"));
    }
    {
        // SMS folders: no regions, no "(未知?)"; a root leaves OK disabled.
        smsFolders.Add("工作");
        CMoveToDlg dlg(nullptr, sources());
        dlg.SetMode(3, 3);
        dlg.show();
        // Only one root, since SMS folders show no region branch. The folder 工作 is its one child.
        ASSERT_EQ(dlg.tree()->topLevelItemCount(), 1);
        EXPECT_EQ(dlg.tree()->topLevelItem(0)->childCount(), 1);
        dlg.tree()->setCurrentItem(dlg.tree()->topLevelItem(0));
        EXPECT_FALSE(findByResourceId<QPushButton>(&dlg, 1)->isEnabled());
        dlg.tree()->setCurrentItem(dlg.tree()->topLevelItem(0)->child(0));
        EXPECT_TRUE(findByResourceId<QPushButton>(&dlg, 1)->isEnabled());
        // OK alone ends the choice: a double click on the leaf does not.
        QTreeWidgetItem* leaf = dlg.tree()->topLevelItem(0)->child(0);
        QTest::mouseDClick(dlg.tree()->viewport(), Qt::LeftButton, {},
                           dlg.tree()->visualItemRect(leaf).center());
        EXPECT_TRUE(dlg.isVisible());
        // The dialog is still open after the double click: result 0 and no kind set.
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_EQ(dlg.m_nResultKind, 0);
    }
}

// OK follows the selection, and once a folder is chosen one stays chosen: a
// Ctrl+click or Ctrl+Space on it and a click beside the nodes keep it, as
// in a tree of one selected node; the next folder clicked is the one returned.
TEST_F(MoveToDlgTest, OkFollowsTheSelectionWhichNoClickClears) {
    persFolders.Add("供应商");
    CMoveToDlg dlg(nullptr, sources());
    dlg.SetMode(1, 2);
    dlg.show();
    QTreeWidget* tree = dlg.tree();
    auto* ok = findByResourceId<QPushButton>(&dlg, 1);
    // The dialog opens with nothing selected and OK disabled.
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_FALSE(ok->isEnabled());
    QTreeWidgetItem* clients =
        tree->findItems(toQString("客户"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    QTreeWidgetItem* suppliers =
        tree->findItems(toQString("供应商"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_TRUE(clients && suppliers);
    const QPoint at = tree->visualItemRect(clients).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(ok->isEnabled());
    const QList<QTreeWidgetItem*> chosen{clients};
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(tree->selectedItems(), chosen);
    EXPECT_TRUE(ok->isEnabled());
    tree->setFocus();
    // Ctrl+Space is sent to the focused tree and leaves the one selection as it was.
    QTest::keyClick(tree, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(tree->selectedItems(), chosen);
    // Below the last node.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(at.x(), tree->viewport()->height() - 4));
    // A click on empty space below the nodes keeps the last chosen folder.
    EXPECT_EQ(tree->selectedItems(), chosen);
    EXPECT_TRUE(ok->isEnabled());

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(suppliers).center());
    ASSERT_TRUE(ok->isEnabled());
    ok->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The last folder clicked is the path returned.
    EXPECT_EQ(dlg.folderPath(), "供应商");
}

TEST_F(MoveToDlgTest, AFolderJustMadeInTheNavigationPaneIsOffered) {
    open();
    QTreeWidget* nav = cardnav::userFolderTree(*ws, 0);
    // Both chains are one item each and are made at the top level of the navigation tree. 新建 is in
    // no settings list.
    chooseInTree(nav, {"[未知?]"});
    chooseInTree(nav, {"新建"});
    CMoveToDlg dlg(nullptr,
                   {{&persFolders, &unitFolders, &smsFolders}, {nav, nullptr, nullptr}, &regions});
    dlg.SetMode(1, 2);
    choose(dlg, {"文件夹", "新建"});
    EXPECT_EQ(dlg.folderPath(), "新建");
}

TEST_F(CardCommandsTest, MoveToARegionEmptiesTheLevelsBelowIt) {
    const int a =
        pers({{PF_NAME, "甲"}, {PF_COUNTRY, "中国"}, {PF_PROVINCE, "湖南"}, {PF_CITY, "长沙"}});
    const int b = pers({{PF_NAME, "乙"}, {PF_FOLDER, "旧"}});
    const int c = pers({{PF_NAME, "丙"}});
    open();
    ws->persListView()->navigationMode = cardnav::UserFolders;
    select(0, {a, b});
    // Kind 2 is a region, with names innermost first as the dialog returns them. The move to 中国
    // then 广东 takes a out of 湖南 and empties its city 长沙.
    commands->moveSelected(0, 2, {"广东", "中国"});
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_COUNTRY), "中国");
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_PROVINCE), "广东");
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_CITY), "");
    // A region move while the list shows folders keeps the rows.
    EXPECT_EQ(view(0).model()->rowCount(), 3);

    // A folder move while the list shows folders takes them out.
    select(0, {b, c});
    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(CMoveToDlg::kDialogId, [](QWidget* d) {
        auto* tree = findByResourceId<QTreeWidget>(d, CMoveToDlg::kTreeId);
        // Path by position, 文件夹 then 客户 then 北京, under the first top-level item, the one the
        // folder test above reaches by name.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
        ModalScript::click(d, 1);
    });
    triggerAction(*frame, ID_MOVE_PERS_CARDS);
    runModal(script);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(script.unexpected().empty());
    EXPECT_EQ(field(session.persCards().FindByUID(b), PF_FOLDER), "客户.北京");
    EXPECT_EQ(field(session.persCards().FindByUID(c), PF_FOLDER), "客户.北京");
    // b and c leave the list shown, so only a's row remains.
    EXPECT_EQ(view(0).model()->rowCount(), 1);
    EXPECT_EQ(view(0).grid()->CornerText(), "(1)");
}

// A move to 中国.广东 keeps the city of a card already in 广东 and empties the
// city of a card coming from another province.
TEST_F(CardCommandsTest, MoveToARegionKeepsTheLowerLevelsOfACardStayingInIt) {
    // Each row gives a card's country, province and city before the move, and the city expected
    // after it.
    const struct {
        const char* country;
        const char* province;
        const char* city;
        const char* cityAfter;
    } cases[] = {
        {"中国", "广东", "广州", "广州"},
        {"中国", "湖南", "长沙", ""},
        {"", "", "", ""},
    };
    std::vector<int> numbers;
    for (const auto& c : cases)
        numbers.push_back(pers({{PF_NAME, "甲"},
                                {PF_COUNTRY, c.country},
                                {PF_PROVINCE, c.province},
                                {PF_CITY, c.city}}));
    open();
    // All three cards move together in one command.
    select(0, {numbers[0], numbers[1], numbers[2]});
    moveToFirstProvince();
    for (size_t i = 0; i < numbers.size(); ++i) {
        const CPersCard* card = session.persCards().FindByUID(numbers[i]);
        SCOPED_TRACE(cases[i].city);
        EXPECT_EQ(field(card, PF_COUNTRY), "中国");
        EXPECT_EQ(field(card, PF_PROVINCE), "广东");
        EXPECT_EQ(field(card, PF_CITY), cases[i].cityAfter);
    }
}

// A delete works through thousands of selected cards in one go: no progress
// window comes up over the frame meanwhile.
TEST_F(CardCommandsTest, CommandsOnThousandsOfCardsOpenNoProgressWindow) {
    // 2500 cards, all marked and so all listed once open() runs.
    for (int i = 0; i < 2500; ++i)
        pers({{PF_NAME, "名片" + std::to_string(i)}});
    open();
    // Counts ChildAdded events on any QProgressDialog. Filtering at the application level sees
    // every object's events.
    struct Watch : QObject {
        int progressChildren = 0;
        // A progress window gets its bar and label as it is built.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::ChildAdded && qobject_cast<QProgressDialog*>(o))
                ++progressChildren;
            // Returning false lets every event go on as usual.
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    triggerAction(*frame, ID_SELECT_ALL);
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        triggerAction(*frame, ID_DELETE_PERS_CARD);
    }
    // Removed before `watch` leaves scope, and before the checks.
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(view(0).model()->rowCount(), 0);
    // The last card too got its D, so the delete reached every selected row.
    EXPECT_EQ(field(session.persCards().GetAt(2499), PF_STATE), "D");
    EXPECT_EQ(watch.progressChildren, 0);
}

TEST_F(CardCommandsTest, MailToTwoCardsWithThreeAddresses) {
    // Card a has two addresses separated by a semicolon, card b one, and the third card none. The
    // third counts neither as a card nor as an address, which gives 2 cards and 3 addresses.
    const int a = pers({{PF_NAME, "张 三"},
                        {PF_ALIAS, "老张"},
                        {PF_EMAIL, "a@x.cn;b@x.cn"},
                        {PF_COMPANY, "甲&乙"}});
    const int b = pers({{PF_NAME, "李四"}, {PF_HONORIFIC, "李总"}, {PF_EMAIL, "c@y.cn"}});
    const int none = pers({{PF_NAME, "无邮件"}});
    open();
    select(0, {a, b, none});
    QUrl opened;
    // The opener records the URL instead of opening anything, and reports success.
    shellopen::setOpener([&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    ScriptedMessageBoxes boxes;
    triggerAction(*frame, ID_MAIL_PERS_CARDS);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "发送邮件的个人名片=2,邮件地址=3.");
    EXPECT_EQ(opened.scheme(), "mailto");
    // Each card's first address becomes a recipient, joined by a semicolon. a's second address
    // goes to cc.
    EXPECT_EQ(opened.path(), "a@x.cn;c@y.cn");
    QUrlQuery query(opened);
    EXPECT_EQ(query.queryItemValue("cc", QUrl::FullyDecoded), "b@x.cn");
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), toQString("to:张 三,李四"));
    QString body = query.queryItemValue("body", QUrl::FullyDecoded);
    // In the first line of the body, b stands by its honorific 李总. The alias and company lists
    // each hold an empty entry for b after a's.
    EXPECT_TRUE(body.startsWith(toQString("张 三,李总(老张,),您好(甲&乙,)\r\n\r\n")))
        << body.toStdString();
    // Only cc, subject and body beside the recipients; blanks and "&" travel encoded.
    EXPECT_EQ(query.queryItems().size(), 3);
    EXPECT_FALSE(opened.toEncoded().contains(' '));

    // A failed start is told.
    shellopen::setOpener([](const QUrl&) { return false; });
    ScriptedMessageBoxes failing;
    triggerAction(*frame, ID_MAIL_PERS_CARDS);
    ASSERT_EQ(failing.calls().size(), 2u);
    EXPECT_EQ(failing.calls()[1].icon, msgbox::Icon::Warning);
}

TEST_F(CardCommandsTest, CompanyMailBodyKeepsItsTwoForms) {
    // Here the two addresses are separated by a blank, and the second still goes to cc.
    const int a = unit(
        {{UF_NAME, "甲"}, {UF_EMAIL, "a@x.cn b@x.cn"}, {UF_DEPARTMENT, "部"}, {UF_POSITION, "职"}});
    const int b = unit({{UF_NAME, "乙"}, {UF_CONTACT, "联系人"}, {UF_EMAIL, "c@x.cn"}});
    open();
    ws->setCurrentIndex(1);
    select(1, {a, b});
    CardMail withCc = commands->buildMail(1);
    EXPECT_EQ(withCc.cc, std::vector<std::string>{"b@x.cn"});
    // The greeting line, up to the first CRLF, for two cards.
    EXPECT_EQ(withCc.body.substr(0, withCc.body.find("\r\n")), "甲,联系人(部门:部,,职务职,),您好");
    select(1, {b});
    CardMail noCc = commands->buildMail(1);
    // The single-card form of the greeting line.
    EXPECT_EQ(noCc.body.substr(0, noCc.body.find("\r\n")), "联系人(部门:,职务:),您好");
}

TEST(ShellOpenTest, WebAddressesOpenOnlyAsHttp) {
    // Only http and https come through. The scheme and host come back lower case, a bare host gets
    // http, and an address followed by extra words comes back empty, as does empty input.
    const std::pair<const char*, const char*> cases[] = {
        {"www.acme.cn", "http://www.acme.cn"},
        {"https://acme.cn/a?b=1", "https://acme.cn/a?b=1"},
        {"HTTP://Acme.cn", "http://acme.cn"},
        {"acme.cn:8080/x", "http://acme.cn:8080/x"},
        {"ftp://acme.cn", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"mailto:a@b.cn", ""},
        {"www.acme.cn --new-window", ""},
        {"", ""},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(shellopen::webUrl(in).toString(), QString::fromLatin1(out)) << in;
}

// An http or https address opens whatever its path holds: each character
// a strict parse refuses goes percent-encoded, as a browser sends it, and a
// "\" of the path is a "/", as a browser reads it. Nothing after the host
// changes the scheme or the host; a bad host, port or scheme is refused.
TEST(ShellOpenTest, CharactersAStrictParseRefusesArePercentEncoded) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://x.cn/a|b", "http://x.cn/a%7Cb"},
        {"http://x.cn/a^b", "http://x.cn/a%5Eb"},
        {"http://x.cn/{a}", "http://x.cn/%7Ba%7D"},
        {"http://x.cn/a\\b?c\\d", "http://x.cn/a/b?c%5Cd"},
        {"http://x.cn/\"a\"<b>", "http://x.cn/%22a%22%3Cb%3E"},
        {"http://x.cn/a`b", "http://x.cn/a%60b"},
        {"http://x.cn/?q=100%", "http://x.cn/?q=100%25"},
        {"http://x.cn/%41%zz", "http://x.cn/A%25zz"}, // an escape of a letter reads as it
        {"https://x.cn/a b#c#d", "https://x.cn/a%20b#c%23d"},
        {"x.cn/中文|", "http://x.cn/%E4%B8%AD%E6%96%87%7C"},
        {"x.cn:8080/a|b", "http://x.cn:8080/a%7Cb"},
        {"http://evil.cn\\@good.cn/", "http://evil.cn/@good.cn/"},
        {"http://good.cn#@evil.cn", "http://good.cn#@evil.cn"},
        {"http://good.cn?@evil.cn/", "http://good.cn?@evil.cn/"},
        {"http://a|b.cn/x", ""},
        {"http://x.cn:8|0/", ""},
        {"http://x.cn a/", ""},
        {"ftp://x.cn/a|b", ""},
        {"javascript://x.cn/%0Aalert(1)", ""},
        {"http://x.cn/a\tb", ""},
    };
    // FullyEncoded shows the percent escapes the URL carries.
    for (auto [in, out] : cases)
        EXPECT_EQ(shellopen::webUrl(in).toString(QUrl::FullyEncoded), QString::fromLatin1(out))
            << in;
}

TEST_F(CardCommandsTest, WebsiteOpensAnAddressWhosePathAStrictParseRefuses) {
    // Two addresses separated by a blank, each with a character a strict parse refuses.
    const int a = pers({{PF_NAME, "甲"}, {PF_WEBSITE, "http://x.cn/a|b http://x.cn/?q=100%"}});
    open();
    RecordedOpens opens;
    ScriptedMessageBoxes boxes;
    select(0, {a});
    triggerAction(*frame, ID_OPEN_PERS_CARD_WEBSITE);
    // The streamed text is built only when the check fails, and then at least one call exists.
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text;
    ASSERT_EQ(opens.urls.size(), 2u);
    EXPECT_EQ(opens.urls[0].toString(QUrl::FullyEncoded), "http://x.cn/a%7Cb");
    EXPECT_EQ(opens.urls[1].toString(QUrl::FullyEncoded), "http://x.cn/?q=100%25");
}

TEST_F(CardCommandsTest, WebsiteOpensEveryAddressAndTellsAFailure) {
    // Three addresses separated by blanks. The two without a scheme gain http.
    const int a = pers({{PF_NAME, "甲"}, {PF_WEBSITE, "www.a.cn b.cn https://c.cn"}});
    const int b = pers({{PF_NAME, "乙"}, {PF_WEBSITE, "file:///etc/passwd"}});
    const int c = pers({{PF_NAME, "丙"}});
    open();
    std::vector<QString> opened;
    shellopen::setOpener([&opened](const QUrl& url) {
        opened.push_back(url.toString());
        return true;
    });
    select(0, {a});
    triggerAction(*frame, ID_OPEN_PERS_CARD_WEBSITE);
    EXPECT_EQ(opened, (std::vector<QString>{"http://www.a.cn", "http://b.cn", "https://c.cn"}));
    ScriptedMessageBoxes boxes;
    select(0, {b});
    triggerAction(*frame, ID_OPEN_PERS_CARD_WEBSITE);
    select(0, {c});
    triggerAction(*frame, ID_OPEN_PERS_CARD_WEBSITE);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::Warning);
    // The file address is refused with a warning, and the card without an address gets its own
    // message.
    EXPECT_EQ(boxes.calls()[1].text, "选中的个人名片没有网址,请补充或重新选择.");
    // Neither refusal opened anything beyond a's three addresses.
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(CardCommandsTest, ACommunicationRecordIsRefusedOnlyWhenTheSameRecordIsThere) {
    std::string existing;
    // The existing record is packed from its four fields, then joined as a record list, the form
    // the card's field holds.
    formatValueFields(existing, {"20240101", "电话", "报价单", "第二版"});
    CValueList list;
    list.Add(existing);
    std::string field;
    list.Join(kListRecords, field);
    EXPECT_TRUE(hasCommRecord(field, {"20240101", "电话", "报价单", "第二版"}));
    // A substring of the stored text is another record.
    EXPECT_FALSE(hasCommRecord(field, {"20240101", "电话", "报价", ""}));
    EXPECT_FALSE(hasCommRecord(field, {"20240101", "电话", "报价单", "第二"}));

    const int p = pers({{PF_NAME, "甲"}, {PF_CONTACT_RECORDS, field}});
    open();
    CommRecord next{"20240102", "会议", "报价单", ""};
    // The caption is checked too. Every call returns the same record, so the second add repeats
    // the first.
    commands->askCommRecord = [&next](const std::string& caption, QWidget*) {
        EXPECT_EQ(caption, "新增[沟通记录]");
        return std::optional<CommRecord>(next);
    };
    select(0, {p});
    triggerAction(*frame, ID_ADD_PERS_COMM_RECORD);
    CValueList after;
    after.Parse(kListRecords, session.persCards().FindByUID(p)->GetField(PF_CONTACT_RECORDS));
    // The stored record plus the new one.
    EXPECT_EQ(after.GetCount(), 2);
    ScriptedMessageBoxes boxes;
    triggerAction(*frame, ID_ADD_PERS_COMM_RECORD);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "该沟通记录已经存在,不能重复增加!");
}

// One more communication record that makes a card too large for the store
// says nothing and keeps the card whole, the new record with it: the write
// that meets the card cuts it and names it, as it does with any card.
TEST_F(CardCommandsTest, ACommRecordThatOutgrowsTheStoreKeepsTheCardWhole) {
    // The types the record dialog offers.
    session.settingsStore().list(VL::MsgType).items = {"电话", "会议"};
    for (const int page : {0, 1}) {
        SCOPED_TRACE(page);
        // The frame is rebuilt for each page, after the lists are reset, so it shows only this
        // round's card.
        frame.reset();
        session.persCards().RemoveAll();
        session.unitCards().RemoveAll();
        std::string notes;
        const int number = addCardAtStoreLimit(page, notes);
        open();
        ws->setCurrentIndex(page);
        select(page, {number});
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CCommRecordDlg::kDialogId, [](QWidget* d) {
            ModalScript::type(d, CCommRecordDlg::kSubjectId, "报价单");
            ModalScript::click(d, IDOK);
        });
        triggerAction(*frame, page == 0 ? ID_ADD_PERS_COMM_RECORD : ID_ADD_UNIT_COMM_RECORD);
        runModal(script);
        ASSERT_TRUE(script.finished());
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text;
        std::string kept, records;
        bool fits = true;
        if (page == 0) {
            const CPersCard* card = session.persCards().FindByUID(number);
            kept = field(card, PF_NOTES);
            records = field(card, PF_CONTACT_RECORDS);
            fits = card->FitsInStore();
        } else {
            const CUnitCard* card = session.unitCards().FindByUID(number);
            kept = field(card, UF_NOTES);
            records = field(card, UF_CONTACT_RECORDS);
            fits = card->FitsInStore();
        }
        // The padded notes are compared whole. On failure the byte counts say how much was lost.
        EXPECT_TRUE(kept == notes) << kept.size() << " of " << notes.size() << " bytes kept";
        EXPECT_NE(records.find("报价单"), std::string::npos) << records;
        // The card is now past the limit, and it is kept as it is.
        EXPECT_FALSE(fits);
    }
}

// The sheet commands show the sheet and their own questions only. A card the
// sheet made too large for the store keeps every byte the user gave until
// the write that meets it cuts and names it, as a write does with any card.
TEST_F(CardCommandsTest, SheetCommandsKeepACardTooLargeForTheStoreWhole) {
    // Per command: its page, its sheet, the name control to type into, whether the own card is
    // edited, and the one question the command itself asks.
    const struct Case {
        int command;
        int page;
        int sheet;
        int nameControl;
        bool own;
        const char* question; // the command's own, answered No
    } cases[] = {
        {ID_EDIT_PERS_CARD, 0, IDD_PERS_EDIT_SHEET, IDC_PN_NAME, false, nullptr},
        {ID_ADD_PERS_CARD_COPY, 0, IDD_PERS_EDIT_SHEET, IDC_PN_NAME, false, nullptr},
        {ID_EDIT_MY_PERS_CARD, 0, IDD_PERS_EDIT_SHEET, IDC_PN_NAME, true, nullptr},
        {ID_EDIT_UNIT_CARD, 1, IDD_UNIT_EDIT_SHEET, IDC_UN_NAME, false,
         "该单位名片名称已改变([甲]-->[甲乙丙丁]),需要修改对应个人名片的单位名称吗?(Y/N)"},
    };
    const std::string longer = "甲乙丙丁";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        frame.reset();
        session.persCards().RemoveAll();
        session.unitCards().RemoveAll();
        std::string notes;
        const int model = addCardAtStoreLimit(c.page, notes, c.own);
        open();
        ws->setCurrentIndex(c.page);
        // The own card case has number 0 and needs no selected row.
        if (model)
            select(c.page, {model});
        ScriptedMessageBoxes boxes;
        // No to every question, so the rename on the company page changes no personal cards.
        boxes.answer(msgbox::IdNo);
        ModalScript script;
        script.on(c.sheet, [&](QWidget* s) { typeAndOk(s, c.nameControl, longer.c_str()); });
        triggerAction(*frame, c.command);
        runModal(script);
        ASSERT_TRUE(script.finished());
        std::vector<std::string> told;
        for (const auto& call : boxes.calls())
            told.push_back(call.text);
        EXPECT_EQ(told,
                  c.question ? std::vector<std::string>{c.question} : std::vector<std::string>{});
        std::string name, kept;
        bool fits = true;
        if (c.page == 0) {
            // A copy appends its card, so the last card in the list is the one the sheet wrote.
            const CPersCard* card =
                c.own ? session.persCards().GetOwnCard()
                      : session.persCards().GetAt(session.persCards().GetCount() - 1);
            name = field(card, PF_NAME);
            kept = field(card, PF_NOTES);
            fits = card->FitsInStore();
        } else {
            const CUnitCard* card = session.unitCards().FindByUID(model);
            name = field(card, UF_NAME);
            kept = field(card, UF_NOTES);
            fits = card->FitsInStore();
        }
        // The longer name makes the card larger still, yet the name is stored whole.
        EXPECT_EQ(name, longer);
        EXPECT_TRUE(kept == notes) << kept.size() << " of " << notes.size() << " bytes kept";
        EXPECT_FALSE(fits);
    }
}

// 改 and 确定 without a change, every page opened: the fields come back as
// the store held them, byte for byte, whatever bytes a store, an import or a
// settings file brought: a GB18030 four-byte form (of U+1F600), the
// user-defined areas, a pair GB18030 adds, stray bytes, the pair naming
// nothing, the euro byte.
TEST_F(CardCommandsTest, AnEditWithoutAChangeKeepsEveryFieldsBytes) {
    // The company field equals the company card's name, so no offer to add a company comes up.
    const Fields personal = {
        {PF_NAME, "\x94\x39\xFC\x36smile"},
        {PF_COMPANY, "\x94\x39\xFC\x36\xAA\xA1"}, // the company card's name
        {PF_DEPARTMENT, "a\x81/b\xFF"},
        {PF_POSITION, "\xA2\xE3x"},
        {PF_CARD_ADDRESS, "\x80\x81\x30\x81\x30\xA1\x40"},
        {PF_ALIAS, "\xD6\xD0\xB0"},
        {PF_TITLE, "\xAA\xA1\xFE\x56\xB9\xAB\xCB\xBE"},
        {PF_NOTES, "\x94\x39\xFC\x36\r\n\xFE\xFE\x81"},
    };
    const Fields company = {
        {UF_NAME, "\x94\x39\xFC\x36\xAA\xA1"},
        {UF_ADDRESS, "x\x81"},
        {UF_NOTES, "\xA8\xBF\xFF"},
    };
    const int p = pers(personal);
    const int u = unit(company);
    open();
    // Makes every tab current and lets events run, so each page loads its fields before OK writes
    // them back.
    const auto everyPageThenOk = [](QWidget* s) {
        auto* sheet = static_cast<CCardEditSheet*>(s);
        for (int i = 0; i < sheet->tabs()->count(); ++i) {
            sheet->tabs()->setCurrentIndex(i);
            QApplication::processEvents();
        }
        ModalScript::click(s, IDOK);
    };
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        ws->setCurrentIndex(page);
        select(page, {page == 0 ? p : u});
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(page == 0 ? IDD_PERS_EDIT_SHEET : IDD_UNIT_EDIT_SHEET, everyPageThenOk);
        triggerAction(*frame, page == 0 ? ID_EDIT_PERS_CARD : ID_EDIT_UNIT_CARD);
        runModal(script);
        ASSERT_TRUE(script.finished());
        // Any message box at all fails the test, with its text.
        for (const auto& call : boxes.calls())
            ADD_FAILURE() << call.text;
    }
    // The stored fields are compared to the seeded ones as whole byte strings.
    for (const auto& [f, v] : personal)
        EXPECT_EQ(field(session.persCards().FindByUID(p), f), v) << f;
    for (const auto& [f, v] : company)
        EXPECT_EQ(field(session.unitCards().FindByUID(u), f), v) << f;
}

TEST_F(CardCommandsTest, BatchSetWritesOnlyFilledFieldsEvenAfterThePrivacyPageOpened) {
    const int a = pers({{PF_NAME, "甲"}, {PF_COUNTRY, "美国"}, {PF_FOLDER, "旧"}, {PF_STATE, "E"}});
    const int b = pers({{PF_NAME, "乙"}, {PF_WEBSITE, "old.cn"}});
    open();
    select(0, {a, b});
    ScriptedMessageBoxes boxes;
    // The questions are answered in order: first Ok, then Yes.
    boxes.answer(msgbox::IdOk);
    boxes.answer(msgbox::IdYes);
    ModalScript script;
    script.on(IDD_PERS_EDIT_SHEET, [](QWidget* s) {
        auto* sheet = static_cast<CPersEditSheet*>(s);
        // The user looks at the privacy page and fills nothing there.
        sheet->tabs()->setCurrentWidget(sheet->pageByCaption("生活隐私"));
        // The sheet returns to the first page, where the two fields are typed.
        sheet->tabs()->setCurrentIndex(0);
        ModalScript::type(s, IDC_PN_COMPANY, "新单位");
        ModalScript::type(s, IDC_PN_WEBSITE, "www.new.cn");
        ModalScript::click(s, IDOK);
    });
    triggerAction(*frame, ID_BATCH_SET_PERS_CARDS);
    runModal(script);
    ASSERT_TRUE(script.finished());
    for (int n : {a, b}) {
        const CPersCard* c = session.persCards().FindByUID(n);
        EXPECT_EQ(field(c, PF_COMPANY), "新单位");
        EXPECT_EQ(field(c, PF_WEBSITE), "www.new.cn");
        // Each card is dated, by the eight-character date.
        EXPECT_EQ(field(c, PF_MODIFIED_DATE).size(), 8u);
    }
    // Fields left empty in the sheet are not written: country, name, folder and state stay.
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_COUNTRY), "美国");
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_NAME), "甲");
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_FOLDER), "旧");
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_STATE), "E");
    // b had no country and the sheet wrote none.
    EXPECT_EQ(field(session.persCards().FindByUID(b), PF_COUNTRY), "");
}

// Batch set dates every card with the template's modification date, the
// one the sheet gave it, not the clock's date when the rows are written.
TEST_F(CardCommandsTest, BatchSetWritesTheTemplatesModificationDate) {
    const int a = pers({{PF_NAME, "甲"}, {PF_MODIFIED_DATE, "20190101"}});
    const int u = unit({{UF_NAME, "东方"}, {UF_MODIFIED_DATE, "20190101"}});
    open();
    select(0, {a});
    CPersCard persTemplate;
    persTemplate.SetField(PF_INDUSTRY, "机械");
    persTemplate.SetField(PF_MODIFIED_DATE, "20200315");
    // Called directly, without a sheet. The template's own modification date is the one the card
    // takes.
    commands->batchSetSelected(persTemplate);
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_INDUSTRY), "机械");
    EXPECT_EQ(field(session.persCards().FindByUID(a), PF_MODIFIED_DATE), "20200315");

    ws->setCurrentIndex(1);
    select(1, {u});
    CUnitCard unitTemplate;
    unitTemplate.SetField(UF_INDUSTRY, "机械");
    unitTemplate.SetField(UF_MODIFIED_DATE, "20200315");
    commands->batchSetSelected(unitTemplate);
    EXPECT_EQ(field(session.unitCards().FindByUID(u), UF_INDUSTRY), "机械");
    EXPECT_EQ(field(session.unitCards().FindByUID(u), UF_MODIFIED_DATE), "20200315");
}

TEST_F(CardCommandsTest, BatchSetReachesAThousandScatteredRowsOfAHundredThousandCards) {
    CPersCard card;
    for (int i = 0; i < 100000; ++i) {
        card.SetField(PF_NAME, "名片" + std::to_string(i));
        // The same card object is reused with a new name each time. The list stores each one under
        // its own number.
        session.persCards().Add(card, -1);
    }
    for (int i = 0; i < session.persCards().GetCount(); ++i)
        session.persCards().GetAt(i)->SetMark(1);
    open();
    CCardListView& v = view(0);
    // Every hundredth row: a thousand scattered rows.
    QItemSelection sel;
    for (int r = 0; r < 100000; r += 100)
        sel.select(v.model()->index(r, 0), v.model()->index(r, v.model()->columnCount() - 1));
    v.grid()->selectionModel()->select(sel, QItemSelectionModel::Select);
    CPersCard scratch;
    scratch.SetField(PF_INDUSTRY, "机械");
    // How long it takes is measured by card_commands_bench; here, that the
    // scattered selection is what changes.
    commands->batchSetSelected(scratch);
    int changed = 0;
    for (int i = 0; i < session.persCards().GetCount(); ++i)
        changed += session.persCards().GetAt(i)->GetField(PF_INDUSTRY) == "机械";
    EXPECT_EQ(changed, 1000);
    // Row 100 is selected and row 101 is not. Numbers are read through the model, since rows need
    // not follow the adding order.
    EXPECT_EQ(field(session.persCards().FindByUID(v.model()->numberOfRow(100)), PF_INDUSTRY),
              "机械");
    EXPECT_EQ(field(session.persCards().FindByUID(v.model()->numberOfRow(101)), PF_INDUSTRY), "");
}

TEST_F(CardCommandsTest, FindOwningCompaniesMarksTheLastSearch) {
    // p1's company 东方机械 contains the company name 东方. p2's other title 远华 is contained in
    // 远华科技有限公司. Both count as owning companies.
    const int p1 = pers({{PF_NAME, "甲"}, {PF_COMPANY, "东方机械"}});
    const int p2 = pers({{PF_NAME, "乙"}, {PF_OTHER_TITLES, "远华"}});
    const int east = unit({{UF_NAME, "东方"}});
    const int far = unit({{UF_NAME, "远华科技有限公司"}});
    // A deleted company with the search letter S. Afterwards it keeps only D, so a deleted card
    // never stays marked as found.
    const int gone = unit({{UF_NAME, "东方"}, {UF_STATE, "DS"}});
    // Marked by an earlier search. Its S is cleared, so only this search's cards carry it.
    const int other = unit({{UF_NAME, "无关"}, {UF_STATE, "S"}});
    open();
    select(0, {p1, p2});
    triggerAction(*frame, ID_FIND_PERS_CARD_UNITS);
    // The command moves to the company page.
    EXPECT_EQ(ws->currentIndex(), 1);
    EXPECT_EQ(field(session.unitCards().FindByUID(east), UF_STATE), "S");
    EXPECT_EQ(field(session.unitCards().FindByUID(far), UF_STATE), "S");
    EXPECT_EQ(field(session.unitCards().FindByUID(gone), UF_STATE), "D");
    EXPECT_EQ(field(session.unitCards().FindByUID(other), UF_STATE), "");
    // The list shows the two companies found.
    EXPECT_EQ(view(1).model()->rowCount(), 2);
    EXPECT_EQ(cardnav::systemFolderTree(*ws, 1)->currentItem()->text(0),
              toQString(cardnav::kLastSearchItem));
}

TEST_F(CardCommandsTest, SeveralOwningCompaniesOpenInTheSelectionSheetToBrowse) {
    unit({{UF_NAME, "远华科技"}});
    // The second company is named by its alias, 远华. Together with the first, the person's company
    // matches two cards.
    unit({{UF_NAME, "远华贸易"}, {UF_ALIAS, "远华"}});
    const int p = pers({{PF_NAME, "甲"}, {PF_COMPANY, "远华"}});
    open();
    select(0, {p});
    int mode = -1;
    int rows = -1;
    QString title;
    {
        ModalScript script;
        script.on(CCardImportSheet::kDialogId, [&](QWidget* s) {
            auto* sheet = static_cast<CCardImportSheet*>(s);
            mode = sheet->GetMode();
            rows = sheet->unitPage().list()->GetRowCount();
            title = sheet->windowTitle();
            // The sheet is only read, then closed with reject.
            sheet->reject();
        });
        triggerAction(*frame, 32912);
        runModal(script);
    }
    EXPECT_EQ(mode, 20);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(title, toQString("查看所属单位名片:"));
    // No company card was added or removed by browsing.
    EXPECT_EQ(session.unitCards().GetCount(), 2); // the sheet browsed copies
}

TEST_F(CardCommandsTest, ViewOwningCompanyByOtherTitles) {
    // The person's other title matches the company's short name, which is enough to find it.
    unit({{UF_NAME, "远华科技"}, {UF_SHORT_NAME, "远华"}});
    const int p = pers({{PF_NAME, "甲"}, {PF_OTHER_TITLES, "远华"}});
    const int q = pers({{PF_NAME, "乙"}, {PF_COMPANY, "无此单位"}});
    open();
    select(0, {p});
    QString shown;
    {
        ModalScript script;
        script.on(IDD_UNIT_EDIT_SHEET, [&shown](QWidget* s) {
            // Title and name are joined with | so one comparison checks both.
            shown = s->windowTitle() + "|" + ModalScript::text(s, IDC_UN_NAME);
            static_cast<QDialog*>(s)->reject();
        });
        triggerAction(*frame, ID_VIEW_PERS_CARD_UNIT);
        runModal(script);
    }
    EXPECT_EQ(shown, toQString("查看所属单位名片:|远华科技"));
    select(0, {q});
    ScriptedMessageBoxes boxes;
    triggerAction(*frame, ID_VIEW_PERS_CARD_UNIT);
    ASSERT_EQ(boxes.calls().size(), 1u);
    // The second person's company names no company card.
    EXPECT_EQ(boxes.calls()[0].text, "在单位名片库中没有找到当前个人名片的所属单位.");
}

} // namespace
