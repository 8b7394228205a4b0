/*
 * Cleans the context's result list in place through eight passes in a fixed order. The pair passes
 * share ForEachPair, which offers a rule both orders of a pair; a rule drops a result by setting
 * its position to null, and Compact closes the gaps later. MergeOverlapping settles readings of
 * different types through ResultPair and widens the survivor with UniteCorners.
 * DropDoubtfulResults reads positions without a null test, so it has to run on a compacted list.
 */
#include "recognition/pipeline/result_post_process_stage.hpp"

#include <algorithm>
#include <vector>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/polygon_overlap.hpp"
#include "recognition/linear/linear_result_rules.hpp"
#include "symbology/read_type_groups.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

constexpr uint64_t T(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

constexpr uint64_t kQr = T(BarCodeReadType::QR);
constexpr uint64_t kDataMatrix = T(BarCodeReadType::DataMatrix);
constexpr uint64_t kCode128 = T(BarCodeReadType::Code128);
constexpr uint64_t kEan8 = T(BarCodeReadType::EAN8);
constexpr uint64_t kEan13 = T(BarCodeReadType::EAN13);
constexpr uint64_t kUpca = T(BarCodeReadType::UPCA);
constexpr uint64_t kMsi = T(BarCodeReadType::MSI);

// Guards the fixed indexes 0 to 3 in UniteCorners. It throws where HasCorners answers false, so
// MergeOverlapping asks HasCorners first.
void RequireCorners(const DecodedResult& result, size_t count) {
    if (result.Points().size() < count) ThrowArgumentOutOfRange("corners", "The result has too few corner points.");
}

// A rule that needs more corners than a result has passes that result by.
bool HasCorners(const DecodedResult& result, size_t count) { return result.Points().size() >= count; }

// Removes the emptied positions, keeping the order of the rest.
void Compact(ResultLog& list) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

// Left squared because the lengths are only compared: an edge from (0, 0) to (3, 4) gives 25.
int32_t SquaredLength(Point p, Point q) {
    const int32_t dx = WrappingSub(q.X, p.X), dy = WrappingSub(q.Y, p.Y);
    return WrappingAdd(WrappingMul(dx, dx), WrappingMul(dy, dy));
}

// Compares whole values, not shared bits: a type with an additional bit set doesn't match an entry
// that lacks it.
bool IsAnyOf(uint64_t type, std::initializer_list<BarCodeReadType> types) {
    return std::any_of(types.begin(), types.end(), [&](BarCodeReadType t) { return type == T(t); });
}

// Visits the ordered pairs (i, j), i != j, of non-empty positions; the visit
// returns false once it has emptied position i.
template <class Visit>
void ForEachPair(ResultLog& list, Visit visit) {
    // A visit must empty positions and not erase them, since the walk goes by index. Of two
    // results p < q, the visit (p, q) comes before (q, p), so a rule that keeps a on a tie keeps
    // the earlier reading.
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
    // One of these types on either side is enough, whatever the other type is.
    for (uint64_t t : {a, b})
        if (IsAnyOf(t, {R::Supplement, R::ISBN, R::ISSN, R::ISMN})) return true;
    auto pair = [&](uint64_t x, uint64_t y) { return (a == x && b == y) || (a == y && b == x); };
    return pair(kEan13, kUpca) || pair(kDataMatrix, kCode128);
}

// The first rule that matches decides, and a stays if none does. The arguments are not symmetric:
// EAN8 as a and EAN13 as b give true, the reverse gives false, so the EAN13 stays in both orders.
bool ResultPair::PreferOther(DecodedResult& a, DecodedResult& b) {
    using R = BarCodeReadType;
    const uint64_t ta = a.ReadType, tb = b.ReadType;
    const bool aPostal = ReadTypeGroups::HasPostal(ta), bPostal = ReadTypeGroups::HasPostal(tb);
    if (aPostal && bPostal) return a.GetText().size() < b.GetText().size();
    if (aPostal || (ta == T(R::MicroPdf417) && tb == T(R::Pdf417))) return true;
    const bool bMatrix = ReadTypeGroups::HasMatrix(tb);
    if (bMatrix && !ReadTypeGroups::HasMatrix(ta)) {
        int32_t count = 0;
        // A reading that is not a matrix type holds out against a matrix one through a vote with a
        // best count above 0. GetWinner runs before the count is read, its return value is unused,
        // and its ScanFailedException counts as 0.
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
    // MergeOverlapping passes two different types, so b is another matrix type here and Data
    // Matrix gives way to it.
    if (bMatrix && ta == kDataMatrix) return true;
    if (ta == kEan8 && IsAnyOf(tb, {R::UPCA, R::EAN13})) return true;
    if (IsAnyOf(ta, {R::Code39Standard, R::Code39Extended}) && tb == T(R::VIN)) return true;
    if (ta == T(R::ItalianPost25) && IsAnyOf(tb, {R::Interleaved2of5, R::ITF14})) return true;
    if (ta == T(R::Interleaved2of5) && IsAnyOf(tb, {R::ITF6, R::ITF14})) return true;
    if (ta == T(R::GS1Code128) && IsAnyOf(tb, {R::EAN14, R::SCC14, R::SSCC18})) return true;
    // These formats are carried by Code 128 bars, so both readings can come from one symbol; the
    // more specific one stays.
    if (ta == kCode128 && IsAnyOf(tb, {R::GS1Code128, R::EAN14, R::SCC14, R::SSCC18, R::SwissPostParcel,
                                       R::AustralianPosteParcel}))
        return true;
    if (ta == kMsi && IsAnyOf(tb, {R::Code39Standard, R::Code39Extended})) return true;
    return false;
}

// ---- Stage ---------------------------------------------------------------------------

void ResultPostProcessStage::Run(ScanContext& context) {
    Compact(context.Results);
    LinearResultRules::DropStraySupplements(context);
    LinearResultRules::DropPharmacodeAmongOthers(context);
    MergeSameTextSameType(context);
    // Has to precede MergeOverlapping, which lets EAN13 and UPCA coexist and would keep both
    // readings of one number.
    DropEqualBoxes(context);
    MergeOverlapping(context);
    LinearResultRules::ExtendEnds(context);
    DropDoubtfulResults(context);
    LinearResultRules::DropUnsteadyLinear(context);
}

void ResultPostProcessStage::MergeSameTextSameType(ScanContext& context) {
    ResultLog& list = context.Results;
    ForEachPair(list, [&](size_t i, size_t j) {
        DecodedResult& a = *list[i];
        DecodedResult& b = *list[j];
        // One shared type bit is enough here, while the next two passes compare the types whole.
        if ((a.ReadType & b.ReadType) == 0 || ReadTypeGroups::HasMatrix(a.ReadType)) return true;
        if (a.GetText() != b.GetText() || !HasCorners(a, 4) || !HasCorners(b, 4)) return true;
        const auto& pa = a.Points();
        const auto& pb = b.Points();
        if (Geometry2D::SegmentGap(pa[0], pa[3], pb[0], pb[3]) > 3) return true;
        // Left edges of 40 and 55 pixels compare as 1600 and 3025, so a goes, and false ends the
        // visits for i. Equal lengths drop b.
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
        // With a leading 0 the UPCA text is the same number: EAN13 "0012345678905" goes and UPCA
        // "012345678905" stays. Testing a alone for EAN13 suffices because ForEachPair also visits
        // the reverse order.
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
            // A result of height 0 beats one with a height, whatever their qualities: a at height
            // 0 and quality 60 stays against b at height 12 and quality 95. If both or neither are
            // flat, the higher quality stays and a tie keeps a.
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
        // A reading that the doubt pass drops (an MSI without its check)
        // never displaces another symbol.
        const bool aUnlikely = LinearResultRules::IsUnlikely(a, a.GetText().size(), list.size());
        const bool bUnlikely = LinearResultRules::IsUnlikely(b, b.GetText().size(), list.size());
        // If exactly one reading is unlikely, the other stays and PreferOther is not asked. A true
        // condition swaps the roles, so b stays.
        if (aUnlikely != bUnlikely ? aUnlikely : ResultPair::PreferOther(a, b)) std::swap(staying, going);
        UniteCorners(*staying, *going);
        // The survivor takes position i even if it came from j, so the remaining visits for i test
        // its widened corners.
        list[i] = staying;
        list[j] = nullptr;
        return true;
    });
    Compact(list);
}

// Changes kept in place. A corner moves only if the dropped one lies higher (0 and 1) or lower (2
// and 3), with Y growing downwards; X then takes the outer of the two values. For a kept corner 0
// at (10, 20), a dropped one at (14, 15) gives (10, 15), and one at (5, 25) changes nothing.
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

void ResultPostProcessStage::DropDoubtfulResults(ScanContext& context) {
    ResultLog& list = context.Results;
    // After an erase the next result moves into position i, so the index stays. IsUnlikely gets
    // the count still left at that moment.
    for (size_t i = 0; i < list.size();) {
        DecodedResult& r = *list[i];
        const std::u16string text = r.GetText();
        const bool remove =
            text.empty() ? r.ReadType != kQr : LinearResultRules::IsUnlikely(r, text.size(), list.size());
        if (remove)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // Judged on what the loop above left. A lone MSI "12" of quality 95 stays, because 95 is not
    // below 90; beside a second result it is swept for its length.
    const bool sweep = list.size() >= 2 ||
                       (list.size() == 1 && Within(list[0]->ReadType, kDoubtfulTypes) && list[0]->Quality < 90);
    if (!sweep) return;
    // A symbol read through its error correction is never doubted for its length.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const auto& r) {
                                  // An empty QR text that the loop above let through also survives
                                  // here, since its type is among the error-corrected ones.
                                  return r->GetText().size() <= 2 && !Within(r->ReadType, kErrorCorrectedTypes) &&
                                         (Within(r->ReadType, kDoubtfulTypes) || r->Quality < 75);
                              }),
               list.end());
}

}  // namespace zelkar::recognition
