#include "sms/core/SMSKeywords.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/SettingsStore.h"
#include "platform/PrivateProfile.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace {

// Blanks, TABs and CR LF pairs go; a lone CR or LF stays. None of these bytes
// can be the second byte of a double-byte character.
std::string prepareText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t')
            continue;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

// Takes the list of a downloaded file when its version is higher.
void takeDownloadedList(SmsKeywordState& state, const std::filesystem::path& file) {
    // The user's cache is outside input too: only a regular file of the
    // size a download may have is read.
    const RegularFileRead read =
        readRegularFile(file, static_cast<std::uint64_t>(kMaxSmsKeywordFileBytes));
    if (!read.ok())
        return;
    const profile::Document doc = profile::Document::parse(read.bytes);
    const std::string ver = gbk::trim(doc.getString("SMSKeyword", "Ver", "", 512));
    if (gbk::compareNoCase(state.ver, ver) >= 0)
        return;
    state.ver = ver;
    const int count = doc.getInt("SMSKeyword", "Count", -444);
    if (count <= 0)
        return;
    // One pass over the keys that exist: a count far above them costs
    // nothing, and the list is capped in words and word length.
    std::vector<std::pair<long, std::string>> numbered;
    for (const profile::Entry& e : doc.entries("SMSKeyword")) {
        // "V%d" exactly: "V01" is no name of V1 (letter case aside, as a read
        // by key ignores it).
        if (e.key.size() < 2 || e.key.size() >= 10 || (e.key[0] != 'V' && e.key[0] != 'v') ||
            e.key[1] == '0' || e.key.find_first_not_of("0123456789", 1) != std::string::npos)
            continue;
        const long n = std::strtol(e.key.c_str() + 1, nullptr, 10);
        if (n >= 1 && n <= count)
            numbered.emplace_back(n, e.value);
    }
    // The first of a repeated key counts, as a read by key would give it.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    state.words.clear();
    long previous = 0;
    for (auto& [n, value] : numbered) {
        if (n == previous)
            continue;
        previous = n;
        std::string word = gbk::trim(gbk::safePrefix(value, 511));
        if (isAcceptableSensitiveKeyword(word))
            state.words.push_back(std::move(word));
        if (state.words.size() >= kMaxSensitiveKeywords)
            break;
    }
}

} // namespace

const std::vector<std::string>& builtinSensitiveKeywords() {
    static const std::vector<std::string> words = {
        "平米", "m2",   "开盘", "独",   "热线", "免费", "短信", "信息", "激情",
        "中央", "抢",   "奖",   "发票", "发售", "办证", "央视", "中奖", "核",
        "CCTV", "贷款", "AV",   "浪",   "群发", "彩票", "福彩", "体彩", "丰胸",
        "乳",   "元",   "www",  "语音", "拨打", "合约", "广告"};
    return words;
}

std::filesystem::path smsKeywordFilePath() {
    std::filesystem::path base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        base = cache;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".cache";
    else
        base = std::filesystem::temp_directory_path();
    return base / "velmoran" / "velmoran.sms";
}

SmsKeywordSource defaultSmsKeywordSource(std::string host) {
    SmsKeywordSource source;
    source.host = std::move(host);
    source.localFile = smsKeywordFilePath();
    return source;
}

std::string sensitiveKeywordHour(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d%H", &local);
    return text;
}

SmsKeywordFetch fetchSensitiveKeywordFile(const SmsKeywordSource& source,
                                          const DownloadProgress& progress) {
    std::error_code ec;
    std::filesystem::create_directories(source.localFile.parent_path(), ec);
    SmsKeywordFetch fetched;
    fetched.ok = downloadHttpFile(source.host, source.path, source.localFile, fetched.reason,
                                  kMaxSmsKeywordFileBytes, source.limits, progress) >= 0;
    if (fetched.ok)
        fetched.reason.clear();
    return fetched;
}

void RefreshSensitiveKeywords(SmsKeywordState& state, const SmsKeywordSource& source,
                              const SmsBoxFn& box, std::string nowHour,
                              const SmsKeywordFetcher& fetch) {
    if (nowHour.empty())
        nowHour = sensitiveKeywordHour(std::time(nullptr));
    if (gbk::compareNoCase(state.uptTime, nowHour) >= 0)
        return;
    // Stamped first: a failed download is not tried again within the hour.
    // Without a host the installation names, the download fails before any
    // request is made, and is told as any failed download.
    state.uptTime = nowHour;
    const SmsKeywordFetch fetched = fetch ? fetch(source) : fetchSensitiveKeywordFile(source);
    if (fetched.ok) {
        takeDownloadedList(state, source.localFile);
        return;
    }
    if (box) {
        msgbox::Call c;
        c.text = gbk::format("更新最新敏感关键字失败(原因:%s).\n将使用本地敏感关键字库进行检查!",
                             fetched.reason.c_str());
        c.caption = "提示";
        c.icon = msgbox::Icon::Warning;
        box(c);
    }
}

std::string findSensitiveKeywords(std::string_view text, const std::vector<std::string>& words) {
    std::string found;
    for (const std::string& word : words) {
        if (word.empty() || !gbk::contains(text, word))
            continue;
        if (!found.empty())
            found += ',';
        found += word;
    }
    return found;
}

int CheckSensitiveKeyword(std::string_view content, SmsKeywordState& state,
                          const SmsKeywordSource& source, std::string& found, const SmsBoxFn& box,
                          std::string nowHour, const SmsKeywordFetcher& fetch) {
    if (content.empty())
        return 1;
    RefreshSensitiveKeywords(state, source, box, std::move(nowHour), fetch);
    if (state.words.empty()) {
        state.ver = kBuiltinKeywordVersion;
        state.words = builtinSensitiveKeywords();
    }
    found = findSensitiveKeywords(prepareText(content), state.words);
    return found.empty() ? 1 : 0;
}
