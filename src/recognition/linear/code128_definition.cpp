/*
 * Fills the Code 128 pattern tables from the shared width strings and hands out two instances that
 * differ in their read type. Every symbol value goes into just one of the character, start and
 * stop tables, so the kind of pattern looked for decides which values can come back.
 */
#include "recognition/linear/code128_definition.hpp"

#include <array>
#include <vector>

#include "symbology/bar_code_read_type.hpp"
#include "symbology/code128_widths.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

// Takes one decimal digit per element, so "2113" becomes 2, 1, 1, 3.
std::vector<int32_t> Digits(const char* text) {
    std::vector<int32_t> widths;
    for (const char* p = text; *p; ++p) widths.push_back(*p - '0');
    return widths;
}

}  // namespace

const char* Code128Definition::WidthsOf(int32_t value) {
    if (value < 0 || value >= static_cast<int32_t>(symbology::kCode128Widths.size()))
        ThrowArgumentOutOfRange("value", "Code 128 has symbol values 0 to 106.");
    return symbology::kCode128Widths[static_cast<size_t>(value)];
}

Code128Definition::Code128Definition(uint64_t readType) : readType_(readType) {
    for (int16_t v = 0; v <= 102; ++v) characters_.Add(Digits(WidthsOf(v)), v);
    for (int16_t v = kStartA; v <= kStartC; ++v) start_.Add(Digits(WidthsOf(v)), v);
    stop_.Add(Digits(WidthsOf(kStop)), kStop);
}

const Code128Definition& Code128Definition::Instance() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const Code128Definition d(static_cast<uint64_t>(ToBits(BarCodeReadType::Code128)));
    return d;
}

const Code128Definition& Code128Definition::Gs1() {
    static const Code128Definition d(static_cast<uint64_t>(ToBits(BarCodeReadType::GS1Code128)));
    return d;
}

}  // namespace zelkar::recognition
