#pragma once
// Sort keys in the program's text order (Chinese collation: Han characters by
// pinyin). Keys compare with plain byte comparison, so a sort builds each key
// once instead of collating on every comparison.
#include <string>
#include <string_view>

std::string collationKey(std::string_view gbkText);
