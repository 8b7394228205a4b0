// POSTNET and PLANET: five bars of two heights per digit between two tall
// frame bars, the last digit a mod-10 check digit.
#include <algorithm>

#include "recognition/core/run_tracer.hpp"
#include "recognition/postal/postal_walk.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "symbology/postal_tables.hpp"

namespace zelkar::recognition::postal {

namespace {

// The digit of five bar letters (H tall, L short), or none. PLANET
// exchanges tall and short bars.
std::optional<char16_t> DigitOf(std::u16string_view key, bool planet) {
    for (size_t d = 0; d < symbology::kPostnetBars.size(); ++d) {
        const std::u16string_view bars = symbology::kPostnetBars[d];
        bool same = key.size() == bars.size();
        for (size_t i = 0; same && i < bars.size(); ++i) same = (key[i] == u'H') == ((bars[i] == u'1') != planet);
        if (same) return static_cast<char16_t>(u'0' + d);
    }
    return std::nullopt;
}

// (10 - sum of the digits mod 10) mod 10.
char16_t CheckDigitOf(std::u16string_view digits) {
    int32_t sum = 0;
    for (char16_t c : digits) sum += c - u'0';
    return static_cast<char16_t>(u'0' + (10 - sum % 10) % 10);
}

// Whether the walk meets the symbol's bars in reverse reading order. The
// short bars stand on the symbol's base: the side of the walk where tall and
// short bars end alike. Read left to right, the base lies clockwise of the
// reading direction.
bool ReadsBackwards(const Walk& walk, std::span<const int32_t> heights, std::span<const double> ups,
                    std::span<const double> downs, float mean) {
    double tallUp = 0, tallDown = 0, shortUp = 0, shortDown = 0;
    int32_t tall = 0, low = 0;
    for (size_t i = 0; i < heights.size(); ++i) {
        if (mean > static_cast<float>(heights[i])) {
            shortUp += ups[i];
            shortDown += downs[i];
            ++low;
        } else {
            tallUp += ups[i];
            tallDown += downs[i];
            ++tall;
        }
    }
    if (tall == 0 || low == 0) return false;
    const double upShortfall = tallUp / tall - shortUp / low, downShortfall = tallDown / tall - shortDown / low;
    const bool baseOnPlus = upShortfall > downShortfall;
    // The cross product of the walk direction and the +1 tracer side.
    const bool plusIsClockwise = walk.Direction == Orientation::East || walk.Direction == Orientation::North;
    return baseOnPlus != plusIsClockwise;
}

std::optional<PostalReading> DecodeTwoHeights(const Walk& walk, bool planet) {
    // Bars after the opening frame bar; the closing one only when the walk
    // goes on past the closing gap.
    std::vector<int32_t> heights;
    std::vector<double> ups, downs;
    for (int32_t i = 2; i < walk.RunCount() - 2 && i < walk.End; i += 2) {
        const Point m = walk.Starts[static_cast<size_t>(i)];
        const Point top = walk.Trace(m, -1), bottom = walk.Trace(m, +1);
        heights.push_back(Rnd(RunTracer::Distance(top, bottom)));
        ups.push_back(RunTracer::Distance(top, m));
        downs.push_back(RunTracer::Distance(bottom, m));
    }
    if (heights.size() < 5) return std::nullopt;
    double sum = 0;
    for (int32_t h : heights) sum += h;
    const float mean = static_cast<float>(sum / static_cast<double>(heights.size()));
    // Read backwards, the closing frame bar (when measured) comes first and
    // the digits follow it.
    const bool backwards = ReadsBackwards(walk, heights, ups, downs, mean);
    if (backwards) {
        std::reverse(heights.begin(), heights.end());
        if (heights.size() % 5 == 1) heights.erase(heights.begin());
        else if (heights.size() % 5 != 0) return std::nullopt;
    }

    std::u16string text;
    for (size_t g = 0; g + 5 <= heights.size(); g += 5) {
        std::u16string key;
        for (size_t i = g; i < g + 5; ++i) key.push_back(mean > static_cast<float>(heights[i]) ? u'L' : u'H');
        const auto digit = DigitOf(key, planet);
        if (!digit) return std::nullopt;
        text.push_back(*digit);
    }
    if (text.empty()) return std::nullopt;

    std::optional<std::u16string> check;
    if (walk.CheckMode != 2) {
        // The last digit is the check digit of the others.
        if (text.size() < 2) return std::nullopt;
        check = text.substr(text.size() - 1);
        text.pop_back();
        if ((*check)[0] != CheckDigitOf(text)) return std::nullopt;
    }

    using R = BarCodeReadType;
    auto result = DecodedResult::FromText(text, static_cast<uint64_t>(ToBits(planet ? R::Planet : R::Postnet)));
    result->CheckText = check;
    // The far point: the last pixel of the closing frame bar.
    const Point far = walk.Lasts[static_cast<size_t>(walk.End - 1)];
    SetCorners(*result, BarsRectangle(walk, walk.Starts[0], far));
    return PostalReading{std::move(result), backwards};
}

}  // namespace

std::optional<PostalReading> DecodePostnet(const Walk& walk) { return DecodeTwoHeights(walk, false); }

std::optional<PostalReading> DecodePlanet(const Walk& walk) { return DecodeTwoHeights(walk, true); }

}  // namespace zelkar::recognition::postal
