// The SMS registration in the store header: kept with the store, zeros in
// exchange files.
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/PersCard.h"
#include "tests/support/Outcome.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

// Both fields are sixteen bytes. The 19-character password keeps "0123456789abcdef" with no zero
// inside the field, and the reader still returns exactly those sixteen bytes.
TEST(SmsRegistration, TextsAreCutAtSixteenBytesAndReadUpToTheFirstZero) {
    CCardFileHeader h;
    initFileHeader(h);
    EXPECT_EQ("", smsRegMobile(h));
    setSMSRegistration(h, "13912345678", "0123456789abcdefXYZ");
    EXPECT_EQ("13912345678", smsRegMobile(h));
    EXPECT_EQ("0123456789abcdef", smsRegPassword(h));
    // The eleven digits fill bytes 0 to 10, so byte 11 is the zero that ends the mobile's read.
    EXPECT_EQ(0, h.smsMobile[11]);
    // A shorter value leaves no bytes of the longer one behind.
    setSMSRegistration(h, "1", "pw");
    EXPECT_EQ("1", smsRegMobile(h));
    EXPECT_EQ("pw", smsRegPassword(h));
    // Byte 5 would still hold '5' from "0123456789abcdef" if only the new text were copied; a zero
    // there shows the rest of the field is cleared.
    EXPECT_EQ(0, h.smsPassword[5]);
}

TEST(SmsRegistration, StoreKeepsItAndAnExchangeFileGetsZeros) {
    TempDir dir;
    CCardFileHeader h;
    initFileHeader(h);
    setSMSRegistration(h, "13912345678", "secret");
    CPersCardList pers;
    CUnitCardList units;
    CPersCard card;
    card.SetField(PF_NAME, "赵六");
    pers.Add(card, -1);

    ASSERT_GT(
        outcomeOf(save2File(h, pers, units, dir / "Velmoran.VD2", {.ownPers = 0, .ownUnit = 0})),
        0);
    // exchangeFileHeader returns a copy with both registration fields zeroed, and h keeps its
    // values, as the last check shows.
    ASSERT_GT(outcomeOf(save2File(exchangeFileHeader(h), pers, units, dir / "out.VMX",
                                  {.ownPers = 0, .ownUnit = 0})),
              0);
    CCardFileHeader store, exchange;
    // A successful readFileHeader yields kCardFileHeaderSize, the number of header bytes read.
    ASSERT_EQ(kCardFileHeaderSize, outcomeOf(readFileHeader(store, dir / "Velmoran.VD2")));
    ASSERT_EQ(kCardFileHeaderSize, outcomeOf(readFileHeader(exchange, dir / "out.VMX")));
    EXPECT_EQ("13912345678", smsRegMobile(store));
    EXPECT_EQ("secret", smsRegPassword(store));
    const std::array<char, 16> zeros{};
    EXPECT_EQ(zeros, exchange.smsMobile);
    EXPECT_EQ(zeros, exchange.smsPassword);
    // The copy differs in nothing else.
    CCardFileHeader expect = h;
    expect.smsMobile.fill(0);
    expect.smsPassword.fill(0);
    EXPECT_EQ(expect, exchangeFileHeader(h));
    EXPECT_EQ("13912345678", smsRegMobile(h));
}
