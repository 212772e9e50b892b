#include "platform/qt/AppProfile.h"

#include "platform/AtomicFile.h"
#include "platform/qt/GbkQt.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace fs = std::filesystem;

namespace {

QString keyPath(std::string_view section, std::string_view key) {
    return toQString(section) + QLatin1Char('/') + toQString(key);
}

QString profileFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + QLatin1String(CAppProfile::vendorKey) + QLatin1Char('/') +
           QLatin1String(CAppProfile::profileName) + QLatin1String(".conf");
}

} // namespace

fs::path CAppProfile::fileName() {
    return fs::path(QFile::encodeName(profileFile()).toStdString());
}

CAppProfile::Refusal CAppProfile::check() {
    const fs::path file = fileName();
    // Qt reads the lock of another writer to learn whether it is stale.
    fs::path lock = file;
    lock += ".lock";
    for (const fs::path& one : {file, lock})
        if (const RegularFileStatus status = checkBeforeOpen(one, maxFileBytes);
            status != RegularFileStatus::Ok)
            return {one, status};
    return {};
}

int CAppProfile::removeStaleWriteFiles(std::chrono::system_clock::time_point olderThan) {
    const fs::path file = fileName();
    return removeStaleTemporaryFiles(file.parent_path(), olderThan, file.filename().string(), ".");
}

std::unique_ptr<QSettings> CAppProfile::open() {
    if (check().status != RegularFileStatus::Ok)
        return nullptr;
    // The one file the profile has always been kept in (the native format of
    // this platform is this one), without the vendor's and the system's
    // files beside it.
    return std::make_unique<QSettings>(profileFile(), QSettings::IniFormat);
}

std::string CAppProfile::getString(std::string_view section, std::string_view key,
                                   std::string_view def) const {
    const auto settings = open();
    const QVariant value = settings ? settings->value(keyPath(section, key)) : QVariant();
    return value.isValid() ? fromQString(value.toString()) : std::string(def);
}

void CAppProfile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    if (const auto settings = open())
        settings->setValue(keyPath(section, key), toQString(value));
}

void CAppProfile::writePath(std::string_view section, std::string_view key, const QString& path) {
    if (const auto settings = open())
        settings->setValue(keyPath(section, key), path);
}

QString CAppProfile::getPath(std::string_view section, std::string_view key) const {
    const auto settings = open();
    return settings ? settings->value(keyPath(section, key)).toString() : QString();
}

std::vector<std::pair<std::string, std::string>>
CAppProfile::entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    const auto settings = open();
    if (!settings)
        return out;
    // The same key path writeString() uses: a backslash in a section is part
    // of its name there, not a sub-group.
    settings->beginGroup(toQString(section));
    for (const QString& key : settings->childKeys())
        out.emplace_back(fromQString(key), fromQString(settings->value(key).toString()));
    return out;
}
