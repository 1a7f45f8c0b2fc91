/*
 * Shows where Money rounds and where it does not: converting from a Decimal rounds to cents, while
 * SetValue and copying leave the digits alone. Decimal's own parsing, printing and equality are
 * tested too, since the Money tests build on them.
 */
#include "_ZantrelSDK_Slim/utils/Money.h"

#include <gtest/gtest.h>

namespace {

using ZantrelSDKSlim::Decimal;
using ZantrelSDKSlim::Money;

// A bad literal is reported with its text but does not stop the test; a default Decimal takes its
// place.
Decimal D(const char* text) {
    auto d = Decimal::Parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal());
}

TEST(Money, RoundsToCentsWithHalvesToEven) {
    struct Case {
        const char* in;
        const char* out;
    };
    // 2.345 is exactly halfway and goes to the even 2.34, but 2.3450001 is past the half and goes
    // to 2.35.
    const Case cases[] = {
        {"2.345", "2.34"}, {"2.355", "2.36"},   {"2.3450001", "2.35"}, {"0.005", "0.00"},
        {"0.015", "0.02"}, {"-0.125", "-0.12"}, {"-0.135", "-0.14"},   {"-2.3451", "-2.35"},
        {"7", "7"},        {"7.1", "7.1"},      {"1.999", "2.00"},     {"99.995", "100.00"},
    };
    for (const Case& c : cases) {
        Money m = D(c.in);  // the implicit conversion rounds
        EXPECT_EQ(m.Value().ToString(), c.out) << c.in;
        EXPECT_EQ(Money(D(c.in)).Value(), D(c.out)) << c.in;
    }
}

TEST(Money, SettingTheValueAndCopyingKeepEveryDigit) {
    Money m;
    m.SetValue(D("2.345"));
    EXPECT_EQ(m.Value().ToString(), "2.345");
    Money copy(m);
    EXPECT_EQ(copy.Value().ToString(), "2.345");
    Decimal back = copy;
    EXPECT_EQ(back, D("2.345"));
}

TEST(Decimal, ParsesPrintsAndComparesByValue) {
    EXPECT_EQ(D("1.50"), D("1.5"));
    EXPECT_FALSE(D("1.51") == D("1.5"));
    EXPECT_EQ(D("0.05").ToString(), "0.05");
    EXPECT_EQ(D("-0.5").ToString(), "-0.5");
    EXPECT_EQ(Decimal(12).ToString(), "12");
    for (const char* bad : {"", "-", "1.2.3", "1e5", "abc", "12345678901234567890", " 1"})
        EXPECT_FALSE(Decimal::Parse(bad).has_value()) << bad;
}

}  // namespace
