/*
 * Converts between the program's GBK text and file-system paths by going through UTF-8, in both
 * directions.
 */
#include "platform/GbkPath.h"

#include "Pallix/src/GbkText.h"

std::filesystem::path pathFromGbk(std::string_view gbkText) {
    const std::string utf8 = gbk::toUtf8(gbkText);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string gbkFromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return gbk::fromUtf8(std::string(utf8.begin(), utf8.end()));
}

std::string exactPathText(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    // Unlike gbkFromPath, asks for the four-byte fallback and keeps only the converted text.
    return gbk::fromUtf8(std::string(utf8.begin(), utf8.end()), gbk::Fallback::FourByteForm).text;
}
