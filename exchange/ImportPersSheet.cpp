/*
 * Builds and runs the two-page text import wizard: the file page picks a format and separator and
 * previews the file's raw lines, and the field page parses the file with those choices, maps its
 * columns onto card fields and builds the cards at Finish. Both pages get the file through the
 * sheet, which keeps the last reading in m_text; fileText reuses that reading, while
 * readFileForCards reads the file again each time the field page shows. Reading, parsing and card
 * building each run through runBackgroundTask, and a cancel leaves an empty table or takes the new
 * cards back out. One read-only model class feeds both previews and caches one parsed record at a
 * time. The field page takes its settings from the file page's public m_formatCode,
 * m_separatorText and m_firstRowIsHeader, which only the file page's validatePage fills from the
 * controls.
 */
#include "exchange/ImportPersSheet.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "exchange/ImportMapping.h"
#include "exchange/ImportResource.h"
#include "exchange/TextEncoding.h"
#include "exchange/TextExport.h"
#include "panes/GridWnd.h"
#include "platform/GbkPath.h"
#include "platform/qt/BackgroundTask.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ResStrings.h"
#include "res/resource.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

// The rows and titled columns of a file, read-only, for the two previews.
class ImportPreviewModel : public QAbstractTableModel {
public:
    // The table is only borrowed, so the caller must keep it alive until the next setTable;
    // m_recordRow goes back to -1 so a record cached from the old table is never shown for the new
    // one.
    void setTable(const ImportTable* table) {
        beginResetModel();
        m_table = table;
        m_recordRow = -1;
        endResetModel();
    }
    // A flat table: no index has children, and with no table there are no rows.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !m_table ? 0 : m_table->rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !m_table ? 0 : m_table->columnCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // No tip of a cell's own: over the field page's preview the list's
        // own tip shows.
        if (role != Qt::DisplayRole)
            return {};
        // The view asks for a row's cells one by one; the row is cut once.
        if (index.row() != m_recordRow) {
            m_table->readRecord(index.row(), m_record);
            m_recordRow = index.row();
        }
        return toQString(gbk::safePrefix(m_record.cell(index.column()), kShownBytes));
    }
    // Columns past the titles get no caption; vertical sections are numbered from 1, so section 0
    // shows as 1.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || !m_table)
            return {};
        if (orientation == Qt::Horizontal)
            return section < m_table->columnCount() ? toQString(m_table->titles[section])
                                                    : QVariant();
        return section + 1;
    }

private:
    // A cell shows at most this much of its text: a row is one line high,
    // and laying out a line of megabytes would hold up the window.
    static constexpr size_t kShownBytes = 4096;

    const ImportTable* m_table = nullptr;
    // Mutable because data() is const yet fills this one-row cache.
    mutable ImportRecord m_record;
    mutable int m_recordRow = -1;
};

namespace {

// The boxes of the wizard that have no caption of their own. Before the
// wizard opens (its file is read first) they stand over the window below it.
QWidget* boxParent(QWidget* parent) {
    // Climbs only one level: a hidden parent with a parent widget gives way to that widget, and
    // any other parent is used as it is.
    return parent && !parent->isVisible() && parent->parentWidget() ? parent->parentWidget()
                                                                    : parent;
}

// An information box with the application's title, no icon and only an OK button.
void tell(const char* text, QWidget* parent) {
    showMessageBox(text, LoadResString(AFX_IDS_APP_TITLE), msgbox::Icon::None, msgbox::Buttons::Ok,
                   0, boxParent(parent));
}

// A file that cannot be opened (missing, not allowed) shows an empty preview.
void tellCannotPreview(QWidget* parent) {
    tell("打开文件时出错,无法预览!!", parent);
}

// The preview is read-only, selects one whole row at a time and never wraps, so every row keeps
// the fixed height set below.
QTableView* makePreview(QWidget* parent, int id, ImportPreviewModel* model) {
    auto* view = new CRowTableView(parent);
    setResourceId(view, id);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A list of the file's columns alone: no row numbers.
    view->verticalHeader()->hide();
    // A fixed 20-pixel row matches the one-line cell that the model cuts to kShownBytes.
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return view;
}

// id is the radio button's resource id; code is both the button group's id and the format code the
// parser receives.
struct FormatChoice {
    int id;
    int code;
    const char* text;
};

// The order here is the order of the radios on the page; only the custom entry gets a separator
// box beside its radio.
constexpr FormatChoice kFormats[] = {
    {IDC_IMPORT_CSV, kImportCsv, "CSV格式，分隔符为逗号。"},
    {IDC_IMPORT_TXT_COMMA, kImportTxtComma, "TXT格式，分隔符为逗号。"},
    {IDC_IMPORT_TXT_CUSTOM, kImportTxtCustom, "TXT格式，分隔符为："},
    {IDC_IMPORT_TXT_TAB, kImportTxtTab, "TXT格式，分隔符为制表符(0x09)。"},
    {IDC_IMPORT_TXT_BLANK, kImportTxtBlank, "TXT格式，分隔符为空格(0x20)。"},
};

} // namespace

// ---------------------------------------------------------------- file page

CImportSetFilePage::CImportSetFilePage(CImportPersSheet& sheet)
    : QWizardPage(&sheet), m_sheet(sheet), m_model(std::make_unique<ImportPreviewModel>()) {
    setResourceId(this, IDD_IMPORT_SET_FILE);
    // The page's caption is the sheet's title bar while the page is shown.
    setWindowTitle(toQString("[名片导入]-文本格式导入：文件设置"));

    auto* rules = new QGroupBox(toQString("格式要求说明"), this);
    auto* rulesLayout = new QVBoxLayout(rules);
    for (const char* text :
         {"每条名片记录只占一行(CSV格式中通过双引号机制允许占多行), 以CRLF分隔。",
          "每条名片记录中各字段之间用特殊符号分隔。"}) {
        auto* label = new QLabel(toQString(text), rules);
        label->setWordWrap(true);
        rulesLayout->addWidget(label);
    }

    auto* formats = new QGroupBox(toQString("请选择格式类型及分隔符"), this);
    auto* formatsLayout = new QVBoxLayout(formats);
    m_formats = new QButtonGroup(this);
    for (const FormatChoice& f : kFormats) {
        auto* radio = new QRadioButton(toQString(f.text), formats);
        setResourceId(radio, f.id);
        // Using the format code as the button id lets takeControls read the chosen format straight
        // from checkedId().
        m_formats->addButton(radio, f.code);
        if (f.code != kImportTxtCustom) {
            formatsLayout->addWidget(radio);
            continue;
        }
        m_separator = new QLineEdit(formats);
        setResourceId(m_separator, IDC_IMPORT_SEPARATOR);
        // One character at most; the trailing "?" in the pattern lets the box be empty, which
        // validatePage then catches.
        m_separator->setMaxLength(1);
        m_separator->setFixedWidth(40);
        // One ASCII character or the euro sign (the one byte 0x80, which the
        // export writes): a double-byte character cannot separate GBK cells.
        m_separator->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[\\x20-\\x7e\\x{20ac}]?")), m_separator));
        auto* row = new QHBoxLayout;
        row->addWidget(radio);
        row->addWidget(m_separator);
        row->addStretch(1);
        formatsLayout->addLayout(row);
    }
    m_headerCheck = new QCheckBox(toQString("首行为字段名称"), formats);
    setResourceId(m_headerCheck, IDC_IMPORT_FIRST_ROW_TITLES);
    m_headerCheck->setToolTip(toQString("当待导入文件中首行为字段名称时,请选择该选项."));
    formatsLayout->addWidget(m_headerCheck);
    // Every click goes through chooseFormat, so m_formatCode and the separator box's enabled state
    // follow the radio.
    connect(m_formats, &QButtonGroup::idClicked, this, [this](int code) { chooseFormat(code); });

    auto* previewBox = new QGroupBox(toQString("文本文件内容预览"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(toQString("文件名："), previewBox));
    m_fileName = new QLineEdit(previewBox);
    setResourceId(m_fileName, IDC_IMPORT_FILE_NAME);
    m_fileName->setReadOnly(true);
    fileRow->addWidget(m_fileName, 1);
    previewLayout->addLayout(fileRow);
    // The page owns the model through m_model; the view only points at it.
    m_preview = makePreview(previewBox, IDC_IMPORT_FILE_LINES, m_model.get());
    previewLayout->addWidget(m_preview, 1);

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(rules);
    left->addWidget(formats);
    left->addStretch(1);
    top->addLayout(left, 2);
    top->addWidget(previewBox, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
}

CImportSetFilePage::~CImportSetFilePage() = default;

// OnInitDialog sets m_initialised, so the file is read and previewed at most once for each page
// object, however often QWizard initializes the page.
void CImportSetFilePage::initializePage() {
    if (!m_initialised)
        OnInitDialog();
}

// Uses the sheet's cached reading when there is one, so a file already read before the wizard
// showed is not read again; the preview holds whole lines, not fields.
void CImportSetFilePage::OnInitDialog() {
    m_initialised = true;
    m_fileName->setText(QFile::decodeName(m_filePath.c_str()));
    const ImportText& text = m_sheet.fileText();
    if (text.status == RegularFileStatus::CannotOpen)
        tellCannotPreview(this);
    // The model lets go of m_lines before it is replaced, so the view never reads a table that is
    // being moved into.
    m_model->setTable(nullptr);
    ImportTable lines;
    runBackgroundTask(this, "正在读取文件...", [&](TaskProgress& progress) {
        lines = importPreviewLines(
            text.text, [&](size_t done, size_t total) { return progress.advance(done, total); });
    });
    m_lines = std::move(lines);
    m_model->setTable(&m_lines);
    // A wide first column lets a whole line show in the single-column preview.
    m_preview->setColumnWidth(0, 700);
}

// Example: with m_formatFamily equal to kImportCsv only the CSV radio is enabled and checked; with
// any other family the four TXT radios are enabled and TXT with comma is checked, so a choice made
// on an earlier visit is dropped.
void CImportSetFilePage::OnSetActive() {
    const bool csv = m_sheet.m_formatFamily == kImportCsv;
    for (const FormatChoice& f : kFormats)
        m_formats->button(f.code)->setEnabled((f.code == kImportCsv) == csv);
    chooseFormat(csv ? kImportCsv : kImportTxtComma);
}

// Records the code at once and enables the separator box only for the custom format.
void CImportSetFilePage::chooseFormat(int code) {
    m_formatCode = code;
    m_formats->button(code)->setChecked(true);
    m_separator->setEnabled(code == kImportTxtCustom);
}

// Copies the controls into the public fields that the field page reads; nothing else fills them.
void CImportSetFilePage::takeControls() {
    m_separatorText = fromQString(m_separator->text());
    m_firstRowIsHeader = m_headerCheck->isChecked();
    m_formatCode = m_formats->checkedId();
}

bool CImportSetFilePage::validatePage() {
    takeControls();
    // The clash test below looks only at the separator's first byte and runs only when this first
    // check passes.
    if (m_formatCode == kImportTxtCustom && !isValidImportSeparator(m_separatorText)) {
        tell("请输入分隔符", this);
        return false;
    }
    if (m_formatCode == kImportTxtCustom &&
        textexport::separatorClashesWithEscapes(m_separatorText[0])) {
        tell(textexport::kEscapeSeparatorRefusal, this);
        return false;
    }
    return true;
}

// --------------------------------------------------------------- field page

CImportSetFieldPage::CImportSetFieldPage(CImportPersSheet& sheet)
    : QWizardPage(&sheet), m_sheet(sheet), m_model(std::make_unique<ImportPreviewModel>()) {
    setResourceId(this, IDD_IMPORT_SET_FIELD);
    setWindowTitle(toQString("[名片导入]-文本格式导入：字段设置"));

    auto* fields = new QGroupBox(toQString("字段设置"), this);
    auto* fieldsLayout = new QVBoxLayout(fields);
    // Holds one drop-down item per card field; the items themselves are owned by m_items.
    m_mapping = new CPropertyListBox(fields);
    setResourceId(m_mapping, IDC_IMPORT_FIELD_LIST);
    m_mapping->setToolTip(toQString("左边为Velmoran支持的字段名称,请在右边选择待导入文件中字段名称"
                                    "(鼠标点击右边空白处,会出现下拉列表框)."));
    fieldsLayout->addWidget(m_mapping);

    auto* previewBox = new QGroupBox(toQString("文本文件字段预览"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    m_preview = makePreview(previewBox, IDC_IMPORT_FIELD_PREVIEW, m_model.get());
    m_preview->setToolTip(toQString("待导入文件内容预览窗口,按照列方式排列"));
    m_preview->horizontalHeader()->setDefaultSectionSize(84);
    previewLayout->addWidget(m_preview);

    auto* layout = new QHBoxLayout(this);
    // The stretch factors give the mapping list and the preview a 158 to 191 share of the width.
    layout->addWidget(fields, 158);
    layout->addWidget(previewBox, 191);
}

CImportSetFieldPage::~CImportSetFieldPage() = default;

// The list is emptied before m_items frees the items, so it never holds pointers to freed items;
// m_itemsKind then records which card kind the items were built for.
void CImportSetFieldPage::createItems() {
    m_mapping->RemoveAll();
    m_items.clear();
    for (const ImportTarget& target : importTargets(m_cardKind)) {
        m_items.push_back(std::make_unique<CImportFieldItem>(
            target.title, std::string(), CImportFieldItem::DropDown, std::string()));
        m_mapping->AddItem(m_items.back().get());
    }
    m_itemsKind = m_cardKind;
}

// m_itemsKind starts at -1, so the first showing always builds the items; later showings rebuild
// them only after SetCardKind changed the kind.
void CImportSetFieldPage::initializePage() {
    if (m_itemsKind != m_cardKind)
        createItems();
    OnSetActive();
}

void CImportSetFieldPage::cleanupPage() {
    // Back: the choices go with the reading they were made on.
}

void CImportSetFieldPage::OnSetActive() {
    // The file is read at each showing, the first one too: the cards are the
    // file as it is when the user goes on, which may have been saved since
    // the wizard opened or mended after Back.
    m_model->setTable(nullptr);
    // Cleared only after the model has let go of it.
    m_table = ImportTable();
    const ImportText& text = m_sheet.readFileForCards();

    const CImportSetFilePage& file = m_sheet.filePage();
    ImportReadOptions options;
    options.formatCode = file.m_formatCode;
    // An empty separator falls back to a comma; when the wizard starts on this page the file page
    // never validated, so its defaults apply: TXT with comma, no title row.
    options.customSeparator = file.m_separatorText.empty() ? ',' : file.m_separatorText[0];
    options.firstRowIsHeader = file.m_firstRowIsHeader;
    // Tells the parser when the reading's end moved while the file was read.
    options.cutShort = text.endMoved;
    if (text.status == RegularFileStatus::CannotOpen)
        tellCannotPreview(this);
    ImportTable table;
    // On cancel the table stays empty, since only a finished run replaces it.
    const TaskResult run = runBackgroundTask(this, "正在读取文件...", [&](TaskProgress& progress) {
        table = parseImportText(text.text, options, [&](size_t done, size_t total) {
            return progress.advance(done, total);
        });
    });
    // A cancelled reading shows nothing rather than part of the file.
    if (run == TaskResult::Done)
        m_table = std::move(table);
    m_model->setTable(&m_table);
    if (m_table.columnsCut())
        tell(importColumnsCutNote(m_table.widestRecord()).c_str(), this);

    // Each title is followed by "|": titles A and B give "A|B|", and a table with no titles gives
    // an empty string.
    std::string choices;
    for (const std::string& title : m_table.titles)
        choices += title + "|";
    // Proposals line up with the items by index; items past the end of the proposals get an empty
    // value, and every m_column waits at -1 until Finish resolves it.
    const std::vector<std::string> proposals = proposeImportColumns(m_cardKind, m_table.titles);
    for (size_t r = 0; r < m_items.size(); ++r) {
        m_items[r]->m_choices = choices;
        m_items[r]->m_value = r < proposals.size() ? proposals[r] : std::string();
        m_items[r]->m_column = -1;
    }
    m_mapping->RefreshItems();
}

// A non-empty refusal from checkImportMapping is shown and keeps the wizard on this page;
// otherwise each item gets the column index that resolveImportColumns gives it.
bool CImportSetFieldPage::OnWizardFinish() {
    std::vector<std::string> values;
    for (const auto& item : m_items)
        values.push_back(item->m_value);
    if (std::string refusal = checkImportMapping(m_cardKind, values); !refusal.empty()) {
        tell(refusal.c_str(), this);
        return false;
    }
    const std::vector<int> columns = resolveImportColumns(values, m_table.titles);
    for (size_t r = 0; r < m_items.size(); ++r)
        m_items[r]->m_column = columns[r];
    // A cancel takes back the cards built so far and keeps the wizard open.
    const auto run = [&](auto* cards) {
        // With no list handed over there is nothing to build, and Finish goes on.
        if (!cards)
            return true;
        const int before = cards->GetMaxUID();
        const TaskResult result =
            runBackgroundTask(this, "正在生成名片...", [&](TaskProgress& progress) {
                buildImportedCards(m_table, columns, *cards, [&](size_t done, size_t total) {
                    return progress.advance(done, total);
                });
            });
        if (result == TaskResult::Done)
            return true;
        // Removes every UID above the one seen before the run: with 40 before and 45 after, 45
        // down to 41 are removed.
        for (int number = cards->GetMaxUID(); number > before; --number)
            cards->RemoveByUID(number);
        return false;
    };
    // Card kind 0 builds into the personal list; any other kind builds into the unit list.
    if (!(m_cardKind == 0 ? run(m_sheet.m_persCardList) : run(m_sheet.m_unitCardList)))
        return false;
    return true;
}

// QWizard asks the last page's validatePage at Finish, so the cards are built here, and false
// keeps the wizard open.
bool CImportSetFieldPage::validatePage() {
    return OnWizardFinish();
}

// -------------------------------------------------------------------- sheet

CImportPersSheet::CImportPersSheet(const std::string& caption, QWidget* parent, int firstPage)
    : QWizard(parent) {
    setResourceId(this, IDD_IMPORT_PERS_SHEET);
    SetCaption(caption);
    setWizardStyle(QWizard::ClassicStyle);
    // Back (disabled) and Next on the first page; on the last one Finish
    // stands in Next's place. Help, at the right, stays disabled.
    setOptions(QWizard::HaveHelpButton | QWizard::HelpButtonOnRight);
    m_filePage = new CImportSetFilePage(*this);
    m_fieldPage = new CImportSetFieldPage(*this);
    setPage(FilePage, m_filePage);
    setPage(FieldPage, m_fieldPage);
    // Any firstPage other than FieldPage starts the wizard on the file page.
    setStartId(firstPage == FieldPage ? FieldPage : FilePage);

    setButtonText(QWizard::BackButton, toQString("< 上一步(&B)"));
    setButtonText(QWizard::NextButton, toQString("下一步(&N) >"));
    setButtonText(QWizard::FinishButton, toQString("完成"));
    setButtonText(QWizard::CancelButton, toQString("取消"));
    setButtonText(QWizard::HelpButton, toQString("帮助"));
    button(QWizard::HelpButton)->setEnabled(false);
    setResourceId(button(QWizard::HelpButton), IDHELP);
    setResourceId(button(QWizard::BackButton), ID_WIZBACK);
    setResourceId(button(QWizard::NextButton), ID_WIZNEXT);
    setResourceId(button(QWizard::FinishButton), ID_WIZFINISH);
    setResourceId(button(QWizard::CancelButton), IDCANCEL);

    // A wizard's title bar names the page shown, as each page's caption
    // says; the sheet's caption stands only until the first page shows.
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        if (const QWizardPage* shown = page(id))
            setWindowTitle(shown->windowTitle());
        if (id == FilePage)
            m_filePage->OnSetActive();
    });
    resize(900, 560);
}

CImportPersSheet::~CImportPersSheet() = default;

void CImportPersSheet::SetCaption(const std::string& caption) {
    setWindowTitle(toQString(caption));
}

// Clearing m_text makes the next fileText read the new file instead of returning the old one's
// text.
void CImportPersSheet::SetFileName(const std::filesystem::path& path) {
    m_filePage->m_filePath = path;
    m_fieldPage->m_filePath = path;
    m_filePath = path;
    m_text.reset();
}

// A critical box with a fixed caption and only an OK button.
void showImportRefusal(const std::string& text, QWidget* parent) {
    showMessageBox(text, "错误提示", msgbox::Icon::Critical, msgbox::Buttons::Ok, 0,
                   boxParent(parent));
}

void showChangedFileWarning(const std::string& gbkPath, ReadChange change, QWidget* parent) {
    tell(changedFileWarning(gbkPath, change).c_str(), parent);
}

// The first call reads the file; later calls return that reading until SetFileName clears it or
// readFileForCards replaces it.
const ImportText& CImportPersSheet::fileText() {
    return m_text ? *m_text : readFile(false);
}

const ImportText& CImportPersSheet::readFileForCards() {
    return readFile(true);
}

// before holds the last reading's shared buffer, so shareUnchangedText can reuse it when the file
// has not changed.
const ImportText& CImportPersSheet::readFile(bool forCards) {
    ImportText text;
    const std::shared_ptr<const std::string> before = m_text ? m_text->text : nullptr;
    const TaskResult run = runBackgroundTask(this, "正在读取文件...", [&](TaskProgress& progress) {
        text = loadImportFile(m_filePath, [&](std::uint64_t done, std::uint64_t total) {
            // The reading goes on only while the hook, when set, and the progress dialog both
            // return true; an empty hook is skipped.
            return (!fileReadSeen || fileReadSeen(done, total)) && progress.advance(done, total);
        });
        // The file page keeps the text it lists.
        shareUnchangedText(text, before);
    });
    // Either kind of cancel leaves an empty text with status Cancelled and a non-null buffer, so
    // the pages always get a string to read.
    if (run == TaskResult::Cancelled || text.status == RegularFileStatus::Cancelled) {
        text = ImportText();
        text.status = RegularFileStatus::Cancelled;
        text.text = std::make_shared<const std::string>();
    } else if (text.status == RegularFileStatus::CannotOpen) {
        // Missing or not allowed: each page says so as it shows the file.
        text.text = std::make_shared<const std::string>();
    } else if (const std::string path = exactPathText(m_filePath);
               text.unreadable != UnreadableEncoding::None) {
        showImportRefusal(unreadableEncodingRefusal(text.unreadable, path,
                                                    m_formatFamily == kImportCsv ? "CSV" : "TXT"),
                          this);
    } else if (!text.ok()) {
        showImportRefusal(importFileRefusal(text.status, text.error, path), this);
    } else if (text.changed() && forCards) {
        // Only the reading the cards come from is told: the first page's
        // lines are a look at the file, which Next reads again.
        showChangedFileWarning(path, text.change, this);
    }
    // Each reading replaces m_text, so the returned reference stays valid only until the next
    // reading.
    m_text = std::move(text);
    return *m_text;
}

// Only the field page keeps the kind; its items are rebuilt at its next initializePage if the kind
// differs from the one they were built for.
void CImportPersSheet::SetCardKind(int kind) {
    m_fieldPage->m_cardKind = kind;
}
