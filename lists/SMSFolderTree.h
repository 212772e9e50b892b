#pragma once
// The navigation tree of the SMS page: the four system folders, then the
// user's SMS folders. Selecting a folder loads its file into the SMS
// collection and refreshes the SMS list; its menu adds, deletes and renames
// user folders. The SMS commands and the compose dialog ask it which folder
// is shown and which file belongs to a folder.
#include "lists/TreeMouse.h"
#include "sms/core/SMSFolderFile.h"

#include <QIcon>
#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CFolderPathList;
class CSMSList;
class CSMSListView;
class QMenu;

class CSMSFolderTree : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kNewFolder = 32809;
    static constexpr int kDeleteFolder = 32810;
    static constexpr int kRenameFolder = 32811;

    struct Host {
        CSMSList* list = nullptr;     // the collection the folder is loaded into
        CSMSListView* view = nullptr; // refreshed after a load
        std::filesystem::path smsFolder;
        // The user's folders: the tree is filled from them and writes them
        // back after each add, delete and rename.
        CFolderPathList* folders = nullptr;
        // After such a change, once the folder list holds it: puts the list
        // on disk, so that a folder made or renamed outlives a crash.
        std::function<void()> foldersChanged;
        // The one-line input dialog with the folder-name rule; none on Cancel.
        std::function<std::optional<std::string>(
            const std::string& caption, const std::string& label, const std::string& value)>
            askName;
    };

    explicit CSMSFolderTree(QWidget* parent = nullptr);
    ~CSMSFolderTree() override;

    void setHost(Host host) { m_host = std::move(host); }
    const Host& host() const { return m_host; }

    void FillTree();
    // The folder list from the tree's user folders (leaf paths). A tree that
    // was never filled leaves the list as it is.
    void RebuildFolderList();
    // Shows the folder in the SMS list and makes it the current item; false
    // when its file could not be read (the list is then emptied, never left
    // showing another folder's rows, and no folder counts as shown, after
    // a box that says why) or when the user stopped the read (the folder
    // shown before stays shown, chosen and listed).
    bool LoadFolder(QTreeWidgetItem* item);
    // Reads the folders' files in order from next on, handing each file's
    // messages to take, and stops after the first file that cannot be read.
    // Files large together are read off the window thread under the
    // progress dialog ("正在读取短信文件..."); take then runs on the reading
    // thread and touches no widget. Returns the last file's result as
    // loadSMSFolderFile gives it (CSMSList::kCancelled when the user stopped
    // the read); next is then the folder after that file, and errorText,
    // when given, why that file could not be read. With keep, take gets
    // only the messages keep takes, which it tests on the reading thread.
    int ReadFolderFiles(const std::vector<SmsFolderRef>& folders, size_t& next,
                        const std::function<void(CSMSList&)>& take,
                        std::string* errorText = nullptr, const SmsRecordFilter& keep = {});
    // The collection already holds the folder's messages (a search filled
    // it): the folder becomes the current and shown one without a read.
    void setShownFolder(QTreeWidgetItem* item);
    // No folder is shown: the collection and the list are emptied (a read
    // the user stopped).
    void showNothing();

    // The folder whose messages the SMS collection holds, recorded when it
    // was loaded: every write of the commands and the compose dialog goes to
    // it. Null when none is shown.
    QTreeWidgetItem* shownItem() const;

    QTreeWidgetItem* systemItem(int folder) const;
    // 0 to 3 for a system folder's item, -1 for any other.
    int systemFolderOf(const QTreeWidgetItem* item) const;
    // Whether the folder shown is that system folder.
    bool shows(int systemFolder) const;
    std::string fileNameOf(const QTreeWidgetItem* item) const;
    SmsFolderRef folderRef(const QTreeWidgetItem* item) const;
    SmsFolderRef systemFolderRef(int folder) const;
    // A top-level folder by its text (ignoring case); null when none.
    QTreeWidgetItem* topLevelFolder(const std::string& text) const;

    void OnNewFolder();
    void OnDeleteFolder();
    void OnRenameFolder();
    std::unique_ptr<QMenu> buildContextMenu();

protected:
    // What a click on the item does: another folder than the selected one
    // is loaded and selected.
    void OnClick(QTreeWidgetItem* item);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    // A key's release, once however long the key was held.
    void OnKeyUp();
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QTreeWidgetItem* addFolderItem(QTreeWidgetItem* after, const std::string& text);
    void foldersChanged();
    // The user folders the tree shows now (leaf paths), the list left as it is.
    CFolderPathList treePaths() const;

    Host m_host;
    QPersistentModelIndex m_shown; // follows the item through inserts and deletes
    std::array<QTreeWidgetItem*, 4> m_system{};
    std::array<std::string, 4> m_systemFileNames;
    std::array<QIcon, 12> m_icons;
    CTreeMouse m_mouse;
    // A folder file is being read, the window thread waiting in its event
    // loop: the tree takes no other folder meanwhile.
    bool m_loading = false;
};
