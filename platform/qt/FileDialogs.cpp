#include "platform/qt/FileDialogs.h"

#include "platform/qt/AppProfile.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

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
