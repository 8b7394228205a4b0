// The row check and the merge of finder candidates whose centres lie closer
// than half the smaller mean row width. The merge looks for the first such
// partner in list order; partners are found through a grid of centres, so a
// picture of texture with thousands of candidates does not compare every
// pair, and the list evolves as the plain loop over positions would have it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"

namespace zelkar::recognition {

namespace {

constexpr double kCell = 32.0;
// Candidates wider than this many cells look at every slot instead.
constexpr int64_t kMostCells = 1024;

int64_t Area(const QrFinderPattern& p) {
    const Rectangle r = p.BoundsRectangle();
    return int64_t{r.Width} * r.Height;
}

bool Close(const QrFinderPattern& r, const QrFinderPattern& s) {
    const double limit = std::min(r.MeanRowWidth, s.MeanRowWidth) * 0.5;
    return Geometry2D::DistanceF(r.CentreX, r.CentreY, s.CentreX, s.CentreY) < limit;
}

// Every candidate against every other, positions as the list shrinks.
void MergeByPairs(std::vector<QrFinderPatternPtr>& kept) {
    size_t i = 0;
    while (i < kept.size()) {
        const QrFinderPatternPtr r = kept[i];
        size_t j = 0;
        while (j < kept.size() && (j == i || !Close(*r, *kept[j]))) ++j;
        if (j == kept.size()) {
            ++i;
            continue;
        }
        if (Area(*kept[j]) > Area(*r)) kept[i] = kept[j];
        kept.erase(kept.begin() + static_cast<ptrdiff_t>(j));
    }
}

int64_t CellOf(double v) { return static_cast<int64_t>(std::floor(v / kCell)); }
int64_t Key(int64_t cx, int64_t cy) { return cx * 2000003 + cy; }

// The same evolution with slots: the list is the live slots in slot order;
// position i is the i-th live slot.
void MergeByGrid(std::vector<QrFinderPatternPtr>& kept) {
    const size_t n = kept.size();
    std::vector<QrFinderPatternPtr> slot = kept;
    std::vector<size_t> next(n);
    std::vector<bool> live(n, true);
    for (size_t k = 0; k < n; ++k) next[k] = k + 1;
    std::unordered_map<int64_t, std::vector<size_t>> cells;
    const auto keyOf = [&](size_t k) { return Key(CellOf(slot[k]->CentreX), CellOf(slot[k]->CentreY)); };
    const auto unlink = [&](size_t k) {
        auto& list = cells[keyOf(k)];
        list.erase(std::find(list.begin(), list.end(), k));
    };
    for (size_t k = 0; k < n; ++k) cells[keyOf(k)].push_back(k);
    // The first live slot after k (n when none).
    const auto after = [&](size_t k) {
        size_t m = next[k];
        while (m < n && !live[m]) m = next[m];
        next[k] = m;
        return m;
    };
    size_t c = 0;
    while (c < n) {
        const QrFinderPattern& r = *slot[c];
        // Partners lie within half of r's mean row width.
        const double reach = r.MeanRowWidth * 0.5;
        size_t first = n;
        const int64_t x0 = CellOf(r.CentreX - reach), x1 = CellOf(r.CentreX + reach);
        const int64_t y0 = CellOf(r.CentreY - reach), y1 = CellOf(r.CentreY + reach);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMostCells) {
            for (size_t k = 0; k < n && first == n; ++k)
                if (live[k] && k != c && Close(r, *slot[k])) first = k;
        } else {
            for (int64_t cx = x0; cx <= x1; ++cx)
                for (int64_t cy = y0; cy <= y1; ++cy) {
                    const auto it = cells.find(Key(cx, cy));
                    if (it == cells.end()) continue;
                    for (size_t k : it->second)
                        if (k != c && k < first && Close(r, *slot[k])) first = k;
                }
        }
        if (first == n) {
            c = after(c);
            continue;
        }
        unlink(first);
        live[first] = false;
        if (Area(*slot[first]) > Area(r)) {
            unlink(c);
            slot[c] = slot[first];
            cells[keyOf(c)].push_back(c);
        }
        // A partner before c moves c one position up: position i is now the next slot.
        if (first < c) c = after(c);
    }
    kept.clear();
    for (size_t k = 0; k < n; ++k)
        if (live[k]) kept.push_back(slot[k]);
}

}  // namespace

std::vector<QrFinderPatternPtr> QrFinderPatternFinder::KeepRowCheckedAndMerge(
    const std::vector<QrFinderPatternPtr>& list) {
    std::vector<QrFinderPatternPtr> kept;
    for (const auto& c : list)
        if (PassesRowCheck(*c)) kept.push_back(c);
    MergeRowChecked(kept);
    return kept;
}

void QrFinderPatternFinder::MergeRowChecked(std::vector<QrFinderPatternPtr>& kept) {
    // The grid needs finite centres and widths within reach of its cells.
    const bool gridded = kept.size() > 64 && std::all_of(kept.begin(), kept.end(), [](const QrFinderPatternPtr& p) {
        return std::isfinite(p->CentreX) && std::isfinite(p->CentreY) && std::isfinite(p->MeanRowWidth) &&
               std::fabs(p->CentreX) < 1e9f && std::fabs(p->CentreY) < 1e9f && p->MeanRowWidth >= 0 &&
               p->MeanRowWidth < 1e9f;
    });
    if (gridded) {
        MergeByGrid(kept);
    } else {
        MergeByPairs(kept);
    }
}

}  // namespace zelkar::recognition
