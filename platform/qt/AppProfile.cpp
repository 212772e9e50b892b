#include "platform/qt/AppProfile.h"

#include "platform/qt/GbkQt.h"

#include <QSettings>

namespace {

QSettings openProfile() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, CAppProfile::vendorKey,
                     CAppProfile::profileName);
}

QString keyPath(std::string_view section, std::string_view key) {
    return toQString(section) + QLatin1Char('/') + toQString(key);
}

} // namespace

std::string CAppProfile::getString(std::string_view section, std::string_view key,
                                   std::string_view def) const {
    QSettings settings = openProfile();
    const QVariant value = settings.value(keyPath(section, key));
    return value.isValid() ? fromQString(value.toString()) : std::string(def);
}

void CAppProfile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    QSettings settings = openProfile();
    settings.setValue(keyPath(section, key), toQString(value));
}

void CAppProfile::writePath(std::string_view section, std::string_view key, const QString& path) {
    QSettings settings = openProfile();
    settings.setValue(keyPath(section, key), path);
}

QString CAppProfile::getPath(std::string_view section, std::string_view key) const {
    QSettings settings = openProfile();
    return settings.value(keyPath(section, key)).toString();
}

std::vector<std::pair<std::string, std::string>>
CAppProfile::entries(std::string_view section) const {
    QSettings settings = openProfile();
    // The same key path writeString() uses: a backslash in a section is part
    // of its name there, not a sub-group.
    settings.beginGroup(toQString(section));
    std::vector<std::pair<std::string, std::string>> out;
    for (const QString& key : settings.childKeys())
        out.emplace_back(fromQString(key), fromQString(settings.value(key).toString()));
    return out;
}
