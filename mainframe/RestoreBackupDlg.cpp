/*
 * Lists every entry of the backup folder newest first and, for the selected row, restores, views
 * or deletes a backup. Restore and view share one path. chooseBackup checks the row and reads the
 * file's header again. keyFor fills the header's session key, either from the open store's header
 * or from a password the user types. readBackup then reads the records into fresh collections
 * while driving the context's progress callbacks. Each row carries an index into m_paths as its
 * item data, so pathOf finds the real path whatever name the row shows. The cards in memory are
 * replaced only after a read with no error code and no unreadable record.
 */
#include "mainframe/RestoreBackupDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/StoreKeys.h"
#include "edit/CardImportSheet.h"
#include "edit/FilePasswordDlg.h"
#include "lists/GfxListCtrl.h"
#include "mainframe/ShellDialogsResource.h"
#include "platform/GbkPath.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace fs = std::filesystem;
using gbk::format;

// The backup a row names: its real path and the header read from it when it was chosen, whose
// session key keyFor then fills in.
struct CRestoreBackupDlg::Chosen {
    fs::path path;
    CCardFileHeader header;
};

namespace {

void plainBox(const std::string& text, QWidget* parent) {
    showMessageBox(text, "Velmoran", msgbox::Icon::None, msgbox::Buttons::Ok, 0, parent);
}

// Gives the entry's modification time as local, zero-padded "year-month-day hour:minute" text, or
// empty text when the time cannot be read. The fixed width lets plain string comparison order the
// times, which the newest-first insertion in fill relies on.
std::string timeText(const fs::path& path) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    if (ec)
        return {};
    // The file clock is converted to the system clock first, because only system_clock offers
    // to_time_t.
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(written)));
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    // The formatted text has 16 characters, so the 32-byte buffer always holds it with its
    // terminator.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

std::string nativeName(const fs::path& path) {
    return gbkFromPath(path.filename());
}

// Over the dialog: a box of no window can fall behind it on Linux.
void tellReadFailure(int code, QWidget* parent) {
    showMessageBox(format("读取文件备份文件readFileData失败,错误代码=[%d]!", code), "错误提示",
                   msgbox::Icon::Critical, msgbox::Buttons::Ok, 0, parent);
}

// Enough records to tell a wrong key, which fails nearly all of them, from
// a record damaged here and there.
constexpr int kKeyProbeRecords = 32;

// Whether the header's session key opens the backup's records. The header
// holds no test of the key, so its first records are read with it. A read
// that fails otherwise is left to the read that follows to tell.
bool keyOpens(const fs::path& path, CCardFileHeader header) {
    // Only the first records are tried: a backup of 500 records reads 32, and one of 10 reads all
    // 10. The header is a copy, so the caller's count is unchanged.
    header.recordCount = std::min(header.recordCount, kKeyProbeRecords);
    CPersCardList pers;
    CUnitCardList unit;
    const CardStoreReadResult read = readFileData(pers, unit, path, header);
    return !read.ok() || !read.report.looksLikeWrongKey(read.value);
}

} // namespace

// Builds the dialog: a group box with the read-only folder field above the backup list, and four
// buttons below it. The context is moved into m_ctx before anything reads it, and the list is
// filled last, once every control exists.
CRestoreBackupDlg::CRestoreBackupDlg(RestoreContext context, QWidget* parent)
    : QDialog(parent), m_ctx(std::move(context)) {
    setResourceId(this, IDD_RESTORE_BACKUP);
    setWindowTitle(toQString("恢复所有个人/单位名片:"));

    auto* frame = new QGroupBox(toQString("备份文件清单：30+10智能备份记录"), this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(toQString("备份位置:"), frame));
    auto* folder = new QLineEdit(frame);
    setResourceId(folder, IDC_RB_FOLDER);
    folder->setReadOnly(true);
    folderRow->addWidget(folder, 1);

    m_list = new CGfxListCtrl(frame);
    setResourceId(m_list, IDC_RB_LIST);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->EnableHeaderMenu(false);
    CGfxColumnManager& columns = m_list->CreateColumnManager();
    columns.AddColumn(0, "", std::nullopt, 0, 0, 0x180);
    columns.AddColumn(1, "备份时间", std::nullopt, 0, 112, 0x20);
    columns.AddColumn(2, "名片数目", std::nullopt, 0, 84, 0x20);
    columns.AddColumn(3, "文件名", std::nullopt, 0, 140, 0x20);
    columns.AddColumn(4, "文件长度", std::nullopt, 0, 84, 0x20);
    columns.AddColumn(5, "状态", std::nullopt, 0, 140, 0x20);
    // The columns keep their ids' order, so the Column enum's values 1 to 5 name the texts fill
    // sets; column 0 has no title.
    const int order[] = {0, 1, 2, 3, 4, 5};
    columns.SetColumnOrder(order);
    m_list->InitControl();
    m_list->ModifyGfxStyle(0, 0x211F);
    m_list->ApplyColumns();

    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(folderRow);
    frameLayout->addWidget(m_list, 1);

    // Each button gets a resource id as well as its text, so it can be found by that id.
    auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(toQString(text), this);
        setResourceId(b, id);
        return b;
    };
    QPushButton* view = button(IDC_RB_VIEW, "查看名片");
    QPushButton* remove = button(IDC_RB_DELETE, "删除备份");
    QPushButton* restore = button(IDOK, "开始恢复");
    QPushButton* close = button(IDCANCEL, "退  出");
    // Enter starts a restore.
    restore->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {view, remove, restore, close})
        buttons->addWidget(b);
    buttons->addStretch();
    connect(view, &QPushButton::clicked, this, &CRestoreBackupDlg::OnView);
    connect(remove, &QPushButton::clicked, this, &CRestoreBackupDlg::OnDelete);
    connect(restore, &QPushButton::clicked, this, &CRestoreBackupDlg::OnRestore);
    // Closing only rejects the dialog; the cards in memory stay as they are.
    connect(close, &QPushButton::clicked, this, &CRestoreBackupDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    resize(660, 420);

    // The folder is shown as GBK text, the form every other text of the dialog uses.
    m_strFolder = gbkFromPath(m_ctx.backupFolder);
    folder->setText(toQString(m_strFolder));
    // The list reflects the folder as it was when the dialog opened; afterwards only a delete
    // changes the rows.
    fill();
}

// Adds one row per directory entry. Iteration stops at the first error, so a folder that cannot be
// opened leaves the list empty. Per-entry failures such as an unreadable size or time only blank
// or zero that row's texts.
void CRestoreBackupDlg::fill() {
    std::error_code ec;
    for (fs::directory_iterator it(m_ctx.backupFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path path = it->path();
        const std::string time = timeText(path);
        std::error_code sizeEc;
        const bool regular = it->is_regular_file(sizeEc);
        const auto size = regular ? it->file_size(sizeEc) : 0;
        // A folder, FIFO or device lying in the folder is listed, never
        // opened: its header cannot be read.
        CCardFileHeader header;
        // An entry whose header does not read shows a count of 0 and the format-error state, and
        // chooseBackup refuses a row with that count.
        const bool valid = regular && readFileHeader(header, path).ok();
        // Newest first: before the first row of the same minute or older.
        int at = m_list->GetRowCount();
        // The first row whose time is equal or older, or empty, takes the new entry's place. Given
        // times T3 > T2 > T1, a new T2 entry lands before the existing T2 row. A new entry with an
        // empty time goes before the first empty-time row or at the end, so entries without a time
        // gather at the bottom.
        for (int row = 0; row < m_list->GetRowCount(); ++row) {
            const std::string other = gbk::trim(m_list->GetItemText(row, Time));
            if (other.empty() || other <= time) {
                at = row;
                break;
            }
        }
        // The row keeps the entry's real path: its shown name is GBK, which
        // cannot hold every name a file may have.
        const int row = m_list->InsertRow(at, static_cast<int64_t>(m_paths.size()));
        m_paths.push_back(path);
        m_list->SetItemText(row, Time, time);
        m_list->SetItemText(row, Count,
                            valid ? format("%ld", static_cast<long>(header.recordCount))
                                  : std::string("0"));
        m_list->SetItemText(row, FileName, nativeName(path));
        m_list->SetItemText(row, Length, format("%ld", static_cast<long>(size)));
        m_list->SetItemText(row, State, valid ? "有效" : "格式错误");
    }
}

// Returns an empty path when the row's data is not an index into m_paths.
fs::path CRestoreBackupDlg::pathOf(int row) const {
    const int64_t at = m_list->GetItemData(row);
    return at >= 0 && at < static_cast<int64_t>(m_paths.size()) ? m_paths[static_cast<size_t>(at)]
                                                                : fs::path();
}

// Refuses, with a box, when no row is selected, when the row's count text parses to 0 or less, or
// when the header cannot be read now. The header is read afresh rather than kept from fill, so a
// file changed or removed since the listing is caught here.
std::optional<CRestoreBackupDlg::Chosen> CRestoreBackupDlg::chooseBackup() {
    const int row = m_list->FirstSelectedRow();
    if (row < 0) {
        plainBox("请选择备份文件!", this);
        return std::nullopt;
    }
    if (std::atoi(m_list->GetItemText(row, Count).c_str()) <= 0) {
        plainBox("您选择的备份文件无效(格式错误或名片记录为0),请重新选择!", this);
        return std::nullopt;
    }
    Chosen chosen;
    chosen.path = pathOf(row);
    if (!readFileHeader(chosen.header, chosen.path).ok()) {
        plainBox("读取备份文件时出错,请确认该文件没有被其它软件打开!", this);
        return std::nullopt;
    }
    return chosen;
}

// Returns true with chosen.header.sessionKey set, or false after three failed prompts. The open
// store's key is tried only when the password tags match, and it is kept only if keyOpens accepts
// it; otherwise the user is asked.
bool CRestoreBackupDlg::keyFor(Chosen& chosen) {
    // The same password may give the backup another key: a short one takes
    // in the user tag too, and the user name may have changed since. Such a
    // backup is opened by its password, as one of another store.
    if (m_ctx.header && chosen.header.passwordTag == m_ctx.header->passwordTag) {
        chosen.header.sessionKey = m_ctx.header->sessionKey;
        if (keyOpens(chosen.path, chosen.header))
            return true;
    }
    auto box = [this](const char* text) {
        showMessageBox(text, "提示", msgbox::Icon::None, msgbox::Buttons::Ok, 0, this);
    };
    // Each of the three attempts ends in a cancel, a wrong tag or success, and a cancelled prompt
    // uses up an attempt just as a wrong password does.
    for (int attempt = 0; attempt < 3; ++attempt) {
        CFilePasswordDlg dlg("请输入文件保护密码:", this);
        dlg.m_strNote = std::string("  文件保护密码用于对文件进行读取保护.\r\n") +
                        "  当打开该文件时,必须输入正确的文件保护密码,否则不允许打开.";
        if (dlg.DoModal() != QDialog::Accepted) {
            box("文件受密码保护,必须输入密码!");
            continue;
        }
        const std::string& pw = dlg.m_strPassword;
        std::array<char, 4> tag{};
        // The typed password must give the backup's 4-byte tag before any key is made from it, so
        // a wrong password never reaches the read.
        makePasswordTag(tag.data(), pw.data(), static_cast<int>(pw.size()));
        if (tag != chosen.header.passwordTag) {
            box("[文件保护密码]不正确,请重新输入...");
            continue;
        }
        // Headers of major version 1 or lower derive the key from the password alone; later ones
        // also mix in the header's user tag.
        if (chosen.header.majorVersion <= 1)
            makeSessionKey(chosen.header.sessionKey.data(), pw.data(), static_cast<int>(pw.size()),
                           nullptr, 0);
        else
            makeSessionKey(chosen.header.sessionKey.data(), pw.data(), static_cast<int>(pw.size()),
                           chosen.header.userTag.data(),
                           static_cast<int>(chosen.header.userTag.size()));
        return true;
    }
    box("文件保护密码输入次数过多,不允许打开该备份文件.");
    return false;
}

// The progress range is the header's record count and is stepped once per record read. endProgress
// runs after the read returns, whether or not it succeeded. The result is the read's value on
// success, otherwise read.number(), which callers test for a negative code. The unreadable count
// is written only when a pointer is given.
int CRestoreBackupDlg::readBackup(const Chosen& chosen, CPersCardList& pers, CUnitCardList& unit,
                                  int* unreadable) {
    if (m_ctx.beginProgress)
        m_ctx.beginProgress("[Velmoran]-正在读取名片文件...", chosen.header.recordCount);
    const CardStoreReadResult read = readFileData(pers, unit, chosen.path, chosen.header, [this] {
        if (m_ctx.stepProgress)
            m_ctx.stepProgress();
    });
    if (m_ctx.endProgress)
        m_ctx.endProgress();
    if (unreadable)
        *unreadable = read.report.unreadable();
    return read.ok() ? read.value : read.number();
}

// The order matters: pick a row, get its key, confirm, read the whole backup aside, and only then
// replace the store. A cancel or failure at any step leaves the cards in memory untouched.
void CRestoreBackupDlg::OnRestore() {
    std::optional<Chosen> chosen = chooseBackup();
    if (!chosen || !keyFor(*chosen))
        return;
    if (showMessageBox(
            "本操作存在风险,将覆盖当前所有的个人/单位名片,且不能恢复,请确认要继续吗?(Y/N)",
            "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdYes,
            this) != msgbox::IdYes)
        return;
    // Read aside first: the cards in memory are replaced only by a backup
    // that was read whole.
    CPersCardList pers;
    CUnitCardList unit;
    int unreadable = 0;
    const int rc = readBackup(*chosen, pers, unit, &unreadable);
    if (rc < 0) {
        tellReadFailure(rc, this);
        return;
    }
    // A read that succeeds can still have skipped damaged records, and restoring then would lose
    // cards, so any unreadable record stops the restore.
    if (unreadable > 0) {
        showMessageBox(format("备份文件中有%d条名片记录无法读取(文件损坏或密码不符),"
                              "当前名片没有被覆盖!",
                              unreadable),
                       "错误提示", msgbox::Icon::Critical, msgbox::Buttons::Ok, 0, this);
        return;
    }
    // Both stores have their own card reset and all cards removed before the backup's cards are
    // added, and each own card is set last from the backup's own card.
    m_ctx.pers->ResetOwnCard();
    m_ctx.pers->RemoveAll();
    m_ctx.unit->ResetOwnCard();
    m_ctx.unit->RemoveAll();
    for (int i = 0; i < pers.GetCount(); ++i)
        m_ctx.pers->Add(*pers.GetAt(i));
    for (int i = 0; i < unit.GetCount(); ++i)
        m_ctx.unit->Add(*unit.GetAt(i));
    m_ctx.pers->SetOwnCard(*pers.GetOwnCard());
    m_ctx.unit->SetOwnCard(*unit.GetOwnCard());
    // The screen lists are emptied, since they showed the replaced cards, and the dialog closes as
    // accepted.
    if (m_ctx.clearLists)
        m_ctx.clearLists();
    accept();
}

// Reads the chosen backup into local collections and shows them in an import sheet. Unlike a
// restore, unreadable records do not stop the view. The collections outlive the sheet because it
// is modal, and the open store is never touched.
void CRestoreBackupDlg::OnView() {
    std::optional<Chosen> chosen = chooseBackup();
    if (!chosen || !keyFor(*chosen))
        return;
    CPersCardList pers;
    CUnitCardList unit;
    const int rc = readBackup(*chosen, pers, unit, nullptr);
    if (rc < 0) {
        tellReadFailure(rc, this);
        return;
    }
    CCardImportSheet sheet("查看名片记录: VD2格式", this, 0, m_ctx.sources);
    sheet.SetPersCardList(&pers);
    sheet.SetUnitCardList(&unit);
    sheet.SetMode(0);
    sheet.DoModal();
}

// Deletes the selected entry's file after a confirmation whose default is No. The row goes only
// when the removal succeeded.
void CRestoreBackupDlg::OnDelete() {
    const int row = m_list->FirstSelectedRow();
    if (row < 0) {
        plainBox("请选择备份文件!", this);
        return;
    }
    const std::string name = m_list->GetItemText(row, FileName);
    if (showMessageBox(
            format("备份文件删除后将无法恢复,你确信要删除吗(Y/N)?\n[文件名:%s]\n[备份时间:%"
                   "s]\n[名片数目:%s]\n[文件长度:%s]",
                   name.c_str(), m_list->GetItemText(row, Time).c_str(),
                   m_list->GetItemText(row, Count).c_str(),
                   m_list->GetItemText(row, Length).c_str()),
            "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdNo,
            this) != msgbox::IdYes)
        return;
    // Only a file is deleted: a folder, even an empty one, stays.
    const fs::path path = pathOf(row);
    std::error_code ec;
    // symlink_status does not follow a link, so a link to a folder counts as no folder and the
    // link itself is what remove takes away.
    const bool folder = fs::is_directory(fs::symlink_status(path, ec));
    // Reports failure for a folder, for a path that no longer exists (remove then returns false),
    // and for any error.
    if (folder || !fs::remove(path, ec) || ec) {
        showMessageBox("删除备份文件失败!", "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0,
                       this);
        return;
    }
    m_list->DeleteRow(row);
}
