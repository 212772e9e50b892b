/*
 * Runs the card exchange commands: export of personal and company cards to VMX exchange files, CSV
 * or TXT text, vCard files and SIM/UIM or smartphone phone books, and import of VMX and vCard
 * files. Each export reads the selected card numbers from the host, runs an export wizard, copies
 * the chosen cards into local lists, lets the user confirm them in an import sheet and writes
 * those copies, so the live collections are only read. Each import reads into local lists,
 * confirms them in the same sheet and only then, holding the host's busy guard, adds them to the
 * live collections. The public On* handlers forward to Impl, which reaches the dialog and progress
 * hooks through the owning object; the constructor sets the password and file-picker hooks to the
 * stock dialogs.
 */
#include "mainframe/ExchangeCommands.h"

#include "mainframe/ImportCommands.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/DataHelpers.h"
#include "data/FileErrorText.h"
#include "edit/CardImportSheet.h"
#include "edit/FilePasswordDlg.h"
#include "edit/PhotoFiles.h"
#include "exchange/CardExportSheet.h"
#include "exchange/ExchangeFile.h"
#include "exchange/ImportMapping.h"
#include "exchange/ImportPersSheet.h"
#include "exchange/PhoneBookExport.h"
#include "exchange/TextEncoding.h"
#include "exchange/TextExport.h"
#include "exchange/VCard.h"
#include "lists/CardListView.h"
#include "mainframe/CardNavigation.h"
#include "mainframe/CardSelection.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "platform/RegularFile.h"
#include "platform/qt/BackgroundTask.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/CommandIds.h"
#include "res/ErrorBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <span>

namespace fs = std::filesystem;

namespace {

// The explanation of the protection password shown under every password prompt, on export and on
// import alike.
const char* const kPasswordNote = "  文件保护密码用于对文件进行读取保护.\r\n"
                                  "  当打开该文件时,必须输入正确的文件保护密码,否则不允许打开.";

// The path text that the import messages show.
std::string pathText(const fs::path& path) {
    return exactPathText(path);
}

// What of an exchange file could not be read: damaged records, and records
// behind the number its header announces.
std::string unreadNote(const CardStoreReadReport& report, int announced) {
    std::string note;
    // Each part starts with a newline so the note can be appended straight after the import
    // summary; an undamaged file gives an empty note. Example: a header announcing 50 records with
    // 3 more behind them adds the line naming 50 and 3.
    if (report.unreadable() > 0)
        note += gbk::format("\n文件中有%d条名片记录已损坏,无法读取.", report.unreadable());
    if (report.beyondCount > 0)
        note += gbk::format("\n文件头记录的名片数为%d,文件中另有%d条记录超出该数目,未能读取.",
                            announced, report.beyondCount);
    return note;
}

// A card to write that carries the own card's ID is the own card once more
// (its row was selected too): with the own card written as such, it is left
// out, so that the file holds each card once.
template <class Card>
void dropOwnCardAgain(CCardList<Card>& cards, int idField) {
    // The own card's ID is the key; when the own card has no ID, nothing is removed.
    const std::string id(cards.GetOwnCard()->GetField(idField));
    if (id.empty())
        return;
    // UIDs are gathered first and removed afterwards, so no removal shifts the indices the loop
    // still walks. Example: own ID A, list holds card 7 with ID A and card 9 with ID B, so only 7
    // is removed.
    std::vector<int> again;
    for (int i = 0; i < cards.GetCount(); ++i)
        if (cards.GetAt(i)->GetField(idField) == id)
            again.push_back(cards.GetAt(i)->GetUID());
    for (const int number : again)
        cards.RemoveByUID(number);
}

// A failed write names the file and the cause in the program's own words:
// the system's text is English.
std::string writeFailedText(const std::string& path, int error) {
    // When fileErrorText has no text for the error, the message names only the file.
    const std::string reason = fileErrorText(error);
    return reason.empty() ? gbk::format("写文件[%s]时出错.", path.c_str())
                          : gbk::format("写文件[%s]时出错: %s", path.c_str(), reason.c_str());
}

} // namespace

// The state behind CExchangeCommands: the owning object, whose hook members are read at call time,
// the host window, the card collections with their progress window, and the exchange settings
// given to the constructor.
struct CExchangeCommands::Impl {
    CExchangeCommands& self;
    CommandHost& window;
    CardCommandData cards;
    ExchangeHost host;

    QWidget* parent() const { return window.dialogParent(); }
    const CardCommandData& data() const { return cards; }
    int page() const { return window.currentPage(); }

    // A Yes/No question with the given default button; callers compare the result with
    // msgbox::IdYes, so a closed box counts as No.
    int ask(const std::string& text, int defaultButton, QWidget* parent) const {
        return showMessageBox(text, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                              defaultButton, parent);
    }
    // A single OK box; the caption defaults to the plain notice, and error paths pass their own.
    void tell(const std::string& text, msgbox::Icon icon, QWidget* parent,
              const char* caption = "提示") const {
        showMessageBox(text, caption, icon, msgbox::Buttons::Ok, 0, parent);
    }

    CardImportSources pickerSources() const { return window.pickerSources(); }

    // Only the card numbers of a page's selection are used; kind is the page, 0 personal and 1
    // company.
    std::vector<int> selectedNumbers(int kind) const { return window.selection(kind).numbers; }

    // The password used whenever the user sets none: the host's default run through
    // exchangeDefaultPassword, which is given an empty string when the host has no hook.
    std::string defaultPassword() const {
        return std::string(
            exchangeDefaultPassword(host.defaultPassword ? host.defaultPassword() : std::string()));
    }

    // Each export opens a fresh wizard preset to one format and card kind; a save-file browser set
    // on the owner replaces the sheet's own.
    std::unique_ptr<CCardExportSheet> wizard(int format, int kind) const {
        auto sheet = std::make_unique<CCardExportSheet>("导出名片: 个人/单位名片", host.dataFolder,
                                                        parent());
        sheet->exportFormat = format;
        sheet->cardKind = kind;
        if (self.browseSaveFile)
            sheet->browseSaveFile = self.browseSaveFile;
        return sheet;
    }

    // ---- VMX ----

    void exportExchangeFile() {
        // Both selections are read before any dialog opens, so the cards exported are the rows
        // selected when the command started.
        const std::vector<int> persSel = selectedNumbers(0);
        const std::vector<int> unitSel = selectedNumbers(1);
        // With nothing selected only the own cards can go out, so the user must confirm, with No
        // as the default.
        if (persSel.empty() && unitSel.empty() &&
            ask("您没有选中个人名片和单位名片(允许多选), 将只能导出自己的个人名片和单位名片, "
                "请确认要继续吗? (Y/N)",
                msgbox::IdNo, parent()) != msgbox::IdYes)
            return;
        auto sheet = wizard(kExportVMX, 0);
        if (sheet->DoModal() != ID_WIZFINISH)
            return;
        // The switches of the wizard's first page decide which cards are copied into the local
        // lists pers and units; the live lists are only searched.
        const CCardExportSelectCardPage& step1 = sheet->selectCards;
        CPersCardList& livePers = *data().pers;
        CUnitCardList& liveUnit = *data().unit;
        CPersCardList pers;
        CUnitCardList units;
        if (step1.exportOwnPersCard)
            pers.SetOwnCard(*livePers.GetOwnCard());
        // Numbers of the selected personal cards, so a contact reached through a selected company
        // is not added a second time.
        std::vector<int> persTaken;
        if (step1.exportSelectedPersCards)
            for (int number : persSel) {
                persTaken.push_back(number);
                if (const CPersCard* card = livePers.FindByUID(number))
                    pers.Add(*card);
            }
        // For each selected company its contact name is looked up among the personal cards from
        // index 0; a company without a contact, or whose contact is not found, adds nothing.
        if (step1.exportContactsOfSelectedUnits)
            for (int number : unitSel) {
                const CUnitCard* unit = liveUnit.FindByUID(number);
                if (!unit || unit->GetField(UF_CONTACT).empty())
                    continue;
                const int at = livePers.FindNextByName(unit->GetField(UF_CONTACT), 0, 1);
                if (at < 0)
                    continue;
                const CPersCard* card = livePers.GetAt(at);
                if (std::find(persTaken.begin(), persTaken.end(), card->GetUID()) ==
                    persTaken.end())
                    pers.Add(*card);
            }
        if (step1.exportOwnUnitCard)
            units.SetOwnCard(*liveUnit.GetOwnCard());
        std::vector<int> unitTaken;
        if (step1.exportSelectedUnitCards)
            for (int number : unitSel) {
                unitTaken.push_back(number);
                if (const CUnitCard* card = liveUnit.FindByUID(number))
                    units.Add(*card);
            }
        // The reverse link: the company named on each selected personal card is looked up among
        // the company cards and added unless it was already taken as selected.
        if (step1.exportUnitsOfSelectedPersCards)
            for (int number : persSel) {
                const CPersCard* card = livePers.FindByUID(number);
                if (!card || card->GetField(PF_COMPANY).empty())
                    continue;
                const int at = liveUnit.FindNextByName(card->GetField(PF_COMPANY), 0, 1);
                if (at < 0)
                    continue;
                const CUnitCard* unit = liveUnit.GetAt(at);
                if (std::find(unitTaken.begin(), unitTaken.end(), unit->GetUID()) ==
                    unitTaken.end())
                    units.Add(*unit);
            }

        // The copies are shown for confirmation, and the sheet's pages decide whether each own
        // card goes into the file.
        CCardImportSheet confirm("请确认导出的名片记录: VMX格式", parent(), 0, pickerSources());
        confirm.SetPersCardList(&pers);
        confirm.SetUnitCardList(&units);
        confirm.SetMode(3);
        if (confirm.DoModal() != QDialog::Accepted)
            return;
        // An own card counts as included only for a value of exactly 1, and it is counted apart
        // from the list, which is why a selected row carrying the own card's ID is dropped.
        // Example: 3 selected personal cards, one of them the own card, with the own card included
        // gives 2 in the list plus 1, so 3.
        const int ownPers = confirm.persPage().m_bIncludeOwnCard == 1 ? 1 : 0;
        const int ownUnit = confirm.unitPage().m_bIncludeOwnCard == 1 ? 1 : 0;
        if (ownPers == 1)
            dropOwnCardAgain(pers, PF_CARD_ID);
        if (ownUnit == 1)
            dropOwnCardAgain(units, UF_CARD_ID);
        const int persCount = pers.GetCount() + ownPers;
        const int unitCount = units.GetCount() + ownUnit;
        // Nothing to write: both lists are empty and neither own card is included.
        if (persCount + unitCount < 1) {
            tell("选中的名片记录个数为: 0,无法导出.", msgbox::Icon::Critical, parent());
            return;
        }

        // The no-protection switch of the wizard takes the default password; otherwise the typed
        // one is used, and a cancelled prompt asks whether to save unprotected, which also falls
        // back to the default password.
        std::string password;
        if (sheet->fileFields.noProtectionPassword) {
            password = defaultPassword();
        } else if (std::optional<std::string> typed =
                       self.askFilePassword("请输入文件保护密码:", kPasswordNote, parent())) {
            password = *typed;
        } else {
            if (ask("您没有输入保护密码, 该VMX名片文件将失去安全性, 请确认要继续保存吗? (Y/N)",
                    msgbox::IdNo, parent()) != msgbox::IdYes)
                return;
            password = defaultPassword();
        }

        ExchangeExportRequest request;
        request.ownPers = ownPers == 1;
        request.ownUnit = ownUnit == 1;
        request.persTags = std::span<const int>(sheet->cardFields.persTags);
        request.unitTags = std::span<const int>(sheet->cardFields.unitTags);
        request.password = password;
        CErrorBox errorBox(parent());
        request.errorReport = &errorBox;
        // The file's header starts from the open store's header when the host has one, else from a
        // fresh one.
        CCardFileHeader header;
        if (host.storeHeader)
            header = *host.storeHeader;
        else
            initFileHeader(header);
        // A card an edit made too large for a record waits for the store's
        // next write to be cut; the file gets it cut now, as that write
        // will cut it, and never fails for it.
        if (ownPers == 0)
            pers.ResetOwnCard();
        // An own card the user left out is reset in the copy before the shortening and the write.
        if (ownUnit == 0)
            units.ResetOwnCard();
        // The cut list only feeds the success message, so a failed write reports no cut cards.
        const std::vector<ShortenedCard> cut = shortenCardsToFitStore(pers, units);
        const CardStoreSaveResult result =
            writeExchangeFile(header, pers, units, sheet->exportFile, request);
        // The counts shown are those computed above, own cards included, not figures returned by
        // the writer.
        if (result.ok())
            tell(gbk::format("名片导出成功: 个人名片=%d,单位名片=%d\n名片文件=[%s]", persCount,
                             unitCount, sheet->exportPath.c_str()) +
                     shortenedCardsNote(cut, "导出"),
                 msgbox::Icon::None, parent());
        else
            tell(gbk::format("名片导出失败(%d)\n名片文件=[%s]", result.number(),
                             sheet->exportPath.c_str()),
                 msgbox::Icon::Warning, parent());
    }

    // Imports one VMX file and returns 1 once the confirmed cards were handed to the collections,
    // 0 on any refusal, failure or cancel; a path that does not exist returns 0 with no message. A
    // bar of 1 shows progress on the lower bar, any other value on the upper one.
    int importFile(const fs::path& path, int bar) {
        std::error_code ec;
        if (!fs::exists(path, ec))
            return 0;
        const std::string shown = pathText(path);
        // A path that exists but is not a regular file is refused before its header is read.
        if (const RegularFile probe(path); probe.status() == RegularFileStatus::NotRegular) {
            tell(regularFileRefusal(probe.status(), shown), msgbox::Icon::Critical, parent(),
                 "错误提示");
            return 0;
        }
        CCardFileHeader header;
        const HeaderReadResult headerRead = readFileHeader(header, path);
        if (!headerRead.ok()) {
            tell(exchangeHeaderError(headerRead.code, header, shown), msgbox::Icon::Critical,
                 parent(), "错误提示");
            return 0;
        }
        // A file locked with the default password opens without asking; otherwise the user gets
        // three prompts, and a cancelled prompt uses one of them as well.
        if (!unlockExchangeFile(header, defaultPassword())) {
            bool unlocked = false;
            for (int tries = 0; tries < 3 && !unlocked; ++tries) {
                std::optional<std::string> typed =
                    self.askFilePassword("请输入文件保护密码:", kPasswordNote, parent());
                if (!typed)
                    tell("文件受密码保护,必须输入密码!", msgbox::Icon::None, parent());
                else if (unlockExchangeFile(header, *typed))
                    unlocked = true;
                else
                    tell("[文件保护密码]不正确,请重新输入...", msgbox::Icon::None, parent());
            }
            if (!unlocked) {
                tell("文件保护密码输入次数过多,不允许打开该名片文件.", msgbox::Icon::None,
                     parent());
                return 0;
            }
        }

        // The application's progress window counts the records on the bar
        // asked for. The file is read off the window thread (the collections
        // are still this command's own), so the windows keep painting.
        CPersCardList pers;
        CUnitCardList units;
        CardStoreReadResult read;
        // A negative record count in the header is taken as 0, so the bar's range never goes below
        // zero.
        const int announced = std::max(0, header.recordCount);
        const WorkProgress& progress = cards.progress;
        // Upper for any bar other than 1, so ImportExchangeFile's 0 shows on the upper bar.
        const WorkProgress::Bar shownBar = bar == 1 ? WorkProgress::Lower : WorkProgress::Upper;
        if (progress) {
            progress.show("[Velmoran]-正在读取名片文件...", parent());
            progress.setRange(shownBar, 0, announced);
            progress.setPos(shownBar, 0);
        }
        // done is shared between the reader thread and this thread; exchangeRecordSeen also runs
        // on the reader thread, once per record.
        std::atomic<int> done = 0;
        std::future<void> reading = std::async(std::launch::async, [&] {
            read = readFileData(pers, units, path, header, [&] {
                if (self.exchangeRecordSeen)
                    self.exchangeRecordSeen();
                done.fetch_add(1, std::memory_order_relaxed);
            });
        });
        // Polls every 20 ms, processing all events except user input so the windows repaint while
        // the user cannot act; the bar is capped at the announced count, since done can pass it.
        while (reading.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (progress)
                progress.setPos(shownBar, std::min(announced, done.load()));
        }
        // get() rethrows here, on the window thread, any exception the reading task threw, and
        // only after it are the lists and read safe to use.
        reading.get();
        if (progress) {
            progress.setPos(shownBar, std::min(announced, done.load()));
            progress.hide();
        }
        const CardStoreReadReport& damage = read.report;
        // The damage report is kept now but only told in the summary of a successful import.
        if (!read.ok()) {
            tell(gbk::format("读取文件[%s]readFileData失败,错误代码=[%d]!", shown.c_str(),
                             read.number()),
                 msgbox::Icon::Critical, parent(), "错误提示");
            return 0;
        }

        // The file's owner is the name on the file's own personal card.
        const std::string ownerName(pers.GetOwnCard()->GetField(PF_NAME));
        const CCardFileHeader* store = host.storeHeader;
        // A file not written from the open store, or read with no store open, offers to convert
        // the personal cards' relation field to the file owner's view, with Yes as the default; a
        // file of one's own only gets a notice.
        if (!store || !isOwnExchangeFile(header, *store)) {
            if (!ownerName.empty() && pers.GetCount() > 0 &&
                ask(gbk::format("该名片文件来自[%s],建议将个人名片中属性<与自己关系>进行自动转换,"
                                "你确认需要转换吗?(Y/N)",
                                ownerName.c_str()),
                    msgbox::IdYes, parent()) == msgbox::IdYes)
                convertExchangeRelations(pers, ownerName, pers.GetOwnCard()->GetField(PF_CARD_ID));
        } else if (!ownerName.empty()) {
            tell(gbk::format("该名片文件来自[%s],属于自己保存的个人/单位名片.", ownerName.c_str()),
                 msgbox::Icon::Information, parent());
        }

        CCardImportSheet confirm("请确认导入的名片记录: VMX格式", parent(), 0, pickerSources());
        confirm.SetPersCardList(&pers);
        confirm.SetUnitCardList(&units);
        confirm.SetMode(1);
        if (confirm.DoModal() != QDialog::Accepted)
            return 0;

        // The guard lasts to the end of the method, so the timers wait while the cards go into the
        // live collections.
        auto guard = window.busy();
        ImportAddReport added;
        // Each kind goes into the folder picked in the sheet, with its own card only when its page
        // says so; added gathers the shortened cards of both calls.
        const int persAdded =
            addImportedCards(pers, confirm.persPage().m_bIncludeOwnCard == 1,
                             confirm.m_strPersFolder, kSourceExchangeImport, *data().pers, &added);
        const int unitAdded =
            addImportedCards(units, confirm.unitPage().m_bIncludeOwnCard == 1,
                             confirm.m_strUnitFolder, kSourceExchangeImport, *data().unit, &added);
        const std::vector<ShortenedCard>& cut = added.shortened;
        // The summary adds the refresh hint, the unread-record note and the note of cut cards, in
        // that order.
        tell(gbk::format("VMX格式名片导入: 文件名=[%s],个人名片=[%d],单位名片=[%d]!", shown.c_str(),
                         persAdded, unitAdded) +
                 kShownAfterRefresh + unreadNote(damage, header.recordCount) +
                 shortenedCardsNote(cut),
             msgbox::Icon::Information, nullptr);
        return 1;
    }

    // ---- CSV and TXT ----

    void exportText(bool txt) {
        // Text export works on the page shown and does nothing on the SMS page.
        const int kind = page();
        if (kind != 0 && kind != 1)
            return;
        if (selectedNumbers(kind).empty() &&
            ask(kind == 0 ? "您没有选中个人名片(允许多选), 将只能导出自己的个人名片, "
                            "请确认要继续吗? (Y/N)"
                          : "您没有选中单位名片(允许多选), 将只能导出自己的单位名片, "
                            "请确认要继续吗? (Y/N)",
                msgbox::IdNo, parent()) != msgbox::IdYes)
            return;
        auto sheet = wizard(txt ? kExportTXT : kExportCSV, kind);
        if (sheet->DoModal() != ID_WIZFINISH)
            return;
        const CCardExportSetFileFieldPage& step3 = sheet->fileFields;
        CPersCardList pers;
        CUnitCardList units;
        // Only the list of the page's kind is filled and given to the sheet; the other stays
        // empty.
        collect(sheet->selectCards, kind == 0 ? &pers : nullptr, kind == 1 ? &units : nullptr);
        CCardImportSheet confirm(txt ? "请确认导出的名片记录: TXT格式"
                                     : "请确认导出的名片记录: Excel格式(CSV)",
                                 parent(), kind, pickerSources());
        if (kind == 0)
            confirm.SetPersCardList(&pers);
        else
            confirm.SetUnitCardList(&units);
        confirm.SetMode(kind == 0 ? 13 : 23);
        if (confirm.DoModal() != QDialog::Accepted)
            return;
        // own is 0 or 1 and is added to the count, as in the VMX export.
        const int own = (kind == 0 ? confirm.persPage().m_bIncludeOwnCard
                                   : confirm.unitPage().m_bIncludeOwnCard) == 1;
        if (own && kind == 0)
            dropOwnCardAgain(pers, PF_CARD_ID);
        else if (own)
            dropOwnCardAgain(units, UF_CARD_ID);
        const int count = (kind == 0 ? pers.GetCount() : units.GetCount()) + own;
        if (count <= 0) {
            tell("选中的名片记录个数为: 0, 无法导出.", msgbox::Icon::Critical, parent());
            return;
        }
        TextExportOptions options;
        options.txt = txt;
        // The separator and the header and sequence switches come from the wizard's file page,
        // picked by format.
        options.separator = step3.separatorChar;
        options.headerRow = (txt ? step3.txtHeaderRow : step3.csvHeaderRow) != 0;
        options.sequenceColumn = (txt ? step3.txtSequenceColumn : step3.csvSequenceColumn) != 0;
        const std::vector<int>& tags =
            kind == 0 ? sheet->cardFields.persTags : sheet->cardFields.unitTags;
        options.tags = std::span<const int>(tags);
        // exportFile is the path written; exportPath is the text the messages show.
        const fs::path path = sheet->exportFile;
        const TextExportResult r = kind == 0 ? exportCardsText(path, pers, own, options)
                                             : exportCardsText(path, units, own, options);
        reportTextExport(r, sheet->exportPath,
                         kind == 0 ? "名片导出成功: 个人名片=[%d]\n名片文件=[%s]!"
                                   : "名片导出成功: 单位名片=[%d]\n名片文件=[%s]!");
    }

    // The own card and the selected cards of one kind as the wizard chose.
    void collect(const CCardExportSelectCardPage& step1, CPersCardList* pers,
                 CUnitCardList* units) const {
        // A null list is skipped, so the caller picks the kinds; the selection is read again here,
        // after the wizard closed, and numbers no longer in the live list are passed over.
        if (pers) {
            if (step1.exportOwnPersCard)
                pers->SetOwnCard(*data().pers->GetOwnCard());
            if (step1.exportSelectedPersCards)
                for (int number : selectedNumbers(0))
                    if (const CPersCard* card = data().pers->FindByUID(number))
                        pers->Add(*card);
        }
        if (units) {
            if (step1.exportOwnUnitCard)
                units->SetOwnCard(*data().unit->GetOwnCard());
            if (step1.exportSelectedUnitCards)
                for (int number : selectedNumbers(1))
                    if (const CUnitCard* card = data().unit->FindByUID(number))
                        units->Add(*card);
        }
    }

    // ---- vCard ----

    void exportVCard() {
        // vCard export takes personal cards only, and says so on any other page.
        if (page() != 0) {
            tell("vCard格式只支持[个人名片].", msgbox::Icon::None, parent());
            return;
        }
        if (selectedNumbers(0).empty() &&
            ask("您没有选中个人名片(允许多选), 将只能导出自己的个人名片, 请确认要继续吗? (Y/N)",
                msgbox::IdNo, parent()) != msgbox::IdYes)
            return;
        auto sheet = wizard(kExportVCF, 0);
        if (sheet->DoModal() != ID_WIZFINISH)
            return;
        CPersCardList pers;
        collect(sheet->selectCards, &pers, nullptr);
        CCardImportSheet confirm("请确认导出的名片记录: vCard格式(VCF)", parent(), 0,
                                 pickerSources());
        confirm.SetPersCardList(&pers);
        confirm.SetMode(13);
        if (confirm.DoModal() != QDialog::Accepted)
            return;
        const bool own = confirm.persPage().m_bIncludeOwnCard == 1;
        if (own)
            dropOwnCardAgain(pers, PF_CARD_ID);
        if (pers.GetCount() + (own ? 1 : 0) <= 0) {
            tell("选中的名片记录个数为: 0, 无法导出.", msgbox::Icon::Critical, parent());
            return;
        }
        // One file per card when set, else all cards in one file.
        const bool perCard = sheet->fileFields.oneFilePerCard != 0;
        // Tells one failure: a file that could not be opened, else a write error in the program's
        // words.
        auto failed = [this](const VCardFileFailure& f) {
            if (f.cannotOpen)
                tell(gbk::format("导出名片失败: 打开文件[%s]时出错.", f.path.c_str()),
                     msgbox::Icon::Critical, parent());
            else
                tell(writeFailedText(f.path, f.error), msgbox::Icon::Critical, parent(), "错误");
        };
        // One file per card: each failed card is told before the next card
        // is written.
        const VCardExportResult r =
            exportCardsVCF(sheet->exportFile, pers, own, perCard,
                           perCard ? VCardFailureHandler(failed) : VCardFailureHandler());
        // In single-file mode no handler is passed; afterwards the first open failure, else the
        // first write failure, is told, and either ends the command without the success message.
        if (!perCard) {
            if (!r.cannotOpen.empty())
                failed({r.cannotOpen.front(), true, r.errorText, r.error});
            else if (!r.writeFailed.empty())
                failed({r.writeFailed.front(), false, r.errorText, r.error});
            if (!r.cannotOpen.empty() || !r.writeFailed.empty())
                return;
        }
        // In per-card mode the path is followed by an ellipsis, and the count is the cards
        // actually written, which also follows any failures already told.
        tell(gbk::format(perCard ? "名片导出成功: 个人名片=[%d]\n名片文件=[%s...]!"
                                 : "名片导出成功: 个人名片=[%d]\n名片文件=[%s]!",
                         r.written, sheet->exportPath.c_str()),
             msgbox::Icon::Information, parent());
    }

    // Every chosen file is read into one personal list; a refused or unreadable file is told and
    // skipped, and the first file read names the import in the summary.
    void importVCard() {
        const std::vector<fs::path> files =
            self.askVCardFiles ? self.askVCardFiles(parent()) : std::vector<fs::path>();
        CPersCardList pers;
        CUnitCardList units;
        VCardReadStats stats;
        std::string title;
        bool anyRead = false;
        // Files another program changed meanwhile, and how.
        std::vector<std::pair<std::string, ReadChange>> changed;
        for (const fs::path& file : files) {
            // A large file is read off the window thread (the collection is
            // still this command's own); Cancel ends the import.
            int read = -1;
            // The counters as they stood before this file show whether this file changed while
            // being read, and whether it was shortened or rewritten.
            const int changedBefore = stats.changedFiles;
            const int shortenedBefore = stats.shortenedFiles;
            const TaskResult run =
                runBackgroundTask(parent(), "正在读取vCard文件...", [&](TaskProgress& progress) {
                    read = readVCardFile(
                        file, pers, &stats, [&](std::uint64_t done, std::uint64_t total) {
                            // The read goes on only while the test hook, when set, and the task's
                            // progress both return true.
                            return (!self.vCardReadSeen || self.vCardReadSeen(done, total)) &&
                                   progress.advance(done, total);
                        });
                });
            // Cancel drops the cards of the files read so far; nothing was added to the
            // collections yet.
            if (run == TaskResult::Cancelled)
                return;
            if (stats.changedFiles > changedBefore)
                changed.emplace_back(pathText(file), stats.shortenedFiles > shortenedBefore
                                                         ? ReadChange::Shortened
                                                         : ReadChange::Rewritten);
            // UTF-16 and UTF-32 files are refused naming their encoding; the other negative
            // results map to the regular-file refusals, unknown codes to CannotOpen.
            if (read == kVCardUtf16 || read == kVCardUtf32) {
                const UnreadableEncoding encoding =
                    read == kVCardUtf16 ? UnreadableEncoding::Utf16 : UnreadableEncoding::Utf32;
                showImportRefusal(unreadableEncodingRefusal(encoding, pathText(file), "vCard"),
                                  parent());
                continue;
            }
            if (read < 0) {
                const RegularFileStatus status =
                    read == kVCardNotRegular ? RegularFileStatus::NotRegular
                    : read == kVCardTooLarge ? RegularFileStatus::TooLarge
                                             : RegularFileStatus::CannotOpen;
                showImportRefusal(regularFileRefusal(status, pathText(file), kMaxImportFileBytes),
                                  parent());
                continue;
            }
            if (!anyRead)
                title = pathText(file.filename());
            anyRead = true;
        }
        // No file was read, so no sheet is shown.
        if (!anyRead)
            return;
        // Said before the sheet, as the text import says it before its
        // wizard: the user confirms knowing that the cards are only part of
        // the file, or of two versions of it.
        for (const auto& [name, change] : changed)
            showChangedFileWarning(name, change, parent());
        CCardImportSheet confirm("请确认导入的名片记录: vCard格式(VCF)", parent(), 0,
                                 pickerSources());
        confirm.SetPersCardList(&pers);
        confirm.SetUnitCardList(&units);
        confirm.SetMode(11);
        if (confirm.DoModal() != QDialog::Accepted)
            return;
        auto guard = window.busy();
        ImportAddReport report;
        // vCard cards are added without an own card, and the company count in the summary is
        // always 0, as the company list stays empty.
        const int added = addImportedCards(pers, false, confirm.m_strPersFolder, kSourceVCardImport,
                                           *data().pers, &report);
        std::string text = gbk::format(
            "vCard格式名片导入: 文件名=[%s],个人名片=[%d],单位名片=[%d]!", title.c_str(), added, 0);
        text += kShownAfterRefresh;
        // The notes follow in order: replaced characters, records skipped for lacking every
        // contact field, cut cards, then each changed file once more.
        text += replacedCharactersNote(static_cast<size_t>(stats.replaced));
        if (stats.skipped > 0)
            text +=
                gbk::format("\n(有%d条记录没有姓名、单位、电子邮件或电话, 未导入.)", stats.skipped);
        text += shortenedCardsNote(report.shortened);
        for (const auto& [name, change] : changed)
            text += changedFileNote(name, change);
        tell(text, msgbox::Icon::Information, parent());
    }

    // ---- SIM/UIM and smartphone ----

    void exportPhoneBook(bool smartphone) {
        // The phone-book formats take both kinds, so the selections of both pages count.
        if (selectedNumbers(0).empty() && selectedNumbers(1).empty() &&
            ask("您没有选中个人名片和单位名片(允许多选), 将只能导出自己的个人名片和单位名片, "
                "请确认要继续吗? (Y/N)",
                msgbox::IdNo, parent()) != msgbox::IdYes)
            return;
        auto sheet = wizard(smartphone ? kExportXMP : kExportXIM, 0);
        if (sheet->DoModal() != ID_WIZFINISH)
            return;
        CPersCardList pers;
        CUnitCardList units;
        collect(sheet->selectCards, &pers, &units);
        CCardImportSheet confirm(smartphone ? "请确认导出的名片记录: XMP格式"
                                            : "请确认导出的名片记录: XIM格式",
                                 parent(), 0, pickerSources());
        confirm.SetPersCardList(&pers);
        confirm.SetUnitCardList(&units);
        confirm.SetMode(3);
        if (confirm.DoModal() != QDialog::Accepted)
            return;
        PhoneBookOptions options;
        options.smartphone = smartphone;
        options.ownPers = confirm.persPage().m_bIncludeOwnCard == 1;
        options.ownUnit = confirm.unitPage().m_bIncludeOwnCard == 1;
        if (options.ownPers)
            dropOwnCardAgain(pers, PF_CARD_ID);
        if (options.ownUnit)
            dropOwnCardAgain(units, UF_CARD_ID);
        const CCardExportSetFileFieldPage& step3 = sheet->fileFields;
        // The header and sequence switches come from the wizard's file page, picked by target.
        options.headerRow = (smartphone ? step3.xmpHeaderRow : step3.ximHeaderRow) != 0;
        options.sequenceColumn =
            (smartphone ? step3.xmpSequenceColumn : step3.ximSequenceColumn) != 0;
        // Nothing to write: both lists are empty and neither own card is included.
        if (pers.GetCount() + units.GetCount() + (options.ownPers ? 1 : 0) +
                (options.ownUnit ? 1 : 0) <=
            0) {
            tell("选中的名片记录个数为: 0,无法导出.", msgbox::Icon::Critical, parent());
            return;
        }
        // The global qualifier calls the free function; the bare name would find this member.
        const TextExportResult r = ::exportPhoneBook(sheet->exportFile, pers, units, options);
        reportTextExport(r, sheet->exportPath, "名片导出成功: 个人/单位名片=[%d]\n名片文件=[%s]!");
    }

    // Maps a text or phone-book result to one message: the open failure, any other failure with
    // its error text, or the success format filled with the count written and the path.
    void reportTextExport(const TextExportResult& r, const std::string& path,
                          const char* success) const {
        if (r.code == kTextExportCannotOpen) {
            tell(gbk::format("导出名片失败: 打开文件[%s]时出错.", path.c_str()),
                 msgbox::Icon::Critical, parent());
            return;
        }
        if (r.code != kTextExportOk) {
            tell(writeFailedText(path, r.error), msgbox::Icon::Critical, parent(), "错误");
            return;
        }
        tell(gbk::format(success, r.written, path.c_str()), msgbox::Icon::Information, parent());
    }
};

// Impl holds a reference to this object, so the hooks set below, or any set later, are read when a
// command runs.
CExchangeCommands::CExchangeCommands(CommandHost& commandHost, CardCommandData cards,
                                     ExchangeHost host)
    : m_impl(std::make_unique<Impl>(Impl{*this, commandHost, std::move(cards), std::move(host)})) {
    // No value when the dialog is cancelled, the typed password otherwise.
    askFilePassword = [](const std::string& prompt, const std::string& note,
                         QWidget* parent) -> std::optional<std::string> {
        CFilePasswordDlg dialog(prompt, parent);
        dialog.m_strNote = note;
        if (dialog.DoModal() != QDialog::Accepted)
            return std::nullopt;
        return dialog.m_strPassword;
    };
    // A cancelled file dialog gives an empty path, which OnImportExchangeFile ignores.
    askExchangeFile = [](QWidget* parent) {
        return openImportFileDialog("名片交换文件(*.VMX)", parent).value_or(fs::path());
    };
    askVCardFiles = [](QWidget* parent) {
        return openImportFilesDialog("vCard名片文件(*.VCF)", parent);
    };
}

CExchangeCommands::~CExchangeCommands() = default;

// All commands are enabled on both card pages except the vCard pair, enabled on the personal page
// only; the handlers capture this, so they must not outlive the object.
std::vector<Command> CExchangeCommands::commands() {
    const auto cardPages = enabledOnCardPages(m_impl->window);
    const auto persPage = enabledOnPage(m_impl->window, 0);
    return {
        {ID_EXPORT_EXCHANGE_FILE, [this] { OnExportExchangeFile(); }, cardPages},
        {ID_IMPORT_EXCHANGE_FILE, [this] { OnImportExchangeFile(); }, cardPages},
        {ID_EXPORT_CSV, [this] { OnExportCSV(); }, cardPages},
        {ID_EXPORT_TXT, [this] { OnExportTXT(); }, cardPages},
        {ID_EXPORT_XIM, [this] { OnExportXIM(); }, cardPages},
        {ID_EXPORT_XMP, [this] { OnExportXMP(); }, cardPages},
        {ID_EXPORT_VCARD, [this] { OnExportVCard(); }, persPage},
        {ID_IMPORT_VCARD, [this] { OnImportVCard(); }, persPage},
    };
}

void CExchangeCommands::OnExportExchangeFile() {
    m_impl->exportExchangeFile();
}

void CExchangeCommands::OnImportExchangeFile() {
    // The import shows its progress on the upper bar.
    const fs::path path = askExchangeFile ? askExchangeFile(m_impl->parent()) : fs::path();
    if (!path.empty())
        ImportExchangeFile(path, 1, 0);
}

// Returns importFile's result: 1 after an import, 0 otherwise.
int CExchangeCommands::ImportExchangeFile(const fs::path& path, int, int bar) {
    return m_impl->importFile(path, bar);
}

void CExchangeCommands::OnExportCSV() {
    m_impl->exportText(false);
}

void CExchangeCommands::OnExportTXT() {
    m_impl->exportText(true);
}

void CExchangeCommands::OnExportVCard() {
    m_impl->exportVCard();
}

void CExchangeCommands::OnImportVCard() {
    m_impl->importVCard();
}

void CExchangeCommands::OnExportXIM() {
    m_impl->exportPhoneBook(false);
}

void CExchangeCommands::OnExportXMP() {
    m_impl->exportPhoneBook(true);
}
