#include "sms/core/SMSFolderFile.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/FileErrorText.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <memory>
#include <sys/stat.h>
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

int loadSMSFolderFile(CSMSList& list, const SmsFolderRef& folder, std::string* errorText,
                      const SmsReadProgress& progress) {
    const fs::path path = folder.file();
    std::error_code ec;
    if (!fs::exists(path, ec) && !ec)
        return 0;
    return list.LoadFromFile(path, errorText, progress);
}

namespace {

SmsFileResult openFailure(const SmsFolderRef& folder) {
    return {gbk::format("打开文件夹{%s}对应的文件{%s}时出错!", folder.name.c_str(),
                        folder.fileName.c_str()),
            true};
}

SmsFileResult writeFailure(const SmsFolderRef& folder) {
    return {gbk::format("保存文件夹{%s}中短信到文件{%s}时出错!", folder.name.c_str(),
                        folder.fileName.c_str()),
            true};
}

// A file error the framework's box tells by itself; nothing follows it.
SmsFileResult fileError(IErrorReport* report, FileAction action, const fs::path& file, int error) {
    if (report)
        report->ReportError(frameworkFileErrorText(action, file, error));
    return {{}, true};
}

// A folder file the user made read-only stays as it is. Every write puts a
// new file in its place, which the old file's mode does not stop, and the
// superuser passes access() whatever the mode: with no write permission
// bit at all the file is read-only for everyone.
bool isReadOnly(const fs::path& path, const struct stat& st) {
    if (::access(path.c_str(), W_OK) != 0)
        return errno == EACCES || errno == EPERM || errno == EROFS;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// A folder file's new content, written beside it and not yet in its place.
struct PreparedAppend {
    std::unique_ptr<AtomicFile> file; // none: nothing to write
    bool wasMissing = false;
    std::uint64_t oldSize = 0; // the bytes of the old content it starts with
};

// Appends by copying the old content and the new lines to a new file that
// replaces the old one: an append cut short can never leave half a line.
// The old content streams through a small buffer, so a folder file of any
// size takes another message. The new file is put in place by the caller.
SmsFileResult prepareAppend(const SmsFolderRef& folder, std::string_view bytes,
                            IErrorReport* report, PreparedAppend& out) {
    const fs::path path = folder.file();
    RegularFile old(path);
    const bool missing =
        !old.isOpen() && old.status() == RegularFileStatus::CannotOpen && old.error() == ENOENT;
    // One that cannot be opened, or that is refused for what it is (a
    // folder, a pipe), is never replaced.
    if (!old.isOpen() && !missing)
        return openFailure(folder);
    if (old.isOpen() && isReadOnly(path, old.openedAs()))
        return openFailure(folder);
    // Nothing to add to a file that is there: it stays as it is.
    if (bytes.empty() && !missing)
        return {};
    auto file = std::make_unique<AtomicFile>(path);
    if (!file->isOpen())
        return openFailure(folder);
    char last = '\n';
    std::uint64_t copied = 0;
    if (old.isOpen()) {
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const ssize_t got = ::read(old.fd(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return fileError(report, FileAction::Read, path, errno);
            if (got == 0)
                break;
            if (!file->write(buffer.data(), static_cast<size_t>(got)))
                return fileError(report, FileAction::Write, path, file->error());
            last = buffer[static_cast<size_t>(got) - 1];
            copied += static_cast<std::uint64_t>(got);
        }
    }
    // A line cut by an older program stays a line of its own: the next
    // message is never glued onto it.
    if (last != '\n' && !bytes.empty() && !file->write("\r\n"))
        return fileError(report, FileAction::Write, path, file->error());
    if (!file->write(bytes))
        return fileError(report, FileAction::Write, path, file->error());
    out.file = std::move(file);
    out.wasMissing = missing;
    out.oldSize = copied;
    return {};
}

SmsFileResult appendBytes(const SmsFolderRef& folder, std::string_view bytes,
                          IErrorReport* report) {
    PreparedAppend prepared;
    if (SmsFileResult r = prepareAppend(folder, bytes, report, prepared); !r.ok())
        return r;
    if (prepared.file && !prepared.file->commit())
        return fileError(report, FileAction::Write, folder.file(), prepared.file->error());
    return {};
}

// Takes back an append that was put in place: the new file holds the old
// content first, so cutting it to the old size gives the old file again; a
// file the append made goes.
void undoAppend(const PreparedAppend& done) {
    const fs::path& path = done.file->target();
    if (done.wasMissing)
        ::unlink(path.c_str());
    else
        (void)::truncate(path.c_str(), static_cast<off_t>(done.oldSize));
}

void appendLine(std::string& out, const CSMSRecord& record) {
    std::string line;
    record.FormatLine(line);
    out += line;
    out += "\r\n";
}

} // namespace

SmsFileResult appendSMS2FolderFile(const CSMSRecord& record, const SmsFolderRef& folder,
                                   IErrorReport* report) {
    std::string bytes;
    appendLine(bytes, record);
    return appendBytes(folder, bytes, report);
}

SmsFileResult appendSMSList2FolderFile(const CSMSList& list, const SmsFolderRef& folder,
                                       IErrorReport* report) {
    std::vector<const CSMSRecord*> records;
    records.reserve(static_cast<size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i)
        records.push_back(list.GetAt(i));
    return appendSMSRecords2FolderFile(records, folder, report);
}

SmsFileResult appendSMSRecords2FolderFile(const std::vector<const CSMSRecord*>& records,
                                          const SmsFolderRef& folder, IErrorReport* report) {
    std::string bytes;
    for (const CSMSRecord* r : records)
        if (r)
            appendLine(bytes, *r);
    // An empty list still creates the folder's file, as every append does.
    return appendBytes(folder, bytes, report);
}

SmsFileResult saveSMSFolderFile(const CSMSList& list, const SmsFolderRef& folder,
                                IErrorReport* report) {
    const fs::path path = folder.file();
    if (list.GetCount() == 0) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return fileError(report, FileAction::Remove, path, errno);
        return {};
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && isReadOnly(path, st))
        return writeFailure(folder);
    if (list.SaveToFile(path, nullptr, report) < 0)
        return writeFailure(folder);
    return {};
}

SmsFileResult moveSMSRecords(const CSMSList& list, const std::unordered_set<int>& numbers,
                             const std::vector<const CSMSRecord*>& moved,
                             const SmsFolderRef& source, const SmsFolderRef* target,
                             IErrorReport* report) {
    // The source's new content is made ready first: what would stop its
    // rewrite stops the move before the target is touched.
    const fs::path sourcePath = source.file();
    std::string rest;
    for (int i = 0; i < list.GetCount(); ++i)
        if (const CSMSRecord* r = list.GetAt(i); r && numbers.count(r->GetUID()) == 0)
            appendLine(rest, *r);
    struct stat st {};
    if (::stat(sourcePath.c_str(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || isReadOnly(sourcePath, st)))
        return writeFailure(source);
    std::unique_ptr<AtomicFile> sourceFile;
    if (!rest.empty()) {
        sourceFile = std::make_unique<AtomicFile>(sourcePath);
        if (!sourceFile->isOpen())
            return writeFailure(source);
        if (!sourceFile->write(rest)) {
            if (report)
                report->ReportError(
                    frameworkFileErrorText(FileAction::Write, sourcePath, sourceFile->error()));
            return writeFailure(source);
        }
    }
    PreparedAppend appended;
    if (target) {
        std::string bytes;
        for (const CSMSRecord* r : moved)
            if (r)
                appendLine(bytes, *r);
        if (SmsFileResult r = prepareAppend(*target, bytes, report, appended); !r.ok())
            return r;
        if (appended.file && !appended.file->commit())
            return fileError(report, FileAction::Write, target->file(), appended.file->error());
    }
    // The target holds the messages now; the source gives them up, or the
    // target is put back.
    int error = 0;
    FileAction action = FileAction::Write;
    if (sourceFile) {
        if (!sourceFile->commit())
            error = sourceFile->error() ? sourceFile->error() : EIO;
    } else if (::unlink(sourcePath.c_str()) != 0 && errno != ENOENT) {
        error = errno;
        action = FileAction::Remove;
    }
    if (error == 0)
        return {};
    if (appended.file)
        undoAppend(appended);
    if (report)
        report->ReportError(frameworkFileErrorText(action, sourcePath, error));
    return action == FileAction::Remove ? SmsFileResult{{}, true} : writeFailure(source);
}
