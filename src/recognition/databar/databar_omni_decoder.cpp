// The DataBar Omnidirectional and Truncated row decoder.
#include <algorithm>

#include "recognition/databar/databar_decoders.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition::databar {

namespace {

// A pair of characters counts 1597 * outside + inside, so it has 1597 * 2841 values, and the left
// pair counts in steps of that many.
constexpr int64_t kPairBase = 4537077;  // 1597 * 2841
constexpr int32_t kCharacterBase = 1597;
constexpr int64_t kDigitLimit = 10000000000000;  // 13 digits

// Reversing lets the mirrored parts of the symbol yield their elements in the same order as the
// others.
Widths Part(std::span<const int32_t> runs, size_t first, size_t count, bool reversed) {
    Widths part(runs.begin() + static_cast<std::ptrdiff_t>(first),
                runs.begin() + static_cast<std::ptrdiff_t>(first + count));
    if (reversed) std::reverse(part.begin(), part.end());
    return part;
}

// Weight of element k (0..7) of character p (0 left outside, 1 left inside,
// 2 right outside, 3 right inside): 4^p * 3^k mod 79.
int32_t Weight(size_t p, size_t k) { return symbology::DataBarWeight(static_cast<int32_t>(8 * p + k), 79); }

// Outside groups come first in the table, inside groups after them.
std::span<const symbology::DataBarGroup> GroupsOf(bool outside) {
    const auto groups = std::span<const symbology::DataBarGroup>(symbology::kDataBarOmniGroups);
    return outside ? groups.first(5) : groups.subspan(5);
}

const CharacterForm& FormOf(bool outside) {
    return outside ? DataBarOmniDecoder::kOutside : DataBarOmniDecoder::kInside;
}

}  // namespace

// RecentSamples notes empty searches by the decoder's address, so this must stay one instance.
const DataBarOmniDecoder& DataBarOmniDecoder::Instance() {
    static const DataBarOmniDecoder decoder;
    return decoder;
}

uint64_t DataBarOmniDecoder::ReadType() const {
    return static_cast<uint64_t>(ToBits(BarCodeReadType::DatabarOmniDirectional));
}

// 47 is the light before, the guard bar, 8 + 5 + 8 + 8 + 5 + 8 runs of characters and finders, the
// right guard's light and dark, and the light after. The array is static because the span only
// points to it.
std::span<const int32_t> DataBarOmniDecoder::RunCounts() const {
    static constexpr int32_t kCounts[] = {47};
    return kCounts;
}

// The same left guard test as in DecodeRow, on ten runs alone: a start refused here would be
// refused there too.
bool DataBarOmniDecoder::OpensRow(std::span<const int32_t> runs) const {
    return runs.size() >= 10 && DataBarWidths::IsGuardModule(runs[1], runs.subspan(2, 8), 16);
}

std::optional<Widths> DataBarOmniDecoder::CharacterWidths(std::span<const int32_t> pixels, bool outside) {
    return DataBarWidths::CharacterWidths(pixels, FormOf(outside));
}

int32_t DataBarOmniDecoder::CharacterValue(std::span<const int32_t> pixels, bool outside) {
    const auto widths = CharacterWidths(pixels, outside);
    if (!widths) return -1;
    return DataBarWidths::CharacterValue(*widths, GroupsOf(outside), FormOf(outside));
}

// For example 0, 1, 0, 2 give left 1 and right 2, so 4537077 + 2 = 4537079 and the text
// 0000004537079. Two full pairs could reach about 2.06e13, more than 13 digits hold, hence the
// limit.
std::optional<std::u16string> DataBarOmniDecoder::DigitsOf(int32_t d, int32_t e, int32_t f, int32_t g) {
    const int64_t left = int64_t{kCharacterBase} * d + e, right = int64_t{kCharacterBase} * f + g;
    const int64_t value = kPairBase * left + right;
    if (value < 0 || value >= kDigitLimit) return std::nullopt;
    std::u16string digits(13, u'0');
    int64_t v = value;
    for (size_t i = 13; i-- > 0; v /= 10) digits[i] = static_cast<char16_t>(u'0' + v % 10);
    return digits;
}

std::optional<DataBarRow> DataBarOmniDecoder::DecodeRow(std::span<const int32_t> runs) const {
    if (runs.size() != 47) return std::nullopt;
    const Widths leftOutside = Part(runs, 2, 8, false), rightOutside = Part(runs, 36, 8, true);
    if (!DataBarWidths::IsGuardModule(runs[1], leftOutside, 16) ||
        !DataBarWidths::IsGuardModule(runs[45], rightOutside, 16))
        return std::nullopt;
    // This order is that of DigitsOf's arguments and of p in Weight; an even p means an outside
    // character.
    const Widths pixels[4] = {leftOutside, Part(runs, 15, 8, true), rightOutside, Part(runs, 23, 8, false)};
    DataBarRow row;
    int32_t values[4];
    for (size_t p = 0; p < 4; ++p) {
        const bool outside = p % 2 == 0;
        auto widths = CharacterWidths(pixels[p], outside);
        if (!widths) return std::nullopt;
        values[p] = DataBarWidths::CharacterValue(*widths, GroupsOf(outside), FormOf(outside));
        if (values[p] < 0) return std::nullopt;
        row.Characters.push_back(std::move(*widths));
    }
    const auto digits = DigitsOf(values[0], values[1], values[2], values[3]);
    if (!digits) return std::nullopt;
    row.Text = *digits;
    // The right finder is reversed so that both read from the outer side inwards, as VerifyCheck
    // compares them with one table.
    row.Patterns = {Part(runs, 10, 5, false), Part(runs, 31, 5, true)};
    return row;
}

std::pair<int32_t, int32_t> DataBarOmniDecoder::FinderValues(std::span<const Widths> characters) {
    int32_t sum = 0;
    for (size_t p = 0; p < characters.size() && p < 4; ++p)
        for (size_t k = 0; k < characters[p].size() && k < 8; ++k) sum += Weight(p, k) * characters[p][k];
    int32_t c = sum % 79;
    // The remainder 0..78 spreads over 0..80 without 8 and 72, the pairs (0, 8) and (8, 0). The
    // second test must see the number already raised: 71 becomes 72, then 73, the pair (8, 1).
    if (c >= 8) ++c;
    if (c >= 72) ++c;
    return {c / 9, c % 9};
}

// The sizes are checked first because both patterns are indexed; the finder values are 0..8.
bool DataBarOmniDecoder::VerifyCheck(const DataBarRow& row) const {
    if (row.Characters.size() != 4 || row.Patterns.size() != 2) return false;
    const auto [left, right] = FinderValues(row.Characters);
    return DataBarWidths::MatchesPattern(row.Patterns[0], symbology::kDataBarOmniFinders[static_cast<size_t>(left)]) &&
           DataBarWidths::MatchesPattern(row.Patterns[1], symbology::kDataBarOmniFinders[static_cast<size_t>(right)]);
}

}  // namespace zelkar::recognition::databar
