#pragma once
// The import and export commands of the File menu: the VMX exchange file,
// vCard, CSV, TXT, SIM/UIM and smartphone files. Every export runs the
// export wizard and the confirmation sheet before it writes; every import
// reads into temporary collections and adds only what the user confirmed.
#include "mainframe/CardCommands.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct CCardFileHeader;

// What the exchange commands take from the open store beyond the cards.
struct ExchangeHost {
    // The open store's header: its file ID and user tag go into exports and
    // tell this store's own exchange files.
    const CCardFileHeader* storeHeader = nullptr;
    // The setting that stands for "no protection password".
    std::function<std::string()> defaultPassword;
    // Relative export names are taken from here; mydata and mypic.
    std::filesystem::path dataFolder;
};

class CExchangeCommands {
public:
    CExchangeCommands(CommandHost& commandHost, CardCommandData cards, ExchangeHost host);
    ~CExchangeCommands();

    std::vector<Command> commands();

    void OnExportExchangeFile();
    void OnImportExchangeFile();
    // Reads an exchange file, confirms its cards and adds them; 1 when cards
    // were offered and the closing message shown, 0 when it stopped before.
    int ImportExchangeFile(const std::filesystem::path& path, int confirm = 1, int bar = 0);
    void OnExportVCard();
    void OnImportVCard();
    void OnExportCSV();
    void OnExportTXT();
    void OnExportXIM();
    void OnExportXMP();

    // Seams for the dialogs a test cannot drive: the protection password
    // (none on Cancel) and the file dialogs (empty on Cancel).
    std::function<std::optional<std::string>(const std::string& prompt, const std::string& note,
                                             QWidget* parent)>
        askFilePassword;
    std::function<std::filesystem::path(QWidget* parent)> askExchangeFile;
    std::function<std::vector<std::filesystem::path>(QWidget* parent)> askVCardFiles;
    // Told as each vCard file is read, before the reading's own progress;
    // false stops it. Tests change the file here.
    std::function<bool(std::uint64_t done, std::uint64_t total)> vCardReadSeen;
    // Told after each record of an exchange file read; tests change the file
    // here.
    std::function<void()> exchangeRecordSeen;
    // The export wizard's browse dialog, for the sheets these commands open.
    std::function<std::optional<std::filesystem::path>(const std::string& extension,
                                                       const std::string& filter)>
        browseSaveFile;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
