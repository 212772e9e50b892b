#include "edit/EditOtherDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/AppPaths.h"
#include "data/DataHelpers.h"
#include "data/PersCard.h"
#include "data/RecordFields.h"
#include "data/UnitCard.h"
#include "edit/EditCommon.h"
#include "edit/EditResource.h"
#include "edit/InputInfoDlg.h"
#include "edit/NamecardControls.h"
#include "lists/ReportListCtrl.h"
#include "panes/AttachmentOpen.h"
#include "panes/PanePaths.h"
#include "platform/FileNames.h"
#include "platform/PrivateFiles.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fs = std::filesystem;

namespace {

const OtherPageKind kPersOther = {IDD_PERS_OTHER,
                                  PF_ATTACHMENTS,
                                  PF_NOTES,
                                  CPersEditOtherDlg::kListId,
                                  CPersEditOtherDlg::kNotesId,
                                  {CPersEditOtherDlg::kAddId, CPersEditOtherDlg::kDeleteId,
                                   CPersEditOtherDlg::kModifyId, CPersEditOtherDlg::kOpenId},
                                  189,
                                  true,
                                  true,
                                  "附件文件(50个)"};
const OtherPageKind kUnitOther = {IDD_UNIT_OTHER,
                                  UF_ATTACHMENTS,
                                  UF_NOTES,
                                  CUnitEditOtherDlg::kListId,
                                  CUnitEditOtherDlg::kNotesId,
                                  {CUnitEditOtherDlg::kAddId, CUnitEditOtherDlg::kDeleteId,
                                   CUnitEditOtherDlg::kModifyId, CUnitEditOtherDlg::kOpenId},
                                  175,
                                  false,
                                  false,
                                  "附件文件(50个):"};

constexpr int kMaxNotes = 5120;
constexpr int64_t kInside = 0, kOutside = 1;
// Item data of a file chosen in this sheet: kOutside plus this step times
// its place among the chosen files, counted from 1.
constexpr int64_t kChosenStep = 2;

} // namespace

CEditOtherPage::CEditOtherPage(const OtherPageKind& kind, const EditContext& context,
                               QWidget* parent)
    : CEditPage("附件备注", kind.dialogId, {kind.attachmentsField, kind.notesField}, parent),
      m_kind(kind), m_context(context) {
    m_listFiles = new CReportListCtrl(this);
    setResourceId(m_listFiles, kind.listId);
    m_listFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listFiles->EnableColumnDrag(false).EnableHeaderMenu(false);
    CGfxColumnManager& columns = m_listFiles->CreateColumnManager();
    columns.AddColumn(kColHidden, "", std::nullopt, 0, 0, 0x180);
    columns.AddColumn(kColDescription, "说明", std::nullopt, 0, kind.descriptionWidth, 0x20);
    columns.AddColumn(kColFile, "文件", std::nullopt, 0, 245, 0x20);
    columns.AddColumn(kColDate, "日期", std::nullopt, 0, 84, 0x20);
    std::vector<int> order = {kColHidden, kColDescription, kColFile, kColDate};
    if (kind.filler) {
        columns.AddColumn(kColFiller, "", std::nullopt, 0, 70, 0x20);
        order.push_back(kColFiller);
    }
    columns.SetColumnOrder(order);
    m_listFiles->ApplyColumns();
    m_listFiles->ModifyGfxStyle(0, 0x211F);
    m_listFiles->setToolTip(toQString("附件文件明细(最多支持50个)"));

    m_notes = namecard::textEdit(this, kind.notesId, kMaxNotes);
    m_notes->setToolTip(toQString("备注"));
    // The note fills its group: it holds up to five thousand characters.
    m_notes->setMaximumHeight(QWIDGETSIZE_MAX);

    const namecard::ListButton listButtons[4] = {
        {kind.buttonIds[0], "+", "新增附件文件(最多支持50个)"},
        {kind.buttonIds[1], "-", "删除当前选中的附件文件"},
        {kind.buttonIds[2], "改", "修改当前选中的附件文件"},
        {kind.buttonIds[3], ">", "打开当前选中的附件文件"}};
    QVBoxLayout* buttons = namecard::buttonColumn(this, listButtons, m_buttons);

    auto* files = new QGroupBox(toQString(kind.attachmentGroup), this);
    auto* filesRow = new QHBoxLayout(files);
    filesRow->addWidget(m_listFiles, 1);
    filesRow->addLayout(buttons);
    auto* notes = new QGroupBox(toQString("备注(5000字符)"), this);
    auto* notesLayout = new QVBoxLayout(notes);
    notesLayout->addWidget(m_notes);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files, 1);
    layout->addWidget(notes, 1);

    connect(m_buttons[0], &QPushButton::clicked, this, &CEditOtherPage::OnAddAttachment);
    connect(m_buttons[1], &QPushButton::clicked, this, &CEditOtherPage::OnDeleteAttachment);
    connect(m_buttons[2], &QPushButton::clicked, this, &CEditOtherPage::OnModifyAttachment);
    connect(m_buttons[3], &QPushButton::clicked, this, &CEditOtherPage::OnOpenAttachment);
    // A double click below the rows too: the press there has cleared the
    // selection, so the user is asked to select an attachment.
    connect(m_listFiles, &CGfxListCtrl::itemDoubleClicked, this, &CEditOtherPage::OnDblClkFileList);
}

void CEditOtherPage::OnModeSet() {
    const bool edit = isEditMode();
    for (size_t i = 0; i < 3; ++i)
        m_buttons[i]->setEnabled(edit);
    m_notes->setReadOnly(!edit);
}

void CEditOtherPage::appendRow(const std::string& description, const std::string& file,
                               const std::string& date) {
    // The folder rule: a text naming the attachment folder itself shows the
    // bare name; any other path is outside and keeps its full text.
    std::string shown = file;
    int64_t where = kInside;
    const size_t cut = panepaths::lastSeparator(file);
    if (cut != std::string::npos) {
        if (panepaths::sameFolder(std::string_view(file).substr(0, cut),
                                  m_context.attachmentFolder))
            shown = file.substr(cut + 1);
        else
            where = kOutside;
    }
    if (!shown.empty())
        insertRow(description, shown, date, where);
}

void CEditOtherPage::insertRow(const std::string& description, const std::string& shown,
                               const std::string& date, int64_t itemData) {
    const int row = m_listFiles->InsertRow(m_listFiles->GetRowCount(), itemData);
    m_listFiles->SetItemText(row, kColDescription, description);
    m_listFiles->SetItemText(row, kColFile, shown);
    m_listFiles->SetItemText(row, kColDate, date);
}

bool CEditOtherPage::isOutside(int row) const {
    return (m_listFiles->GetItemData(row) & kOutside) != 0;
}

const fs::path* CEditOtherPage::chosenPath(int row) const {
    const int64_t at = m_listFiles->GetItemData(row) / kChosenStep - 1;
    return at >= 0 && at < static_cast<int64_t>(m_chosen.size())
               ? &m_chosen[static_cast<size_t>(at)]
               : nullptr;
}

void CEditOtherPage::OnInitPage() {
    // A text without the list's mark is an older store's free text, which the
    // list splits at every blank and line break. Written back as a list with
    // each word repeated as its description, it loses its lines and doubles,
    // and a long one no longer fits a store record, so the save cuts the
    // card: such a text stays as it is until the user changes the list, and
    // its words are then stored once.
    const std::string& stored = field(m_kind.attachmentsField);
    m_plainStored = !stored.empty() && !stored.starts_with("~$}");
    for (const AttachmentItem& a : parseAttachments(field(m_kind.attachmentsField))) {
        const std::string& description =
            a.description.empty() && m_kind.emptyDescriptionFile ? a.file : a.description;
        appendRow(description, a.file, a.date);
    }
    setTextOf(m_notes, field(m_kind.notesField));
}

void CEditOtherPage::tell(const std::string& text, bool warning) {
    showMessageBox(text, "提示", warning ? msgbox::Icon::Warning : msgbox::Icon::None,
                   msgbox::Buttons::Ok, 0, this);
}

void CEditOtherPage::OnAddAttachment() {
    if (!isEditMode())
        return;
    if (m_listFiles->GetRowCount() >= kMaxAttachments) {
        tell("本版本只允许50个附件文件,请先删除无用的附件文件后再增加.");
        return;
    }
    const std::unique_ptr<QFileDialog> dialog = attachmentFileDialog(window());
    if (filedialogs::exec(*dialog, "ATTACHMENT") != QDialog::Accepted ||
        dialog->selectedFiles().isEmpty())
        return;
    addAttachmentFile(fs::path(dialog->selectedFiles().front().toStdU16String()));
}

std::unique_ptr<QFileDialog> CEditOtherPage::attachmentFileDialog(QWidget* parent) {
    std::unique_ptr<QFileDialog> dialog = std::make_unique<CFileDialog>(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ReadOnly, true);
    // A typed name need not exist: the copy at the confirmation says so.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The list shows each filter's own name; the patterns after it are Qt's.
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    dialog->setNameFilters(
        {toQString("文本文件(*.txt,*.doc,*.ppt,*.xle,*.htm,*.html,*.mht,*.pdf,*.rtf) "
                   "(*.txt *.doc *.ppt *.xle *.htm *.html *.mht *.pdf *.rtf)"),
         toQString("照片文件(*.jpg,*.bmp;*.gif;*.ico) (*.jpg *.bmp *.gif *.ico)"),
         QStringLiteral("All Files (*.*) (*)")});
    // No default extension: Qt would add it to every chosen name without a
    // dot ("README" became "README.*.*", not found), and refuse the file.
    dialog->selectFile(QStringLiteral("*.*"));
    // The page copies the file and never writes to it either way.
    filedialogs::addReadOnlyBox(*dialog);
    return dialog;
}

bool CEditOtherPage::addAttachmentFile(const fs::path& file) {
    if (m_listFiles->GetRowCount() >= kMaxAttachments)
        return false;
    CInputInfoDlg input("请输入:", this);
    input.m_strLabel = "附件文件说明";
    input.m_nMode = 0;
    if (input.DoModal() != QDialog::Accepted)
        return false;
    const std::string description = gbk::trim(input.m_strValue);
    const std::string date = getDateText(0);
    // A file of the attachment folder is kept by its name (a character GBK
    // has no pair for in its four-byte form), unless the text cannot lead
    // back to it (bytes that are no UTF-8): then it is copied like one from
    // elsewhere, under a name that can. Any other file is copied from its
    // real path, which its GBK text may not lead back to.
    const std::string name = panepaths::exactPathText(file.filename());
    if (panepaths::sameFolderPath(file.parent_path(), m_context.attachmentFolder) &&
        panepaths::pathFromGbk(name) == file.filename() && panepaths::isPlainName(name)) {
        insertRow(description, name, date, kInside);
    } else {
        // The row names the file exactly (a character GBK lacks in its
        // four-byte form), and opens it by its own path.
        m_chosen.push_back(file);
        insertRow(description, panepaths::exactPathText(file), date,
                  kOutside + kChosenStep * static_cast<int64_t>(m_chosen.size()));
    }
    return true;
}

void CEditOtherPage::OnDeleteAttachment() {
    if (!isEditMode())
        return;
    const int row = m_listFiles->FirstSelectedRow();
    if (row < 0) {
        tell("请选中需要删除的附件文件.");
        return;
    }
    const std::string question =
        "你确信要删除附件文件吗(Y/N)?\n[说明:" + m_listFiles->GetItemText(row, kColDescription) +
        "]\n[文件:" + m_listFiles->GetItemText(row, kColFile) +
        "]\n[日期:" + m_listFiles->GetItemText(row, kColDate) + "]";
    if (showMessageBox(question, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                       msgbox::IdNo, this) == msgbox::IdYes)
        m_listFiles->DeleteRow(row);
}

void CEditOtherPage::OnModifyAttachment() {
    if (!isEditMode())
        return;
    const int row = m_listFiles->FirstSelectedRow();
    if (row < 0) {
        tell("请选中附件文件记录.");
        return;
    }
    CInputInfoDlg input("请修改:", this);
    input.m_strLabel = "附件文件说明";
    input.m_nMode = 0;
    input.m_strValue = m_listFiles->GetItemText(row, kColDescription);
    if (input.DoModal() != QDialog::Accepted)
        return;
    m_listFiles->SetItemText(row, kColDescription, gbk::trim(input.m_strValue));
}

void CEditOtherPage::OnOpenAttachment() {
    const int row = m_listFiles->FirstSelectedRow();
    if (row < 0) {
        tell("请选中附件文件记录.");
        return;
    }
    // A file the card brought (an import's too) outside the folders opens
    // when the user agrees; one chosen here with "+" is the user's own, and
    // opens by its own path whatever its name holds.
    if (const fs::path* chosen = chosenPath(row))
        panepaths::openAttachmentFile(m_context.attachmentFolder, m_context.photoFolder, *chosen,
                                      this);
    else
        panepaths::openAttachment(m_context.attachmentFolder, m_context.photoFolder,
                                  m_listFiles->GetItemText(row, kColFile), isOutside(row), this);
}

void CEditOtherPage::OnDblClkFileList() {
    if (isEditMode())
        OnModifyAttachment();
    else
        OnOpenAttachment();
}

std::optional<std::string> CEditOtherPage::copyIntoFolder(const std::string& file,
                                                          const fs::path* real) {
    // A path whose exact text does not lead back to it (bytes that are no
    // UTF-8) cannot be stored.
    const bool keepable = !real || panepaths::pathFromGbk(panepaths::exactPathText(*real)) == *real;
    // The copy's name comes from the card's text or the file's own name, any
    // bytes: it is made a plain name, read as the file system reads it.
    std::string name;
    if (real) {
        name = filenames::plainNameFromGbk(panepaths::gbkSafeName(*real));
    } else {
        const size_t cut = panepaths::lastSeparator(file);
        if (cut == std::string::npos)
            return file;
        // A full path of this system ends in its file's own name, "\" and all.
        name = filenames::plainNameFromGbk(
            file.starts_with('/') ? panepaths::gbkFromPath(panepaths::pathFromGbk(file).filename())
                                  : file.substr(cut + 1));
    }
    const fs::path folder = m_context.attachmentFolder;
    std::error_code ec;
    if (!folder.empty())
        privatefiles::makeFolder(folder, ec);
    // A link in the folder counts as taken, so a copy never writes through it.
    // So does the name of a temporary file of the program's own writes, which
    // a start would sweep away when the folder is the data folder itself.
    const auto taken = [&](const std::string& candidate) {
        std::error_code e;
        const fs::path path = folder / panepaths::pathFromGbk(candidate);
        return isOwnWriteTemporary(path.filename().string()) ||
               fs::symlink_status(path, e).type() != fs::file_type::not_found;
    };
    const bool named = !folder.empty() && panepaths::isPlainName(name);
    std::string stored = named ? attachmentCopyName(name, getDateText(4), taken) : "";
    if (!stored.empty() &&
        (!panepaths::isPlainName(stored) ||
         isOwnWriteTemporary(panepaths::pathFromGbk(stored).filename().string())))
        stored.clear();
    const fs::path source = real ? *real : panepaths::pathFromGbk(file);
    const fs::path target = folder / panepaths::pathFromGbk(stored.empty() ? name : stored);
    // Only a regular file is copied (a pipe or a device would block or never
    // end), as a new file for the owner alone whatever the source's mode.
    const bool copied = !stored.empty() && source.is_absolute() &&
                        privatefiles::copyFile(source, target, nullptr, nullptr, copyProgressSeen);
    if (copied)
        return stored;
    // Without an attachment folder there is nowhere to copy to: the path stays.
    if (folder.empty() && keepable)
        return file;
    std::string text = gbk::format("将当前附件文件[%s]复制到缺省目录[%s]时出错,请核对后再操作!",
                                   file.c_str(), panepaths::gbkFromPath(target).c_str());
    // Every other failure keeps the full path for the next try; this one
    // drops the attachment, which the user must hear of.
    if (!keepable)
        text += "\n该文件的路径中有无法保存的字符,本附件没有保存.";
    tell(text, true);
    if (!keepable)
        return std::nullopt;
    return file;
}

void CEditOtherPage::StoreControls() {
    std::vector<AttachmentItem> items;
    for (int row = 0; row < m_listFiles->GetRowCount(); ++row) {
        AttachmentItem a{m_listFiles->GetItemText(row, kColFile),
                         m_listFiles->GetItemText(row, kColDescription),
                         m_listFiles->GetItemText(row, kColDate)};
        if (a.file.empty())
            continue;
        if (isOutside(row)) {
            std::optional<std::string> stored = copyIntoFolder(a.file, chosenPath(row));
            if (!stored)
                continue;
            a.file = std::move(*stored);
            if (panepaths::lastSeparator(a.file) == std::string::npos) {
                m_listFiles->SetItemText(row, kColFile, a.file);
                m_listFiles->SetItemData(row, kInside);
            }
        }
        // An older store's plain text is a list of words, not of files: its
        // words are not written twice (see OnInitPage).
        if (m_plainStored && a.description == a.file)
            a.description.clear();
        items.push_back(std::move(a));
    }
    std::string& stored = field(m_kind.attachmentsField);
    std::string joined = joinAttachments(items);
    if (!m_plainStored || joined != joinAttachments(parseAttachments(stored)))
        stored = std::move(joined);
    field(m_kind.notesField) = textOf(m_notes);
}

CPersEditOtherDlg::CPersEditOtherDlg(const EditContext& context, QWidget* parent)
    : CEditOtherPage(kPersOther, context, parent) {
}

CUnitEditOtherDlg::CUnitEditOtherDlg(const EditContext& context, QWidget* parent)
    : CEditOtherPage(kUnitOther, context, parent) {
}
