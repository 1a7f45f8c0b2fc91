/*
 * Keeps a decimal as an int64_t of digits plus a count of places, so amounts never pass through
 * binary fractions. Parse and FromDigits build values, RoundedHalfEven shortens them for Money,
 * and equality scales both sides to the same places.
 */
#include "_ZantrelSDK_Slim/utils/Money.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ZantrelSDKSlim {

namespace {

// 10^18 is the largest power of ten that int64_t holds, so PowerOfTen cannot overflow up to this
// limit.
constexpr int kMaxPlaces = 18;

int64_t PowerOfTen(int n) {
    int64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

}  // namespace

Decimal Decimal::FromDigits(int64_t digits, int places) {
    Decimal d;
    d.m_Digits = digits;
    d.m_Places = std::clamp(places, 0, kMaxPlaces);
    return d;
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int64_t digits = 0;
    int places = 0, count = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        // Tested before multiplying, so the next line cannot overflow: after 922337203685477580 a
        // 7 still fits, an 8 is refused.
        if (digits > (std::numeric_limits<int64_t>::max() - (c - '0')) / 10) return std::nullopt;
        digits = digits * 10 + (c - '0');
        ++count;
        if (point) ++places;
    }
    // Refuses text without a digit, such as "-" or "."; "5." and ".5" are accepted.
    if (count == 0 || places > kMaxPlaces) return std::nullopt;
    return FromDigits(negative ? -digits : digits, places);
}

Decimal Decimal::RoundedHalfEven(int places) const {
    places = std::clamp(places, 0, kMaxPlaces);
    if (m_Places <= places) return *this;
    const int64_t divisor = PowerOfTen(m_Places - places);
    int64_t quotient = m_Digits / divisor;
    const int64_t remainder = std::llabs(m_Digits % divisor);
    const int64_t twice = remainder * 2;  // divisor <= 10^18, so no overflow
    // For 2.345 the quotient is 234 and twice the remainder equals the divisor, 10; 234 is even,
    // so it stays. For 2.355 the quotient 235 is odd and moves to 236.
    const bool away = twice > divisor || (twice == divisor && (quotient % 2 != 0));
    // The sign comes from m_Digits because the quotient can be 0: -0.007 to two places becomes
    // -0.01.
    if (away) quotient += m_Digits < 0 ? -1 : 1;
    return FromDigits(quotient, places);
}

std::string Decimal::ToString() const {
    const std::string digits = std::to_string(std::llabs(m_Digits));
    const size_t places = static_cast<size_t>(m_Places);
    // Leading zeros so that at least one digit stands before the point.
    const size_t padded = std::max(digits.size(), places + 1);
    std::string out;
    out.reserve(padded + 2);
    if (m_Digits < 0) out.push_back('-');
    for (size_t i = 0; i < padded; ++i) {
        // Digits 5 with 2 places are padded to three characters, giving "0.05".
        if (places > 0 && i == padded - places) out.push_back('.');
        const size_t fromEnd = padded - i;
        out.push_back(fromEnd > digits.size() ? '0' : digits[digits.size() - fromEnd]);
    }
    return out;
}

bool operator==(const Decimal& a, const Decimal& b) {
    // Bring both to the same places; a value that would overflow there cannot be equal.
    const Decimal& fewer = a.m_Places < b.m_Places ? a : b;
    const Decimal& more = a.m_Places < b.m_Places ? b : a;
    const int64_t scale = PowerOfTen(more.m_Places - fewer.m_Places);
    // Dividing the limit keeps the test itself from overflowing. For 1.5 and 1.50 the scale is 10,
    // and 15 * 10 equals 150.
    if (fewer.m_Digits != 0 &&
        std::llabs(fewer.m_Digits) > std::numeric_limits<int64_t>::max() / scale)
        return false;
    return fewer.m_Digits * scale == more.m_Digits;
}

}  // namespace ZantrelSDKSlim
