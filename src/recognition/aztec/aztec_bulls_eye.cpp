// Bull's-eye search along image rows: ring patterns of 7 or 11 runs,
// verified by walks, re-measures and a column test; re-centring, grouping
// and the choice of one candidate per group.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "recognition/aztec/aztec_reader.hpp"
#include "recognition/aztec/aztec_ring_window.hpp"

namespace zelkar::recognition {

namespace {

// A centred run sequence of 2 * half - 3 runs from the runs on both sides of
// a centre pixel (each starting with the centre's run); none when a side has
// fewer than half - 1 runs.
std::optional<std::vector<int32_t>> CentredRuns(const std::vector<int32_t>& before, const std::vector<int32_t>& after,
                                                int32_t half) {
    if (static_cast<int32_t>(before.size()) < half - 1 || static_cast<int32_t>(after.size()) < half - 1)
        return std::nullopt;
    std::vector<int32_t> h;
    for (int32_t i = half - 2; i >= 1; --i) h.push_back(before[static_cast<size_t>(i)]);
    h.push_back(before[0] + after[0] - 1);
    for (int32_t i = 1; i <= half - 2; ++i) h.push_back(after[static_cast<size_t>(i)]);
    return h;
}

// The largest extent whose ratio to `extent` (2 or more) reaches 0.75 in
// float: any longer one gives less, by a margin far above the rounding.
int32_t MaxSquareExtent(int32_t extent) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{extent} * 4 / 3 + 1, INT32_MAX / 2));
}

// The verification of one candidate before it joins the list.
bool Verify(const AztecBullsEyeCandidate& c, const std::vector<AztecBullsEyeCandidate>& list, AztecScanImage& image) {
    const int32_t half = c.IsFullRange ? 7 : 5, rings = c.IsFullRange ? 13 : 9;
    const int32_t x = c.CentreX, y = c.CentreY, w = image.Width(), h = image.Height();
    for (const AztecBullsEyeCandidate& o : list)
        if (AztecReader::PointInBox(o.Centre(), {x - 5, y - 5}, {10, 10})) return false;

    // Walks to the first pixel of the other colour in four directions.
    const bool colour = image.Dark(x, y);
    int32_t lx = -1, rx = -1, uy = -1, dy = -1;
    for (int32_t i = x; i >= 1 && lx < 0; --i)
        if (image.Dark(i, y) != colour) lx = i;
    for (int32_t i = x; i <= w - 1 && rx < 0; ++i)
        if (image.Dark(i, y) != colour) rx = i;
    if (lx < 0 || rx < 0) return false;
    // A vertical extent above reach fails the squareness test below once the
    // horizontal one is 2 or more: the column walks (across rows, the long
    // part of this test on textures of uniform columns) stop there.
    const int32_t reach = rx - lx >= 2 ? MaxSquareExtent(rx - lx) : INT32_MAX;
    for (int32_t i = y; i >= 1 && uy < 0; --i) {
        if (y - i > reach) return false;
        if (image.Dark(x, i) != colour) uy = i;
    }
    for (int32_t i = y; i <= h - 1 && dy < 0 && uy >= 0; ++i) {
        if (i - uy > reach) return false;
        if (image.Dark(x, i) != colour) dy = i;
    }
    if (uy < 0 || dy < 0) return false;
    const float dh = static_cast<float>(rx - lx), dv = static_cast<float>(dy - uy);
    const float small = std::min(dh, dv), large = std::max(dh, dv);
    if (small / large < 0.75f && !(small < 2.0f)) return false;
    const bool diagonal = image.Dark(lx, uy);
    if (image.Dark(rx, uy) != diagonal || image.Dark(rx, dy) != diagonal || image.Dark(lx, dy) != diagonal ||
        diagonal == colour)
        return false;

    // Horizontal re-measure through the centre.
    // The centred runs take half - 1 runs a side.
    const size_t side = static_cast<size_t>(half - 1);
    const auto left = AztecReader::RunLengthsBetween({x, y}, {0, y}, -1, image, side);
    const auto right = AztecReader::RunLengthsBetween({x, y}, {w - 1, y}, -1, image, side);
    const int32_t rowThreshold = image.LineThreshold({x, y}, {0, y});
    const auto hr = CentredRuns(left, right, half);
    if (!hr || !AztecReader::RunsLookLikeRings(*hr, 0, rings - 2)) return false;

    // The light ring inside the outermost dark ring, seen in a column.
    const int32_t outer = std::accumulate(hr->begin(), hr->begin() + (half - 2), 0);
    const float expected = c.ModuleEstimate * static_cast<float>(half - 2) * 2.0f;
    bool column = false;
    for (int32_t m = 0; m < 3 && !column; ++m) {
        const int32_t k = x - outer - m;
        if (k < 0) return false;
        if (image.Pixel(k, y) < rowThreshold) continue;
        const auto up = AztecReader::RunLengthsBetween({k, y}, {k, 0}, -1, image, 1);
        const auto down = AztecReader::RunLengthsBetween({k, y}, {k, h - 1}, -1, image, 1);
        if (up.empty() || down.empty()) continue;
        const int32_t span = up[0] + down[0];
        column = !(static_cast<float>(span) < expected || span >= 1.5 * static_cast<double>(expected));
    }
    if (!column) return false;

    // Vertical re-measure through the centre.
    const auto up = AztecReader::RunLengthsBetween({x, y}, {x, 0}, -1, image, side);
    const auto down = AztecReader::RunLengthsBetween({x, y}, {x, h - 1}, -1, image, side);
    const auto vr = CentredRuns(up, down, half);
    return vr && AztecReader::RunsLookLikeRings(*vr, 0, rings - 2);
}

}  // namespace

void AztecReader::FindBullsEyes(const std::vector<int32_t>& runs, int32_t first, Point lineStart, Point lineEnd,
                                std::vector<AztecBullsEyeCandidate>& candidates, AztecScanImage& image) {
    FindBullsEyes(runs, first, lineStart, lineEnd, candidates, image, nullptr);
}

void AztecReader::FindBullsEyes(const std::vector<int32_t>& runs, int32_t first, Point lineStart, Point lineEnd,
                                std::vector<AztecBullsEyeCandidate>& candidates, AztecScanImage& image,
                                std::vector<AztecRingHit>* unverified) {
    const int64_t count = static_cast<int64_t>(runs.size());
    // The runs before a, summed as a moves on (a line holds thousands of runs).
    int64_t before = 0, summed = 0;
    for (int64_t a = std::max(first, 0); a < count; ++a) {
        if (count < a + 8) continue;
        for (; summed < a; ++summed) before += runs[static_cast<size_t>(summed)];
        // The ring tests alone first: most windows of a textured row fail them.
        const int32_t* at = runs.data() + a;
        if (RingWindow::CommonRingsApart(at)) continue;
        // Each window tested once: a passing one gives the candidate TryCandidateAt would.
        const bool passes[2] = {count >= a + 11 && RingWindow::Of(at, 11).Passes(11), RingWindow::Of(at, 7).Passes(7)};
        if (!passes[0] && !passes[1]) continue;
        std::optional<AztecBullsEyeCandidate> kept[2];
        int32_t n = 0;
        for (const int32_t rings : {11, 7}) {
            if (!passes[rings == 11 ? 0 : 1]) continue;
            AztecBullsEyeCandidate c = CandidateAt(runs, static_cast<int32_t>(a), rings, lineStart, lineEnd, before);
            if (image.Dark(c.CentreX, c.CentreY)) kept[n++] = std::move(c);
        }
        for (int32_t i = 0; i < n; ++i) {
            if (!Verify(*kept[i], candidates, image)) {
                if (unverified != nullptr && unverified->size() < kMaxRingHits && lineStart.Y == lineEnd.Y) {
                    // The middle of the centre run, on a row.
                    const int32_t rings = kept[i]->IsFullRange ? 11 : 7;
                    int64_t x = kept[i]->StartOffset;
                    for (int32_t k = 0; k < rings / 2; ++k) x += runs[static_cast<size_t>(a + k)];
                    const float mid = static_cast<float>(x) + 0.5f * static_cast<float>(runs[static_cast<size_t>(a + rings / 2)] - 1);
                    unverified->push_back({{static_cast<float>(lineStart.X) + mid, static_cast<float>(lineStart.Y)},
                                           static_cast<float>(kept[i]->PatternWidth) / static_cast<float>(rings),
                                           kept[i]->IsFullRange});
                }
                continue;
            }
            candidates.push_back(*kept[i]);
            a += kept[i]->IsFullRange ? 12 : 8;
        }
    }
}

Point AztecReader::RecentreCandidate(const AztecBullsEyeCandidate& c, AztecScanImage& image) {
    const Point p = c.Centre();
    const Point left = EdgeOfRun(p, 0, image), up = EdgeOfRun(p, 1, image);
    const Point right = EdgeOfRun(p, 2, image), down = EdgeOfRun(p, 3, image);
    return {left.X + (right.X - left.X) / 2, up.Y + (down.Y - up.Y) / 2};
}

void AztecReader::ChooseBestInGroup(std::vector<AztecBullsEyeCandidate*>& group, AztecScanImage& image) {
    const int32_t w = image.Width(), h = image.Height();
    std::vector<float> scores;
    for (AztecBullsEyeCandidate* m : group) {
        const int32_t x = m->CentreX, y = m->CentreY;
        auto firstRun = [&](Point to) {
            const auto runs = RunLengthsBetween({x, y}, to, -1, image, 1);
            return runs.empty() ? 0.0f : static_cast<float>(runs[0]);
        };
        const float fl = firstRun({0, y}), fu = firstRun({x, 0}), fr = firstRun({w - 1, y}), fd = firstRun({x, h - 1});
        const float t = (fl + fr) * 0.5f, u = (fu + fd) * 0.5f;
        scores.push_back(std::abs(t - fl) + std::abs(t - fr) + std::abs(u - fu) + std::abs(u - fd));
    }
    const float best = *std::min_element(scores.begin(), scores.end());
    bool chosen = false;
    for (size_t i = 0; i < group.size(); ++i) {
        const bool selected = !chosen && scores[i] - best <= 0.01f;
        group[i]->IsSelected = selected;
        chosen = chosen || selected;
    }
}

void AztecReader::GroupCandidates(std::vector<AztecBullsEyeCandidate>& candidates, AztecScanImage& image) {
    std::vector<AztecBullsEyeCandidate> list = std::move(candidates), output;
    int32_t number = 0;
    while (!list.empty()) {
        const AztecBullsEyeCandidate& head = list.front();
        std::vector<size_t> members;
        for (size_t i = 1; i < list.size(); ++i) {
            const float reach = std::max(head.ModuleEstimate, list[i].ModuleEstimate);
            if (static_cast<float>(std::abs(head.CentreX - list[i].CentreX)) <= reach &&
                static_cast<float>(std::abs(head.CentreY - list[i].CentreY)) <= reach)
                members.push_back(i);
        }
        std::vector<AztecBullsEyeCandidate> group{list.front()};
        for (size_t i : members) group.push_back(list[i]);
        if (group.size() > 1) {
            std::vector<AztecBullsEyeCandidate*> pointers;
            for (auto& g : group) pointers.push_back(&g);
            ChooseBestInGroup(pointers, image);
        }
        for (auto& g : group) g.GroupIndex = number;
        for (size_t k = members.size(); k-- > 0;) list.erase(list.begin() + static_cast<std::ptrdiff_t>(members[k]));
        list.erase(list.begin());
        for (auto& g : group) output.push_back(std::move(g));
        ++number;
    }
    candidates = std::move(output);
}

}  // namespace zelkar::recognition
