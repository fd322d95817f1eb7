#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

// The PLL page's conversions between the kilohertz the operator works in and the hertz the
// adapter speaks. Both work in double precision and ignore the locale.
namespace pages::pll {

// The hertz to send for the kilohertz typed in the frequency field. The text is read as a
// floating-point number: leading white space, one sign, then decimal digits with an optional
// point and exponent, "0x" and hexadecimal digits with an optional point and power-of-two
// exponent, or an infinity or not-a-number word; reading stops at the first character that does
// not fit, and text without a number reads as 0. The number times 1000 is truncated toward
// zero; its low 32 bits are the result. A product that is not a number or lies outside the
// 64-bit range gives 0.
int32_t HertzFromKilohertzText(QStringView text);

// The adapter's frequency in hertz as kilohertz with three decimals ("100000.000").
QString KilohertzText(uint32_t hertz);

} // namespace pages::pll
