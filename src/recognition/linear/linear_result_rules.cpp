/*
 * Adjusts a scan's collected results in place, dropping readings that the picture or the other
 * results do not support and lengthening the outlines of the rest. The supplement and pharmacode
 * rules decide from the requested read types and the types found together, without looking at
 * pixels. The edge extension and the steadiness test go back to the picture: one moves corner
 * points outward over dark samples, the other compares neighbouring scan lines through a symbol.
 * The likelihood test judges a single reading and leaves removal to its caller.
 */
#include "recognition/linear/linear_result_rules.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "recognition/linear/scan_line.hpp"
#include "symbology/read_type_groups.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

using R = BarCodeReadType;
constexpr uint64_t T(R t) { return static_cast<uint64_t>(ToBits(t)); }

constexpr uint64_t kSupplement = T(R::Supplement);
constexpr uint64_t kPharmacode = T(R::Pharmacode);

// Compares whole masks, not single bits, so a type that combines several listed bits matches none
// of them.
bool IsAnyOf(uint64_t type, std::initializer_list<R> types) {
    return std::any_of(types.begin(), types.end(), [&](R t) { return type == T(t); });
}

// The type has no bit outside the set (0 lies within every set).
bool Within(uint64_t type, uint64_t set) { return (type & ~set) == 0; }

}  // namespace

void LinearResultRules::DropStraySupplements(ScanContext& context) {
    ResultLog& list = context.Results;
    auto isSupplement = [](const auto& r) { return r && r->ReadType == kSupplement; };
    if (std::none_of(list.begin(), list.end(), isSupplement)) return;
    // When supplements alone were requested, they are the wanted result and stay without a base
    // symbol.
    if (context.ReadTypes == kSupplement) return;
    // One result of a base type keeps every supplement in the list; no supplement is matched to a
    // particular base by position.
    if (std::any_of(list.begin(), list.end(),
                    [](const auto& r) { return r && Within(r->ReadType, ReadTypeGroups::kAddOnBase); }))
        return;
    list.erase(std::remove_if(list.begin(), list.end(), isSupplement), list.end());
}

void LinearResultRules::DropPharmacodeAmongOthers(ScanContext& context) {
    ResultLog& list = context.Results;
    // A lone result is kept whatever was requested, so a single pharmacode survives even a scan
    // for all types.
    if (context.ReadTypes == kPharmacode || list.size() < 2) return;
    auto isPharmacode = [](const auto& r) { return r && r->ReadType == kPharmacode; };
    if (std::none_of(list.begin(), list.end(), isPharmacode)) return;
    const bool others =
        std::any_of(list.begin(), list.end(), [](const auto& r) { return r && r->ReadType != kPharmacode; });
    // In a scan for all supported types, two or more pharmacodes are dropped even with nothing
    // else beside them, which can leave the list empty.
    if (others || context.ReadTypes == T(R::AllSupportedTypes))
        list.erase(std::remove_if(list.begin(), list.end(), isPharmacode), list.end());
}

void LinearResultRules::ExtendEnds(ScanContext& context) {
    constexpr uint64_t kSkip = T(R::QR) | T(R::DataMatrix) | T(R::AustraliaPost) | T(R::OneCode);
    for (const auto& result : context.Results) {
        if (!result || (result->ReadType & kSkip) != 0 || result->Points().size() < 4) continue;
        // The threshold is taken once, before any corner moves, so both edges are judged against
        // the same value.
        const int32_t t = context.RegionThreshold(result->GetBoundingBox());
        ExtendEdge(context, *result, t, 0, 3);
        ExtendEdge(context, *result, t, 1, 2);
    }
}

// Moves corners m and n apart along their common line for as long as the samples beyond them stay
// dark. The corners change in place, and only after both walks are done.
void LinearResultRules::ExtendEdge(ScanContext& context, DecodedResult& result, int32_t threshold, size_t m,
                                   size_t n) {
    std::vector<Point>& corners = result.GetPoints();
    const Point p = corners.at(m), q = corners.at(n);
    {
        SampledScanLine edge(p.X, p.Y, q.X, q.Y, context);
        if (edge.GetRunLengths(threshold).size() > 5) return;  // the edge crosses bars
    }
    // Widened to 64 bits so that the difference of two extreme coordinates cannot overflow.
    // Coinciding corners give no direction to walk in, so they stay put.
    const int64_t dx = int64_t{q.X} - p.X, dy = int64_t{q.Y} - p.Y;
    if (dx == 0 && dy == 0) return;
    float f, g;
    // The longer axis moves one pixel a step and the other in proportion, pointing from q towards
    // p. With p (10, 20) and q (110, 40), f is -1 and g is -0.2: p walks left and up, and q takes
    // the negated step.
    if (std::llabs(dy) < std::llabs(dx)) {
        f = dx <= 0 ? 1.0f : -1.0f;
        g = dy == 0 ? 0.0f : f * static_cast<float>(dy) / static_cast<float>(dx);
    } else {
        g = dy <= 0 ? 1.0f : -1.0f;
        f = dx == 0 ? 0.0f : static_cast<float>(dx) * g / static_cast<float>(dy);
    }
    // Past this many steps every sample lies outside the picture.
    auto limitFrom = [&](Point s) {
        const int64_t l = std::llabs(int64_t{s.X}) + std::llabs(int64_t{s.Y}) + int64_t{context.Width} +
                          int64_t{context.Height} + 4;
        // The cap leaves room for the additions to the step count in 32 bits.
        return static_cast<int32_t>(std::min<int64_t>(l, 2147483600));
    };
    auto walk = [&](Point s, float sf, float sg) {
        const int32_t limit = limitFrom(s);
        int32_t steps = 1;
        while (steps < limit && IsDarkAt(context, s, steps, sf, sg, threshold)) ++steps;
        return steps + 1;
    };
    const int32_t h = walk(p, f, g);
    const int32_t k = walk(q, -f, -g);
    // The walk returns the first light step plus one, so subtracting two gives the last dark step.
    // If steps 1 to 3 are dark and 4 is light, it returns 5 and the corner moves 3; if step 1 is
    // already light, it moves 0.
    const float hs = static_cast<float>(h - 2), ks = static_cast<float>(k - 2);
    corners[m] = {SaturatingCast<int32_t>(static_cast<float>(p.X) + f * hs + 0.5f),
                  SaturatingCast<int32_t>(static_cast<float>(p.Y) + g * hs + 0.5f)};
    corners[n] = {SaturatingCast<int32_t>(static_cast<float>(q.X) - f * ks + 0.5f),
                  SaturatingCast<int32_t>(static_cast<float>(q.Y) - g * ks + 0.5f)};
}

// A sample equal to the threshold counts as light, which ends a walk.
bool LinearResultRules::IsDarkAt(const ScanContext& context, Point p, int32_t steps, float f, float g,
                                 int32_t threshold) {
    const float s = static_cast<float>(steps);
    return context.SampleBilinear(static_cast<float>(p.X) + f * s, static_cast<float>(p.Y) + g * s) <
           static_cast<float>(threshold);
}

// An MSI reading is unlikely without a check text. A Code 11 reading is doubted only among several
// results, when its first two points lie less than 7 pixels apart horizontally per character: 10
// characters across 60 pixels are unlikely, across 70 they pass.
bool LinearResultRules::IsUnlikely(const DecodedResult& r, size_t textLength, size_t resultCount) {
    if (r.ReadType == T(R::MSI)) return !r.CheckText;
    if (r.ReadType != T(R::Code11) || resultCount < 2 || r.Points().size() < 2) return false;
    const int64_t width = std::llabs(int64_t{r.Points()[0].X} - r.Points()[1].X);
    return 7 * static_cast<int64_t>(textLength) > width;
}

void LinearResultRules::DropUnsteadyLinear(ScanContext& context) {
    ResultLog& list = context.Results;
    for (size_t i = 0; i < list.size();) {
        DecodedResult& r = *list[i];
        if (!ReadTypeGroups::HasLinear(r.ReadType) || r.Located || IsOffAxisAngle(r.Angle)) {
            ++i;
            continue;
        }
        const Rectangle box = r.GetBoundingBox();
        const bool vertical = box.Width < box.Height;
        // Runs along the longer side of the box through its middle, shifted d pixels sideways; a
        // square box is scanned horizontally.
        auto line = [&](int32_t d) {
            if (vertical) {
                const int32_t x = WrappingAdd(WrappingAdd(box.X, box.Width / 2), d);
                return std::make_unique<SampledScanLine>(x, box.Y, x, WrappingAdd(box.Y, box.Height), context);
            }
            const int32_t y = WrappingAdd(WrappingAdd(box.Y, box.Height / 2), d);
            return std::make_unique<SampledScanLine>(box.X, y, WrappingAdd(box.X, box.Width), y, context);
        };
        // A neighbour line wholly outside the picture (a symbol on its
        // first or last row, a picture one row high) reads only the light
        // fill: it says nothing about the symbol and never differs.
        auto outside = [&](int32_t d) {
            const int64_t at =
                static_cast<int64_t>(vertical ? box.X : box.Y) + (vertical ? box.Width : box.Height) / 2 + d;
            return at < 0 || at >= (vertical ? context.Width : context.Height);
        };
        const auto centreLine = line(0), plusLine = line(1), minusLine = line(-1);
        IndexedScanLine centre(*centreLine, -1, -1, -1);
        IndexedScanLine plus(*plusLine, -1, -1, -1);
        IndexedScanLine minus(*minusLine, -1, -1, -1);
        const bool cPlus = !outside(1) && centre.RunsDiffer(plus);
        const bool cMinus = !outside(-1) && centre.RunsDiffer(minus);
        const bool strict = IsAnyOf(r.ReadType, {R::Matrix2of5, R::Standard2of5, R::UPCE});
        // The strict types fall when either neighbour differs from the centre line, the others
        // only when both do. A non-strict symbol on the picture's first row therefore always
        // stays, as its outer neighbour never counts as differing. After an erase the index stands
        // still, because the next result has moved into its place.
        if (strict ? (cPlus || cMinus) : (cPlus && cMinus))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// On axis means less than 5 degrees from a multiple of 90 within 0 to 360: 3 and 357 are on axis,
// exactly 5 or 85 is not. Negative angles and those above 360 count as off axis, so the steadiness
// test passes over them.
bool LinearResultRules::IsOffAxisAngle(float a) {
    const bool onAxis = (a >= 0 && a < 5) || (a > 85 && a < 95) || (a > 175 && a < 185) || (a > 265 && a < 275) ||
                        (a > 355 && a <= 360);
    return !onAxis;
}

}  // namespace zelkar::recognition
