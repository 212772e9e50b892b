/*
 * Maps SMS folder texts to their ".sys" file paths and reads a folder file into a CSMSList. System
 * folders use a fixed source text from kSmsSystemFolders; every other folder text goes to
 * makeSMSFileName as it is.
 */
#include "data/SMSFolders.h"

#include "data/DataHelpers.h"

namespace fs = std::filesystem;

// Entry order follows the SmsSystemFolder enum, whose values index this array.
const std::array<SmsSystemFolderInfo, 4> kSmsSystemFolders = {{
    {"[草稿箱]", "(草稿箱)", 3},
    {"[发件箱]", "(发件箱)", 6},
    {"[回收站]", "(垃圾箱)", 1},
    {"[上次搜索]", "(查找箱)", 8},
}};

std::string smsSystemFileName(int folder) {
    // An index outside 0 to 3 gives an empty name.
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
    // Only a file known to be missing counts as empty; when the check itself fails, LoadFromFile
    // reports the error.
    if (!fs::exists(path, ec) && !ec)
        return 0;
    return list.LoadFromFile(path, errorText);
}
