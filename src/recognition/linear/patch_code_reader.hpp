#pragma once
// Patch codes: four bars, two wide and two narrow, between narrow spaces;
// which bars are wide names the code. Read from the run lengths of any scan
// line; on located lines the symbol's angle follows from where its region
// lies on the page, and a symbol read backwards takes the name it reads as
// forwards.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "recognition/linear/linear_reader.hpp"

namespace zelkar::recognition {

class ScanLine;

namespace PatchCodeReader {

// The six patterns ('1' wide bar, '0' narrow) of PatchCodeNames::kNames, in order.
inline constexpr std::u16string_view kPatterns[6] = {u"1010", u"1001", u"1100", u"0110", u"0011", u"0101"};

// Every patch code on the line, each added to it; the number added.
int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
// The first patch code whose leading gap is run a or later, or none.
std::shared_ptr<DecodedResult> FindPattern(const std::vector<int32_t>& runs, int32_t a);
// A located line's angle from its region's place on the page, and the name
// of the other pair member when the line reads the symbol backwards.
void ApplyPageOrientation(ScanLine& line, DecodedResult& result);
// With keep false, a name of a pair becomes the other name of its pair.
void ExchangeName(bool keep, DecodedResult& result);

}  // namespace PatchCodeReader

}  // namespace zelkar::recognition
