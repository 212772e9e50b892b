/*
 * Carries out the search-menu commands over the personal and company card lists. Two kind structs
 * hold what differs per kind: the page, the dialog modes, the texts told, and the merge and sheet
 * calls. SearchImpl<K> does the shared work on the view and list of that kind, reached through the
 * CSearchCommands it wraps. Each handler picks a kind, either from the host's current page (0
 * personal, 1 company) or fixed, and builds a test from the keyword or the selected cards. It then
 * hands the test to search, which marks the matches while busy and then shows the result page.
 * commands() binds each handler to its command id and enable rule.
 */
#include "mainframe/SearchCommands.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/CardMerge.h"
#include "data/CardSearch.h"
#include "data/DataHelpers.h"
#include "edit/BirthdaySearchDlg.h"
#include "edit/CardImportSheet.h"
#include "edit/PersEditSheet.h"
#include "lists/CardListView.h"
#include "mainframe/AdvancedFindDlg.h"
#include "mainframe/CardNavigation.h"
#include "mainframe/CardSelection.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/SameCardDlg.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "res/CommandIds.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

// Personal cards: page 0, m_data.pers, the modes given to the advanced-search, same-card and
// import dialogs, and the messages told.
struct PersSearchKind {
    using Card = CPersCard;
    using List = CPersCardList;
    // Used both to fetch the host's card view and, in SearchImpl::list, to choose m_data.pers over
    // m_data.unit.
    static constexpr int page = 0;
    static constexpr int fName = PF_NAME, fState = PF_STATE;
    static constexpr int advancedMode = 0;
    // Given to CSameCardDlg::m_nMode. Any value but 11 gets the personal texts and keeps all seven
    // boxes enabled there.
    static constexpr int sameMode = 1;
    static constexpr int mergeMode = 14;
    static constexpr const char* none = "没有满足条件的个人名片!";
    static constexpr const char* emptyStore = "个人名片库为空.";
    static constexpr const char* sameProgress = "[Velmoran]-正在搜索相同个人名片...";
    static constexpr const char* sameDone =
        "[搜索相同名片]个人名片完毕: 相同名片组数=%d, 相同名片总数=%d.";
    static constexpr const char* mergeTooFewSelected = "请选择需要强制合并的个人名片(必须多选).";
    static constexpr const char* mergeTooFewLeft =
        "由于待合并的个人名片数目小于2,故无法进行合并操作.";
    static constexpr const char* mergeFailed = "合并个人名片失败.(返回码=%d)";
    // The %s receives the comma-separated, one-based view rows that mergeCards builds.
    static constexpr const char* mergeKept = "姓名为空的名片没有合并, 仍保留在列表中: 第%s行.";
    static int merge(CPersCard& target, const CPersCardList& sources) {
        return mergePersCards(target, sources);
    }
    static void give(CCardImportSheet& sheet, CPersCardList* list) { sheet.SetPersCardList(list); }
};

// Company cards: page 1 and m_data.unit. Their same-card mode 11 makes CSameCardDlg disable its
// last three boxes.
struct UnitSearchKind {
    using Card = CUnitCard;
    using List = CUnitCardList;
    static constexpr int page = 1;
    static constexpr int fName = UF_NAME, fState = UF_STATE;
    static constexpr int advancedMode = 1;
    static constexpr int sameMode = 11;
    static constexpr int mergeMode = 24;
    static constexpr const char* none = "没有满足条件的单位名片!";
    static constexpr const char* emptyStore = "单位名片库为空.";
    static constexpr const char* sameProgress = "[Velmoran]-正在搜索相同单位名片...";
    static constexpr const char* sameDone =
        "[搜索相同名片]单位名片完毕: 相同名片组数=%d, 相同名片总数=%d.";
    static constexpr const char* mergeTooFewSelected = "请选择需要强制合并的单位名片(必须多选).";
    static constexpr const char* mergeTooFewLeft =
        "由于待合并的单位名片数目小于2,故无法进行合并操作.";
    static constexpr const char* mergeFailed = "合并单位名片失败.(返回码=%d)";
    static constexpr const char* mergeKept = "名称为空的名片没有合并, 仍保留在列表中: 第%s行.";
    static int merge(CUnitCard& target, const CUnitCardList& sources) {
        return mergeUnitCards(target, sources);
    }
    static void give(CCardImportSheet& sheet, CUnitCardList* list) { sheet.SetUnitCardList(list); }
};

const char kPersMultiNone[] = "请选择个人名片(支持多选).";
const char kUnitMultiNone[] = "请选择单位名片(支持多选).";
// Told by quickLocate when no later row matches, or when the first selected row is already the
// last.
const char kLastRow[] = "已查找到最后一条记录!";

// Keeps the texts that are not empty, in order; duplicates stay.
void collect(std::vector<std::string>& texts, std::string_view text) {
    // Fed with field values of the selected cards, so the keyword lists built from them never hold
    // an empty text.
    if (!text.empty())
        texts.emplace_back(text);
}

} // namespace

// The work of the commands over one card kind.
template <class K>
struct SearchImpl {
    using Card = typename K::Card;
    using List = typename K::List;

    // SearchImpl is a short-lived value made per command by persOf or unitOf. It reads the private
    // host and data of the commands through this reference.
    CSearchCommands& self;

    CommandHost& host() const { return self.m_host; }
    QWidget* parent() const { return self.m_host.dialogParent(); }
    CMainWorkspaceWnd& ws() const { return *self.m_host.workspace(); }
    CCardListView& view() const { return host().cardView(K::page); }
    // if constexpr picks the list at compile time, so each instantiation touches only its own
    // kind's pointer. That pointer must be set.
    List& list() const {
        if constexpr (K::page == 0)
            return *self.m_data.pers;
        else
            return *self.m_data.unit;
    }

    void tell(const std::string& text, msgbox::Icon icon = msgbox::Icon::None) const {
        showMessageBox(text, "提示", icon, msgbox::Buttons::Ok, 0, parent());
    }

    // Copies of the selected cards, taken before any mark changes: the
    // searches read them on several threads while the collection's cards
    // get their new marks. The tools that use them read no state letters of
    // the selected cards, so the copies answer as the cards would.
    std::vector<Card> selectedCopies() const {
        // Selected numbers with no card in the list are left out, so there may be fewer copies
        // than selected rows.
        std::vector<Card> copies;
        for (int number : CardSelection::of(view()).numbers)
            if (const Card* c = list().FindByUID(number))
                copies.push_back(*c);
        return copies;
    }

    // Marks the cards found and shows them as the page's last-search result;
    // an empty result is told after the list was refreshed.
    void search(const std::function<bool(const Card&)>& found) {
        {
            // The busy guard covers only the marking. It ends with this block, before the result
            // page is shown and before any message is told.
            auto guard = host().busy();
            cardsearch::markLastSearch<Card>(list(), found);
        }
        showResult();
    }

    void showResult() {
        cardnav::showLastSearchResult(ws(), K::page);
        host().UpdateStatusBar();
        // Counts the rows of the refreshed view, so K::none is told only when the shown result
        // really is empty.
        if (view().model()->rowCount() == 0)
            tell(K::none);
    }

    void quickLocate(const std::string& keyword) {
        CCardListView& v = view();
        const int rows = v.model()->rowCount();
        if (rows == 0)
            return;
        // Starting one row after the first selected row makes repeated calls step from match to
        // match. With 10 rows and row 9 selected, start is 10, and the last-row message comes
        // without any scan.
        const int start = v.grid()->FirstSelectedRow() + 1;
        if (start >= rows) {
            tell(kLastRow);
            return;
        }
        for (int r = start; r < rows; ++r) {
            const Card* card = list().FindByUID(v.model()->numberOfRow(r));
            // Rows whose number has no card are passed over. Only a MatchKeyword result of 1 with
            // scope 0 counts as a match.
            if (!card || card->MatchKeyword(keyword, 0) != 1)
                continue;
            const QModelIndex index = v.model()->index(r, 0);
            // ClearAndSelect with Rows leaves the found row as the only selection. That row is the
            // one the next call starts after.
            v.grid()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
            v.grid()->scrollTo(index);
            v.ShowCardDetails(v.model()->cardIndexOfRow(r));
            host().UpdateStatusBar();
            return;
        }
        // Reached when no row from start onwards matches. The selection stays as it was.
        tell(kLastRow);
    }

    void advancedSearch() {
        QComboBox* box = host().searchBox();
        CAdvancedFindDlg dlg(parent());
        // The dialog is offered every entry of the search box, plus its current text as the
        // default keyword.
        for (int i = 0; i < box->count(); ++i)
            dlg.m_history.push_back(fromQString(box->itemText(i)));
        dlg.m_strDefaultKeyword = fromQString(box->currentText());
        dlg.m_nMode = K::advancedMode;
        if (dlg.DoModal() != QDialog::Accepted)
            return;
        // The keyword joins the history before the search runs, whatever the search then finds.
        self.addToHistory(dlg.m_strKeyword);
        const std::string keyword = dlg.m_strKeyword;
        const int scope = dlg.m_nScope;
        auto test = [&keyword, scope](const Card& c) {
            return c.MatchKeyword(keyword, scope) == 1;
        };
        // With m_nCurrentCards set to 1, only the cards shown in the view are tested, by the
        // numbers of their rows. An empty view returns without telling anything.
        if (dlg.m_nCurrentCards == 1) {
            CCardListView& v = view();
            if (v.model()->rowCount() == 0)
                return;
            std::vector<int> numbers;
            for (int r = 0; r < v.model()->rowCount(); ++r)
                numbers.push_back(v.model()->numberOfRow(r));
            {
                auto guard = host().busy();
                cardsearch::markLastSearchAmong<Card>(list(), numbers, test);
            }
            showResult();
        } else {
            search(test);
        }
    }

    void sameCards() {
        // The confirmation comes first. Anything but Yes (the default button) ends the command.
        if (showMessageBox(
                "  该项操作[搜索相同名片]将搜索所有名片!\r\n预计耗时1-30分钟不等(由名片数"
                "目多少决定),需要您耐心等候.\r\n你需要继续该操作吗?(Y/N)",
                "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdYes,
                parent()) != msgbox::IdYes)
            return;
        // An empty store is told after the confirmation and before the criteria dialog.
        if (list().GetCount() == 0) {
            tell(K::emptyStore);
            return;
        }
        CSameCardDlg dlg(parent());
        dlg.m_nMode = K::sameMode;
        if (dlg.DoModal() != QDialog::Accepted)
            return;
        // The dialog's 0/1 ints are copied one field at a time into the criteria.
        cardsearch::SameCardCriteria criteria;
        criteria.name = dlg.m_bName;
        criteria.mobile = dlg.m_bMobile;
        criteria.email = dlg.m_bEmail;
        criteria.im = dlg.m_bIM;
        criteria.company = dlg.m_bCompany;
        criteria.homePhone = dlg.m_bHomePhone;
        criteria.idNumber = dlg.m_bIdCard;

        // The application's progress dialog: the upper bar counts the cards
        // walked, the lower one the later cards the current card is compared
        // with. The work runs on this thread and lets no input or other
        // window messages through; the bars repaint as they are set.
        const WorkProgress& bars = self.m_data.progress;
        // The upper bar runs from 0 to n, and the callback sets it to i + 1 so that the last card
        // fills it.
        const int n = list().GetCount();
        // Set before the dialog shows, so its first frame is this search's.
        if (bars) {
            bars.setRange(WorkProgress::Upper, 0, n);
            bars.setPos(WorkProgress::Upper, 0);
            bars.show(K::sameProgress, parent());
        }
        cardsearch::SameCardResult result;
        {
            auto guard = host().busy();
            // The callback receives the card index i and the count of later cards that card was
            // compared with. A negative count moves only the upper bar. For example, n = 200, i =
            // 49 and later = 150 put the upper bar at 50 of 200 and the lower one full at 150 of
            // 150.
            result = cardsearch::findSameCards(list(), criteria, [&bars](int i, int later) {
                if (!bars)
                    return;
                bars.setPos(WorkProgress::Upper, i + 1);
                if (later < 0)
                    return;
                // A card's comparisons are done at once, by its keys: the bar
                // stands where its steps would end. Emptying it first would
                // repaint it twice a card, a search of a second taking minutes.
                bars.setRange(WorkProgress::Lower, 0, later);
                bars.setPos(WorkProgress::Lower, later);
            });
        }
        // Unlike search, nothing is told for an empty result here. The group and card totals below
        // tell it.
        cardnav::showLastSearchResult(ws(), K::page);
        host().UpdateStatusBar();
        // The result is told while the bars still stand full; then they go.
        tell(gbk::format(K::sameDone, result.groups, result.total));
        // The bars are hidden only after the modal message closes, so they stand full while it is
        // shown.
        if (bars)
            bars.hide();
    }

    void mergeCards() {
        CardSelection sel = CardSelection::of(view());
        if (sel.size() < 2) {
            tell(K::mergeTooFewSelected);
            return;
        }
        // The sheet works on copies, so whatever the user removes there changes only the copies.
        // The store changes only after the sheet is accepted.
        List copies;
        std::vector<int> rows, numbers;
        // Selected numbers with no card are skipped. rows, numbers and copies stay parallel over
        // the cards kept.
        for (size_t i = 0; i < sel.size(); ++i) {
            const Card* card = list().FindByUID(sel.numbers[i]);
            if (!card)
                continue;
            rows.push_back(sel.rows[i]);
            numbers.push_back(sel.numbers[i]);
            copies.Add(*card, sel.numbers[i]);
        }
        CCardImportSheet sheet("下列名片将合并为单个名片,请确认:", parent(), 0,
                               host().pickerSources());
        K::give(sheet, &copies);
        sheet.SetMode(K::mergeMode);
        if (sheet.DoModal() != QDialog::Accepted)
            return;
        // The sheet may drop copies. With fewer than two left there is nothing to merge, and the
        // store is untouched.
        if (copies.GetCount() < 2) {
            tell(K::mergeTooFewLeft, msgbox::Icon::Warning);
            return;
        }
        // The target is the first selected card, in selection order, that the sheet left in the
        // copies. For example, selected numbers 7, 3 and 9 with 7 removed give target 3 and source
        // 9.
        size_t at = 0;
        while (at < numbers.size() && !copies.FindByUID(numbers[at]))
            ++at;
        // The stored card is the target, not its copy, so the merge writes into the store.
        Card* target = at < numbers.size() ? list().FindByUID(numbers[at]) : nullptr;
        if (!target)
            return;
        const int targetNumber = numbers[at];
        // Removing the target's copy keeps it out of the sources and out of the deletion loop
        // below.
        copies.RemoveByUID(targetNumber);
        auto guard = host().busy();
        const int merged = K::merge(*target, copies);
        // Any result below 1 is a failure and is told with its code. No source has been deleted at
        // that point.
        if (merged < 1) {
            tell(gbk::format(K::mergeFailed, merged), msgbox::Icon::Warning);
            return;
        }
        // The merged texts may outgrow what one store record holds: the save
        // cuts such a card and names it.
        // A source the merge passed over gave nothing to the target: deleting
        // it would lose its data, so it stays and is named.
        std::vector<int> gone, goneNumbers, kept;
        // Walks the selection from last to first, so gone holds view rows in reverse selection
        // order.
        for (size_t k = numbers.size(); k-- > 0;) {
            const Card* copy = copies.FindByUID(numbers[k]);
            if (!copy)
                continue;
            // Sources that mergeSkips reports stay in the store and in the view, and are collected
            // to be named.
            if (mergeSkips(*copy)) {
                kept.push_back(numbers[k]);
                continue;
            }
            gone.push_back(rows[k]);
            goneNumbers.push_back(numbers[k]);
            // Only the sources the merge used leave the store.
            list().RemoveByUID(numbers[k]);
        }
        CCardListView& v = view();
        // Panes that showed a merged card would show a card no longer in the
        // store: they show the target instead, its row current. Otherwise the
        // panes and the current row stay as they were.
        const bool shownGone = std::find(goneNumbers.begin(), goneNumbers.end(),
                                         v.shownCardNumber()) != goneNumbers.end();
        v.RemoveRows(gone);
        // The target's row is refreshed to show the merged fields. The loop stops at the first row
        // with its number.
        for (int r = 0; r < v.model()->rowCount(); ++r) {
            if (v.model()->numberOfRow(r) != targetNumber)
                continue;
            v.UpdateRow(r);
            if (shownGone) {
                // NoUpdate moves the current index to the target without changing the selection.
                v.grid()->selectionModel()->setCurrentIndex(v.model()->index(r, 0),
                                                            QItemSelectionModel::NoUpdate);
                v.ShowCardDetails(v.model()->cardIndexOfRow(r));
            }
            break;
        }
        v.ShowRowCount();
        host().UpdateStatusBar();
        if (!kept.empty()) {
            std::string shownRows;
            // Kept cards are named by the one-based rows they hold after the removal; a kept card
            // at row index 2 is named "3". A kept card not shown in the view is not named.
            for (int r = 0; r < v.model()->rowCount(); ++r) {
                if (std::find(kept.begin(), kept.end(), v.model()->numberOfRow(r)) == kept.end())
                    continue;
                shownRows += (shownRows.empty() ? "" : ",") + std::to_string(r + 1);
            }
            tell(gbk::format(K::mergeKept, shownRows.c_str()), msgbox::Icon::Warning);
        }
    }
};

namespace {
// Each call makes a fresh SearchImpl that holds only the reference, so the handlers build one per
// command.
SearchImpl<PersSearchKind> persOf(CSearchCommands& c) {
    return {c};
}
SearchImpl<UnitSearchKind> unitOf(CSearchCommands& c) {
    return {c};
}

} // namespace

CSearchCommands::CSearchCommands(CommandHost& host, CardCommandData data)
    : m_host(host), m_data(std::move(data)) {
}

CSearchCommands::~CSearchCommands() = default;

// Puts the keyword at the front of the box's list unless an entry equal to it, ignoring case, is
// already there.
void CSearchCommands::addToHistory(const std::string& keyword) {
    QComboBox* box = m_host.searchBox();
    // Without a search box, or with an empty keyword, nothing is added.
    if (!box || keyword.empty())
        return;
    for (int i = 0; i < box->count(); ++i)
        if (gbk::equalsNoCase(fromQString(box->itemText(i)), keyword))
            return;
    const QString edit = box->currentText();
    box->insertItem(0, toQString(keyword));
    // The text being edited is put back after the insert, so the box still shows what was typed.
    box->setEditText(edit);
}

namespace {
// The search box's text, trimmed; empty after telling the user.
std::optional<std::string> readKeyword(CommandHost& host, const char* emptyText) {
    QComboBox* box = host.searchBox();
    // Without a search box the keyword is empty, so the user is told emptyText in that case too.
    const std::string keyword = box ? gbk::trim(fromQString(box->currentText())) : std::string();
    if (keyword.empty()) {
        showMessageBox(emptyText, "提示", msgbox::Icon::None, msgbox::Buttons::Ok, 0,
                       host.dialogParent());
        return std::nullopt;
    }
    return keyword;
}
} // namespace

void CSearchCommands::OnQuickLocate() {
    std::optional<std::string> keyword = readKeyword(m_host, "请输入关键字!");
    if (!keyword)
        return;
    addToHistory(*keyword);
    // Pages other than 0 and 1 do nothing here; commands() enables this command only on the card
    // pages.
    const int page = m_host.currentPage();
    if (page == 0)
        persOf(*this).quickLocate(*keyword);
    else if (page == 1)
        unitOf(*this).quickLocate(*keyword);
}

void CSearchCommands::OnQuickSearch() {
    std::optional<std::string> keyword = readKeyword(m_host, "请输入搜索关键字!");
    if (!keyword)
        return;
    addToHistory(*keyword);
    const std::string k = *keyword;
    switch (m_host.currentPage()) {
    case 0:
        persOf(*this).search([&k](const CPersCard& c) { return c.MatchKeyword(k, 0) == 1; });
        break;
    case 1:
        unitOf(*this).search([&k](const CUnitCard& c) { return c.MatchKeyword(k, 0) == 1; });
        break;
    default:
        // Any other page hands the keyword to smsQuickSearch when it is set; otherwise the keyword
        // goes only to the history.
        if (smsQuickSearch)
            smsQuickSearch(k);
        break;
    }
}

void CSearchCommands::OnAdvancedSearch() {
    const int page = m_host.currentPage();
    if (page == 0)
        persOf(*this).advancedSearch();
    else if (page == 1)
        unitOf(*this).advancedSearch();
}

void CSearchCommands::OnManageRelationCircle() {
    auto pers = persOf(*this);
    CardSelection sel = CardSelection::of(pers.view());
    if (sel.empty()) {
        pers.tell("请选择个人名片(不支持多选).");
        return;
    }
    // With several cards selected, the user is warned and only the first selected card is edited.
    if (sel.size() > 1)
        pers.tell("你选择了多条个人名片,但只能操作第1条选中的个人名片!", msgbox::Icon::Warning);
    const int number = sel.numbers.front();
    CPersCard* card = m_data.pers->FindByUID(number);
    if (!card)
        return;
    CPersEditSheet sheet(m_data.sheets, "管理人脉:", m_host.dialogParent());
    sheet.SetMode(5);
    const CardPickSource picker = cardPickSource(m_host, m_data);
    sheet.SetCardPicker(&picker);
    sheet.LoadFromCard(*card);
    if (sheet.DoModal() != QDialog::Accepted)
        return;
    // The card is looked up again after the modal sheet. The save then goes to the card under that
    // number as it stands now, and is skipped if the card is gone.
    card = m_data.pers->FindByUID(number);
    if (!card)
        return;
    auto guard = m_host.busy();
    sheet.SaveToCard(*card);
    // The search key is rebuilt from the name the sheet saved, so it follows any change of the
    // name.
    card->SetField(PF_SEARCH_KEY, makeSearchKey(card->GetField(PF_NAME)));
    CCardListView& v = pers.view();
    // Every row showing that number is refreshed.
    for (int r = 0; r < v.model()->rowCount(); ++r)
        if (v.model()->numberOfRow(r) == number)
            v.UpdateRow(r);
}

void CSearchCommands::OnBirthdayReminder() {
    CBirthdaySearchDlg dlg(m_host.dialogParent());
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    // The lunar flag and the start and end month and day are tested against each card's birthday
    // field.
    const cardsearch::BirthdayRange range{dlg.m_bLunar != 0, dlg.m_nStartMonth, dlg.m_nStartDay,
                                          dlg.m_nEndMonth, dlg.m_nEndDay};
    persOf(*this).search([&range](const CPersCard& c) {
        return cardsearch::birthdayInRange(c.GetField(PF_BIRTHDAY), range);
    });
}

void CSearchCommands::OnFindCurrentColleagues() {
    auto pers = persOf(*this);
    // The copies are taken before the emptiness check, which reads a fresh selection of the view.
    const std::vector<CPersCard> selected = pers.selectedCopies();
    if (CardSelection::of(pers.view()).empty()) {
        pers.tell(kPersMultiNone);
        return;
    }
    // The company and other-title texts of all selected cards are pooled. A card matching any one
    // of them with scope 12 is marked.
    std::vector<std::string> texts;
    for (const CPersCard& s : selected) {
        collect(texts, s.GetField(PF_COMPANY));
        collect(texts, s.GetField(PF_OTHER_TITLES));
    }
    if (texts.empty()) {
        pers.tell("所选中的个人名片没有[单位名称]和[其它头衔]信息,无法进行查找!",
                  msgbox::Icon::Warning);
        return;
    }
    pers.search([&texts](const CPersCard& c) {
        for (const std::string& t : texts)
            if (c.MatchKeyword(t, 12) == 1)
                return true;
        return false;
    });
}

void CSearchCommands::OnFindAllColleagues() {
    auto pers = persOf(*this);
    if (CardSelection::of(pers.view()).empty()) {
        pers.tell(kPersMultiNone);
        return;
    }
    // ColleagueSearch is built from the copies. The selected cards themselves are tested like any
    // other card.
    const cardsearch::ColleagueSearch colleagues(pers.selectedCopies());
    pers.search([&colleagues](const CPersCard& c) { return colleagues.found(c); });
}

void CSearchCommands::OnFindEmployees() {
    auto unit = unitOf(*this);
    if (CardSelection::of(unit.view()).empty()) {
        unit.tell(kUnitMultiNone);
        return;
    }
    std::vector<std::string> texts;
    for (const CUnitCard& s : unit.selectedCopies()) {
        collect(texts, s.GetField(UF_NAME));
        collect(texts, s.GetField(UF_ALIAS));
        collect(texts, s.GetField(UF_SHORT_NAME));
    }
    if (texts.empty()) {
        unit.tell("所选中的单位名片没有[名片]/[简称]/[别名]信息,无法进行查找!",
                  msgbox::Icon::Warning);
        return;
    }
    // The texts come from selected company cards, but the personal list is searched, so the result
    // shows on the personal page.
    persOf(*this).search([&texts](const CPersCard& c) {
        for (const std::string& t : texts)
            if (c.MatchKeyword(t, 12) == 1)
                return true;
        return false;
    });
}

void CSearchCommands::OnFindRelatedPersCards() {
    auto pers = persOf(*this);
    const CardSelection sel = CardSelection::of(pers.view());
    if (sel.empty()) {
        pers.tell(kPersMultiNone);
        return;
    }
    CPersCardList& list = *m_data.pers;
    // The reverse direction tests the selected cards with all their fields,
    // the state letters among them. Every card has lost the last search's
    // "S" before any is tested; a selected card before the tested one holds
    // the new letters the walk gave it. Each selected card is kept in both
    // states, so the cards can be tested in any order and on several threads.
    struct Selected {
        size_t at;
        bool deleted;
        CPersCard cleared, after;
    };
    // Maps each card's address to its index in collection order. found uses it to tell whether a
    // selected card comes before the tested one. at throws for a card missing from it.
    std::unordered_map<const CPersCard*, size_t> position;
    {
        const std::vector<CPersCard*> cards = cardsearch::cardsOf(list);
        position.reserve(cards.size());
        for (size_t i = 0; i < cards.size(); ++i)
            position.emplace(cards[i], i);
    }
    std::vector<Selected> selected;
    std::vector<std::string> texts;
    for (int number : sel.numbers) {
        const CPersCard* card = list.FindByUID(number);
        if (!card)
            continue;
        collect(texts, card->GetField(PF_NAME));
        collect(texts, card->GetField(PF_ALIAS));
        std::string state(card->GetField(PF_STATE));
        // The returned flag is kept as deleted. A card with it set is not tested below, and its
        // after stays equal to cleared.
        const bool deleted = cardsearch::clearSearchLetter(state);
        // cleared starts as a copy of the stored card and then gets the stripped state; after
        // starts equal to cleared.
        Selected s{position.at(card), deleted, *card, {}};
        s.cleared.SetField(PF_STATE, state);
        s.after = s.cleared;
        selected.push_back(std::move(s));
    }
    if (texts.empty()) {
        pers.tell("所选中的个人名片没有[姓名]/[别名]信息,无法进行查找!", msgbox::Icon::Warning);
        return;
    }
    // First the forward test: the tested card contains a selected name or alias. Then the reverse
    // test: a selected card, in the state it has when the walk reaches the tested card, contains
    // the tested card's name or alias.
    auto found = [&texts, &selected](const CPersCard& c, size_t at) {
        for (const std::string& t : texts)
            if (c.MatchKeyword(t, 0) == 1)
                return true;
        const std::string_view name = c.GetField(PF_NAME), alias = c.GetField(PF_ALIAS);
        for (const Selected& s : selected) {
            // For example, with selected cards at positions 2 and 10, a card at 5 sees the first
            // as after (with "S" if it matched) and the second as cleared.
            const CPersCard& seen = s.at < at ? s.after : s.cleared;
            if ((!name.empty() && seen.MatchKeyword(name, 0) == 1) ||
                (!alias.empty() && seen.MatchKeyword(alias, 0) == 1))
                return true;
        }
        return false;
    };
    // The selected cards' own results first, in collection order: they are
    // the new letters the later cards see.
    std::vector<Selected*> inOrder;
    for (Selected& s : selected)
        inOrder.push_back(&s);
    // Sorting by position means each selected card's own test reads the final after of every
    // earlier selected card.
    std::sort(inOrder.begin(), inOrder.end(),
              [](const Selected* a, const Selected* b) { return a->at < b->at; });
    for (Selected* s : inOrder)
        if (!s->deleted && found(s->cleared, s->at))
            s->after.SetField(PF_STATE, std::string(s->cleared.GetField(PF_STATE)) + "S");
    // The walk tests each card at its own position, so the state letters each selected card shows
    // match what a walk in collection order would give.
    pers.search([&found, &position](const CPersCard& c) { return found(c, position.at(&c)); });
}

void CSearchCommands::OnFindRelatedUnitCards() {
    auto pers = persOf(*this);
    if (CardSelection::of(pers.view()).empty()) {
        pers.tell(kPersMultiNone);
        return;
    }
    const std::vector<CPersCard> selected = pers.selectedCopies();
    std::vector<std::string> texts;
    for (const CPersCard& s : selected) {
        collect(texts, s.GetField(PF_NAME));
        collect(texts, s.GetField(PF_ALIAS));
    }
    if (texts.empty()) {
        pers.tell("所选中的个人名片没有[姓名]/[别名]信息,无法进行查找!", msgbox::Icon::Warning);
        return;
    }
    // Forward test: the company card contains a selected name or alias. Reverse test: a selected
    // person's card contains the company's name, alias or short name.
    unitOf(*this).search([&](const CUnitCard& c) {
        for (const std::string& t : texts)
            if (c.MatchKeyword(t, 0) == 1)
                return true;
        for (const CPersCard& s : selected)
            for (int f : {UF_NAME, UF_ALIAS, UF_SHORT_NAME})
                if (!c.GetField(f).empty() && s.MatchKeyword(c.GetField(f), 0) == 1)
                    return true;
        return false;
    });
}

void CSearchCommands::OnFindParentChildUnits() {
    auto unit = unitOf(*this);
    if (CardSelection::of(unit.view()).empty()) {
        unit.tell(kUnitMultiNone);
        return;
    }
    const std::vector<CUnitCard> selected = unit.selectedCopies();
    // Unlike the other finders, empty texts are not told here. The search still runs, with only
    // the reverse test able to match.
    std::vector<std::string> texts;
    for (const CUnitCard& s : selected) {
        collect(texts, s.GetField(UF_NAME));
        collect(texts, s.GetField(UF_ALIAS));
        collect(texts, s.GetField(UF_SHORT_NAME));
    }
    unit.search([&](const CUnitCard& c) {
        // Children name a selected company as their parent...
        for (const std::string& t : texts)
            if (c.MatchKeyword(t, 12) == 1)
                return true;
        // ...and a selected company names its parent.
        for (const CUnitCard& s : selected)
            for (int f : {UF_NAME, UF_ALIAS, UF_SHORT_NAME})
                if (!c.GetField(f).empty() && s.MatchKeyword(c.GetField(f), 12) == 1)
                    return true;
        return false;
    });
}

void CSearchCommands::OnSearchSameCards() {
    const int page = m_host.currentPage();
    if (page == 0)
        persOf(*this).sameCards();
    else if (page == 1)
        unitOf(*this).sameCards();
}

void CSearchCommands::OnMergeCards() {
    const int page = m_host.currentPage();
    if (page == 0)
        persOf(*this).mergeCards();
    else if (page == 1)
        unitOf(*this).mergeCards();
}

std::vector<Command> CSearchCommands::commands() {
    // onPage enables a command on one page and onCardPages on both card pages. Quick search gets
    // no rule ({}) because it also serves other pages through smsQuickSearch.
    auto onPage = [this](int page) { return enabledOnPage(m_host, page); };
    const auto onCardPages = enabledOnCardPages(m_host);
    return {
        {ID_QUICK_LOCATE, [this] { OnQuickLocate(); }, onCardPages},
        {ID_QUICK_SEARCH, [this] { OnQuickSearch(); }, {}},
        {ID_ADVANCED_SEARCH, [this] { OnAdvancedSearch(); }, onCardPages},
        {ID_MANAGE_RELATION_CIRCLE, [this] { OnManageRelationCircle(); }, onPage(0)},
        {ID_BIRTHDAY_REMINDER, [this] { OnBirthdayReminder(); }, onPage(0)},
        {ID_FIND_CURRENT_COLLEAGUES, [this] { OnFindCurrentColleagues(); }, onPage(0)},
        {ID_FIND_ALL_COLLEAGUES, [this] { OnFindAllColleagues(); }, onPage(0)},
        {ID_FIND_EMPLOYEES, [this] { OnFindEmployees(); }, onPage(1)},
        {ID_FIND_RELATED_PERS_CARDS, [this] { OnFindRelatedPersCards(); }, onPage(0)},
        {ID_FIND_RELATED_UNIT_CARDS, [this] { OnFindRelatedUnitCards(); }, onPage(0)},
        {ID_FIND_PARENT_CHILD_UNITS, [this] { OnFindParentChildUnits(); }, onPage(1)},
        {ID_SEARCH_SAME_CARDS, [this] { OnSearchSameCards(); }, onCardPages},
        {ID_MERGE_CARDS, [this] { OnMergeCards(); }, onCardPages},
    };
}
