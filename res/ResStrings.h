#pragma once
// The string table (GBK texts).
#include <string>

// The text of string id, or "" when the table has none.
std::string LoadResString(int id);

// The maker's addresses: web site, forum and support mail.
inline constexpr const char* makerWebsite = "https://www.halvex.example/velmoran/";
inline constexpr const char* makerForum = "https://bbs.halvex.example/velmoran/";
inline constexpr const char* makerMail = "mailto:support@halvex.example";
