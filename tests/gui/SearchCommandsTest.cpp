// The search commands and relation tools of the main window, driven as a
// user would: the search box, the dialogs through ModalScript, the questions
// through the message-box seam.
#include "mainframe/SearchCommands.h"

#include "Pallix/src/GbkText.h"
#include "app/CardStoreSession.h"
#include "app/StartupProgressDlg.h"
#include "app/StoreFrameHost.h"
#include "data/CardList.h"
#include "data/FolderPathList.h"
#include "data/LunarCalendar.h"
#include "data/PrivacyFields.h"
#include "data/RecordFields.h"
#include "data/ThreeLevelArray.h"
#include "data/ValueList.h"
#include "edit/BirthdaySearchDlg.h"
#include "edit/CardImportSheet.h"
#include "edit/EditResource.h"
#include "edit/PersEditRelationItsDlg.h"
#include "edit/RelationInputDlg.h"
#include "lists/AutoCompleteCombo.h"
#include "lists/CardCollectionSource.h"
#include "lists/CardListView.h"
#include "lists/GfxListCtrl.h"
#include "lists/SMSFolderTree.h"
#include "lists/SysFolderTree.h"
#include "mainframe/AdvancedFindDlg.h"
#include "mainframe/CardNavigation.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/SMSCommands.h"
#include "mainframe/SameCardDlg.h"
#include "panes/DetailPanes.h"
#include "panes/DetailRows.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/CommandIds.h"
#include "res/resource.h"
#include "sms/core/SMSFolderFile.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/TriggerAction.h"
#include "tests/support/TempDir.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using Fields = std::map<int, std::string>;

// Fixture that builds the main window over an in-memory card store session. SetUp wires the host
// to the session first. Each test then adds cards with pers() or unit() and calls open(). Cards
// added before open() are in the first list the frame shows. Cards added afterwards reach the list
// only through a refresh or a search. TearDown drops the frame explicitly, so the window goes
// before the fixture's other members.
class SearchCommandsTest : public ::testing::Test {
protected:
    // Runs before any card is added or the frame is built. open() constructs the frame from this
    // host, so the host must already be connected to the session's card lists when that happens.
    void SetUp() override { wireStoreCards(host, session); }
    // Resetting here destroys the frame and its child windows while the session, host and settings
    // it was built from are still alive.
    void TearDown() override { frame.reset(); }

    // Adds one card built from the given field map and returns the number the list gave it. That
    // number is what FindByUID, select() and shown() use.
    template <class List>
    static int add(List& list, const Fields& fields) {
        // The card type comes from what the list's GetAt returns, so one helper serves both the
        // personal and the company list. decltype leaves GetAt unevaluated, so this also works
        // while the list is still empty.
        typename std::remove_reference_t<decltype(*list.GetAt(0))> card;
        // Fields are set in the std::map's key order. Giving the same field twice in one
        // initializer keeps only one value.
        for (const auto& [f, v] : fields)
            card.SetField(f, v);
        // The mark is set afterwards through FindByUID on the stored card, because the local card
        // is only the template passed to Add. Example: a state of "D" gives mark 0, so the card is
        // hidden from the first list; "" or "S" gives mark 1.
        const int number = list.Add(card, -1);
        // Shown as under "[所有@]": every card outside the recycle bin.
        list.FindByUID(number)->SetMark(
            card.GetField(stateOf(card)).find('D') == std::string_view::npos ? 1 : 0);
        // Callers keep this number to compare against shown() and to find the card again after
        // searches change its state letters.
        return number;
    }
    // These overloads pick the state field for the card type at compile time, so add() reads
    // PF_STATE on personal cards and UF_STATE on company cards.
    static int stateOf(const CPersCard&) { return PF_STATE; }
    static int stateOf(const CUnitCard&) { return UF_STATE; }
    int pers(const Fields& f) { return add(session.persCards(), f); }
    int unit(const Fields& f) { return add(session.unitCards(), f); }

    // Builds and shows the frame from the fixture's settings and host. Settings such as
    // findTextList must therefore be filled before this call. Processing events lets the work
    // queued by showing the window finish before a test inspects lists or folder trees.
    void open() {
        frame = std::make_unique<CMainFrame>(settings, host);
        frame->show();
        // Cached for the tests. It stays null until open() runs, so helpers that use it may only
        // be called after open().
        ws = frame->workspace();
        QApplication::processEvents();
    }
    // Page 0 is the personal list; every other value gives the company list, so view(2) is the
    // company list too. The static_cast gives both branches of the conditional one type.
    CCardListView& view(int page) const {
        return page == 0 ? static_cast<CCardListView&>(*ws->persListView()) : *ws->unitListView();
    }
    // Replaces the list's selection with whole rows for the given card numbers. A number not shown
    // in the list is skipped without complaint. An empty list clears the selection, which the
    // tests use to provoke the "select a card" messages.
    void select(int page, std::initializer_list<int> numbers) {
        CCardListView& v = view(page);
        v.grid()->clearSelection();
        for (int n : numbers)
            for (int r = 0; r < v.model()->rowCount(); ++r)
                if (v.model()->numberOfRow(r) == n)
                    v.grid()->selectionModel()->select(v.model()->index(r, 0),
                                                       QItemSelectionModel::Select |
                                                           QItemSelectionModel::Rows);
    }
    // Merges the cards selected in the list as the user does (强制合并名片, then
    // OK in the sheet); the texts of the messages shown.
    std::vector<std::string> mergeInTheSheet(std::initializer_list<int> numbers, int page = 0) {
        // The selection must be in place before the command fires, because the merge reads it.
        select(page, numbers);
        // The recorder is created before the command, so every message box shown during the merge,
        // including those after the sheet closes, is captured. It is also what keeps real message
        // boxes from opening.
        ScriptedMessageBoxes boxes;
        ModalScript script;
        // The handler is registered before the command is triggered. The sheet is modal, so the
        // script has to be ready by the time it opens. Clicking OK accepts whatever the sheet
        // offers unchanged.
        script.on(CCardImportSheet::kDialogId,
                  [](QWidget* s) { static_cast<CCardImportSheet*>(s)->okButton()->click(); });
        triggerAction(*frame, ID_MERGE_CARDS);
        runModal(script);
        // An unexpected dialog means the merge opened something other than the sheet; the check
        // fails the calling test instead of hanging.
        EXPECT_TRUE(script.unexpected().empty());
        std::vector<std::string> texts;
        // Only the texts are returned, in the order the boxes appeared. An empty vector means the
        // merge said nothing.
        for (const auto& call : boxes.calls())
            texts.push_back(call.text);
        return texts;
    }
    // The card numbers the list shows, top first.
    std::vector<int> shown(int page) const {
        // Collects the card number of every row the list model holds, which is what the list shows
        // after the current filter.
        std::vector<int> numbers;
        for (int r = 0; r < view(page).model()->rowCount(); ++r)
            numbers.push_back(view(page).model()->numberOfRow(r));
        // Sorted ascending, so comparisons do not depend on the column the list is sorted by.
        // Expected vectors are therefore written in ascending card number.
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    // Searches write their result into the state field, and these helpers read it back. The card
    // must still exist, because FindByUID's result is dereferenced without a check.
    std::string persState(int number) {
        return std::string(session.persCards().FindByUID(number)->GetField(PF_STATE));
    }
    std::string unitState(int number) {
        return std::string(session.unitCards().FindByUID(number)->GetField(UF_STATE));
    }
    // Text of the system folder tree's current item on the given page. An empty string means no
    // item is current, so a test that expects a folder name fails rather than crashing.
    std::string selectedSystemFolder(int page) const {
        QTreeWidgetItem* item = cardnav::systemFolderTree(*ws, page)->currentItem();
        return item ? fromQString(item->text(0)) : std::string();
    }
    // Back to every card outside the recycle bin, as a click on "[所有@]".
    void showAll(int page) {
        CSysFolderTree* tree = ws->sysFolderTree(page);
        tree->OnClick(tree->allItem());
        QApplication::processEvents();
    }
    // Only sets the box's edit text. Nothing is searched until a test triggers a command or
    // presses Enter, and the history is not touched here.
    void typeKeyword(const char* text) { frame->searchBox()->setEditText(toQString(text)); }
    // 生日提醒(手工) with the range and the lunar option given.
    void remindBirthdays(const char* sm, const char* sd, const char* em, const char* ed,
                         bool lunar) {
        // The dialog's handler types the four month and day fields as text, sets the lunar box and
        // clicks OK. An invalid range would leave the dialog open and show up in the script as
        // unexpected.
        ModalScript script;
        script.on(CBirthdaySearchDlg::kDialogId, [=](QWidget* dlg) {
            ModalScript::type(dlg, CBirthdaySearchDlg::kStartMonth, sm);
            ModalScript::type(dlg, CBirthdaySearchDlg::kStartDay, sd);
            ModalScript::type(dlg, CBirthdaySearchDlg::kEndMonth, em);
            ModalScript::type(dlg, CBirthdaySearchDlg::kEndDay, ed);
            findByResourceId<QCheckBox>(dlg, CBirthdaySearchDlg::kLunar)->setChecked(lunar);
            ModalScript::click(dlg, IDOK);
        });
        // The action is triggered first and runModal then drives the dialog it opened; the reverse
        // order would find no dialog to handle.
        triggerAction(*frame, ID_BIRTHDAY_REMINDER);
        runModal(script);
        EXPECT_TRUE(script.unexpected().empty());
    }
    // The search box's items in index order. The newest term sits at index 0, as the expectations
    // below show.
    std::vector<std::string> history() const {
        std::vector<std::string> items;
        for (int i = 0; i < frame->searchBox()->count(); ++i)
            items.push_back(fromQString(frame->searchBox()->itemText(i)));
        return items;
    }

    // Declared before the references that follow. Members are initialized in declaration order, so
    // those references bind to the settings store of a session that already exists.
    CCardStoreSession session;
    // These aliases point into the session's settings store; a test that needs folder lists, such
    // as the SMS tests, uses them directly.
    C3LArray& regions = session.settingsStore().regions;
    CFolderPathList& persFolders = session.settingsStore().persFolders;
    CFolderPathList& unitFolders = session.settingsStore().unitFolders;
    CFolderPathList& smsFolders = session.settingsStore().smsFolders;
    FrameHost host;
    // open() reads these settings, so tests that seed the search history fill findTextList before
    // calling it.
    FrameSettings settings;
    std::unique_ptr<CMainFrame> frame;
    // Null until open() runs; the helpers that go through it therefore need a frame.
    CMainWorkspaceWnd* ws = nullptr;
};

// Quick search trims the typed keyword, matches it regardless of letter case and marks the cards
// it finds with "S". It skips cards in the recycle bin and clears the marks of the previous
// result.
TEST_F(SearchCommandsTest, QuickSearchMarksTheResultAndKeepsOneHistoryEntry) {
    // Matches "trade" in its notes.
    const int a = pers({{PF_NAME, "张三"}, {PF_NOTES, "Trade Fair"}});
    // Also matches, but its "D" state keeps it out of the search, and it keeps "D" without gaining
    // "S".
    const int b = pers({{PF_NAME, "李四"}, {PF_NOTES, "trade fair"}, {PF_STATE, "D"}});
    // Holds an "S" from some earlier result. The new search removes it even though this card does
    // not match.
    const int c = pers({{PF_NAME, "王五"}, {PF_STATE, "S"}});
    open();
    ScriptedMessageBoxes boxes;
    // Surrounding blanks are trimmed, so both the search and the history use "trade".
    typeKeyword("  trade ");
    triggerAction(*frame, ID_QUICK_SEARCH);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(persState(a), "S");
    EXPECT_EQ(persState(b), "D");
    EXPECT_EQ(persState(c), "");
    EXPECT_EQ(shown(0), (std::vector<int>{a}));
    // The result is shown as the last-search system folder, so the tree follows the list.
    EXPECT_EQ(selectedSystemFolder(0), cardnav::kLastSearchItem);
    EXPECT_EQ(history(), (std::vector<std::string>{"trade"}));

    // A differently cased repeat of the same term finds the same card. The history keeps its
    // single lower-case entry rather than adding "TRADE".
    typeKeyword("TRADE");
    triggerAction(*frame, ID_QUICK_SEARCH);
    EXPECT_EQ(history(), (std::vector<std::string>{"trade"}));
    EXPECT_EQ(persState(a), "S");

    // Nothing found: the old result goes, the message comes over an empty list.
    typeKeyword("没有");
    // A term that matches nothing still clears the earlier "S" marks, empties the list and is
    // added to the front of the history, which now holds two entries.
    triggerAction(*frame, ID_QUICK_SEARCH);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "没有满足条件的个人名片!");
    EXPECT_EQ(persState(a), "");
    EXPECT_TRUE(shown(0).empty());
    EXPECT_EQ(history(), (std::vector<std::string>{"没有", "trade"}));

    // A keyword of blanks trims to nothing. It is refused with a message and leaves the history at
    // two entries.
    typeKeyword("   ");
    triggerAction(*frame, ID_QUICK_SEARCH);
    EXPECT_EQ(boxes.calls().back().text, "请输入搜索关键字!");
    EXPECT_EQ(history().size(), 2u);
}

// Each card is tested once the last search's "S" is gone from it: "s" after
// "ZHANG" finds nothing, by the quick search and by the advanced search over
// all cards or over the cards shown.
TEST_F(SearchCommandsTest, ASearchNeverFindsTheLetterTheLastSearchLeft) {
    const int zhang = pers({{PF_NAME, "ZHANG"}});
    const int wang = pers({{PF_NAME, "WANG"}});
    open();
    QComboBox* box = frame->searchBox();
    // Replaces the box's text the way a keyboard user does: focus the box, select all text with
    // End then Shift+Home, type over it and press Enter.
    auto quickSearch = [&](const char* typed) {
        box->setFocus();
        // Ctrl+A is the frame's select-all of the list: the text is selected
        // from its end back to its start.
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    };
    // Opens the advanced search and fills its keyword and field range. It then picks the scope
    // radio given by `cards` and confirms with OK.
    auto advancedSearch = [&](const char* typed, int cards) {
        ModalScript script;
        // Captures `typed` and `cards` by reference. That is safe here because runModal finishes
        // the dialog before the lambda returns.
        script.on(CAdvancedFindDlg::kDialogId, [&](QWidget* dlg) {
            findByResourceId<CAutoCompleteCombo>(dlg, CAdvancedFindDlg::kKeyword)->SetText(typed);
            findByResourceId<QComboBox>(dlg, CAdvancedFindDlg::kFieldRange)
                ->setCurrentText(toQString("所有信息"));
            findByResourceId<QRadioButton>(dlg, cards)->setChecked(true);
            ModalScript::click(dlg, IDOK);
        });
        triggerAction(*frame, ID_ADVANCED_SEARCH);
        runModal(script);
        EXPECT_TRUE(script.unexpected().empty());
    };
    // Three ways to search for "s", run in turn against the same two cards. SCOPED_TRACE names the
    // failing one.
    const struct {
        const char* name;
        std::function<void()> searchS;
    } searches[] = {
        {"quick search", [&] { quickSearch("s"); }},
        {"all cards", [&] { advancedSearch("s", CAdvancedFindDlg::kAllCards); }},
        {"cards shown", [&] { advancedSearch("s", CAdvancedFindDlg::kCurrentCards); }},
    };
    // Each round starts with a quick search for "ZHANG" that gives zhang an "S". The search that
    // follows must not match that letter. Neither name contains an "s", so the only place it could
    // match is the state field.
    for (const auto& s : searches) {
        SCOPED_TRACE(s.name);
        {
            // The first recorder lives only in this block. The second one therefore counts just
            // the message from the "s" search.
            ScriptedMessageBoxes boxes;
            quickSearch("ZHANG");
            EXPECT_TRUE(boxes.calls().empty());
        }
        EXPECT_EQ(shown(0), (std::vector<int>{zhang}));
        EXPECT_EQ(persState(zhang), "S");
        ScriptedMessageBoxes boxes;
        s.searchS();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "没有满足条件的个人名片!");
        EXPECT_TRUE(shown(0).empty());
        // Both cards end without a mark: zhang lost the "S" before it was tested, and wang never
        // had one.
        EXPECT_EQ(persState(zhang), "");
        EXPECT_EQ(persState(wang), "");
        EXPECT_EQ(selectedSystemFolder(0), cardnav::kLastSearchItem);
    }
}

// F8 shows the list again under the letter tab the user chose, also when the
// list came from a search.
TEST_F(SearchCommandsTest, RefreshAfterASearchKeepsTheLetterTab) {
    // The search keys decide which letter tab a card falls under; the name only decides what the
    // quick search matches.
    const int zhang = pers({{PF_NAME, "ZHANG"}, {PF_SEARCH_KEY, "ZHANG"}});
    const int wang = pers({{PF_NAME, "WANG"}, {PF_SEARCH_KEY, "WANG"}});
    pers({{PF_NAME, "LI"}, {PF_SEARCH_KEY, "LI"}});
    open();
    frame->activateWindow();
    QComboBox* box = frame->searchBox();
    box->setFocus();
    // "ANG" matches ZHANG and WANG but not LI.
    QTest::keyClicks(box, "ANG");
    {
        ScriptedMessageBoxes boxes;
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(boxes.calls().empty());
    }
    QApplication::processEvents();
    CCardListView& v = view(0);
    // The search result is shown under tab index 0 whatever tab was chosen before.
    EXPECT_EQ(v.tabs()->currentIndex(), 0);
    EXPECT_EQ(shown(0), (std::vector<int>{zhang, wang}));

    // Finds the tab by its caption rather than by a fixed index; the assertion below fails cleanly
    // if no tab has that caption.
    int yz = 0;
    while (yz < v.tabs()->count() && v.tabs()->tabText(yz) != QStringLiteral("YZ"))
        ++yz;
    ASSERT_LT(yz, v.tabs()->count());
    // A real mouse click on the tab narrows the shown search result to zhang.
    QTest::mouseClick(v.tabs(), Qt::LeftButton, {}, v.tabs()->tabRect(yz).center());
    QApplication::processEvents();
    EXPECT_EQ(shown(0), (std::vector<int>{zhang}));

    // F8 goes to whatever widget holds the focus, as a key press from the user would.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_F8);
    QApplication::processEvents();
    // After the refresh the chosen tab, the narrowed result and the last-search folder are all
    // still in place.
    EXPECT_EQ(v.tabs()->currentIndex(), yz);
    EXPECT_EQ(shown(0), (std::vector<int>{zhang}));
    EXPECT_EQ(selectedSystemFolder(0), cardnav::kLastSearchItem);
}

TEST_F(SearchCommandsTest, EnterTypedIntoTheSearchBoxRunsTheQuickSearch) {
    const int a = pers({{PF_NAME, "张三"}, {PF_NOTES, "Trade Fair"}});
    pers({{PF_NAME, "李四"}});
    open();
    ScriptedMessageBoxes boxes;
    QComboBox* box = frame->searchBox();
    box->setFocus();
    // Keys go where the keyboard sends them: the combo, its line edit's focus proxy.
    QTest::keyClicks(box, "trade");
    // Checks that the typed keys reached the line edit before Enter is pressed. Otherwise a search
    // for an empty keyword would fail the test for the wrong reason.
    EXPECT_EQ(box->currentText(), QStringLiteral("trade"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(shown(0), (std::vector<int>{a}));
    EXPECT_EQ(selectedSystemFolder(0), cardnav::kLastSearchItem);
    EXPECT_EQ(history(), (std::vector<std::string>{"trade"}));
}

// Enter while the history list is open searches the item the arrows chose,
// and the list closes; with no item chosen, it searches what was typed.
TEST_F(SearchCommandsTest, EnterInTheOpenHistoryListSearchesTheChosenItem) {
    // Only the notes of these two cards hold the history terms.
    const int fair = pers({{PF_NAME, "张三"}, {PF_NOTES, "Trade Fair"}});
    const int li = pers({{PF_NAME, "李四"}, {PF_NOTES, "Harbour"}});
    // Seeds the box's history before open() builds the frame that reads it.
    settings.findTextList = {"harbour", "fair"};
    open();
    QComboBox* box = frame->searchBox();
    QAbstractItemView* list = box->view();
    box->setFocus();
    const struct {
        const char* typed;
        int downs;
        std::vector<int> found;
        const char* text;
    } cases[] = {{"fa", 2, {fair}, "fair"}, {"", 1, {li}, "harbour"}, {"harb", 0, {li}, "harb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Selects and erases the box's whole text before typing. Each case starts from an empty
        // box, whatever the previous case left in it.
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, c.typed);
        // Alt+Down opens the history list without choosing an item.
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(list->isVisible());
        // Clears the list's current row, so the Down presses count from no choice at all.
        list->setCurrentIndex(QModelIndex());
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        ScriptedMessageBoxes boxes;
        // Enter goes to the popup's view, not to the combo, as it does while the list is open.
        QTest::keyClick(list, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(boxes.calls().empty());
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.text));
        EXPECT_EQ(shown(0), c.found);
        EXPECT_EQ(selectedSystemFolder(0), cardnav::kLastSearchItem);
    }
    // The chosen entries were already in the history and are not added again. Only the typed
    // "harb" is new, and it comes first.
    EXPECT_EQ(history(), (std::vector<std::string>{"harb", "harbour", "fair"}));
}

// The frame's keys work while the history list is open, as they do with the
// box's text: F10 turns to the company page and closes the list.
TEST_F(SearchCommandsTest, TheFramesKeysWorkWhileTheHistoryListIsOpen) {
    settings.findTextList = {"harbour", "fair"};
    open();
    QComboBox* box = frame->searchBox();
    QAbstractItemView* list = box->view();
    box->setFocus();
    // Starts on the personal page, so a move to index 1 can only come from the F10 key below.
    frame->workspace()->setCurrentIndex(0);
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(list->isVisible());
    // The key goes to the popup view that has the focus. The frame must still act on it and close
    // the list.
    QTest::keyClick(list, Qt::Key_F10);
    QApplication::processEvents();
    EXPECT_EQ(frame->workspace()->currentIndex(), 1);
    EXPECT_FALSE(list->isVisible());
}

// What the user types is what Enter searches, on the card pages and the SMS
// page alike: a shorter term typed after a longer one is not completed to the
// history entry it begins, which stays in the box's list.
TEST_F(SearchCommandsTest, EnterSearchesTheTermTypedNotAHistoryEntryItBegins) {
    // The SMS page reads its folder files from this directory, and TempDir removes them
    // afterwards.
    TempDir dir;
    CSMSList smsShown;
    // The SMS wiring goes into the host before open(); the frame takes it from the host when it is
    // built.
    host.sms.sms = &smsShown;
    host.sms.smsFolders = &smsFolders;
    host.sms.smsFolder = dir.path();
    CSMSList outbox;
    // Two outbox messages whose contents hold the two mobiles below. On the SMS page, "1380013"
    // matches one of them and "138" matches both.
    for (const char* content : {"号码13800131111", "号码13899990000"}) {
        CSMSRecord r;
        r.SetField(CSMSRecord::Mobiles, "10086");
        r.SetField(CSMSRecord::Content, content);
        outbox.Add(r, -1);
    }
    // The save must succeed. Otherwise the SMS page would have nothing to search, and the counts
    // below would fail for an unrelated reason.
    ASSERT_TRUE(
        saveSMSFolderFile(outbox, {dir.path(), "[发件箱]", smsSystemFileName(SmsOutbox)}).ok());
    const int longer = pers({{PF_NAME, "甲"}, {PF_MOBILE, "13800131111"}});
    const int shorter = pers({{PF_NAME, "乙"}, {PF_MOBILE, "13899990000"}});
    open();
    QComboBox* box = frame->searchBox();
    // Click into the box, select the text from its end back to its start
    // (Ctrl+A selects the list's rows), erase, type and press Enter.
    auto search = [&](const char* typed) {
        // The mouse click into the line edit puts the caret there as a user would. The End,
        // Shift+Home and Backspace sequence then empties the box before typing.
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, typed);
        ScriptedMessageBoxes boxes;
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(boxes.calls().empty());
    };
    // For each page, a way to count the search result: the personal list's rows, or the SMS list
    // the host exposes.
    const struct {
        int page;
        std::function<int()> found;
    } pages[] = {
        {CMainWorkspaceWnd::PersPage, [&] { return static_cast<int>(shown(0).size()); }},
        {CMainWorkspaceWnd::SMSPage, [&] { return smsShown.GetCount(); }},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        ws->setCurrentIndex(p.page);
        // The longer term first: one hit. The shorter "138" that follows is a prefix of that
        // history entry, yet the box keeps "138" and finds two.
        search("1380013");
        EXPECT_EQ(p.found(), 1);
        search("138");
        EXPECT_EQ(box->currentText(), QStringLiteral("138"));
        EXPECT_EQ(p.found(), 2);
    }
    // The SMS searches leave the personal list showing the "138" result from the first round. The
    // history holds each term once, although each was searched on both pages.
    EXPECT_EQ(shown(0), (std::vector<int>{longer, shorter}));
    EXPECT_EQ(history(), (std::vector<std::string>{"138", "1380013"}));
}

// The advanced search's keyword box completes what is typed from its list
// (the history), but not right after Backspace or Delete.
TEST_F(SearchCommandsTest, AdvancedSearchKeywordCompletesFromTheHistory) {
    const int longer = pers({{PF_NAME, "甲"}, {PF_MOBILE, "13800131111"}});
    const int shorter = pers({{PF_NAME, "乙"}, {PF_MOBILE, "13899990000"}});
    open();
    // An entry added to the main search box's history, which the dialog's keyword box then offers
    // for completion.
    frame->searchBox()->addItem(toQString("1380013"));
    const struct {
        std::vector<Qt::Key> keysAfter138;
        std::string searched;
        std::vector<int> found;
    } cases[] = {
        {{}, "1380013", {longer}},
        {{Qt::Key_Backspace}, "138", {longer, shorter}},
        {{Qt::Key_Delete}, "138", {longer, shorter}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.searched + " after " + std::to_string(c.keysAfter138.size()) + " keys");
        // Empties the main box, so the dialog does not start with a keyword taken from it.
        typeKeyword("");
        std::string inBox;
        ModalScript script;
        script.on(CAdvancedFindDlg::kDialogId, [&](QWidget* dlg) {
            findByResourceId<QRadioButton>(dlg, CAdvancedFindDlg::kAllCards)->setChecked(true);
            auto* keyword = findByResourceId<QComboBox>(dlg, CAdvancedFindDlg::kKeyword);
            keyword->setFocus();
            QTest::keyClicks(keyword, "138");
            for (Qt::Key key : c.keysAfter138)
                QTest::keyClick(keyword, key);
            // Read before Return, so the check below sees what the keyword box held when the
            // dialog was accepted.
            inBox = fromQString(keyword->currentText());
            // Return in the keyword box accepts the dialog; OK is never clicked here.
            QTest::keyClick(keyword, Qt::Key_Return);
        });
        triggerAction(*frame, ID_ADVANCED_SEARCH);
        runModal(script);
        EXPECT_TRUE(script.unexpected().empty());
        EXPECT_EQ(inBox, c.searched);
        EXPECT_EQ(shown(0), c.found);
        // Whatever was searched moves to the front of the main box's history.
        EXPECT_EQ(history().front(), c.searched);
    }
}

// A mobile is found by the digits of a number the list shows, blanks and
// country code and all, never by digits that run from one number into the
// next.
TEST_F(SearchCommandsTest, QuickSearchFindsAMobileByTheDigitsOfEachNumberShown) {
    // Two mobiles in one field: the first is written in groups with blanks, the second is solid.
    const int grouped = unit({{UF_NAME, "甲"}, {UF_MOBILE, "139 1111 2222 13700000000"}});
    const int fixedFirst = unit({{UF_NAME, "乙"}, {UF_MOBILE, "010-12345678 13911112222"}});
    // A near miss: differs from the first keyword only in the last digit.
    unit({{UF_NAME, "丙"}, {UF_MOBILE, "13911112223"}});
    const int lone = pers({{PF_NAME, "张三"}, {PF_MOBILE, "139 8888 7777"}});
    const int plus = pers({{PF_NAME, "李四"}, {PF_MOBILE, "+86 137 0000 1111 ;"}});
    pers({{PF_NAME, "王五"}, {PF_MOBILE, "13988887770"}});
    open();
    // Trace: "13911112222" matches grouped's first number once the blanks are ignored, and
    // fixedFirst's second number. "22221370" runs from the end of grouped's first number into its
    // second, so it finds nothing and brings one message.
    const struct {
        int page;
        const char* keyword;
        std::vector<int> found;
    } cases[] = {
        {1, "13911112222", {grouped, fixedFirst}},
        {1, "13700000000", {grouped}},
        {1, "22221370", {}},
        {0, "13988887777", {lone}},
        {0, "13700001111", {plus}},
    };
    QComboBox* box = frame->searchBox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        ws->setCurrentIndex(c.page);
        // The edit text is cleared before each keyword, so the keys typed replace the previous
        // case's term instead of extending it.
        box->clearEditText();
        box->setFocus();
        QTest::keyClicks(box, c.keyword);
        ScriptedMessageBoxes boxes;
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(shown(c.page), c.found);
        // One message exactly when the result is empty, and none otherwise.
        EXPECT_EQ(boxes.calls().size(), c.found.empty() ? 1u : 0u);
    }
}

// A card clicked in the list shows its mobiles below as the search reads
// them: a number stored with blanks is one number.
TEST_F(SearchCommandsTest, DetailsPaneListsEachMobileAsTheSearchReadsIt) {
    using Numbers = std::vector<std::string>;
    // Each case gives the field, the attribute label the pane shows for it, the stored text and
    // the value rows expected. Example: "13911112222 ;13700000000" lists as two rows, while "139
    // 8888 7777" stays one row.
    const struct Case {
        int field;
        const char* label;
        const char* stored;
        Numbers rows;
    } cases[] = {
        {PF_MOBILE, "移动电话", "139 8888 7777", {"139 8888 7777"}},
        {PF_MOBILE, "移动电话", "13911112222 ;13700000000", {"13911112222", "13700000000"}},
        {PF_MOBILE,
         "移动电话",
         "+86 137 0000 1111 ;139 8888 7777",
         {"+86 137 0000 1111", "139 8888 7777"}},
        // IM accounts as the Windows edition and vCard X-IM lines store them.
        {PF_IM, "即时通信", "MSN =li@y.com ;QQ =12345", {"MSN =li@y.com", "QQ =12345"}},
        {PF_IM, "即时通信", "MSN =li@y.com QQ =12345", {"MSN =li@y.com", "QQ =12345"}},
    };
    std::vector<int> cards;
    // One card per case, in case order, so cards[i] belongs to cases[i].
    for (const Case& c : cases)
        cards.push_back(pers({{PF_NAME, "张三"}, {c.field, c.stored}}));
    open();
    CDlgPersDetailInfo* pane = ws->persInfoPane();
    for (size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(cases[i].stored);
        const CCardListModel* list = view(0).model();
        int row = 0;
        // Looks up the row by card number, because the list's order need not match the order the
        // cards were added in.
        while (row < list->rowCount() && list->numberOfRow(row) != cards[i])
            ++row;
        ASSERT_LT(row, list->rowCount());
        CMyExtGridWnd* grid = view(0).grid();
        // A click on column 1 of that row makes the card the one the details pane shows.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(list->index(row, 1)).center());
        QApplication::processEvents();

        CMyExtGridWnd* attributes = pane->attributeGrid();
        const QAbstractItemModel* m = attributes->model();
        // Finds the attribute row whose column-1 text is the case's label.
        int mobile = 0;
        while (mobile < m->rowCount() &&
               fromQString(m->data(m->index(mobile, 1)).toString()) != cases[i].label)
            ++mobile;
        ASSERT_LT(mobile, m->rowCount());
        // Clicking column 2 of that attribute row fills the value grid with one row per value.
        QTest::mouseClick(attributes->viewport(), Qt::LeftButton, {},
                          attributes->visualRect(m->index(mobile, 2)).center());
        QApplication::processEvents();
        const QAbstractItemModel* values = pane->valueGrid()->model();
        Numbers shown;
        for (int r = 0; r < values->rowCount(); ++r)
            shown.push_back(fromQString(values->data(values->index(r, 0)).toString()));
        EXPECT_EQ(shown, cases[i].rows);
    }
}

TEST_F(SearchCommandsTest, StartsOnAllAndRefreshRunsTheSelectedFilterAgain) {
    const int a = pers({{PF_NAME, "张三"}, {PF_SEARCH_KEY, "ZS"}});
    pers({{PF_NAME, "李四"}, {PF_STATE, "D"}});
    // Nothing is marked yet, as after reading the store.
    for (int i = 0; i < session.persCards().GetCount(); ++i)
        session.persCards().GetAt(i)->SetMark(0);
    open();
    EXPECT_EQ(selectedSystemFolder(0), "[所有@]");
    EXPECT_EQ(selectedSystemFolder(1), "[所有@]");
    // Only a is shown, because the other card's "D" puts it in the recycle bin.
    EXPECT_EQ(shown(0), (std::vector<int>{a}));
    EXPECT_EQ(fromQString(frame->statusPaneText(2)), "常用操作:[所有@]");

    // A card arrives as an import adds it: unmarked, the list unchanged.
    CPersCard imported;
    imported.SetField(PF_NAME, "赵六");
    imported.SetField(PF_SEARCH_KEY, "ZL");
    // Added straight to the collection while the frame is open, with no mark and no list update.
    const int b = session.persCards().Add(imported, -1);
    EXPECT_EQ(shown(0), (std::vector<int>{a}));
    CCardListView& v = view(0);
    v.tabs()->SelectTab(14); // "YZ"
    QApplication::processEvents();
    // F8 runs the all filter again. The new card b now appears, and tab 14, which both Z search
    // keys fall under, stays selected.
    QTest::keyClick(v.grid(), Qt::Key_F8);
    QApplication::processEvents();
    EXPECT_EQ(v.tabs()->currentIndex(), 14);
    EXPECT_EQ(shown(0), (std::vector<int>{a, b}));

    // Under a folder the refresh keeps to the folder.
    ws->sysFolderTree(0)->OnClick(ws->sysFolderTree(0)->recycleBinItem());
    QApplication::processEvents();
    const int c = session.persCards().Add(imported, -1);
    QTest::keyClick(v.grid(), Qt::Key_F8);
    QApplication::processEvents();
    // The bin still holds just the one deleted card. The card added meanwhile is not in it,
    // because it has no "D".
    const std::vector<int> inBin = shown(0);
    EXPECT_EQ(inBin.size(), 1u);
    EXPECT_EQ(std::count(inBin.begin(), inBin.end(), c), 0);
}

TEST_F(SearchCommandsTest, QuickLocateWalksTheMatchesWithoutWrapping) {
    std::vector<int> numbers;
    // Two of the four names begin with the keyword, and the others separate them in the list.
    for (const char* name : {"甲一", "乙", "甲二", "丙"})
        numbers.push_back(pers({{PF_NAME, name}}));
    open();
    CCardListView& v = view(0);
    // Name of the first selected row's card, or empty when nothing is selected.
    auto nameOfSelected = [&] {
        const int row = v.grid()->FirstSelectedRow();
        return row < 0 ? std::string()
                       : std::string(session.persCards()
                                         .FindByUID(v.model()->numberOfRow(row))
                                         ->GetField(PF_NAME));
    };
    ScriptedMessageBoxes boxes;
    // With no selection, the first locate starts from the top of the list.
    v.grid()->clearSelection();
    typeKeyword("甲");
    triggerAction(*frame, ID_QUICK_LOCATE);
    const std::string first = nameOfSelected();
    triggerAction(*frame, ID_QUICK_LOCATE);
    const std::string second = nameOfSelected();
    // Compares as many leading bytes as the keyword's encoded length, which checks that each
    // located name begins with it.
    EXPECT_EQ(first.substr(0, std::string("甲").size()), "甲");
    EXPECT_EQ(second.substr(0, std::string("甲").size()), "甲");
    EXPECT_NE(first, second);
    EXPECT_EQ(v.grid()->GetSelectedRowCount(), 1);
    EXPECT_TRUE(boxes.calls().empty());
    // Past the last match: told, and the selection stays.
    triggerAction(*frame, ID_QUICK_LOCATE);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "已查找到最后一条记录!");
    // The last row selected: told at once.
    select(0, {v.model()->numberOfRow(v.model()->rowCount() - 1)});
    triggerAction(*frame, ID_QUICK_LOCATE);
    EXPECT_EQ(boxes.calls().size(), 2u);
    // Disabled on the SMS page, as advanced search is; quick search is not.
    ws->setCurrentIndex(2);
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->action(ID_QUICK_LOCATE)->isEnabled());
    EXPECT_FALSE(frame->action(ID_ADVANCED_SEARCH)->isEnabled());
    EXPECT_TRUE(frame->action(ID_QUICK_SEARCH)->isEnabled());
}

// The toolbar follows the page at once: after F11 定位 and 高级搜索 are dead
// before any tick, a click on them runs nothing, and after F9 they live
// again. A command that arrives while it is disabled, from a button drawn
// before the change, runs nothing either.
TEST_F(SearchCommandsTest, ToolbarButtonsFollowThePageAtOnce) {
    pers({{PF_NAME, "甲"}});
    open();
    frame->activateWindow();
    // The window must be active, or the key clicks below would not reach the grid.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // The toolbar is looked up by the object name derived from its resource id.
    auto* bar = frame->findChild<QToolBar*>(resourceName(IDW_MAIN_TOOLBAR));
    ASSERT_NE(bar, nullptr);
    auto button = [&](int id) { return bar->widgetForAction(frame->action(id)); };
    ASSERT_NE(button(ID_QUICK_LOCATE), nullptr);
    ASSERT_NE(button(ID_ADVANCED_SEARCH), nullptr);
    ASSERT_TRUE(button(ID_QUICK_LOCATE)->isEnabled());
    // A locate that runs puts "abc" into the history. findText below therefore tells whether
    // either disabled command ran.
    typeKeyword("abc");
    view(0).grid()->setFocus();
    ScriptedMessageBoxes boxes;
    // F11 switches to the SMS page, and the toolbar must reflect that immediately, before any idle
    // update.
    QTest::keyClick(view(0).grid(), Qt::Key_F11);
    ASSERT_EQ(ws->currentIndex(), 2);
    for (int id : {ID_QUICK_LOCATE, ID_ADVANCED_SEARCH}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(button(id)->isEnabled());
        QTest::mouseClick(button(id), Qt::LeftButton, {}, button(id)->rect().center());
        // A state drawn before the change: the dispatch still refuses.
        frame->action(id)->setEnabled(true);
        frame->action(id)->trigger();
    }
    EXPECT_EQ(frame->searchBox()->findText(QStringLiteral("abc")), -1);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(button(ID_QUICK_SEARCH)->isEnabled());

    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // F9 is sent to whichever widget now holds the focus and returns to the personal page, which
    // enables both buttons again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    ASSERT_EQ(ws->currentIndex(), 0);
    EXPECT_TRUE(button(ID_QUICK_LOCATE)->isEnabled());
    EXPECT_TRUE(button(ID_ADVANCED_SEARCH)->isEnabled());
    QTest::mouseClick(button(ID_QUICK_LOCATE), Qt::LeftButton, {},
                      button(ID_QUICK_LOCATE)->rect().center());
    // A real click on the button now runs the locate, which puts "abc" at the front of the
    // history.
    EXPECT_EQ(frame->searchBox()->findText(QStringLiteral("abc")), 0);
}

TEST_F(SearchCommandsTest, AdvancedSearchUsesTheFieldRangesScope) {
    // Only a and d hold the word in a net-name field. b holds it only in its notes, which the
    // chosen range does not cover.
    const int a = pers({{PF_NAME, "甲"}, {PF_NET_NAME, "飞鸟"}});
    const int b = pers({{PF_NAME, "乙"}, {PF_NOTES, "飞鸟"}});
    const int d = pers({{PF_NAME, "丁"}, {PF_NET_NAME, "飞鸟"}, {PF_STATE, "D"}});
    open();
    // With "旧词" already in the history and "飞鸟" typed, the keyword box offers two items: the typed
    // keyword, then the old entry.
    frame->searchBox()->addItem(toQString("旧词"));
    typeKeyword("飞鸟");
    QString caption;
    int ranges = 0;
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CAdvancedFindDlg::kDialogId, [&](QWidget* dlg) {
            // The dialog defaults to the card-information range and to the cards shown, with the
            // main box's text as the keyword.
            caption = dlg->windowTitle();
            auto* range = findByResourceId<QComboBox>(dlg, CAdvancedFindDlg::kFieldRange);
            ranges = range->count();
            EXPECT_EQ(range->currentText(), toQString("名片信息"));
            EXPECT_TRUE(
                findByResourceId<QRadioButton>(dlg, CAdvancedFindDlg::kCurrentCards)->isChecked());
            auto* keyword = findByResourceId<CAutoCompleteCombo>(dlg, CAdvancedFindDlg::kKeyword);
            EXPECT_EQ(keyword->Text(), "飞鸟");
            EXPECT_EQ(keyword->count(), 2);
            // Switches to all cards and to the net-contact range. That scope skips the recycle
            // bin, so d keeps "D" without gaining "S".
            findByResourceId<QRadioButton>(dlg, CAdvancedFindDlg::kAllCards)->setChecked(true);
            range->setCurrentText(toQString("网络沟通"));
            ModalScript::click(dlg, IDOK);
        });
        triggerAction(*frame, ID_ADVANCED_SEARCH);
        runModal(script);
        EXPECT_TRUE(script.unexpected().empty());
        EXPECT_TRUE(boxes.calls().empty());
    }
    EXPECT_EQ(caption, toQString("高级查找:"));
    EXPECT_EQ(ranges, 9);
    EXPECT_EQ(persState(a), "S");
    EXPECT_EQ(persState(b), "");
    EXPECT_EQ(persState(d), "D");
    EXPECT_EQ(history(), (std::vector<std::string>{"飞鸟", "旧词"}));

    // Over the cards shown while the recycle bin is shown: its cards are tested.
    ws->sysFolderTree(0)->OnClick(ws->sysFolderTree(0)->recycleBinItem());
    QApplication::processEvents();
    {
        ModalScript script;
        script.on(CAdvancedFindDlg::kDialogId, [&](QWidget* dlg) {
            findByResourceId<QComboBox>(dlg, CAdvancedFindDlg::kFieldRange)
                ->setCurrentText(toQString("所有信息"));
            ModalScript::click(dlg, IDOK);
        });
        triggerAction(*frame, ID_ADVANCED_SEARCH);
        runModal(script);
    }
    EXPECT_EQ(persState(d), "DS");
    EXPECT_EQ(persState(a), "");
    EXPECT_EQ(shown(0), (std::vector<int>{d}));
    // The found card is marked for display even though its state still holds "D".
    EXPECT_EQ(session.persCards().FindByUID(d)->GetMark(), 1);

    // Cancel changes nothing; an empty keyword keeps the dialog open.
    typeKeyword("新词");
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CAdvancedFindDlg::kDialogId, [&](QWidget* dlg) {
            // A keyword of blanks: OK is refused with a message and the dialog stays open, so
            // Cancel then closes it.
            findByResourceId<CAutoCompleteCombo>(dlg, CAdvancedFindDlg::kKeyword)->SetText("  ");
            ModalScript::click(dlg, IDOK);
            EXPECT_TRUE(dlg->isVisible());
            ModalScript::click(dlg, IDCANCEL);
        });
        triggerAction(*frame, ID_ADVANCED_SEARCH);
        runModal(script);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "要查找的文字不能为空或空格!");
    }
    // Cancel neither adds the typed keyword to the history nor clears the earlier result's marks.
    EXPECT_EQ(history().size(), 2u);
    EXPECT_EQ(persState(d), "DS");
}

// The keyword box selects the history's item that holds the default
// keyword, in the history's letter case; a keyword the history lacks comes
// first.
TEST(AdvancedFindKeyword, ADefaultInTheHistorySelectsItsItem) {
    const struct {
        const char* defaultKeyword;
        std::vector<std::string> items;
        int current;
        const char* text;
    } cases[] = {
        {"zhang", {"li", "Zhang"}, 1, "Zhang"},
        {"wang", {"wang", "li", "Zhang"}, 0, "wang"},
        {"", {"li", "Zhang"}, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultKeyword);
        // The dialog is used without a frame: its inputs are set directly and DoModal runs it
        // under the script.
        CAdvancedFindDlg dlg;
        dlg.m_strDefaultKeyword = c.defaultKeyword;
        dlg.m_history = {"li", "Zhang"};
        ModalScript script;
        std::vector<std::string> items;
        int current = -2;
        std::string text;
        script.on(CAdvancedFindDlg::kDialogId, [&](QWidget* d) {
            auto* keyword = findByResourceId<CAutoCompleteCombo>(d, CAdvancedFindDlg::kKeyword);
            for (int i = 0; i < keyword->count(); ++i)
                items.push_back(fromQString(keyword->itemText(i)));
            current = keyword->currentIndex();
            text = keyword->Text();
            ModalScript::click(d, IDCANCEL);
        });
        dlg.DoModal();
        // Confirms the handler ran. Otherwise the vectors would stay at their initial values and
        // the checks would compare nothing.
        EXPECT_TRUE(script.done());
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(current, c.current);
        EXPECT_EQ(text, c.text);
    }
}

// The wheel over either box changes nothing, and Space opens no field-range
// list: the keyword and the range stay what the dialog showed.
TEST(AdvancedFindBoxes, TheWheelAndSpaceChangeNeitherBox) {
    CAdvancedFindDlg dlg;
    dlg.m_strDefaultKeyword = "li";
    dlg.m_history = {"li", "Zhang", "wang"};
    ModalScript script;
    script.on(CAdvancedFindDlg::kDialogId, [&](QWidget* d) {
        auto* keyword = findByResourceId<CAutoCompleteCombo>(d, CAdvancedFindDlg::kKeyword);
        auto* range = findByResourceId<QComboBox>(d, CAdvancedFindDlg::kFieldRange);
        // The keyword box and the range box get the same check. Each wheel event is one notch up
        // and then one notch down.
        for (QComboBox* box : {static_cast<QComboBox*>(keyword), range}) {
            const int index = box->currentIndex();
            const QString text = box->currentText();
            for (int delta : {-120, 120}) {
                const QPointF at = QPointF(box->rect().center());
                QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(box, &wheel);
                EXPECT_EQ(box->currentIndex(), index) << delta;
                EXPECT_EQ(box->currentText(), text) << delta;
            }
        }
        range->setFocus();
        // Space on the focused range box must not open its list, and the range keeps its default.
        QTest::keyClick(range, Qt::Key_Space);
        EXPECT_FALSE(range->view()->isVisible());
        EXPECT_EQ(range->currentText(), toQString("名片信息"));
        ModalScript::click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_TRUE(script.done());
    // OK returns the default keyword and the scope of the default range.
    EXPECT_EQ(dlg.m_strKeyword, "li");
    EXPECT_EQ(dlg.m_nScope, 1);
}

TEST(AdvancedFindScopes, FieldRangesGiveTheirScopes) {
    // The same range gives different scopes depending on the second argument. A range that has no
    // scope for that argument gives -1.
    EXPECT_EQ(CAdvancedFindDlg::scopeOf("网络沟通", false), 5);
    EXPECT_EQ(CAdvancedFindDlg::scopeOf("网络沟通", true), 3);
    EXPECT_EQ(CAdvancedFindDlg::scopeOf("附件备注", false), 6);
    EXPECT_EQ(CAdvancedFindDlg::scopeOf("上级单位", true), 12);
    EXPECT_EQ(CAdvancedFindDlg::scopeOf("他的人脉", false), 3);
    EXPECT_EQ(CAdvancedFindDlg::scopeOf("他的人脉", true), -1);
}

TEST_F(SearchCommandsTest, BirthdayReminderFindsTheRange) {
    // Three birthday forms: a full date, a year and month only, and a date with a leading " @"
    // that the lunar option reads.
    const int christmas = pers({{PF_NAME, "甲"}, {PF_BIRTHDAY, "1970-12-25"}});
    const int december = pers({{PF_NAME, "乙"}, {PF_BIRTHDAY, "1980-12"}});
    const int lunarOnly = pers({{PF_NAME, "丙"}, {PF_BIRTHDAY, " @1970-12-28"}});
    // Only a solar date; its lunar date (2023-12-26) has no say.
    pers({{PF_NAME, "丁"}, {PF_BIRTHDAY, "2024-02-05"}});
    open();
    // 12/20 to 12/31 by solar date finds the full date and the month-only card. A month-only
    // birthday counts as inside a range covering its month.
    remindBirthdays("12", "20", "12", "31", false);
    EXPECT_EQ(shown(0), (std::vector<int>{christmas, december}));
    ScriptedMessageBoxes boxes;
    // Moving the start to 12/26 drops the 12/25 birthday, and the month-only card still falls
    // inside the range.
    remindBirthdays("12", "26", "12", "31", false);
    EXPECT_EQ(shown(0), (std::vector<int>{december}));
    // The same range with the lunar option finds only the lunar birthday.
    remindBirthdays("12", "26", "12", "31", true);
    EXPECT_EQ(shown(0), (std::vector<int>{lunarOnly}));
    EXPECT_TRUE(boxes.calls().empty());
}

// A stored birthday or anniversary on a day its month lacks is read by each
// reader as any other date: no fault, no wait.
TEST_F(SearchCommandsTest, ADayItsMonthLacksIsReadLikeAnyDate) {
    // Both anniversaries fall on a day February lacks: one solar with a zero year, one lunar.
    const std::string anniversaries =
        joinAnniversaries({{"00000230", "公历", "甲"}, {"19850230", "农历", "乙"}});
    struct Case {
        const char* birthday;
        int year, day;
        const char *paneText, *paneRow;
    };
    const Case cases[] = {
        {"1970-02-29", 1970, 29, "公历:1970年2月29日", "1970-02-29"},
        {"1985-2-30", 1985, 30, "公历:1985年2月30日", "1985-02-30"},
    };
    std::vector<int> numbers;
    for (const Case& c : cases)
        numbers.push_back(pers(
            {{PF_NAME, c.birthday}, {PF_BIRTHDAY, c.birthday}, {PF_ANNIVERSARIES, anniversaries}}));
    open();
    ScriptedMessageBoxes boxes;
    // The reminder takes month and day as stored, by solar date only.
    remindBirthdays("2", "28", "3", "1", false);
    EXPECT_EQ(shown(0), numbers);
    remindBirthdays("3", "1", "12", "31", false);
    EXPECT_TRUE(shown(0).empty());
    // The lunar option over the whole year finds neither card, because these dates have no lunar
    // date. This and the previous search are the two empty results counted at the end.
    remindBirthdays("1", "1", "12", "31", true);
    EXPECT_TRUE(shown(0).empty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.birthday);
        // An impossible solar day converts to an empty LunarDate rather than failing.
        EXPECT_EQ(solarToLunar(c.year, 2, c.day), LunarDate{}) << "no lunar date";
        EXPECT_EQ(starSignOf(2, c.day), "双鱼座");
        EXPECT_EQ(parseBirthday(c.birthday).solarDay, std::to_string(c.day));
        const CPersCard& card = *session.persCards().FindByUID(numbers[i]);
        EXPECT_EQ(detail::birthdayText(card.GetField(PF_BIRTHDAY)), c.paneText);
        std::vector<std::string> rows;
        // Each row is date then calendar. The birthday comes first, written with a two-digit
        // month, and the anniversaries follow in stored order.
        for (const detail::DateRow& row : detail::dateRows(card))
            rows.push_back(row[0] + " " + row[1]);
        EXPECT_EQ(rows, (std::vector<std::string>{std::string(c.paneRow) + " 公历",
                                                  "0000-02-30 公历", "1985-02-30 农历"}));
    }
    EXPECT_EQ(boxes.calls().size(), 2u) << "the two empty results";
}

TEST(BirthdaySearchDlgTest, RangesAndQuickSettings) {
    struct Step {
        QDate today;
        const char *startMonth, *startDay, *endMonth, *endDay, *days;
        // The radio picks the direction of the quick setting, and `button` is the button clicked
        // after typing. A null `message` means no warning is expected.
        int radio;
        int button;
        const char* message; // nullptr: none
        const char *wantStartMonth, *wantStartDay, *wantEndMonth, *wantEndDay;
    };
    using D = CBirthdaySearchDlg;
    // Traces: from 2/28, +1 day gives 2/29 in 2024 and 3/1 in 2023. From 12/15, +40 days stops at
    // 12/31 and does not wrap into the next year. Backward 30 days from 1/10 stops at 1/1. A day
    // count outside 1–365 is refused and leaves the end fields empty. Day 0 is accepted, both by
    // the quick setting and by OK.
    const Step steps[] = {
        {{2024, 2, 1},
         "2",
         "28",
         "",
         "",
         "1",
         D::kForward,
         D::kQuickSet,
         nullptr,
         "2",
         "28",
         "2",
         "29"},
        {{2023, 2, 1},
         "2",
         "28",
         "",
         "",
         "1",
         D::kForward,
         D::kQuickSet,
         nullptr,
         "2",
         "28",
         "3",
         "1"},
        {{2023, 5, 1},
         "12",
         "15",
         "",
         "",
         "40",
         D::kForward,
         D::kQuickSet,
         nullptr,
         "12",
         "15",
         "12",
         "31"},
        {{2023, 5, 1},
         "",
         "",
         "1",
         "10",
         "30",
         D::kBackward,
         D::kQuickSet,
         nullptr,
         "1",
         "1",
         "1",
         "10"},
        {{2023, 5, 1},
         "3",
         "0",
         "",
         "",
         "365",
         D::kForward,
         D::kQuickSet,
         nullptr,
         "3",
         "0",
         "12",
         "31"},
        {{2023, 5, 1},
         "3",
         "1",
         "",
         "",
         "366",
         D::kForward,
         D::kQuickSet,
         "输入天数有问题,允许范围为1-365,请重新输入!",
         "3",
         "1",
         "",
         ""},
        {{2023, 5, 1},
         "3",
         "1",
         "",
         "",
         "0",
         D::kForward,
         D::kQuickSet,
         "输入天数有问题,允许范围为1-365,请重新输入!",
         "3",
         "1",
         "",
         ""},
        {{2023, 5, 1},
         "",
         "1",
         "",
         "",
         "5",
         D::kForward,
         D::kQuickSet,
         "起始日期不能为空!",
         "",
         "1",
         "",
         ""},
        {{2023, 5, 1},
         "12",
         "15",
         "1",
         "15",
         "",
         D::kForward,
         IDOK,
         "终止日期不能小于起始日期,请重新输入!",
         "12",
         "15",
         "1",
         "15"},
        {{2023, 5, 1},
         "3",
         "32",
         "4",
         "1",
         "",
         D::kForward,
         IDOK,
         "起始日期有误,请重新输入!",
         "3",
         "32",
         "4",
         "1"},
        {{2023, 5, 1}, "3", "0", "4", "1", "", D::kForward, IDOK, nullptr, "3", "0", "4", "1"},
        {{2023, 5, 1},
         "3",
         "",
         "4",
         "1",
         "",
         D::kForward,
         IDOK,
         "起始日期和终止日期不能为空!",
         "3",
         "",
         "4",
         "1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.startMonth) + "/" + s.startDay + " " + s.days);
        CBirthdaySearchDlg dlg;
        // Injects the date the dialog treats as today, so leap years and year ends can be tested.
        dlg.today = [d = s.today] { return d; };
        ScriptedMessageBoxes boxes;
        ModalScript script;
        int result = -1;
        script.on(D::kDialogId, [&](QWidget* w) {
            const int ids[5] = {D::kStartMonth, D::kStartDay, D::kEndMonth, D::kEndDay, D::kDays};
            const char* texts[5] = {s.startMonth, s.startDay, s.endMonth, s.endDay, s.days};
            // Types all five fields, empty ones included, so no default text from the dialog is
            // left behind.
            for (int i = 0; i < 5; ++i)
                ModalScript::type(w, ids[i], texts[i]);
            findByResourceId<QRadioButton>(w, s.radio)->setChecked(true);
            ModalScript::click(w, s.button);
            const int want[4] = {D::kStartMonth, D::kStartDay, D::kEndMonth, D::kEndDay};
            const char* wanted[4] = {s.wantStartMonth, s.wantStartDay, s.wantEndMonth,
                                     s.wantEndDay};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(ModalScript::text(w, want[i]), toQString(wanted[i])) << i;
            // A refused OK or a quick setting leaves the dialog open, so it is rejected here to
            // let DoModal return.
            if (w->isVisible())
                static_cast<QDialog*>(w)->reject();
        });
        result = dlg.DoModal();
        if (s.message) {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, s.message);
            // Each refusal is a warning message.
            EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::Warning);
        } else {
            EXPECT_TRUE(boxes.calls().empty());
        }
        // The dialog is accepted only when OK was clicked and no warning was expected.
        EXPECT_EQ(result == QDialog::Accepted, s.button == IDOK && !s.message);
    }
}

TEST(BirthdaySearchDlgTest, DefaultRangeIsValidAtTheEndOfTheYear) {
    // Includes a date near the year's end, where a range running forward from today would cross
    // into the next year.
    for (QDate today : {QDate(2023, 12, 13), QDate(2023, 6, 1), QDate(1800, 1, 1)}) {
        CBirthdaySearchDlg dlg;
        dlg.today = [today] { return today; };
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CBirthdaySearchDlg::kDialogId, [](QWidget* w) { ModalScript::click(w, IDOK); });
        EXPECT_EQ(dlg.DoModal(), QDialog::Accepted) << today.toString().toStdString();
        EXPECT_TRUE(boxes.calls().empty());
        // Month × 100 + day orders dates within a year; for example 12/13 gives 1213, which must
        // not exceed the end, at most 1231.
        EXPECT_LE(dlg.m_nStartMonth * 100 + dlg.m_nStartDay, dlg.m_nEndMonth * 100 + dlg.m_nEndDay);
    }
}

// "今天" and the first range are today's month and day in any year; the
// year's own length counts the thirty days (2060 is a leap year).
TEST(BirthdaySearchDlgTest, TodayIsTodayInAnyYear) {
    using D = CBirthdaySearchDlg;
    struct Case {
        QDate today;
        const char* texts[4]; // start month, start day, end month, end day
    } cases[] = {
        {QDate(2060, 2, 10), {"2", "10", "3", "11"}},
        {QDate(2061, 2, 10), {"2", "10", "3", "12"}},
        {QDate(1899, 7, 4), {"7", "4", "8", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString().toStdString());
        CBirthdaySearchDlg dlg;
        dlg.today = [d = c.today] { return d; };
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(D::kDialogId, [&](QWidget* w) {
            const int ids[4] = {D::kStartMonth, D::kStartDay, D::kEndMonth, D::kEndDay};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(ModalScript::text(w, ids[i]), toQString(c.texts[i])) << i;
            // Spoils the months, then uses the two today buttons. Each sets its pair back to
            // today's month and day, so both pairs end up with the start texts (i % 2).
            ModalScript::type(w, D::kStartMonth, "1");
            ModalScript::type(w, D::kEndMonth, "12");
            ModalScript::click(w, D::kStartToday);
            ModalScript::click(w, D::kEndToday);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(ModalScript::text(w, ids[i]), toQString(c.texts[i % 2])) << i;
            static_cast<QDialog*>(w)->reject();
        });
        dlg.DoModal();
        EXPECT_TRUE(boxes.calls().empty());
    }
}

TEST_F(SearchCommandsTest, ColleagueSearchesBothWays) {
    const int a = pers({{PF_NAME, "甲"}, {PF_COMPANY, "华信科技"}});
    // Its other titles contain the first card's company name.
    const int inside = pers({{PF_NAME, "乙"}, {PF_OTHER_TITLES, "北京华信科技有限公司董事"}});
    // Its company name is contained in the first card's company, so the match works in both
    // directions.
    const int shorter = pers({{PF_NAME, "丙"}, {PF_COMPANY, "华信"}});
    const int other = pers({{PF_NAME, "丁"}, {PF_COMPANY, "东方贸易"}});
    CValueList circle;
    // b's relation list names 甲 as a colleague. The all-colleagues command finds b through that
    // entry; the current-colleagues command does not.
    circle.AddFields(0, {"同事", "甲", "个人", "", ""});
    std::string text;
    circle.Join(kListRecords, text);
    const int b = pers({{PF_NAME, "戊"}, {PF_COMPANY, "别家"}, {PF_HIS_RELATIONS, text}});
    open();
    select(0, {a});
    triggerAction(*frame, ID_FIND_CURRENT_COLLEAGUES);
    EXPECT_EQ(shown(0), (std::vector<int>{a, inside, shorter}));
    select(0, {a});
    triggerAction(*frame, ID_FIND_ALL_COLLEAGUES);
    EXPECT_EQ(shown(0), (std::vector<int>{a, inside, shorter, b}));
    EXPECT_EQ(persState(other), "");

    ScriptedMessageBoxes boxes;
    // With nothing selected, the command is refused with a message.
    select(0, {});
    triggerAction(*frame, ID_FIND_CURRENT_COLLEAGUES);
    EXPECT_EQ(boxes.calls().back().text, "请选择个人名片(支持多选).");
    // A selected card without company or titles stops before anything is cleared.
    showAll(0);
    // A selected card with neither company nor titles is refused before the old result is cleared,
    // so a keeps its "S".
    session.persCards().FindByUID(other)->SetField(PF_COMPANY, "");
    select(0, {other});
    triggerAction(*frame, ID_FIND_CURRENT_COLLEAGUES);
    EXPECT_EQ(boxes.calls().back().text,
              "所选中的个人名片没有[单位名称]和[其它头衔]信息,无法进行查找!");
    EXPECT_EQ(persState(a), "S");
}

// 管理人脉圈 from the menu gives the sheet the cards to pick from, as 改 does:
// 选, 选个人 and 选单位 are there, and a new name is offered as a card.
TEST_F(SearchCommandsTest, RelationCircleFromTheMenuPicksAndOffersNewCards) {
    const int a = pers({{PF_NAME, "甲"}});
    open();
    select(0, {a});
    ScriptedMessageBoxes boxes;
    // Answering No to the offer to create a card for the new name leaves the card list as it was.
    boxes.answer(msgbox::IdNo);
    std::vector<bool> enabled;
    ModalScript script;
    // Two handlers: the add button on the sheet's relation page opens the input dialog, which the
    // second handler fills and confirms. Only then does the sheet's OK run.
    script
        .on(IDD_PERS_EDIT_SHEET,
            [&](QWidget* sheet) {
                EXPECT_EQ(fromQString(sheet->windowTitle()), "管理人脉:");
                auto* page = sheet->findChild<CPersEditRelationItsDlg*>();
                ASSERT_NE(page, nullptr);
                enabled.push_back(
                    findByResourceId<QPushButton>(page, CPersEditRelationItsDlg::kPickId)
                        ->isEnabled());
                ModalScript::click(page, CPersEditRelationItsDlg::kAddId);
                ModalScript::click(sheet, IDOK);
            })
        .on(CRelationInputDlg::kDialogId, [&](QWidget* d) {
            for (int id : {CRelationInputDlg::kPickPersId, CRelationInputDlg::kPickUnitId})
                enabled.push_back(findByResourceId<QPushButton>(d, id)->isEnabled());
            ModalScript::type(d, CRelationInputDlg::kNameId, "新人");
            ModalScript::click(d, IDOK);
        });
    triggerAction(*frame, ID_MANAGE_RELATION_CIRCLE);
    runModal(script);
    EXPECT_TRUE(script.unexpected().empty());
    // One pick button on the sheet's page and the personal and company pick buttons in the input
    // dialog, all enabled.
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true}));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "该人脉对应的个人名片[新人]不存在,需要增加该个人名片吗?(Y/N)");
    // The new relation is stored in the selected card's relation field even though no card was
    // created for it.
    const std::vector<RelationItem> circle =
        parseRelations(session.persCards().FindByUID(a)->GetField(PF_HIS_RELATIONS));
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_EQ(circle[0].name, "新人");
}

TEST_F(SearchCommandsTest, EmployeesAndRelatedCardsCrossThePages) {
    // The worker's company field holds the short name, which is enough for the employee search.
    const int company = unit({{UF_NAME, "远华科技"}, {UF_SHORT_NAME, "远华"}});
    const int worker = pers({{PF_NAME, "甲"}, {PF_COMPANY, "远华"}});
    const int stranger = pers({{PF_NAME, "乙"}, {PF_COMPANY, "别家"}});
    const int named = unit({{UF_NAME, "某店"}, {UF_CONTACT, "乙"}});
    open();
    ws->setCurrentIndex(1);
    select(1, {company});
    // The employee search moves to the personal page to show its result.
    triggerAction(*frame, ID_FIND_EMPLOYEES);
    EXPECT_EQ(ws->currentIndex(), 0);
    EXPECT_EQ(shown(0), (std::vector<int>{worker}));

    showAll(0);
    select(0, {stranger});
    // The company card names the person as its contact, so it is found from the personal card, and
    // the view moves to the company page.
    triggerAction(*frame, ID_FIND_RELATED_UNIT_CARDS);
    EXPECT_EQ(ws->currentIndex(), 1);
    EXPECT_EQ(shown(1), (std::vector<int>{named}));

    // Related personal cards: every card holding the name, and the other way.
    const int mentions = pers({{PF_NAME, "丙"}, {PF_NOTES, "乙的朋友"}});
    ws->setCurrentIndex(0);
    showAll(0);
    select(0, {stranger});
    triggerAction(*frame, ID_FIND_RELATED_PERS_CARDS);
    // Cards that mention the name are found, together with the selected card itself.
    EXPECT_EQ(shown(0), (std::vector<int>{stranger, mentions}));
}

// The other way round, a selected card is read with all its fields, its
// state letters among them: every card has lost the last search's "S" before
// any is tested, and a card after the selected one sees the "S" the selected
// card has just been given.
TEST_F(SearchCommandsTest, RelatedCardsReadTheSelectedCardsLettersAsTheWalkLeftThem) {
    // Named with a letter that state fields use.
    const int before = pers({{PF_NAME, "s"}});
    const int chosen = pers({{PF_NAME, "甲"}, {PF_STATE, "S"}});
    const int after = pers({{PF_NAME, "S"}});
    open();
    select(0, {chosen});
    triggerAction(*frame, ID_FIND_RELATED_PERS_CARDS);
    // Marks are cleared before the walk. "before" was tested before chosen got its "S", so it is
    // not found. "after" is tested once chosen holds "S" again, and its name matches that letter.
    EXPECT_EQ(shown(0), (std::vector<int>{chosen, after}));
    EXPECT_EQ(persState(before), "");
}

TEST_F(SearchCommandsTest, ParentAndChildCompaniesEachMarkedOnce) {
    // x names the group as its parent, and the group names x as its parent in turn. Even so, the
    // group is found and marked once.
    const int x = unit({{UF_NAME, "华信分公司"}, {UF_PARENT, "华信集团"}});
    const int parent = unit({{UF_NAME, "华信集团"}, {UF_PARENT, "华信分公司"}});
    const int child = unit({{UF_NAME, "华信分公司二部"}, {UF_PARENT, "华信分公司"}});
    const int none = unit({{UF_NAME, "东方"}});
    open();
    ws->setCurrentIndex(1);
    // The result holds the parent and the child, not x itself.
    select(1, {x});
    triggerAction(*frame, ID_FIND_PARENT_CHILD_UNITS);
    EXPECT_EQ(shown(1), (std::vector<int>{parent, child}));
    EXPECT_EQ(unitState(parent), "S");
    EXPECT_EQ(unitState(child), "S");
    EXPECT_EQ(unitState(none), "");
    // The tools stay on their pages.
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->action(ID_FIND_PARENT_CHILD_UNITS)->isEnabled());
    EXPECT_FALSE(frame->action(ID_FIND_ALL_COLLEAGUES)->isEnabled());
}

TEST_F(SearchCommandsTest, SameCardsFormOneGroupOfThree) {
    std::vector<int> same;
    // Three names differ only in letter case and form one group; 李四 stands alone.
    for (const char* name : {"Zhang", "ZHANG", "李四", "zhang"})
        same.push_back(pers({{PF_NAME, name}}));
    open();
    QString caption;
    bool companyEnabled = false;
    {
        ScriptedMessageBoxes boxes;
        // Yes answers the opening question so the dialog is shown. The recorder then sees that
        // question, the refusal and the result.
        boxes.answer(msgbox::IdYes);
        ModalScript script;
        script.on(CSameCardDlg::kDialogId, [&](QWidget* dlg) {
            caption = dlg->windowTitle();
            companyEnabled = findByResourceId<QCheckBox>(dlg, CSameCardDlg::kCompany)->isEnabled();
            // OK with no criterion ticked brings a message and leaves the dialog open for the
            // second click.
            ModalScript::click(dlg, IDOK); // nothing ticked: refused
            findByResourceId<QCheckBox>(dlg, CSameCardDlg::kName)->setChecked(true);
            ModalScript::click(dlg, IDOK);
        });
        triggerAction(*frame, ID_SEARCH_SAME_CARDS);
        runModal(script);
        EXPECT_TRUE(script.unexpected().empty());
        ASSERT_EQ(boxes.calls().size(), 3u);
        EXPECT_EQ(boxes.calls()[0].caption, "请选择");
        EXPECT_EQ(boxes.calls()[1].text, "请选择查找或合并条件!");
        EXPECT_EQ(boxes.calls()[2].text,
                  "[搜索相同名片]个人名片完毕: 相同名片组数=1, 相同名片总数=3.");
    }
    EXPECT_EQ(caption, toQString("搜索相同名片:个人名片"));
    EXPECT_TRUE(companyEnabled);
    EXPECT_EQ(shown(0), (std::vector<int>{same[0], same[1], same[3]}));

    // On the company page the personal criteria are off.
    unit({{UF_NAME, "甲"}});
    ws->setCurrentIndex(1);
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        ModalScript script;
        script.on(CSameCardDlg::kDialogId, [&](QWidget* dlg) {
            caption = dlg->windowTitle();
            companyEnabled = findByResourceId<QCheckBox>(dlg, CSameCardDlg::kCompany)->isEnabled();
            ModalScript::click(dlg, IDCANCEL);
        });
        triggerAction(*frame, ID_SEARCH_SAME_CARDS);
        runModal(script);
    }
    EXPECT_EQ(caption, toQString("搜索相同名片:单位名片"));
    EXPECT_FALSE(companyEnabled);
    // Answering No leaves the last result alone.
    ws->setCurrentIndex(0);
    {
        ScriptedMessageBoxes boxes;
        // No to the opening question ends the command before the dialog, and the last result's "S"
        // stays.
        boxes.answer(msgbox::IdNo);
        triggerAction(*frame, ID_SEARCH_SAME_CARDS);
    }
    EXPECT_EQ(persState(same[0]), "S");
}

// The search runs under the application's progress dialog with its caption;
// the result is told while both bars stand full, and only then the dialog
// goes. No input reaches the windows meanwhile.
TEST_F(SearchCommandsTest, TheDuplicateSearchToldItsResultBeforeItsProgressWent) {
    CStartupProgressDlg progress;
    // The real progress dialog is wired in, so its state can be read at the moment each message
    // box appears.
    host.cards.progress = progress.AsWorkProgress();
    for (const char* name : {"甲", "乙", "甲"})
        unit({{UF_NAME, name}});
    open();
    ws->setCurrentIndex(1);
    QApplication::processEvents();
    struct Seen {
        std::string text;
        bool shown;
        QString caption;
        int upper, upperMax, lower, lowerMax;
        Qt::WindowModality modality;
        bool overTheFrame;
    };
    std::vector<Seen> seen;
    // Records the dialog's visibility, caption, bars, modality and parent at each message. It
    // answers Yes to questions and OK otherwise, and the previous responder is put back
    // afterwards.
    const msgbox::Responder old = msgbox::setResponder([&](const msgbox::Call& call) {
        auto bar = [&](CStartupProgressDlg::Bar b) { return progress.ProgressBar(b); };
        seen.push_back({call.text, progress.isVisible(), progress.windowTitle(),
                        bar(CStartupProgressDlg::Upper)->value(),
                        bar(CStartupProgressDlg::Upper)->maximum(),
                        bar(CStartupProgressDlg::Lower)->value(),
                        bar(CStartupProgressDlg::Lower)->maximum(), progress.windowModality(),
                        progress.windowHandle() &&
                            progress.windowHandle()->transientParent() == frame->windowHandle()});
        return call.buttons == msgbox::Buttons::YesNo ? msgbox::IdYes : msgbox::IdOk;
    });
    ModalScript script;
    script.on(CSameCardDlg::kDialogId, [](QWidget* dlg) {
        findByResourceId<QCheckBox>(dlg, CSameCardDlg::kName)->setChecked(true);
        ModalScript::click(dlg, IDOK);
    });
    triggerAction(*frame, ID_SEARCH_SAME_CARDS);
    runModal(script);
    msgbox::setResponder(old);
    // Two messages: the opening question, shown while no progress is up, and the result, shown
    // while the progress dialog is still up.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].shown) << "not before the question";
    const Seen& told = seen[1];
    EXPECT_EQ(told.text, "[搜索相同名片]单位名片完毕: 相同名片组数=1, 相同名片总数=2.");
    EXPECT_TRUE(told.shown);
    EXPECT_EQ(told.caption, toQString("[Velmoran]-正在搜索相同单位名片..."));
    EXPECT_EQ(told.modality, Qt::ApplicationModal);
    EXPECT_TRUE(told.overTheFrame) << "kept above the frame and its message boxes";
    // The upper bar's maximum is the number of company cards, and it stands full when the result
    // is told.
    EXPECT_EQ(told.upperMax, 3);
    EXPECT_EQ(told.upper, 3);
    EXPECT_EQ(told.lower, told.lowerMax);
    // After the result the dialog is hidden and no longer modal.
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.windowModality(), Qt::NonModal);
}

// The upper bar counts the cards walked; for each card compared, the lower
// bar runs over the later cards. No window message gets through meanwhile.
TEST_F(SearchCommandsTest, TheDuplicateSearchBarsFollowTheWalkAndNoMessageGetsThrough) {
    std::vector<std::string> steps;
    bool delivered = false;
    QObject receiver;
    // Fakes the progress callbacks to log each step as text. The log shows the order of show,
    // ranges, positions and hide.
    host.cards.progress.show = [&](const std::string& caption, QWidget*) {
        steps.push_back("show " + caption);
    };
    host.cards.progress.setRange = [&](WorkProgress::Bar bar, int lower, int upper) {
        steps.push_back(
            gbk::format("%c range %d-%d", bar == WorkProgress::Upper ? 'U' : 'L', lower, upper));
    };
    host.cards.progress.setPos = [&](WorkProgress::Bar bar, int pos) {
        steps.push_back(gbk::format("%c %d", bar == WorkProgress::Upper ? 'U' : 'L', pos));
        // The fourth step posts a queued call. If any later step saw it delivered, events would
        // have been processed during the walk.
        if (steps.size() == 4) {
            QMetaObject::invokeMethod(
                &receiver, [&] { delivered = true; }, Qt::QueuedConnection);
        } else if (steps.size() > 4) {
            EXPECT_FALSE(delivered) << "at " << steps.back();
        }
    };
    host.cards.progress.hide = [&] { steps.push_back("hide"); };
    for (const char* name : {"甲", "乙", "甲"})
        unit({{UF_NAME, name}});
    open();
    ws->setCurrentIndex(1);
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    ModalScript script;
    script.on(CSameCardDlg::kDialogId, [](QWidget* dlg) {
        findByResourceId<QCheckBox>(dlg, CSameCardDlg::kName)->setChecked(true);
        ModalScript::click(dlg, IDOK);
    });
    triggerAction(*frame, ID_SEARCH_SAME_CARDS);
    runModal(script);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, "[搜索相同名片]单位名片完毕: 相同名片组数=1, 相同名片总数=2.");
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "U range 0-3", "U 0", "show [Velmoran]-正在搜索相同单位名片...",
                         // 甲 is compared with the two cards after it and takes the last...
                         "U 1", "L range 0-2", "L 2",
                         // ...乙 with the one after it; the last is in a group already.
                         "U 2", "L range 0-1", "L 1", "U 3", "hide"}));
    QApplication::processEvents();
    // After the walk ends, processing events delivers the queued call, which proves it was posted
    // and only held back.
    EXPECT_TRUE(delivered);
}

// Cards that share one of several mobiles or one IM account are found, with
// the criterion ticked by a click in the dialog; accounts of one kind with
// different addresses are not.
TEST_F(SearchCommandsTest, SameCardsShareOneListItem) {
    // Two mobiles separated by a blank.
    const int li = pers({{PF_NAME, "李明华"}, {PF_MOBILE, "13911112222 13622223333"}});
    // The same digits with no separator read as one number, so this card shares nothing.
    pers({{PF_NAME, "王五"}, {PF_MOBILE, "1391111222213622223333"}});
    const int test = pers({{PF_NAME, "测试甲"}, {PF_MOBILE, "13911112222"}});
    const int zhang = unit({{UF_NAME, "甲公司"}, {UF_IM, "MSN =zhang@x.com"}});
    unit({{UF_NAME, "乙公司"}, {UF_IM, "MSN =li@y.com"}});
    // Same account kind and address as zhang's, apart from letter case, beside an account of
    // another kind.
    const int same = unit({{UF_NAME, "丙公司"}, {UF_IM, "QQ=1 msn=ZHANG@x.com"}});
    open();
    auto search = [&](int box) {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        ModalScript script;
        script.on(CSameCardDlg::kDialogId, [box](QWidget* dlg) {
            // The criterion is ticked by a mouse click and OK is pressed with Space, as a user
            // would.
            QTest::mouseClick(findByResourceId<QCheckBox>(dlg, box), Qt::LeftButton);
            QTest::keyClick(findByResourceId<QPushButton>(dlg, IDOK), Qt::Key_Space);
        });
        triggerAction(*frame, ID_SEARCH_SAME_CARDS);
        runModal(script);
        EXPECT_TRUE(script.unexpected().empty());
        // The last message is the result summary, or empty when nothing was told.
        return boxes.calls().empty() ? std::string() : boxes.calls().back().text;
    };
    EXPECT_EQ(search(CSameCardDlg::kMobile),
              "[搜索相同名片]个人名片完毕: 相同名片组数=1, 相同名片总数=2.");
    EXPECT_EQ(shown(0), (std::vector<int>{li, test}));

    ws->setCurrentIndex(1);
    EXPECT_EQ(search(CSameCardDlg::kIM),
              "[搜索相同名片]单位名片完毕: 相同名片组数=1, 相同名片总数=2.");
    EXPECT_EQ(shown(1), (std::vector<int>{zhang, same}));
}

// Two notes that each fit make one that does not: the merge keeps both whole
// and says nothing; the save cuts the card to fit and names it.
TEST_F(SearchCommandsTest, AMergedCardTooLargeForTheStoreIsCutAndNamedByTheSave) {
    // Each note fits alone; the merged note, both joined by a line break, is 80002 characters.
    const std::string first(40000, 'a');
    const std::string second(40000, 'b');
    const int a = pers({{PF_NAME, "张三"}, {PF_NOTES, first}});
    const int b = pers({{PF_NAME, "张三"}, {PF_NOTES, second}});
    open();
    EXPECT_EQ(mergeInTheSheet({a, b}), std::vector<std::string>{});
    CPersCardList& cards = session.persCards();
    ASSERT_EQ(cards.GetCount(), 1);
    const CPersCard& merged = *cards.GetAt(0);
    // The merge keeps both notes whole and says nothing.
    EXPECT_EQ(merged.GetField(PF_NOTES), first + "\r\n" + second);
    const TempDir dir;
    // The save writes the store, and its note names the card it cut.
    EXPECT_GT(session.WriteTo(dir.path() / "Velmoran.VD2"), 0);
    EXPECT_NE(session.LastWriteNote().find("名片[张三]"), std::string::npos)
        << session.LastWriteNote();
    EXPECT_TRUE(cards.GetAt(0)->FitsInStore());
}

// The merged card keeps each account and mobile whole: "QQ =a" beside
// "MSN =a" is an account of its own, a mobile with blanks one number.
TEST_F(SearchCommandsTest, MergeAddsWholeAccountsAndNumbers) {
    // "MSN =a" and "msn=A" count as one account, while "QQ =a" is an account of its own. "139 8888
    // 7777" and "13988887777" are one number.
    const int a = pers({{PF_NAME, "张三"}, {PF_IM, "MSN =a"}, {PF_MOBILE, "139 8888 7777"}});
    const int b =
        pers({{PF_NAME, "张三"}, {PF_IM, "QQ =a ;msn=A"}, {PF_MOBILE, "13988887777 13700000000"}});
    open();
    EXPECT_EQ(mergeInTheSheet({a, b}), std::vector<std::string>{});
    CPersCardList& cards = session.persCards();
    ASSERT_EQ(cards.GetCount(), 1);
    // Only the new account and the new number are added, joined with " ;".
    EXPECT_EQ(std::string(cards.GetAt(0)->GetField(PF_IM)), "MSN =a ;QQ =a");
    EXPECT_EQ(std::string(cards.GetAt(0)->GetField(PF_MOBILE)), "139 8888 7777 ;13700000000");
}

// The user clicks one card and Ctrl-clicks another below it, which the
// details pane then shows, and merges them into the first. The merged card's
// row is what stays selected and current, and the pane shows the merged
// card, on the personal page and on the company page.
TEST_F(SearchCommandsTest, AfterAMergeTheDetailsPaneShowsTheMergedCard) {
    // The cards are created while the array is built, before open(), so the lists show them from
    // the start.
    const struct {
        int page;
        int first, second;
        const char* ofFirst;  // a value only the first card has
        const char* ofSecond; // one only the second has
    } merges[] = {
        {0, pers({{PF_NAME, "张三"}, {PF_MOBILE, "13900000001"}}),
         pers({{PF_NAME, "张三"}, {PF_EMAIL, "z@x.cn"}}), "13900000001", "z@x.cn"},
        {1, unit({{UF_NAME, "华星科技"}, {UF_PHONE, "010-61234567"}}),
         unit({{UF_NAME, "华星科技"}, {UF_EMAIL, "hx@x.cn"}}), "010-61234567", "hx@x.cn"},
    };
    open();
    for (const auto& m : merges) {
        SCOPED_TRACE(m.page);
        ws->setCurrentIndex(m.page);
        QApplication::processEvents();
        CCardListView& v = view(m.page);
        CMyExtGridWnd* grid = v.grid();
        auto rowOf = [&v](int number) {
            for (int r = 0; r < v.model()->rowCount(); ++r)
                if (v.model()->numberOfRow(r) == number)
                    return r;
            return -1;
        };
        // The merge's first card is the upper row. The test clicks it and then Ctrl-clicks the
        // lower row.
        ASSERT_LT(rowOf(m.first), rowOf(m.second));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(v.model()->index(rowOf(m.first), 0)).center());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid->visualRect(v.model()->index(rowOf(m.second), 0)).center());
        QApplication::processEvents();
        // The pane that matches the page.
        CDetailInfoPane* pane =
            m.page == 0 ? static_cast<CDetailInfoPane*>(ws->persInfoPane()) : ws->unitInfoPane();
        auto paneValues = [pane] {
            std::vector<std::string> values;
            const QAbstractItemModel* rows = pane->attributeGrid()->model();
            for (int r = 0; r < rows->rowCount(); ++r)
                values.push_back(fromQString(rows->data(rows->index(r, 2)).toString()));
            return values;
        };
        auto shows = [](const std::vector<std::string>& values, const char* value) {
            return std::find(values.begin(), values.end(), value) != values.end();
        };
        // Before the merge the pane shows the second card, the one clicked last.
        ASSERT_TRUE(shows(paneValues(), m.ofSecond)) << "the pane shows the card clicked last";

        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CCardImportSheet::kDialogId,
                  [](QWidget* s) { static_cast<CCardImportSheet*>(s)->okButton()->click(); });
        ASSERT_TRUE(triggerAction(*frame, ID_MERGE_CARDS));
        runModal(script);
        QApplication::processEvents();
        EXPECT_TRUE(boxes.calls().empty());

        // The two cards were the only ones on the page. After the merge one row is left, and it
        // holds the first card's number.
        ASSERT_EQ(v.model()->rowCount(), 1);
        EXPECT_EQ(v.model()->numberOfRow(0), m.first);
        EXPECT_EQ(grid->SelectedRows(), std::vector<int>{0});
        EXPECT_EQ(grid->currentIndex().row(), 0);
        const std::vector<std::string> values = paneValues();
        EXPECT_TRUE(shows(values, m.ofFirst));
        EXPECT_TRUE(shows(values, m.ofSecond));
        // The corner shows the number of attribute rows in parentheses.
        EXPECT_EQ(fromQString(pane->attributeGrid()->CornerText()),
                  "(" + std::to_string(values.size()) + ")");
    }
}

// Panes that show a card the merge leaves alone keep showing it, and the
// current row stays where it was.
TEST_F(SearchCommandsTest, AMergeLeavesPanesShowingAnotherCardAlone) {
    const int first = pers({{PF_NAME, "张三"}, {PF_MOBILE, "13900000001"}});
    const int second = pers({{PF_NAME, "张三"}, {PF_EMAIL, "z@x.cn"}});
    const int other = pers({{PF_NAME, "李四"}, {PF_EMAIL, "li@x.cn"}});
    open();
    ws->setCurrentIndex(0);
    QApplication::processEvents();
    CCardListView& v = view(0);
    CMyExtGridWnd* grid = v.grid();
    auto rowOf = [&v](int number) {
        for (int r = 0; r < v.model()->rowCount(); ++r)
            if (v.model()->numberOfRow(r) == number)
                return r;
        return -1;
    };
    grid->clearSelection();
    // Selects the two cards to merge without making either current.
    for (const int number : {first, second})
        grid->selectionModel()->select(v.model()->index(rowOf(number), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The current row is moved to the third card without changing the selection.
    grid->selectionModel()->setCurrentIndex(v.model()->index(rowOf(other), 0),
                                            QItemSelectionModel::NoUpdate);
    v.ShowCardDetails(v.model()->cardIndexOfRow(rowOf(other)));
    ASSERT_EQ(v.shownCardNumber(), other);

    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(CCardImportSheet::kDialogId,
              [](QWidget* s) { static_cast<CCardImportSheet*>(s)->okButton()->click(); });
    ASSERT_TRUE(triggerAction(*frame, ID_MERGE_CARDS));
    runModal(script);
    QApplication::processEvents();
    // The second card is gone, while the pane and the current row stay on the third card.
    ASSERT_EQ(rowOf(second), -1);
    EXPECT_EQ(v.shownCardNumber(), other);
    EXPECT_EQ(grid->currentIndex().row(), rowOf(other));
}

// A card the merge passes over (no name) gave nothing to the merged card:
// it stays in the list and the collection, and the message names its row.
TEST_F(SearchCommandsTest, AMergeKeepsTheCardItPassedOverAndNamesIt) {
    const int target = pers({{PF_NAME, "张三"}});
    const int nameless = pers({{PF_MOBILE, "13900000009"}});
    const int named = pers({{PF_NAME, "张三"}, {PF_EMAIL, "b@x.cn"}});
    const int unitTarget = unit({{UF_NAME, "华星科技"}});
    const int unnamedUnit = unit({{UF_PHONE, "010-7"}});
    open();
    // Returns a one-based row, as the message counts rows, or 0 when the card is not shown.
    auto rowOf = [this](int page, int number) {
        for (int r = 0; r < view(page).model()->rowCount(); ++r)
            if (view(page).model()->numberOfRow(r) == number)
                return r + 1;
        return 0;
    };
    ASSERT_LT(rowOf(0, target), rowOf(0, nameless));
    // The nameless card lies between the two named ones. It is passed over, so only the named card
    // merges into the target.
    std::vector<std::string> told = mergeInTheSheet({target, nameless, named});
    CPersCardList& cards = session.persCards();
    EXPECT_EQ(shown(0), (std::vector<int>{target, nameless}));
    EXPECT_EQ(told, std::vector<std::string>{"姓名为空的名片没有合并, 仍保留在列表中: 第" +
                                             std::to_string(rowOf(0, nameless)) + "行."});
    ASSERT_NE(cards.FindByUID(nameless), nullptr);
    EXPECT_EQ(cards.FindByUID(nameless)->GetField(PF_MOBILE), "13900000009");
    // The email comes from the named card. The nameless card's mobile is not taken into the merged
    // card.
    EXPECT_EQ(cards.FindByUID(target)->GetField(PF_EMAIL), "b@x.cn");
    EXPECT_EQ(cards.FindByUID(target)->GetField(PF_MOBILE), "");
    EXPECT_EQ(view(0).grid()->CornerText(), "(2)");

    ws->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_LT(rowOf(1, unitTarget), rowOf(1, unnamedUnit));
    // On the company page a card with no name is passed over in the same way.
    told = mergeInTheSheet({unitTarget, unnamedUnit}, 1);
    EXPECT_EQ(shown(1), (std::vector<int>{unitTarget, unnamedUnit}));
    EXPECT_EQ(told, std::vector<std::string>{"名称为空的名片没有合并, 仍保留在列表中: 第" +
                                             std::to_string(rowOf(1, unnamedUnit)) + "行."});
    EXPECT_EQ(session.unitCards().FindByUID(unnamedUnit)->GetField(UF_PHONE), "010-7");
}

TEST_F(SearchCommandsTest, MergeWhenTheFirstSelectedCardIsDeletedInTheSheet) {
    const int first = pers({{PF_NAME, "张三"}, {PF_MOBILE, "13900000001"}});
    const int second = pers({{PF_NAME, "张三"}, {PF_EMAIL, "z@x.cn"}});
    const int third = pers({{PF_NAME, "张三"}, {PF_HOME_PHONE, "010-1"}});
    const int other = pers({{PF_NAME, "李四"}});
    open();
    select(0, {first, second, third});
    int mode = 0;
    QString okText;
    {
        ScriptedMessageBoxes boxes;
        // Yes confirms the deletion inside the sheet.
        boxes.answer(msgbox::IdYes); // delete the first selected card's copy
        ModalScript script;
        script.on(CCardImportSheet::kDialogId, [&](QWidget* s) {
            auto* sheet = static_cast<CCardImportSheet*>(s);
            mode = sheet->GetMode();
            okText = sheet->okButton()->text();
            CPersImportPage& page = sheet->persPage();
            page.list()->clearSelection();
            for (int r = 0; r < page.list()->GetRowCount(); ++r)
                if (static_cast<int>(page.list()->GetItemData(r)) == first)
                    page.list()->SelectRow(r, false);
            page.OnDelete();
            sheet->okButton()->click();
        });
        triggerAction(*frame, ID_MERGE_CARDS);
        runModal(script);
        EXPECT_TRUE(script.unexpected().empty());
        EXPECT_EQ(boxes.calls().size(), 1u);
    }
    EXPECT_EQ(mode, 14);
    EXPECT_EQ(okText, toQString("合并"));
    CPersCardList& cards = session.persCards();
    EXPECT_EQ(cards.GetCount(), 3);
    ASSERT_NE(cards.FindByUID(first), nullptr);
    ASSERT_NE(cards.FindByUID(second), nullptr);
    // The third card merges into the second. The first card is left unchanged.
    EXPECT_EQ(cards.FindByUID(third), nullptr);
    EXPECT_EQ(cards.FindByUID(second)->GetField(PF_HOME_PHONE), "010-1");
    EXPECT_EQ(cards.FindByUID(first)->GetField(PF_HOME_PHONE), "");
    EXPECT_EQ(shown(0), (std::vector<int>{first, second, other}));
    EXPECT_EQ(view(0).grid()->CornerText(), "(3)");

    // Fewer than two selected: refused before the sheet.
    ScriptedMessageBoxes boxes;
    // A single selected card is refused before the sheet opens.
    select(0, {other});
    triggerAction(*frame, ID_MERGE_CARDS);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "请选择需要强制合并的个人名片(必须多选).");
}

} // namespace

namespace {

TEST_F(SearchCommandsTest, QuickSearchOnTheSmsPageGathersEveryTopFolder) {
    TempDir dir;
    CSMSList shown;
    // A user folder, which is searched as a top folder together with the system folders.
    smsFolders.Add("客户");
    host.sms.sms = &shown;
    host.sms.smsFolders = &smsFolders;
    host.sms.smsFolder = dir.path();
    // Saves one folder file with each content as a message to the same mobile; the save must
    // succeed.
    auto write = [&](const std::string& name, const std::string& file,
                     std::initializer_list<const char*> contents) {
        CSMSList list;
        for (const char* c : contents) {
            CSMSRecord r;
            r.SetField(CSMSRecord::Mobiles, "13900000000");
            r.SetField(CSMSRecord::Content, c);
            list.Add(r, -1);
        }
        ASSERT_TRUE(saveSMSFolderFile(list, {dir.path(), name, file}).ok());
    };
    write("[发件箱]", smsSystemFileName(SmsOutbox), {"Hello 甲", "再见"});
    write("[回收站]", smsSystemFileName(SmsRecycleBin), {"hello 乙"});
    write("客户", smsFolderFileName("客户"), {"HELLO 丙", "无关"});
    const SmsFolderRef last{dir.path(), "[上次搜索]", smsSystemFileName(SmsLastSearch)};
    // An older result in the last-search file. The search replaces it and does not count it.
    write(last.name, last.fileName, {"hello 旧结果"});
    open();
    ws->setCurrentIndex(CMainWorkspaceWnd::SMSPage);
    typeKeyword("hello");
    {
        ScriptedMessageBoxes boxes;
        triggerAction(*frame, ID_QUICK_SEARCH);
        EXPECT_TRUE(boxes.calls().empty());
    }
    // Three matches regardless of case: one each in the outbox, the recycle bin and the user
    // folder.
    EXPECT_EQ(shown.GetCount(), 3);
    CSMSList saved;
    // The result is saved to the last-search file, and that folder becomes current.
    ASSERT_EQ(loadSMSFolderFile(saved, last), 3);
    EXPECT_EQ(ws->smsFolderTree()->currentItem(), ws->smsFolderTree()->systemItem(SmsLastSearch));
    EXPECT_EQ(history(), (std::vector<std::string>{"hello"}));

    // Nothing found: the result file goes and the user is told.
    typeKeyword("没有的词");
    {
        ScriptedMessageBoxes boxes;
        triggerAction(*frame, ID_QUICK_SEARCH);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "没有找到满足条件的短信!");
    }
    EXPECT_EQ(shown.GetCount(), 0);
    // When nothing is found, the last-search file is deleted.
    EXPECT_FALSE(std::filesystem::exists(last.file()));
}

} // namespace
