#pragma once
// The string table (GBK texts).
#include <string>

// The text of string id, or "" when the table has none.
std::string LoadResString(int id);

// The maker's addresses: web site, forum and support mail.
inline constexpr const char* kMakerWebsite = "https://www.halvex.example/velmoran/";
inline constexpr const char* kMakerForum = "https://bbs.halvex.example/velmoran/";
inline constexpr const char* kMakerMail = "mailto:support@halvex.example";
