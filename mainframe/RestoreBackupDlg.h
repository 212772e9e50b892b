#pragma once
// The restore dialog: lists every entry of the backup folder, restores the
// cards of one backup in place of all cards in memory, shows a backup's cards
// without restoring them, or deletes a backup file.
#include "edit/CardImportPage.h"

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct CCardFileHeader;
class CGfxListCtrl;
class CPersCardList;
class CUnitCardList;

// The open store and the application's services the dialog works with.
struct RestoreContext {
    CPersCardList* pers = nullptr;
    CUnitCardList* unit = nullptr;
    // The open store's header: its password tag and session key.
    const CCardFileHeader* header = nullptr;
    std::filesystem::path backupFolder;
    // What the view of a backup's cards is opened with.
    CardImportSources sources;
    // The application's progress dialog: shown with a caption and a range,
    // stepped once per record, hidden.
    std::function<void(const std::string& caption, int count)> beginProgress;
    std::function<void()> stepProgress;
    std::function<void()> endProgress;
    // After a restore: empties the personal and company card lists on screen.
    std::function<void()> clearLists;
};

class CRestoreBackupDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRestoreBackupDlg(RestoreContext context, QWidget* parent = nullptr);
    int DoModal() { return exec(); }

    CGfxListCtrl& backupList() const { return *m_list; }
    // Column texts of a row: time, count, file name, length, state.
    enum Column { Time = 1, Count = 2, FileName = 3, Length = 4, State = 5 };

    void OnRestore();
    void OnView();
    void OnDelete();

private:
    struct Chosen;
    void fill();
    // The real path of the entry a row shows.
    std::filesystem::path pathOf(int row) const;
    std::optional<Chosen> chooseBackup();
    bool keyFor(Chosen& chosen);
    // Reads the backup into the collections; the code of readFileData, or
    // the records that could not be read as a second figure.
    int readBackup(const Chosen& chosen, CPersCardList& pers, CUnitCardList& unit, int* unreadable);

    RestoreContext m_ctx;
    CGfxListCtrl* m_list = nullptr;
    std::string m_strFolder;
    // The entries listed, by the item data of their rows.
    std::vector<std::filesystem::path> m_paths;
};
