#pragma once
// Opening an attachment from a card, for the detail panes and the edit
// pages alike: the file is judged first (missing, a path of another system
// included; not a plain name or full path; a program), a file outside the attachment
// and photo folders opens only when the user agrees, and every refusal is a
// box captioned "提示" with the path that was tried.
#include <filesystem>
#include <string_view>

class QWidget;

namespace panepaths {

// file is a bare name in the attachment folder (outside false) or a full
// path (outside true). True when the desktop was asked to open it. A file
// the user has just chosen (askOutside false) opens without the question.
bool openAttachment(const std::filesystem::path& attachmentFolder,
                    const std::filesystem::path& photoFolder, std::string_view gbkFile,
                    bool outside, QWidget* parent, bool askOutside = true);
// A file the user has just chosen, by its own path, whatever its name holds;
// it opens without the question.
bool openAttachmentFile(const std::filesystem::path& attachmentFolder,
                        const std::filesystem::path& photoFolder, const std::filesystem::path& file,
                        QWidget* parent);

} // namespace panepaths
