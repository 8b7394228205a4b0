#pragma once
// The pixel layout of one rendering. Lengths are float pixels unless they are
// integers. OriginX/OriginY and the caption positions are measured from the
// picture's top-left corner; BarsTop and BarsBottom from the symbol origin.

#include <cstdint>

#include "util/value_types.hpp"

namespace zelkar::generation {

struct SymbolLayout {
    float Width = 0;
    float Height = 0;
    float BorderX = 0;
    float BorderY = 0;
    float TopCaptionMargin = 0;
    float BottomCaptionMargin = 0;
    float MarginTop = 0;
    float MarginBottom = 0;
    float MarginLeft = 0;
    float MarginRight = 0;
    float SupplementSpace = 0;
    float TextMargin = 0;
    float OriginX = 0;
    float OriginY = 0;
    float TopCaptionX = 0;
    float TopCaptionY = 0;
    SizeF TopCaptionSize;
    float BottomCaptionX = 0;
    float BottomCaptionY = 0;
    SizeF BottomCaptionSize;
    SizeF SymbolSize;
    float BarsTop = 0;
    float BarsBottom = 0;
    float FinalWidth = 0;
    float FinalHeight = 0;
    int32_t ModuleWidth = 0;
    int32_t WideWidth = 0;
    int32_t BarHeight = 0;
    int32_t ShortBarHeight = 0;
    int32_t AscenderExtension = 0;
};

}  // namespace zelkar::generation
