#pragma once
// Texts whose bytes look like the separators and escapes the readers and
// writers use, though they are parts of characters: a second byte in
// 0x40-0x7E equal to an ASCII mark, a GB18030 four-byte form whose bytes are
// a lead byte and a digit twice, and a stray lead byte before a byte that is
// no second byte. Every reader, writer, search and cut is tried on these next
// to every separator it knows, so that a walk byte by byte shows.
// Written as bytes: the fuzz build keeps literals in UTF-8.
#include <string>
#include <vector>

namespace gbkedge {

struct EdgeText {
    const char* name; // for test messages
    std::string bytes;
};

// Characters whose last byte is an ASCII mark.
inline const std::string kDong = "\x96\x7C";  // 東: "|"
inline const std::string kQu = "\x85\x5E";    // 區: "^"
inline const std::string kSheng = "\x81\x5C"; // 乗: "\"
inline const std::string kKao = "\x81\x40";   // 丂: "@"
inline const std::string kYuan = "\x88\x40";  // 園: "@"
inline const std::string kGuan = "\xF0\x5E";  // 館: "^"
inline const std::string kYuanT = "\x86\x54"; // 員: "T"
// A four-byte form: lead, "9", lead, "6".
inline const std::string kSmile = "\x94\x39\xFC\x36"; // U+1F600
// A character of the plane past the first: 𠀀 (U+20000), lead, "2", lead, "6".
inline const std::string kCjkB = "\x95\x32\x82\x36";
// A lead byte that starts no pair: before an ASCII digit or mark it is a
// byte of its own, and the byte after it is read afresh.
inline const std::string kStray = "\x81";

// Every separator, escape and mark the program's text forms use.
inline const std::vector<std::string>& separators() {
    static const std::vector<std::string> marks = {",",  ";",  "|",  "^",    "=",  "$#",
                                                   "%|", "@",  "\\", "\r\n", "\n", "\r",
                                                   "\t", "\"", ".",  ":",    "-",  "/"};
    return marks;
}

// The characters above, each alone, and each at the end of a word, as a
// separator would follow them in a field.
inline const std::vector<EdgeText>& texts() {
    static const std::vector<EdgeText> all = {
        {"dong", kDong},
        {"qu", kQu},
        {"sheng", kSheng},
        {"kao", kKao},
        {"yuan", kYuan},
        {"guan", kGuan},
        {"yuanT", kYuanT},
        {"smile", kSmile},
        {"stray", "abc" + kStray},
        {"dongqu", kDong + kQu},
        {"smiles", "\xCA\xD5\xB5\xBD" + kSmile},                              // 收到😀
        {"park", "\xD6\xD0\xEA\x50\xB4\xE5\xBF\xC6\xBC\xBC\x88\x40\x85\x5E"}, // 中關村科技園區
        {"cjkB", kCjkB},
        {"digitsSmile", "138001380" + kSmile},
        {"hashSmile", "#" + kSmile},
        {"smilesDigit", kSmile + kSmile + kSmile + "5"},
        {"smilesNumber", kSmile + kSmile + kSmile + kSmile + " 13900139000"},
        {"numberSmiles", "13800138000 " + kSmile + kSmile + kSmile + "5"},
    };
    return all;
}

// Phone texts beside four-byte forms, whose second and fourth bytes are
// ASCII digits: the digit runs a reader must see (none of the forms'), and
// the numbers a phone field of the text dials.
struct DigitText {
    const char* name;
    std::string bytes;
    std::vector<std::string> runs;
    std::vector<std::string> dialed;
};

inline const std::vector<DigitText>& digitTexts() {
    static const std::string fourSmiles = kSmile + kSmile + kSmile + kSmile;
    static const std::vector<DigitText> all = {
        {"typed", "138001380" + kSmile, {"138001380"}, {"138001380"}},
        {"hash", "#" + kSmile, {}, {""}},
        {"forms before a number", fourSmiles + " 13900139000", {"13900139000"}, {"13900139000"}},
        {"forms and a digit",
         "13800138000 " + kSmile + kSmile + kSmile + "5",
         {"13800138000", "5"},
         {"13800138000"}},
        {"forms inside a number",
         "0755 " + fourSmiles + " 8888 9999",
         {"0755", "8888", "9999"},
         {"075588889999"}},
        {"plane two", kCjkB + " 010 6123 4567", {"010", "6123", "4567"}, {"01061234567"}},
    };
    return all;
}

} // namespace gbkedge
