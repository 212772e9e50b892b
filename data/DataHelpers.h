#pragma once
// Small helpers shared by the data layer and the windows: dates, IDs,
// search keys, HTTP download and the INI wrappers.
// Texts are GBK byte strings.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Style 1 "%Y年%m月%d日", 2 "%Y/%m/%d", 3 "%y%m/%d", 4 "%y%m%d%H%M", else "%Y%m%d".
std::string getDateText(int style = 0);
// Sum of 1 (year), 2 (month), 4 (day) found and in range; outputs written only then.
int parseDateText(std::string_view text, int& year, int& month, int& day);
std::string makeGuidText();
// kind 0 personal, 1 company.
std::string makeCardID(std::string_view seed, int number, int kind);
// Whether a card's stored ID is none a relation can refer to (empty or
// overlong), so that the card gets a new one.
inline bool needsNewCardID(std::string_view id) {
    return id.empty() || id.size() > 10;
}
std::string makeSMSFileName(std::string_view folderName);
// class 1 digits, 2 letters, 3 both, 4 digits and '-', else charSet or "0123456789*#PT".
std::string filterChars(std::string_view text, int charClass, std::string_view charSet = {});
std::string makeSearchKey(std::string_view name);

// Bytes written, or -3000 to -3050 with a message in errorText. The file
// appears only when complete; a Content-Length above maxBytes is refused
// (-3035), and a body running on past its Content-Length ends with the
// 4096-byte read that reaches it.
constexpr long long kMaxDownloadBytes = 64LL * 1024 * 1024;

// When a download gives up. A real transfer runs far above 1 KB/s, so a body
// trickling below that for half a minute is a dead or hostile server. The
// program fetches files of a few kilobytes (the keyword list); five minutes
// also fit the largest body it takes (kMaxDownloadBytes) on a slow line of
// 256 KB/s.
struct DownloadLimits {
    long connectSeconds = 20;
    long minBytesPerSecond = 1024;
    long belowMinSeconds = 30;
    long totalSeconds = 300;
};

// Called about once a second and as the body comes (bytes so far, the
// whole or 0 while unknown); false cancels the download (-3050).
using DownloadProgress = std::function<bool(long long done, long long total)>;

long long downloadHttpFile(const std::string& host, const std::string& path,
                           const std::filesystem::path& localFile, std::string& errorText,
                           long long maxBytes = kMaxDownloadBytes,
                           const DownloadLimits& limits = {},
                           const DownloadProgress& progress = {});

int getIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
              int def);
std::string getIniString(const std::filesystem::path& file, std::string_view section,
                         std::string_view key, std::string_view def = {});
bool writeIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 int value);
bool writeIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view text);
