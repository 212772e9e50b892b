#pragma once
// The one reader of the phone numbers people write in a field: how a text
// parts into numbers (folding full-width forms, marks, dashes, line breaks,
// extensions, notes), how each dials, which two are one number, and the
// mobiles a message goes to. Every window, export, merge, search and the
// SMS window read numbers here. Texts are GBK byte strings.
#include "data/ValueList.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
// no part of it. China's code however written before a fixed line or a
// mobile ("+86", "0086", "(86)", "(+86)", "86-") dials as "+86", and the
// trunk "0" after it is dropped: "+86 010-12345678" and "(86)10-12345678"
// give "+861012345678", "0086 138 0013 8000" gives "+8613800138000", and
// so does "86 10 …" before a fixed line. An area code before a whole
// number after another mark is one number with it ("010\12345678"). An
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

// The numbers of a phone field the user types as text (office, fax, home,
// service, a company's mobile), the one reader of every window, export and
// merge: ";" always parts numbers, and so does a line break unless the next
// line begins with an extension word ("转8001", "分机 8001", "ext. 8001"); a
// blank parts two numbers only when each side is a number by itself
// ("95588 4006695588"), and is a digit group inside one otherwise
// ("010 6123 4567", "6123 4567").
std::vector<std::string> phoneFieldNumbers(std::string_view text);
// The same numbers handed to take one by one, in order, each a view into
// the text (or its folded copy) valid during the call only: a field of a
// million numbers is read without a copy of each.
void readPhoneFieldNumbers(std::string_view text,
                           const std::function<void(std::string_view)>& take);
// The field text of numbers that phoneFieldNumbers gives back one by one:
// a lone number as it is, several parted by blanks when they read back so,
// else in the codec's " ;" form.
std::string joinPhoneNumbers(const std::vector<std::string>& numbers);
// The same of a list field's numbers (a personal mobile list), without a
// copy of a long list: a lone number with blanks keeps the list's trailing
// " ;", and more than kBlankJoinedMost numbers always take the " ;" form.
inline constexpr int kBlankJoinedMost = 64;
std::string joinPhoneNumbers(const CValueList& numbers);
// What a window shows of a phone field: its numbers parted by separator
// ("; " on one line, a line break in a box of several lines).
inline constexpr std::string_view kShownPhoneSeparator = "; ";
inline constexpr std::string_view kPhoneLineBreak = "\r\n";
std::string shownPhoneText(std::string_view field,
                           std::string_view separator = kShownPhoneSeparator);
// Takes back the text of a box that showed shownPhoneText(field, separator):
// a text the user left as shown keeps the stored bytes, any other is read
// for its numbers and stored as joinPhoneNumbers gives them.
void storeShownPhoneText(std::string& field, std::string_view shown,
                         std::string_view separator = kShownPhoneSeparator);
// Appends the numbers of source that target lacks, both phone texts
// (phoneFieldNumbers), compared as the duplicate search compares them
// (sameNumberKey): "+86 138 0013 8000" is "13800138000". Several numbers are
// kept as joinPhoneNumbers gives them; nothing new leaves target as it was.
void mergePhoneNumbers(std::string& target, std::string_view source);
