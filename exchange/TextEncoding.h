#pragma once
// What the card file readers (vCard, CSV, TXT) do to a file's bytes before
// anything else: they read GBK and UTF-8 only, so a file in UTF-16 or UTF-32
// is refused with a word on how to save it, rather than shown as garbage;
// and a NUL byte never gets into a card.
#include <cstddef>
#include <string>
#include <string_view>

enum class UnreadableEncoding {
    None,
    Utf16,
    Utf32,
};

// A byte order mark of UTF-16 or UTF-32, or, without one, the NULs beside
// each ASCII character of the first lines (in Chinese text, beside its
// separators and line ends). Looks at the first few kilobytes
// only, whatever the file's size.
UnreadableEncoding unreadableEncoding(std::string_view bytes);

// "UTF-16" or "UTF-32"; "" for None.
const char* encodingName(UnreadableEncoding encoding);

// The refusal of a file (GBK path as the user chose it) in that encoding, with
// how to save it so that it can be read; format names the kind of file
// ("CSV", "TXT", "vCard").
std::string unreadableEncodingRefusal(UnreadableEncoding encoding, std::string_view gbkPath,
                                      std::string_view format);

// Removes every NUL byte in place; the number removed. Linear, and a text
// without NULs is only searched.
size_t dropNulBytes(std::string& text);
