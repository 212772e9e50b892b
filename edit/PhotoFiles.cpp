#include "edit/PhotoFiles.h"

#include "Pallix/src/GbkText.h"
#include "edit/EditCommon.h"
#include "platform/FileNames.h"

#include <QString>

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxNameBytes = 96;

} // namespace

bool isPlainFileName(std::string_view gbkName) {
    // With ":" it is a drive's path of the system an older store came from.
    return filenames::isPlainName(gbkName) && gbkName.find(':') == std::string_view::npos;
}

std::optional<fs::path> resolveInFolder(const fs::path& folder, std::string_view gbkName) {
    // Without a folder a name would resolve against the working folder.
    if (folder.empty() || !isPlainFileName(gbkName))
        return std::nullopt;
    fs::path full = folder / pathFromGbk(gbkName);
    std::error_code ec;
    if (fs::exists(full, ec)) {
        const fs::path real = fs::canonical(full, ec);
        const fs::path base = fs::canonical(folder, ec);
        if (ec || real.parent_path() != base)
            return std::nullopt;
    }
    return full;
}

std::string photoCopyName(std::string_view cardName, std::string_view timeText,
                          std::string_view extension) {
    std::string stem =
        filenames::plainNameFromGbk(gbk::safePrefix(cardName, kMaxNameBytes), ":*?\"<>|");
    if (!stem.empty() && stem.front() == '.')
        stem.front() = '_';
    std::string ext;
    for (const char c : extension) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            ext += c;
    }
    std::string result = stem;
    result += '_';
    result += timeText;
    result += '.';
    result += ext;
    // The joined name is judged again, as the file system reads it.
    return isPlainFileName(result) ? result : filenames::plainNameFromGbk(result, ":");
}

QRect fitPictureRect(const QRect& frame, const QSize& picture) {
    QRect r;
    if (picture.width() < frame.width()) {
        r.setLeft(frame.left() + (frame.width() - picture.width()) / 2);
        r.setWidth(picture.width());
    } else {
        r.setLeft(frame.left());
        r.setWidth(frame.width());
    }
    if (picture.height() < frame.height()) {
        r.setTop(frame.top() + (frame.height() - picture.height()) / 2);
        r.setHeight(picture.height());
    } else {
        r.setTop(frame.top());
        r.setHeight(frame.height());
    }
    return r;
}
