#include "sms/core/SMSKeywords.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/ListSection.h"
#include "platform/PrivateProfile.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace {

// Blanks, TABs and CR LF pairs go; a lone CR or LF stays. None of these bytes
// can be the second byte of a double-byte character. A stray lead byte that
// would pair with what follows once they are gone is kept as "?": across a
// dropped blank, 81 and "@" would read as another character.
std::string prepareText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::vector<size_t> strays; // offsets in out of stray lead bytes
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            i += 2;
            continue;
        }
        const size_t n = gbk::stepAt(text, i);
        if (n == 1 && gbk::isLeadByte(static_cast<unsigned char>(c)))
            strays.push_back(out.size());
        out.append(text.substr(i, n));
        i += n;
    }
    // Every other character was copied whole and reads as before; only a
    // stray byte can now start a longer unit.
    size_t next = 0;
    for (size_t i = 0; i < out.size();) {
        while (next < strays.size() && strays[next] < i)
            ++next;
        if (next < strays.size() && strays[next] == i && gbk::stepAt(out, i) > 1)
            out[i] = '?';
        i += gbk::stepAt(out, i);
    }
    return out;
}

// The offsets at which the characters of text start (as gbk::find may start
// a match), ordered by the at most depth bytes from each: the offsets whose
// bytes begin with a word of up to depth bytes are then one run of them.
// Prefix doubling: each round orders by twice the bytes of the one before,
// so the work is the text's length times log2(depth), whatever the text.
std::vector<std::uint32_t> sortedCharacterStarts(std::string_view text, size_t depth) {
    const size_t n = text.size();
    std::vector<std::uint32_t> order(n), rank(n), scratch(n), count;
    // Ranks from 1; 0 stands for the end of the text, below every byte.
    std::uint32_t top = 256;
    for (size_t i = 0; i < n; ++i) {
        order[i] = static_cast<std::uint32_t>(i);
        rank[i] = static_cast<unsigned char>(text[i]) + 1u;
    }
    // A stable counting sort of order by key, 0 to top.
    const auto sortBy = [&](const auto& key) {
        count.assign(top + 2, 0);
        for (const std::uint32_t i : order)
            ++count[key(i) + 1];
        for (size_t r = 1; r < count.size(); ++r)
            count[r] += count[r - 1];
        for (const std::uint32_t i : order)
            scratch[count[key(i)]++] = i;
        order.swap(scratch);
    };
    const auto byRank = [&](std::uint32_t i) { return rank[i]; };
    sortBy(byRank);
    for (size_t h = 1; h < depth; h *= 2) {
        // From the order by the first h bytes to the one by the first 2h.
        const auto after = [&](std::uint32_t i) { return i + h < n ? rank[i + h] : 0u; };
        sortBy(after);
        sortBy(byRank);
        std::uint32_t r = 0;
        for (size_t k = 0; k < n; ++k) {
            const std::uint32_t i = order[k];
            if (k == 0 || rank[i] != rank[order[k - 1]] || after(i) != after(order[k - 1]))
                ++r;
            scratch[i] = r;
        }
        rank.swap(scratch);
        top = r;
        if (r == n)
            break; // every offset apart: the order is final
    }
    std::vector<bool> isStart(n, false);
    for (size_t i = 0; i < n; i += gbk::stepAt(text, i))
        isStart[i] = true;
    std::erase_if(order, [&](std::uint32_t i) { return !isStart[i]; });
    return order;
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
    // The words are read as the settings read their lists: one pass over the
    // keys "V<n>" there, so a count far above them costs nothing.
    state.words = inilist::ListSection(doc.entries("SMSKeyword")).numberedValues("V", count);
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
    size_t longest = 0;
    for (const std::string& word : words)
        longest = std::max(longest, word.size());
    // One index of the text for the whole list: its character starts in the
    // order of the bytes from each, so that a word is one binary search, not
    // one pass over the text.
    const std::vector<std::uint32_t> starts = sortedCharacterStarts(text, longest);
    std::string found;
    for (const std::string& word : words) {
        if (word.empty())
            continue;
        auto at = std::lower_bound(starts.begin(), starts.end(), word,
                                   [text](std::uint32_t start, std::string_view w) {
                                       return text.substr(start, w.size()) < w;
                                   });
        // A word must end where a character ends, as gbk::find has it; only
        // one that ends in a lead byte or a piece of a four-byte form can
        // end inside one, and only then are its other places looked at.
        const bool mayEndInside = std::any_of(
            word.end() - static_cast<std::ptrdiff_t>(std::min<size_t>(word.size(), 3)), word.end(),
            [](char c) { return gbk::isLeadByte(static_cast<unsigned char>(c)); });
        while (mayEndInside && at != starts.end() && text.substr(*at, word.size()) == word &&
               !gbk::wholeCharacters(text, *at, word.size()))
            ++at;
        if (at == starts.end() || text.substr(*at, word.size()) != word)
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
