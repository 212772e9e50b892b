#pragma once
// The row rules of the card lists as plain functions: letter tabs, the bold
// rule of recently modified cards, the sex and star cells.
#include <ctime>
#include <string_view>

namespace listrules {

// Whether a card with this search key is listed under the tab.
bool passesLetterTab(std::string_view tabText, std::string_view searchKey);
// Whether the stored files' time type holds the moment: the dates it cannot
// hold (before 1970, after January 2038) are never bold and have no tab of
// their own.
bool isHeldByTimeType(std::time_t t);
// Bold up to and including local midnight at the start of the modified day + 3.
// Only a date of exactly 8 characters (YYYYMMDD) counts.
bool isRecentlyModified(std::string_view modifiedDate, std::time_t now);
// "男" for 1, "女" for 2, empty otherwise (first character of the field).
std::string_view sexText(std::string_view sexField);
// 1 to 5 from the first character of the importance field, 0 otherwise.
int starCount(std::string_view importance);
// Whether the state letters mark the card important (red).
bool isMarkedImportant(std::string_view state);

// The SMS list's date tabs: "@", "?", "今天", "昨天", "本周", "上周", "本月",
// "上月", "今年", "去年", "更早". Weeks run Monday to Sunday.
// The day a message's time names, at local midnight; false when it names none
// (no date read, a zero part, an impossible day such as 30 February, or a day
// the time type cannot hold).
bool smsDate(std::string_view time, std::time_t& day);
bool passesSmsDateTab(std::string_view tabText, std::string_view time, std::time_t now);
// Bold up to three days after the day read from positions 0-3, 4-5 and 6-7,
// whatever the form, with out-of-range parts carried over.
bool isRecentSms(std::string_view time, std::time_t now);

} // namespace listrules
