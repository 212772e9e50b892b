#pragma once
// The import commands of the File menu for CSV and TXT files, the exchange
// with the mail program's contacts and the messenger's contact import. Every
// import fills temporary collections, lets the user confirm them in the card
// selection sheet and only then adds them to the open store.
#include "mainframe/CardCommands.h"
#include "platform/ContactAutomation.h"
#include "platform/RegularFile.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// The open dialog of the file imports (askOpenFile's own): the name
// box starts with the filter's pattern ("*.CSV"), which is also the
// extension a name typed without one gets.
std::optional<std::filesystem::path> openImportFileDialog(const std::string& filter,
                                                          QWidget* parent);
// The same dialog taking several files (the vCard import).
std::vector<std::filesystem::path> openImportFilesDialog(const std::string& filter,
                                                         QWidget* parent);

class CImportCommands {
public:
    CImportCommands(CommandHost& host, CardCommandData data);
    ~CImportCommands();

    std::vector<Command> commands();

    void OnImportCSV();
    void OnImportTXT();
    void OnExportOutlook();
    void OnImportOutlook();
    void OnImportMessenger();

    // Where the file to import is asked: the filter ("CSV名片文件(*.CSV)",
    // GBK) and the parent; none when the user cancels. Tests replace it.
    std::function<std::optional<std::filesystem::path>(const std::string& filter, QWidget* parent)>
        askOpenFile;
    // Handed to the text import wizard: told as the file is read; tests
    // change the file here.
    ReadProgress importFileReadSeen;
    // The outside programs' objects; tests put fakes here.
    automation::OutlookFactory createOutlook = automation::createOutlookApplication;
    automation::MessengerFactory createMessenger = automation::createMessenger;

    // What the CSV and the TXT import differ in.
    struct TextFormat;

private:
    void importText(const TextFormat& format);
    // The confirmation sheet over the temporary collections, then the cards
    // added with their folder, dates and source. Counts of cards added, or
    // none when the user cancelled; shortened takes the line that names the
    // cards cut to fit the store ("" for none).
    std::optional<std::pair<int, int>> confirmAndAdd(CPersCardList& pers, CUnitCardList& unit,
                                                     int mode, const std::string& caption,
                                                     const char* source, std::string& shortened);

    CommandHost& m_host;
    CardCommandData m_data;
};
