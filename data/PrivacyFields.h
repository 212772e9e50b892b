#pragma once
// The stored forms of a personal card's private data: the birthday text
// (solar part, then " @" and the lunar part), the anniversary list, and the
// zodiac animal and star sign derived from a birthday.
#include <array>
#include <string>
#include <string_view>
#include <vector>

// The six birthday parts as the user typed them (digits, possibly empty).
struct BirthdayParts {
    std::string solarYear, solarMonth, solarDay;
    std::string lunarYear, lunarMonth, lunarDay;
    friend bool operator==(const BirthdayParts&, const BirthdayParts&) = default;
};

// "1980-5-3 @1980-3-18"; " @1980-3-18" for a lunar date alone; "" when all
// six parts are empty. Parts are written as given.
std::string composeBirthday(const BirthdayParts& parts);
// Splits at the first "@"; each side read as a date, parts out of range left
// empty. A day its month lacks (2/30) is in range and stays.
BirthdayParts parseBirthday(std::string_view text);

// The twelve animals ("子鼠" ...) and the twelve star signs as the boxes list
// them (without the empty entry).
const std::array<const char*, 12>& zodiacNames();
const std::array<const char*, 12>& starSignNames();
// The 56 ethnic groups of the ethnic group box (without the empty entry).
const std::vector<std::string>& ethnicGroups();

// The animal of a lunar year, "" below 1901.
std::string zodiacOfLunarYear(int lunarYear);
// The star sign of a solar month and day, "" when either is below 1.
std::string starSignOf(int month, int day);

// One anniversary: date "YYYYMMDD" (year "0000" when none), type "公历" or
// "农历", note.
struct Anniversary {
    std::string date, type, note;
    friend bool operator==(const Anniversary&, const Anniversary&) = default;
};
inline constexpr int kMaxAnniversaries = 5;
inline constexpr char kSolarType[] = "公历";
inline constexpr char kLunarType[] = "农历";

// "%04s%02s%02s" of the texts, padded on the left with zeros.
std::string anniversaryDate(std::string_view year, std::string_view month, std::string_view day);
// Items without a date are skipped; an item without a type reads as solar.
std::vector<Anniversary> parseAnniversaries(std::string_view text);
std::string joinAnniversaries(const std::vector<Anniversary>& items);

// The 40 industries of the industry boxes (without the empty entry).
const std::vector<std::string>& industries();
