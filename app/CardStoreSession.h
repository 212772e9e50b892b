#pragma once
// The one open card store of a run: the two card collections, the open
// header with the logged-in user's key, the program's paths and the settings
// (the login name among them). It opens the store through the login or sets
// up a new one, saves it, and changes the local user. Windows get it, or the
// narrow views of it they need, handed in.
#include "data/AppPaths.h"
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/SMSRecord.h"
#include "data/SettingsStore.h"
#include "edit/EditContext.h"
#include "lists/CardCollectionSource.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// The maker's contact details on the placeholders and sample cards: one
// item each (the instant-messaging item is "type=account").
extern const char kMakerEmail[];
extern const char kMakerWeb[];
extern const char kMakerIM[];

// When the store is saved: as the program ends, giving up a failed save
// means leaving without it; while it runs (the save command, a changed
// user), the user goes on working and may save again.
enum class StoreSaveMoment { AtExit, WhileRunning };

class CCardStoreSession {
public:
    CCardStoreSession() = default;
    CCardStoreSession(const CCardStoreSession&) = delete;
    CCardStoreSession& operator=(const CCardStoreSession&) = delete;

    CPersCardList& persCards() { return m_persCards; }
    const CPersCardList& persCards() const { return m_persCards; }
    CUnitCardList& unitCards() { return m_unitCards; }
    const CUnitCardList& unitCards() const { return m_unitCards; }
    // The messages of the SMS folder shown.
    CSMSList& smsList() { return m_smsList; }
    CCardFileHeader& header() { return m_header; }
    const CCardFileHeader& header() const { return m_header; }
    CAppPaths& paths() { return m_paths; }
    const CAppPaths& paths() const { return m_paths; }
    CSettingsStore& settingsStore() { return m_settings; }
    const CSettingsStore& settingsStore() const { return m_settings; }
    CAppSettings& settings() { return m_settings.settings; }
    const CAppSettings& settings() const { return m_settings.settings; }

    // The collections as the lists read them.
    const IRecordSource& persSource() const { return m_persSource; }
    const IRecordSource& unitSource() const { return m_unitSource; }
    // What an edit sheet opened on this store needs.
    EditContext editContext() const;

    // Opens the store through the login, or sets up a new one; 1 when a user
    // is logged in, 0 when the user chose to quit. frontWindow hears of each
    // dialog as it comes up (and of none when it is gone).
    int Open(const std::function<void(QWidget*)>& frontWindow = {});
    // Writes the whole store, asking whether to retry a failed save; 1, or
    // the failure's code when the user gave up. The question says what
    // giving up means at that moment.
    int Save(StoreSaveMoment moment);
    // Writes the whole store to a path (the store itself or a backup) without
    // questions; negative on failure. Before the first write of the store, a
    // file that could not be read is kept under a dated name; when it cannot
    // be kept, the store is written all the same, and the write's note says
    // so once the old file has been replaced.
    int WriteTo(const std::filesystem::path& path);
    // Why the last write failed, for the user (GBK): "磁盘空间不足", the card
    // too large for the store, ...; empty when it did not fail or the cause
    // is unknown.
    std::string LastWriteFailure() const;
    // What the last write has to tell even when it succeeded, naming the
    // file it wrote: where the old store was kept before it, the cards it
    // cut to fit the store (GBK; empty for none). WriteTo shows no box for it.
    const std::string& LastWriteNote() const { return m_lastWriteNote; }
    // Changes the local user name and password and writes the store under
    // them at once; 1 when changed, 0 when cancelled or when the store could
    // not be written (the old name and password then stay).
    int ChangeUser(QWidget* parent);

    // Settings in Velmoran.INI and Velmoran.SYS. The load always gives 1;
    // a save that fails says what, where and why and asks whether to retry:
    // 1, or the failure's code when the user gave up.
    int LoadSettings();
    int SaveSettings();
    // The chosen folder sections only (FolderSection bits), asked about as
    // SaveSettings asks; the other sections stay as they are on disk.
    int SaveFolderSettings(unsigned sections);
    // The run's switches and the header into their start form.
    void ResetState();

    // Told as each read of the store's cards at start takes in the file's
    // bytes, with the number of the read (0 for the first, counting the
    // reads done again); tests change the file here.
    std::function<void(int read)> storeReadSeen;
    // The pauses before each new read of a store that could not be read at
    // start. Another program may still be writing it: only a file whose
    // bytes stay the same, failing the same way, after every pause is
    // damaged. They bound the reads before the user is asked.
    std::vector<std::chrono::milliseconds> storeReadPauses{
        std::chrono::milliseconds(100), std::chrono::milliseconds(200),
        std::chrono::milliseconds(400), std::chrono::milliseconds(800),
        std::chrono::milliseconds(1500)};

private:
    // Stopped: the user stopped the wait, which then proved nothing.
    enum class StoreVerdict { Readable, Damaged, BeingWritten, Stopped };
    // One read of the store while its verdict is awaited: 0 or its failure,
    // and whether the file's bytes were the same as at the read before.
    struct StoreRound {
        int failure = 0;
        bool sameBytes = false;
    };
    // The store's bytes of the last read, for the next to compare with.
    class StoreBytes;
    void clearCollections();
    // Runs save until it succeeds or the user gives up (the retry question).
    int saveSettingsAsking(const std::function<SettingsSaveResult()>& save);
    // The start-up read of the store's cards, again while another program
    // writes it meanwhile; never ChangedWhileRead when the user chose to go on.
    // headerCode: why the header of the bytes last read failed its checks.
    CardStoreReadResult readStoreAtStart(CCardFileHeader& header, HeaderCode& headerCode);
    // One read of the store's cards into the collections: its bytes whole,
    // then the cards in them under the login's key. header becomes the
    // header of the bytes read, headerCode why it failed its checks (no card
    // is read then). 0 when the cards may be used, else the read's failure.
    int readStoreCards(StoreBytes& bytes, const CCardFileHeader& login, CCardFileHeader& header,
                       CardStoreReadResult& result, HeaderCode& headerCode);
    // A read of the store at start failed with failure: reads it again,
    // off the window thread, after each of the pauses. Readable as soon as
    // one read succeeds; BeingWritten when the file's bytes or the failure
    // moved meanwhile; Stopped when the user stopped the wait; else Damaged.
    StoreVerdict settleStore(int failure, const std::function<StoreRound()>& readAgain);
    // The store is being written by another program, or the user stopped
    // the wait: read it again (true) or quit.
    bool askReadAgain(StoreVerdict verdict) const;
    // Some records could not be read: keep the file as it was and say so.
    void keepDamagedStore(int unreadable, int loaded);

    CPersCardList m_persCards;
    CUnitCardList m_unitCards;
    CSMSList m_smsList;
    CCardFileHeader m_header;
    CAppPaths m_paths;
    CSettingsStore m_settings;
    CCardCollectionSource<CPersCardList> m_persSource{m_persCards};
    CCardCollectionSource<CUnitCardList> m_unitSource{m_unitCards};
    // The store on disk could not be read whole: keep it before writing over it.
    bool m_keepStoreAtFirstWrite = false;
    // The records' reads of the store at start, and the reads of the last
    // failed read's settling (for the box that says how often it was read).
    int m_recordReads = 0;
    int m_settleReads = 0;
    // What the last write said beyond its code: the card it refused.
    CardStoreSaveResult m_lastWrite;
    std::string m_lastWriteNote;
};

// Names and e-mail addresses of the own cards of a new store.
void setOwnCardPlaceholders(CPersCardList& persList, CUnitCardList& unitList);
// The personal and the company sample card, added with the next numbers.
void addSampleCards(CPersCardList& persList, CUnitCardList& unitList);

// Why a file could not be written, for the user: "磁盘空间不足" and the like.
std::string writeFailureCause(int error);

// The first line of the message about an unreadable store header.
std::string headerErrorLine(int code, const CCardFileHeader& header);

// Where keepStoreAside put the old store, or why it could not.
struct StoreKeptAside {
    // The name the old store is kept under now.
    std::optional<std::filesystem::path> path;
    // The errno of the failure when there is no such name.
    int error = 0;
    explicit operator bool() const { return path.has_value(); }
};

// Keeps the store as "Velmoran_bad_<date>_<time>.VD2" beside it, so that a
// save over the store loses nothing of it. A regular file is copied, so that
// the store stays in its place until a complete new one replaces it; where
// no copy can be made (a full disk) it is renamed when mayRename, which only
// a save about to write the new store asks. Anything else in its place (a
// pipe, a device, a folder, a link to one of them or to nothing) is renamed,
// which frees the place for the new store.
StoreKeptAside keepStoreAside(const std::filesystem::path& store, bool mayRename = true);
