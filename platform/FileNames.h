#pragma once
// File names made from card text, and the test of a stored name that must
// stay one plain name. Card texts come from outside files too and may hold
// any bytes, stray lead bytes included; a name is judged both as the program
// reads it (GBK characters) and as pathFromGbk turns it into a file name, so
// neither reading can find a separator or a control character in it.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace filenames {

// The bytes of the character at offset i of a GBK text: 2 for a pair, else 1.
// A lead byte followed by no trail byte stands alone, and the byte after it is
// a character of its own ("\x81/" is a stray byte and a separator).
size_t charLength(std::string_view gbkText, size_t i);

// The byte offset of the last "\" or "/" that is a character of its own;
// npos when there is none.
size_t lastSeparator(std::string_view gbkText);

// Whether a file-system name is one plain name: not empty, not "." or "..",
// well-formed UTF-8, without "/" and without control characters (U+0000 to
// U+001F, U+007F, U+0080 to U+009F).
bool isPlainPathName(const std::filesystem::path& name);

// Whether a GBK text is one plain name in a folder: no separator ("/" or
// "\") and no control byte as GBK, and a plain name as pathFromGbk makes it.
bool isPlainName(std::string_view gbkName);

// The file name that card text gives, as pathFromGbk reads it: each "/",
// each control character and each byte that is no UTF-8 becomes "_"; so do
// the ASCII characters of alsoReplace, found as GBK characters. A name that
// is "." or ".." becomes "_" or "__". Never holds a separator.
std::filesystem::path fileNameFromGbk(std::string_view gbkText, std::string_view alsoReplace = {});

// A GBK name to store and later open by: isPlainName holds for it unless
// it is empty. Each "/", "\", control byte and character of alsoReplace
// becomes "_", and so does a stray lead byte before one or at the end (what
// follows would read as its trail byte). When the file system would still
// read a separator or a control character into it (stray lead bytes before
// digits read as one four-byte character), every stray lead byte goes, and
// failing that every byte beyond ASCII.
std::string plainNameFromGbk(std::string_view gbkText, std::string_view alsoReplace = {});

} // namespace filenames
