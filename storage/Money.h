#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>

// Fixed-point amount: a signed 64-bit count of ten-thousandths (four decimals).
// Used for quantities, prices, amounts and the VAT rate; never a double in between.
// Products go through a 128-bit intermediate and round once, half to even.
class Money {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t tenThousandths) {
        Money m;
        m.m_raw = tenThousandths;
        return m;
    }
    static constexpr Money fromInt(int64_t units) { return fromRaw(units * Scale); }
    // Nearest ten-thousandth of a double, ties to even (as the stored REAL reads back);
    // zero when the value does not fit (see FitsMoney).
    static Money fromDouble(double value);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    bool isZero() const { return m_raw == 0; }

    // Rounds to the given number of decimals (0..4); half away from zero or half to even.
    Money roundedAway(int decimals) const;
    Money roundedEven(int decimals) const;

    constexpr Money operator-() const { return fromRaw(-m_raw); }
    constexpr Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    Money &operator+=(Money o) {
        m_raw += o.m_raw;
        return *this;
    }
    Money &operator-=(Money o) {
        m_raw -= o.m_raw;
        return *this;
    }
    // Product of two four-decimal values, rounded half to even to four decimals.
    Money operator*(Money o) const;
    // Quotient rounded half to even to four decimals; a zero divisor gives zero.
    Money operator/(Money o) const;
    constexpr auto operator<=>(const Money &) const = default;

private:
    int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Money)

// True when a double can become a Money (finite and inside the 64-bit range);
// Money::fromDouble gives zero otherwise.
bool FitsMoney(double value);
// Divides a 128-bit value by a positive divisor, rounding ties to even.
int64_t RoundDivEven(__int128 value, __int128 divisor);
// Divides a 128-bit value by a positive divisor, rounding ties away from zero.
int64_t RoundDivAway(__int128 value, __int128 divisor);
