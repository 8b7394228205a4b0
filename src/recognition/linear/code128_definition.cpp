#include "recognition/linear/code128_definition.hpp"

#include <array>
#include <vector>

#include "symbology/bar_code_read_type.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

// Element widths of the symbol values 0-106, bar first.
constexpr std::array<const char*, 107> kWidths = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

std::vector<int32_t> Digits(const char* text) {
    std::vector<int32_t> widths;
    for (const char* p = text; *p; ++p) widths.push_back(*p - '0');
    return widths;
}

}  // namespace

const char* Code128Definition::WidthsOf(int32_t value) {
    if (value < 0 || value >= static_cast<int32_t>(kWidths.size()))
        ThrowArgumentOutOfRange("value", "Code 128 has symbol values 0 to 106.");
    return kWidths[static_cast<size_t>(value)];
}

Code128Definition::Code128Definition(uint64_t readType) : readType_(readType) {
    for (int16_t v = 0; v <= 102; ++v) characters_.Add(Digits(WidthsOf(v)), v);
    for (int16_t v = kStartA; v <= kStartC; ++v) start_.Add(Digits(WidthsOf(v)), v);
    stop_.Add(Digits(WidthsOf(kStop)), kStop);
}

const Code128Definition& Code128Definition::Instance() {
    static const Code128Definition d(static_cast<uint64_t>(ToBits(BarCodeReadType::Code128)));
    return d;
}

const Code128Definition& Code128Definition::Gs1() {
    static const Code128Definition d(static_cast<uint64_t>(ToBits(BarCodeReadType::GS1Code128)));
    return d;
}

}  // namespace zelkar::recognition
