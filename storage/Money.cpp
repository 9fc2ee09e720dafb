/*
 * Implements the Money operations that need rounding. Two helpers divide 128-bit values, rounding
 * ties either to even or away from zero. Multiplication, division, rounding to fewer decimals and
 * conversion from double all go through these helpers.
 */
#include "storage/Money.h"

#include <cmath>

namespace {
constexpr int64_t pow10(int n) {
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}
} // namespace

int64_t RoundDivEven(__int128 value, __int128 divisor) {
    __int128 q = value / divisor;
    __int128 r = value % divisor;
    if (r < 0)
        r = -r;
    const __int128 twice = r * 2;
    // C++ division truncates toward zero, so on a tie q moves outward only when it is odd: 25/10
    // stays 2, 35/10 becomes 4, and -25/10 stays -2.
    if (twice > divisor || (twice == divisor && (q % 2) != 0))
        q += value < 0 ? -1 : 1;
    return int64_t(q);
}

int64_t RoundDivAway(__int128 value, __int128 divisor) {
    __int128 q = value / divisor;
    __int128 r = value % divisor;
    if (r < 0)
        r = -r;
    if (r * 2 >= divisor)
        q += value < 0 ? -1 : 1;
    return int64_t(q);
}

Money Money::fromDouble(double value) {
    if (!FitsMoney(value))
        return Money();
    return fromRaw(int64_t(std::nearbyint(value * double(Scale))));
}

bool FitsMoney(double value) {
    // Beyond about 9.2e14 the count of ten-thousandths no longer fits 64 bits.
    return std::isfinite(value) && std::fabs(value) < 9.0e14;
}

Money Money::roundedAway(int decimals) const {
    // Example: roundedAway(2) on raw 12350 uses step 100; 123 with remainder 50 rounds to 124,
    // which gives 1.24.
    const int64_t step = pow10(4 - decimals);
    return fromRaw(RoundDivAway(m_raw, step) * step);
}

Money Money::roundedEven(int decimals) const {
    const int64_t step = pow10(4 - decimals);
    return fromRaw(RoundDivEven(m_raw, step) * step);
}

Money Money::operator*(Money o) const {
    return fromRaw(RoundDivEven(__int128(m_raw) * o.m_raw, Scale));
}

Money Money::operator/(Money o) const {
    if (o.m_raw == 0)
        return Money();
    // Scaling the dividend keeps four decimals: 1/3 becomes 100000000/30000, which rounds to raw
    // 3333.
    __int128 num = __int128(m_raw) * Scale;
    __int128 den = o.m_raw;
    // The divisor's sign moves to the numerator because RoundDivEven expects a positive divisor.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return fromRaw(RoundDivEven(num, den));
}
