/*
 * Implements the card menu commands once for personal and company cards, in the CardCommandImpl
 * template over a kind struct. The kind struct supplies the card, list and sheet types, field
 * numbers, messages and the field mapping to the other kind. Each CCardCommands handler builds a
 * short-lived CardCommandImpl around itself and calls one operation. That operation reads the
 * selection from the page's list view, changes the card list held in m_data, then updates, inserts
 * or removes view rows itself. The *Selected entry points run the same row work, without
 * questions, on a selection the host supplies, and commands() binds every handler to its id and an
 * enable rule.
 */
#include "mainframe/CardCommands.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/CardSearch.h"
#include "data/CardStore.h"
#include "data/DataHelpers.h"
#include "data/ValueList.h"
#include "edit/CardImportSheet.h"
#include "edit/CommRecordDlg.h"
#include "edit/PersEditSheet.h"
#include "edit/UnitEditSheet.h"
#include "lists/CardListView.h"
#include "lists/RelationTree.h"
#include "lists/SMSFolderTree.h"
#include "mainframe/CardNavigation.h"
#include "mainframe/CardSelection.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/MoveToDlg.h"
#include "panes/ContactActions.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ShellOpen.h"
#include "res/CommandIds.h"

#include <QAction>
#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// One copied field when a card of the other kind is made: the destination field number, then the
// source field number.
struct FieldPair {
    int to;
    int from;
};

// Declared ahead so that each kind can name the other as its Other.
struct PersKind;
struct UnitKind;

// Everything the personal and company twins differ in.
struct PersKind {
    using Card = CPersCard;
    using List = CPersCardList;
    using Sheet = CPersEditSheet;
    using Other = UnitKind;
    // Index of this kind's list view and navigation pane. It also picks the list in list() and the
    // sheet setup in browse().
    static constexpr int page = 0;
    static constexpr int fName = PF_NAME, fFolder = PF_FOLDER, fState = PF_STATE,
                         fSearchKey = PF_SEARCH_KEY, fCountry = PF_COUNTRY, fProvince = PF_PROVINCE,
                         fCity = PF_CITY, fEmail = PF_EMAIL, fWebsite = PF_WEBSITE,
                         fRecords = PF_CONTACT_RECORDS, fOwnMark = PF_MY_RELATION,
                         fImportance = PF_IMPORTANCE, fModified = PF_MODIFIED_DATE;
    // The scope in which a keyword finds a card of this kind.
    static constexpr int matchScope = 14;
    // The fields that name the other kind's card: the company, other titles.
    static constexpr int lookupFields[] = {PF_COMPANY, PF_OTHER_TITLES};
    // The field whose card of the other kind is offered when missing.
    static constexpr int offerField = PF_COMPANY;
    static constexpr const char* singleNone = "请选择个人名片(不支持多选).";
    static constexpr const char* singleMany = "你选择了多条个人名片,但只能操作第1条选中的个人名片!";
    static constexpr const char* multiNone = "请选择个人名片(支持多选).";
    static constexpr const char* markNone = "请选中个人名片,支持多选.";
    static constexpr const char* addCaption = "增加个人名片";
    static constexpr const char* copyCaption = "增加个人名片拷贝";
    static constexpr const char* editCaption = "修改个人名片";
    static constexpr const char* viewCaption = "查看个人名片";
    static constexpr const char* viewMineCaption = "查看自己个人名片";
    static constexpr const char* editMineCaption = "修改自己个人名片";
    static constexpr const char* batchCaption = "批量设置个人名片属性";
    // Format strings that offerOther fills with the card's name, then the name the other
    // collection lacks.
    static constexpr const char* offerOnAdd =
        "新增个人名片[%s]的所属单位[%s]不存在,需要增加该单位名片吗?(Y/N)";
    static constexpr const char* offerOnEdit =
        "该个人名片[%s]的所属单位[%s]不存在,需要增加该单位名片吗?(Y/N)";
    static constexpr const char* noWebsite = "选中的个人名片没有网址,请补充或重新选择.";
    static constexpr const char* noMail = "选中的个人名片都没有邮件地址,请补充或重新选择.";
    static constexpr const char* mailCounts = "发送邮件的个人名片=%d,邮件地址=%d.";
    static constexpr const char* lookupEmpty =
        "所选中的个人名片没有[单位名称]和[其它头衔]信息,无法进行查找!";
    static constexpr const char* lookupNone = "没有满足条件的单位名片!";
    static constexpr const char* viewLookupEmpty =
        "当前个人名片的[单位名称]和[其它头衔]为空,无法进行查找及查看.";
    static constexpr const char* viewLookupNone = "在单位名片库中没有找到当前个人名片的所属单位.";
    static constexpr const char* viewLookupCaption = "查看所属单位名片:";
    // A company card made from a personal card.
    static constexpr FieldPair toOther[] = {{UF_NAME, PF_COMPANY},
                                            {UF_ADDRESS, PF_CARD_ADDRESS},
                                            {UF_POSTCODE, PF_CARD_POSTCODE},
                                            {UF_PHONE, PF_PHONE},
                                            {UF_FAX, PF_FAX},
                                            {UF_EMAIL, PF_EMAIL},
                                            {UF_WEBSITE, PF_WEBSITE},
                                            {UF_CONTACT, PF_NAME},
                                            {UF_MOBILE, PF_MOBILE},
                                            {UF_DEPARTMENT, PF_DEPARTMENT},
                                            {UF_POSITION, PF_POSITION},
                                            {UF_IM, PF_IM},
                                            {UF_COUNTRY, PF_COUNTRY},
                                            {UF_PROVINCE, PF_PROVINCE},
                                            {UF_CITY, PF_CITY},
                                            {UF_INDUSTRY, PF_INDUSTRY}};
};

struct UnitKind {
    using Card = CUnitCard;
    using List = CUnitCardList;
    using Sheet = CUnitEditSheet;
    using Other = PersKind;
    static constexpr int page = 1;
    static constexpr int fName = UF_NAME, fFolder = UF_FOLDER, fState = UF_STATE,
                         fSearchKey = UF_SEARCH_KEY, fCountry = UF_COUNTRY, fProvince = UF_PROVINCE,
                         fCity = UF_CITY, fEmail = UF_EMAIL, fWebsite = UF_WEBSITE,
                         fRecords = UF_CONTACT_RECORDS, fOwnMark = UF_MY_RELATION,
                         fImportance = UF_IMPORTANCE, fModified = UF_MODIFIED_DATE;
    static constexpr int matchScope = 11;
    // A company card names a personal card only through its contact field, so lookup and offer use
    // that one field.
    static constexpr int lookupFields[] = {UF_CONTACT};
    static constexpr int offerField = UF_CONTACT;
    static constexpr const char* singleNone = "请选择单位名片(不支持多选).";
    static constexpr const char* singleMany = "你选择了多条单位名片,但只能操作第1条选中的单位名片!";
    static constexpr const char* multiNone = "请选择单位名片(支持多选).";
    static constexpr const char* markNone = "请选中单位名片,支持多选.";
    static constexpr const char* addCaption = "增加单位名片";
    static constexpr const char* copyCaption = "增加单位名片拷贝";
    static constexpr const char* editCaption = "修改单位名片";
    static constexpr const char* viewCaption = "查看单位名片";
    static constexpr const char* viewMineCaption = "查看自己单位名片";
    static constexpr const char* editMineCaption = "修改自己单位名片";
    static constexpr const char* batchCaption = "批量设置单位名片属性";
    static constexpr const char* offerOnAdd =
        "新增单位名片[%s]的联系人[%s]不存在,需要增加该个人名片吗?(Y/N)";
    static constexpr const char* offerOnEdit =
        "该单位名片[%s]的联系人[%s]不存在,需要增加该个人名片吗?(Y/N)";
    static constexpr const char* noWebsite = "选中的单位名片没有网址,请补充或重新选择.";
    static constexpr const char* noMail = "选中的单位名片都没有邮件地址,请补充或重新选择.";
    static constexpr const char* mailCounts = "发送邮件的单位名片=%d,邮件地址=%d.";
    static constexpr const char* lookupEmpty = "你所选中的单位名片没有联系人姓名,无法进行查找!";
    static constexpr const char* lookupNone = "没有满足条件的个人名片!";
    static constexpr const char* viewLookupEmpty =
        "当前单位名片的[联系人名称]为空,无法进行查找及查看.";
    static constexpr const char* viewLookupNone = "在个人名片库中没有找到当前单位名片的联系人.";
    static constexpr const char* viewLookupCaption = "查看联系人个人名片:";
    // A personal card made from a company card's contact.
    static constexpr FieldPair toOther[] = {
        {PF_NAME, UF_CONTACT},          {PF_COMPANY, UF_NAME},
        {PF_DEPARTMENT, UF_DEPARTMENT}, {PF_POSITION, UF_POSITION},
        {PF_CARD_ADDRESS, UF_ADDRESS},  {PF_CARD_POSTCODE, UF_POSTCODE},
        {PF_PHONE, UF_PHONE},           {PF_FAX, UF_FAX},
        {PF_MOBILE, UF_MOBILE},         {PF_EMAIL, UF_EMAIL},
        {PF_WEBSITE, UF_WEBSITE},       {PF_IM, UF_IM},
        {PF_INDUSTRY, UF_INDUSTRY},     {PF_COUNTRY, UF_COUNTRY},
        {PF_PROVINCE, UF_PROVINCE},     {PF_CITY, UF_CITY}};
};

// Removes every occurrence of the letter, so a state holding it twice loses both.
void removeLetter(std::string& state, char letter) {
    std::erase(state, letter);
}

bool hasLetter(std::string_view state, char letter) {
    return state.find(letter) != std::string_view::npos;
}

} // namespace

// Assembles what the edit sheets need to pick related cards: both card lists, the host's picker
// sources, and a folder chooser. The chooser opens the move-to dialog in insert mode for the kind
// it is given, shifted by one as move() shifts its page. It returns the folder path, or nothing on
// cancel.
CardPickSource cardPickSource(CommandHost& host, const CardCommandData& data) {
    CardPickSource source;
    source.pers = data.pers;
    source.unit = data.unit;
    source.sources = host.pickerSources();
    // The chooser holds host by reference and folders by value, so calling it is valid only while
    // the host exists.
    source.chooseFolder = [&host, folders = data.folders](
                              int cardKind, QWidget* parent) -> std::optional<std::string> {
        CMainWorkspaceWnd& ws = *host.workspace();
        MoveToSources from;
        from.folders = folders;
        from.navigationTrees = {cardnav::userFolderTree(ws, 0), cardnav::userFolderTree(ws, 1),
                                ws.smsFolderTree()};
        CMoveToDlg dlg(parent, from);
        dlg.SetMode(cardKind + 1, CMoveToDlg::Insert);
        if (dlg.DoModal() != QDialog::Accepted)
            return std::nullopt;
        return dlg.folderPath();
    };
    return source;
}

// The twin commands over one card kind.
template <class K>
struct CardCommandImpl {
    using Card = typename K::Card;
    using List = typename K::List;
    using Sheet = typename K::Sheet;

    // The commands object is held by reference. An impl is made per call and reaches the host and
    // data only through it.
    CCardCommands& self;

    CommandHost& host() const { return self.m_host; }
    QWidget* parent() const { return self.m_host.dialogParent(); }
    const EditContext& sheets() const { return self.m_data.sheets; }
    CMainWorkspaceWnd& ws() const { return *self.m_host.workspace(); }
    CCardListView& view() const { return host().cardView(K::page); }
    // The row, and the panes under the list when they show its card: they
    // never list what the card held before the command.
    void redrawRow(int row) const { view().UpdateRow(row); }
    // Chosen at compile time from the page, so each instantiation touches only its own list
    // pointer in m_data.
    List& list() const {
        if constexpr (K::page == 0)
            return *self.m_data.pers;
        else
            return *self.m_data.unit;
    }

    CardPickSource pickSource() const { return cardPickSource(host(), self.m_data); }

    // A Yes/No question with Yes as the default button; returns the button pressed.
    int ask(const std::string& text) const {
        return showMessageBox(text, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                              msgbox::IdYes, parent());
    }
    void tell(const std::string& text, msgbox::Icon icon = msgbox::Icon::None) const {
        showMessageBox(text, "提示", icon, msgbox::Buttons::Ok, 0, parent());
    }
    // The single-card rule: the card of the first selected row.
    Card* singleCard(int* row = nullptr) const {
        // An empty selection reports and gives null. Several selected warns but carries on with
        // the first. A first number with no card in the list reports that number and gives null.
        CardSelection sel = CardSelection::of(view());
        if (sel.empty()) {
            tell(K::singleNone);
            return nullptr;
        }
        if (sel.size() > 1)
            tell(K::singleMany, msgbox::Icon::Warning);
        Card* card = list().FindByUID(sel.numbers.front());
        if (!card) {
            tell(gbk::format("名片库中没有找到该名片UID (%d)!", sel.numbers.front()),
                 msgbox::Icon::Warning);
            return nullptr;
        }
        // row is written only on success, so a caller that starts it at -1 keeps -1 on failure.
        if (row)
            *row = sel.rows.front();
        return card;
    }

    // The multi-card rule: the selected rows and their card numbers.
    std::optional<CardSelection> selection() const {
        CardSelection sel = CardSelection::of(view());
        if (sel.empty()) {
            tell(K::multiNone);
            return std::nullopt;
        }
        return sel;
    }

    // The values a new card of this kind takes from its page's navigation pane.
    void prefill(Card& card) const {
        // Only the region and relation-category navigation modes prefill; every other mode leaves
        // the card as it is.
        switch (cardnav::navigationMode(ws(), K::page)) {
        case cardnav::Regions: {
            std::string names[3];
            // Fills only when the call returns a positive count, and skips empty level names. For
            // example, names {country, province, ""} set the country and province and leave the
            // city blank.
            if (cardnav::selectedRegion(ws(), K::page, names) > 0) {
                const int fields[3] = {K::fCountry, K::fProvince, K::fCity};
                for (int i = 0; i < 3; ++i)
                    if (!names[i].empty())
                        card.SetField(fields[i], names[i]);
            }
            break;
        }
        case cardnav::RelationCategories: {
            std::string root;
            const std::string value = cardnav::selectedCategory(ws(), K::page, root);
            if (value.empty())
                break;
            std::array<std::string, 3> custom;
            // Without the callback the three custom titles stay empty, so roots without a fixed
            // title match nothing.
            if (self.m_data.customClassNames)
                custom = self.m_data.customClassNames(K::page);
            int customAt = 0;
            for (const RelationRoot& r : relationRoots(K::page)) {
                // Roots without a fixed title take the custom names in the order they appear, from
                // a three-entry array.
                const std::string title = r.title ? r.title : custom[customAt++];
                // Each root on its own: a custom name equal to a fixed title
                // fills both fields.
                if (!title.empty() && gbk::equalsNoCase(title, root))
                    card.SetField(r.field, value);
            }
            break;
        }
        default: break;
        }
    }

    // A card saved from a new-card sheet joins the collection at the top of
    // the list. One the store cannot hold is cut, and named, by the write
    // that meets it, as any card is: until then it keeps all the user typed.
    Card* addToList(const Card& card) {
        auto guard = host().busy();
        // When no stored card is found for the returned number, the view and status bar stay as
        // they were and null comes back, which skips the offer in add.
        const int number = list().Add(card, -1);
        Card* stored = list().FindByUID(number);
        if (!stored)
            return nullptr;
        stored->SetMark(1);
        view().InsertCardRow(number);
        host().UpdateStatusBar();
        return stored;
    }

    // The new-card sheet from an optional model; then the missing other card.
    void add(const char* caption, const Card* model, bool withPrefill) {
        // Every new-card sheet uses mode 1, here and in offerOther. The picker stays on the stack
        // for the whole modal run because the sheet receives only its address.
        Sheet sheet(sheets(), caption, parent());
        sheet.SetMode(1);
        const CardPickSource picker = pickSource();
        sheet.SetCardPicker(&picker);
        Card start;
        if (model)
            start.CopyFields(*model);
        if (withPrefill)
            prefill(start);
        sheet.LoadFromCard(start);
        if (sheet.DoModal() != QDialog::Accepted)
            return;
        Card card;
        sheet.SaveToCard(card);
        // The folder is the one selected in the navigation pane when the sheet closes, written
        // over whatever the sheet saved.
        card.SetField(K::fFolder, cardnav::selectedFolderPath(ws(), K::page));
        if (Card* stored = addToList(card))
            offerOther(*stored, K::offerOnAdd);
    }

    // A card of the other kind for a name this card gives and the other
    // collection does not hold.
    void offerOther(const Card& card, const char* question) {
        using O = typename K::Other;
        CardCommandImpl<O> other{self};
        // There is nothing to offer when the offer field has no name, or when the other list
        // already finds the name.
        const std::string key(card.GetField(K::offerField));
        if (key.empty())
            return;
        // Any non-negative result counts as found.
        if (other.list().FindNextByName(key, 0, 1) >= 0)
            return;
        if (ask(gbk::format(question, std::string(card.GetField(K::fName)).c_str(), key.c_str())) !=
            msgbox::IdYes)
            return;
        typename O::Card made;
        // Every mapped field is copied, empty ones included. prefill from the other page's
        // navigation may then overwrite the place and category fields.
        for (const FieldPair& p : K::toOther)
            made.SetField(p.to, card.GetField(p.from));
        other.prefill(made);
        typename O::Sheet sheet(sheets(), O::addCaption, parent());
        sheet.SetMode(1);
        const CardPickSource picker = pickSource();
        sheet.SetCardPicker(&picker);
        sheet.LoadFromCard(made);
        if (sheet.DoModal() != QDialog::Accepted)
            return;
        sheet.SaveToCard(made);
        made.SetField(O::fFolder, cardnav::selectedFolderPath(ws(), O::page));
        // The new card is added without an offer of its own counterpart, so offers never chain.
        other.addToList(made);
    }

    void addCopy() {
        Card* model = singleCard();
        if (!model)
            return;
        // A copy, because the list may change while the sheet runs its event loop.
        const Card copy = *model;
        add(K::copyCaption, &copy, false);
    }

    void copyMine() {
        // The own mark is cleared so that the copy becomes an ordinary card.
        Card copy = *list().GetOwnCard();
        copy.SetField(K::fOwnMark, "");
        add(K::copyCaption, &copy, false);
    }

    void viewCard(const Card& card, const std::string& caption) {
        Sheet sheet(sheets(), caption, parent());
        // Nothing is saved back after a sheet in this mode closes.
        sheet.SetMode(0);
        sheet.LoadFromCard(card);
        sheet.DoModal();
    }

    void viewSelected() {
        if (Card* card = singleCard())
            viewCard(*card, K::viewCaption);
    }

    void editMine() {
        Sheet sheet(sheets(), K::editMineCaption, parent());
        // The own card is written in place after the sheet closes: no folder or search key is set
        // and no row is redrawn.
        sheet.SetMode(3);
        const CardPickSource picker = pickSource();
        sheet.SetCardPicker(&picker);
        sheet.LoadFromCard(*list().GetOwnCard());
        if (sheet.DoModal() != QDialog::Accepted)
            return;
        auto guard = host().busy();
        sheet.SaveToCard(*list().GetOwnCard());
    }

    void edit() {
        int row = -1;
        Card* card = singleCard(&row);
        if (!card)
            return;
        // The number and old name are taken now, before the sheet's event loop can change the
        // list.
        const int number = card->GetUID();
        const std::string oldName(card->GetField(K::fName));
        Sheet sheet(sheets(), K::editCaption, parent());
        sheet.SetMode(2);
        const CardPickSource picker = pickSource();
        sheet.SetCardPicker(&picker);
        sheet.LoadFromCard(*card);
        if (sheet.DoModal() != QDialog::Accepted)
            return;
        // The sheet ran an event loop: find the card again by its number.
        card = list().FindByUID(number);
        if (!card)
            return;
        {
            auto guard = host().busy();
            sheet.SaveToCard(*card);
            // The search key is rebuilt from the name just saved, so lookups by key follow a
            // rename.
            card->SetField(K::fSearchKey, makeSearchKey(card->GetField(K::fName)));
        }
        // row is the one captured before the sheet ran.
        view().UpdateRow(row);
        // A copy, since offerOther may add cards to the other list and offerRename then walks the
        // personal list.
        const Card edited = *card;
        offerOther(edited, K::offerOnEdit);
        // Only company edits offer to rename the company field of personal cards.
        if constexpr (K::page == 1)
            offerRename(oldName, std::string(edited.GetField(K::fName)));
    }

    // A company renamed: the personal cards that name it follow on request.
    void offerRename(const std::string& oldName, const std::string& newName) {
        // A change of letter case alone does not count as a rename.
        if (gbk::equalsNoCase(oldName, newName))
            return;
        if (ask(gbk::format(
                "该单位名片名称已改变([%s]-->[%s]),需要修改对应个人名片的单位名称吗?(Y/N)",
                oldName.c_str(), newName.c_str())) != msgbox::IdYes)
            return;
        CardCommandImpl<PersKind> pers{self};
        {
            auto guard = host().busy();
            CPersCardList& cards = pers.list();
            for (int i = 0; i < cards.GetCount(); ++i) {
                CPersCard* p = cards.GetAt(i);
                // The match against the old name is case-insensitive; each matching card gets the
                // new name exactly as typed.
                if (p && gbk::equalsNoCase(p->GetField(PF_COMPANY), oldName))
                    p->SetField(PF_COMPANY, newName);
            }
        }
        // The personal view is refreshed once, after all cards have changed.
        pers.view().RefreshList(0);
    }

    void deleteCards() {
        std::optional<CardSelection> sel = selection();
        if (!sel)
            return;
        // In the recycle bin, deletion removes cards from the list. Elsewhere it appends D to the
        // state, the letter that restore removes.
        const bool forGood = cardnav::showsRecycleBin(ws(), K::page);
        const char* question =
            forGood
                ? "[回收站]中名片删除后将无法恢复,请慎重!!!\r\n现需要彻底删除[%d]条名片,请确认(Y/"
                  "N)?"
                : "删除后的名片将放入[回收站],需要时可以恢复!\r\n现需要删除[%d]条名片,请确认(Y/N)?";
        if (ask(gbk::format(question, static_cast<int>(sel->size()))) != msgbox::IdYes)
            return;
        deleteRows(*sel, forGood);
    }

    void deleteRows(const CardSelection& sel, bool forGood) {
        for (size_t i = 0; i < sel.size(); ++i) {
            if (forGood) {
                list().RemoveByUID(sel.numbers[i]);
            } else if (Card* card = list().FindByUID(sel.numbers[i])) {
                std::string state(card->GetField(K::fState));
                // A card that already holds D gets a second one; removeLetter in restoreRows
                // clears all of them.
                state += 'D';
                card->SetField(K::fState, state);
            }
        }
        // Every selected row goes, also one whose card was not found.
        view().RemoveRows(sel.rows);
    }

    void restore() {
        std::optional<CardSelection> sel = selection();
        // Restore acts only while the page shows the recycle bin; otherwise it returns without a
        // word.
        if (!sel || !cardnav::showsRecycleBin(ws(), K::page))
            return;
        if (ask(gbk::format(
                "[回收站]中名片还原后将保持删除前状态,请注意!\r\n现需要还原[%d]条名片,请确认(Y/N)?",
                static_cast<int>(sel->size()))) != msgbox::IdYes)
            return;
        restoreRows(*sel);
    }

    void restoreRows(const CardSelection& sel) {
        for (size_t i = 0; i < sel.size(); ++i) {
            if (Card* card = list().FindByUID(sel.numbers[i])) {
                std::string state(card->GetField(K::fState));
                removeLetter(state, 'D');
                card->SetField(K::fState, state);
            }
        }
        // Restored rows leave the recycle-bin view whether or not their card was found.
        view().RemoveRows(sel.rows);
    }

    void batchSet() {
        std::optional<CardSelection> sel = selection();
        if (!sel)
            return;
        // A blank template card, so the sheet holds only what the user sets.
        Card scratch;
        Sheet sheet(sheets(), K::batchCaption, parent());
        sheet.SetMode(4);
        const CardPickSource picker = pickSource();
        sheet.SetCardPicker(&picker);
        sheet.LoadFromCard(scratch);
        if (sheet.DoModal() != QDialog::Accepted)
            return;
        sheet.SaveToCard(scratch);
        // The rows selected when the sheet closed.
        batchRows(CardSelection::of(view()), scratch);
    }

    void batchRows(const CardSelection& sel, const Card& scratch) {
        // Which fields the template filled, worked out once for all cards.
        Card filledOnly;
        // The fields left non-empty in filledOnly are the ones written to each card. Empty ones
        // leave the cards' values alone, so a batch never clears a field other than the
        // modification date.
        Sheet::ApplyBatchTo(scratch, filledOnly);
        std::vector<std::pair<int, std::string>> filled;
        for (int f = 0; f < Card::kFieldCount; ++f)
            if (f != K::fModified && !filledOnly.GetField(f).empty())
                filled.emplace_back(f, std::string(filledOnly.GetField(f)));
        // The template's modification date is written always.
        filled.emplace_back(K::fModified, std::string(scratch.GetField(K::fModified)));
        for (size_t i = 0; i < sel.size(); ++i) {
            if (Card* card = list().FindByUID(sel.numbers[i])) {
                for (const auto& [field, value] : filled)
                    card->SetField(field, value);
                // sel.rows[i] pairs with sel.numbers[i]; a number with no card leaves its row
                // untouched.
                view().UpdateRow(sel.rows[i]);
            }
        }
    }

    void move() {
        std::optional<CardSelection> sel = selection();
        if (!sel)
            return;
        MoveToSources sources;
        sources.folders = self.m_data.folders;
        sources.navigationTrees = {cardnav::userFolderTree(ws(), 0),
                                   cardnav::userFolderTree(ws(), 1), ws().smsFolderTree()};
        sources.regions = self.m_data.regions;
        CMoveToDlg dlg(parent(), sources);
        // The mode is the page plus one, as in the folder chooser of cardPickSource.
        dlg.SetMode(K::page + 1, CMoveToDlg::MoveToLocation);
        if (dlg.DoModal() != QDialog::Accepted)
            return;
        // The selection is read again after the dialog, as in batchSet, so it reflects the rows
        // selected when the dialog closed.
        moveRows(CardSelection::of(view()), dlg.m_nResultKind, dlg.m_levelNames);
    }

    void moveRows(const CardSelection& sel, int kind, const std::vector<std::string>& names) {
        const int n = static_cast<int>(names.size());
        // Only folder and region results act, and a region needs one to three level names.
        if ((kind != CMoveToDlg::Folder && kind != CMoveToDlg::Region) ||
            (kind == CMoveToDlg::Region && (n < 1 || n > 3)))
            return;
        std::string path;
        // names run from the chosen level upward, so they are joined in reverse: {"x","y"} gives
        // "y.x".
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            path += (path.empty() ? "" : ".") + *it;
        // A region from the top down to the chosen level.
        std::string region[3];
        // region[0] is the top level: names {city, province, country} give region {country,
        // province, city}.
        for (int i = 0; i < n && kind == CMoveToDlg::Region; ++i)
            region[i] = names[static_cast<size_t>(n - 1 - i)];
        const int levelField[3] = {K::fCountry, K::fProvince, K::fCity};
        const int mode = cardnav::navigationMode(ws(), K::page);
        // Rows leave the view only when the page is navigated by the same kind of place the cards
        // move to; otherwise they are redrawn where they are.
        const bool leaves = (kind == CMoveToDlg::Folder && mode == cardnav::UserFolders) ||
                            (kind == CMoveToDlg::Region && mode == cardnav::Regions);
        std::vector<int> leaving;
        for (size_t i = 0; i < sel.size(); ++i) {
            Card* card = list().FindByUID(sel.numbers[i]);
            if (!card)
                continue;
            if (kind == CMoveToDlg::Folder) {
                card->SetField(K::fFolder, path);
            } else {
                // The levels below the chosen one keep their values while the
                // card stays where it was down to that level; moved elsewhere,
                // it keeps no city of another province.
                bool moved = false;
                for (int l = 0; l < n; ++l) {
                    // moved turns true at the first level that differs, case-insensitively, and
                    // stays true. A two-level move into another province of the same country
                    // clears the city; a move into the same province keeps it.
                    moved = moved || !gbk::equalsNoCase(card->GetField(levelField[l]), region[l]);
                    card->SetField(levelField[l], region[l]);
                }
                for (int l = n; l < 3 && moved; ++l)
                    card->SetField(levelField[l], "");
            }
            if (leaves)
                leaving.push_back(sel.rows[i]);
            else
                redrawRow(sel.rows[i]);
        }
        // All rows are removed in one call after the loop, so the row indexes in sel stay valid
        // while it runs.
        view().RemoveRows(leaving);
    }

    // Cards of the other kind that a keyword of this card names.
    void findOthers() {
        std::optional<CardSelection> sel = selection();
        if (!sel)
            return;
        std::vector<std::string> keywords;
        // Every non-empty lookup field of every selected card found becomes a keyword; duplicates
        // are kept.
        for (int number : sel->numbers) {
            const Card* card = list().FindByUID(number);
            if (!card)
                continue;
            for (int f : K::lookupFields)
                if (!card->GetField(f).empty())
                    keywords.emplace_back(card->GetField(f));
        }
        if (keywords.empty()) {
            tell(K::lookupEmpty, msgbox::Icon::Warning);
            return;
        }
        using O = typename K::Other;
        CardCommandImpl<O> other{self};
        {
            auto guard = host().busy();
            // A card of the other kind matches when MatchKeyword gives 1 for any keyword at that
            // kind's scope. The matches are marked as the last search, which showLastSearch then
            // shows on the other page.
            cardsearch::markLastSearch<typename O::Card>(
                other.list(), [&keywords](const typename O::Card& c) {
                    for (const std::string& k : keywords)
                        if (c.MatchKeyword(k, O::matchScope) == 1)
                            return true;
                    return false;
                });
        }
        showLastSearch(O::page);
        // The no-match message comes after the empty result page is shown, judged by the other
        // view's row count.
        if (other.view().model()->rowCount() == 0)
            tell(K::lookupNone);
    }

    void showLastSearch(int page) {
        cardnav::showLastSearchResult(ws(), page);
        host().UpdateStatusBar();
    }

    void viewOther() {
        Card* card = singleCard();
        if (!card)
            return;
        bool any = false;
        for (int f : K::lookupFields)
            any = any || !card->GetField(f).empty();
        if (!any) {
            tell(K::viewLookupEmpty);
            return;
        }
        using O = typename K::Other;
        CardCommandImpl<O> other{self};
        std::vector<typename O::Card> found;
        auto& cards = other.list();
        // Scans the whole other list and copies each card that any lookup field of this card
        // matches; the break keeps each card to one copy.
        for (int i = 0; i < cards.GetCount(); ++i) {
            const auto* c = cards.GetAt(i);
            if (!c)
                continue;
            for (int f : K::lookupFields) {
                if (c->MatchKeyword(card->GetField(f), O::matchScope) == 1) {
                    found.push_back(*c);
                    break;
                }
            }
        }
        if (found.empty()) {
            tell(K::viewLookupNone);
            return;
        }
        // One match opens a view sheet of the other kind directly; several go to the browse sheet.
        if (found.size() == 1) {
            typename O::Sheet sheet(sheets(), K::viewLookupCaption, parent());
            sheet.SetMode(0);
            sheet.LoadFromCard(found.front());
            sheet.DoModal();
            return;
        }
        typename O::List several;
        for (const auto& c : found)
            several.Add(c, -1);
        // A fresh impl of the other kind, because browse needs that kind's list type and sheet
        // setup.
        CardCommandImpl<O>{self}.browse(several, K::viewLookupCaption);
    }

    // Several cards of this kind to browse: the selection sheet over copies,
    // so nothing done in it reaches the collections.
    void browse(const List& cards, const std::string& caption) {
        List copies;
        for (int i = 0; i < cards.GetCount(); ++i)
            copies.Add(*cards.GetAt(i), -1);
        CCardImportSheet sheet(caption, parent(), 0, host().pickerSources());
        if constexpr (K::page == 0) {
            sheet.SetPersCardList(&copies);
            sheet.SetMode(10);
        } else {
            sheet.SetUnitCardList(&copies);
            sheet.SetMode(20);
        }
        sheet.DoModal();
    }

    void website() {
        Card* card = singleCard();
        if (!card)
            return;
        CValueList items;
        // The website field holds blank-separated addresses, and each non-empty one is opened on
        // its own.
        items.Parse(kListBlank, card->GetField(K::fWebsite));
        int opened = 0;
        std::vector<std::string> failed;
        for (int i = 0; i < items.GetCount(); ++i) {
            std::string address;
            if (!items.GetAt(i, address) || address.empty())
                continue;
            if (shellopen::openWebAddress(address))
                ++opened;
            else
                failed.push_back(address);
        }
        // Failures are reported together, naming every address that failed. The no-website message
        // comes only when nothing failed and nothing opened.
        if (!failed.empty()) {
            std::string list;
            for (const std::string& a : failed)
                list += (list.empty() ? "" : ", ") + a;
            tell(gbk::format("以下网址无法打开(只支持http和https网址,或系统没有可用的浏览器):\n%s",
                             list.c_str()),
                 msgbox::Icon::Warning);
        } else if (opened == 0) {
            tell(K::noWebsite);
        }
    }

    void addRecord() {
        int row = -1;
        Card* card = singleCard(&row);
        if (!card)
            return;
        const int number = card->GetUID();
        // With askCommRecord empty the command does nothing; the constructor sets a default that
        // opens the record dialog.
        std::optional<CommRecord> record =
            self.askCommRecord ? self.askCommRecord("新增[沟通记录]", parent()) : std::nullopt;
        if (!record)
            return;
        // The card is looked up again by its number because the dialog ran an event loop.
        card = list().FindByUID(number);
        if (!card)
            return;
        const std::string field(card->GetField(K::fRecords));
        // Duplicates are judged on all four parts, each trimmed, so differences in surrounding
        // spaces do not make a new record.
        if (hasCommRecord(field, *record)) {
            showMessageBox("该沟通记录已经存在,不能重复增加!", sheets().appTitle,
                           msgbox::Icon::None, msgbox::Buttons::Ok, 0, parent());
            return;
        }
        std::string text;
        formatValueFields(text, {record->date, record->way, record->subject, record->content});
        CValueList records;
        // Existing records are parsed only when the field holds some; the new one is then appended
        // and the list joined again.
        if (!field.empty())
            records.Parse(kListRecords, field);
        records.Add(text);
        std::string joined;
        records.Join(kListRecords, joined);
        // A record that makes the card too large for the store is kept
        // whole: the write that meets the card cuts it and names it.
        {
            auto guard = host().busy();
            card->SetField(K::fRecords, joined);
        }
        redrawRow(row);
    }

    void mail() {
        std::optional<CardSelection> sel = selection();
        if (!sel)
            return;
        // buildMail reads the selection again from the page's view. Its counts cover only the
        // selected cards found with at least one address.
        CardMail m = self.buildMail(K::page);
        if (m.addresses == 0) {
            tell(K::noMail);
            return;
        }
        // The counts are shown before the mail program starts, whatever the outcome.
        tell(gbk::format(K::mailCounts, m.cards, m.addresses));
        if (!shellopen::openMail({m.to, m.cc, m.subject, m.body}))
            tell("无法启动系统的邮件程序,请检查是否设置了默认的邮件程序.", msgbox::Icon::Warning);
    }

    // The important mark or the stars of the selected rows.
    void mark(const char* importance) {
        // Checks the view's row count, not the selection: a non-empty list with nothing selected
        // changes nothing and says nothing.
        if (view().model()->rowCount() == 0) {
            tell(K::markNone);
            return;
        }
        CardSelection sel = CardSelection::of(view());
        for (size_t i = 0; i < sel.size(); ++i) {
            Card* card = list().FindByUID(sel.numbers[i]);
            if (!card)
                continue;
            // A value sets the importance field. Null toggles E in the state, and removes every E
            // when any is present.
            if (importance) {
                card->SetField(K::fImportance, importance);
            } else {
                std::string state(card->GetField(K::fState));
                if (hasLetter(state, 'E'))
                    removeLetter(state, 'E');
                else
                    state += 'E';
                card->SetField(K::fState, state);
            }
            redrawRow(sel.rows[i]);
        }
    }
};

CCardCommands::CCardCommands(CommandHost& host, CardCommandData data)
    : m_host(host), m_data(std::move(data)) {
    // The default record prompt opens the record dialog in mode 2 and returns its four texts in
    // order. It captures this, so it is valid only while the object lives.
    askCommRecord = [this](const std::string& caption,
                           QWidget* parent) -> std::optional<CommRecord> {
        CCommRecordDlg dlg(m_data.sheets, caption, parent);
        dlg.m_nMode = 2;
        if (dlg.DoModal() != QDialog::Accepted)
            return std::nullopt;
        return CommRecord{dlg.m_strDate, dlg.m_strWay, dlg.m_strSubject, dlg.m_strContent};
    };
}

CCardCommands::~CCardCommands() = default;

namespace {
// Returns a fresh impl bound to c by reference; the impl holds no state of its own.
CardCommandImpl<PersKind> persOf(CCardCommands& c) {
    return {c};
}
CardCommandImpl<UnitKind> unitOf(CCardCommands& c) {
    return {c};
}
} // namespace

void CCardCommands::OnAddPersCard() {
    persOf(*this).add(PersKind::addCaption, nullptr, true);
}
void CCardCommands::OnAddPersCardCopy() {
    persOf(*this).addCopy();
}
void CCardCommands::OnCopyMyPersCard() {
    persOf(*this).copyMine();
}
void CCardCommands::OnEditPersCard() {
    persOf(*this).edit();
}
void CCardCommands::OnViewPersCard() {
    persOf(*this).viewSelected();
}
void CCardCommands::OnViewMyPersCard() {
    persOf(*this).viewCard(*m_data.pers->GetOwnCard(), PersKind::viewMineCaption);
}
void CCardCommands::OnEditMyPersCard() {
    persOf(*this).editMine();
}
void CCardCommands::OnDeletePersCard() {
    persOf(*this).deleteCards();
}
void CCardCommands::OnRestorePersCard() {
    persOf(*this).restore();
}
void CCardCommands::OnBatchSetPersCards() {
    persOf(*this).batchSet();
}
void CCardCommands::OnMovePersCards() {
    persOf(*this).move();
}
void CCardCommands::OnFindPersCardUnits() {
    persOf(*this).findOthers();
}
void CCardCommands::OnViewPersCardUnit() {
    persOf(*this).viewOther();
}
void CCardCommands::OnMailPersCards() {
    persOf(*this).mail();
}
void CCardCommands::OnOpenPersCardWebsite() {
    persOf(*this).website();
}
void CCardCommands::OnAddPersCommRecord() {
    persOf(*this).addRecord();
}

void CCardCommands::OnAddUnitCard() {
    unitOf(*this).add(UnitKind::addCaption, nullptr, true);
}
void CCardCommands::OnAddUnitCardCopy() {
    unitOf(*this).addCopy();
}
void CCardCommands::OnCopyMyUnitCard() {
    unitOf(*this).copyMine();
}
void CCardCommands::OnEditUnitCard() {
    unitOf(*this).edit();
}
void CCardCommands::OnViewUnitCard() {
    unitOf(*this).viewSelected();
}
void CCardCommands::ViewCardSheet(const CPersCard& card, const std::string& caption) {
    persOf(*this).viewCard(card, caption);
}

void CCardCommands::ViewCardSheet(const CUnitCard& card, const std::string& caption) {
    unitOf(*this).viewCard(card, caption);
}

void CCardCommands::BrowseCards(const CPersCardList& cards, const std::string& caption) {
    persOf(*this).browse(cards, caption);
}

void CCardCommands::BrowseCards(const CUnitCardList& cards, const std::string& caption) {
    unitOf(*this).browse(cards, caption);
}

void CCardCommands::OnViewMyUnitCard() {
    unitOf(*this).viewCard(*m_data.unit->GetOwnCard(), UnitKind::viewMineCaption);
}
void CCardCommands::OnEditMyUnitCard() {
    unitOf(*this).editMine();
}
void CCardCommands::OnDeleteUnitCard() {
    unitOf(*this).deleteCards();
}
void CCardCommands::OnRestoreUnitCard() {
    unitOf(*this).restore();
}
void CCardCommands::OnBatchSetUnitCards() {
    unitOf(*this).batchSet();
}
void CCardCommands::OnMoveUnitCards() {
    unitOf(*this).move();
}
void CCardCommands::OnFindUnitCardContacts() {
    unitOf(*this).findOthers();
}
void CCardCommands::OnViewUnitCardContact() {
    unitOf(*this).viewOther();
}
void CCardCommands::OnMailUnitCards() {
    unitOf(*this).mail();
}
void CCardCommands::OnOpenUnitCardWebsite() {
    unitOf(*this).website();
}
void CCardCommands::OnAddUnitCommRecord() {
    unitOf(*this).addRecord();
}

// Null selects the important-mark toggle in mark() rather than a star value.
void CCardCommands::OnMarkImportant() {
    OnImportance(nullptr);
}

void CCardCommands::OnImportance(const char* value) {
    // Pages other than 0 and 1 are ignored.
    const int page = m_host.currentPage();
    if (page == 0)
        persOf(*this).mark(value);
    else if (page == 1)
        unitOf(*this).mark(value);
}

// Row work without questions, on the host's selection. Any page other than 0 is treated as the
// company page here.
void CCardCommands::deleteSelected(int page, bool forGood) {
    if (page == 0)
        persOf(*this).deleteRows(m_host.selection(0), forGood);
    else
        unitOf(*this).deleteRows(m_host.selection(1), forGood);
}

void CCardCommands::restoreSelected(int page) {
    if (page == 0)
        persOf(*this).restoreRows(m_host.selection(0));
    else
        unitOf(*this).restoreRows(m_host.selection(1));
}

void CCardCommands::batchSetSelected(const CPersCard& scratch) {
    persOf(*this).batchRows(m_host.selection(0), scratch);
}

void CCardCommands::batchSetSelected(const CUnitCard& scratch) {
    unitOf(*this).batchRows(m_host.selection(1), scratch);
}

void CCardCommands::moveSelected(int page, int kind, const std::vector<std::string>& names) {
    if (page == 0)
        persOf(*this).moveRows(m_host.selection(0), kind, names);
    else
        unitOf(*this).moveRows(m_host.selection(1), kind, names);
}

namespace {

// Appends "," when the text is not empty, then the value when it is not.
void appendListed(std::string& text, std::string_view value) {
    // With text "a" and an empty value the result is "a,". With empty text the value goes in bare,
    // and an empty first value leaves the text empty, so the next value gets no comma before it.
    if (!text.empty())
        text += ',';
    text += value;
}

} // namespace

std::string mailSignature(const CPersCard& own, const std::string& today) {
    return contact::buildMailSignature(own, today);
}

// An empty field holds no records. Otherwise each record's first four parts are compared after
// trimming both sides, and all four must match.
bool hasCommRecord(const std::string& recordsField, const CommRecord& record) {
    if (recordsField.empty())
        return false;
    CValueList records;
    records.Parse(kListRecords, recordsField);
    const std::string wanted[4] = {gbk::trim(record.date), gbk::trim(record.way),
                                   gbk::trim(record.subject), gbk::trim(record.content)};
    ValueFields fields;
    for (int i = 0; i < records.GetCount(); ++i) {
        records.GetFields(i, fields);
        bool same = true;
        for (size_t k = 0; k < 4 && same; ++k)
            same = gbk::trim(fields[k]) == wanted[k];
        if (same)
            return true;
    }
    return false;
}

CardMail CCardCommands::buildMail(int page) const {
    CardMail m;
    CMainWorkspaceWnd& ws = *m_host.workspace();
    CCardListView& view =
        page == 0 ? static_cast<CCardListView&>(*ws.persListView()) : *ws.unitListView();
    CardSelection sel = CardSelection::of(view);
    std::string texts[4];
    // Splits a field on blanks into its non-empty addresses.
    auto take = [&m](std::string_view field) {
        CValueList items;
        items.Parse(kListBlank, field);
        std::vector<std::string> addresses;
        for (int i = 0; i < items.GetCount(); ++i) {
            std::string a;
            if (items.GetAt(i, a) && !a.empty())
                addresses.push_back(a);
        }
        return addresses;
    };
    // The first address of each card goes to To and the rest to Cc. Every address is counted, and
    // a card is counted only when it reaches here with at least one.
    auto place = [&m](const std::vector<std::string>& addresses) {
        ++m.cards;
        for (size_t i = 0; i < addresses.size(); ++i) {
            ++m.addresses;
            (i == 0 ? m.to : m.cc).push_back(addresses[i]);
        }
    };
    for (int number : sel.numbers) {
        if (page == 0) {
            const CPersCard* c = m_data.pers->FindByUID(number);
            if (!c)
                continue;
            std::vector<std::string> addresses = take(c->GetField(PF_EMAIL));
            // Cards without addresses add nothing to the texts, so the listed names match the
            // cards that are mailed.
            if (addresses.empty())
                continue;
            place(addresses);
            appendListed(texts[0], c->GetField(PF_NAME));
            appendListed(texts[1], c->GetField(PF_ALIAS));
            // The honorific is used in place of the name when it is given.
            appendListed(texts[2], !c->GetField(PF_HONORIFIC).empty() ? c->GetField(PF_HONORIFIC)
                                                                      : c->GetField(PF_NAME));
            appendListed(texts[3], c->GetField(PF_COMPANY));
        } else {
            const CUnitCard* c = m_data.unit->FindByUID(number);
            if (!c)
                continue;
            std::vector<std::string> addresses = take(c->GetField(UF_EMAIL));
            if (addresses.empty())
                continue;
            place(addresses);
            appendListed(texts[0], c->GetField(UF_NAME));
            appendListed(texts[1], !c->GetField(UF_CONTACT).empty() ? c->GetField(UF_CONTACT)
                                                                    : c->GetField(UF_NAME));
            appendListed(texts[2], c->GetField(UF_DEPARTMENT));
            appendListed(texts[3], c->GetField(UF_POSITION));
        }
    }
    m.subject = "to:" + texts[0];
    if (page == 0) {
        // Greetings (aliases), then the companies.
        m.body = texts[2] + "(" + texts[1] + "),您好(" + texts[3] + ")";
    } else {
        m.body = texts[1] + "(部门:" + texts[2] + (m.cc.empty() ? ",职务:" : ",职务") + texts[3] +
                 "),您好";
    }
    // The signature always comes from the personal own card, company mail included, with the date
    // text from getDateText(1).
    m.body += "\r\n\r\n" + mailSignature(*m_data.pers->GetOwnCard(), getDateText(1));
    return m;
}

std::vector<Command> CCardCommands::commands() {
    auto onPage = [this](int page) { return enabledOnPage(m_host, page); };
    const auto onCardPages = enabledOnCardPages(m_host);
    // Restore is enabled only on its own page, and only while that page shows the recycle bin.
    auto recycleBin = [this](int page) {
        return [this, page](QAction* a) {
            a->setEnabled(m_host.currentPage() == page &&
                          cardnav::showsRecycleBin(*m_host.workspace(), page));
        };
    };
    // The own-card view and edit commands pass an empty enable rule, unlike all the others.
    std::vector<Command> list = {
        {ID_MAIL_PERS_CARDS, [this] { OnMailPersCards(); }, onPage(0)},
        {ID_OPEN_PERS_CARD_WEBSITE, [this] { OnOpenPersCardWebsite(); }, onPage(0)},
        {ID_ADD_PERS_COMM_RECORD, [this] { OnAddPersCommRecord(); }, onPage(0)},
        {ID_ADD_PERS_CARD, [this] { OnAddPersCard(); }, onPage(0)},
        {ID_ADD_PERS_CARD_COPY, [this] { OnAddPersCardCopy(); }, onPage(0)},
        {ID_EDIT_PERS_CARD, [this] { OnEditPersCard(); }, onPage(0)},
        {ID_VIEW_PERS_CARD, [this] { OnViewPersCard(); }, onPage(0)},
        {ID_DELETE_PERS_CARD, [this] { OnDeletePersCard(); }, onPage(0)},
        {ID_BATCH_SET_PERS_CARDS, [this] { OnBatchSetPersCards(); }, onPage(0)},
        {ID_RESTORE_PERS_CARD, [this] { OnRestorePersCard(); }, recycleBin(0)},
        {ID_FIND_PERS_CARD_UNITS, [this] { OnFindPersCardUnits(); }, onPage(0)},
        {ID_VIEW_PERS_CARD_UNIT, [this] { OnViewPersCardUnit(); }, onPage(0)},
        {ID_VIEW_MY_PERS_CARD, [this] { OnViewMyPersCard(); }, {}},
        {ID_EDIT_MY_PERS_CARD, [this] { OnEditMyPersCard(); }, {}},
        {ID_COPY_MY_PERS_CARD, [this] { OnCopyMyPersCard(); }, onPage(0)},
        {ID_MOVE_PERS_CARDS, [this] { OnMovePersCards(); }, onPage(0)},

        {ID_MAIL_UNIT_CARDS, [this] { OnMailUnitCards(); }, onPage(1)},
        {ID_OPEN_UNIT_CARD_WEBSITE, [this] { OnOpenUnitCardWebsite(); }, onPage(1)},
        {ID_ADD_UNIT_COMM_RECORD, [this] { OnAddUnitCommRecord(); }, onPage(1)},
        {ID_ADD_UNIT_CARD, [this] { OnAddUnitCard(); }, onPage(1)},
        {ID_ADD_UNIT_CARD_COPY, [this] { OnAddUnitCardCopy(); }, onPage(1)},
        {ID_EDIT_UNIT_CARD, [this] { OnEditUnitCard(); }, onPage(1)},
        {ID_VIEW_UNIT_CARD, [this] { OnViewUnitCard(); }, onPage(1)},
        {ID_DELETE_UNIT_CARD, [this] { OnDeleteUnitCard(); }, onPage(1)},
        {ID_BATCH_SET_UNIT_CARDS, [this] { OnBatchSetUnitCards(); }, onPage(1)},
        {ID_RESTORE_UNIT_CARD, [this] { OnRestoreUnitCard(); }, recycleBin(1)},
        {ID_FIND_UNIT_CARD_CONTACTS, [this] { OnFindUnitCardContacts(); }, onPage(1)},
        {ID_VIEW_UNIT_CARD_CONTACT, [this] { OnViewUnitCardContact(); }, onPage(1)},
        {ID_VIEW_MY_UNIT_CARD, [this] { OnViewMyUnitCard(); }, {}},
        {ID_EDIT_MY_UNIT_CARD, [this] { OnEditMyUnitCard(); }, {}},
        {ID_COPY_MY_UNIT_CARD, [this] { OnCopyMyUnitCard(); }, onPage(1)},
        {ID_MOVE_UNIT_CARDS, [this] { OnMoveUnitCards(); }, onPage(1)},

        {ID_MARK_IMPORTANT, [this] { OnMarkImportant(); }, onCardPages},
    };
    // Five star values and one empty value, bound in order to six ids counted up from
    // ID_IMPORTANCE1. The empty value clears the importance field.
    static const char* const kStars[] = {"1", "2", "3", "4", "5", ""};
    for (int i = 0; i < 6; ++i) {
        const char* value = kStars[i];
        list.push_back({ID_IMPORTANCE1 + i, [this, value] { OnImportance(value); }, onCardPages});
    }
    return list;
}
