#pragma once
// The text import wizard: page 1 takes the file's format and shows its lines,
// page 2 maps the file's columns onto card fields and, at Finish, builds the
// cards into the temporary collection the command handed over. Nothing here
// touches the live collections.
//
//   CImportPersSheet sheet("导入CSV格式名片: 个人名片", parent);
//   sheet.m_formatFamily = kImportCsv;
//   sheet.SetCardKind(0);
//   sheet.SetFileName(path);
//   sheet.m_persCardList = &cards;
//   if (sheet.DoModal() == QDialog::Accepted) ... cards ...
#include "exchange/PropertyListBox.h"
#include "exchange/TextImport.h"

#include <QWizard>
#include <QWizardPage>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CPersCardList;
class CUnitCardList;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTableView;
class CImportPersSheet;
class ImportPreviewModel;

// Page 1: the file, its format and separator, the title-row option and a
// preview of its lines.
class CImportSetFilePage : public QWizardPage {
    Q_OBJECT
public:
    explicit CImportSetFilePage(CImportPersSheet& sheet);
    ~CImportSetFilePage() override;

    void initializePage() override;
    bool validatePage() override;

    // Each time the page is shown: the formats of the sheet's family, the
    // first of them chosen.
    void OnSetActive();
    // The lines of the file; a file that cannot be opened is said so once.
    void OnInitDialog();

    std::filesystem::path m_filePath;
    std::string m_separatorText;
    bool m_firstRowIsHeader = false;
    int m_formatCode = kImportTxtComma;

    QTableView* preview() const { return m_preview; }

private:
    void chooseFormat(int code);
    void takeControls();

    CImportPersSheet& m_sheet;
    QButtonGroup* m_formats = nullptr;
    QLineEdit* m_separator = nullptr;
    QLineEdit* m_fileName = nullptr;
    QCheckBox* m_headerCheck = nullptr;
    QTableView* m_preview = nullptr;
    std::unique_ptr<ImportPreviewModel> m_model;
    ImportTable m_lines;
    bool m_initialised = false;
};

// Page 2: the card fields with the file column chosen for each, and the
// file's records in columns.
class CImportSetFieldPage : public QWizardPage {
    Q_OBJECT
public:
    explicit CImportSetFieldPage(CImportPersSheet& sheet);
    ~CImportSetFieldPage() override;

    void initializePage() override;
    void cleanupPage() override;
    bool validatePage() override;

    // Reads the file afresh with page 1's settings, shows its records and
    // proposes a column for every field.
    void OnSetActive();
    // The name check, the columns of the chosen titles and the cards; false
    // keeps the wizard on this page.
    bool OnWizardFinish();

    std::filesystem::path m_filePath;
    int m_cardKind = 0;

    const ImportTable& table() const { return m_table; }
    CPropertyListBox* mappingList() const { return m_mapping; }
    QTableView* preview() const { return m_preview; }
    CImportFieldItem& item(int row) { return *m_items[static_cast<size_t>(row)]; }
    int itemCount() const { return static_cast<int>(m_items.size()); }

private:
    void createItems();

    CImportPersSheet& m_sheet;
    CPropertyListBox* m_mapping = nullptr;
    QTableView* m_preview = nullptr;
    std::unique_ptr<ImportPreviewModel> m_model;
    std::vector<std::unique_ptr<CImportFieldItem>> m_items;
    int m_itemsKind = -1;
    ImportTable m_table;
};

class CImportPersSheet : public QWizard {
    Q_OBJECT
public:
    enum PageId { FilePage = 0, FieldPage = 1 };

    explicit CImportPersSheet(const std::string& caption, QWidget* parent = nullptr,
                              int firstPage = 0);
    ~CImportPersSheet() override;

    void SetCaption(const std::string& caption);
    void SetFileName(const std::filesystem::path& path);
    void SetCardKind(int kind);
    int DoModal() { return exec(); }

    CImportSetFilePage& filePage() { return *m_filePage; }
    CImportSetFieldPage& fieldPage() { return *m_fieldPage; }

    // The file's text as last read (UTF-8 converted to GBK). The first call
    // reads it for the first page's lines (and the command, to refuse a file
    // it cannot read before the wizard shows); later calls give that text.
    // A reading runs with a progress dialog for a large file and tells the
    // user when the file cannot be read; the text is empty then. A change
    // another program made meanwhile goes unsaid here: Next reads again.
    const ImportText& fileText();
    // Reads the file again for the field page, each time it is shown: the
    // cards come from this reading, so a change seen in it is told as the
    // import's.
    const ImportText& readFileForCards();
    // The characters of the file last read that GBK cannot hold, each now "?".
    size_t replacedCharacters() const { return m_text ? m_text->replaced : 0; }
    // How another program's write while the file was last read showed in it.
    ReadChange fileChange() const { return m_text ? m_text->change : ReadChange::None; }
    // Hears the file's read on the reading thread as the progress does;
    // tests change the file here.
    ReadProgress fileReadSeen;

    CPersCardList* m_persCardList = nullptr;
    CUnitCardList* m_unitCardList = nullptr;
    // kImportCsv for a CSV import; anything else is a TXT import.
    int m_formatFamily = 0;

private:
    const ImportText& readFile(bool forCards);

    CImportSetFilePage* m_filePage;
    CImportSetFieldPage* m_fieldPage;
    std::filesystem::path m_filePath;
    std::optional<ImportText> m_text;
};

// The boxes an import shows about the file it reads, alike for every format:
// the refusal of a file it cannot read (the import ends there), and the word
// on a file another program changed while it was read, before anything is
// confirmed. gbkPath as the user chose it.
void showImportRefusal(const std::string& text, QWidget* parent);
void showChangedFileWarning(const std::string& gbkPath, ReadChange change, QWidget* parent);
