#include "recognition/pipeline/result_post_process_stage.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/polygon_overlap.hpp"
#include "recognition/linear/scan_line.hpp"
#include "symbology/read_type_groups.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

constexpr uint64_t T(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

constexpr uint64_t kSupplement = T(BarCodeReadType::Supplement);
constexpr uint64_t kPharmacode = T(BarCodeReadType::Pharmacode);
constexpr uint64_t kAll = T(BarCodeReadType::AllSupportedTypes);
constexpr uint64_t kQr = T(BarCodeReadType::QR);
constexpr uint64_t kDataMatrix = T(BarCodeReadType::DataMatrix);
constexpr uint64_t kCode128 = T(BarCodeReadType::Code128);
constexpr uint64_t kEan8 = T(BarCodeReadType::EAN8);
constexpr uint64_t kEan13 = T(BarCodeReadType::EAN13);
constexpr uint64_t kUpca = T(BarCodeReadType::UPCA);
constexpr uint64_t kCode11 = T(BarCodeReadType::Code11);
constexpr uint64_t kMsi = T(BarCodeReadType::MSI);

void RequireCorners(const DecodedResult& result, size_t count) {
    if (result.Points().size() < count) ThrowArgumentOutOfRange("corners", "The result has too few corner points.");
}

// A rule that needs more corners than a result has passes that result by.
bool HasCorners(const DecodedResult& result, size_t count) { return result.Points().size() >= count; }

// Removes the emptied positions, keeping the order of the rest.
void Compact(ResultLog& list) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

int32_t SquaredLength(Point p, Point q) {
    const int32_t dx = WrappingSub(q.X, p.X), dy = WrappingSub(q.Y, p.Y);
    return WrappingAdd(WrappingMul(dx, dx), WrappingMul(dy, dy));
}

bool IsAnyOf(uint64_t type, std::initializer_list<BarCodeReadType> types) {
    return std::any_of(types.begin(), types.end(), [&](BarCodeReadType t) { return type == T(t); });
}

// Visits the ordered pairs (i, j), i != j, of non-empty positions; the visit
// returns false once it has emptied position i.
template <class Visit>
void ForEachPair(ResultLog& list, Visit visit) {
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = 0; j < list.size() && list[i]; ++j) {
            if (i == j || !list[j]) continue;
            if (!visit(i, j)) break;
        }
    }
}

}  // namespace

// ---- Pair rules -------------------------------------------------------------------

bool ResultPair::CanCoexist(uint64_t a, uint64_t b) {
    using R = BarCodeReadType;
    for (uint64_t t : {a, b})
        if (IsAnyOf(t, {R::Supplement, R::ISBN, R::ISSN, R::ISMN})) return true;
    auto pair = [&](uint64_t x, uint64_t y) { return (a == x && b == y) || (a == y && b == x); };
    return pair(kEan13, kUpca) || pair(kDataMatrix, kCode128);
}

bool ResultPair::PreferOther(DecodedResult& a, DecodedResult& b) {
    using R = BarCodeReadType;
    const uint64_t ta = a.ReadType, tb = b.ReadType;
    const bool aPostal = ReadTypeGroups::HasPostal(ta), bPostal = ReadTypeGroups::HasPostal(tb);
    if (aPostal && bPostal) return a.GetText().size() < b.GetText().size();
    if (aPostal || (ta == T(R::MicroPdf417) && tb == T(R::Pdf417))) return true;
    const bool bMatrix = ReadTypeGroups::HasMatrix(tb);
    if (bMatrix && !ReadTypeGroups::HasMatrix(ta)) {
        int32_t count = 0;
        if (a.Vote) {
            try {
                a.Vote->GetWinner();
                count = a.Vote->BestCount();
            } catch (const ScanFailedException&) {
                count = 0;  // a vote without texts
            }
        }
        if (!a.Vote || count <= 0) return true;
    }
    if (bMatrix && ta == kDataMatrix) return true;
    if (ta == kEan8 && IsAnyOf(tb, {R::UPCA, R::EAN13})) return true;
    if (IsAnyOf(ta, {R::Code39Standard, R::Code39Extended}) && tb == T(R::VIN)) return true;
    if (ta == T(R::ItalianPost25) && IsAnyOf(tb, {R::Interleaved2of5, R::ITF14})) return true;
    if (ta == T(R::Interleaved2of5) && IsAnyOf(tb, {R::ITF6, R::ITF14})) return true;
    if (ta == T(R::GS1Code128) && IsAnyOf(tb, {R::EAN14, R::SCC14, R::SSCC18})) return true;
    if (ta == kCode128 && IsAnyOf(tb, {R::GS1Code128, R::EAN14, R::SCC14, R::SSCC18, R::SwissPostParcel,
                                       R::AustralianPosteParcel}))
        return true;
    if (ta == kMsi && IsAnyOf(tb, {R::Code39Standard, R::Code39Extended})) return true;
    return false;
}

// ---- Stage ---------------------------------------------------------------------------

void ResultPostProcessStage::Run(ScanContext& context) {
    Compact(context.Results);
    DropStraySupplements(context);
    DropPharmacodeAmongOthers(context);
    MergeSameTextSameType(context);
    DropEqualBoxes(context);
    MergeOverlapping(context);
    ExtendEnds(context);
    DropDoubtfulResults(context);
    DropUnsteadyLinear(context);
}

void ResultPostProcessStage::DropStraySupplements(ScanContext& context) {
    ResultLog& list = context.Results;
    auto isSupplement = [](const auto& r) { return r && r->ReadType == kSupplement; };
    if (std::none_of(list.begin(), list.end(), isSupplement)) return;
    if (context.ReadTypes == kSupplement) return;
    if (std::any_of(list.begin(), list.end(), [](const auto& r) { return r && Within(r->ReadType, kAddOnBaseTypes); }))
        return;
    list.erase(std::remove_if(list.begin(), list.end(), isSupplement), list.end());
}

void ResultPostProcessStage::DropPharmacodeAmongOthers(ScanContext& context) {
    ResultLog& list = context.Results;
    if (context.ReadTypes == kPharmacode || list.size() < 2) return;
    auto isPharmacode = [](const auto& r) { return r && r->ReadType == kPharmacode; };
    if (std::none_of(list.begin(), list.end(), isPharmacode)) return;
    const bool others = std::any_of(list.begin(), list.end(), [](const auto& r) { return r && r->ReadType != kPharmacode; });
    if (others || context.ReadTypes == kAll)
        list.erase(std::remove_if(list.begin(), list.end(), isPharmacode), list.end());
}

void ResultPostProcessStage::MergeSameTextSameType(ScanContext& context) {
    ResultLog& list = context.Results;
    ForEachPair(list, [&](size_t i, size_t j) {
        DecodedResult& a = *list[i];
        DecodedResult& b = *list[j];
        if ((a.ReadType & b.ReadType) == 0 || ReadTypeGroups::HasMatrix(a.ReadType)) return true;
        if (a.GetText() != b.GetText() || !HasCorners(a, 4) || !HasCorners(b, 4)) return true;
        const auto& pa = a.Points();
        const auto& pb = b.Points();
        if (Geometry2D::SegmentGap(pa[0], pa[3], pb[0], pb[3]) > 3) return true;
        if (SquaredLength(pa[0], pa[3]) < SquaredLength(pb[0], pb[3])) {
            list[i] = nullptr;
            return false;
        }
        list[j] = nullptr;
        return true;
    });
    Compact(list);
}

void ResultPostProcessStage::DropEqualBoxes(ScanContext& context) {
    ResultLog& list = context.Results;
    ForEachPair(list, [&](size_t i, size_t j) {
        DecodedResult& a = *list[i];
        DecodedResult& b = *list[j];
        if (a.GetBoundingBox() != b.GetBoundingBox()) return true;
        if (a.ReadType == b.ReadType) {
            if (a.Quality < b.Quality) {
                list[i] = nullptr;
                return false;
            }
            list[j] = nullptr;
            return true;
        }
        if (a.ReadType == kEan13 && b.ReadType == kUpca && a.GetText() == u"0" + b.GetText()) {
            list[i] = nullptr;
            return false;
        }
        return true;
    });
}

void ResultPostProcessStage::MergeOverlapping(ScanContext& context) {
    ResultLog& list = context.Results;
    ForEachPair(list, [&](size_t i, size_t j) {
        DecodedResult& a = *list[i];
        DecodedResult& b = *list[j];
        if (!HasCorners(a, 4) || !HasCorners(b, 4)) return true;
        // The overlap test sorts its lists: the results keep their corner order.
        std::vector<Point> ca = a.Points(), cb = b.Points();
        if (!PolygonOverlap::Overlaps(ca, cb)) return true;
        if (a.ReadType != b.ReadType && ResultPair::CanCoexist(a.ReadType, b.ReadType)) return true;
        if (a.ReadType == b.ReadType) {
            const bool aFlat = a.Height == 0, bFlat = b.Height == 0;
            const bool keepA = aFlat != bFlat ? aFlat : !(b.Quality > a.Quality);
            if (keepA) {
                list[j] = nullptr;
                return true;
            }
            list[i] = nullptr;
            return false;
        }
        std::shared_ptr<DecodedResult> staying = list[i], going = list[j];
        if (ResultPair::PreferOther(a, b)) std::swap(staying, going);
        UniteCorners(*staying, *going);
        list[i] = staying;
        list[j] = nullptr;
        return true;
    });
    Compact(list);
}

DecodedResult& ResultPostProcessStage::UniteCorners(DecodedResult& kept, const DecodedResult& dropped) {
    RequireCorners(kept, 4);
    RequireCorners(dropped, 4);
    std::vector<Point>& k = kept.GetPoints();
    const std::vector<Point>& d = dropped.Points();
    if (d[0].Y < k[0].Y) k[0] = {std::min(k[0].X, d[0].X), d[0].Y};
    if (k[3].Y < d[3].Y) k[3] = {std::min(k[3].X, d[3].X), d[3].Y};
    if (d[1].Y < k[1].Y) k[1] = {std::max(k[1].X, d[1].X), d[1].Y};
    if (k[2].Y < d[2].Y) k[2] = {std::max(k[2].X, d[2].X), d[2].Y};
    return kept;
}

void ResultPostProcessStage::ExtendEnds(ScanContext& context) {
    constexpr uint64_t kSkip = kQr | kDataMatrix | T(BarCodeReadType::AustraliaPost) | T(BarCodeReadType::OneCode);
    for (const auto& result : context.Results) {
        if (!result || (result->ReadType & kSkip) != 0 || !HasCorners(*result, 4)) continue;
        const int32_t t = context.RegionThreshold(result->GetBoundingBox());
        ExtendEdge(context, *result, t, 0, 3);
        ExtendEdge(context, *result, t, 1, 2);
    }
}

void ResultPostProcessStage::ExtendEdge(ScanContext& context, DecodedResult& result, int32_t threshold, size_t m,
                                        size_t n) {
    std::vector<Point>& corners = result.GetPoints();
    const Point p = corners.at(m), q = corners.at(n);
    {
        SampledScanLine edge(p.X, p.Y, q.X, q.Y, context);
        if (edge.GetRunLengths(threshold).size() > 5) return;  // the edge crosses bars
    }
    const int64_t dx = int64_t{q.X} - p.X, dy = int64_t{q.Y} - p.Y;
    if (dx == 0 && dy == 0) return;
    float f, g;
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
    const float hs = static_cast<float>(h - 2), ks = static_cast<float>(k - 2);
    corners[m] = {SaturatingCast<int32_t>(static_cast<float>(p.X) + f * hs + 0.5f),
                  SaturatingCast<int32_t>(static_cast<float>(p.Y) + g * hs + 0.5f)};
    corners[n] = {SaturatingCast<int32_t>(static_cast<float>(q.X) - f * ks + 0.5f),
                  SaturatingCast<int32_t>(static_cast<float>(q.Y) - g * ks + 0.5f)};
}

bool ResultPostProcessStage::IsDarkAt(const ScanContext& context, Point p, int32_t steps, float f, float g,
                                      int32_t threshold) {
    const float s = static_cast<float>(steps);
    return context.SampleBilinear(static_cast<float>(p.X) + f * s, static_cast<float>(p.Y) + g * s) <
           static_cast<float>(threshold);
}

void ResultPostProcessStage::DropDoubtfulResults(ScanContext& context) {
    ResultLog& list = context.Results;
    for (size_t i = 0; i < list.size();) {
        DecodedResult& r = *list[i];
        const std::u16string text = r.GetText();
        bool remove = false;
        if (text.empty()) {
            remove = r.ReadType != kQr;
        } else {
            const int64_t w = HasCorners(r, 2) ? std::llabs(int64_t{r.Points()[0].X} - r.Points()[1].X) : 0;
            if (HasCorners(r, 2) && 7 * static_cast<int64_t>(text.size()) > w && ReadTypeGroups::HasLinear(r.ReadType) &&
                list.size() > 1 && r.ReadType == kCode11)
                remove = true;
            else if (r.ReadType == kMsi && !r.CheckText)
                remove = true;
        }
        if (remove)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    const bool sweep = list.size() >= 2 ||
                       (list.size() == 1 && Within(list[0]->ReadType, kDoubtfulTypes) && list[0]->Quality < 90);
    if (!sweep) return;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const auto& r) {
                                  return r->GetText().size() <= 2 &&
                                         (Within(r->ReadType, kDoubtfulTypes) || r->Quality < 75);
                              }),
               list.end());
}

void ResultPostProcessStage::DropUnsteadyLinear(ScanContext& context) {
    using R = BarCodeReadType;
    ResultLog& list = context.Results;
    for (size_t i = 0; i < list.size();) {
        DecodedResult& r = *list[i];
        if (!ReadTypeGroups::HasLinear(r.ReadType) || r.Located || IsOffAxisAngle(r.Angle)) {
            ++i;
            continue;
        }
        const Rectangle box = r.GetBoundingBox();
        auto line = [&](int32_t d) {
            if (box.Width < box.Height) {
                const int32_t x = WrappingAdd(WrappingAdd(box.X, box.Width / 2), d);
                return std::make_unique<SampledScanLine>(x, box.Y, x, WrappingAdd(box.Y, box.Height), context);
            }
            const int32_t y = WrappingAdd(WrappingAdd(box.Y, box.Height / 2), d);
            return std::make_unique<SampledScanLine>(box.X, y, WrappingAdd(box.X, box.Width), y, context);
        };
        // A neighbour line wholly outside the picture (a symbol on its
        // first or last row, a picture one row high) reads only the light
        // fill: it says nothing about the symbol and never differs.
        const bool vertical = box.Width < box.Height;
        auto outside = [&](int32_t d) {
            const int64_t at = static_cast<int64_t>(vertical ? box.X : box.Y) + (vertical ? box.Width : box.Height) / 2 + d;
            return at < 0 || at >= (vertical ? context.Width : context.Height);
        };
        const auto centreLine = line(0), plusLine = line(1), minusLine = line(-1);
        IndexedScanLine centre(*centreLine, -1, -1, -1);
        IndexedScanLine plus(*plusLine, -1, -1, -1);
        IndexedScanLine minus(*minusLine, -1, -1, -1);
        const bool cPlus = !outside(1) && centre.RunsDiffer(plus);
        const bool cMinus = !outside(-1) && centre.RunsDiffer(minus);
        const bool strict = IsAnyOf(r.ReadType, {R::Matrix2of5, R::Standard2of5, R::UPCE});
        if (strict ? (cPlus || cMinus) : (cPlus && cMinus))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

bool ResultPostProcessStage::IsOffAxisAngle(float a) {
    const bool onAxis = (a >= 0 && a < 5) || (a > 85 && a < 95) || (a > 175 && a < 185) || (a > 265 && a < 275) ||
                        (a > 355 && a <= 360);
    return !onAxis;
}

}  // namespace zelkar::recognition
