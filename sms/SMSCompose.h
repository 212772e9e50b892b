#pragma once
// The rules of composing an SMS, apart from any window: counting the text,
// the typed numbers, the length limits and the questions about the hour.
// Texts are GBK.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace smscompose {

inline constexpr int kMaxRecipients = 200;
inline constexpr int kMaxChineseChars = 70;
inline constexpr int kMaxEnglishChars = 140;

// Characters of the text: a double-byte character counts once. doubleByte
// tells whether any was met.
int countChars(std::string_view text, bool& doubleByte);
// The text without its trailing blanks; TABs and line breaks are the
// user's text and stay.
std::string trimTrailingBlanks(std::string_view text);
// The typed box keeps digits, ';', ',' and CR LF pairs only.
std::string filterTypedNumbers(std::string_view text);
// The runs of digits, in order.
std::vector<std::string> typedNumbers(std::string_view text);
// The refusal of a text that is too long for its kind, or empty.
std::string lengthRefusal(int chars, bool doubleByte);
// The question asked before sending outside 8:00 to 20:00 (with the time as
// "%H:%M"), or empty within those hours.
std::string hourQuestion(std::time_t now);

} // namespace smscompose
