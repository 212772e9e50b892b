#include "AppServices.h"

#include "DataFolder.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace fs = std::filesystem;

// Until the application object keeps the process-wide paths and value lists,
// these follow the same rules from the data folder and the built-in tables.

fs::path photoFolder() {
    const fs::path program(QCoreApplication::applicationDirPath().toStdU16String());
    const fs::path data = findDataFolder(program);
    const fs::path folder = data / "mypic";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec) ? folder : data;
}

std::vector<std::string> imTypeList() {
    return {"QQ", "MSN", "WangWang", "PoPo", "Other"};
}

std::string appTitle() {
    return "Velmoran";
}

void openWithShell(const fs::path& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdU16String(file.u16string())));
}
