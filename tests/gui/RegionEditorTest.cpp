// The region tree editor: its buttons by selection, the duplicate and
// end-of-list refusals, the defaults, and what the save writes back.
#include "app/C3LArrayDlg.h"
#include "data/ThreeLevelArray.h"
#include "edit/EditResource.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"
#include "tests/gui/ModalScript.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

class RegionEditorTest : public ::testing::Test {
protected:
    // The stored country " 中国 " has spaces around it, and "(所有@)" is one of the stored countries;
    // the tests expect the dialog to show the first trimmed and not to show the second at all. The
    // provinces and cities are added under the bare name "中国".
    void SetUp() override {
        regions.AddLevel1(" 中国 ");
        regions.AddLevel1("(所有@)");
        regions.AddLevel1("Japan");
        regions.AddLevel2("中国", "北京市");
        regions.AddLevel2("中国", "广东省");
        regions.AddLevel3("中国", "广东省", "广州");
        regions.AddLevel3("中国", "广东省", "深圳");
        regions.AddLevel2("Japan", "Tokyo");
    }
    // The dialog gets the regions and the modified flag, which the save writes back, and dir /
    // "Velmoran.SYS" as its defaults file. askName stands in for the name prompt: it logs each
    // question as "caption|label|initial" in asked and hands out names front first; once names is
    // empty it answers nullopt, as a cancelled prompt would.
    std::unique_ptr<C3LArrayDlg> open() {
        auto dlg = std::make_unique<C3LArrayDlg>("修改地区分类:", 3, regions, modified,
                                                 dir / "Velmoran.SYS");
        dlg->askName = [this](const std::string& caption, const std::string& label,
                              const std::string& initial) -> std::optional<std::string> {
            asked.push_back(caption + "|" + label + "|" + initial);
            if (names.empty())
                return std::nullopt;
            std::string name = names.front();
            names.erase(names.begin());
            return name;
        };
        return dlg;
    }
    // Walks the path of child indices starting from the top level. For example, {0, 1, 0} gives 中国
    // → 广东省 → 广州. An empty path gives nullptr, which clears the current item.
    static QTreeWidgetItem* at(C3LArrayDlg& dlg, std::initializer_list<int> path) {
        QTreeWidgetItem* item = nullptr;
        for (int i : path)
            item = item ? item->child(i) : dlg.tree()->topLevelItem(i);
        return item;
    }
    // Writes out the tree as names separated by commas, with children in parentheses, recursing
    // per level. A null parent means the top level, for example "中国(北京市,广东省(广州,深圳)),Japan(Tokyo)".
    static std::string outline(QTreeWidgetItem* parent, QTreeWidget* tree) {
        std::string out;
        const int n = parent ? parent->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem* c = parent ? parent->child(i) : tree->topLevelItem(i);
            if (i)
                out += ',';
            out += fromQString(c->text(0));
            if (c->childCount())
                out += '(' + outline(c, tree) + ')';
        }
        return out;
    }
    static std::string outline(C3LArrayDlg& dlg) { return outline(nullptr, dlg.tree()); }
    static bool enabled(C3LArrayDlg& dlg, int id) {
        return findByResourceId<QPushButton>(&dlg, id)->isEnabled();
    }
    // Gives the text of the most recent message box, or "" when none was shown, so a missing box
    // fails the comparison instead of indexing an empty list.
    std::string lastBox() const { return boxes.calls().empty() ? "" : boxes.calls().back().text; }

    TempDir dir;
    C3LArray regions;
    bool modified = false;
    std::vector<std::string> names, asked;
    // Records every message box the dialog asks for and returns the answer set with answer().
    ScriptedMessageBoxes boxes;
};

TEST_F(RegionEditorTest, OpensWithTheTrimmedTreeAndButtonsBySelection) {
    auto dlg = open();
    EXPECT_EQ(dlg->windowTitle(), toQString("修改地区分类:"));
    EXPECT_EQ(outline(*dlg), "中国(北京市,广东省(广州,深圳)),Japan(Tokyo)");
    const int edits[] = {C3LArrayDlg::IDC_ADD_COUNTRY, C3LArrayDlg::IDC_ADD_PROVINCE,
                         C3LArrayDlg::IDC_ADD_CITY,    C3LArrayDlg::IDC_DELETE,
                         C3LArrayDlg::IDC_RENAME,      C3LArrayDlg::IDC_MOVE_DOWN,
                         C3LArrayDlg::IDC_MOVE_UP};
    // On screen the tree takes the focus, which makes its first item current;
    // nothing is selected until the user selects, and a new country goes last.
    dlg->show();
    // The focus step below needs the window to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    dlg->tree()->setFocus(Qt::TabFocusReason);
    // A current item without a selection leaves every edit button off. Save stays on because the
    // tree is not empty.
    for (int id : edits)
        EXPECT_FALSE(enabled(*dlg, id)) << id;
    EXPECT_TRUE(dlg->tree()->selectedItems().isEmpty());
    EXPECT_TRUE(enabled(*dlg, IDOK));
    names = {"韩国"};
    // With nothing selected, a new country is appended at the end.
    dlg->OnAddCountry();
    EXPECT_EQ(outline(*dlg), "中国(北京市,广东省(广州,深圳)),Japan(Tokyo),韩国");
    struct Case {
        std::initializer_list<int> item;
        bool country, province, city;
    };
    // A country enables adding countries and provinces, a province enables adding provinces and
    // cities, and a city enables adding only cities. Rename is on in every case.
    const Case cases[] = {
        {{0}, true, true, false}, {{0, 1}, false, true, true}, {{0, 1, 0}, false, false, true}};
    for (const Case& c : cases) {
        dlg->tree()->setCurrentItem(at(*dlg, c.item));
        EXPECT_EQ(enabled(*dlg, C3LArrayDlg::IDC_ADD_COUNTRY), c.country);
        EXPECT_EQ(enabled(*dlg, C3LArrayDlg::IDC_ADD_PROVINCE), c.province);
        EXPECT_EQ(enabled(*dlg, C3LArrayDlg::IDC_ADD_CITY), c.city);
        EXPECT_TRUE(enabled(*dlg, C3LArrayDlg::IDC_RENAME));
    }
}

TEST_F(RegionEditorTest, AddsInPlaceAndRefusesDuplicatesIgnoringCase) {
    auto dlg = open();
    dlg->tree()->setCurrentItem(at(*dlg, {0}));
    // The names are used in order. " 北京市 " is trimmed and then refused as a duplicate, and "japan"
    // is refused against Japan because case is ignored. The refusals consume "北京市" and "japan", so
    // "海南省" and "韩国" are the names that get added.
    names = {" 北京市 ", "海南省", "japan", "韩国"};
    dlg->OnAddProvince();
    EXPECT_EQ(lastBox(), "省份/州市[北京市]已经存在,不能重复增加.");
    // The initial value is empty, so a new name does not start from the selected item's name.
    EXPECT_EQ(asked.back(), "增加省份/州市|省份/州市名称|");
    dlg->OnAddProvince();
    dlg->OnAddCountry();
    EXPECT_EQ(lastBox(), "国家/地区[japan]已经存在,不能重复增加.");
    dlg->OnAddCountry();
    // With 中国 selected, the province goes last under it and the country goes right after it, not
    // at the end.
    EXPECT_EQ(outline(*dlg), "中国(北京市,广东省(广州,深圳),海南省),韩国,Japan(Tokyo)");

    dlg->tree()->setCurrentItem(at(*dlg, {0, 1, 0}));
    names = {"深圳", "佛山"};
    dlg->OnAddCity();
    EXPECT_EQ(lastBox(), "城市/区县[深圳]已经存在,不能重复增加.");
    dlg->OnAddCity();
    dlg->tree()->setCurrentItem(at(*dlg, {0, 0}));
    names = {"通州"};
    dlg->OnAddCity();
    EXPECT_EQ(outline(*dlg), "中国(北京市(通州),广东省(广州,佛山,深圳),海南省),韩国,Japan(Tokyo)");
}

// A new province or city is only inserted: its country or province stays
// folded or unfolded as it was.
TEST_F(RegionEditorTest, AddingLeavesTheParentFoldedAsItWas) {
    auto dlg = open();
    struct Case {
        std::initializer_list<int> select, parent;
        bool unfolded;
        void (C3LArrayDlg::*add)();
    };
    const Case cases[] = {
        {{0}, {0}, false, &C3LArrayDlg::OnAddProvince},
        {{0, 1}, {0, 1}, false, &C3LArrayDlg::OnAddCity},
        {{0, 0}, {0}, false, &C3LArrayDlg::OnAddProvince},
        {{1}, {1}, true, &C3LArrayDlg::OnAddProvince},
        {{0, 2, 0}, {0, 2}, true, &C3LArrayDlg::OnAddCity}, // 广东省, after 北京市's new one
    };
    int n = 0;
    for (const Case& c : cases) {
        at(*dlg, c.parent)->setExpanded(c.unfolded);
        dlg->tree()->setCurrentItem(at(*dlg, c.select));
        const int before = at(*dlg, c.parent)->childCount();
        // A fresh name per case, "新1" to "新5", so no add is refused as a duplicate.
        names = {"新" + std::to_string(++n)};
        (dlg.get()->*c.add)();
        EXPECT_EQ(at(*dlg, c.parent)->childCount(), before + 1) << n;
        EXPECT_EQ(at(*dlg, c.parent)->isExpanded(), c.unfolded) << n;
    }
}

TEST_F(RegionEditorTest, RenameDeleteAndMoves) {
    auto dlg = open();
    dlg->tree()->setCurrentItem(at(*dlg, {1}));
    // "JAPAN" differs from "Japan" only in case, so it counts as no change. "中国" is taken, and
    // only "日本" is applied.
    names = {"JAPAN", "中国", "日本"};
    dlg->OnRename();
    // A rename prompt starts from the current name.
    EXPECT_EQ(asked.back(), "修改国家/地区:|国家/地区名称|Japan");
    EXPECT_EQ(lastBox(), "名称没有进行任何修改.");
    dlg->OnRename();
    EXPECT_EQ(lastBox(), "国家/地区[中国]已经存在,不能重复增加.");
    dlg->OnRename();
    EXPECT_EQ(outline(*dlg), "中国(北京市,广东省(广州,深圳)),日本(Tokyo)");

    dlg->tree()->setCurrentItem(at(*dlg, {0}));
    dlg->OnMoveUp();
    EXPECT_EQ(lastBox(), "国家/地区[中国]已在最上端,无法上移.");
    dlg->tree()->setCurrentItem(at(*dlg, {0, 1, 1}));
    dlg->OnMoveDown();
    EXPECT_EQ(lastBox(), "城市/区县[深圳]已在最下端,无法下移.");
    dlg->tree()->setCurrentItem(at(*dlg, {0, 1}));
    // 广东省 trades places with 北京市, and the current item follows it to {0, 0}.
    dlg->OnMoveUp();
    EXPECT_EQ(outline(*dlg), "中国(广东省(广州,深圳),北京市),日本(Tokyo)");
    EXPECT_EQ(dlg->tree()->currentItem(), at(*dlg, {0, 0}));

    dlg->tree()->setCurrentItem(at(*dlg, {0}));
    // Yes answers the delete confirmation.
    boxes.answer(msgbox::IdYes);
    dlg->OnDelete();
    EXPECT_EQ(lastBox(), "你确认需要删除国家/地区[中国]吗,请确认(Y/N)");
    EXPECT_EQ(outline(*dlg), "日本(Tokyo)");
    // Five boxes in all: the two rename refusals, the two end-of-list refusals and the delete
    // confirmation.
    EXPECT_EQ(boxes.calls().size(), 5u);

    // The save accepts the dialog, sets modified and replaces the stored regions with the tree.
    // That drops the " 中国 " and "(所有@)" entries the tree no longer holds.
    dlg->OnSave();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(modified);
    EXPECT_EQ(regions.JoinLevel1(';'), "日本");
    ASSERT_TRUE(regions.GetLevel2List("日本"));
    EXPECT_EQ(*regions.GetLevel2List("日本"), (std::vector<std::string>{"Tokyo"}));
}

// A move puts a new copy of the item in place: it comes folded, as every
// new item does, with its sub-items in their order.
TEST_F(RegionEditorTest, AMovedItemComesFolded) {
    auto dlg = open();
    // The test starts by unfolding 中国 and 广东省. After the move, the country keeps its state while
    // the moved province comes back folded.
    dlg->show();
    at(*dlg, {0})->setExpanded(true);
    at(*dlg, {0, 1})->setExpanded(true);
    dlg->tree()->setCurrentItem(at(*dlg, {0, 1}));
    dlg->OnMoveUp();
    EXPECT_EQ(outline(*dlg), "中国(广东省(广州,深圳),北京市),Japan(Tokyo)");
    EXPECT_TRUE(at(*dlg, {0})->isExpanded());
    EXPECT_FALSE(at(*dlg, {0, 0})->isExpanded());
    at(*dlg, {0})->setExpanded(false);
    dlg->tree()->setCurrentItem(at(*dlg, {0}));
    // 中国 moves below Japan. It comes back folded, and so does its province 广东省.
    dlg->OnMoveDown();
    EXPECT_EQ(outline(*dlg), "Japan(Tokyo),中国(广东省(广州,深圳),北京市)");
    EXPECT_FALSE(at(*dlg, {1})->isExpanded());
    EXPECT_FALSE(at(*dlg, {1, 0})->isExpanded());
}

TEST_F(RegionEditorTest, CancelLeavesTheRegionTree) {
    auto dlg = open();
    dlg->tree()->setCurrentItem(at(*dlg, {0}));
    boxes.answer(msgbox::IdYes);
    dlg->OnDelete();
    // The delete changed only the tree. A reject neither sets modified nor touches the stored
    // names, which keep their spaces and the "(所有@)" entry.
    dlg->reject();
    EXPECT_FALSE(modified);
    EXPECT_EQ(regions.JoinLevel1(';'), " 中国 ;(所有@);Japan");
}

// Enter acts on the push button that has the focus, as a dialog's buttons do
// on the desktop; the save button only when no push button has it.
TEST_F(RegionEditorTest, EnterPressesTheFocusedButton) {
    auto dlg = open();
    dlg->show();
    // Key clicks reach the buttons only once the window is the active one.
    QApplication::setActiveWindow(dlg.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    dlg->tree()->setCurrentItem(at(*dlg, {1}));
    auto* remove = findByResourceId<QPushButton>(dlg.get(), C3LArrayDlg::IDC_DELETE);
    remove->setFocus();
    boxes.answer(msgbox::IdYes);
    // Return runs the focused delete button rather than the save, so the dialog stays open after
    // the deletion.
    QTest::keyClick(remove, Qt::Key_Return);
    EXPECT_EQ(lastBox(), "你确认需要删除国家/地区[Japan]吗,请确认(Y/N)");
    EXPECT_EQ(outline(*dlg), "中国(北京市,广东省(广州,深圳))");
    EXPECT_TRUE(dlg->isVisible());

    // 取 消 pressed and released off it keeps the focus.
    auto* cancel = findByResourceId<QPushButton>(dlg.get(), IDCANCEL);
    // The press lands on 取 消 and the release lands off it, so it is no click. The dialog stays
    // open, but the button keeps the focus that the press gave it.
    QTest::mousePress(cancel, Qt::LeftButton, {}, cancel->rect().center());
    QTest::mouseMove(dlg.get(), dlg->rect().center());
    QTest::mouseRelease(cancel, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), cancel);
    // Enter now presses the focused cancel button, which rejects the dialog.
    QTest::keyClick(cancel, Qt::Key_Enter);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(modified);
    EXPECT_EQ(regions.JoinLevel1(';'), " 中国 ;(所有@);Japan");

    auto again = open();
    again->show();
    QApplication::setActiveWindow(again.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(again.get()));
    again->tree()->setFocus();
    // With the tree focused, no push button has the focus, so Return falls to the save.
    QTest::keyClick(again->tree(), Qt::Key_Return);
    EXPECT_EQ(again->result(), QDialog::Accepted);
    EXPECT_TRUE(modified);
}

TEST_F(RegionEditorTest, DefaultsComeFromTheDefaultsFileThenTheBuiltInTable) {
    {
        // With no defaults file in the temporary directory, the built-in table fills the tree: 7
        // countries, 中国 first with 34 provinces. No message box is shown.
        auto dlg = open();
        dlg->OnDefaults();
        EXPECT_EQ(dlg->tree()->topLevelItemCount(), 7);
        EXPECT_EQ(fromQString(dlg->tree()->topLevelItem(0)->text(0)), "中国");
        EXPECT_EQ(dlg->tree()->topLevelItem(0)->childCount(), 34);
        EXPECT_TRUE(boxes.calls().empty());
    }
    // A defaults file in the section-and-key form with CRLF lines. The province keys carry the
    // country's name after a dot.
    std::ofstream(dir / "Velmoran.SYS")
        << "[Country_Province_City]\r\nCountryCount=1\r\nCountryValue1=火星\r\n"
           "ProvinceCount.火星=1\r\nProvinceValue1.火星=北极\r\n";
    auto dlg = open();
    dlg->OnDefaults();
    // The file's content replaces the built-in table.
    EXPECT_EQ(outline(*dlg), "火星(北极)");
    dlg->OnSave();
    EXPECT_EQ(regions.JoinLevel1(';'), "火星");
}

// An empty tree opens with the save button off; the defaults turn it on, so
// they can be saved.
// Save stays as the opening left it: disabled for a tree empty at the
// opening, even once the defaults fill it.
TEST_F(RegionEditorTest, SaveDisabledForAnEmptyTreeStaysDisabled) {
    regions.RemoveAll();
    auto dlg = open();
    // The tree is empty when the dialog opens, so save starts disabled. The defaults fill the
    // tree, but save stays disabled.
    EXPECT_FALSE(enabled(*dlg, IDOK));
    dlg->OnDefaults();
    EXPECT_GT(dlg->tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(enabled(*dlg, IDOK));
}

} // namespace

// A country or province named with "=" is refused in the input dialog, which
// stays open for another name: its name becomes part of the keys of the
// settings file, where "=" ends a key. A city's name is only a value there.
TEST(RegionEditorNames, EqualsIsRefusedInCountriesAndProvincesOnly) {
    TempDir dir;
    C3LArray regions;
    regions.AddLevel1("中国");
    regions.AddLevel2("中国", "广东省");
    bool modified = false;
    // Built without the fixture's askName, so each add or rename here shows the input dialog
    // IDD_INPUT_INFO, which the script fills in.
    C3LArrayDlg dlg("修改地区分类:", 3, regions, modified, dir / "Velmoran.SYS");
    dlg.show();
    ScriptedMessageBoxes boxes;
    const std::string refusal = "[国家/地区名称]类型: 不允许下列字符[](){TAB键}和\";|$%~=\".";
    struct Case {
        std::vector<int> path; // the item selected
        std::function<void()> command;
        const char* refused;
        const char* taken;
        std::string told;
    };
    // The rename of the province at {0, 0} is refused with the province wording, not the country
    // wording.
    const Case cases[] = {
        {{}, [&] { dlg.OnAddCountry(); }, "a=b", "ab", refusal},
        {{0},
         [&] { dlg.OnAddProvince(); },
         "c=d",
         "cd",
         "[省份/州市名称]类型: 不允许下列字符[](){TAB键}和\";|$%~=\"."},
        {{0, 0},
         [&] { dlg.OnRename(); },
         "x=y",
         "xy",
         "[省份/州市名称]类型: 不允许下列字符[](){TAB键}和\";|$%~=\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        QTreeWidgetItem* item = nullptr;
        // An empty path leaves no current item, so the new country is appended at the end.
        for (int i : c.path)
            item = item ? item->child(i) : dlg.tree()->topLevelItem(i);
        dlg.tree()->setCurrentItem(item);
        const size_t before = boxes.calls().size();
        ModalScript script;
        // The first name is refused while the input dialog stays open. The second name is typed
        // into the same dialog and accepted.
        script.on(IDD_INPUT_INFO, [&](QWidget* d) {
            ModalScript::type(d, IDC_INPUT_VALUE, c.refused);
            ModalScript::click(d, IDOK);
            EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
            ModalScript::type(d, IDC_INPUT_VALUE, c.taken);
            ModalScript::click(d, IDOK);
        });
        // The command is queued on the event loop so that it runs inside runModal, which drives
        // the input dialog through the script.
        QTimer::singleShot(0, &dlg, c.command);
        runModal(script);
        // Exactly one box per case: the refusal.
        ASSERT_EQ(boxes.calls().size(), before + 1);
        EXPECT_EQ(boxes.calls().back().text, c.told);
    }
    // A city may be named so.
    dlg.tree()->setCurrentItem(dlg.tree()->topLevelItem(0)->child(0));
    ModalScript city;
    city.on(IDD_INPUT_INFO, [](QWidget* d) {
        ModalScript::type(d, IDC_INPUT_VALUE, "e=f");
        ModalScript::click(d, IDOK);
    });
    const size_t before = boxes.calls().size();
    QTimer::singleShot(0, &dlg, [&] { dlg.OnAddCity(); });
    runModal(city);
    EXPECT_EQ(boxes.calls().size(), before);
    dlg.OnSave();
    // After the save: "ab" follows 中国. 广东省 kept its place under its new name "xy", and "cd" was
    // appended after it.
    EXPECT_EQ(regions.GetLevel1List(), (std::vector<std::string>{"中国", "ab"}));
    const auto* provinces = regions.GetLevel2List("中国");
    ASSERT_NE(provinces, nullptr);
    EXPECT_EQ(*provinces, (std::vector<std::string>{"xy", "cd"}));
    const auto* cities = regions.GetLevel3List("中国", "xy");
    ASSERT_NE(cities, nullptr);
    // The city keeps the "=" in its name.
    EXPECT_EQ(*cities, std::vector<std::string>{"e=f"});
}
