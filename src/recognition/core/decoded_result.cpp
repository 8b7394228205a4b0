/*
 * Keeps the text and corner points of one decoded symbol, settles rival readings of it by vote,
 * and compares symbols by their corners. The vote finds its winner lazily: adding only marks it
 * stale, and the next request recounts. The box methods rewrite the corners in place as top left,
 * top right, bottom right, bottom left, with y growing downwards. The overlap measure relies on
 * that order when it takes corners 0 and 2 as opposite ends.
 */
#include "recognition/core/decoded_result.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "util/numeric.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {

// ---- TextVote -----------------------------------------------------------------

void TextVote::Add(const std::u16string& text) {
    // A linear search over a list, not a map, keeps the texts in order of arrival, which decides
    // ties in GetWinner.
    auto it = std::find_if(counts_.begin(), counts_.end(), [&](const auto& e) { return e.first == text; });
    if (it == counts_.end()) {
        counts_.emplace_back(text, 1);
    } else {
        it->second = WrappingAdd(it->second, 1);
    }
    // BestCount keeps its old value until GetWinner has recounted.
    dirty_ = true;
}

void TextVote::AddWeighted(const std::u16string& text, int32_t weight) {
    auto it = std::find_if(counts_.begin(), counts_.end(), [&](const auto& e) { return e.first == text; });
    // Thrown before anything changes, so counts and cached winner stay as they were. After one
    // Add, a weight of 3 brings the count to 4.
    if (it == counts_.end()) throw ArgumentException("The given text has no vote count.");
    it->second = WrappingAdd(it->second, weight <= 0 ? 1 : weight);
    dirty_ = true;
}

const std::u16string& TextVote::GetWinner() {
    if (!dirty_) return winner_;
    // The vote stays dirty here, so a later call works once a text has been added.
    if (counts_.empty()) throw ScanFailedException();
    bestCount_ = -1;
    for (const auto& [text, count] : counts_) {
        // The strict comparison lets the earlier text keep a tie: counts 2, 3, 3 elect the second
        // text.
        if (count > bestCount_) {
            bestCount_ = count;
            winner_ = text;
        }
    }
    dirty_ = false;
    return winner_;
}

// ---- DecodedResult ------------------------------------------------------------

DecodedResult::DecodedResult(const std::u16string& codeUnits, int32_t firstElement, int32_t lastElement,
                             int16_t startValue, int16_t stopValue, uint64_t readType)
    : Text(codeUnits),
      ReadType(readType),
      FirstElement(firstElement),
      LastElement(lastElement),
      StartValue(startValue),
      StopValue(stopValue) {}

std::shared_ptr<DecodedResult> DecodedResult::FromText(std::u16string text, uint64_t readType) {
    // The default constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<DecodedResult> r(new DecodedResult());
    r->Text = std::move(text);
    r->ReadType = readType;
    return r;
}

std::shared_ptr<DecodedResult> DecodedResult::FromTextAndPoints(std::u16string text, uint64_t readType,
                                                                std::vector<Point> corners) {
    // The number of corners is not checked here; the methods that need four check it themselves.
    auto r = FromText(std::move(text), readType);
    r->corners_ = std::move(corners);
    return r;
}

std::shared_ptr<DecodedResult> DecodedResult::FromChars(const std::u16string& codeUnits, uint64_t readType) {
    return FromText(codeUnits, readType);
}

std::u16string DecodedResult::GetText() {
    if (Vote) {
        // A vote without texts throws, and the symbol's own text then stands in.
        try {
            return Vote->GetWinner();
        } catch (const ScanFailedException&) {
        }
    }
    return Text;
}

Rectangle DecodedResult::GetBoundingBox() const {
    if (corners_.empty()) return {};
    int32_t minX = corners_[0].X, maxX = minX, minY = corners_[0].Y, maxY = minY;
    for (const Point& p : corners_) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    // Both end pixels count: corners at x 3 and x 7 give a width of 5.
    return {minX, minY, WrappingAdd(WrappingSub(maxX, minX), 1), WrappingAdd(WrappingSub(maxY, minY), 1)};
}

// The other symbol's corners choose the axis: x when all corners from index 1 on share one y, else
// y. The result can therefore differ when the two symbols change places.
bool DecodedResult::SpansOverlap(const DecodedResult& other) const {
    bool alongX = other.corners_.size() >= 2;
    for (size_t i = 2; i < other.corners_.size() && alongX; ++i) alongX = other.corners_[i].Y == other.corners_[1].Y;
    const Rectangle a = GetBoundingBox(), b = other.GetBoundingBox();
    const int64_t aStart = alongX ? a.X : a.Y, aSize = alongX ? a.Width : a.Height;
    const int64_t bStart = alongX ? b.X : b.Y, bSize = alongX ? b.Width : b.Height;
    // Spans are half open, so touching ones do not overlap: start 0 size 5 against start 5 size 3
    // compares 5 < 5. The 64-bit sums cannot overflow.
    return std::max(aStart, bStart) < std::min(bStart + bSize, aStart + aSize);
}

namespace {

void RequireFour(const std::vector<Point>& corners) {
    if (corners.size() < 4) ThrowArgumentOutOfRange("corners", "Four corner points are needed.");
}

bool Close(int32_t a, int32_t b) { return std::abs(int64_t{a} - int64_t{b}) <= 1; }

// The four values pair up into two nearly equal pairs.
bool Upright(int32_t v0, int32_t v1, int32_t v2, int32_t v3) {
    // Any pairing will do, so the corner order is free: 10, 50, 51, 11 passes through the pairs
    // (10, 11) and (50, 51).
    return (Close(v0, v1) && Close(v2, v3)) || (Close(v0, v2) && Close(v1, v3)) || (Close(v0, v3) && Close(v1, v2));
}

}  // namespace

// Grows this box to take in the other's, but only if neither symbol is grouped or located and the
// other stands upright within one pixel.
void DecodedResult::UniteAlignedBox(const DecodedResult& other) {
    if (GroupNumber >= 0 || other.GroupNumber >= 0 || Located || other.Located) return;
    RequireFour(other.corners_);
    const auto& o = other.corners_;
    if (!Upright(o[0].X, o[1].X, o[2].X, o[3].X) || !Upright(o[0].Y, o[1].Y, o[2].Y, o[3].Y)) return;
    int32_t minX = o[0].X, maxX = minX, minY = o[0].Y, maxY = minY;
    for (size_t i = 0; i < 4; ++i) {
        minX = std::min(minX, o[i].X);
        maxX = std::max(maxX, o[i].X);
        minY = std::min(minY, o[i].Y);
        maxY = std::max(maxY, o[i].Y);
    }
    if (maxX < minX || maxY < minY || minX < 0 || minY < 0) return;
    // Checked only now, so too few corners here fail only when a union is really due.
    RequireFour(corners_);
    for (size_t i = 0; i < 4; ++i) {
        minX = std::min(minX, corners_[i].X);
        maxX = std::max(maxX, corners_[i].X);
        minY = std::min(minY, corners_[i].Y);
        maxY = std::max(maxY, corners_[i].Y);
    }
    // The corners become exactly four, whatever their number or slant before.
    corners_ = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
}

void DecodedResult::ExtendBoxWith(const DecodedResult& other) {
    RequireFour(corners_);
    RequireFour(other.corners_);
    auto flat = [](const std::vector<Point>& c) {
        return c[0].Y == c[1].Y && c[1].Y == c[2].Y && c[2].Y == c[3].Y;
    };
    // No union is formed: a box whose four corners share one y takes over the other's corners
    // whole, and otherwise nothing changes.
    if (flat(corners_) && !flat(other.corners_)) {
        for (size_t i = 0; i < 4; ++i) corners_[i] = other.corners_[i];
    }
}

void DecodedResult::SetRectangleCorners(PointF origin, float width, float height) {
    // The negated test also turns away NaN, and it comes before the corner check.
    if (!(height > 0)) return;
    RequireFour(corners_);
    const int32_t x = SaturatingCast<int32_t>(origin.X), y = SaturatingCast<int32_t>(origin.Y);
    // Origin and width are added before the cast, so their fractions count together.
    const int32_t right = SaturatingCast<int32_t>(origin.X + width);
    const int32_t bottom = SaturatingCast<int32_t>(origin.Y + height);
    corners_[0] = {x, y};
    corners_[1] = {right, y};
    corners_[2] = {right, bottom};
    corners_[3] = {x, bottom};
}

std::u16string DecodedResult::ToString() {
    const std::u16string text = GetText();
    // GetText has to run first, since it brings BestCount up to date. Without a counted winner the
    // symbol shows as one vote, as in "[4] text (1)".
    const int32_t votes = Vote && Vote->BestCount() > 0 ? Vote->BestCount() : 1;
    return Utf8ToUtf16("[" + std::to_string(ReadType) + "] ") + text + Utf8ToUtf16(" (" + std::to_string(votes) + ")");
}

// ---- PolygonOps ---------------------------------------------------------------

double PolygonOps::Area(const std::vector<Point>& p) {
    const size_t n = p.size();
    if (n < 3) return 0;
    // Shoelace formula; the first term stands apart because its predecessor is the last point.
    // Corners (0,0), (4,0), (4,3), (0,3) sum to 12 + 12 = 24, so the area is 12 in either winding.
    double sum = static_cast<double>(p[0].Y) * (static_cast<double>(p[n - 1].X) - p[1].X);
    for (size_t i = 1; i < n; ++i)
        sum += static_cast<double>(p[i].Y) * (static_cast<double>(p[i - 1].X) - p[(i + 1) % n].X);
    return std::fabs(sum / 2);
}

// Even-odd rule: each edge crossed to the right of the point flips the answer.
bool PolygonOps::PointInPolygon(Point p, const std::vector<Point>& points) {
    const size_t n = points.size();
    bool inside = false;
    for (size_t j = 0; j < n; ++j) {
        const Point a = points[j], b = points[(j + 1) % n];
        if (p == a || p == b) return true;
        // Skipping level edges also keeps the divisor below from being 0.
        if (a.Y == b.Y) continue;
        // Each edge owns its upper end but not its lower one, so a ray through a shared corner is
        // not counted twice.
        if (!((a.Y <= p.Y && p.Y < b.Y) || (b.Y <= p.Y && p.Y < a.Y))) continue;
        // 32-bit arithmetic; the quotient is taken in 64 bits so that no
        // division overflows.
        const int64_t num = WrappingMul(WrappingSub(b.X, a.X), WrappingSub(p.Y, a.Y));
        // The crossing is cut to a whole pixel: on the edge (0,0) to (5,10) at y 3 it is 15 / 10 =
        // 1.
        const int32_t cross = WrappingAdd(a.X, static_cast<int32_t>(num / WrappingSub(b.Y, a.Y)));
        if (p.X < cross) inside = !inside;
    }
    return inside;
}

// Tests one direction only: a result lying wholly within the other gives false.
bool PolygonOps::AnyCornerInside(const DecodedResult& result, const DecodedResult& other) {
    for (const Point& c : other.Points())
        if (PointInPolygon(c, result.Points())) return true;
    return false;
}

double PolygonOps::OverlapMeasure(const DecodedResult& a, const DecodedResult& b) {
    const auto& A = a.Points();
    const auto& B = b.Points();
    if (A.size() < 3 || B.empty()) ThrowArgumentOutOfRange("corners", "Too few corner points.");
    const Point a0 = A[0], a2 = A[2], b0 = B[0];
    if (b0.X >= a2.X || b0.Y >= a2.Y) return 0;
    // Fetched on demand, so a missing third corner fails only if the comparisons below get as far
    // as needing it.
    auto b2 = [&]() {
        if (B.size() < 3) ThrowArgumentOutOfRange("corners", "Too few corner points.");
        return B[2];
    };
    int64_t c = 0, d = 0;
    // b lies within a's width and reaches past it above and below: b's width times a's height.
    if (a0.X < b0.X && b0.Y < a0.Y && b2().X < a2.X && b2().Y > a2.Y) {
        c = int64_t{b2().X} - b0.X;
        // b encloses a, so the measure is a's whole area.
        d = int64_t{a2.Y} - a0.Y;
    } else if (b0.X < a0.X && b0.Y < a0.Y && b2().X > a2.X && b2().Y > a2.Y) {
        c = int64_t{a2.X} - a0.X;
        d = int64_t{a2.Y} - a0.Y;
    } else {
        // Other placements run from b's first corner to a's third: a (0,0)-(10,10) and b
        // (6,4)-(15,12) give 4 * 6 = 24.
        c = int64_t{a2.X} - b0.X;
        d = int64_t{a2.Y} - b0.Y;
    }
    return c > 0 && d > 0 ? static_cast<double>(c) * static_cast<double>(d) : 0;
}

}  // namespace zelkar::recognition
