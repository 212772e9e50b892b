#pragma once
// Small helpers shared by the data layer and the windows: dates, IDs, the
// mobile-number check, search keys, HTTP download and the INI wrappers.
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
enum class MobileCheck : int {
    Ok = 1,
    BadLength = -101, // not 11 characters
    NotDigits = -102,
    BadFirstDigit = -103, // does not begin with 1
};
MobileCheck checkMobileNumber(std::string_view text);
// A phone text with the full-width forms people type in Chinese read as
// their ASCII ones: the digits, "＋", "－", "（", "）", "，", "．", "｜" and
// the full-width blank. Every other character stays as it is, double-byte ones
// whole.
std::string foldPhoneText(std::string_view text);
// Whether foldPhoneText would change anything: a text without a byte above
// ASCII is read as it is, without a copy.
bool mayFoldPhoneText(std::string_view text);
// The digits of a text, full-width ones as ASCII, in order.
std::string phoneDigits(std::string_view text);
// The length of a mark at text[at] that may part two numbers written in one
// cell, else 0: ",", "/", "|", "\\" (the key of "、" in English mode), "、",
// "；", "或", "和", "or", "·" and "•" (and "?", which stands for a character
// the text could not hold, such as "•" in a file read as GBK). Two numbers
// are parted there only when each side is a whole number.
size_t phoneNumberMarkAt(std::string_view text, size_t at);
// The length of a dash at text[at], else 0: "-" and "~" and their wider
// forms ("‐", "–", "—", "―", "－", "～"), all one mark. Between two whole
// numbers it parts them, inside one it joins its digit groups, and before a
// short run after a whole number it marks an extension.
size_t phoneDashAt(std::string_view text, size_t at);
// What a phone dials for one phone number as written: its digits, after a
// "+" when the number begins with one ("+86 137 0000 1111" gives
// "+8613700001111"), so a country code stays one; "" without digits. A whole
// number is seven digits or more. A short run after it is its extension only
// after a mark ("-", "转", "分机", "内线", "ext", "x", "#" or the pause ","),
// and follows it after a comma, the pause a phone dials it after:
// "010-12345678-8001" gives "01012345678,8001". A short run before a whole
// number after a mark or a word ("房号1203,138…"), a note in brackets after it
// ("(2个号)"), a tail after "/" and the trunk "(0)" after a country code are
// no part of it. China's code written before a fixed line without "+"
// ("(86)10-…", "86-10-…", "0086 10 …") dials as "+86", and the trunk "0"
// after "+86" is dropped: "+86 010-12345678" gives "+861012345678". An
// extension with no whole number before it ("分机：8001") dials nothing.
std::string dialNumber(std::string_view number);
// What two numbers as written are told apart by (the duplicate search): the
// dial number with China's country code read as the trunk "0" of a fixed
// line and as nothing before a mobile, so "+86 10 1234 5678" and
// "010 1234 5678" are one number, and "+86 138…" and "138…" another. An
// extension stays part of it; "" for a text that dials nothing.
std::string sameNumberKey(std::string_view number);
// The digits a message to one phone number as written goes to: without an
// extension and without a +86 or 0086 country code; "" after another
// country's code. Not checked as a mobile.
std::string smsNumberDigits(std::string_view number);
// The SMS number of one phone number as written ("+86 137 0000 1111",
// "139-1111-2222"): its digits without a +86 or 0086 country code, or ""
// when that is no mobile checkMobileNumber accepts (a fixed line, another
// country's number).
std::string smsMobileNumber(std::string_view number);
// The SMS recipients of a card's mobile field: the numbers it shows
// (phoneFieldNumbers), each as smsMobileNumber gives it, in order; numbers
// that are no mobile are passed over.
std::vector<std::string> smsMobileNumbers(std::string_view field);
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
