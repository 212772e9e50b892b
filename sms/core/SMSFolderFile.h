#pragma once
// The SMS folders' files: every SMS folder (drafts, outbox, recycle bin, last
// search and each folder of the user's) keeps its messages in one file of the
// mysms folder, "<file name>.sys", whose name follows from the folder's text.
// Reading, appending, replacing and deleting them. Plain C++: a file error
// goes to the framework's error box handed in (report, none for no box); the
// program's own message is returned, and the windows show it after.
#include "data/SMSRecord.h"
#include "platform/ErrorReport.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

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
// an empty folder (0). The number of messages added, CSMSList::kOpenError
// with the reason in errorText, or CSMSList::kCancelled when progress
// stopped the read.
// With keep, only the messages it takes.
int loadSMSFolderFile(CSMSList& list, const SmsFolderRef& folder, std::string* errorText = nullptr,
                      const SmsReadProgress& progress = {}, const SmsRecordFilter& keep = {});

// The outcome of a write. failed: it did not happen; message: the
// program's own text to show then (GBK), empty when the framework's box
// already said all there is.
struct SmsFileResult {
    std::string message;
    bool failed = false;
    bool ok() const { return !failed; }
};

// Appends one message, creating the file when needed. Every write replaces
// the file as a whole, so a failure, a kill or a crash at any moment leaves
// the file's old content or its new one, never a cut line.
SmsFileResult appendSMS2FolderFile(const CSMSRecord& record, const SmsFolderRef& folder,
                                   IErrorReport* report = nullptr);
// Appends every message of the list in order; all or nothing likewise. An
// empty list creates a missing file and leaves one that is there.
SmsFileResult appendSMSList2FolderFile(const CSMSList& list, const SmsFolderRef& folder,
                                       IErrorReport* report = nullptr);
// The same for messages another list holds (null entries are passed over):
// a move or delete writes them before it takes them from the folder shown.
SmsFileResult appendSMSRecords2FolderFile(const std::vector<const CSMSRecord*>& records,
                                          const SmsFolderRef& folder,
                                          IErrorReport* report = nullptr);
// Takes the messages of these numbers out of the folder shown, whose
// messages list holds: into target first (in the order of moved), none
// for a purge; then source's file is rewritten with the rest, or deleted
// when none is left. All or nothing: when the source file cannot be
// rewritten (read-only, a failed write) the target file is put back as it
// was, and when the target cannot take them the source is not touched. The
// list itself is left as it is: the caller takes the messages from it after
// success. While both files change, a note in the target's mysms folder
// (kSmsMoveNoteName) says what changes, so that a kill between the two
// leaves nothing finishCutSMSMove cannot put right.
SmsFileResult moveSMSRecords(const CSMSList& list, const std::unordered_set<int>& numbers,
                             const std::vector<const CSMSRecord*>& moved,
                             const SmsFolderRef& source, const SmsFolderRef* target,
                             IErrorReport* report = nullptr);
// At start-up, before the temporary files of earlier runs are swept: a move
// or delete that a kill or crash cut between its two files, as its note in
// smsFolder tells, is finished (the source gives up the messages the target
// took), or taken back when the source's new content is gone; then the note
// goes. Whatever the files hold other than what the note says is left
// alone. Returns whether a note was there.
bool finishCutSMSMove(const std::filesystem::path& smsFolder);
// Replaces the file by the list's lines (CSMSList::SaveToFile, through a
// temporary file, so a failure keeps the old file); an empty list deletes the
// file. A missing file of an empty folder is no error.
SmsFileResult saveSMSFolderFile(const CSMSList& list, const SmsFolderRef& folder,
                                IErrorReport* report = nullptr);
