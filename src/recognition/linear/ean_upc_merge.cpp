// The merge passes of EAN/UPC readings of one symbol: a misread left half
// beside the right one, and a reading outvoted at its place.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "recognition/linear/linear_merge_passes.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

constexpr uint64_t kEan13 = static_cast<uint64_t>(ToBits(BarCodeReadType::EAN13));
constexpr uint64_t kUpca = static_cast<uint64_t>(ToBits(BarCodeReadType::UPCA));
constexpr uint64_t kEan8 = static_cast<uint64_t>(ToBits(BarCodeReadType::EAN8));
constexpr uint64_t kUpce = static_cast<uint64_t>(ToBits(BarCodeReadType::UPCE));
// Digits of the right half before the check digit, which both texts end with.
constexpr size_t kRightDigits = 5;

// The number as 12 digits before the check: a UPC-A is an EAN-13 with a
// leading 0. Empty for other results and texts of other lengths.
std::u16string Gtin(DecodedResult& r) {
    const std::u16string text = r.GetText();
    if (r.ReadType == kEan13 && text.size() == 12) return text;
    if (r.ReadType == kUpca && text.size() == 11) return u"0" + text;
    return {};
}

struct Centre {
    double x = 0, y = 0, length = 0;
};

bool CentreOf(const DecodedResult& r, Centre& c) {
    const auto& p = r.Points();
    if (p.size() < 2) return false;
    for (const Point& q : p) {
        c.x += q.X;
        c.y += q.Y;
    }
    c.x /= static_cast<double>(p.size());
    c.y /= static_cast<double>(p.size());
    c.length = std::hypot(static_cast<double>(p[1].X) - p[0].X, static_cast<double>(p[1].Y) - p[0].Y);
    return true;
}

}  // namespace

bool LinearMergePasses::NearEachOther(const DecodedResult& a, const DecodedResult& b) {
    Centre ca, cb;
    if (!CentreOf(a, ca) || !CentreOf(b, cb)) return false;
    return std::hypot(ca.x - cb.x, ca.y - cb.y) < std::max(ca.length, cb.length);
}

void LinearMergePasses::DropMisreadLeftHalves(ResultLog& list) {
    std::vector<bool> drop(list.size(), false);
    for (size_t j = 0; j < list.size(); ++j) {
        for (size_t k = j + 1; k < list.size(); ++k) {
            DecodedResult& a = *list[j];
            DecodedResult& b = *list[k];
            const std::u16string ga = Gtin(a), gb = Gtin(b);
            if (ga.empty() || gb.empty() || ga == gb) continue;
            if (ga.compare(ga.size() - kRightDigits, kRightDigits, gb, gb.size() - kRightDigits, kRightDigits) != 0)
                continue;
            if (a.CheckText != b.CheckText || !NearEachOther(a, b) || a.Quality == b.Quality) continue;
            (a.Quality < b.Quality ? drop[j] : drop[k]) = true;
        }
    }
    RemoveMarked(list, drop);
}

void LinearMergePasses::DropOutvotedReadings(ResultLog& list) {
    auto ean = [](uint64_t t) { return t == kEan13 || t == kEan8 || t == kUpca || t == kUpce; };
    std::vector<int32_t> lines(list.size());
    for (size_t i = 0; i < list.size(); ++i) lines[i] = std::max(VoteCount(*list[i]), 1);
    std::vector<bool> drop(list.size(), false);
    for (size_t j = 0; j < list.size(); ++j) {
        for (size_t k = 0; k < list.size(); ++k) {
            DecodedResult& a = *list[j];
            DecodedResult& b = *list[k];
            if (j == k || a.ReadType != b.ReadType || !ean(a.ReadType)) continue;
            if (!PolygonOps::AnyCornerInside(a, b) && !PolygonOps::AnyCornerInside(b, a) && !SameBars(a, b)) continue;
            const std::u16string ta = a.GetText(), tb = b.GetText();
            if (ta == tb) continue;
            if (lines[j] >= kOutvoting * lines[k]) drop[k] = true;
        }
    }
    RemoveMarked(list, drop);
}

}  // namespace zelkar::recognition
