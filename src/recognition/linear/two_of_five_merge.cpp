// The merge pass of the 2 of 5 family: a reading whose digits lie inside a
// longer reading of the family at its place is part of that symbol.
#include <algorithm>
#include <string>
#include <vector>

#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

using R = BarCodeReadType;
constexpr uint64_t F(R t) { return static_cast<uint64_t>(ToBits(t)); }

bool TwoOfFiveFamily(uint64_t t) {
    return TwoWidthEngine::IsTwoOfFive(t) || t == F(R::DeutschePostIdentcode) || t == F(R::DeutschePostLeitcode) ||
           t == F(R::OPC);
}

std::u16string Digits(DecodedResult& r) { return r.GetText() + r.CheckText.value_or(u""); }

}  // namespace

void LinearMergePasses::DropInnerTwoOfFiveReadings(ResultLog& list) {
    std::vector<bool> marked(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
        if (!TwoOfFiveFamily(list[i]->ReadType)) continue;
        const std::u16string inner = Digits(*list[i]);
        for (size_t j = 0; j < list.size() && !marked[i]; ++j) {
            if (i == j || !TwoOfFiveFamily(list[j]->ReadType)) continue;
            const std::u16string outer = Digits(*list[j]);
            if (outer.size() <= inner.size() || outer.find(inner) == std::u16string::npos) continue;
            if (SameBars(*list[i], *list[j]) || NearEachOther(*list[i], *list[j])) marked[i] = true;
        }
    }
    RemoveMarked(list, marked);
}

}  // namespace zelkar::recognition
