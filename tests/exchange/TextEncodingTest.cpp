// Which files the card readers refuse for their encoding: UTF-16 and UTF-32
// by a byte order mark or by the NULs beside the ASCII of the first lines,
// as spreadsheets, address books and phones write them; and which they take,
// NULs inside a value and all.
#include "exchange/TextEncoding.h"

#include "Pallix/src/GbkText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <random>
#include <string>

namespace {

// The UTF-8 text in UTF-16 or UTF-32, little or big endian.
std::string wide(std::string_view utf8, int unitBytes, bool bigEndian) {
    const std::u16string units = gbk::toUtf16(gbk::fromUtf8(utf8));
    std::string out;
    for (char16_t u : units)
        for (int b = 0; b < unitBytes; ++b) {
            const int shift = 8 * (bigEndian ? unitBytes - 1 - b : b);
            out += static_cast<char>(shift < 16 ? (u >> shift) & 0xFF : 0);
        }
    return out;
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(TextEncodingTest, RefusesUtf16AndUtf32AndTakesGbkAndUtf8) {
    const std::string address =
        reinterpret_cast<const char*>(u8"欧阳明,北京市海淀区中关村大街二十七号");
    const std::string tabbed =
        reinterpret_cast<const char*>(u8"欧阳明\t13800000001\t北京市海淀区中关村大街二十七号");
    const std::string sheet =
        reinterpret_cast<const char*>(u8"姓名\t手机\r\n张三\t13800000001\r\n");
    const std::string punctuated =
        reinterpret_cast<const char*>(u8"姓名,备注\r\n李四,“老朋友”——见面于“北京”…\r\n");
    const std::string padded =
        reinterpret_cast<const char*>(u8"姓　　名\r\n张　　三\r\n李　　四\r\n");
    const std::string vcard =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + std::string(reinterpret_cast<const char*>(u8"张三")) +
        "\r\nEND:VCARD\r\n";
    const struct {
        const char* what;
        std::string bytes;
        UnreadableEncoding expected;
    } cases[] = {
        {"UTF-16 LE, BOM", "\xFF\xFE" + wide(sheet, 2, false), UnreadableEncoding::Utf16},
        {"UTF-16 BE, BOM", "\xFE\xFF" + wide(sheet, 2, true), UnreadableEncoding::Utf16},
        {"UTF-16 LE, no BOM", wide(vcard, 2, false), UnreadableEncoding::Utf16},
        {"UTF-16 BE, no BOM", wide(vcard, 2, true), UnreadableEncoding::Utf16},
        {"UTF-16 BOM alone", "\xFF\xFE", UnreadableEncoding::Utf16},
        {"UTF-32 LE, BOM", std::string("\xFF\xFE\0\0", 4) + wide(sheet, 4, false),
         UnreadableEncoding::Utf32},
        {"UTF-32 BE, BOM", std::string("\0\0\xFE\xFF", 4) + wide(sheet, 4, true),
         UnreadableEncoding::Utf32},
        {"UTF-32 LE, no BOM", wide(vcard, 4, false), UnreadableEncoding::Utf32},
        {"UTF-32 BE, no BOM", wide(vcard, 4, true), UnreadableEncoding::Utf32},
        {"UTF-8", sheet, UnreadableEncoding::None},
        {"UTF-8, BOM", "\xEF\xBB\xBF" + sheet, UnreadableEncoding::None},
        {"GBK", gbk::fromUtf8(sheet), UnreadableEncoding::None},
        {"empty", "", UnreadableEncoding::None},
        // A broken export's NULs inside values, on either side of a pair.
        {"GBK, NULs in values",
         std::string("姓名,手机\r\n张") + '\0' + "三,138" + '\0' + "138000\r\n李" + '\0' + "四,1" +
             '\0' + "\r\n",
         UnreadableEncoding::None},
        // A NUL ending every value of a broken export stays in the values.
        {"GBK, a NUL after every value",
         repeated(std::string("欧阳明") + '\0' + ",138" + '\0' + ",北京市一号" + '\0' + "\r\n", 30),
         UnreadableEncoding::None},
        {"UTF-8, a NUL after every value",
         repeated(address + std::string(1, '\0') + ",1" + '\0' + "\r\n", 30),
         UnreadableEncoding::None},
        // Chinese text has few ASCII units: its separators and line ends tell.
        {"UTF-16 LE, Chinese CSV, no BOM", wide(repeated(address + "\r\n", 40), 2, false),
         UnreadableEncoding::Utf16},
        {"UTF-16 BE, Chinese CSV, no BOM", wide(repeated(address + "\r\n", 40), 2, true),
         UnreadableEncoding::Utf16},
        {"UTF-16 BE, Chinese TAB text, no BOM", wide(repeated(tabbed + "\n", 40), 2, true),
         UnreadableEncoding::Utf16},
        {"UTF-16 LE, one Chinese line, no BOM", wide(address + "\r\n", 2, false),
         UnreadableEncoding::Utf16},
        // 一 (U+4E00) puts a NUL on the other side; 上 (U+4E0A) holds a line
        // end's byte.
        {"UTF-16 LE, long Chinese lines of 一 and 上, no BOM",
         wide(repeated(repeated(reinterpret_cast<const char*>(u8"一号上海"), 60) + "\r\n", 3), 2,
              false),
         UnreadableEncoding::Utf16},
        {"UTF-16 BE, long Chinese lines of 一 and 上, no BOM",
         wide(repeated(repeated(reinterpret_cast<const char*>(u8"一号上海"), 60) + "\r\n", 3), 2,
              true),
         UnreadableEncoding::Utf16},
        // Separators that are nearly all wide punctuation (“ ” — … hold a
        // blank's byte), and names padded with ideographic spaces (a NUL
        // byte each).
        {"UTF-16 LE, wide punctuation, no BOM", wide(punctuated, 2, false),
         UnreadableEncoding::Utf16},
        {"UTF-16 BE, wide punctuation, no BOM", wide(punctuated, 2, true),
         UnreadableEncoding::Utf16},
        {"UTF-16 LE, names padded with ideographic spaces, no BOM", wide(padded, 2, false),
         UnreadableEncoding::Utf16},
        {"UTF-16 BE, names padded with ideographic spaces, no BOM", wide(padded, 2, true),
         UnreadableEncoding::Utf16},
        {"GBK, wide punctuation", gbk::fromUtf8(punctuated), UnreadableEncoding::None},
        {"GBK, names padded with ideographic spaces", gbk::fromUtf8(padded),
         UnreadableEncoding::None},
        // Only the start is looked at: what follows it decides nothing.
        {"UTF-16 after the first kilobytes",
         gbk::fromUtf8(sheet) + std::string(8192, 'x') + wide(vcard, 2, false),
         UnreadableEncoding::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unreadableEncoding(c.bytes), c.expected) << c.what;
}

// Chinese tables as people type them: names (some padded with ideographic
// spaces), mobile numbers and notes with wide punctuation, five to forty
// rows. In UTF-16 without a BOM every one is refused; in GBK or UTF-8 with a
// few stray NULs none is.
TEST(TextEncodingTest, ChineseTablesAreToldApartFromTextWithStrayNuls) {
    const char* const names[] = {"张三", "李四", "王五", "欧阳明", "上官婉儿", "一休"};
    const char* const surnames[] = {"张", "李", "王", "欧阳", "上官"};
    const char* const givenNames[] = {"三", "四", "明", "婉儿", "一"};
    const char* const words[] = {"北京",   "上海", "海淀区", "中关村", "二十七号", "老朋友",
                                 "见面于", "公司", "经理",   "一号",   "南京路",   "备注"};
    const char* const punctuation[] = {"“",  "”",  "——", "…",  "，", "。", "、", "：",
                                       "；", "（", "）", "《", "》", "　", "·",  "！"};
    std::mt19937 random(20200);
    auto pick = [&](const auto& list) { return std::string(list[random() % std::size(list)]); };
    auto cell = [&] {
        const unsigned kind = random() % 10;
        if (kind < 3)
            return pick(names);
        if (kind < 5)
            return "1" + std::to_string(3000000000u + random() % 999999999u);
        if (kind < 6)
            return pick(surnames) + "　　" + pick(givenNames);
        std::string text;
        for (unsigned i = 1 + random() % 6; i-- > 0;)
            text += pick(words) + (random() % 2 ? pick(punctuation) : "");
        return text;
    };
    const char* const separators[] = {",", "\t", " "};
    const char* const lineEnds[] = {"\r\n", "\n"};
    int refused = 0;
    int missed = 0;
    constexpr int kFiles = 20200;
    for (int file = 0; file < kFiles; ++file) {
        const std::string separator = pick(separators);
        const std::string lineEnd = pick(lineEnds);
        std::string table;
        for (unsigned rows = 5 + random() % 36; rows-- > 0;) {
            for (unsigned cols = 1 + random() % 6, c = 0; c < cols; ++c)
                table += (c ? separator : "") + cell();
            table += lineEnd;
        }
        const std::string utf8 = gbk::toUtf8(table);
        std::string bytes = file % 2 ? table : utf8;
        for (unsigned nuls = 1 + random() % 5; nuls-- > 0;)
            bytes.insert(random() % (bytes.size() + 1), 1, '\0');
        refused += unreadableEncoding(bytes) != UnreadableEncoding::None;
        missed += unreadableEncoding(wide(utf8, 2, file % 2)) != UnreadableEncoding::Utf16;
    }
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(missed, 0);
}

// The edges: a line of Chinese in UTF-16 without a BOM and with at most a
// separator of ASCII is UTF-16; a short GBK or UTF-8 text with a few stray
// NULs is not.
TEST(TextEncodingTest, OneChineseLineAndShortTextsWithStrayNuls) {
    auto utf8 = [](const char8_t* text) {
        return std::string(reinterpret_cast<const char*>(text));
    };
    // A literal with its NULs, whatever its characters take in this build.
    auto whole = []<std::size_t N>(const char(&text)[N]) { return std::string(text, N - 1); };
    const struct {
        std::string bytes;
        UnreadableEncoding expected;
    } cases[] = {
        {whole("\x8B\x73\x1F\x4F\x2C\x00\x4E\x67\x1C\x5A"), UnreadableEncoding::Utf16},
        {wide(utf8(u8"王伟,李娜"), 2, true), UnreadableEncoding::Utf16},
        {wide(utf8(u8"王伟、李娜"), 2, false), UnreadableEncoding::Utf16},
        {wide(utf8(u8"王伟、李娜"), 2, true), UnreadableEncoding::Utf16},
        {wide(utf8(u8"《王志》，“李娜”"), 2, false), UnreadableEncoding::Utf16},
        {wide(utf8(u8"《王志》，“李娜”"), 2, true), UnreadableEncoding::Utf16},
        {whole("hid the\0 fa\0cts"), UnreadableEncoding::None},
        {whole("hid the\0 fa\0cts!"), UnreadableEncoding::None},
        {whole("王伟\0,李娜\0"), UnreadableEncoding::None},
        {utf8(u8"王伟") + whole("\0,\0") + utf8(u8"李娜"), UnreadableEncoding::None},
        {whole("Tel\0 138\0 0000\0"), UnreadableEncoding::None},
        // Pairs of ASCII that read as Han characters are ASCII text.
        {"hello world!", UnreadableEncoding::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unreadableEncoding(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
}

TEST(TextEncodingTest, RefusalNamesTheFileTheEncodingAndHowToSaveIt) {
    EXPECT_EQ(unreadableEncodingRefusal(UnreadableEncoding::Utf16, "D:\\名片.csv", "CSV"),
              "文件[D:\\名片.csv]是UTF-16(Unicode)编码, 无法读取. "
              "请在原程序中另存为CSV(UTF-8或GBK)格式后再导入.");
    EXPECT_EQ(
        unreadableEncodingRefusal(UnreadableEncoding::Utf32, "a.vcf", "vCard"),
        "文件[a.vcf]是UTF-32编码, 无法读取. 请在原程序中另存为vCard(UTF-8或GBK)格式后再导入.");
}

TEST(TextEncodingTest, DropNulBytesKeepsEverythingElseInOrder) {
    const struct {
        std::string text;
        std::string kept;
    } cases[] = {
        {std::string("\0\xD5\xC5\0\xC8\xFD\0", 7), "\xD5\xC5\xC8\xFD"},
        {std::string("138\0"
                     "138000",
                     10),
         "138138000"},
        {"no NUL", "no NUL"},
        {std::string(3, '\0'), ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(dropNulBytes(text), c.text.size() - c.kept.size());
        EXPECT_EQ(text, c.kept);
    }
}

} // namespace
