// The last merge pass: readings of one symbol that lie at one place or
// along the same bars, of which one stays.
#include <cmath>
#include <vector>

#include "recognition/linear/linear_merge_passes.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

using R = BarCodeReadType;
constexpr uint64_t F(R t) { return static_cast<uint64_t>(ToBits(t)); }

// An EAN-13 and its book, music or serial number reading are one symbol
// under two names, both reported; their boxes differ only by the lines that
// happened to read them.
bool BookNumberTwins(uint64_t a, uint64_t b) {
    const uint64_t ean13 = F(R::EAN13);
    auto book = [](uint64_t t) { return t == F(R::ISBN) || t == F(R::ISMN) || t == F(R::ISSN); };
    return (a == ean13 && book(b)) || (b == ean13 && book(a));
}

// EAN/UPC symbols and their book and serial numbers: bars about 0.7 times
// the symbol's length (other symbologies may print long symbols with short bars).
bool StandardBarLength(uint64_t t) {
    for (R r : {R::EAN13, R::EAN8, R::UPCA, R::UPCE, R::ISBN, R::ISMN, R::ISSN})
        if (t == F(r)) return true;
    return false;
}

// The corners of a reading with its line first: the rectangle of a reading
// down or up a column (SetRectangle) starts with its short side, across the
// line.
std::vector<Point> LineFirst(const std::vector<Point>& c) {
    if (c.size() != 4) return c;
    auto squared = [](Point p, Point q) {
        const double dx = static_cast<double>(p.X) - q.X, dy = static_cast<double>(p.Y) - q.Y;
        return dx * dx + dy * dy;
    };
    if (squared(c[0], c[1]) >= squared(c[1], c[2])) return c;
    return {c[1], c[2], c[3], c[0]};
}

double LineLength(const std::vector<Point>& c) {
    if (c.size() < 2) return 0;
    return std::hypot(static_cast<double>(c[1].X) - c[0].X, static_cast<double>(c[1].Y) - c[0].Y);
}

}  // namespace

void LinearMergePasses::RemoveDuplicates(ResultLog& list) {
    const uint64_t supplement = F(R::Supplement), patch = F(R::PatchCode);
    const uint64_t c39 = F(R::Code39Standard), c39x = F(R::Code39Extended);
    std::vector<bool> keep(list.size(), true);
    for (size_t j = 0; j < list.size(); ++j) {
        for (size_t k = j + 1; k < list.size(); ++k) {
            DecodedResult& a = *list[j];
            DecodedResult& b = *list[k];
            if (a.ReadType == supplement || b.ReadType == supplement || !keep[j] || !keep[k]) continue;
            if (BookNumberTwins(a.ReadType, b.ReadType)) continue;
            if (!PolygonOps::AnyCornerInside(a, b)) continue;
            const std::u16string ta = a.GetText(), tb = b.GetText();
            const bool aC39 = a.ReadType == c39 || a.ReadType == c39x, bC39 = b.ReadType == c39 || b.ReadType == c39x;
            if (aC39 && bC39 && ta == tb && a.ReadType != b.ReadType) {
                (a.ReadType == c39x ? keep[j] : keep[k]) = false;
                continue;
            }
            if (a.ReadType == b.ReadType) {
                if (ta.find(tb) != std::u16string::npos) {
                    keep[k] = false;
                    continue;
                }
                if (tb.find(ta) != std::u16string::npos) {
                    keep[j] = false;
                    continue;
                }
            }
            const double areaA = PolygonOps::Area(a.Points()), areaB = PolygonOps::Area(b.Points());
            if (areaA == areaB) continue;
            if (a.Located != b.Located) {
                (a.Located ? keep[k] : keep[j]) = false;
                continue;
            }
            if ((a.ReadType == patch) != (b.ReadType == patch)) {
                (a.ReadType == patch ? keep[j] : keep[k]) = false;
                continue;
            }
            if (areaA < 500) {
                keep[j] = false;
                continue;
            }
            if (areaB < 500) {
                keep[k] = false;
                continue;
            }
            const float dq = a.Quality - b.Quality;
            if (dq > 2) {
                keep[k] = false;
                continue;
            }
            if (dq < -2) {
                keep[j] = false;
                continue;
            }
            if (a.Angle > 175 && a.Angle < 185) {
                keep[j] = false;
                continue;
            }
            if (b.Angle > 175 && b.Angle < 185) {
                keep[k] = false;
                continue;
            }
            const bool aSmaller = areaA < areaB;
            DecodedResult& smaller = aSmaller ? a : b;
            DecodedResult& larger = aSmaller ? b : a;
            const bool dropLarger = larger.Height > 0 && smaller.Height == 0;
            (aSmaller != dropLarger ? keep[j] : keep[k]) = false;
        }
    }
    // Then the rows of one symbol read at several heights (after the rules
    // above, which compare every reading with every other).
    for (size_t j = 0; j < list.size(); ++j) {
        for (size_t k = j + 1; k < list.size(); ++k) {
            DecodedResult& a = *list[j];
            DecodedResult& b = *list[k];
            if (!keep[j] || !keep[k] || a.ReadType != b.ReadType || !StandardBarLength(a.ReadType)) continue;
            if (a.GetText() != b.GetText()) continue;
            // Rows of a quarter-turned symbol: both compared along their lines.
            const std::vector<Point> ca = LineFirst(a.Points()), cb = LineFirst(b.Points());
            const bool turned = ca != a.Points() || cb != b.Points();
            if (!(turned ? SameBars(*DecodedResult::FromTextAndPoints({}, a.ReadType, ca),
                                    *DecodedResult::FromTextAndPoints({}, b.ReadType, cb))
                         : SameBars(a, b)))
                continue;
            // The better reading stays; of equal turned ones, that of the
            // longer line; of equal upright ones, the first.
            const bool dropA =
                b.Quality > a.Quality || (turned && b.Quality == a.Quality && LineLength(cb) > LineLength(ca));
            (dropA ? keep[j] : keep[k]) = false;
        }
    }
    std::vector<bool> marked(keep.size());
    for (size_t i = 0; i < keep.size(); ++i) marked[i] = !keep[i];
    RemoveMarked(list, marked);
}

}  // namespace zelkar::recognition
