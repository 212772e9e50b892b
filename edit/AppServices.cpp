/*
 * Forwards the edit dialogs' shell services to the process-wide paths, settings store and string
 * resources. openWithShell turns the path into a local-file URL through UTF-16 text.
 */
#include "edit/AppServices.h"

#include "data/AppPaths.h"
#include "res/ResStrings.h"
#include "res/resource.h"

#include <QDesktopServices>
#include <QUrl>

namespace fs = std::filesystem;

fs::path photoFolder() {
    return theAppPaths().photoFolder;
}

const std::vector<std::string>& valueListItems(VL list) {
    return theSettingsStore().list(list).items;
}

std::string appTitle() {
    return LoadResString(AFX_IDS_APP_TITLE);
}

void openWithShell(const fs::path& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdU16String(file.u16string())));
}
