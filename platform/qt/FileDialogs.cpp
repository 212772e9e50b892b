/*
 * CFileDialog changes QFileDialog's accept and delete so that their questions come through the
 * program's message box. A typed wildcard is taken as a list filter rather than a choice. The
 * filedialogs functions remember, per file kind taken from a filter's first "*.ext", the last
 * folder used. They keep it in the profile's FileDialogs section, and exec() starts the dialog
 * there and stores the folder of the file chosen.
 */
#include "platform/qt/FileDialogs.h"

#include "platform/qt/AppProfile.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <utility>

namespace {

// The dialog's own boxes, in the words of Qt's translation, through the
// program's box.
int askInDialog(QFileDialog& dialog, const std::string& text, msgbox::Buttons buttons,
                int defaultButton) {
    // The dialog is the box's parent and its title the caption; the box's result is returned
    // unchanged.
    return showMessageBox(text, fromQString(dialog.windowTitle()), msgbox::Icon::Warning, buttons,
                          defaultButton, &dialog);
}

} // namespace

void CFileDialog::accept() {
    // A pattern filters the list or reports a missing folder; either way the dialog stays open.
    if (takePattern())
        return;
    const QStringList files = selectedFiles();
    // In open modes every chosen file must exist; the first missing one is named in a box and the
    // dialog stays open.
    if (fileMode() == ExistingFile || fileMode() == ExistingFiles) {
        for (const QString& file : files) {
            if (!QFileInfo::exists(file)) {
                askInDialog(*this,
                            fromQString(QFileInfo(file).fileName()) +
                                "\n文件未找到。\n请检查指定的文件名是否正确。",
                            msgbox::Buttons::Ok, 0);
                return;
            }
        }
    }
    // A folder is entered, as Qt's own accept does.
    if (acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite) && !files.isEmpty() &&
        QFileInfo::exists(files.front()) && !QFileInfo(files.front()).isDir()) {
        if (askInDialog(*this,
                        fromQString(QFileInfo(files.front()).fileName()) +
                            " 已存在。\n您想要替换它吗？",
                        msgbox::Buttons::YesNo, msgbox::IdNo) != msgbox::IdYes)
            return;
        // Asked already: Qt's own box would ask again.
        setOption(DontConfirmOverwrite, true);
        // The option is set only around Qt's accept and cleared after, so the next save asks
        // again.
        QFileDialog::accept();
        setOption(DontConfirmOverwrite, false);
        return;
    }
    QFileDialog::accept();
}

void CFileDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    // Runs on the first show only; connections made then stay for later shows.
    if (std::exchange(m_deleteTaken, true))
        return;
    // Qt's own delete asks in boxes of its own, which the program's box
    // seam never sees: the list's delete goes through the program's box.
    const auto take = [this](auto* sender, auto signal) {
        // Drops every connection from the sender to this dialog, including Qt's own delete
        // handling, before routing the signal to deleteChosen.
        disconnect(sender, nullptr, this, nullptr);
        connect(sender, signal, this, &CFileDialog::deleteChosen);
    };
    if (auto* action = findChild<QAction*>(QStringLiteral("qt_delete_action")))
        take(action, &QAction::triggered);
    for (QShortcut* key : findChildren<QShortcut*>())
        if (key->key() == QKeySequence(QKeySequence::Delete))
            take(key, &QShortcut::activated);
}

void CFileDialog::deleteChosen() {
    auto* model = findChild<QFileSystemModel*>();
    auto* view = findChild<QListView*>(QStringLiteral("listView"));
    // Nothing happens unless the list view shows this writable file system model.
    if (!model || model->isReadOnly() || !view || view->model() != model)
        return;
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    // Persistent indexes follow their rows while the model changes during the boxes.
    const QList<QPersistentModelIndex> chosen(rows.begin(), rows.end());
    const auto ask = [this](const std::string& text) {
        return showMessageBox(text, "删除", msgbox::Icon::Warning, msgbox::Buttons::YesNo,
                              msgbox::IdNo, this);
    };
    // Each selected row is asked about in turn, last first; answering No to any box stops the
    // rest.
    for (qsizetype i = chosen.size() - 1; i >= 0; --i) {
        // Column 0 gives the file's name and its parent's permissions whatever column was
        // selected.
        const QPersistentModelIndex index = chosen[i].sibling(chosen[i].row(), 0);
        if (!index.isValid() || index == view->rootIndex())
            continue;
        const std::string name =
            "“" + fromQString(index.data(QFileSystemModel::FileNameRole).toString()) + "”";
        const auto folderRights =
            QFile::Permissions(index.parent().data(QFileSystemModel::FilePermissions).toInt());
        if (!(folderRights & QFile::WriteUser) &&
            ask(name + "已被写入保护。\n您仍然想要删除它吗？") != msgbox::IdYes)
            return;
        if (ask("您确定要删除" + name + "吗？") != msgbox::IdYes)
            return;
        // The list may have changed while the box was open.
        if (!index.isValid())
            return;
        // A link to a folder counts as a file here, so only a failed folder removal is reported; a
        // failed file removal is silent.
        const bool folder = model->isDir(index) && !model->fileInfo(index).isSymLink();
        if (!model->remove(index) && folder)
            askInDialog(*this, "无法删除目录。", msgbox::Buttons::Ok, 0);
    }
}

// True when the typed text was taken as a pattern or a bad folder; false lets accept go on with
// it.
bool CFileDialog::takePattern() {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return false;
    const QString typed = edit->text();
    // Several names in quotes are names, whatever they hold.
    if (typed.startsWith(QLatin1Char('"')) ||
        (!typed.contains(QLatin1Char('*')) && !typed.contains(QLatin1Char('?'))))
        return false;
    // "*" and "?" may stand in a file's own name here: a name that is there
    // (typed, or put in the box by a click in the list) is chosen.
    if (QFileInfo::exists(QDir(directory()).absoluteFilePath(typed)))
        return false;
    const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
    const QString pattern = typed.mid(slash + 1);
    if (slash >= 0) {
        const QString folder = QDir(directory()).absoluteFilePath(typed.left(slash + 1));
        if (!QFileInfo(folder).isDir()) {
            askInDialog(*this,
                        fromQString(typed.left(slash + 1)) +
                            "\n目录未找到。\n请检查指定的目录名是否正确。",
                        msgbox::Buttons::Ok, 0);
            return true;
        }
        setDirectory(folder);
    }
    if (slash >= 0 && pattern.isEmpty())
        return true;
    QStringList filters;
    // "*.txt; *.*" becomes the filters "*.txt" and "*".
    for (const QString& one : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = one.trimmed();
        // As in the system's dialogs, "*.*" takes names without a dot too.
        filters << (trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
    }
    if (auto* model = findChild<QFileSystemModel*>())
        model->setNameFilters(filters);
    // The box keeps only the pattern, since the folder part has already been entered.
    edit->setText(pattern);
    return true;
}

namespace filedialogs {
namespace {

constexpr std::string_view kSection = "FileDialogs";

} // namespace

// Takes the letters and digits after the first "*." and upper-cases them. For example "Text
// (*.txt)" gives "TXT", and "*.vmx;*.bak" gives "VMX". Without "*.", the result is empty, and so
// nothing is remembered.
std::string kindOfFilter(std::string_view filter) {
    const size_t star = filter.find("*.");
    if (star == std::string_view::npos)
        return {};
    std::string kind;
    for (size_t i = star + 2; i < filter.size(); ++i) {
        const char c = filter[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            break;
        kind += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return kind;
}

// Home is used when there is no kind, no saved folder, or the saved folder no longer exists.
QString startFolder(std::string_view kind) {
    if (!kind.empty()) {
        const QString last = CAppProfile().getPath(kSection, kind);
        if (!last.isEmpty() && QFileInfo(last).isDir())
            return last;
    }
    return QDir::homePath();
}

void remember(std::string_view kind, const QString& chosenFile) {
    if (kind.empty() || chosenFile.isEmpty())
        return;
    const QString folder = QFileInfo(chosenFile).absolutePath();
    if (QFileInfo(folder).isDir())
        CAppProfile().writePath(kSection, kind, folder);
}

void addReadOnlyBox(QFileDialog& dialog) {
    // Only a dialog laid out in a grid gets the box; otherwise nothing is added.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    auto* readOnly = new QCheckBox(toQString("以只读方式打开(&R)"), &dialog);
    setResourceId(readOnly, kReadOnlyBoxId);
    readOnly->setChecked(true);
    // The box is added on a new row below all others, spanning every column, and starts checked.
    grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
}

// The start folder is set before the dialog runs; only an accepted dialog with a chosen file
// updates it, from the first selected file.
int exec(QFileDialog& dialog, std::string_view kind) {
    dialog.setDirectory(startFolder(kind));
    const int result = dialog.exec();
    if (result == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        remember(kind, dialog.selectedFiles().front());
    return result;
}

} // namespace filedialogs
