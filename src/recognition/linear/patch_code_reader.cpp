/*
 * Finds patch codes, four bars of which two are wide, in a scan line's run lengths and names them
 * by their place on the page. Read has FindPattern try one leading gap after another with MatchAt,
 * then asks ParallelRows whether rows on both sides show the same code. A pattern read from its
 * other end may be another code's, so ApplyPageOrientation uses the region's place and reading
 * direction to set the angle and swap paired names before the result goes to the line.
 */
#include "recognition/linear/patch_code_reader.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/parallel_rows.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

// Two codes of seven runs with a gap before, between and after them make 17; FindPattern refuses a
// longer row as a whole.
constexpr int32_t kMaxRuns = 17;

bool IsLocated(const ScanLine& line) { return typeid(line) == typeid(LocatedScanLine); }

// The patch code whose leading gap is run a, or none.
std::shared_ptr<DecodedResult> MatchAt(const std::vector<int32_t>& runs, size_t a) {
    // Needs a + 7 < runs.size(), which FindPattern's loop ensures.
    const int32_t bars[4] = {runs[a + 1], runs[a + 3], runs[a + 5], runs[a + 7]};
    const int32_t spaces[3] = {runs[a + 2], runs[a + 4], runs[a + 6]};
    const int32_t g = *std::min_element(std::begin(bars), std::end(bars));
    const int32_t h = *std::min_element(std::begin(spaces), std::end(spaces));
    // The narrowest bar may be one to two times the narrowest space, and no space over 1.25 times
    // it: with h = 4, g must be 4 to 8 and spaces at most 5.
    const bool plausible = g >= 2 && h >= 2 && g <= 2 * h && h <= g &&
                           std::all_of(std::begin(spaces), std::end(spaces),
                                       [h](int32_t s) { return static_cast<float>(s) <= 1.25f * static_cast<float>(h); });
    std::u16string pattern;
    int32_t wideSum = 0, wideCount = 0, firstWide = -1;
    bool widesAgree = true;
    for (int32_t bar : bars) {
        const float d = static_cast<float>(std::abs(bar - g));
        // Between narrow and wide lies a band that rejects the candidate: with g = 10, a bar of 15
        // is narrow, 16 to 19 fail and 20 is wide.
        if (d * 1.1f > static_cast<float>(g)) {
            pattern.push_back(u'1');
            // Later wide bars are measured against the first: with g = 10 and a first of 20, 24
            // agrees and 25 does not.
            if (firstWide >= 0 && !(static_cast<float>(std::abs(bar - firstWide)) < 0.5f * static_cast<float>(g)))
                widesAgree = false;
            if (firstWide < 0) firstWide = bar;
            wideSum += bar;
            ++wideCount;
        } else if (d < static_cast<float>(g) / 1.9f) {
            pattern.push_back(u'0');
        } else {
            return nullptr;
        }
    }
    if (!plausible || wideCount != 2 || !widesAgree) return nullptr;
    if (!std::all_of(std::begin(spaces), std::end(spaces), [g](int32_t s) { return std::abs(s - g) <= g; }))
        return nullptr;
    const auto* found = std::find(std::begin(PatchCodeReader::kPatterns), std::end(PatchCodeReader::kPatterns), pattern);
    if (found == std::end(PatchCodeReader::kPatterns)) return nullptr;
    // A gap must be wider than twice both wide bars together: bars of 20 and 22 ask for more than
    // 84. Run 0 and a row ending at the last bar are exempt.
    const int64_t quiet = 2 * int64_t{wideSum};
    if (a != 0 && int64_t{runs[a]} <= quiet) return nullptr;
    if (a + 8 < runs.size() && int64_t{runs[a + 8]} <= quiet) return nullptr;
    const std::u16string_view name = PatchCodeNames::kNames[static_cast<size_t>(found - std::begin(PatchCodeReader::kPatterns))];
    auto result = std::make_shared<DecodedResult>(std::u16string(name), static_cast<int32_t>(a + 1),
                                                  static_cast<int32_t>(a + 7), int16_t{128}, int16_t{129},
                                                  static_cast<uint64_t>(ToBits(BarCodeReadType::PatchCode)));
    result->Quality = 100.0f;
    return result;
}

// The name of the code whose pattern is this name's read backwards.
std::u16string BackwardsName(std::u16string_view name) {
    // A symmetric pattern finds its own name here; one whose reverse is not listed falls through
    // to the same answer.
    for (size_t i = 0; i < 6; ++i) {
        if (PatchCodeNames::kNames[i] != name) continue;
        const std::u16string_view p = PatchCodeReader::kPatterns[i];
        const std::u16string reversed(p.rbegin(), p.rend());
        for (size_t j = 0; j < 6; ++j)
            if (PatchCodeReader::kPatterns[j] == reversed) return std::u16string(PatchCodeNames::kNames[j]);
    }
    return std::u16string(name);
}

}  // namespace

std::shared_ptr<DecodedResult> PatchCodeReader::FindPattern(const std::vector<int32_t>& runs, int32_t a) {
    if (runs.size() > kMaxRuns || a < 0) return nullptr;
    for (size_t start = static_cast<size_t>(a); start + 7 < runs.size(); ++start)
        if (auto result = MatchAt(runs, start)) return result;
    return nullptr;
}

// A name in no pair stays as it is. A swapped name drops its vote, which was held under the old
// text.
void PatchCodeReader::ExchangeName(bool keep, DecodedResult& result) {
    if (keep) return;
    const std::u16string name = result.GetText();
    for (const auto& [p, q] : PatchCodeNames::kPairs) {
        if (name != p && name != q) continue;
        result.Text = std::u16string(name == p ? q : p);
        result.Vote.reset();
        return;
    }
}

void PatchCodeReader::ApplyPageOrientation(ScanLine& line, DecodedResult& result) {
    if (!IsLocated(line)) return;
    const auto& located = static_cast<const LocatedScanLine&>(line);
    const ScanContext& context = line.Context();
    const int32_t cx = context.Width / 2, cy = context.Height / 2;
    // First top-left, second top-right, third bottom-left, fourth bottom-right.
    const Point corners[4] = {located.TopLeft, located.TopRight, located.BottomLeft, located.BottomRight};
    const bool reversed = located.Reversed;
    // A region on a centre line or across the centre gives no page side: the
    // region's own direction reads forwards, so that its lines both ways agree.
    auto unplaced = [&] { ExchangeName(!reversed, result); };
    // With no corner on a centre line, "not left" below means strictly right and "not top"
    // strictly below.
    for (const Point& p : corners)
        if (p.X == cx || p.Y == cy) return unplaced();
    auto all = [&](auto test) { return std::all_of(std::begin(corners), std::end(corners), test); };
    auto left = [cx](const Point& p) { return p.X < cx; };
    auto top = [cy](const Point& p) { return p.Y < cy; };
    const bool allTop = all(top), allBottom = all([&](const Point& p) { return !top(p); });
    const bool allLeft = all(left), allRight = all([&](const Point& p) { return !left(p); });
    // Both diagonals must cross the centre line, not just one corner.
    const bool acrossX = left(corners[0]) != left(corners[3]) && left(corners[1]) != left(corners[2]);
    const bool acrossY = top(corners[0]) != top(corners[3]) && top(corners[1]) != top(corners[2]);
    const bool wide = std::llabs(int64_t{corners[0].Y} - corners[2].Y) < std::llabs(int64_t{corners[0].X} - corners[1].X);
    float angle = result.Angle;
    bool exchange = false;
    // Across the top or left side, a reversed line has its name swapped; across the right or
    // bottom side, a forward one does. Both directions get the same angle here.
    if (allTop && acrossX) {
        angle = 0, exchange = reversed;
    } else if (allRight && acrossY) {
        angle = 90, exchange = !reversed;
    } else if (allBottom && acrossX) {
        angle = 180, exchange = !reversed;
    } else if (allLeft && acrossY) {
        angle = 270, exchange = reversed;
    } else if (allLeft && allTop) {
        // In a quarter of the page, the box's shape picks the pair of angles and the direction
        // picks one of it: top left and wide gives 270 forwards with the name kept, 90 reversed
        // with it swapped.
        angle = wide ? (reversed ? 90 : 270) : (reversed ? 180 : 0), exchange = reversed;
    } else if (allRight && allTop) {
        angle = wide ? (reversed ? 270 : 90) : (reversed ? 180 : 0), exchange = !reversed;
    } else if (allRight && allBottom) {
        angle = wide ? (reversed ? 270 : 90) : (reversed ? 0 : 180), exchange = !reversed;
    } else if (allLeft && allBottom) {
        angle = wide ? (reversed ? 90 : 270) : (reversed ? 0 : 180), exchange = !reversed;
    } else {
        return unplaced();
    }
    result.SetAngle(angle);
    ExchangeName(!exchange, result);
}

int32_t PatchCodeReader::Read(ScanLine& line, const LinearReaderSettings&) {
    const std::vector<int32_t> runs = line.GetRunLengths(line.GetThreshold());
    if (runs.size() < 6) return 0;
    int32_t count = 0;
    int32_t a = 0;
    while (auto result = FindPattern(runs, a)) {
        // Moved on before the checks, so that a code refused by the continue below is not found
        // again without end. The next search starts at this code's trailing gap, which can lead
        // the next code.
        a = result->LastElement + 1;
        // Rows 4 narrow bars to either side read the same code: patch bars
        // are long, the patterns of text and of other symbols are not.
        int32_t narrow = runs[static_cast<size_t>(result->FirstElement)], widest = narrow;
        // Steps of two visit bars only. Bars of 3 and 6 put the side rows 12 pixels off and
        // lengthen them by 30 at each end, beyond the 24 that the quiet test must see exceeded.
        for (int32_t k = result->FirstElement; k <= result->LastElement; k += 2) {
            narrow = std::min(narrow, runs[static_cast<size_t>(k)]);
            widest = std::max(widest, runs[static_cast<size_t>(k)]);
        }
        const std::u16string name = result->GetText(), backwards = BackwardsName(name);
        auto same = [&](const std::vector<int32_t>& row) {
            for (int32_t from = 0;; ++from) {
                const auto other = FindPattern(row, from);
                if (!other) return false;
                if (other->GetText() == name || other->GetText() == backwards) return true;
                from = other->LastElement;
            }
        };
        // Lengthened by the quiet zones (twice the two wide bars).
        if (!ParallelRows::BothSidesAgree(line, 4 * narrow, 5 * widest, same)) continue;
        if (IsLocated(line)) {
            result->Located = true;
            result->GroupNumber = line.Index;
        }
        // Follows the row comparison because it may swap the name, while the side rows are read
        // with names unswapped.
        ApplyPageOrientation(line, *result);
        line.AddResult(result);
        ++count;
    }
    return count;
}

}  // namespace zelkar::recognition
