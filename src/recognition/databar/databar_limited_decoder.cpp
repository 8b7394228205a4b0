// The DataBar Limited row decoder.
#include "recognition/databar/databar_decoders.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition::databar {

namespace {

// The left character counts in units of this base: left 1 and right 5 give 1 * 2013571 + 5 =
// 2013576, written as 0000002013576.
constexpr int64_t kCharacterBase = 2013571;

Widths Part(std::span<const int32_t> runs, size_t first, size_t count) {
    return Widths(runs.begin() + static_cast<std::ptrdiff_t>(first),
                  runs.begin() + static_cast<std::ptrdiff_t>(first + count));
}

// Weight of element k (0..13) of character p (0 left, 1 right): 20^p * 3^k mod 89.
int32_t Weight(size_t p, size_t k) { return symbology::DataBarWeight(static_cast<int32_t>(14 * p + k), 89); }

}  // namespace

const DataBarLimitedDecoder& DataBarLimitedDecoder::Instance() {
    static const DataBarLimitedDecoder decoder;
    return decoder;
}

uint64_t DataBarLimitedDecoder::ReadType() const {
    return static_cast<uint64_t>(ToBits(BarCodeReadType::DatabarLimited));
}

// The one count is the layout DecodeRow cuts: light, guard bar, three characters of 14 runs, two
// guard runs, light, so 1 + 1 + 42 + 2 + 1 = 47.
std::span<const int32_t> DataBarLimitedDecoder::RunCounts() const {
    static constexpr int32_t kCounts[] = {47};
    return kCounts;
}

// The size test comes first because the left character takes runs 2 to 15, which needs 16 runs.
bool DataBarLimitedDecoder::OpensRow(std::span<const int32_t> runs) const {
    return runs.size() >= 16 && DataBarWidths::IsGuardModule(runs[1], runs.subspan(2, 14), 26);
}

std::optional<Widths> DataBarLimitedDecoder::CharacterWidths(std::span<const int32_t> pixels) {
    return DataBarWidths::CharacterWidths(pixels, kCharacter);
}

int32_t DataBarLimitedDecoder::CharacterValue(std::span<const int32_t> pixels) {
    const auto widths = CharacterWidths(pixels);
    return widths ? DataBarWidths::CharacterValue(*widths, symbology::kDataBarLimitedGroups, kCharacter) : -1;
}

// Cuts runs 2-15 as the left character, 16-29 as the check character and 30-43 as the right one.
// The check runs are only stored in Patterns here; comparing them with the data is left to
// VerifyCheck.
std::optional<DataBarRow> DataBarLimitedDecoder::DecodeRow(std::span<const int32_t> runs) const {
    if (runs.size() != 47) return std::nullopt;
    const Widths left = Part(runs, 2, 14), check = Part(runs, 16, 14), right = Part(runs, 30, 14);
    if (!DataBarWidths::IsGuardModule(runs[1], left, 26) || !DataBarWidths::IsGuardModule(runs[44], right, 26) ||
        !DataBarWidths::IsGuardModule(runs[45], right, 26))
        return std::nullopt;
    DataBarRow row;
    int64_t value = 0;
    // Left must come first: it becomes the high part of the value, and VerifyCheck takes
    // Characters[0] as the left one.
    for (const Widths* pixels : {&left, &right}) {
        auto widths = CharacterWidths(*pixels);
        if (!widths) return std::nullopt;
        const int32_t v = DataBarWidths::CharacterValue(*widths, symbology::kDataBarLimitedGroups, kCharacter);
        if (v < 0) return std::nullopt;
        value = value * kCharacterBase + v;
        row.Characters.push_back(std::move(*widths));
    }
    // The symbol carries GTINs whose first digit is 0 or 1 only.
    if (value >= kValueLimit) return std::nullopt;
    row.Text.assign(13, u'0');
    // Digits are filled from the last to the first, and places not reached keep their 0, so the
    // text has 13 characters even for a small value.
    for (size_t i = 13; i-- > 0; value /= 10) row.Text[i] = static_cast<char16_t>(u'0' + value % 10);
    row.Patterns = {check};
    return row;
}

// Sums each width times its weight, the right character going on at exponent 14 where the left
// stops at 13. The remainder, 0 to 88, is an index into the check patterns.
int32_t DataBarLimitedDecoder::CheckIndex(const Widths& left, const Widths& right) {
    int32_t sum = 0;
    const Widths* characters[2] = {&left, &right};
    for (size_t p = 0; p < 2; ++p)
        for (size_t k = 0; k < characters[p]->size() && k < 14; ++k) sum += Weight(p, k) * (*characters[p])[k];
    return sum % 89;
}

// The counts are tested first because the lines after index both lists.
bool DataBarLimitedDecoder::VerifyCheck(const DataBarRow& row) const {
    if (row.Characters.size() != 2 || row.Patterns.size() != 1) return false;
    const int32_t index = CheckIndex(row.Characters[0], row.Characters[1]);
    return DataBarWidths::MatchesPattern(row.Patterns[0], symbology::kDataBarLimitedChecks[static_cast<size_t>(index)]);
}

}  // namespace zelkar::recognition::databar
