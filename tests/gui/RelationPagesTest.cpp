// The 我的人脉 and 他的人脉 pages of the personal sheet and the relation entry
// dialog, driven through their controls.
#include "ModalScript.h"
#include "app/CardStoreSession.h"
#include "data/CardList.h"
#include "data/RecordFields.h"
#include "edit/CardImportSheet.h"
#include "edit/EditResource.h"
#include "edit/MultiSelectDlg.h"
#include "edit/PersEditRelationDlg.h"
#include "edit/PersEditRelationItsDlg.h"
#include "edit/PersEditSheet.h"
#include "edit/RelationInputDlg.h"
#include "edit/UnitEditSheet.h"
#include "lists/GfxHeaderCtrl.h"
#include "lists/GfxListCtrl.h"
#include "lists/GfxListIds.h"
#include "lists/OwnerDrawMenu.h"
#include "lists/ReportListCtrl.h"
#include "lists/TipListBox.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"
#include "tests/support/Deadline.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using Row = std::array<std::string, 5>; // name, type, relation, note, UID

// Fixture for the relation page and dialog tests. It owns a card store session and a picker that
// points at that session's person and unit lists, so cards added through pers() and unit() are the
// ones the import sheet offers. Its helpers add cards, open a page of a sheet, read the circle
// list and select rows or cards. Each test gets a fresh fixture, so cards, settings and picker
// hooks set in one test never reach another.
class RelationPagesTest : public ::testing::Test {
protected:
    // The entry dialog's 选单位, then the company card picked in the picker.
    void pickUnitCard(ModalScript& script, int number) {
        // First handler: clicking the entry dialog's pick-unit button opens the import sheet. The
        // caller adds its own entry-dialog handler afterwards for what it checks once the pick is
        // made, as both tests that use this helper do.
        script.on(CRelationInputDlg::kDialogId,
                  [](QWidget* d) { ModalScript::click(d, CRelationInputDlg::kPickUnitId); });
        // number is a value returned by unit(); selectCards matches it against each row's item
        // data on the unit page before OK is pressed.
        script.on(CCardImportSheet::kDialogId, [number](QWidget* d) {
            auto* pick = static_cast<CCardImportSheet*>(d);
            selectCards(pick->unitPage(), {number});
            pick->okButton()->click();
        });
    }
    // Fills the setting lists the pages and dialogs read. The own-relation list is what the
    // multi-select dialog offers for 我的关系. The other-relation and unit-relation lists each hold
    // two entries, which is the relation box's count before a pick. After a company is picked the
    // relation box starts with 任职, the unit list's first entry. The school list feeds the
    // completion test, where typing 清 must complete to 清华大学.
    void SetUp() override {
        CSettingsStore& s = m_session.settingsStore();
        s.list(VL::Relation2Own).items = {"客户", "朋友"};
        s.list(VL::Relation2Other).items = {"同事", "同学"};
        s.list(VL::Relation2Unit).items = {"任职", "客户"};
        s.list(VL::EducationInstitute).items = {"北京大学", "清华大学"};
        // Only the first custom person category gets a name, so the test of the category labels
        // expects the second and third labels to be empty.
        s.settings.PersMyClass[0] = "专家";
        // Sheets and dialogs reach these lists only through the picker, and only when it is passed
        // to them with SetCardPicker or to the dialog's constructor.
        m_picker.pers = &m_session.persCards();
        m_picker.unit = &m_session.unitCards();
    }
    // Every sheet and dialog is built from this context, so it sees the settings filled in SetUp
    // and any changes a test makes to them.
    EditContext context() const { return m_session.editContext(); }
    // Adds a person card and returns Add's result. Tests pass that value to selectCards, which
    // compares it with each row's item data. Sex "1" is expected to show as 男 and "2" as 女 in the
    // circle rows.
    int pers(const char* name, const char* sex, const char* id) {
        CPersCard card;
        card.SetField(PF_NAME, name);
        card.SetField(PF_SEX, sex);
        card.SetField(PF_CARD_ID, id);
        return m_session.persCards().Add(card, -1);
    }
    // Adds a unit card and returns Add's result, used the same way as pers(). An empty name is
    // allowed, and the nameless-pick test relies on that.
    int unit(const char* name, const char* id) {
        CUnitCard card;
        card.SetField(UF_NAME, name);
        card.SetField(UF_CARD_ID, id);
        return m_session.unitCards().Add(card, -1);
    }
    template <class Page>
    static Page* open(CPersEditSheet& sheet) {
        // Looks the page up by its type, so a sheet holding two pages of one type would give the
        // first one found.
        auto* page = sheet.findChild<Page*>();
        sheet.show();
        // The sheet is shown before its tab is switched, and the page returned is the one now on
        // top.
        sheet.tabs()->setCurrentWidget(page);
        return page;
    }
    // Reads every row of the circle list into a Row. Each column is looked up by its id rather
    // than its position, so the fields always come out in the order name, type, relation, note,
    // UID, whatever order the columns are shown in.
    static std::vector<Row> rows(const CPersEditRelationItsDlg* page) {
        std::vector<Row> out;
        const int ids[5] = {CPersEditRelationItsDlg::kColName, CPersEditRelationItsDlg::kColType,
                            CPersEditRelationItsDlg::kColRelation,
                            CPersEditRelationItsDlg::kColNote, CPersEditRelationItsDlg::kColUid};
        for (int r = 0; r < page->list()->GetRowCount(); ++r) {
            Row row;
            for (size_t i = 0; i < 5; ++i)
                row[i] = page->list()->GetItemText(r, page->list()->FindColumnById(ids[i]));
            out.push_back(row);
        }
        return out;
    }
    // Clears the selection first, so the selection holds exactly the given rows. The delete test
    // relies on two rows passed here staying selected together.
    static void selectRows(CGfxListCtrl* list, std::initializer_list<int> rows) {
        list->clearSelection();
        for (int r : rows)
            list->SelectRow(r, false);
    }
    // Clicks the sheet's button with resource id IDOK; callers then check result() for Accepted
    // before saving.
    static void pressOk(QWidget& sheet) { findByResourceId<QPushButton>(&sheet, IDOK)->click(); }
    // Selects every row whose item data equals any of the given values; a value with no matching
    // row is skipped without error.
    static void selectCards(CCardImportPage& page, const std::vector<int>& uids) {
        // The page is initialized before its list is searched, so the list holds its rows.
        page.ensureInitialized();
        page.list()->clearSelection();
        for (int r = 0; r < page.list()->GetRowCount(); ++r)
            for (int uid : uids)
                if (page.list()->GetItemData(r) == uid)
                    page.list()->SelectRow(r, false);
    }
    // Fills the entry dialog and confirms it.
    static ModalScript::Action enter(const char* name, const char* type, const char* note) {
        // Values are captured by copy because the action runs later, when the dialog opens.
        return [=](QWidget* d) {
            ModalScript::type(d, CRelationInputDlg::kNameId, name);
            auto* types = findByResourceId<QComboBox>(d, CRelationInputDlg::kTypeId);
            // If the type text is not in the box, findText gives -1 and the box is left with no
            // item selected.
            types->setCurrentIndex(types->findText(toQString(type)));
            // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is
            // emitted here by hand. That way the dialog reacts as if the type had been picked with
            // the mouse.
            emit types->activated(types->currentIndex());
            ModalScript::type(d, CRelationInputDlg::kNoteId, note);
            ModalScript::click(d, IDOK);
        };
    }

    // Declared before m_picker, whose pointers refer to this session's card lists.
    CCardStoreSession m_session;
    CardPickSource m_picker;
};

// The card stores an industry, a school found in the school list, an education, and two 我的关系
// entries. The first of those entries, 已删除, is not among the configured choices.
TEST_F(RelationPagesTest, MyRelationPageShowsStoredChoicesAndLocksByMode) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_INDUSTRY, "太空采矿");
    card.SetField(PF_SCHOOL, "北京大学");
    card.SetField(PF_EDUCATION, "硕士或研究生");
    card.SetField(PF_MY_RELATION, "已删除 ;朋友");
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditRelationDlg>(sheet);
    auto* industry = findByResourceId<QComboBox>(page, CPersEditRelationDlg::kIndustryId);
    // The stored industry is expected as the current text at index 0, with 42 entries in the box
    // in all.
    EXPECT_EQ(industry->currentIndex(), 0);
    EXPECT_EQ(fromQString(industry->currentText()), "太空采矿");
    EXPECT_EQ(industry->count(), 42);
    // 北京大学 is the first school in SetUp's list but is expected at index 1.
    EXPECT_EQ(findByResourceId<QComboBox>(page, CPersEditRelationDlg::kSchoolId)->currentIndex(),
              1);
    // The custom category labels read the names as the user gave them.
    const std::pair<int, const char*> labels[] = {{1364, "专家"}, {1365, ""}, {1366, ""}};
    for (const auto& [id, text] : labels)
        EXPECT_EQ(fromQString(findByResourceId<QLabel>(page, id)->text()), text) << id;

    ModalScript script;
    // Two entries are expected ticked when the dialog opens, matching the two stored in the field,
    // one of which is not a configured choice. Ticking 客户 as well should add it while keeping both
    // stored entries.
    script.on(CMultiSelectDlg::kDialogId, [](QWidget* d) {
        EXPECT_EQ(fromQString(d->windowTitle()), "请选择[我的关系],允许多选:");
        auto* list = findByResourceId<CTipListBox>(d, CMultiSelectDlg::kListId);
        EXPECT_EQ(list->selectedItems().size(), 2);
        for (int i = 0; i < list->count(); ++i)
            if (fromQString(list->item(i)->text()) == "客户")
                list->item(i)->setSelected(true);
        ModalScript::click(d, IDOK);
    });
    // The call is queued rather than made directly, because the modal dialog it opens blocks until
    // closed. runModal then runs the script's handlers against that dialog.
    QTimer::singleShot(0, page, [page] { page->OnPickCategory(0); });
    runModal(script);
    findByResourceId<QLineEdit>(page, CPersEditRelationDlg::kHonorificId)
        ->setText(toQString("张总"));
    pressOk(sheet);
    // Saving is checked only after the sheet was accepted.
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    sheet.SaveToCard(card);
    EXPECT_EQ(card.GetField(PF_INDUSTRY), "太空采矿");
    EXPECT_EQ(card.GetField(PF_EDUCATION), "硕士或研究生");
    EXPECT_EQ(card.GetField(PF_HONORIFIC), "张总");
    // Only the presence of each entry is checked, not their order or separators.
    const std::string relation(card.GetField(PF_MY_RELATION));
    for (const char* entry : {"已删除", "朋友", "客户"})
        EXPECT_NE(relation.find(entry), std::string::npos) << entry;

    // The own card keeps its 我的关系; view mode locks every choice.
    for (const int mode : {3, 0}) {
        CPersEditSheet other(context(), "个人名片");
        other.SetMode(mode);
        other.LoadFromCard(card);
        auto* p = open<CPersEditRelationDlg>(other);
        for (const auto& c : CPersEditRelationDlg::kCategories)
            EXPECT_EQ(findByResourceId<QPushButton>(p, c.buttonId)->isEnabled(),
                      mode == 3 && c.buttonId != 1074)
                << mode << " " << c.buttonId;
        EXPECT_EQ(findByResourceId<QLineEdit>(p, CPersEditRelationDlg::kHonorificId)->isReadOnly(),
                  mode == 0);
        EXPECT_EQ(findByResourceId<QComboBox>(p, CPersEditRelationDlg::kIndustryId)->isEnabled(),
                  mode == 3);
    }
}

// The school box completes what is typed from its list, as the card pages'
// other combos do.
TEST_F(RelationPagesTest, TheSchoolBoxCompletesTypedText) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditRelationDlg>(sheet);
    auto* school = findByResourceId<QComboBox>(page, CPersEditRelationDlg::kSchoolId);
    school->setFocus();
    // Typed as an input method types it: a key press carrying its text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, toQString("清"));
    QApplication::sendEvent(school->lineEdit(), &press);
    // The box completes to the first list entry that starts with the typed text. It selects the
    // completed tail, so the next keystroke replaces that tail.
    EXPECT_EQ(fromQString(school->currentText()), "清华大学");
    EXPECT_EQ(fromQString(school->lineEdit()->selectedText()), "华大学");
}

// The industry, education and school boxes take no wheel turn and open on
// no Space.
TEST_F(RelationPagesTest, TheWheelAndSpaceLeaveTheIndustryAndSchoolBoxes) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_INDUSTRY, "银行");
    card.SetField(PF_EDUCATION, "大专");
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditRelationDlg>(sheet);
    // The sheet must be the active window for focus and key clicks to reach the boxes; the test
    // stops here if it never becomes active.
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    for (int id : {CPersEditRelationDlg::kIndustryId, CPersEditRelationDlg::kEducationId,
                   CPersEditRelationDlg::kSchoolId}) {
        SCOPED_TRACE(id);
        auto* box = findByResourceId<QComboBox>(page, id);
        ASSERT_NE(box, nullptr);
        // Boxes with fewer than three entries get extras, so index 1 has neighbours on both sides
        // and a handled wheel turn could move it either way.
        if (box->count() < 3)
            box->addItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
        box->setCurrentIndex(1);
        const QString before = box->currentText();
        // An editable box takes input through its line edit, so events go there; a plain box gets
        // them itself.
        QWidget* target = box->isEditable() ? static_cast<QWidget*>(box->lineEdit()) : box;
        box->setFocus();
        // Down, up, down: in Qt a negative delta moves a combo box to the next item. A box that
        // took these turns would end at index 2, not 1.
        for (int delta : {-120, 120, -120}) {
            const QPointF at = QPointF(box->rect().center());
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
        EXPECT_EQ(box->currentIndex(), 1);
        // Space would open a plain combo box's popup by default in Qt; these boxes must not open.
        QTest::keyClick(target, Qt::Key_Space);
        EXPECT_FALSE(box->view()->isVisible());
        // The popup is closed anyway, so a failure here does not leave it open for the next box.
        box->hidePopup();
        // In an editable box the space goes into the text, so the text is compared only for plain
        // boxes.
        if (!box->isEditable()) {
            EXPECT_EQ(box->currentText(), before);
        }
    }
}

// In the multi-select list each click toggles the entry clicked, a double
// click toggling it twice; a drag over the entries and Ctrl+A tick nothing.
TEST_F(RelationPagesTest, MultiSelectTogglesOnlyTheEntryClicked) {
    m_session.settingsStore().list(VL::Relation2Own).items = {"甲", "乙", "丙", "丁"};
    CMultiSelectDlg dlg(context());
    // Kind 0 is expected to list the own-relation entries, as the count of four just set shows.
    dlg.m_nKind = 0;
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    CTipListBox* list = dlg.listBox();
    ASSERT_EQ(list->count(), 4);
    QWidget* viewport = list->viewport();
    // Centre of a row's rectangle in viewport coordinates, where mouse events for the list are
    // sent.
    auto at = [&](int row) { return list->visualItemRect(list->item(row)).center(); };
    auto ticked = [&] {
        std::vector<int> rows;
        for (int r = 0; r < list->count(); ++r)
            if (list->item(r)->isSelected())
                rows.push_back(r);
        return rows;
    };
    // Press on row 0, move over rows 1 and 2 with the button held, release on row 2. Only the
    // pressed row may be ticked; dragging must not extend the selection.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at(0));
    for (int row : {1, 2}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at(row)),
                         viewport->mapToGlobal(QPointF(at(row))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(2));
    EXPECT_EQ(ticked(), (std::vector<int>{0}));

    // A double click as the window system gives it to the list: a press, a
    // release, the double-click event and a release.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(3));
    QMouseEvent again(QEvent::MouseButtonDblClick, QPointF(at(3)),
                      viewport->mapToGlobal(QPointF(at(3))), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &again);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(3));
    EXPECT_EQ(ticked(), (std::vector<int>{0})) << "a double click is two clicks";
    // Another click ticks row 3 again, and a click on row 0 unticks it, so only row 3 stays
    // ticked.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(3));
    EXPECT_EQ(ticked(), (std::vector<int>{0, 3}));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(0));
    EXPECT_EQ(ticked(), (std::vector<int>{3}));

    // Ctrl+A, which would select all in a multi-selection list, must leave the ticks unchanged.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(ticked(), (std::vector<int>{3}));
}

// Ticked entries come back in the list's order and as listed: a ";" inside
// an entry is escaped, a leading wide blank (part of the entry) is kept, so
// the next opening finds each entry again; ticking nothing empties the field.
TEST_F(RelationPagesTest, MultiSelectReturnsTickedEntriesAsListed) {
    ScriptedMessageBoxes boxes;
    // The second entry begins with a full-width blank and the third contains a ";". Both are the
    // cases the round trip must keep intact.
    m_session.settingsStore().list(VL::Relation2Own).items = {"朋友", "　贵宾", "客户;甲"};
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditRelationDlg>(sheet);
    // Ids 1074 and 1030 are the relation button and the edit it fills.
    auto* button = findByResourceId<QPushButton>(page, 1074);
    auto* edit = findByResourceId<QLineEdit>(page, 1030);

    std::vector<std::string> shown;
    int selectedAtOpen = -1;
    // Opens the dialog through a queued click on the button. It records the entries shown and how
    // many were ticked on opening, sets every tick to tickAll, and confirms.
    auto pick = [&](bool tickAll) {
        ModalScript script;
        script.on(CMultiSelectDlg::kDialogId, [&, tickAll](QWidget* d) {
            auto* list = findByResourceId<CTipListBox>(d, CMultiSelectDlg::kListId);
            shown.clear();
            selectedAtOpen = static_cast<int>(list->selectedItems().size());
            for (int i = 0; i < list->count(); ++i) {
                shown.push_back(fromQString(list->item(i)->text()));
                list->item(i)->setSelected(tickAll);
            }
            ModalScript::click(d, IDOK);
        });
        QTimer::singleShot(0, button, [button] { button->click(); });
        runModal(script);
    };
    pick(true);
    ASSERT_EQ(shown.size(), 3u);
    std::string expected;
    for (const std::string& entry : shown) {
        std::string escaped = entry;
        if (const size_t at = escaped.find(';'); at != std::string::npos)
            escaped.insert(at, "^");
        expected += (expected.empty() ? "" : " ;") + escaped;
    }
    EXPECT_EQ(fromQString(edit->text()), expected);

    // Three ticked on opening shows each saved entry, the escaped one and the one with the blank
    // included, matched its list entry again. Three shown shows none was added as an extra entry.
    pick(false); // reopened: the same three entries, all ticked, none added
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(selectedAtOpen, 3);
    EXPECT_EQ(fromQString(edit->text()), "");
}

TEST_F(RelationPagesTest, CircleDropsNamelessItemsAndPickAppendsPeopleFirst) {
    ScriptedMessageBoxes boxes;
    const int lei = pers("李雷", "1", "P0000001");
    const int mei = pers("韩梅", "2", "P0000002");
    const int yi = unit("乙公司", "U0000001");
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    // The field holds two items. Only one row is expected on the page, and 无名 must be gone from
    // the saved field, so the second item is the nameless one dropped.
    card.SetField(PF_HIS_RELATIONS, "~$}同事 $#周九 $#个人 $# $# $}朋友 $# $#个人 $#无名 $#");
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.SetCardPicker(&m_picker);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditRelationItsDlg>(sheet);
    ASSERT_EQ(rows(page).size(), 1u);

    ModalScript script;
    // The picker must open with this title in mode 2. Two people and one company are picked in a
    // single pass.
    script.on(CCardImportSheet::kDialogId, [&](QWidget* d) {
        auto* pick = static_cast<CCardImportSheet*>(d);
        EXPECT_EQ(fromQString(pick->windowTitle()), "请选择人脉:");
        EXPECT_EQ(pick->GetMode(), 2);
        selectCards(pick->persPage(), {lei, mei});
        selectCards(pick->unitPage(), {yi});
        pick->okButton()->click();
    });
    QTimer::singleShot(0, page, [page] { page->OnPick(); });
    runModal(script);
    const std::vector<Row> r = rows(page);
    // The three picks follow the existing row: the people at rows 1 and 2 in either order, the
    // company last. So the people are matched by their type column rather than by position.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[3], (Row{"乙公司", "单位", "", "", "U0000001"}));
    EXPECT_EQ(r[1][1] == "男" ? r[1] : r[2], (Row{"李雷", "男", "", "", "P0000001"}));
    EXPECT_EQ(r[1][1] == "男" ? r[2] : r[1], (Row{"韩梅", "女", "", "", "P0000002"}));
    // The circle is a report list like the other pages' lists: a click on a
    // column title leaves the rows in circle order, and the copy menu is there.
    page->list()->GetHeaderCtrl()->sectionClicked(1);
    EXPECT_EQ(rows(page), r);
    // A row is selected so the menu's copy entry can be enabled.
    page->list()->SelectRow(0);
    COwnerDrawMenu menu(page->list());
    page->list()->BuildCopyMenu(menu);
    EXPECT_EQ(fromQString(menu.Item(gfxids::kCopyCell)->text()), "复制当前格");
    EXPECT_TRUE(menu.Item(gfxids::kEditCopy)->isEnabled());
    pressOk(sheet);
    sheet.SaveToCard(card);
    // The saved field keeps the original named item first, followed by the three picks. No message
    // box may appear anywhere in this flow.
    const std::vector<RelationItem> stored = parseRelations(card.GetField(PF_HIS_RELATIONS));
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0], (RelationItem{"同事", "周九", "个人", "", ""}));
    EXPECT_EQ(std::string(card.GetField(PF_HIS_RELATIONS)).find("无名"), std::string::npos);
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(RelationPagesTest, AddingAnUnknownManOffersACardInTheChosenFolder) {
    ScriptedMessageBoxes boxes;
    // The preset answer accepts the offer to add the missing card.
    boxes.answer(msgbox::IdYes);
    int folderAsks = 0;
    // Counts how often a folder is asked for. It expects kind 0 for a person card and returns the
    // folder the new card must be stored in.
    m_picker.chooseFolder = [&](int kind, QWidget*) -> std::optional<std::string> {
        ++folderAsks;
        EXPECT_EQ(kind, 0);
        return std::string("朋友.同学");
    };
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.SetCardPicker(&m_picker);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditRelationItsDlg>(sheet);
    ModalScript script;
    // After the entry is confirmed, a new person sheet is expected, titled for adding and holding
    // the typed name; it is accepted unchanged.
    script.on(CRelationInputDlg::kDialogId, enter("王五", "男", "老乡"))
        .on(IDD_PERS_EDIT_SHEET, [](QWidget* d) {
            EXPECT_EQ(fromQString(d->windowTitle()), "增加个人名片");
            EXPECT_EQ(fromQString(ModalScript::text(d, IDC_PN_NAME)), "王五");
            ModalScript::click(d, IDOK);
        });
    QTimer::singleShot(0, page, [page] { page->OnAdd(); });
    runModal(script);
    // Exactly one question is expected, with Yes as its default button.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "该人脉对应的个人名片[王五]不存在,需要增加该个人名片吗?(Y/N)");
    EXPECT_EQ(boxes.calls()[0].defaultButton, msgbox::IdYes);
    EXPECT_EQ(folderAsks, 1);
    const int at = m_session.persCards().FindNextByName("王五", 0, 1);
    ASSERT_GE(at, 0);
    const CPersCard* made = m_session.persCards().GetAt(at);
    // Type 男 is stored as sex "1" on the card made for it, and the card goes into the chosen
    // folder.
    EXPECT_EQ(made->GetField(PF_SEX), "1");
    EXPECT_EQ(made->GetField(PF_FOLDER), "朋友.同学");
    ASSERT_EQ(rows(page).size(), 1u);
    EXPECT_FALSE(std::string(made->GetField(PF_CARD_ID)).empty());
    // The new card's generated ID becomes the row's UID, so the row points at that card.
    EXPECT_EQ(rows(page)[0],
              (Row{"王五", "男", "", "老乡", std::string(made->GetField(PF_CARD_ID))}));

    // A second 王五 now exists: nothing more is offered.
    {
        ModalScript again;
        // Type 个人 this time and no note; the dialog is confirmed with no other handler.
        again.on(CRelationInputDlg::kDialogId, enter("王五", "个人", ""));
        QTimer::singleShot(0, page, [page] { page->OnAdd(); });
        runModal(again);
    }
    // The question count is still one, and the new row gets no UID.
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(rows(page)[1][4], "");
}

TEST_F(RelationPagesTest, EntryDialogRefusesMarksAndForgetsARenamedPick) {
    const int yi = unit("乙公司", "U0000001");
    struct Case {
        const char* name;
        const char* note;
        const char* refusal;
    };
    // Each case is refused with its own message: an empty name, $# in the name, $} in the name,
    // and $} in the note.
    const Case cases[] = {
        {"", "", "姓名或名称不能为空."},
        {"甲$#乙", "", "[姓名/名称]中不允许出现$#,请修改."},
        {"甲$}乙", "", "[姓名/名称]中不允许出现$},请修改."},
        {"甲", "说$}明", "[说明]中不允许出现$},请修改."},
    };
    // Each case gets its own message box recorder and dialog, so each expects exactly one call.
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes;
        CRelationInputDlg dlg(context(), &m_picker, nullptr);
        ModalScript script;
        // After OK is refused, the dialog must still be open; it is rejected so that runModal
        // returns.
        script.on(CRelationInputDlg::kDialogId, [&](QWidget* d) {
            enter(c.name, "个人", c.note)(d);
            EXPECT_TRUE(d->isVisible());
            static_cast<QDialog*>(d)->reject();
        });
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.DoModal(); });
        runModal(script);
        ASSERT_EQ(boxes.calls().size(), 1u) << c.refusal;
        EXPECT_EQ(boxes.calls()[0].text, c.refusal);
    }

    // A picked company fills the dialog; renaming it empties the UID.
    ScriptedMessageBoxes boxes;
    CRelationInputDlg dlg(context(), &m_picker, nullptr);
    ModalScript script;
    // Before a pick, the relation box holds the two entries of the other-relation list from SetUp.
    script.on(CRelationInputDlg::kDialogId, [](QWidget* d) {
        EXPECT_EQ(findByResourceId<QComboBox>(d, CRelationInputDlg::kRelationId)->count(), 2);
        ModalScript::click(d, CRelationInputDlg::kPickUnitId);
    });
    script.on(CCardImportSheet::kDialogId, [&](QWidget* d) {
        auto* pick = static_cast<CCardImportSheet*>(d);
        // Picking a company from the entry dialog is expected to open the import sheet in mode 22.
        EXPECT_EQ(pick->GetMode(), 22);
        selectCards(pick->unitPage(), {yi});
        pick->okButton()->click();
    });
    // Registered second for the same dialog id. Its checks expect the picked company's UID, the
    // type 单位, and 任职 first in the relation box. It then renames the entry before confirming.
    script.on(CRelationInputDlg::kDialogId, [](QWidget* d) {
        EXPECT_EQ(fromQString(ModalScript::text(d, CRelationInputDlg::kUidId)), "U0000001");
        EXPECT_EQ(
            fromQString(findByResourceId<QComboBox>(d, CRelationInputDlg::kTypeId)->currentText()),
            "单位");
        auto* relation = findByResourceId<QComboBox>(d, CRelationInputDlg::kRelationId);
        EXPECT_EQ(fromQString(relation->itemText(0)), "任职");
        relation->setCurrentIndex(0);
        ModalScript::type(d, CRelationInputDlg::kNameId, "乙公司分部");
        ModalScript::click(d, IDOK);
    });
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.DoModal(); });
    runModal(script);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strName, "乙公司分部");
    EXPECT_EQ(dlg.m_strType, "单位");
    EXPECT_EQ(dlg.m_strRelation, "任职");
    // The name typed differs from the picked company's, so the accepted entry carries no UID.
    EXPECT_EQ(dlg.m_strUID, "");

    // A renamed pick refused for its name, then named as picked again, keeps
    // its UID.
    CRelationInputDlg again(context(), &m_picker, nullptr);
    ModalScript script2;
    pickUnitCard(script2, yi);
    std::string picked;
    script2.on(CRelationInputDlg::kDialogId, [&](QWidget* d) {
        picked = fromQString(ModalScript::text(d, CRelationInputDlg::kNameId));
        ModalScript::type(d, CRelationInputDlg::kNameId, "乙$#");
        ModalScript::click(d, IDOK);
        EXPECT_EQ(fromQString(ModalScript::text(d, CRelationInputDlg::kUidId)), "U0000001");
        ModalScript::type(d, CRelationInputDlg::kNameId, picked.c_str());
        ModalScript::click(d, IDOK);
    });
    QTimer::singleShot(0, &again, [&again] { again.DoModal(); });
    runModal(script2);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    // The recorder declared for the rename case is still in use, so back() gives the latest
    // refusal.
    EXPECT_EQ(boxes.calls().back().text, "[姓名/名称]中不允许出现$#,请修改.");
    EXPECT_EQ(again.m_strUID, "U0000001");
}

// A card picked without a name is a pick all the same: the name typed for it
// names another card, so the item keeps no card ID.
TEST_F(RelationPagesTest, EntryDialogTreatsAPickWithoutANameAsAPick) {
    const int nameless = unit("", "U0000002");
    CRelationInputDlg dlg(context(), &m_picker, nullptr);
    ModalScript script;
    // The picked company has an empty name, so any typed name differs from what was picked.
    pickUnitCard(script, nameless);
    script.on(CRelationInputDlg::kDialogId, [](QWidget* d) {
        EXPECT_EQ(fromQString(ModalScript::text(d, CRelationInputDlg::kUidId)), "U0000002");
        ModalScript::type(d, CRelationInputDlg::kNameId, "丙公司");
        ModalScript::click(d, IDOK);
    });
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.DoModal(); });
    runModal(script);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strName, "丙公司");
    EXPECT_EQ(dlg.m_strUID, "");
}

// A record opened for change shows its type and relation, a value the lists
// lack inserted at their top and chosen, an empty one too; OK asks for a type.
TEST_F(RelationPagesTest, ModifyShowsTheRecordsValuesAndRefusesAnEmptyType) {
    const struct {
        const char* type;
        const char* relation;
        bool typeListed, relationListed;
        const char* refusal; // nullptr: accepted
    } cases[] = {{"", "朋友", false, false, "类型不能为空."},
                 {"外星人", "邻居们", false, false, nullptr},
                 {"男", "", true, false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ScriptedMessageBoxes boxes;
        CRelationInputDlg dlg(context(), &m_picker, nullptr);
        // Mode 1 with preset values: the dialog opens showing this record.
        dlg.m_nMode = 1;
        dlg.m_strName = "王五";
        dlg.m_strType = c.type;
        dlg.m_strRelation = c.relation;
        QStringList typeTexts, relationTexts;
        // -2 marks "never recorded": if the handler never ran, the ASSERT_GE checks below fail.
        int typeIndex = -2, relationIndex = -2;
        ModalScript script;
        script.on(CRelationInputDlg::kDialogId, [&](QWidget* d) {
            auto* types = findByResourceId<QComboBox>(d, CRelationInputDlg::kTypeId);
            auto* relations = findByResourceId<QComboBox>(d, CRelationInputDlg::kRelationId);
            for (int i = 0; i < types->count(); ++i)
                typeTexts << types->itemText(i);
            for (int i = 0; i < relations->count(); ++i)
                relationTexts << relations->itemText(i);
            typeIndex = types->currentIndex();
            relationIndex = relations->currentIndex();
            ModalScript::click(d, IDOK);
            // A refused OK leaves the dialog open; it is rejected here so the modal loop ends,
            // giving Rejected for the refused case.
            if (d->isVisible())
                static_cast<QDialog*>(d)->reject();
        });
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.DoModal(); });
        runModal(script);
        const QStringList fixedTypes = {toQString("个人"), toQString("单位"), toQString("男"),
                                        toQString("女")};
        // The four fixed types are 个人, 单位, 男, 女. A type not among them, the empty one included, is
        // expected inserted at index 0 and chosen, making five entries.
        ASSERT_EQ(typeTexts.size(), 4 + (c.typeListed ? 0 : 1));
        ASSERT_GE(typeIndex, 0);
        EXPECT_EQ(typeTexts[typeIndex], toQString(c.type));
        if (!c.typeListed) {
            EXPECT_EQ(typeIndex, 0);
            EXPECT_EQ(typeTexts.mid(1), fixedTypes);
        }
        ASSERT_GE(relationIndex, 0);
        EXPECT_EQ(relationTexts[relationIndex], toQString(c.relation));
        // The same holds for the relation: a value its list lacks is expected at index 0 and
        // chosen.
        if (!c.relationListed) {
            EXPECT_EQ(relationIndex, 0);
        }
        if (c.refusal) {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, c.refusal);
            EXPECT_EQ(dlg.result(), QDialog::Rejected);
        } else {
            EXPECT_TRUE(boxes.calls().empty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(dlg.m_strType, c.type);
            EXPECT_EQ(dlg.m_strRelation, c.relation);
        }
    }
}

// The type and relation lists take no wheel turn and open on no Space.
TEST_F(RelationPagesTest, TheWheelAndSpaceLeaveTheEntryDialogsLists) {
    ScriptedMessageBoxes boxes;
    CRelationInputDlg dlg(context(), &m_picker, nullptr);
    dlg.m_nMode = 1;
    dlg.m_strName = "王五";
    dlg.m_strType = "单位";
    dlg.m_strRelation = "甲";
    ModalScript script;
    script.on(CRelationInputDlg::kDialogId, [&](QWidget* d) {
        // The dialog is modal and already open, so it is activated from inside its own handler
        // before keys are sent.
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        for (int id : {CRelationInputDlg::kTypeId, CRelationInputDlg::kRelationId}) {
            SCOPED_TRACE(id);
            auto* box = findByResourceId<QComboBox>(d, id);
            if (box->count() < 3)
                box->addItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
            box->setCurrentIndex(1);
            box->setFocus();
            // Down, up, down would leave a box that took the turns at index 2.
            for (int delta : {-120, 120, -120}) {
                const QPointF at = QPointF(box->rect().center());
                QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(box, &wheel);
            }
            EXPECT_EQ(box->currentIndex(), 1);
            QTest::keyClick(box, Qt::Key_Space);
            EXPECT_FALSE(box->view()->isVisible());
            box->hidePopup();
            // Both boxes are checked by index after the popup closes, since the events go to the
            // box itself here.
            EXPECT_EQ(box->currentIndex(), 1);
        }
        static_cast<QDialog*>(d)->reject();
    });
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.DoModal(); });
    runModal(script);
}

TEST_F(RelationPagesTest, ViewFollowsTheUidAmongNamesakes) {
    // Three companies share 丙公司 and two share 丁公司, with consecutive UIDs.
    unit("丙公司", "U0000001");
    unit("丙公司", "U0000002");
    unit("丙公司", "U0000003");
    unit("丁公司", "U0000004");
    unit("丁公司", "U0000005");
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    // Items: 丙公司 with a UID no card has, 丁公司 with no UID, 丙公司 with a UID differing from U0000002
    // only in letter case, and a person no card names.
    card.SetField(PF_HIS_RELATIONS, joinRelations({{"客户", "丙公司", "单位", "", "U0000009"},
                                                   {"客户", "丁公司", "单位", "", ""},
                                                   {"客户", "丙公司", "单位", "", "u0000002"},
                                                   {"同学", "无此人", "个人", "", ""}}));
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "管理人脉:");
    sheet.SetMode(5);
    sheet.SetCardPicker(&m_picker);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditRelationItsDlg>(sheet);
    // No namesake has that UID: nothing is shown.
    selectRows(page->list(), {0});
    page->OnView();
    EXPECT_TRUE(boxes.calls().empty());
    {
        ModalScript script;
        script.on(CCardImportSheet::kDialogId, [](QWidget* d) {
            auto* browse = static_cast<CCardImportSheet*>(d);
            EXPECT_EQ(fromQString(browse->windowTitle()), "查看单位名片:单位人脉");
            EXPECT_EQ(browse->GetMode(), 20);
            browse->unitPage().ensureInitialized();
            EXPECT_EQ(browse->unitPage().list()->GetRowCount(), 2);
            browse->reject();
        });
        // With no UID and two namesakes, a browse sheet in mode 20 listing both 丁公司 cards is
        // expected.
        selectRows(page->list(), {1});
        // Mode 5: a double click views.
        QTimer::singleShot(0, page, [page] { page->OnDblClkList(); });
        runModal(script);
    }
    {
        ModalScript script;
        script.on(IDD_UNIT_EDIT_SHEET, [](QWidget* d) {
            EXPECT_EQ(fromQString(d->windowTitle()), "查看单位名片:单位人脉");
            EXPECT_EQ(fromQString(ModalScript::text(d, IDC_UN_NAME)), "丙公司");
            EXPECT_FALSE(findByResourceId<QPushButton>(d, IDOK)->isEnabled());
            static_cast<QDialog*>(d)->reject();
        });
        // A single 丙公司 card is expected to open, not the list of its namesakes, and it is shown
        // with OK disabled.
        selectRows(page->list(), {2});
        QTimer::singleShot(0, page, [page] { page->OnView(); });
        runModal(script);
    }
    selectRows(page->list(), {3});
    page->OnView();
    ASSERT_EQ(boxes.calls().size(), 1u);
    // A person item with no card found gives a message naming the person.
    EXPECT_EQ(boxes.calls()[0].text, "个人名片库中没有找到当前个人人脉[无此人].");
}

TEST_F(RelationPagesTest, DeleteAsksByKindAndViewOnlyKeepsOnlyV) {
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_HIS_RELATIONS, joinRelations({{"客户", "乙公司", "单位", "n", "U1"},
                                                   {"同事", "周九", "男", "", ""},
                                                   {"同学", "吴十", "个人", "", ""}}));
    {
        ScriptedMessageBoxes boxes;
        // Answers in order: Yes to the first question, Yes to deleting the company, No to deleting
        // the person.
        for (int answer : {msgbox::IdYes, msgbox::IdYes, msgbox::IdNo})
            boxes.answer(answer);
        CPersEditSheet sheet(context(), "修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        auto* page = open<CPersEditRelationItsDlg>(sheet);
        selectRows(page->list(), {0, 1});
        page->OnDelete();
        // Two selected rows give three questions: one first, then one per row. The company's
        // question lists all five fields; the person's begins with its name.
        ASSERT_EQ(boxes.calls().size(), 3u);
        EXPECT_EQ(boxes.calls()[1].text,
                  "你确信要删除单位人脉吗(Y/"
                  "N)?\n[名称:乙公司]\n[类型:单位]\n[关系:客户]\n[说明:n]\n[UID:U1]");
        EXPECT_EQ(boxes.calls()[2].text.rfind("你确信要删除个人人脉吗(Y/N)?\n[姓名:周九]", 0), 0u);
        // Only the company is removed, and type 男 is asked about as a person.
        ASSERT_EQ(rows(page).size(), 2u);
        EXPECT_EQ(rows(page)[0][0], "周九");
        page->list()->clearSelection();
        // Nothing is selected, so modify refuses and says it works on one item only.
        page->OnModify();
        EXPECT_EQ(boxes.calls().back().text, "请选择人脉(不支持多选).");
    }
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "查看个人名片");
    sheet.SetMode(0);
    // The first sheet never saved, so this sheet loads all three original items.
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditRelationItsDlg>(sheet);
    // Pick, add, delete and modify must all be disabled on this sheet; view alone stays enabled.
    for (int id : {CPersEditRelationItsDlg::kPickId, CPersEditRelationItsDlg::kAddId,
                   CPersEditRelationItsDlg::kDeleteId, CPersEditRelationItsDlg::kModifyId})
        EXPECT_FALSE(findByResourceId<QPushButton>(page, id)->isEnabled());
    EXPECT_TRUE(findByResourceId<QPushButton>(page, CPersEditRelationItsDlg::kViewId)->isEnabled());
    EXPECT_EQ(rows(page).size(), 3u);
}

// A custom category name is the user's own text: a "%s" or "%" in it is shown
// as typed in the tips and the picker's title, and the pages open.
TEST_F(RelationPagesTest, CustomCategoryNamesWithPercentSignsOpenTheirPages) {
    ScriptedMessageBoxes boxes;
    // Names carrying printf-style markers; each expected text below holds the name unchanged.
    for (const char* name : {"%s", "a%s", "50%d%%"}) {
        SCOPED_TRACE(name);
        const Deadline deadline(20);
        const std::string tip = std::string(name) + "(通过菜单[设置]-[选项]可修改显示标签,如'" +
                                name + "'可修改为'专家分类')";
        const std::string buttonTip =
            std::string("选择") + name + ",可多选(通过菜单[设置]-[可选项设置]可增删)";
        const std::string title = std::string("请选择[") + name + "],允许多选:";
        // One handler checks the picker's title and cancels. The same script answers the picker
        // opened from the person page and the one opened from the unit sheet.
        ModalScript script;
        script.on(CMultiSelectDlg::kDialogId, [&](QWidget* d) {
            EXPECT_EQ(fromQString(d->windowTitle()), title);
            ModalScript::click(d, IDCANCEL);
        });

        CAppSettings& settings = m_session.settingsStore().settings;
        // The same name goes to the first person category and the first unit category, so both
        // sheets show it.
        settings.PersMyClass[0] = name;
        settings.UnitMyClass[0] = name;
        CPersCard card;
        card.SetField(PF_NAME, "张三");
        CPersEditSheet sheet(context(), "修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        auto* page = open<CPersEditRelationDlg>(sheet);
        EXPECT_EQ(fromQString(findByResourceId<QLineEdit>(page, 1034)->toolTip()), tip);
        auto* pick = findByResourceId<QPushButton>(page, 1077);
        EXPECT_EQ(fromQString(pick->toolTip()), buttonTip);
        QTimer::singleShot(0, pick, [pick] { pick->click(); });
        runModal(script);

        CUnitCard company;
        company.SetField(UF_NAME, "甲公司");
        CUnitEditSheet unitSheet(context(), "修改单位名片");
        unitSheet.SetMode(2);
        unitSheet.LoadFromCard(company);
        unitSheet.show();
        // Switches the unit sheet to its second tab, where the category edit and button with ids
        // 1352 and 1078 are looked up.
        unitSheet.tabs()->setCurrentIndex(1);
        EXPECT_EQ(fromQString(findByResourceId<QLineEdit>(&unitSheet, 1352)->toolTip()), tip);
        auto* unitPick = findByResourceId<QPushButton>(&unitSheet, 1078);
        EXPECT_EQ(fromQString(unitPick->toolTip()), buttonTip);
        QTimer::singleShot(0, unitPick, [unitPick] { unitPick->click(); });
        runModal(script);
    }
}

} // namespace
