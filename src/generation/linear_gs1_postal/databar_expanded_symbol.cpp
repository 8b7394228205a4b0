// The symbol of DataBar Expanded: character widths, finder patterns, the
// check character and the bar pattern.
#include "generation/linear_gs1_postal/databar_expanded_encoder.hpp"

#include <algorithm>
#include <array>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generation_errors.hpp"
#include "symbology/gs1_ai_table.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {

// ---- Symbol construction ----------------------------------------------------------

std::span<const DataBarGroup> RssExpandedEncoder::GroupTable() { return symbology::kDataBarExpandedGroups; }

// Finds the group that holds the value and splits the offset d from its Base into two indexes: the
// quotient by EvenCount selects the odd element widths, the remainder the even ones. With an
// EvenCount of 4, an offset of 10 gives odd index 2 and even index 2. A value in no group gives
// nullopt.
std::optional<WidthList> RssExpandedEncoder::CharacterWidths(int32_t value) {
    for (const auto& g : GroupTable()) {
        if (!g.Holds(value)) continue;
        const int32_t d = value - g.Base;
        const WidthList odd =
            DataBarWidthGenerator::ElementWidths(d / g.EvenCount, g.OddModules, 4, g.WidestOdd, false);
        const WidthList even =
            DataBarWidthGenerator::ElementWidths(d % g.EvenCount, g.EvenModules, 4, g.WidestEven, true);
        WidthList out;
        // Odd and even widths alternate, odd first; Weight counts its element index j in this same
        // order.
        for (size_t i = 0; i < 4; ++i) {
            out.push_back(odd[i]);
            out.push_back(even[i]);
        }
        return out;
    }
    return std::nullopt;
}

std::optional<WidthList> RssExpandedEncoder::FinderPattern(int32_t finder) {
    if (finder < 1 || finder > 12) return std::nullopt;
    const auto& f = symbology::kDataBarExpandedFinders[static_cast<size_t>(finder - 1)];
    return WidthList(f.begin(), f.end());
}

// Here n counts the check character as well as the data characters. A count without a sequence
// gives an empty span, which Weight turns into -1 and Encode into an exception.
std::span<const int8_t> RssExpandedEncoder::FinderSequence(int32_t n) {
    const symbology::DataBarFinderSequence* s = symbology::DataBarExpandedSequence(n);
    return s ? s->View() : std::span<const int8_t>();
}

// Weight of element j (0 to 7) of character k, where k = 0 is the check character and data start
// at k = 1. Two neighbouring characters share one finder, hence k / 2; -1 means that no weight
// exists.
int32_t RssExpandedEncoder::Weight(int32_t k, int32_t j, int32_t n) {
    static const std::array<int32_t, 24 * 8> weights = [] {
        std::array<int32_t, 24 * 8> w{};
        // The first row of eight stays zero: it belongs to finder 1 with an even k, and the
        // computed weights start at row 1.
        for (size_t i = 8; i < w.size(); ++i) w[i] = symbology::DataBarWeight(static_cast<int32_t>(i - 8), 211);
        return w;
    }();
    const auto sequence = FinderSequence(n);
    if (k < 0 || j < 0 || j > 7 || static_cast<size_t>(k / 2) >= sequence.size()) return -1;
    const int32_t finder = sequence[static_cast<size_t>(k / 2)];
    // Finders 1 to 12 give rows 0 to 23. For example, finder 4 with an odd k gives row 2 * 3 + 1 =
    // 7, so its weights start at index 56.
    const int32_t entry = 2 * (finder - 1) + (k % 2);
    return weights[static_cast<size_t>(entry * 8 + j)];
}

// Expects the data characters in their unreversed element order, since the weights are tied to
// that order.
WidthList RssExpandedEncoder::CheckCharacter(const std::vector<WidthList>& data) {
    const auto n = static_cast<int32_t>(data.size()) + 1;
    int32_t sum = 0;
    for (size_t k = 0; k < data.size(); ++k) {
        for (size_t j = 0; j < data[k].size(); ++j) {
            const int32_t w = Weight(static_cast<int32_t>(k) + 1, static_cast<int32_t>(j), n);
            if (w < 0) {
                throw BarcodeException("No checksum weight for this element of " +
                                       SymbologyTypeName(SymbologyType::DatabarExpanded) + ".");
            }
            sum += w * data[k][j];
        }
    }
    // The value carries both the symbol length and the checksum: a sum of 500 leaves 78, which
    // gives 78 for n = 4 and 211 + 78 = 289 for n = 5.
    const auto widths = CharacterWidths(211 * (n - 4) + sum % 211);
    if (!widths) throw BarcodeException("The GS1 DataBar Expanded check character lies outside every group.");
    return *widths;
}

std::u16string RssExpandedEncoder::BuildPattern(const std::vector<WidthList>& lists) {
    std::u16string pattern(Guard);
    AppendWidths(pattern, lists);
    size_t elements = 0;
    for (const auto& l : lists) elements += l.size();
    // An odd element count ends on a space: the guard's bar follows it and
    // its own final space falls on the quiet zone.
    if (elements % 2 == 1) {
        // Guard is appended unchanged for both parities, so one module comes off the last element
        // first.
        pattern.pop_back();
    }
    pattern += Guard;
    return pattern;
}

std::u16string RssExpandedEncoder::Encode(const std::u16string& text) {
    const std::u16string bits = BuildBitStream(text);
    std::vector<WidthList> data;
    for (size_t at = 0; at + 12 <= bits.size(); at += 12) {
        int32_t v = 0;
        for (size_t b = at; b < at + 12; ++b) v = v * 2 + (bits[b] == u'1' ? 1 : 0);
        data.push_back(*CharacterWidths(v));
    }
    const auto n = static_cast<int32_t>(data.size()) + 1;
    const auto sequence = FinderSequence(n);
    // Tested before CheckCharacter, which would otherwise fail on a missing weight and report a
    // less useful message.
    if (sequence.empty()) throw BarcodeException("The data does not fit a GS1 DataBar Expanded symbol.");
    const WidthList check = CheckCharacter(data);
    // Data characters with an even index stand to the right of their finder and are drawn
    // mirrored. This has to follow CheckCharacter, or the weights would meet the wrong elements.
    for (size_t k = 0; k < data.size(); k += 2) std::reverse(data[k].begin(), data[k].end());

    std::vector<WidthList> lists = {check};
    size_t next = 0;
    for (int32_t finder : sequence) {
        const auto pattern = FinderPattern(finder);
        if (!pattern) throw BarcodeException("A GS1 DataBar Expanded finder number is out of range.");
        lists.push_back(*pattern);
        // Up to two characters follow each finder. Three data characters and two finders give
        // check, finder, d0, d1, finder, d2.
        for (int m = 0; m < 2 && next < data.size(); ++m) lists.push_back(data[next++]);
    }
    return BuildPattern(lists);
}

}  // namespace zelkar::generation
