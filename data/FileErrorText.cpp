/*
 * Turns errno values and failed file actions into the Chinese texts the program's messages use,
 * leaving out any cause the program has no words for.
 */
#include "data/FileErrorText.h"

#include "Pallix/src/GbkText.h"
#include "platform/GbkPath.h"

#include <cerrno>

// Several errno values share one text. Any value not listed, including 0, gives an empty string.
std::string fileErrorText(int error) {
    switch (error) {
    case ENOENT: return "文件或文件夹不存在";
    case EACCES:
    case EPERM: return "没有访问权限";
    case ENOSPC:
    case EDQUOT: return "磁盘空间不足";
    case EROFS: return "磁盘只读";
    case EISDIR: return "同名的文件夹已存在";
    case ENOTDIR: return "路径中有同名的文件";
    case EEXIST: return "文件已存在";
    case ENAMETOOLONG: return "文件名太长";
    case EFBIG: return "文件太大";
    case EIO: return "磁盘读写出错";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case EBUSY:
    case ETXTBSY: return "文件正被使用";
    case EXDEV: return "不能跨磁盘移动文件";
    case ENOMEM: return "内存不足";
    case ELOOP: return "路径中的链接太多";
    case ETIMEDOUT:
    case ESTALE:
    case ENOLINK: return "网络磁盘没有响应";
    case EAGAIN: return "文件被锁定";
    default: return {};
    }
}

std::string fileErrorLine(int error) {
    std::string reason = fileErrorText(error);
    // An error without a text gives an empty string, so the caller can append the result
    // unconditionally.
    return reason.empty() ? reason : "\n原因: " + reason;
}

std::string frameworkFileErrorText(FileAction action, const std::filesystem::path& file,
                                   int error) {
    const char* done = "访问";
    switch (action) {
    case FileAction::Read: done = "读取"; break;
    case FileAction::Write: done = "写入"; break;
    case FileAction::Remove: done = "删除"; break;
    case FileAction::Rename: done = "重命名"; break;
    }
    // The system's own text is English: a cause without a text of ours is
    // given by its number.
    std::string reason = fileErrorText(error);
    // Error 0 gives no reason part, which leaves just the action and the file, ended with a
    // period.
    if (reason.empty() && error != 0)
        reason = gbk::format("错误代码=%d", error);
    std::string text = gbk::format("%s文件[%s]时出错", done, gbkFromPath(file).c_str());
    if (!reason.empty())
        text += ": " + reason;
    return text + ".";
}

std::string outOfMemoryText() {
    return "内存不足.";
}
