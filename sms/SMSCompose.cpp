/*
 * Applies the composing rules to GBK bytes: it counts characters and notes any double-byte one,
 * trims trailing blanks, filters and splits the typed numbers, and builds the refusal or the hour
 * question as GBK text. The functions share no state. The send dialog calls them on each edit and
 * again before sending.
 */
#include "sms/SMSCompose.h"

#include "Pallix/src/GbkText.h"

namespace smscompose {

int countChars(std::string_view text, bool& doubleByte) {
    doubleByte = false;
    int count = 0;
    // A byte with its high bit set starts a two-byte character, so the loop skips the trail byte
    // and counts the pair once. For example, "ab" plus one Chinese character is four bytes, counts
    // 3 and sets doubleByte.
    for (size_t i = 0; i < text.size(); ++i, ++count) {
        if (static_cast<unsigned char>(text[i]) & 0x80) {
            doubleByte = true;
            ++i; // the trail byte belongs to this character
        }
    }
    return count;
}

std::string trimTrailingBlanks(std::string_view text) {
    size_t end = text.size();
    // Only the space character is stripped. A text made only of spaces comes back empty.
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return std::string(text.substr(0, end));
}

// Only characters of one byte are digits or marks: a four-byte form holds
// digit bytes (94 39 FC 36) that are no digits the user typed.
std::string filterTypedNumbers(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // gbk::stepAt gives the byte length of the character at i. Multi-byte characters are
        // dropped whole, so none of their bytes can pass as a digit or a separator.
        const size_t n = gbk::stepAt(text, i);
        const char c = text[i];
        if (n > 1) {
            i += n;
        } else if ((c >= '0' && c <= '9') || c == ';' || c == ',') {
            out += c;
            ++i;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

std::vector<std::string> typedNumbers(std::string_view text) {
    std::vector<std::string> out;
    std::string run;
    for (size_t i = 0; i < text.size();) {
        const size_t n = gbk::stepAt(text, i);
        // Any character that is not a single-byte digit ends the current run. For example,
        // "138;139" gives two runs and "12a34" gives "12" and "34". A run that reaches the end is
        // added after the loop.
        if (n == 1 && text[i] >= '0' && text[i] <= '9') {
            run += text[i];
        } else if (!run.empty()) {
            out.push_back(std::move(run));
            run.clear();
        }
        i += n;
    }
    if (!run.empty())
        out.push_back(std::move(run));
    return out;
}

std::string lengthRefusal(int chars, bool doubleByte) {
    // Any double-byte character brings the limit down to 70. Pure single-byte text may have up to
    // 140. Exactly 70 or exactly 140 passes.
    if (doubleByte && chars > kMaxChineseChars)
        return gbk::format("中英文混合格式时,短信内容长度(%d)不能超过70!", chars);
    if (!doubleByte && chars > kMaxEnglishChars)
        return gbk::format("纯英文格式时,短信内容长度(%d)不能超过140!", chars);
    return {};
}

std::string hourQuestion(std::time_t now) {
    std::tm tm{};
    localtime_r(&now, &tm);
    // Hours 8 to 19 need no question. From 20:00 the question uses the second word (tomorrow
    // morning). Before 8:00 it uses the first. For example, at 21:05 the text shows "21:05" with
    // the second word.
    if (tm.tm_hour >= 8 && tm.tm_hour < 20)
        return {};
    char hhmm[8];
    std::strftime(hhmm, sizeof hhmm, "%H:%M", &tm);
    const char* when = tm.tm_hour < 8 ? "早晨" : "明早";
    return gbk::format(
        "运营商短信通道正常开放期间为(8:00-20:00)，当前本机时间为[%s]，短信通道可能关闭。\n"
        "如果此时发送短信，对方手机将于%s8:00以后才能收到该短信。\n"
        "您要继续发送该短信吗?(Y/N)",
        hhmm, when);
}

} // namespace smscompose
