/*
 * Writes SMS records into the file of a folder, either appending one record or a list as
 * CRLF-terminated lines or replacing the file with a whole list. Appends go through appendBytes,
 * which opens with O_APPEND, syncs and on failure truncates back to the old length. Each function
 * returns an SmsFileResult: built empty on success, holding a GBK message naming the folder, its
 * file and the system error otherwise.
 */
#include "sms/SmsFolderFile.h"

#include "Pallix/src/GbkText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string openFailure(const SmsFolderRef& folder, int err) {
    return gbk::format("打开文件夹{%s}对应的文件{%s}时出错!\n%s", folder.name.c_str(),
                       folder.fileName.c_str(), std::strerror(err));
}

// Appends the bytes; on any failure the file is cut back to its old length,
// so a half-written line never reaches the folder.
SmsFileResult appendBytes(const SmsFolderRef& folder, const std::string& bytes) {
    const fs::path path = folder.file();
    // O_CREAT with mode 0600 makes the file on the first append into a new folder; O_APPEND puts
    // every write at the end even if the file grew meanwhile.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return {openFailure(folder, errno)};
    struct stat st {};
    // The size before writing is what a failed write is cut back to.
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return {openFailure(folder, err)};
    }
    const off_t oldSize = st.st_size;
    size_t done = 0;
    int err = 0;
    // write may take only part of the bytes or be interrupted; the loop resumes at the offset done
    // until all bytes are written or a real error occurs.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // fsync makes a failure to reach the disk count as a write error, so the truncate below also
    // covers it.
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (err != 0) {
        if (::ftruncate(fd, oldSize) != 0) {
            // Nothing more can be done; the message says the write failed.
        }
        ::close(fd);
        return {gbk::format("写入文件夹{%s}对应的文件{%s}时出错!\n%s", folder.name.c_str(),
                            folder.fileName.c_str(), std::strerror(err))};
    }
    // A close error after a successful fsync is reported but does not truncate.
    if (::close(fd) != 0)
        return {gbk::format("写入文件夹{%s}对应的文件{%s}时出错!\n%s", folder.name.c_str(),
                            folder.fileName.c_str(), std::strerror(errno))};
    return {};
}

// FormatLine gives one record's line without an end; the CRLF is added here for every record.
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

// Records are gathered into one buffer so the whole list goes in one append and one rollback; null
// entries are skipped, and an empty result touches no file at all.
SmsFileResult appendSMSList2FolderFile(const CSMSList& list, const SmsFolderRef& folder) {
    std::string bytes;
    for (int i = 0; i < list.GetCount(); ++i)
        if (const CSMSRecord* r = list.GetAt(i))
            appendLine(bytes, *r);
    if (bytes.empty())
        return {};
    return appendBytes(folder, bytes);
}

SmsFileResult saveSMSFolderFile(const CSMSList& list, const SmsFolderRef& folder) {
    const fs::path path = folder.file();
    // An empty folder has no file: it is removed, and std::filesystem::remove with an error code
    // reports no error when the file is already missing.
    if (list.GetCount() == 0) {
        std::error_code ec;
        fs::remove(path, ec);
        if (ec)
            return {gbk::format("删除文件夹{%s}对应的文件{%s}时出错!\n%s", folder.name.c_str(),
                                folder.fileName.c_str(), ec.message().c_str())};
        return {};
    }
    std::string reason;
    // SaveToFile signals failure by a negative return and fills reason, which is passed on in the
    // message.
    if (list.SaveToFile(path, &reason) < 0)
        return {gbk::format("保存文件夹{%s}中短信到文件{%s}时出错!\n%s", folder.name.c_str(),
                            folder.fileName.c_str(), reason.c_str())};
    return {};
}

