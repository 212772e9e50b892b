#include "lists/ListRules.h"

namespace listrules {

bool passesLetterTab(std::string_view tab, std::string_view key) {
    if (tab.empty() || tab.front() == '@')
        return true;
    if (key.empty())
        return tab.front() == '?';
    char first = key.front();
    if (tab.front() == '?')
        return !(first >= 'A' && first <= 'Z');
    return tab.find(first) != std::string_view::npos;
}

namespace {
int leadingNumber(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}
} // namespace

bool isRecentlyModified(std::string_view date, std::time_t now) {
    if (date.size() != 8)
        return false;
    std::tm tm{};
    tm.tm_year = leadingNumber(date.substr(0, 4)) - 1900;
    tm.tm_mon = leadingNumber(date.substr(4, 2)) - 1;
    tm.tm_mday = leadingNumber(date.substr(6, 2)) + 3;
    tm.tm_isdst = -1;
    std::time_t limit = std::mktime(&tm);
    if (limit == static_cast<std::time_t>(-1))
        return false;
    return now <= limit;
}

std::string_view sexText(std::string_view sex) {
    if (sex.empty())
        return {};
    if (sex.front() == '1')
        return "男";
    if (sex.front() == '2')
        return "女";
    return {};
}

int starCount(std::string_view importance) {
    if (importance.empty() || importance.front() < '1' || importance.front() > '5')
        return 0;
    return importance.front() - '0';
}

bool isMarkedImportant(std::string_view state) {
    return state.find('E') != std::string_view::npos;
}

} // namespace listrules
