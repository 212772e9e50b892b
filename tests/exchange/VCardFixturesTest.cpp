// vCard files as phones, other address books and the program itself write
// them: each tests/data/vcard/<case>.vcf is read and compared with
// <case>.expected beside it (UTF-8, one "caption: value" line per field set,
// or "refused: UTF-16" for a file in an encoding the reader does not take),
// and the cards read must come back the same through the program's own
// export. A new case is one more pair of files.
#include "exchange/VCard.h"

#include "Pallix/src/GbkText.h"
#include "exchange/TextEncoding.h"
#include "tests/support/ExpectedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path kDir = fs::path(VELMORAN_TEST_DATA) / "vcard";

using expected_files::slurp;

// One line per field set, in field order; line breaks and backslashes shown
// escaped. The search key follows from the name and is left out, and so are
// the fields skip names.
std::string render(const CPersCardList& cards, std::initializer_list<int> skip = {}) {
    std::string out;
    for (int i = 0; i < cards.GetCount(); ++i) {
        out += "[" + std::to_string(i + 1) + "]\n";
        const CPersCard& card = *cards.GetAt(i);
        for (int f = 0; f < card.FieldCount(); ++f) {
            const std::string_view value = card.GetField(f);
            if (value.empty() || f == PF_SEARCH_KEY || std::ranges::count(skip, f) > 0)
                continue;
            out += gbk::toUtf8(g_persFields[f].caption) + ": " +
                   expected_files::oneLine(gbk::toUtf8(value));
            out += '\n';
        }
    }
    return out;
}

std::vector<std::string> cases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kDir))
        if (entry.path().extension() == ".vcf")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class VCardFixtureTest : public testing::TestWithParam<std::string> {};

TEST_P(VCardFixtureTest, ReadsAsExpectedAndComesBackThroughTheExport) {
    const fs::path input = kDir / (GetParam() + ".vcf");
    const fs::path expected = kDir / (GetParam() + ".expected");

    // Read side by side too: the chunks must not change what is read.
    for (int threads : {1, 3}) {
        CPersCardList cards;
        VCardReadStats stats;
        const int read = readVCardData(slurp(input), cards, &stats, threads);
        SCOPED_TRACE("threads " + std::to_string(threads));
        if (read == kVCardUtf16 || read == kVCardUtf32) {
            EXPECT_EQ(cards.GetCount(), 0);
            expected_files::expectFile(expected, std::string("refused: ") +
                                                     encodingName(read == kVCardUtf16
                                                                      ? UnreadableEncoding::Utf16
                                                                      : UnreadableEncoding::Utf32) +
                                                     "\n");
            continue;
        }
        ASSERT_EQ(read, cards.GetCount());
        const std::string actual = "cards " + std::to_string(stats.cards) + ", skipped " +
                                   std::to_string(stats.skipped) + ", replaced " +
                                   std::to_string(stats.replaced) + "\n" + render(cards);
        expected_files::expectFile(expected, actual);
        // A NUL byte of the file, raw or encoded, is in no field.
        for (int i = 0; i < cards.GetCount(); ++i)
            for (int f = 0; f < cards.GetAt(i)->FieldCount(); ++f)
                EXPECT_EQ(cards.GetAt(i)->GetField(f).find('\0'), std::string_view::npos)
                    << "card " << i << " field " << f;
    }

    // The export of what was read reads back the same. The export writes the
    // honorific as NICKNAME, which the reader takes as the net name, and no UID.
    CPersCardList cards;
    readVCardFile(input, cards);
    std::string exported;
    for (int i = 0; i < cards.GetCount(); ++i)
        appendPersCardVCF(exported, *cards.GetAt(i));
    CPersCardList again;
    readVCardData(exported, again);
    const std::initializer_list<int> skip = {PF_NET_NAME, PF_HONORIFIC, PF_CARD_ID};
    EXPECT_EQ(render(cards, skip), render(again, skip)) << exported;
}

INSTANTIATE_TEST_SUITE_P(Files, VCardFixtureTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

} // namespace
