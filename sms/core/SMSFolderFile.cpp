#include "sms/core/SMSFolderFile.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/FileErrorText.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <unistd.h>

namespace fs = std::filesystem;

const std::array<SmsSystemFolderInfo, 4> kSmsSystemFolders = {{
    {"[草稿箱]", "(草稿箱)", 3},
    {"[发件箱]", "(发件箱)", 6},
    {"[回收站]", "(垃圾箱)", 1},
    {"[上次搜索]", "(查找箱)", 8},
}};

std::string smsSystemFileName(int folder) {
    if (folder < 0 || folder >= static_cast<int>(kSmsSystemFolders.size()))
        return {};
    return makeSMSFileName(kSmsSystemFolders[static_cast<size_t>(folder)].fileSource);
}

std::string smsFolderFileName(std::string_view folderText) {
    for (size_t i = 0; i < kSmsSystemFolders.size(); ++i)
        if (folderText == kSmsSystemFolders[i].item)
            return smsSystemFileName(static_cast<int>(i));
    return makeSMSFileName(folderText);
}

fs::path smsFolderFilePath(const fs::path& smsFolder, std::string_view fileName) {
    return smsFolder / (std::string(fileName) + ".sys");
}

fs::path SmsFolderRef::file() const {
    return smsFolderFilePath(smsFolder, fileName);
}

int loadSMSFolderFile(CSMSList& list, const SmsFolderRef& folder, std::string* errorText) {
    const fs::path path = folder.file();
    std::error_code ec;
    if (!fs::exists(path, ec) && !ec)
        return 0;
    return list.LoadFromFile(path, errorText);
}

namespace {

SmsFileResult openFailure(const SmsFolderRef& folder) {
    return {gbk::format("打开文件夹{%s}对应的文件{%s}时出错!", folder.name.c_str(),
                        folder.fileName.c_str())};
}

// reason: the cause's line ("\n原因: ..."), for a write that broke off:
// it stands for the system's own file-error box, which names the cause.
SmsFileResult writeFailure(const SmsFolderRef& folder, const std::string& reason = {}) {
    return {gbk::format("保存文件夹{%s}中短信到文件{%s}时出错!", folder.name.c_str(),
                        folder.fileName.c_str()) +
            reason};
}

enum class FileJob { Append, Rewrite };

// Puts the bytes in the folder's place as a whole: a kill or a full disk at
// any moment leaves the file's old content or its new one, never a part.
// A rewrite that cannot even start is a failed save, as the user asked for
// one; an append that cannot start is a file that could not be opened.
SmsFileResult replaceFolderFile(const SmsFolderRef& folder, std::string_view bytes, FileJob job) {
    AtomicFile file(folder.file());
    if (!file.isOpen())
        return job == FileJob::Rewrite ? writeFailure(folder) : openFailure(folder);
    // A failed rewrite is told by the save's own text alone; only an append
    // that broke off names its cause (it stands for the file-error box).
    if (!file.write(bytes) || !file.commit())
        return writeFailure(folder,
                            job == FileJob::Rewrite ? std::string() : fileErrorLine(file.error()));
    return {};
}

// Appends by copying the old content and the new lines to a new file that
// replaces the old one: an append cut short can never leave half a line.
// The old content streams through a small buffer, so a folder file of any
// size takes another message.
SmsFileResult appendBytes(const SmsFolderRef& folder, std::string_view bytes) {
    const fs::path path = folder.file();
    RegularFile old(path);
    const bool missing =
        !old.isOpen() && old.status() == RegularFileStatus::CannotOpen && old.error() == ENOENT;
    // One that cannot be opened, or that is refused for what it is (a
    // folder, a pipe), is never replaced.
    if (!old.isOpen() && !missing)
        return openFailure(folder);
    // Nothing to add to a file that is there: it stays as it is.
    if (bytes.empty() && !missing)
        return {};
    AtomicFile file(path);
    if (!file.isOpen())
        return openFailure(folder);
    char last = '\n';
    if (old.isOpen()) {
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const ssize_t got = ::read(old.fd(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return writeFailure(folder, fileErrorLine(errno));
            if (got == 0)
                break;
            if (!file.write(buffer.data(), static_cast<size_t>(got)))
                return writeFailure(folder, fileErrorLine(file.error()));
            last = buffer[static_cast<size_t>(got) - 1];
        }
    }
    // A line cut by an older program stays a line of its own: the next
    // message is never glued onto it.
    if (last != '\n' && !bytes.empty() && !file.write("\r\n"))
        return writeFailure(folder, fileErrorLine(file.error()));
    if (!file.write(bytes) || !file.commit())
        return writeFailure(folder, fileErrorLine(file.error()));
    return {};
}

void appendLine(std::string& out, const CSMSRecord& record) {
    std::string line;
    record.FormatLine(line);
    out += line;
    out += "\r\n";
}

} // namespace

SmsFileResult appendSMS2FolderFile(const CSMSRecord& record, const SmsFolderRef& folder) {
    std::string bytes;
    appendLine(bytes, record);
    return appendBytes(folder, bytes);
}

SmsFileResult appendSMSList2FolderFile(const CSMSList& list, const SmsFolderRef& folder) {
    std::vector<const CSMSRecord*> records;
    records.reserve(static_cast<size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i)
        records.push_back(list.GetAt(i));
    return appendSMSRecords2FolderFile(records, folder);
}

SmsFileResult appendSMSRecords2FolderFile(const std::vector<const CSMSRecord*>& records,
                                          const SmsFolderRef& folder) {
    std::string bytes;
    for (const CSMSRecord* r : records)
        if (r)
            appendLine(bytes, *r);
    // An empty list still creates the folder's file, as every append does.
    return appendBytes(folder, bytes);
}

SmsFileResult saveSMSFolderFile(const CSMSList& list, const SmsFolderRef& folder) {
    const fs::path path = folder.file();
    if (list.GetCount() == 0) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return {gbk::format("删除文件夹{%s}对应的文件{%s}时出错!", folder.name.c_str(),
                                folder.fileName.c_str()) +
                    fileErrorLine(errno)};
        return {};
    }
    std::string bytes;
    for (int i = 0; i < list.GetCount(); ++i)
        if (const CSMSRecord* r = list.GetAt(i))
            appendLine(bytes, *r);
    return replaceFolderFile(folder, bytes, FileJob::Rewrite);
}
