#pragma once
// Exact money: a signed 64-bit count of ten-thousandths, like the database's
// currency type. Binary floating point never carries a money total.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

class Money {
  public:
    static constexpr int64_t kScale = 10000;
    static constexpr int64_t kMaxRaw = INT64_MAX; // ±922,337,203,685,477.5807

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t raw) {
        Money m;
        m.raw_ = raw;
        return m;
    }
    static constexpr Money fromInt(int64_t whole) { return fromRaw(whole * kScale); }

    // Nearest money value, halves to even, taking the double at its 15
    // significant digits (so 0.00005 is a true half and 2.675 stays 2.675).
    // Out of range gives nullopt.
    static std::optional<Money> fromDoubleChecked(double d);
    // As fromDoubleChecked; out of range gives 0.
    static Money fromDouble(double d);
    // Decimal text "-123.4567" (more decimals round half to even). nullopt when
    // the text is not a plain decimal number or out of range.
    static std::optional<Money> parse(const QString& text);

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / kScale; }
    // Shortest plain decimal text: "1234.5", "-0.25", "0".
    QString toString() const;
    // Whole number, halves to even.
    int64_t toIntHalfEven() const;

    constexpr bool isZero() const { return raw_ == 0; }
    // Bound values and grid cells carry money as a QVariant of this type.
    operator QVariant() const;

    friend constexpr Money operator+(Money a, Money b) { return fromRaw(a.raw_ + b.raw_); }
    friend constexpr Money operator-(Money a, Money b) { return fromRaw(a.raw_ - b.raw_); }
    constexpr Money operator-() const { return fromRaw(-raw_); }
    Money& operator+=(Money b) {
        raw_ += b.raw_;
        return *this;
    }
    Money& operator-=(Money b) {
        raw_ -= b.raw_;
        return *this;
    }
    friend constexpr Money operator*(Money a, int64_t n) { return fromRaw(a.raw_ * n); }
    // Product with a factor, rounded to four decimals half to even; 0 when
    // the product is out of range.
    Money mul(double factor) const;
    Money mul(Money other) const;

    friend constexpr auto operator<=>(Money a, Money b) = default;

  private:
    int64_t raw_ = 0;
};

Q_DECLARE_METATYPE(Money)
