#include "recognition/linear/pharmacode_reader.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

#include "recognition/linear/parallel_rows.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

constexpr int32_t kMinBars = 3, kMaxBars = 16;

// Equal widths in a row of the bar list or of the space list.
struct BarGroup {
    int32_t First = 0;  // run index of the first member
    int32_t Last = 0;   // run index of the last member
    int32_t Count = 0;
    bool Spaces = false;
};

// The runs k = first, first + 2, ... before the line's last run, with
// nearly equal neighbours smoothed to one width, into list.
void Entries(const std::vector<int32_t>& runs, int32_t first, std::vector<std::pair<int32_t, int32_t>>& list) {
    list.clear();
    const int32_t count = static_cast<int32_t>(runs.size());
    for (int32_t k = first; k < count - 1; k += 2) list.emplace_back(k, runs[static_cast<size_t>(k)]);
    for (size_t l = 1; l + 1 < list.size(); ++l) {
        const int32_t before = list[l - 1].second;
        if (std::abs(list[l].second - before) <= 1 && std::abs(before - list[l + 1].second) <= 1)
            list[l].second = before;
    }
}

// Groups of equal widths, each with its own last member; the last entry
// joins the group before it whatever its width, when that has two members.
void Group(const std::vector<std::pair<int32_t, int32_t>>& list, bool spaces, std::vector<BarGroup>& groups) {
    if (list.empty()) return;
    BarGroup open{list[0].first, list[0].first, 1, spaces};
    int32_t width = list[0].second;
    for (size_t e = 1; e < list.size(); ++e) {
        const bool final = e + 1 == list.size() && open.Count >= 2;
        if (list[e].second == width || final) {
            open.Last = list[e].first;
            ++open.Count;
            continue;
        }
        groups.push_back(open);
        open = BarGroup{list[e].first, list[e].first, 1, spaces};
        width = list[e].second;
    }
    groups.push_back(open);
}

}  // namespace

bool PharmacodeReader::HasQuietZones(int32_t before, int32_t after, int32_t narrow) {
    const int64_t need = int64_t{7} * narrow;
    return before >= need && after >= need;
}

std::optional<std::u16string> PharmacodeReader::ToValue(const std::optional<std::u16string>& marks) {
    if (!marks) return std::nullopt;
    std::u16string kept;
    for (char16_t c : *marks) {
        const char16_t upper = c == u'n' ? u'N' : c == u'w' ? u'W' : c;
        if (upper == u'N' || upper == u'W') kept.push_back(upper);
    }
    std::reverse(kept.begin(), kept.end());
    int64_t value = 0;
    for (size_t i = 0; i < kept.size() && i < 62; ++i) value += (kept[i] == u'N' ? int64_t{1} : int64_t{2}) << i;
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::shared_ptr<DecodedResult> PharmacodeReader::ScanBars(const std::vector<int32_t>& runs) {
    const int32_t count = static_cast<int32_t>(runs.size());
    if (count < 5) return nullptr;
    // Every line of a scan comes here: the lists stay with the thread.
    thread_local std::vector<std::pair<int32_t, int32_t>> barList, spaceList;
    thread_local std::vector<BarGroup> groups;
    thread_local std::vector<int32_t> bars;
    Entries(runs, 1, barList);
    Entries(runs, 2, spaceList);
    if (barList.size() < 2 || spaceList.size() < 2) return nullptr;
    groups.clear();
    Group(barList, false, groups);
    Group(spaceList, true, groups);
    // The largest group; a group of spaces wins a tie.
    const BarGroup* best = nullptr;
    for (const BarGroup& g : groups)
        if (!best || g.Count > best->Count || (g.Count == best->Count && g.Spaces && !best->Spaces)) best = &g;
    if (!best) return nullptr;

    // A group of spaces: the bars around and between them. A group of bars:
    // its members, with the runs beside them as the light zones.
    const int32_t firstBar = best->Spaces ? best->First - 1 : best->First;
    const int32_t lastBar = best->Spaces ? best->Last + 1 : best->Last;
    bars.clear();
    for (int32_t k = firstBar; k <= lastBar; k += 2) bars.push_back(runs.at(static_cast<size_t>(k)));
    const int32_t n = static_cast<int32_t>(bars.size());
    if (n < kMinBars || n > kMaxBars) return nullptr;
    // The spaces between a group of bars are of one width too.
    if (!best->Spaces) {
        int32_t least = INT32_MAX, most = 0;
        for (int32_t k = firstBar + 1; k < lastBar; k += 2) {
            least = std::min(least, runs[static_cast<size_t>(k)]);
            most = std::max(most, runs[static_cast<size_t>(k)]);
        }
        if (most - least > std::max(1, least / 5)) return nullptr;
    }
    const int32_t narrow = *std::min_element(bars.begin(), bars.end());
    const int32_t wide = *std::max_element(bars.begin(), bars.end());
    const int32_t before = firstBar - 1, after = lastBar + 1;
    if (before < 0 || after >= count || narrow <= 0) return nullptr;
    if (!HasQuietZones(runs[static_cast<size_t>(before)], runs[static_cast<size_t>(after)], narrow)) return nullptr;

    std::u16string marks;
    if (int64_t{wide} > 2 * int64_t{narrow}) {
        double sum = 0;
        for (int32_t b : bars) sum += b;
        const float mean = static_cast<float>(sum / n);
        if (mean > 10.0f * static_cast<float>(narrow) && int64_t{wide} > 20 * int64_t{narrow}) return nullptr;
        for (int32_t b : bars) marks.push_back(int64_t{b} < 2 * int64_t{narrow} ? u'N' : u'W');
    } else {
        // One kind of bar: wide when the spaces are narrower than the bars.
        const int32_t space = runs[static_cast<size_t>(best->Spaces ? best->First : best->First + 1)];
        marks.assign(static_cast<size_t>(n), space < narrow ? u'W' : u'N');
    }
    // Narrow bars are narrower than the spaces and wide bars wider, within
    // limits (1, 2 and 3 modules): rows of even stripes, text and other
    // symbols are not.
    double spaces = 0;
    for (int32_t k = firstBar + 1; k < lastBar; k += 2) spaces += runs[static_cast<size_t>(k)];
    const double spaceMean = spaces / (n - 1);
    int32_t wideLeast = INT32_MAX, wideMost = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        const bool wideBar = marks[i] == u'W';
        if (wideBar ? bars[i] < 1.25 * spaceMean || bars[i] > 2.5 * spaceMean
                    : bars[i] > 0.8 * spaceMean || bars[i] < 0.25 * spaceMean)
            return nullptr;
        if (wideBar) wideLeast = std::min(wideLeast, bars[i]), wideMost = std::max(wideMost, bars[i]);
    }
    // Wide bars of one width too.
    if (wideMost > 0 && wideMost > wideLeast + std::max(1, wideLeast / 2)) return nullptr;
    auto result = std::make_shared<DecodedResult>(marks, firstBar, lastBar, int16_t{0}, int16_t{0},
                                                  static_cast<uint64_t>(ToBits(BarCodeReadType::Pharmacode)));
    result->Quality = 100.0f;
    return result;
}

namespace {

// The picture beyond both ends of the line is light for 7 narrow bars: the
// runs of a located line invent a light zone where its region begins dark,
// as inside a texture of stripes.
bool LightBeyondEnds(ScanLine& line, int32_t narrow) {
    const GrayImage& image = line.Image();
    const Point s = line.GetStart(), e = line.GetEnd();
    const double dx = static_cast<double>(int64_t{e.X} - s.X), dy = static_cast<double>(int64_t{e.Y} - s.Y);
    const double length = std::hypot(dx, dy);
    if (!(length > 0)) return false;
    std::vector<uint8_t> values;
    image.LineValues(s, e, values);
    const int32_t t = ScanContext::ScanLineThreshold(values);
    const int32_t reach = 7 * std::max(narrow, 1);
    int32_t dark = 0;
    for (int32_t k = 1; k <= reach; ++k) {
        const double f = k / length;
        const Point before{static_cast<int32_t>(RoundHalfAway(s.X - dx * f)), static_cast<int32_t>(RoundHalfAway(s.Y - dy * f))};
        const Point after{static_cast<int32_t>(RoundHalfAway(e.X + dx * f)), static_cast<int32_t>(RoundHalfAway(e.Y + dy * f))};
        dark += (GrayPixelAccess::GetValueAtPoint(image, before) < t) + (GrayPixelAccess::GetValueAtPoint(image, after) < t);
    }
    return dark * 10 <= reach;
}

}  // namespace

int32_t PharmacodeReader::Read(ScanLine& line, const LinearReaderSettings&) {
    if (typeid(line) != typeid(LocatedScanLine)) return 0;
    auto result = ScanBars(line.GetRunLengths(line.GetThreshold()));
    if (!result) return 0;
    std::u16string marks = result->GetText();
    if (marks.empty()) return 0;
    const auto& runs = line.GetRunLengths(line.GetThreshold());
    int32_t narrow = runs.at(static_cast<size_t>(result->FirstElement));
    int32_t element = narrow;  // the narrowest bar or space
    for (int32_t k = result->FirstElement; k <= result->LastElement; ++k) {
        element = std::min(element, runs.at(static_cast<size_t>(k)));
        if ((k - result->FirstElement) % 2 == 0) narrow = std::min(narrow, runs.at(static_cast<size_t>(k)));
    }
    // Rows 4 narrow elements to either side read the same bars (backwards
    // too: a row of the picture runs the line's own way).
    const std::u16string reversed(marks.rbegin(), marks.rend());
    auto same = [&](const std::vector<int32_t>& row) {
        std::vector<int32_t> closed = row;
        if (closed.size() % 2 == 0) closed.push_back(0);
        const auto read = ScanBars(closed);
        return read && (read->Text == marks || read->Text == reversed);
    };
    if (!LightBeyondEnds(line, narrow) || !ParallelRows::BothSidesAgree(line, 4 * element, 8 * narrow, same)) return 0;
    // A line laid against the region's reading direction meets the last bar first.
    if (static_cast<const LocatedScanLine&>(line).Reversed) std::reverse(marks.begin(), marks.end());
    // Located, but in no group: a group's selection keeps the readings of the
    // highest quality, and a Pharmacode (100) would push out the symbol whose
    // bars it was read on.
    result->Located = true;
    result->Text = ToValue(marks).value_or(std::u16string());
    result->Vote.reset();
    line.AddResult(result);
    return 1;
}

}  // namespace zelkar::recognition
