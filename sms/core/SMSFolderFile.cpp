#include "sms/core/SMSFolderFile.h"

#include "Pallix/src/GbkText.h"
#include "data/AppPaths.h"
#include "data/DataHelpers.h"
#include "data/FileErrorText.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sstream>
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
                      const SmsReadProgress& progress, const SmsRecordFilter& keep) {
    const fs::path path = folder.file();
    std::error_code ec;
    if (!fs::exists(path, ec) && !ec)
        return 0;
    return list.LoadFromFile(path, errorText, progress, keep);
}

namespace {

SmsFileResult openFailure(const SmsFolderRef& folder) {
    return {gbk::format("打开文件夹{%s}对应的文件{%s}时出错!", folder.name.c_str(),
                        folder.fileName.c_str()),
            true};
}

// The folder's message, with why the file could not be written, as the
// read's message gives it.
SmsFileResult writeFailure(const SmsFolderRef& folder, const std::string& reason) {
    return {gbk::format("保存文件夹{%s}中短信到文件{%s}时出错!", folder.name.c_str(),
                        folder.fileName.c_str()) +
                (reason.empty() ? std::string() : "\n原因: " + reason),
            true};
}

// "what(cause)", the form of the read's reasons.
std::string failedBecause(std::string_view what, int error) {
    std::string text(what);
    if (const std::string cause = fileErrorText(error); !cause.empty())
        text += "(" + cause + ")";
    return text;
}

// Why a folder file that is there may not be replaced; empty when it may.
std::string refusalOf(const fs::path& path, const struct stat& st);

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

std::string refusalOf(const fs::path& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode))
        return failedBecause("无法写入文件", EISDIR);
    if (!S_ISREG(st.st_mode))
        return "不是普通文件(可能是设备、管道或文件夹),无法写入";
    if (isReadOnly(path, st))
        return failedBecause("无法写入文件",
                             ::access(path.c_str(), W_OK) != 0 && errno == EROFS ? EROFS : EACCES);
    return {};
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
        return writeFailure(folder, refusalOf(path, st));
    std::string reason;
    if (list.SaveToFile(path, &reason, report) < 0)
        return writeFailure(folder, reason);
    return {};
}

namespace {

// What a file was, or is to be, when a move noted it: its identity and size,
// so that a start can tell which of its steps reached the disk.
struct NotedFile {
    bool present = false;
    std::uint64_t device = 0, inode = 0, size = 0;
};

// The name itself, a link not followed: the files a move notes are the ones
// it resolved, and a link found there later is another file.
NotedFile notedState(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size)};
}

bool sameFile(const NotedFile& a, const NotedFile& b) {
    return a.present == b.present &&
           (!a.present || (a.device == b.device && a.inode == b.inode && a.size == b.size));
}

// The note of a move between two folder files: the target takes the
// messages first, then the source gives them up (its new content waits in a
// file of its own beside it, or the source goes when none is left).
struct MoveNote {
    fs::path target, source, sourceNewFile;
    NotedFile targetOld, targetNew, sourceOld, sourceNew; // sourceNew absent: the source goes
};

constexpr std::string_view kNoteHead = "velmoran sms move 1";

// Paths as hex digits: any byte a path holds, line breaks too, reads back.
std::string hexOf(const fs::path& path) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : path.native()) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

bool pathOfHex(std::string_view hex, fs::path& path) {
    if (hex == "-") {
        path.clear();
        return true;
    }
    if (hex.size() % 2 != 0)
        return false;
    auto value = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]), low = value(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    path = bytes;
    return true;
}

std::string noteText(const MoveNote& note) {
    auto file = [](const char* key, const fs::path& path, const NotedFile& f) {
        return std::string(key) + " " + hexOf(path) + " " + (f.present ? "1" : "0") + " " +
               std::to_string(f.device) + " " + std::to_string(f.inode) + " " +
               std::to_string(f.size) + "\n";
    };
    return std::string(kNoteHead) + "\n" + file("target-old", note.target, note.targetOld) +
           file("target-new", note.target, note.targetNew) +
           file("source-old", note.source, note.sourceOld) +
           file("source-new", note.sourceNewFile, note.sourceNew) + "end\n";
}

bool readNote(std::string_view text, MoveNote& note) {
    std::istringstream in{std::string(text)};
    std::string line;
    if (!std::getline(in, line) || line != kNoteHead)
        return false;
    auto file = [&in](const char* key, fs::path& path, NotedFile& f) {
        std::string word, hex;
        int present = 0;
        if (!(in >> word >> hex >> present >> f.device >> f.inode >> f.size) || word != key ||
            (present != 0 && present != 1))
            return false;
        f.present = present == 1;
        return pathOfHex(hex, path);
    };
    fs::path again;
    std::string end;
    return file("target-old", note.target, note.targetOld) &&
           file("target-new", again, note.targetNew) && again == note.target &&
           file("source-old", note.source, note.sourceOld) &&
           file("source-new", note.sourceNewFile, note.sourceNew) && (in >> end) && end == "end" &&
           !note.target.empty() && !note.source.empty();
}

fs::path notePath(const fs::path& smsFolder) {
    return smsFolder / kSmsMoveNoteName;
}

// Puts the note in place, on disk, before the first of the two files changes.
// The note is a file of the program's own: a link standing at its name is
// taken away, never written through.
int writeNote(const fs::path& path, const MoveNote& note) {
    if (struct stat st{}; ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (std::error_code ec; !removeWholeFile(path, ec))
            return ec.value();
    }
    AtomicFile file(path);
    if (file.isOpen() && file.target() != path)
        return ELOOP;
    if (!file.isOpen() || !file.write(noteText(note)) || !file.commit())
        return file.error() ? file.error() : EIO;
    return 0;
}

void removeNote(const fs::path& path) {
    std::error_code ec;
    removeWholeFile(path, ec);
}

// Cuts a target back to its old size: only the very file the move put there,
// opened without following a link and with no other name, so that no file
// outside the folder is ever cut through one.
void cutBack(const fs::path& path, const NotedFile& noted, std::uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
        static_cast<std::uint64_t>(st.st_dev) == noted.device &&
        static_cast<std::uint64_t>(st.st_ino) == noted.inode)
        (void)::ftruncate(fd, static_cast<off_t>(size));
    ::close(fd);
}

} // namespace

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
    if (::stat(sourcePath.c_str(), &st) == 0) {
        if (std::string refused = refusalOf(sourcePath, st); !refused.empty())
            return writeFailure(source, refused);
    }
    std::unique_ptr<AtomicFile> sourceFile;
    if (!rest.empty()) {
        sourceFile = std::make_unique<AtomicFile>(sourcePath);
        if (!sourceFile->isOpen())
            return writeFailure(source, failedBecause("无法创建文件", sourceFile->error()));
        if (!sourceFile->write(rest)) {
            if (report)
                report->ReportError(
                    frameworkFileErrorText(FileAction::Write, sourcePath, sourceFile->error()));
            return writeFailure(source, failedBecause("写入文件时出错", sourceFile->error()));
        }
    }
    PreparedAppend appended;
    fs::path note;
    if (target) {
        std::string bytes;
        for (const CSMSRecord* r : moved)
            if (r)
                appendLine(bytes, *r);
        if (SmsFileResult r = prepareAppend(*target, bytes, report, appended); !r.ok())
            return r;
    }
    if (appended.file) {
        // Two files change one after the other: a kill between them would
        // leave the messages in both. The note says what changes, so that
        // the next start finishes the move (or takes it back).
        MoveNote noted;
        noted.target = appended.file->target();
        noted.targetOld = notedState(noted.target);
        noted.targetNew = notedState(appended.file->temporaryPath());
        noted.source = sourceFile ? sourceFile->target() : sourcePath;
        noted.sourceOld = notedState(noted.source);
        if (sourceFile) {
            if (!sourceFile->sync()) {
                if (report)
                    report->ReportError(
                        frameworkFileErrorText(FileAction::Write, sourcePath, sourceFile->error()));
                return writeFailure(source, failedBecause("写入文件时出错", sourceFile->error()));
            }
            noted.sourceNewFile = sourceFile->temporaryPath();
            noted.sourceNew = notedState(noted.sourceNewFile);
        }
        note = notePath(target->smsFolder);
        if (const int error = writeNote(note, noted); error != 0) {
            if (report)
                report->ReportError(frameworkFileErrorText(FileAction::Write, note, error));
            return writeFailure(*target, failedBecause("写入文件时出错", error));
        }
        if (!appended.file->commit()) {
            removeNote(note);
            return fileError(report, FileAction::Write, target->file(), appended.file->error());
        }
    }
    // The target holds the messages now; the source gives them up, or the
    // target is put back.
    int error = 0;
    FileAction action = FileAction::Write;
    if (sourceFile) {
        if (!sourceFile->commit())
            error = sourceFile->error() ? sourceFile->error() : EIO;
    } else if (std::error_code ec; !removeWholeFile(sourcePath, ec)) {
        error = ec.value();
        action = FileAction::Remove;
    }
    if (error != 0 && appended.file)
        undoAppend(appended);
    if (!note.empty())
        removeNote(note);
    if (error == 0)
        return {};
    if (report)
        report->ReportError(frameworkFileErrorText(action, sourcePath, error));
    return action == FileAction::Remove
               ? SmsFileResult{{}, true}
               : writeFailure(source, failedBecause("写入文件时出错", error));
}

bool finishCutSMSMove(const fs::path& smsFolder) {
    const fs::path path = notePath(smsFolder);
    std::string text;
    {
        RegularFile file(path, 1 << 16);
        if (!file.isOpen())
            return false;
        std::vector<char> buffer(static_cast<size_t>(file.size()));
        size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t got = ::read(file.fd(), buffer.data() + done, buffer.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        text.assign(buffer.data(), done);
    }
    MoveNote note;
    // A note that reads as no move (one the user edited) changes nothing,
    // nor does one naming a file outside the SMS folder: the note only ever
    // names folder files, and what it names is cut or removed.
    const fs::path folder = (smsFolder / kSmsMoveNoteName).parent_path();
    const auto inFolder = [&](const fs::path& file) {
        return file.empty() || file.parent_path() == folder;
    };
    if (readNote(text, note) && inFolder(note.target) && inFolder(note.source) &&
        inFolder(note.sourceNewFile)) {
        const NotedFile sourceNow = notedState(note.source);
        const bool sourceDone =
            note.sourceNew.present ? sameFile(sourceNow, note.sourceNew) : !sourceNow.present;
        // Only a move whose target took the messages and whose source still
        // holds them is cut; anything else found there is left as it is.
        if (!sourceDone && sameFile(notedState(note.target), note.targetNew) &&
            sameFile(sourceNow, note.sourceOld)) {
            std::error_code ec;
            bool finished = false;
            if (!note.sourceNew.present)
                finished = removeWholeFile(note.source, ec);
            else if (sameFile(notedState(note.sourceNewFile), note.sourceNew) &&
                     note.sourceNewFile.parent_path() == note.source.parent_path())
                finished = renameWholeFile(note.sourceNewFile, note.source, ec);
            // Without the source's new content the target gives the
            // messages back: it held the old content first.
            if (!finished) {
                if (note.targetOld.present)
                    cutBack(note.target, note.targetNew, note.targetOld.size);
                else
                    ::unlink(note.target.c_str());
            }
        }
    }
    removeNote(path);
    return true;
}
