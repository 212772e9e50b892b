/*
 * Runs a three-step export wizard. Step 1 fixes the format and which cards to export, step 2 picks
 * the personal and unit card attributes, and step 3 sets the format's options and the file name.
 * Each page keeps its results in public fields that the caller reads after DoModal. Steps 2 and 3
 * read the format from step 1 and the sheet's cardKind, and reset their controls only when that
 * format differs from the one they last applied. Step 3 turns the typed or browsed name into
 * exportFile and exportPath, and asks before overwriting an existing file.
 */
#include "exchange/CardExportSheet.h"

#include "Pallix/src/GbkText.h"
#include "data/PersCard.h"
#include "data/UnitCard.h"
#include "edit/EditCommon.h"
#include "edit/PhotoFiles.h"
#include "exchange/TextExport.h"
#include "exchange/TextImport.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Resource id given to the info box on steps 1 and 2.
constexpr int kInfoId = 1141;

// Step 1: the format radio buttons and the six card options.
constexpr int kFormatIds[6] = {1302, 1303, 1304, 1305, 1306, 1307};
// Index i is the format number that radio i passes to applyFormat. Step 3's kExtensions and
// kFilters are indexed by the same number, so the three lists must stay in this order.
constexpr const char* kFormatTexts[6] = {
    "VMX格式(VMX, Velmoran专用,可同时导出个人名片和单位名片)",
    "TXT格式(TXT)",
    "vCard格式(VCF, 国际标准格式, 只支持个人名片)",
    "CSV格式(CSV, Excel可直接打开)",
    "SIM/UIM格式(XIM, 可同时导出个人名片和单位名片)",
    "智能手机(XMP, 可同时导出个人名片和单位名片))",
};
// own pers, selected pers, contacts of selected units, own unit, selected
// units, units of selected pers cards
constexpr int kFlagIds[6] = {1275, 1185, 1186, 1282, 1283, 1288};
// Index i pairs with kFlagIds[i] and with the export flag that readControls writes. The first
// three go in the personal-card group, the last three in the unit-card group.
constexpr const char* kFlagTexts[6] = {
    "导出自己的个人名片", "导出选中的个人名片", "导出选中单位名片的联系人个人名片",
    "导出自己的单位名片", "导出选中的单位名片", "导出选中个人名片的所属单位名片",
};

// Step 2: the group check boxes of each kind, in group order.
const std::vector<int> kGroupIds[2] = {{1276, 1277, 1278, 1279, 1280, 1281},
                                       {1284, 1285, 1198, 1286, 1287}};

// An attribute list takes single clicks and the keys that move or toggle one
// entry: Ctrl+A would select every attribute, those of groups left off too,
// and a drag with the button held would toggle each entry it passes.
class SingleItemsOnly : public QObject {
public:
    // Key presses reach the list widget, but mouse events reach its viewport, so the filter
    // watches both. Its parent is the list, so it is deleted with the list.
    explicit SingleItemsOnly(QListWidget* list) : QObject(list), m_list(list) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }

protected:
    // Returning true swallows the event. Only Select-All on the list and mouse moves over the
    // viewport with the left button held are dropped; every other key, click and plain move goes
    // through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            return watched == m_list &&
                   static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll);
        if (event->type() == QEvent::MouseMove)
            return watched == m_list->viewport() &&
                   (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton);
        return false;
    }

private:
    QListWidget* m_list;
};

// Kind 0 is the personal schema; any other value gives the unit schema.
const CardSchema& schemaOf(int kind) {
    return kind == 0 ? CPersCard::Schema() : CUnitCard::Schema();
}

// Adds a titled, read-only box to the page's layout and returns it so the page can set its text. A
// maximum block count of 0 leaves the line count unlimited in Qt.
QPlainTextEdit* infoBox(QWidget* parent, QVBoxLayout* layout) {
    auto* group = new QGroupBox(toQString("信息条"), parent);
    auto* inner = new QVBoxLayout(group);
    auto* info = new CTextBox(group);
    setResourceId(info, kInfoId);
    info->setReadOnly(true);
    info->setMaximumBlockCount(0);
    info->setFixedHeight(72);
    inner->addWidget(info);
    layout->addWidget(group);
    return info;
}

// Each refusal in the wizard is a critical box with only OK, so the page stays open.
void refuse(const char* text, QWidget* parent) {
    showMessageBox(text, "提示", msgbox::Icon::Critical, msgbox::Buttons::Ok, 0, parent);
}

// The box is only created and tagged; the caller places it in a layout.
QCheckBox* check(QWidget* parent, int id, const char* text) {
    auto* box = new QCheckBox(toQString(text), parent);
    setResourceId(box, id);
    return box;
}

} // namespace

// ---- the sheet ----

CCardExportSheet::CCardExportSheet(const std::string& caption, std::filesystem::path dataFolder,
                                   QWidget* parent)
    : QWizard(parent), selectCards(*new CCardExportSelectCardPage(*this)),
      cardFields(*new CCardExportSetCardFieldPage(*this)),
      fileFields(*new CCardExportSetFileFieldPage(*this)), m_dataFolder(std::move(dataFolder)) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString(caption));
    setWizardStyle(QWizard::ClassicStyle);
    // Turning this option off shows Back on the first step as well, disabled there.
    setOption(QWizard::NoBackButtonOnStartPage, false);
    setOption(QWizard::HaveHelpButton, true);
    setOption(QWizard::HelpButtonOnRight, true);
    // QWizard takes ownership of the added pages. The references bound in the initializer list
    // stay valid for the sheet's lifetime.
    addPage(&selectCards);
    addPage(&cardFields);
    addPage(&fileFields);
    // Each step names itself in the title bar, as a wizard's pages do.
    connect(this, &QWizard::currentIdChanged, this, [this] {
        if (QWizardPage* page = currentPage())
            setWindowTitle(page->windowTitle());
    });
    setButtonText(QWizard::BackButton, toQString("< 上一步(&B)"));
    setButtonText(QWizard::NextButton, toQString("下一步(&N) >"));
    setButtonText(QWizard::FinishButton, toQString("完成"));
    setButtonText(QWizard::CancelButton, toQString("取消"));
    setButtonText(QWizard::HelpButton, toQString("帮助"));
    // Help is shown but cannot be pressed.
    button(QWizard::HelpButton)->setEnabled(false);
    setResourceId(button(QWizard::HelpButton), IDHELP);
    // Stored as a function member, so a caller may replace or clear it; onBrowse does nothing when
    // it is empty.
    browseSaveFile = [this](const std::string& extension, const std::string& filter) {
        // "name(*.X)|*.X||" into Qt's "name(*.X)".
        const std::string qtFilter = filter.substr(0, gbk::find(filter, "|"));
        CFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(toQString(qtFilter));
        // Extension ".VMX" gives the suffix "VMX"; an extension of one character or none gives no
        // default suffix.
        dialog.setDefaultSuffix(toQString(extension.size() > 1 ? extension.substr(1) : ""));
        if (filedialogs::exec(dialog, filedialogs::kindOfFilter("*" + extension)) !=
                QDialog::Accepted ||
            dialog.selectedFiles().isEmpty())
            return std::optional<std::filesystem::path>();
        // encodeName gives the file system's own bytes for the chosen name, so the path names the
        // file the dialog chose.
        return std::optional<std::filesystem::path>(
            QFile::encodeName(dialog.selectedFiles().front()).toStdString());
    };
    resize(620, 560);
}

int CCardExportSheet::DoModal() {
    // Gives ID_WIZFINISH when the wizard is accepted and 2 otherwise.
    return exec() == QDialog::Accepted ? ID_WIZFINISH : 2;
}

int CCardExportSheet::format() const {
    // Any exportFormat outside 0..5 falls back to 0, the first format radio.
    return exportFormat >= 0 && exportFormat <= 5 ? exportFormat : 0;
}

// A cardKind of 1 is described as unit cards, and any other value as personal cards. A format
// outside the listed cases gets the first format's text.
std::string CCardExportSheet::formatInfo(int format, int cardKind) {
    const char* kind = cardKind == 1 ? "导出单位名片" : "导出个人名片";
    switch (format) {
    case kExportTXT: return std::string("TXT格式: ") + kind + ". 名片属性可选.";
    case kExportVCF:
        return std::string("VCF格式: 只能导出个人名片. 名片属性不可选. "
                           "导出属性为[姓名,单位,部门,职务,地址,邮编,电话,传真,移动电话,即时通信,"
                           "电子邮件,网址,性别,职称,") +
               "尊称,助理/秘书信息,生日,国家,省份,城市,家庭电话,家庭地址,家庭邮编,网络名,备注,"
               "修改日期, UID].";
    case kExportCSV: return std::string("CSV格式: ") + kind + ". 名片属性可选.";
    case kExportXIM:
        return std::string("SIM/UIM格式: 可同时导出个人名片和单位名片. 名片属性不可选. ") +
               "导出属性为:[姓名/名称,移动电话,固定电话,家庭/客服电话]. "
               "导出格式为:[姓名/名称,电话]. " +
               "电话为多个时导出为多条记录, 只导出数字、开头的+号和分机号前的逗号, 其它符号将忽略.";
    case kExportXMP:
        return std::string("智能手机格式: 可同时导出个人名片和单位名片. 名片属性不可选. ") +
               "导出属性为:[姓名/名称,与自己关系/客户类型,移动电话1,移动电话2,移动电话3,"
               "家庭电话/客服电话,固定电话,传真,电子邮件1,电子邮件2,电子邮件3,网址,生日,备注]. ";
    default: return "VMX格式: 可同时导出个人名片和单位名片. 名片属性可选.";
    }
}

// The check compares the last four characters, the length of each extension in kExtensions. With
// ".VMX": "a.vmx" is kept, "a." becomes "a.VMX", and "a" becomes "a.VMX". ".VMX" itself is only
// four characters long, so it becomes ".VMX.VMX".
std::string completeExportName(const std::string& name, const std::string& extension) {
    if (name.size() > 4 &&
        gbk::equalsNoCase(std::string_view(name).substr(name.size() - 4), extension))
        return name;
    if (!name.empty() && name.back() == '.')
        return name + extension.substr(1);
    return name + extension;
}

// A name starting with "/" is taken as it stands; any other name is placed under dataFolder, so
// "out/a.VMX" becomes dataFolder/out/a.VMX.
std::filesystem::path exportPathOf(const std::string& name,
                                   const std::filesystem::path& dataFolder) {
    if (!name.empty() && name.front() == '/')
        return pathFromGbk(name);
    return dataFolder / pathFromGbk(name);
}

std::filesystem::path exportFileOf(const std::string& name, const std::filesystem::path& dataFolder,
                                   const std::string& extension) {
    return exportPathOf(completeExportName(name, extension), dataFolder);
}

// ---- step 1 ----

CCardExportSelectCardPage::CCardExportSelectCardPage(CCardExportSheet& sheet) : m_sheet(sheet) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString("第1步:选择文件类型和导出名片:"));
    auto* layout = new QVBoxLayout(this);
    auto* formats = new QGroupBox(toQString("1: 选择文件类型"), this);
    auto* formatLayout = new QVBoxLayout(formats);
    for (int i = 0; i < 6; ++i) {
        m_formats[i] = new QRadioButton(toQString(kFormatTexts[i]), formats);
        setResourceId(m_formats[i], kFormatIds[i]);
        formatLayout->addWidget(m_formats[i]);
        // Clicking the format radio re-applies that format, so the card options go back to its
        // defaults.
        connect(m_formats[i], &QRadioButton::clicked, this, [this, i] { applyFormat(i); });
    }
    layout->addWidget(formats);

    auto* cards = new QGroupBox(toQString("2: 选择导出名片"), this);
    auto* cardsLayout = new QHBoxLayout(cards);
    auto* persGroup = new QGroupBox(toQString("针对个人名片,请选择："), cards);
    auto* unitGroup = new QGroupBox(toQString("2.针对单位名片,请选择:"), cards);
    setResourceId(unitGroup, 1196);
    auto* persLayout = new QVBoxLayout(persGroup);
    auto* unitLayout = new QVBoxLayout(unitGroup);
    for (int i = 0; i < 6; ++i) {
        // Options 0..2 go in the personal group and 3..5 in the unit group, as kFlagTexts orders
        // them.
        m_flags[i] = check(i < 3 ? persGroup : unitGroup, kFlagIds[i], kFlagTexts[i]);
        (i < 3 ? persLayout : unitLayout)->addWidget(m_flags[i]);
    }
    cardsLayout->addWidget(persGroup);
    cardsLayout->addWidget(unitGroup);
    layout->addWidget(cards);
    m_info = infoBox(this, layout);
}

void CCardExportSelectCardPage::initializePage() {
    // Set up once; going back keeps the user's choices.
    if (m_started)
        return;
    m_started = true;
    applyFormat(m_sheet.format());
}

// Only the radio for f stays enabled, so the format preset on the sheet is the one exported.
void CCardExportSelectCardPage::applyFormat(int f) {
    format = f;
    const int kind = m_sheet.cardKind;
    for (int i = 0; i < 6; ++i) {
        m_formats[i]->setChecked(i == f);
        m_formats[i]->setEnabled(i == f);
    }
    // on and enabled per option, by format
    bool on[6] = {};
    bool enabled[6] = {};
    switch (f) {
    case kExportVMX:
        for (int i = 0; i < 6; ++i)
            enabled[i] = true;
        on[0] = on[1] = on[3] = on[4] = true;
        break;
    case kExportTXT:
    case kExportCSV:
        if (kind == 1)
            on[3] = on[4] = enabled[3] = enabled[4] = true;
        else
            on[0] = on[1] = enabled[0] = enabled[1] = true;
        break;
    case kExportVCF: on[0] = on[1] = enabled[0] = enabled[1] = true; break;
    default:
        on[0] = on[1] = on[3] = on[4] = true;
        enabled[0] = enabled[1] = enabled[3] = enabled[4] = true;
        break;
    }
    for (int i = 0; i < 6; ++i) {
        m_flags[i]->setChecked(on[i]);
        m_flags[i]->setEnabled(enabled[i]);
    }
    infoText = CCardExportSheet::formatInfo(f, kind);
    m_info->setPlainText(toQString(infoText));
    // Keeps the six export flags matched to the defaults just shown, before the user touches
    // anything.
    readControls();
}

void CCardExportSelectCardPage::readControls() {
    // Same order as kFlagIds and kFlagTexts.
    int* flags[6] = {&exportOwnPersCard, &exportSelectedPersCards, &exportContactsOfSelectedUnits,
                     &exportOwnUnitCard, &exportSelectedUnitCards, &exportUnitsOfSelectedPersCards};
    for (int i = 0; i < 6; ++i)
        *flags[i] = m_flags[i]->isChecked() ? 1 : 0;
}

// At least one of the six options must be checked to continue.
bool CCardExportSelectCardPage::validatePage() {
    readControls();
    if (!(exportOwnPersCard || exportSelectedPersCards || exportContactsOfSelectedUnits ||
          exportOwnUnitCard || exportSelectedUnitCards || exportUnitsOfSelectedPersCards)) {
        refuse("请选择导出名片!", this);
        return false;
    }
    return true;
}

// ---- step 2 ----

CCardExportSetCardFieldPage::CCardExportSetCardFieldPage(CCardExportSheet& sheet) : m_sheet(sheet) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString("第2步:设置导出名片属性:"));
    auto* layout = new QVBoxLayout(this);
    auto* sides = new QHBoxLayout;
    const char* titles[2] = {"针对个人名片,请选择属性：", "针对单位名片,请选择属性:"};
    const int listIds[2] = {kPersListId, kUnitListId};
    for (int kind = 0; kind < 2; ++kind) {
        auto* group = new QGroupBox(toQString(titles[kind]), this);
        if (kind == 1)
            setResourceId(group, 1196);
        auto* inner = new QHBoxLayout(group);
        auto* boxes = new QVBoxLayout;
        const CardSchema& schema = schemaOf(kind);
        m_lists[kind] = new QListWidget(group);
        setResourceId(m_lists[kind], listIds[kind]);
        m_lists[kind]->setSelectionMode(QAbstractItemView::MultiSelection);
        // Each list gets its own filter, owned by the list.
        new SingleItemsOnly(m_lists[kind]);
        for (size_t g = 0; g < schema.groups.size(); ++g) {
            // Group g takes the id kGroupIds[kind][g], so a schema may have no more groups than
            // that kind has ids (six personal, five unit).
            QCheckBox* box = check(group, kGroupIds[kind][g], schema.groups[g].caption);
            boxes->addWidget(box);
            m_groups[kind].push_back(box);
            const int groupIndex = static_cast<int>(g);
            connect(box, &QCheckBox::clicked, this,
                    [this, kind, groupIndex](bool on) { selectGroup(kind, groupIndex, on); });
            // Each offered field becomes a row in group order. Its tag is kept under Qt::UserRole
            // for selectedTags.
            for (int field : cardrecord::offeredFields(schema, groupIndex)) {
                auto* item = new QListWidgetItem(toQString(schema.fields[field].caption));
                item->setData(Qt::UserRole, schema.fields[field].tag);
                m_lists[kind]->addItem(item);
            }
        }
        boxes->addStretch();
        inner->addLayout(boxes);
        inner->addWidget(m_lists[kind], 1);
        sides->addWidget(group);
    }
    layout->addLayout(sides, 1);
    m_info = infoBox(this, layout);
}

// Rows are matched by caption text, so every row whose caption equals an offered field's caption
// is switched, including rows added by another group.
void CCardExportSetCardFieldPage::selectGroup(int kind, int group, bool on) {
    const CardSchema& schema = schemaOf(kind);
    for (int field : cardrecord::offeredFields(schema, group)) {
        const QString name = toQString(schema.fields[field].caption);
        for (int row = 0; row < m_lists[kind]->count(); ++row)
            if (m_lists[kind]->item(row)->text() == name)
                m_lists[kind]->item(row)->setSelected(on);
    }
}

// An unchanged format keeps the user's selection when moving back and forth. A changed one clears
// both lists and enables only the sides the format allows: both for VMX, the sheet's card kind for
// TXT and CSV, none otherwise. On each enabled side the first group is checked and its fields
// selected.
void CCardExportSetCardFieldPage::initializePage() {
    const int format = m_sheet.selectCards.format;
    if (format == appliedFormat)
        return;
    appliedFormat = format;
    const int kind = m_sheet.cardKind;
    infoText = CCardExportSheet::formatInfo(format, kind);
    m_info->setPlainText(toQString(infoText));
    bool sideOn[2] = {false, false};
    if (format == kExportVMX)
        sideOn[0] = sideOn[1] = true;
    else if (format == kExportTXT || format == kExportCSV)
        sideOn[kind == 1 ? 1 : 0] = true;
    for (int k = 0; k < 2; ++k) {
        m_lists[k]->clearSelection();
        m_lists[k]->setEnabled(sideOn[k]);
        for (size_t g = 0; g < m_groups[k].size(); ++g) {
            m_groups[k][g]->setEnabled(sideOn[k]);
            m_groups[k][g]->setChecked(sideOn[k] && g == 0);
        }
        if (sideOn[k])
            selectGroup(k, 0, true);
    }
}

// Tags come in list row order, which is schema group order.
std::vector<int> CCardExportSetCardFieldPage::selectedTags(int kind) const {
    std::vector<int> tags;
    for (int row = 0; row < m_lists[kind]->count(); ++row)
        if (m_lists[kind]->item(row)->isSelected())
            tags.push_back(m_lists[kind]->item(row)->data(Qt::UserRole).toInt());
    return tags;
}

// VMX, TXT and CSV need at least one selected attribute. Other formats pass with empty lists.
// persTags and unitTags change only when the page is accepted.
bool CCardExportSetCardFieldPage::validatePage() {
    std::vector<int> pers = selectedTags(0);
    std::vector<int> unit = selectedTags(1);
    if ((appliedFormat == kExportVMX || appliedFormat == kExportTXT ||
         appliedFormat == kExportCSV) &&
        pers.empty() && unit.empty()) {
        refuse("请设置名片属性!", this);
        return false;
    }
    persTags = std::move(pers);
    unitTags = std::move(unit);
    return true;
}

// ---- step 3 ----

CCardExportSetFileFieldPage::CCardExportSetFileFieldPage(CCardExportSheet& sheet) : m_sheet(sheet) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString("第3步:设置文件属性及文件名:"));
    auto* layout = new QVBoxLayout(this);

    auto* nameGroup = new QGroupBox(toQString("导出文件名:"), this);
    setResourceId(nameGroup, 1197);
    auto* nameLayout = new QGridLayout(nameGroup);
    m_fileName = new QLineEdit(nameGroup);
    setResourceId(m_fileName, 1290);
    limitGbkBytes(m_fileName, 512);
    auto* browse = new QPushButton("...", nameGroup);
    setResourceId(browse, 1301);
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, [this] { onBrowse(); });
    nameLayout->addWidget(m_fileName, 0, 0);
    nameLayout->addWidget(browse, 0, 1);
    auto* note = new QLabel(
        toQString("(缺省文件夹为Velmoran所在文件夹。相对路径时使用缺省文件夹。)"), nameGroup);
    note->setWordWrap(true);
    nameLayout->addWidget(note, 1, 0, 1, 2);
    layout->addWidget(nameGroup);

    auto* grid = new QGridLayout;
    // Creates a titled group at the given grid cell and returns its inner layout for the check
    // boxes.
    auto group = [this](int id, const char* title, int row, int column, QGridLayout* into) {
        auto* box = new QGroupBox(toQString(title), this);
        setResourceId(box, id);
        into->addWidget(box, row, column);
        return new QVBoxLayout(box);
    };
    // m_checks ties each box to the int field that readControls and showValues copy.
    // m_checkFormats records the single format under which the box is enabled.
    auto addCheck = [this](QVBoxLayout* into, int id, const char* text, int* value, int format) {
        QCheckBox* box = check(this, id, text);
        into->addWidget(box);
        m_checks.push_back({box, value});
        m_checkFormats.push_back({box, format});
        return box;
    };

    QVBoxLayout* vmx = group(1196, "1.VMX格式,请选择:", 0, 0, grid);
    addCheck(vmx, 1288, "不设置保护密码", &noProtectionPassword, kExportVMX);
    vmx->addStretch();

    QVBoxLayout* txt = group(1204, "2.TXT格式,请选择：", 0, 1, grid);
    addCheck(txt, 1293, "首行为字段名称", &txtHeaderRow, kExportTXT);
    addCheck(txt, 1305, "增加序号列", &txtSequenceColumn, kExportTXT);
    m_separators = new QButtonGroup(this);
    const int sepIds[4] = {1294, 1295, 1296, 1297};
    // Button ids by choice: 31 comma, 32 tab, 33 space, 30 the typed character. validatePage maps
    // 30, 32 and 33, and treats any other id as a comma.
    const int sepChoices[4] = {31, 32, 33, 30};
    const char* sepTexts[4] = {"分割符=逗号", "分割符=制表符(0x09)", "分割符=空格(0x20)",
                               "分割符="};
    auto* custom = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(toQString(sepTexts[i]), this);
        setResourceId(radio, sepIds[i]);
        m_separators->addButton(radio, sepChoices[i]);
        if (i < 3)
            txt->addWidget(radio);
        else
            custom->addWidget(radio);
    }
    m_customSeparator = new QLineEdit(this);
    setResourceId(m_customSeparator, 1298);
    // The typed separator is at most one byte.
    limitGbkBytes(m_customSeparator, 1);
    m_customSeparator->setFixedWidth(40);
    custom->addWidget(m_customSeparator);
    custom->addStretch();
    txt->addLayout(custom);
    connect(m_separators, &QButtonGroup::idClicked, this, [this](int id) { onSeparator(id); });

    QVBoxLayout* vcf = group(1205, "3.vCard格式(VCF),请选择：", 1, 0, grid);
    // Bound to no field; it is enabled and checked only when the format is VCF.
    m_vcard30 = new QRadioButton("vCard 3.0", this);
    setResourceId(m_vcard30, 1289);
    vcf->addWidget(m_vcard30);
    addCheck(vcf, 1176, "多文件模式(1文件保存1名片)", &oneFilePerCard, kExportVCF);
    vcf->addStretch();

    QVBoxLayout* csv = group(1206, "4.CSV格式(Excel),请选择：", 1, 1, grid);
    addCheck(csv, 1291, "首行为字段名称", &csvHeaderRow, kExportCSV);
    addCheck(csv, 1304, "增加序号列", &csvSequenceColumn, kExportCSV);
    csv->addStretch();

    QVBoxLayout* xim = group(1198, "5.SIM/UIM格式(XIM),请选择:", 2, 0, grid);
    addCheck(xim, 1299, "首行为字段名称", &ximHeaderRow, kExportXIM);
    addCheck(xim, 1302, "增加序号列", &ximSequenceColumn, kExportXIM);

    QVBoxLayout* xmp = group(1199, "6.智能手机格式(XMP),请选择:", 2, 1, grid);
    addCheck(xmp, 1300, "首行为字段名称", &xmpHeaderRow, kExportXMP);
    addCheck(xmp, 1303, "增加序号列", &xmpSequenceColumn, kExportXMP);
    layout->addLayout(grid);
    layout->addStretch();
}

// When no separator radio is checked, as under formats other than TXT, separatorChoice keeps its
// earlier value.
void CCardExportSetFileFieldPage::readControls() {
    for (auto& [box, value] : m_checks)
        *value = box->isChecked() ? 1 : 0;
    // Every character typed keeps its form, so the path leads where it names.
    fileName = fromQString(m_fileName->text());
    customSeparatorText = fromQString(m_customSeparator->text());
    if (m_separators->checkedId() != -1)
        separatorChoice = m_separators->checkedId();
}

// Writes the fields back into the controls. The custom box is editable only for choice 30 under
// TXT. An exclusive QButtonGroup will not uncheck its checked button, so exclusivity is turned off
// while every radio is cleared.
void CCardExportSetFileFieldPage::showValues() {
    for (auto& [box, value] : m_checks)
        box->setChecked(*value != 0);
    m_fileName->setText(toQString(fileName));
    m_customSeparator->setText(toQString(customSeparatorText));
    m_customSeparator->setReadOnly(separatorChoice != 30 || appliedFormat != kExportTXT);
    if (appliedFormat == kExportTXT) {
        if (QAbstractButton* b = m_separators->button(separatorChoice))
            b->setChecked(true);
    } else {
        m_separators->setExclusive(false);
        for (QAbstractButton* b : m_separators->buttons())
            b->setChecked(false);
        m_separators->setExclusive(true);
    }
}

// The extension and filter are set on every entry, before the unchanged-format return, so browsing
// and validation always use the current format. A new format enables only its own boxes and clears
// every option. TXT, CSV, XIM and XMP then start with the header row and sequence column on; VMX
// and VCF start with all options off. The file name and separator choice carry over.
void CCardExportSetFileFieldPage::initializePage() {
    const int format = m_sheet.selectCards.format;
    static const char* const kExtensions[6] = {".VMX", ".TXT", ".VCF", ".CSV", ".XIM", ".XMP"};
    static const char* const kFilters[6] = {
        "Velmoran格式(*.VMX)|*.VMX||",      "TXT文本格式(*.TXT)|*.TXT||",
        "vCard国际标准格式(*.VCF)|*.VCF||", "Excel CSV格式(*.CSV)|*.CSV||",
        "SIM/UIM名片格式(*.XIM)|*.XIM||",   "智能手机名片格式(*.XMP)|*.XMP||",
    };
    defaultExtension = kExtensions[format];
    fileFilter = kFilters[format];
    if (format == appliedFormat)
        return;
    appliedFormat = format;
    for (auto& [box, f] : m_checkFormats)
        box->setEnabled(f == format);
    for (auto& [box, value] : m_checks)
        *value = 0;
    switch (format) {
    case kExportTXT: txtHeaderRow = txtSequenceColumn = 1; break;
    case kExportCSV: csvHeaderRow = csvSequenceColumn = 1; break;
    case kExportXIM: ximHeaderRow = ximSequenceColumn = 1; break;
    case kExportXMP: xmpHeaderRow = xmpSequenceColumn = 1; break;
    default: break;
    }
    for (QAbstractButton* b : m_separators->buttons())
        b->setEnabled(format == kExportTXT);
    m_vcard30->setEnabled(format == kExportVCF);
    m_vcard30->setChecked(format == kExportVCF);
    customSeparatorText.clear();
    showValues();
}

// Reads the controls first so that showValues does not overwrite text the user typed in the name
// box. Changing the choice empties the custom separator.
void CCardExportSetFileFieldPage::onSeparator(int choice) {
    readControls();
    separatorChoice = choice;
    customSeparatorText.clear();
    showValues();
}

// Reads the controls first for the same reason. A cancelled dialog leaves every value as it was.
void CCardExportSetFileFieldPage::onBrowse() {
    readControls();
    if (!m_sheet.browseSaveFile)
        return;
    if (std::optional<std::filesystem::path> chosen =
            m_sheet.browseSaveFile(defaultExtension, fileFilter)) {
        browsedFile = std::move(chosen);
        fileName = exactPathText(*browsedFile);
        showValues();
    }
}

// Reads the controls again, since typed text has not reached the fields until now.
bool CCardExportSetFileFieldPage::validatePage() {
    readControls();
    fileName = gbk::trim(fileName);
    if (fileName.empty()) {
        refuse("请设置文件名!", this);
        return false;
    }
    if (appliedFormat == kExportTXT) {
        switch (separatorChoice) {
        case 30: {
            const std::string custom = gbk::trim(customSeparatorText);
            // What the import takes: a lead byte would pair with the next
            // cell's first byte, and a pasted control byte is no separator
            // it reads. The euro sign (0x80) is a character of its own.
            if (custom.empty() || !isValidImportSeparator(custom.substr(0, 1))) {
                refuse("请输入分隔符(不能为空格)!", this);
                return false;
            }
            // A separator the import accepts may still clash with the export's escapes, so it is
            // refused separately.
            if (textexport::separatorClashesWithEscapes(custom[0])) {
                refuse(textexport::kEscapeSeparatorRefusal, this);
                return false;
            }
            // Only the first byte of the trimmed text is used.
            separatorChar = custom[0];
            break;
        }
        case 32: separatorChar = '\t'; break;
        case 33: separatorChar = ' '; break;
        default: separatorChar = ','; break;
        }
    }
    // The name box's text names the file; a browsed file whose bytes are no
    // UTF-8 (and so show as "?") is written under its own bytes.
    const bool browsed = browsedFile && fileName == exactPathText(*browsedFile);
    const std::filesystem::path file =
        browsed ? *browsedFile : exportPathOf(fileName, m_sheet.dataFolder());
    // A browsed path keeps its own bytes and gets only the part that completeExportName appends.
    // With extension ".VMX", a browsed "a" gains ".VMX", while "a.vmx" gains nothing.
    m_sheet.exportFile =
        browsed ? std::filesystem::path(
                      browsedFile->native() +
                      completeExportName(fileName, defaultExtension).substr(fileName.size()))
                : exportFileOf(fileName, m_sheet.dataFolder(), defaultExtension);
    // The display text used in the overwrite question.
    m_sheet.exportPath = exactPathText(m_sheet.exportFile);
    // A typed name of a file that exists is overwritten only when the user
    // says so (the browse dialog asked already). One file per card writes
    // beside the name, never to it.
    const bool perCard = appliedFormat == kExportVCF && oneFilePerCard;
    // The question is skipped only for a browsed file written under the very name the dialog
    // confirmed. A browsed "a" written as "a.VMX" is still asked about.
    if (!perCard && (!browsed || m_sheet.exportFile != file)) {
        // If the existence check fails, the file is treated as absent and no question is asked.
        std::error_code ec;
        if (std::filesystem::exists(m_sheet.exportFile, ec)) {
            const int answer = showMessageBox(
                gbk::format("文件[%s]已经存在, 要覆盖该文件吗? (Y/N)", m_sheet.exportPath.c_str()),
                "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdNo, this);
            if (answer != msgbox::IdYes)
                return false;
        }
    }
    return true;
}
