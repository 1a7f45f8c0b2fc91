#pragma once
// Money: an amount of money, a decimal number kept exactly.
//
// Rules:
// - `Money(Decimal)` (and the implicit conversion from a Decimal) rounds to 2 decimal places,
//   halves to the even neighbour: 2.345 -> 2.34, 2.355 -> 2.36, -0.125 -> -0.12.
// - `Money(const Money&)` copies without rounding; `SetValue` stores the amount unchanged.
// - A Money converts implicitly to its Value.
//
// Decimal: a signed decimal number of up to 18 significant digits with up to 18 places (its
// digits as a 64-bit integer and a power of ten), compared by value ("1.50" equals "1.5").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZantrelSDKSlim {

class Decimal {
public:
    Decimal() = default;
    /// A whole number.
    Decimal(int64_t units) : m_Digits(units) {}
    /// `digits` / 10^`places`; places above 18 are taken as 18.
    static Decimal FromDigits(int64_t digits, int places);
    /// "-12.345"; nullopt for anything else, or for more digits than fit.
    static std::optional<Decimal> Parse(std::string_view text);

    int Places() const { return m_Places; }
    /// Rounded to `places` decimal places, halves to even; unchanged when it has no more.
    Decimal RoundedHalfEven(int places) const;
    /// The digits with their places as written: FromDigits(150, 2) is "1.50".
    std::string ToString() const;

    friend bool operator==(const Decimal& a, const Decimal& b);

private:
    int64_t m_Digits = 0;
    int m_Places = 0;
};

class Money {
public:
    Money() = default;
    Money(Decimal value) : m_Value(value.RoundedHalfEven(2)) {}
    Money(const Money& value) = default;
    Money& operator=(const Money&) = default;

    Decimal Value() const { return m_Value; }
    void SetValue(Decimal value) { m_Value = value; }
    operator Decimal() const { return m_Value; }

private:
    Decimal m_Value;
};

}  // namespace ZantrelSDKSlim
