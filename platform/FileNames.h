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

// The longest file name Linux takes, in bytes of the name as the file
// system holds it (where a name of that many characters would fit elsewhere).
inline constexpr size_t kMaxNameBytes = 255;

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

// How a stored name stands to the folder it is read in: a path below it
// (plain names joined by "/", as "sub/x.png"; "." and empty parts dropped, a
// ".." taking back the part before it), a path that leads out of it by its
// own text (a full path, a ".." above the folder), or no name of this system
// (nothing left, a part that is no plain name: a "\", a control byte, a
// stray lead byte before a "/").
enum class NamePlace { Below, Outside, Invalid };
struct NameInFolder {
    NamePlace place = NamePlace::Invalid;
    std::filesystem::path relative; // Below: the path below the folder
};
NameInFolder nameInFolder(std::string_view gbkName);

// A GBK name to store and later open by: isPlainName holds for it unless
// it is empty. Each "/", "\", control byte and character of alsoReplace
// becomes "_", and so does a stray lead byte before one or at the end (what
// follows would read as its trail byte). When the file system would still
// read a separator or a control character into it (stray lead bytes before
// digits read as one four-byte character), every stray lead byte goes, and
// failing that every byte beyond ASCII.
std::string plainNameFromGbk(std::string_view gbkText, std::string_view alsoReplace = {});

// The name of a file made from card text: head, the text and tail joined, as
// plainNameFromGbk makes it. The text's own stray lead byte at its end never
// pairs with the tail. When the name as the file system holds it would pass
// room bytes, the text is cut at a whole character (a four-byte form is one),
// as little as makes it fit; when nothing of the text fits, the name without it.
std::string fittedNameFromGbk(std::string_view head, std::string_view gbkText,
                              std::string_view tail, size_t room = kMaxNameBytes);

} // namespace filenames
