#include "lists/SMSFolderTree.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/FileErrorText.h"
#include "data/FolderPathList.h"
#include "data/SMSRecord.h"
#include "lists/SMSListView.h"
#include "lists/TreeBranches.h"
#include "lists/TreeWidgetFolderTree.h"
#include "platform/AtomicFile.h"
#include "platform/qt/BackgroundTask.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/KeyUp.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ErrorBox.h"
#include "res/ImageList.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace fs = std::filesystem;

namespace {
constexpr int kUserFolderImage = 2;
// A folder file larger than this (some ten thousand messages) may take
// longer to read than the window may wait.
constexpr std::uintmax_t kSmsReadInBackgroundBytes = 2u << 20;

void tell(const std::string& text, QWidget* parent, msgbox::Icon icon = msgbox::Icon::Information) {
    showMessageBox(text, "提示", icon, msgbox::Buttons::Ok, 0, parent);
}
} // namespace

CSMSFolderTree::CSMSFolderTree(QWidget* parent)
    : QTreeWidget(parent), m_mouse(*this, [this](QTreeWidgetItem* item) { OnClick(item); }) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setItemDelegate(new CHotTrackDelegate(this));
    setIndentation(16);
    CImageList images;
    if (CreateImageListFromBitmap(images, IDB_TREE_IMAGES, kStripMaskColour, 16))
        for (int i = 0; i < images.count() && i < static_cast<int>(m_icons.size()); ++i)
            m_icons[static_cast<size_t>(i)] = QIcon(QPixmap::fromImage(images.images[i]));
    // A folder is shown by a click and by a key's release, never by the
    // tree's own change of the current item: the commands write to the
    // folder shown, recorded when it was loaded.
    new CKeyUpWatch(this, [this] { OnKeyUp(); });
}

CSMSFolderTree::~CSMSFolderTree() = default;

void CSMSFolderTree::FillTree() {
    clear();
    for (size_t i = 0; i < kSmsSystemFolders.size(); ++i) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, toQString(kSmsSystemFolders[i].item));
        item->setIcon(0, m_icons[static_cast<size_t>(kSmsSystemFolders[i].image)]);
        m_system[i] = item;
        m_systemFileNames[i] = smsSystemFileName(static_cast<int>(i));
    }
    if (m_host.folders) {
        const int before = topLevelItemCount();
        CTreeWidgetFolderTree view(*this);
        m_host.folders->FillTree(view, nullptr, kUserFolderImage, kUserFolderImage);
        // The folder list knows no icons: give the new items theirs.
        auto paint = [this](auto&& self, QTreeWidgetItem* item) -> void {
            item->setIcon(0, m_icons[kUserFolderImage]);
            for (int c = 0; c < item->childCount(); ++c)
                self(self, item->child(c));
        };
        for (int i = before; i < topLevelItemCount(); ++i)
            paint(paint, topLevelItem(i));
    }
}

void CSMSFolderTree::RebuildFolderList() {
    if (m_host.folders && topLevelItemCount() > 0)
        m_host.folders->RebuildFromTree(CTreeWidgetFolderTree(*this), 0);
}

CFolderPathList CSMSFolderTree::treePaths() const {
    CFolderPathList paths;
    paths.RebuildFromTree(CTreeWidgetFolderTree(*const_cast<CSMSFolderTree*>(this)), 0);
    return paths;
}

void CSMSFolderTree::foldersChanged() {
    RebuildFolderList();
    if (m_host.foldersChanged)
        m_host.foldersChanged();
}

QTreeWidgetItem* CSMSFolderTree::systemItem(int folder) const {
    return folder >= 0 && folder < 4 ? m_system[static_cast<size_t>(folder)] : nullptr;
}

int CSMSFolderTree::systemFolderOf(const QTreeWidgetItem* item) const {
    for (int i = 0; i < 4; ++i)
        if (item && item == m_system[static_cast<size_t>(i)])
            return i;
    return -1;
}

bool CSMSFolderTree::shows(int systemFolder) const {
    QTreeWidgetItem* item = shownItem();
    return item && item == systemItem(systemFolder);
}

QTreeWidgetItem* CSMSFolderTree::shownItem() const {
    return m_shown.isValid() ? itemFromIndex(m_shown) : nullptr;
}

std::string CSMSFolderTree::fileNameOf(const QTreeWidgetItem* item) const {
    if (!item)
        return {};
    const int system = systemFolderOf(item);
    if (system >= 0)
        return m_systemFileNames[static_cast<size_t>(system)];
    return makeSMSFileName(fromQString(item->text(0)));
}

SmsFolderRef CSMSFolderTree::folderRef(const QTreeWidgetItem* item) const {
    return {m_host.smsFolder, item ? fromQString(item->text(0)) : std::string(), fileNameOf(item)};
}

SmsFolderRef CSMSFolderTree::systemFolderRef(int folder) const {
    QTreeWidgetItem* item = systemItem(folder);
    if (item)
        return folderRef(item);
    return {m_host.smsFolder,
            folder >= 0 && folder < 4 ? kSmsSystemFolders[static_cast<size_t>(folder)].item : "",
            smsSystemFileName(folder)};
}

QTreeWidgetItem* CSMSFolderTree::topLevelFolder(const std::string& text) const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (gbk::equalsNoCase(fromQString(topLevelItem(i)->text(0)), text))
            return topLevelItem(i);
    return nullptr;
}

bool CSMSFolderTree::LoadFolder(QTreeWidgetItem* item) {
    if (!item || !m_host.list || m_loading)
        return false;
    const std::string text = fromQString(item->text(0));
    const SmsFolderRef folder = folderRef(item);
    // The messages come to the list when all are read. Until then the list
    // keeps the folder shown with every message its rows name: a row the
    // user clicks meanwhile is one the collection still holds.
    CSMSList read;
    size_t next = 0;
    std::string reason;
    const int result = ReadFolderFiles(
        {folder}, next, [&read](CSMSList& file) { read.Swap(file); }, &reason);
    if (result == CSMSList::kCancelled) {
        // The user stopped the read: the folder shown before stays shown,
        // chosen and listed, and nothing is told.
        return false;
    }
    const bool loaded = result >= 0;
    m_shown = QPersistentModelIndex();
    if (loaded) {
        m_host.list->Swap(read);
        m_shown = QPersistentModelIndex(indexFromItem(item));
    } else {
        // Whatever was read is dropped: the list shows nothing rather than
        // another folder's rows under this folder's name, and no write may
        // replace the unreadable file with what the list holds.
        m_host.list->RemoveAll();
    }
    if (m_host.view) {
        m_host.view->navigationMode = 0;
        m_host.view->RefreshList(1);
    }
    if (!loaded)
        tell(gbk::format("读取文件夹[%s]对应短信文件[%s]时出错!", text.c_str(),
                         folder.fileName.c_str()) +
                 (reason.empty() ? std::string() : "\n原因: " + reason),
             this, msgbox::Icon::Warning);
    // The folder is selected once its messages are in the list.
    if (item != currentItem())
        setCurrentItem(item);
    return loaded;
}

int CSMSFolderTree::ReadFolderFiles(const std::vector<SmsFolderRef>& folders, size_t& next,
                                    const std::function<void(CSMSList&)>& take,
                                    std::string* errorText, const SmsRecordFilter& keep) {
    std::vector<std::uint64_t> sizes(folders.size(), 0);
    std::uint64_t total = 0;
    for (size_t i = next; i < folders.size(); ++i) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(folders[i].file(), ec);
        sizes[i] = ec ? 0 : size;
        total += sizes[i];
    }
    int result = 0;
    // One file after another; the read stops after one that fails, so that
    // its message comes before the next file is read.
    auto readFrom = [&](const SmsReadProgress& progress) {
        std::uint64_t before = 0;
        while (next < folders.size()) {
            const size_t i = next++;
            CSMSList read;
            result = loadSMSFolderFile(
                read, folders[i], errorText,
                progress ? SmsReadProgress([&](std::uint64_t done, std::uint64_t) {
                    return progress(before + done, total);
                })
                         : SmsReadProgress(),
                keep);
            before += sizes[i];
            if (result < 0)
                return;
            take(read);
        }
    };
    // Large files (an outbox of years) may take longer than the window may
    // wait.
    if (total <= kSmsReadInBackgroundBytes) {
        readFrom({});
        return result;
    }
    m_loading = true;
    const TaskResult ran =
        runBackgroundTask(this, "正在读取短信文件...", [&](TaskProgress& progress) {
            readFrom([&progress](std::uint64_t done, std::uint64_t all) {
                return progress.advance(done, all);
            });
        });
    m_loading = false;
    return ran == TaskResult::Cancelled ? CSMSList::kCancelled : result;
}

void CSMSFolderTree::setShownFolder(QTreeWidgetItem* item) {
    setCurrentItem(item);
    m_shown = item ? QPersistentModelIndex(indexFromItem(item)) : QPersistentModelIndex();
}

void CSMSFolderTree::showNothing() {
    m_shown = QPersistentModelIndex();
    if (m_host.list)
        m_host.list->RemoveAll();
    if (m_host.view) {
        m_host.view->navigationMode = 0;
        m_host.view->RefreshList(1);
    }
}

void CSMSFolderTree::keyPressEvent(QKeyEvent* event) {
    if (m_loading) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CSMSFolderTree::OnClick(QTreeWidgetItem* item) {
    if (item && item != currentItem())
        LoadFolder(item);
}

void CSMSFolderTree::mousePressEvent(QMouseEvent* event) {
    if (m_loading) {
        event->accept();
        return;
    }
    // Only the left button chooses a folder; the right one opens the menu on
    // the folder selected, without choosing another.
    if (!m_mouse.press(event))
        event->accept();
}

void CSMSFolderTree::mouseMoveEvent(QMouseEvent* event) {
    if (!m_mouse.move(event))
        QTreeWidget::mouseMoveEvent(event);
}

void CSMSFolderTree::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_mouse.release(event))
        QTreeWidget::mouseReleaseEvent(event);
}

void CSMSFolderTree::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_mouse.doubleClick(event))
        event->accept();
}

void CSMSFolderTree::drawBranches(QPainter* painter, const QRect& rect,
                                  const QModelIndex& index) const {
    drawTreeBranches(painter, rect, index, *this, false);
}

void CSMSFolderTree::focusInEvent(QFocusEvent* event) {
    // The view makes its first item current when the focus comes in without
    // one; no folder is chosen that way: the list stays empty until the user
    // picks a folder (an arrow key from here picks the first).
    const bool none = currentItem() == nullptr;
    QTreeWidget::focusInEvent(event);
    if (none && currentItem())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CSMSFolderTree::OnKeyUp() {
    // Any key released on a folder loads it, the one shown included.
    if (QTreeWidgetItem* item = currentItem())
        LoadFolder(item);
}

std::unique_ptr<QMenu> CSMSFolderTree::buildContextMenu() {
    auto menu = std::make_unique<QMenu>();
    for (auto [id, text] : {std::pair{kNewFolder, "新增文件夹"},
                            {kDeleteFolder, "删除文件夹"},
                            {kRenameFolder, "修改文件夹"}}) {
        QAction* a = menu->addAction(toQString(text));
        setResourceId(a, id);
        const int command = id;
        connect(a, &QAction::triggered, this, [this, command] {
            if (command == kNewFolder)
                OnNewFolder();
            else if (command == kDeleteFolder)
                OnDeleteFolder();
            else
                OnRenameFolder();
        });
    }
    return menu;
}

void CSMSFolderTree::contextMenuEvent(QContextMenuEvent* event) {
    // The right click opens the menu (viewportEvent); the window system's
    // request, at the press or by the Menu key, opens nothing.
    event->accept();
}

bool CSMSFolderTree::viewportEvent(QEvent* event) {
    if (m_mouse.rightButton(event, [this](QPoint at) {
            if (!m_loading)
                buildContextMenu()->exec(at);
        }))
        return true;
    return QTreeWidget::viewportEvent(event);
}

QTreeWidgetItem* CSMSFolderTree::addFolderItem(QTreeWidgetItem* after, const std::string& text) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, toQString(text));
    item->setIcon(0, m_icons[kUserFolderImage]);
    insertTopLevelItem(after ? indexOfTopLevelItem(after) + 1 : topLevelItemCount(), item);
    return item;
}

void CSMSFolderTree::OnNewFolder() {
    if (!m_host.askName)
        return;
    std::optional<std::string> name = m_host.askName("增加文件夹", "文件夹名称", "");
    if (!name)
        return;
    if (topLevelFolder(*name)) {
        tell(gbk::format("文件夹[%s]已经存在,不能重复增加.", name->c_str()), this);
        return;
    }
    QTreeWidgetItem* selected = currentItem();
    QTreeWidgetItem* after = systemItem(SmsLastSearch);
    if (selected && systemFolderOf(selected) < 0) {
        // A nested folder (read from the stored list) puts the new one after
        // its top-level folder: new folders are always top-level.
        while (selected->parent())
            selected = selected->parent();
        after = selected;
    }
    addFolderItem(after, *name);
    foldersChanged();
}

void CSMSFolderTree::OnDeleteFolder() {
    QTreeWidgetItem* item = currentItem();
    if (!item) {
        tell("请选中文件夹.", this);
        return;
    }
    const std::string text = fromQString(item->text(0));
    if (systemFolderOf(item) >= 0) {
        tell(gbk::format("文件夹[%s]为系统文件夹,不能删除.", text.c_str()), this);
        return;
    }
    if (showMessageBox(gbk::format("你确认需要删除文件夹[%s]吗,请确认(Y/N)", text.c_str()),
                       "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdYes,
                       this) != msgbox::IdYes)
        return;
    // The folder's file stays: adding the folder again brings its messages back.
    // No folder is shown afterwards, so that no command files the list shown
    // under another folder's name.
    delete item;
    setCurrentItem(nullptr);
    clearSelection();
    showNothing();
    foldersChanged();
}

void CSMSFolderTree::OnRenameFolder() {
    QTreeWidgetItem* item = currentItem();
    if (!item) {
        tell("请选中文件夹.", this);
        return;
    }
    const std::string oldText = fromQString(item->text(0));
    if (systemFolderOf(item) >= 0) {
        tell(gbk::format("文件夹[%s]为系统文件夹,不能修改.", oldText.c_str()), this);
        return;
    }
    if (!m_host.askName)
        return;
    std::optional<std::string> name = m_host.askName("修改文件夹", "文件夹名称", oldText);
    if (!name)
        return;
    const std::string& newText = *name;
    if (gbk::equalsNoCase(newText, oldText)) {
        tell(gbk::format("文件夹[%s]没有进行修改.", newText.c_str()), this);
        return;
    }
    QTreeWidgetItem* parent = item->parent() ? item->parent() : invisibleRootItem();
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i) != item &&
            gbk::equalsNoCase(fromQString(parent->child(i)->text(0)), newText)) {
            tell(gbk::format("文件夹[%s]已经存在,不能重复增加.", newText.c_str()), this);
            return;
        }
    }
    const std::string oldName = makeSMSFileName(oldText);
    const std::string newName = makeSMSFileName(newText);
    const fs::path oldFile = smsFolderFilePath(m_host.smsFolder, oldName);
    const fs::path newFile = smsFolderFilePath(m_host.smsFolder, newName);
    std::error_code ec;
    if (fs::exists(oldFile, ec)) {
        // The name's file holds the messages of a folder deleted earlier (or
        // of a namesake elsewhere in the tree): never write over them.
        if (fs::exists(newFile, ec)) {
            tell(gbk::format("文件夹[%s]对应的短信文件[%s]已经存在,不能将文件夹[%s]修改为该名称!",
                             newText.c_str(), newName.c_str(), oldText.c_str()),
                 this, msgbox::Icon::Warning);
            return;
        }
        // The file takes the new name in one write and the settings the tree
        // in another. The tree goes first with both names in it, so that a
        // kill before the file moves, or after, finds the messages under a
        // folder the tree shows; an empty folder is the most it leaves.
        const CFolderPathList before = treePaths();
        item->setText(0, toQString(newText));
        if (m_host.folders && m_host.foldersChanged) {
            m_host.folders->RebuildFromTree(CTreeWidgetFolderTree(*this), 0);
            m_host.folders->AddAll(before);
            m_host.foldersChanged();
        }
        if (!renameWholeFile(oldFile, newFile, ec)) {
            item->setText(0, toQString(oldText));
            foldersChanged();
            CErrorBox(this).ReportError(
                frameworkFileErrorText(FileAction::Rename, oldFile, ec.value()));
            tell(gbk::format("将对应的旧文件名[%s]修改为新文件名[%s]时出错!", oldName.c_str(),
                             newName.c_str()),
                 this, msgbox::Icon::Warning);
            return;
        }
    }
    item->setText(0, toQString(newText));
    foldersChanged();
}
