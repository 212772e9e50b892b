#include "platform/qt/FileDialogs.h"

#include "platform/qt/AppProfile.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLineEdit>

namespace {

void tellInDialog(QFileDialog& dialog, const QString& name, const char* what) {
    showMessageBox(fromQString(name) + what, fromQString(dialog.windowTitle()),
                   msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, &dialog);
}

} // namespace

void CFileDialog::accept() {
    if (takePattern())
        return;
    // Qt's own check would show a box of its own, in English.
    if (fileMode() == ExistingFile || fileMode() == ExistingFiles) {
        for (const QString& file : selectedFiles()) {
            if (!QFileInfo::exists(file)) {
                tellInDialog(*this, QFileInfo(file).fileName(),
                             "\n文件不存在.\n请检查所给文件名是否正确.");
                return;
            }
        }
    }
    QFileDialog::accept();
}

bool CFileDialog::takePattern() {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return false;
    const QString typed = edit->text();
    // Several names in quotes are names, whatever they hold.
    if (typed.startsWith(QLatin1Char('"')) ||
        (!typed.contains(QLatin1Char('*')) && !typed.contains(QLatin1Char('?'))))
        return false;
    const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
    const QString pattern = typed.mid(slash + 1);
    if (slash >= 0) {
        const QString folder = QDir(directory()).absoluteFilePath(typed.left(slash + 1));
        if (!QFileInfo(folder).isDir()) {
            tellInDialog(*this, typed.left(slash + 1), "\n路径不存在.\n请检查所给路径是否正确.");
            return true;
        }
        setDirectory(folder);
    }
    if (slash >= 0 && pattern.isEmpty())
        return true;
    QStringList filters;
    for (const QString& one : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = one.trimmed();
        // As in the system's dialogs, "*.*" takes names without a dot too.
        filters << (trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
    }
    if (auto* model = findChild<QFileSystemModel*>())
        model->setNameFilters(filters);
    edit->setText(pattern);
    return true;
}

namespace filedialogs {
namespace {

constexpr std::string_view kSection = "FileDialogs";

} // namespace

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
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    auto* readOnly = new QCheckBox(toQString("以只读方式打开(&R)"), &dialog);
    setResourceId(readOnly, kReadOnlyBoxId);
    readOnly->setChecked(true);
    grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
}

int exec(QFileDialog& dialog, std::string_view kind) {
    dialog.setDirectory(startFolder(kind));
    const int result = dialog.exec();
    if (result == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        remember(kind, dialog.selectedFiles().front());
    return result;
}

} // namespace filedialogs
