// The DataBar Expanded row decoder: the runs of one row cut into the check
// character, the finders and the data characters, the data characters as
// bits and the check character against the weighted sum.
#include <algorithm>
#include <array>

#include "recognition/databar/databar_decoders.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition::databar {

namespace {

constexpr int32_t kCheckModulus = 211;
constexpr size_t kCharacterElements = 8, kFinderElements = 5;
// Data characters carry 12 bits each.
constexpr int32_t kLargestData = 4095;

// The runs first .. first + count - 1, or none past the last run.
std::optional<Widths> SubRange(std::span<const int32_t> runs, size_t first, size_t count) {
    if (first + count > runs.size()) return std::nullopt;
    return Widths(runs.begin() + static_cast<std::ptrdiff_t>(first),
                  runs.begin() + static_cast<std::ptrdiff_t>(first + count));
}

// Appends a part; a part cut by the row's end takes the last member of a
// list of odd count with it.
void AddOrTrimOdd(std::vector<Widths>& list, std::optional<Widths> part) {
    if (part)
        list.push_back(std::move(*part));
    else if (list.size() % 2 == 1)
        list.pop_back();
}

// Weight of element k (0..7) of the character on the side (0 left, 1
// right) of finder f (1..12): 3^(8 (2f + side - 3) + k) mod 211.
int32_t Weight(int32_t finder, int32_t side, size_t k) {
    static constexpr auto kWeights = [] {
        std::array<int32_t, 23 * 8> w{};
        for (size_t i = 0; i < w.size(); ++i) w[i] = symbology::DataBarWeight(static_cast<int32_t>(i), kCheckModulus);
        return w;
    }();
    const auto row = static_cast<size_t>(2 * finder + side - 3);
    return kWeights.at(row * kCharacterElements + k);
}

}  // namespace

const DataBarExpandedDecoder& DataBarExpandedDecoder::Instance() {
    static const DataBarExpandedDecoder decoder;
    return decoder;
}

uint64_t DataBarExpandedDecoder::ReadType() const {
    return static_cast<uint64_t>(ToBits(BarCodeReadType::DatabarExpanded));
}

std::span<const int32_t> DataBarExpandedDecoder::RunCounts() const {
    // Runs: the light on both sides, two guard bars, the elements, and the
    // guard's space unless it merges with a last space.
    static const std::vector<int32_t> counts = [] {
        std::vector<int32_t> c;
        for (int32_t n = 4; n <= 22; ++n) {
            const int32_t elements =
                static_cast<int32_t>(kCharacterElements) * n + static_cast<int32_t>(kFinderElements) * ((n + 1) / 2);
            c.push_back(elements + (elements % 2 == 0 ? 5 : 4));
        }
        return c;
    }();
    return counts;
}

bool DataBarExpandedDecoder::OpensRow(std::span<const int32_t> runs) const {
    return runs.size() >= 15 && DataBarWidths::IsGuardModule(runs[1], runs.subspan(2, 8), 17) &&
           DataBarWidths::MatchesPattern(runs.subspan(10, 5), symbology::kDataBarExpandedFinders[0]);
}

std::optional<Widths> DataBarExpandedDecoder::CharacterWidths(std::span<const int32_t> pixels) {
    return DataBarWidths::CharacterWidths(pixels, kCharacter);
}

int32_t DataBarExpandedDecoder::CharacterValue(std::span<const int32_t> pixels) {
    const auto widths = CharacterWidths(pixels);
    return widths ? DataBarWidths::CharacterValue(*widths, symbology::kDataBarExpandedGroups, kCharacter) : -1;
}

std::optional<DataBarRow> DataBarExpandedDecoder::DecodeRow(std::span<const int32_t> runs) const {
    const size_t count = runs.size();
    if (count < 47) return std::nullopt;
    const Widths check(runs.begin() + 2, runs.begin() + 10);
    std::vector<Widths> finders, data;
    size_t off = 10;
    bool nextIsFinder = true;
    while (off < count - 3) {
        if (nextIsFinder) {
            AddOrTrimOdd(finders, SubRange(runs, off, kFinderElements));
            nextIsFinder = false;
            off += kFinderElements;
        } else {
            AddOrTrimOdd(data, SubRange(runs, off, kCharacterElements));
            nextIsFinder = data.size() % 2 == 0;
            off += kCharacterElements;
        }
    }
    // The parts kept end at the guard's space, or take in the space that
    // merges with it.
    const size_t end = 10 + kFinderElements * finders.size() + kCharacterElements * data.size();
    if (data.empty() || (end != count - 3 && end != count - 2)) return std::nullopt;
    if (!DataBarWidths::IsGuardModule(runs[1], check, 17) ||
        !DataBarWidths::IsGuardModule(runs[count - 2], data.back(), 17))
        return std::nullopt;

    DataBarRow row;
    row.DataCharacters = static_cast<int32_t>(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
        // The right character of each pair (D1, D3, ...) stands reversed.
        if (i % 2 == 0) std::reverse(data[i].begin(), data[i].end());
        auto widths = CharacterWidths(data[i]);
        if (!widths) return std::nullopt;
        const int32_t v = DataBarWidths::CharacterValue(*widths, symbology::kDataBarExpandedGroups, kCharacter);
        if (v < 0 || v > kLargestData) return std::nullopt;
        for (int32_t bit = 11; bit >= 0; --bit) row.Text.push_back((v >> bit) & 1 ? u'1' : u'0');
        row.Characters.push_back(std::move(*widths));
    }
    row.CheckValue = CharacterValue(check);
    row.Patterns = std::move(finders);
    return row;
}

int32_t DataBarExpandedDecoder::Checksum(std::span<const Widths> data, int32_t symbolCharacters) {
    const auto* sequence = symbology::DataBarExpandedSequence(symbolCharacters);
    if (!sequence) return -1;
    const auto finders = sequence->View();
    int64_t sum = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        const size_t pair = (i + 1) / 2;
        if (pair >= finders.size()) return -1;
        const int32_t side = i % 2 == 0 ? 1 : 0;
        for (size_t k = 0; k < data[i].size() && k < kCharacterElements; ++k)
            sum += int64_t{Weight(finders[pair], side, k)} * data[i][k];
    }
    return static_cast<int32_t>(sum % kCheckModulus);
}

bool DataBarExpandedDecoder::VerifyCheck(const DataBarRow& row) const {
    const int32_t n = static_cast<int32_t>(row.Characters.size());
    const auto* sequence = symbology::DataBarExpandedSequence(n + 1);
    if (!sequence || row.CheckValue < 0) return false;
    // The finders stand in the sequence of the symbol's character count.
    const auto finders = sequence->View();
    if (row.Patterns.size() != finders.size()) return false;
    for (size_t j = 0; j < finders.size(); ++j) {
        const auto& pattern = symbology::kDataBarExpandedFinders[static_cast<size_t>(finders[j] - 1)];
        if (!DataBarWidths::MatchesPattern(row.Patterns[j], pattern)) return false;
    }
    const int32_t c = Checksum(row.Characters, n + 1);
    return c >= 0 && row.CheckValue == kCheckModulus * (n - 3) + c;
}

}  // namespace zelkar::recognition::databar
