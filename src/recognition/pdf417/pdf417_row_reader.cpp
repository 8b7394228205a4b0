/*
 * Carries one symbol candidate from its first row hit to a chosen codeword list. Further hits are
 * absorbed while they lie close to the last one, each moving the lower corners and the running
 * estimates; the corners are then pushed out to the outermost full rows. Up to three reading
 * strategies work from those corners, and the first list that passes error correction ends the
 * search. Otherwise the surviving lists compete on unread codewords and then on length, and the
 * winner settles EcLevel and Corrected.
 */
#include "recognition/pdf417/pdf417_row_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "recognition/core/line_runs.hpp"
#include "recognition/core/run_tracer.hpp"
#include "recognition/pdf417/pdf417_scan_grid.hpp"
#include "recognition/pdf417/pdf417_symbol_reader.hpp"

namespace zelkar::recognition {

namespace {

// Takes 64 bits so that the difference of two 32-bit coordinates cannot overflow.
int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

// The codeword list of one strategy and what is known of it.
struct StrategyList {
    std::optional<std::vector<int32_t>> list;
    std::optional<std::vector<int32_t>> read;  // as read, before the correction
    int32_t level = 0;
    bool corrected = false;
};

// The codeword list of a strategy, corrected when its level allows; a list
// read before with the same level takes that correction.
template <class Strategy>
StrategyList RunStrategy(Strategy&& strategy, int32_t level, std::span<const StrategyList* const> earlier) {
    StrategyList s;
    s.level = level;
    try {
        // The strategy receives the level by reference and may replace it, so the comparison and
        // correction below use the level it leaves.
        s.list = strategy(s.level);
        s.read = s.list;
        for (const StrategyList* e : earlier) {
            if (e->read && s.read && e->level == s.level && *e->read == *s.read) {
                s.list = e->list;
                s.corrected = e->corrected;
                return s;
            }
        }
        // A failed correction keeps the list as read, still a candidate but with corrected false.
        if (auto fixed = Pdf417RowReader::TryCorrectErrors(s.list, s.level)) {
            s.list = std::move(fixed);
            // Outside levels 0 to 8 a returned list does not count as proof of a correct reading.
            s.corrected = s.level >= 0 && s.level <= 8;
        }
    } catch (const std::exception&) {
        s.list.reset();
    }
    // Level -1 discards the list whatever was read, but `read` stays for comparison with later
    // strategies.
    if (s.level == -1) s.list.reset();
    return s;
}

}  // namespace

Pdf417RowReader::Pdf417RowReader(const Pdf417RowHit& hit)
    : WidthInModules(hit.WidthInModules), Threshold(hit.Threshold), ModuleWidth(hit.ModuleWidth) {
    // A single hit gives a candidate without height: top and bottom corners coincide until another
    // hit moves P3 and P4.
    Corners.P1 = hit.Start;
    Corners.P3 = hit.Start;
    Corners.P2 = hit.End;
    Corners.P4 = hit.End;
}

int32_t Pdf417RowReader::RoundedModuleWidth() const {
    return static_cast<int32_t>(static_cast<double>(ModuleWidth) + 0.5);
}

bool Pdf417RowReader::TryAddRow(const Pdf417RowHit& hit, const GrayImage& image) {
    const float mw = ModuleWidth, hw = hit.ModuleWidth;
    // The widths may differ by less than half the smaller one: 2.0 and 2.9 pass (0.9 < 1.0), 2.0
    // and 3.1 do not. The negated test also rejects NaN.
    if (!(std::abs(mw - hw) < 0.5f * std::min(mw, hw))) return false;
    const bool horizontal = Abs(int64_t{Corners.P2.X} - Corners.P1.X) > Abs(int64_t{Corners.P2.Y} - Corners.P1.Y);
    int64_t distance, second;
    if (horizontal) {
        distance = Abs(int64_t{Corners.P4.Y} - hit.Start.Y);
        second = Abs(int64_t{Corners.P2.Y} - Corners.P1.Y);
    } else {
        distance = Abs(int64_t{Corners.P2.X} - hit.Start.X);
        second = Abs(int64_t{Corners.P3.X} - Corners.P1.X);
    }
    // The distance runs from the right (or upper) corner to the new left point, so a slanted row
    // needs an allowance for its slope. With modules of 3 pixels and a top edge falling 20 pixels,
    // the limit is max(6, 10) = 10.
    const int64_t limit = std::max<int64_t>(static_cast<int64_t>(2.0f * std::min(mw, hw)), second / 2);
    if (distance > limit) return false;
    Point a = Corners.P3, b = hit.Start;
    image.ClampPoints(a, b);
    // Counts the pixels from the last left point to the new one along the longer axis, both ends
    // included. At a module width of 3, a step of 5 pixels gives 6 and passes; a step of 6 is
    // refused.
    const int64_t n = std::max(Abs(int64_t{b.X} - a.X), Abs(int64_t{b.Y} - a.Y)) + 1;
    if (static_cast<double>(n) > 2.0 * static_cast<double>(mw)) return false;

    // Averaging with each new hit weights recent rows most: 4.0 followed by two hits of 5.0 gives
    // 4.5, then 4.75.
    ModuleWidth = (mw + hw) / 2;
    ++HitCount;
    Corners.P3 = hit.Start;
    Threshold = (Threshold + hit.Threshold) / 2;
    const auto r = static_cast<int32_t>(WidthInModules + 0.5);
    // The right corner follows only a hit of nearly the same width. For 120 modules, a hit of 121
    // moves P4 and leaves the width; a hit of 130 leaves P4 and makes the width 125.
    if (std::abs(r - hit.WidthInModules) < 3) {
        Corners.P4 = hit.End;
    } else {
        WidthInModules = (r + hit.WidthInModules) / 2;
    }
    return true;
}

void Pdf417RowReader::ExtendCorners(GrayImage& image) {
    const auto c = static_cast<int32_t>(Threshold + 0.5);
    const auto follow = [&](Point corner, Point from, int32_t step) {
        // A corner on a pixel lighter than the threshold stays put; the left corners are followed
        // from one pixel further in.
        return image.GetPixel(corner.X, corner.Y) > c ? corner : RunTracer::FollowVertical(from, step, image, c);
    };
    Point tl = follow(Corners.P1, {Corners.P1.X + 1, Corners.P1.Y}, -1);
    Point bl = follow(Corners.P3, {Corners.P3.X + 1, Corners.P3.Y}, +1);
    Point tr = follow(Corners.P2, Corners.P2, -1);
    Point br = follow(Corners.P4, Corners.P4, +1);
    WalkToFullRow(tl, tr, 0, 1, image);
    WalkToFullRow(bl, br, 0, -1, image);
    // Corners are replaced only by points further out, so a walk that ended inside the candidate
    // changes nothing. The top right must also move less than the height of the left side.
    if (tl.Y < Corners.P1.Y) Corners.P1 = tl;
    if (tr.Y < Corners.P2.Y && Abs(int64_t{Corners.P2.Y} - tr.Y) < Abs(int64_t{Corners.P1.Y} - Corners.P3.Y))
        Corners.P2 = tr;
    if (bl.Y > Corners.P3.Y) Corners.P3 = bl;
    if (br.Y > Corners.P4.Y) Corners.P4 = br;
}

void Pdf417RowReader::WalkToFullRow(Point& a, Point& b, int32_t dx, int32_t dy, GrayImage& image) const {
    const int32_t t = image.GetOtsuThreshold();
    std::vector<int32_t> runs;
    for (;;) {
        RunLengthsAlongLine(image, a, b, t, runs);
        const bool start = runs.size() > 24 && Pdf417SymbolReader::StartPatternModuleWidth(runs, 0) > 0;
        const bool stop = StopPatternNearEnd(runs);
        // Each end moves until its own pattern shows, but both are tested again on every new line,
        // since moving one end changes the runs of both.
        if (!start) a = {a.X + dx, a.Y + dy};
        if (!stop) b = {b.X + dx, b.Y + dy};
        if (!image.Contains(a) || !image.Contains(b) || (start && stop)) return;
    }
}

bool Pdf417RowReader::StopPatternNearEnd(std::span<const int32_t> runs) const {
    const auto count = static_cast<int32_t>(runs.size());
    if (count <= 24) return false;
    if (Pdf417SymbolReader::ShortStopPatternEnd(runs, count - 18) > 0) return true;
    // On a line ending with the nine-run stop pattern, the ninth run from the end is its 7-module
    // first bar. At 3 pixels a module it measures about 21, above the 18 required here.
    return static_cast<int64_t>(RoundedModuleWidth()) * 6 < runs[static_cast<size_t>(count - 9)];
}

std::optional<std::vector<int32_t>> Pdf417RowReader::TryCorrectErrors(const std::optional<std::vector<int32_t>>& list,
                                                                      int32_t level) {
    if (!list) return std::nullopt;
    try {
        return Pdf417SymbolReader::CorrectErrors(*list, level);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<int32_t>> Pdf417RowReader::ReadCodewords(GrayImage& image) {
    // A list that passed its correction is the symbol's: the strategies
    // after it could only give the same codewords, and are not run.
    const StrategyList a = RunStrategy([&](int32_t& level) { return ReadByRunLengthRows(image, level); }, EcLevel, {});
    const StrategyList* afterA[] = {&a};
    StrategyList b, c;
    if (!a.corrected) b = RunStrategy([&](int32_t& level) { return ReadByScanGrid(image, level); }, EcLevel, afterA);
    const StrategyList* afterB[] = {&a, &b};
    if (!a.corrected && !b.corrected)
        c = RunStrategy([&](int32_t& level) { return ReadByModuleGrid(image, level); }, EcLevel, afterB);

    std::vector<const StrategyList*> candidates;
    const StrategyList* order[] = {&a, &c, &b};
    // The first value is the length descriptor and must be below the list's size; the empty check
    // has to precede front().
    for (const StrategyList* s : order)
        if (s->list && !s->list->empty() && s->list->front() < static_cast<int64_t>(s->list->size()))
            candidates.push_back(s);
    if (candidates.empty()) return std::nullopt;
    // Lists that passed their error correction come first.
    if (std::any_of(candidates.begin(), candidates.end(), [](const StrategyList* s) { return s->corrected; }))
        std::erase_if(candidates, [](const StrategyList* s) { return !s->corrected; });

    size_t z = SIZE_MAX;
    for (const StrategyList* s : candidates) z = std::min(z, static_cast<size_t>(std::count(s->list->begin(), s->list->end(), 0)));
    const StrategyList* winner = nullptr;
    for (const StrategyList* s : candidates) {
        if (static_cast<size_t>(std::count(s->list->begin(), s->list->end(), 0)) != z) continue;
        // Only a strictly longer list displaces the winner, so ties go to the earlier one in the
        // order a, c, b.
        if (!winner || s->list->size() > winner->list->size()) winner = s;
    }
    if (c.list && *winner->list == *c.list) EcLevel = c.level;
    if (a.list && *winner->list == *a.list) EcLevel = a.level;
    if (b.list && *winner->list == *b.list) EcLevel = b.level;
    // Equal lists may carry different levels, and the last match above sets EcLevel; the
    // correction counts only if it was made at that level.
    Corrected = winner->corrected && (winner->level == EcLevel);
    return *winner->list;
}

std::optional<std::vector<int32_t>> Pdf417RowReader::ReadByScanGrid(GrayImage& image, int32_t& level) {
    // The grid takes an upright box around all four corners, so for a slanted candidate it also
    // covers pixels beside the symbol.
    const int32_t left = std::min(Corners.P1.X, Corners.P3.X);
    const int32_t top = std::min(Corners.P1.Y, Corners.P2.Y);
    const int32_t right = std::max(Corners.P2.X, Corners.P4.X);
    const int32_t bottom = std::max(Corners.P3.Y, Corners.P4.Y);
    Pdf417ScanGrid grid(image, left, top, right - left, bottom - top);
    std::vector<int32_t> codewords = grid.ReadCodewords();
    level = grid.EcLevel();
    return codewords;
}

}  // namespace zelkar::recognition
