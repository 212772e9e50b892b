#pragma once
// The SMS folders' files: every SMS folder (drafts, outbox, recycle bin, last
// search and each folder of the user's) keeps its messages in one file of the
// mysms folder, "<file name>.sys", whose name follows from the folder's text.
#include "data/SMSRecord.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

// One folder: its text in the folder tree (used only in messages) and the
// name of its file without the ".sys".
struct SmsFolderRef {
    std::filesystem::path smsFolder; // the mysms folder
    std::string name;                // e.g. "[发件箱]" or a user folder's text
    std::string fileName;            // 8 characters from makeSMSFileName

    std::filesystem::path file() const;
};

// The four system folders, in the tree's order.
enum SmsSystemFolder { SmsDrafts = 0, SmsOutbox = 1, SmsRecycleBin = 2, SmsLastSearch = 3 };
struct SmsSystemFolderInfo {
    const char* item;       // the tree's text, "[草稿箱]"
    const char* fileSource; // the text the file name is made from, "(草稿箱)"
    int image;              // navigation image
};
extern const std::array<SmsSystemFolderInfo, 4> kSmsSystemFolders;
// The file name of a system folder (fixed) or of a user folder's text.
std::string smsSystemFileName(int folder);
std::string smsFolderFileName(std::string_view folderText);

// <smsFolder>/<fileName>.sys
std::filesystem::path smsFolderFilePath(const std::filesystem::path& smsFolder,
                                        std::string_view fileName);

// Reading a folder: appends the file's messages to the list. A missing file is
// an empty folder (0). The number of messages added, or CSMSList::kOpenError
// with the reason in errorText.
int loadSMSFolderFile(CSMSList& list, const SmsFolderRef& folder, std::string* errorText = nullptr);
