#pragma once
// Writing the SMS folder files: append a message or a list, replace a folder's
// file or delete it. Plain C++: the functions return the user's message on
// failure and show nothing; the windows decide what to show. Reading and the
// folders' file names are in data/SMSFolders.h.
#include "data/SMSFolders.h"

// The outcome of a write: empty message when it worked, else the text to
// show the user (GBK), with the reason in Chinese when there is one.
struct SmsFileResult {
    std::string message;
    bool ok() const { return message.empty(); }
};

// Appends one message, creating the file when needed. Every write replaces
// the file as a whole, so a failure, a kill or a crash at any moment leaves
// the file's old content or its new one, never a cut line.
SmsFileResult appendSMS2FolderFile(const CSMSRecord& record, const SmsFolderRef& folder);
// Appends every message of the list in order; all or nothing likewise.
SmsFileResult appendSMSList2FolderFile(const CSMSList& list, const SmsFolderRef& folder);
// Replaces the file by the list's lines (through a temporary file, so a
// failure keeps the old file); an empty list deletes the file. A missing file
// of an empty folder is no error.
SmsFileResult saveSMSFolderFile(const CSMSList& list, const SmsFolderRef& folder);

