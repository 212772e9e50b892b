/*
 * Checks and builds photo file names against the photo folder, and places a picture inside a
 * drawing frame. resolveInFolder accepts only names that land below the folder and rejects
 * existing files whose real path leads out of it.
 */
#include "edit/PhotoFiles.h"

#include "Pallix/src/GbkText.h"
#include "platform/FileNames.h"

#include <QString>

namespace fs = std::filesystem;

bool isPlainFileName(std::string_view gbkName) {
    return filenames::isPlainName(gbkName);
}

std::optional<fs::path> resolveInFolder(const fs::path& folder, std::string_view gbkName) {
    // Without a folder a name would resolve against the working folder.
    const filenames::NameInFolder name = filenames::nameInFolder(gbkName);
    // An empty folder, or a name that does not land below the folder, gives no path.
    if (folder.empty() || name.place != filenames::NamePlace::Below)
        return std::nullopt;
    fs::path full = folder / name.relative;
    std::error_code ec;
    // A file that does not exist yet is returned without the link check. An existing one is
    // canonicalised and must lie strictly inside the base: an empty result, ".", or a first part
    // ".." is refused.
    if (fs::exists(full, ec)) {
        const fs::path real = fs::canonical(full, ec);
        const fs::path base = fs::canonical(folder, ec);
        const fs::path below = real.lexically_relative(base);
        if (ec || below.empty() || below == "." || *below.begin() == "..")
            return std::nullopt;
    }
    return full;
}

std::string photoCopyName(std::string_view cardName, std::string_view timeText,
                          std::string_view extension) {
    std::string tail = "_";
    tail += timeText;
    tail += '.';
    tail += extension;
    return filenames::fittedNameFromGbk("", cardName, tail);
}

QRect fitPictureRect(const QRect& frame, const QSize& picture) {
    QRect r;
    // For example, a frame 125×180 at (1,1) with a 100×300 picture gives left 13, width 100
    // (centred) and top 1, height 180 (stretched).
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
