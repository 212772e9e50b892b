#pragma once
// The check of an SMS text for words that mobile operators block (and still
// charge for). The word list is refreshed from the maker's web host at most
// once an hour, else the one in the settings is used, else the built-in one.
// Plain C++; texts are GBK.
#include "platform/MessageBoxCall.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The keyword part of the settings ([SMSKeyword] of Velmoran.INI).
struct SmsKeywordState {
    std::string uptTime; // "%Y%m%d%H" of the last download attempt, "" when never
    std::string ver;     // version of the list in use, by convention yyyymmdd
    std::vector<std::string> words;
};

// Where the keyword file comes from and where it is kept.
struct SmsKeywordSource {
    std::string host; // the maker's web host, "name" or "name:port"
    std::string path = "/velmoran.sms";
    std::filesystem::path localFile; // per user (smsKeywordFilePath())
};

inline constexpr const char* kBuiltinKeywordVersion = "20091221";
// The 34 built-in words, in their order.
const std::vector<std::string>& builtinSensitiveKeywords();

// The user's own copy of the keyword file (in the user's cache folder).
std::filesystem::path smsKeywordFilePath();
// The maker's web host and the user's own copy.
SmsKeywordSource defaultSmsKeywordSource();

// Shows a box on the thread that owns the windows and returns its answer.
using SmsBoxFn = std::function<int(const msgbox::Call&)>;

// 1 when content is clean, 0 when words were found (joined by "," in found,
// in list order). May download the keyword file into source.localFile (by a
// temporary file and a rename) and update state; a failed download is warned
// about through box. An empty content returns 1 at once, found unchanged.
// nowHour is the current local time as "%Y%m%d%H" (empty: read the clock).
int CheckSensitiveKeyword(std::string_view content, SmsKeywordState& state,
                          const SmsKeywordSource& source, std::string& found, const SmsBoxFn& box,
                          std::string nowHour = {});

// The search alone: the words of list found in text, joined by ",".
std::string findSensitiveKeywords(std::string_view text, const std::vector<std::string>& words);
