// Every reader of a file from outside (imports, backups, the card store)
// refuses a FIFO, an endless device or a folder at once: opening a FIFO
// without a writer used to wait forever, and /dev/zero never ends.
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "exchange/TextImport.h"
#include "exchange/VCard.h"
#include "platform/RegularFile.h"
#include "tests/support/Deadline.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(NonRegularInputTest, EveryReaderRefusesAtOnce) {
    TempDir dir;
    const fs::path fifo = dir.path() / "Velmoran.VD2";
    // The FIFO gets no writer: an ordinary blocking open for reading would wait for one, so each
    // reader must turn it down without such an open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Reader {
        const char* what;
        // True when the reader turns the path down; the vCard case also requires that no card was
        // added.
        std::function<bool(const fs::path&)> refuses;
    };
    const Reader readers[] = {
        {"text import", [](const fs::path& p) { return !readImportFile(p, {}).opened; }},
        {"vCard import",
         [](const fs::path& p) {
             CPersCardList cards;
             return readVCardFile(p, cards) == kVCardNotRegular && cards.GetCount() == 0;
         }},
        {"store header",
         [](const fs::path& p) {
             CCardFileHeader header;
             return readFileHeader(header, p).code == HeaderCode::CannotOpen;
         }},
        {"store records",
         [](const fs::path& p) {
             CPersCardList pers;
             CUnitCardList units;
             return readFileData(pers, units, p, CCardFileHeader{}).code == ReadCode::CannotOpen;
         }},
        {"regular file",
         [](const fs::path& p) {
             return RegularFile(p).status() == RegularFileStatus::NotRegular;
         }},
    };
    // The Deadline is made before any reader touches the FIFO, so its scope covers every call in
    // the loop below.
    Deadline deadline(30);
    // Each reader meets three inputs: the FIFO, /dev/zero (which never ends) and the test folder
    // itself.
    for (const Reader& r : readers)
        for (const fs::path& path : {fifo, fs::path("/dev/zero"), dir.path()})
            EXPECT_TRUE(r.refuses(path)) << r.what << " " << path;
}

// What Qt opens by itself (its lock and settings files) is looked at first,
// without being opened.
TEST(NonRegularInputTest, CheckBeforeOpenOnlyLooks) {
    TempDir dir;
    // With a cap of 4, small ("1234", 4 bytes) passes and big ("12345", 5 bytes) is too large, so
    // a size equal to the cap is allowed.
    const fs::path fifo = dir / "fifo", big = dir / "big", small = dir / "small";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero");
    // The link is made before small exists and is only looked at after small is written, so it
    // resolves then.
    fs::create_symlink(small, dir / "link");
    std::ofstream(small) << "1234";
    std::ofstream(big) << "12345";
    const struct {
        fs::path path;
        // A missing path counts as Ok, even below a missing folder, while the link to /dev/zero is
        // NotRegular, so links are followed to their target.
        RegularFileStatus status;
    } cases[] = {
        {dir / "missing", RegularFileStatus::Ok},
        {dir / "missing" / "below", RegularFileStatus::Ok},
        {small, RegularFileStatus::Ok},
        {dir / "link", RegularFileStatus::Ok},
        {big, RegularFileStatus::TooLarge},
        {fifo, RegularFileStatus::NotRegular},
        {dir / "zero", RegularFileStatus::NotRegular},
        {dir.path(), RegularFileStatus::NotRegular},
    };
    Deadline deadline(10);
    for (const auto& c : cases)
        EXPECT_EQ(checkBeforeOpen(c.path, 4), c.status) << c.path;
}

TEST(NonRegularInputTest, ReadsStopAtTheCap) {
    TempDir dir;
    const fs::path path = dir.path() / "big.csv";
    {
        std::string bytes(5000, 'x');
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // 5000 bytes against caps of 4999 and 5000: one byte over is refused, while exactly the cap
    // reads whole.
    EXPECT_EQ(readRegularFile(path, 4999).status, RegularFileStatus::TooLarge);
    const RegularFileRead whole = readRegularFile(path, 5000);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole.bytes.size(), 5000u);
    // A cap of 1u << 30 bytes is 1024 × 1024 × 1024, and the refusal text is expected to contain
    // the number 1024.
    EXPECT_NE(regularFileRefusal(RegularFileStatus::TooLarge, "big.csv", 1u << 30).find("1024"),
              std::string::npos);
}

} // namespace
