#pragma once
// The check of an SMS text for words that mobile operators block (and still
// charge for). The word list is refreshed from the maker's web host at most
// once an hour, else the one in the settings is used, else the built-in one.
// Plain C++; texts are GBK.
#include "data/DataHelpers.h"
#include "platform/MessageBoxCall.h"

#include <ctime>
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

// The most a keyword file may be: far above any list the maker serves, and
// its list written back into Velmoran.INI as "Value<n>" lines stays well
// inside what the settings file is read up to. A larger reply is refused.
inline constexpr long long kMaxSmsKeywordFileBytes = 1LL << 20;

// A file of a few kilobytes: a host that does not answer in 10 s, a reply
// that crawls below 1 KB/s for 10 s, and any download past 30 s in all give
// up, so the check falls back to the list in use well within a minute.
inline constexpr DownloadLimits kSmsKeywordDownloadLimits{
    .connectSeconds = 10, .minBytesPerSecond = 1024, .belowMinSeconds = 10, .totalSeconds = 30};

// Where the keyword file comes from and where it is kept.
struct SmsKeywordSource {
    // The maker's web host, "name" or "name:port". Empty: nothing is
    // downloaded and the list in use is checked against.
    std::string host;
    std::string path = "/velmoran.sms";
    std::filesystem::path localFile; // per user (smsKeywordFilePath())
    DownloadLimits limits = kSmsKeywordDownloadLimits;
};

inline constexpr const char* kBuiltinKeywordVersion = "20091221";
// The 34 built-in words, in their order.
const std::vector<std::string>& builtinSensitiveKeywords();

// The user's own copy of the keyword file (in the user's cache folder).
std::filesystem::path smsKeywordFilePath();
// The configured host (may be empty) and the user's own copy.
SmsKeywordSource defaultSmsKeywordSource(std::string host);

// One download of the keyword file into source.localFile (by a temporary
// file and a rename): ok, or the reason it failed or was cancelled.
struct SmsKeywordFetch {
    bool ok = false;
    std::string reason;
};
// Runs on the calling thread; progress may cancel it (false).
SmsKeywordFetch fetchSensitiveKeywordFile(const SmsKeywordSource& source,
                                          const DownloadProgress& progress = {});
// How a check has the file fetched: the window thread hands the download to
// a worker behind a progress dialog with Cancel; a worker fetches it itself.
using SmsKeywordFetcher = std::function<SmsKeywordFetch(const SmsKeywordSource&)>;

// Shows a box on the thread that owns the windows and returns its answer.
using SmsBoxFn = std::function<int(const msgbox::Call&)>;

// "%Y%m%d%H" of the current local time, the hour the update stamp holds.
std::string sensitiveKeywordHour(std::time_t now);

// The hourly update alone: when a host is configured and the stamp is older
// than nowHour (empty: read the clock), stamps the hour, fetches the file
// (through fetch, else on the calling thread) and takes its list when its
// version is higher; a failed or cancelled download is warned about through
// box and the list in use stays.
void RefreshSensitiveKeywords(SmsKeywordState& state, const SmsKeywordSource& source,
                              const SmsBoxFn& box, std::string nowHour = {},
                              const SmsKeywordFetcher& fetch = {});

// 1 when content is clean, 0 when words were found (joined by "," in found,
// in list order). Refreshes the list first (RefreshSensitiveKeywords). An
// empty content returns 1 at once, found unchanged.
int CheckSensitiveKeyword(std::string_view content, SmsKeywordState& state,
                          const SmsKeywordSource& source, std::string& found, const SmsBoxFn& box,
                          std::string nowHour = {}, const SmsKeywordFetcher& fetch = {});

// The search alone: the words of list found in text, joined by ",".
std::string findSensitiveKeywords(std::string_view text, const std::vector<std::string>& words);
