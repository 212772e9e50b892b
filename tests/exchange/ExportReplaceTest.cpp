// Every export replaces its file as a whole: a full disk or a failed write
// leaves the previous export exactly as it was, and a new export file is the
// owner's alone, as it holds the address book (a mode the user gave an
// existing one stays).
#include "Pallix/src/GbkText.h"
#include "data/StoreKeys.h"
#include "exchange/ExchangeFile.h"
#include "exchange/PhoneBookExport.h"
#include "exchange/TextExport.h"
#include "exchange/VCard.h"
#include "platform/AtomicFile.h"
#include "tests/support/SealedFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

int filesIn(const fs::path& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++n;
    return n;
}

struct Cards {
    CPersCardList pers;
    CUnitCardList units;
    CCardFileHeader header;
    Cards() {
        for (int i = 0; i < 200; ++i) {
            CPersCard card;
            card.SetField(PF_NAME, "张三" + std::to_string(i));
            card.SetField(PF_MOBILE, "1380000" + std::to_string(1000 + i));
            card.SetField(PF_NOTES, std::string(100, 'n'));
            pers.Add(card);
        }
        CUnitCard unit;
        unit.SetField(UF_NAME, "甲公司");
        unit.SetField(UF_PHONE, "020-1111");
        units.Add(unit);
        initFileHeader(header);
        makeUserTag(header.userTag.data(), "wang", 4);
        makeFileID(header.fileID.data());
        makeSessionKey(header.sessionKey.data(), "login", 5, header.userTag.data(), 4);
    }
};

struct Exporter {
    const char* name;
    const char* file;
    // True when the export reports success.
    std::function<bool(const Cards&, const fs::path&)> run;
};

const std::vector<Exporter>& exporters() {
    static const std::vector<Exporter> all{
        {"CSV", "a.CSV",
         [](const Cards& c, const fs::path& p) {
             return exportCardsText(p, c.pers, false, {}).code == kTextExportOk;
         }},
        {"TXT", "a.TXT",
         [](const Cards& c, const fs::path& p) {
             TextExportOptions o;
             o.txt = true;
             o.separator = '\t';
             return exportCardsText(p, c.pers, false, o).code == kTextExportOk;
         }},
        {"XIM", "a.XIM",
         [](const Cards& c, const fs::path& p) {
             return exportPhoneBook(p, c.pers, c.units, {}).code == kTextExportOk;
         }},
        {"XMP", "a.XMP",
         [](const Cards& c, const fs::path& p) {
             PhoneBookOptions o;
             o.smartphone = true;
             return exportPhoneBook(p, c.pers, c.units, o).code == kTextExportOk;
         }},
        {"vCard", "a.VCF",
         [](const Cards& c, const fs::path& p) {
             const VCardExportResult r = exportCardsVCF(p, c.pers, false, false);
             return r.cannotOpen.empty() && r.writeFailed.empty();
         }},
        {"exchange", "a.VMX",
         [](const Cards& c, const fs::path& p) {
             ExchangeExportRequest request;
             request.password = "pw";
             return writeExchangeFile(c.header, c.pers, c.units, p, request).ok();
         }},
    };
    return all;
}

TEST(ExportReplaceTest, AFailedExportLeavesThePreviousOneAndNewFilesArePrivate) {
    const Cards cards;
    for (const Exporter& e : exporters()) {
        SCOPED_TRACE(e.name);
        TempDir dir;
        const fs::path file = dir / e.file;
        ASSERT_TRUE(e.run(cards, file));
        EXPECT_EQ(modeOf(file), 0600u);
        const std::string good = readWholeFile(file);
        ASSERT_GT(good.size(), 4096u);

        // The disk fills up 4 KB into the next export.
        {
            AtomicFileFailAfter full(4096);
            EXPECT_FALSE(e.run(cards, file));
        }
        EXPECT_EQ(readWholeFile(file), good);
        EXPECT_EQ(filesIn(dir.path()), 1) << "no temporary file stays";

        // A mode the user gave the file is kept by the next export.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
        ASSERT_TRUE(e.run(cards, file));
        EXPECT_EQ(modeOf(file), 0644u);
    }
}

// An existing export file the user may write, in a folder where no file can
// be made (another user's folder): no replacement can stand beside it, so
// the export rewrites the file in place, whole, keeping its mode. A new file
// there still cannot be made, and the export says so.
TEST(ExportReplaceTest, AFileInAFolderThatTakesNoNewFileIsRewrittenInPlace) {
    const Cards cards;
    for (const Exporter& e : exporters()) {
        SCOPED_TRACE(e.name);
        TempDir plain;
        ASSERT_TRUE(e.run(cards, plain / e.file));
        // An exchange file is enciphered with a new key each time: its size
        // stands for its content.
        const bool exchange = std::string_view(e.name) == "exchange";
        const std::string expected = readWholeFile(plain / e.file);
        SealedFolder sealed(SealedFolder::Kind::FilesWritable, [&](const fs::path& folder) {
            std::ofstream(folder / e.file) << std::string(100000, 'o');
            fs::permissions(folder / e.file, fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read);
        });
        if (!sealed.available())
            GTEST_SKIP() << "no folder that takes no new file here";
        ASSERT_FALSE(std::ofstream(sealed / "probe").is_open()) << "the folder takes new files";

        ASSERT_TRUE(e.run(cards, sealed / e.file));
        if (exchange)
            EXPECT_EQ(readWholeFile(sealed / e.file).size(), expected.size());
        else
            EXPECT_EQ(readWholeFile(sealed / e.file), expected);
        EXPECT_EQ(modeOf(sealed / e.file), 0644u);
        EXPECT_EQ(filesIn(sealed.path()), 1);
        EXPECT_FALSE(e.run(cards, sealed / "new.TXT"));
        EXPECT_EQ(filesIn(sealed.path()), 1);
    }
}

TEST(ExportReplaceTest, OneVCardPerCardGoesOutWholeAndPrivate) {
    Cards cards;
    TempDir dir;
    const VCardExportResult r = exportCardsVCF(dir / "cards.VCF", cards.pers, false, true);
    EXPECT_EQ(r.written, cards.pers.GetCount());
    EXPECT_EQ(filesIn(dir.path()), cards.pers.GetCount());
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
}

} // namespace
