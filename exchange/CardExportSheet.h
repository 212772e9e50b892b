#pragma once
// The export wizard every file export runs before it collects cards: step 1
// which cards, step 2 which attributes, step 3 the file options and name.
// The command fixes the format (and for TXT and CSV the card kind) first; the
// wizard offers only what that format can do and, on Finish, turns the file
// name into an absolute path with the format's extension.
//
//   CCardExportSheet sheet("导出名片: 个人/单位名片", dataFolder, parent);
//   sheet.exportFormat = kExportCSV;
//   sheet.cardKind = 1;
//   if (sheet.DoModal() == ID_WIZFINISH) ... sheet.exportFile ...
#include "res/resource.h"

#include <QWizard>
#include <QWizardPage>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

enum ExportFormat : int {
    kExportVMX = 0,
    kExportTXT = 1,
    kExportVCF = 2,
    kExportCSV = 3,
    kExportXIM = 4,
    kExportXMP = 5,
};

class CCardExportSheet;

// Step 1: the format (fixed by the command) and the cards to export.
class CCardExportSelectCardPage : public QWizardPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 279;
    explicit CCardExportSelectCardPage(CCardExportSheet& sheet);

    int exportOwnPersCard = 0;
    int exportSelectedPersCards = 0;
    int exportContactsOfSelectedUnits = 0;
    int exportOwnUnitCard = 0;
    int exportSelectedUnitCards = 0;
    int exportUnitsOfSelectedPersCards = 0;
    int format = 0;
    std::string infoText;

    void initializePage() override;
    bool validatePage() override;
    void applyFormat(int format);
    void readControls();

private:
    CCardExportSheet& m_sheet;
    QRadioButton* m_formats[6] = {};
    QCheckBox* m_flags[6] = {};
    QPlainTextEdit* m_info = nullptr;
    bool m_started = false;
};

// Step 2: the attributes of the personal and of the company cards.
class CCardExportSetCardFieldPage : public QWizardPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 281;
    static constexpr int kPersListId = 1213;
    static constexpr int kUnitListId = 1184;
    explicit CCardExportSetCardFieldPage(CCardExportSheet& sheet);

    int appliedFormat = -1;
    std::vector<int> persTags;
    std::vector<int> unitTags;
    std::string infoText;

    QListWidget* list(int kind) const { return m_lists[kind]; }
    void initializePage() override;
    bool validatePage() override;

private:
    void selectGroup(int kind, int group, bool on);
    std::vector<int> selectedTags(int kind) const;

    CCardExportSheet& m_sheet;
    QListWidget* m_lists[2] = {};
    std::vector<QCheckBox*> m_groups[2];
    QPlainTextEdit* m_info = nullptr;
};

// Step 3: the options of the format and the file name.
class CCardExportSetFileFieldPage : public QWizardPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 280;
    explicit CCardExportSetFileFieldPage(CCardExportSheet& sheet);

    int txtHeaderRow = 0;
    int oneFilePerCard = 0;
    int csvHeaderRow = 0;
    int ximHeaderRow = 0;
    int xmpHeaderRow = 0;
    std::string fileName;
    int csvSequenceColumn = 0;
    int txtSequenceColumn = 0;
    int ximSequenceColumn = 0;
    int xmpSequenceColumn = 0;
    int noProtectionPassword = 0;
    std::string customSeparatorText;
    int appliedFormat = -1;
    int separatorChoice = 31; // 30 custom, 31 comma, 32 TAB, 33 space
    char separatorChar = ',';
    std::string defaultExtension;
    std::string fileFilter;
    // The file the browse dialog gave, in the system's own bytes: written to
    // as long as the name box shows its text (bytes that are no UTF-8 show
    // differently there). That dialog asked about overwriting.
    std::optional<std::filesystem::path> browsedFile;

    void initializePage() override;
    bool validatePage() override;
    void readControls();
    void showValues();

private:
    void onSeparator(int choice);
    void onBrowse();

    CCardExportSheet& m_sheet;
    QLineEdit* m_fileName = nullptr;
    QLineEdit* m_customSeparator = nullptr;
    QButtonGroup* m_separators = nullptr;
    QRadioButton* m_vcard30 = nullptr;
    std::vector<std::pair<QCheckBox*, int*>> m_checks;
    std::vector<std::pair<QCheckBox*, int>> m_checkFormats;
};

class CCardExportSheet : public QWizard {
    Q_OBJECT
public:
    static constexpr int kDialogId = 40054;
    CCardExportSheet(const std::string& caption, std::filesystem::path dataFolder,
                     QWidget* parent = nullptr);

    // The wizard owns its pages.
    CCardExportSelectCardPage& selectCards;
    CCardExportSetCardFieldPage& cardFields;
    CCardExportSetFileFieldPage& fileFields;

    int exportFormat = 0;
    int cardKind = 0;
    std::filesystem::path exportFile; // absolute, the file to write
    std::string exportPath;           // its text, every character kept, for messages

    // ID_WIZFINISH after Finish, else 2 (IDCANCEL).
    int DoModal();

    // The save dialog of the browse button: the chosen path, none on Cancel.
    std::function<std::optional<std::filesystem::path>(const std::string& extension,
                                                       const std::string& filter)>
        browseSaveFile;

    const std::filesystem::path& dataFolder() const { return m_dataFolder; }
    int format() const;
    // The step-1 information text of a format and card kind.
    static std::string formatInfo(int format, int cardKind);

private:
    std::filesystem::path m_dataFolder;
};

// The name with the format's extension: appended when the name does not end
// in it (its letters only when the name ends in "."); the path: the name
// itself when absolute, else in the data folder.
std::string completeExportName(const std::string& name, const std::string& extension);
std::filesystem::path exportPathOf(const std::string& name,
                                   const std::filesystem::path& dataFolder);
// The file a typed name names: the whole name completed, then placed.
std::filesystem::path exportFileOf(const std::string& name, const std::filesystem::path& dataFolder,
                                   const std::string& extension);
