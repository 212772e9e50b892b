#pragma once
// Card photos live in the photo folder under plain file names. Names come from
// cards read from outside files too, so every use checks that the name stays a
// plain name and resolves inside the folder.
#include "platform/GbkPath.h"

#include <QImage>
#include <QRect>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The open dialog's filters for a card photo (GBK): the photo files, then
// all files, which reach every other picture the reader takes. Each shows
// its name (the last brackets hold the patterns and are not shown).
inline constexpr char kPhotoFileFilter[] =
    "照片文件(*.jpg,*.bmp;*.gif;*.ico) (*.jpg *.bmp *.gif *.ico);;All Files (*.*) (*)";

// A plain name (filenames::isPlainName): one name inside the photo folder.
bool isPlainFileName(std::string_view gbkName);

// The full path of a stored photo name, when it is a path below the folder
// (a plain name, or one in a sub-folder) and the file (if it exists) does not
// lead out of the folder through a link.
std::optional<std::filesystem::path> resolveInFolder(const std::filesystem::path& folder,
                                                     std::string_view gbkName);

// The name a chosen picture is copied under: card name, "_", time and extension,
// with each separator and control character replaced (filenames::plainNameFromGbk)
// and a card name cut short when the whole would not fit in a file name.
std::string photoCopyName(std::string_view cardName, std::string_view timeText,
                          std::string_view extension);

// Where a picture of that size is drawn in the frame: smaller than the frame on
// an axis, centred at its own size; else stretched to the frame on that axis.
QRect fitPictureRect(const QRect& frame, const QSize& picture);
