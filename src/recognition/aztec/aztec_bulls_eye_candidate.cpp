// Bull's-eye candidates: a ring window of a line's runs that passes the
// ring test, with its place along the line.
#include <algorithm>
#include <cstdlib>

#include "recognition/aztec/aztec_reader.hpp"
#include "recognition/aztec/aztec_ring_window.hpp"

namespace zelkar::recognition {

namespace {

// Adds up the runs in front of index first, which is the pixel distance from the line's start to
// that run. A first of 0 or less gives 0; first must not exceed the number of runs.
int64_t SumBefore(const std::vector<int32_t>& runs, int32_t first) {
    int64_t before = 0;
    for (int32_t i = 0; i < first; ++i) before += runs[static_cast<size_t>(i)];
    return before;
}

}  // namespace

AztecBullsEyeCandidate::AztecBullsEyeCandidate(const std::vector<int32_t>& runs, int32_t first, int32_t last,
                                               Point start, Point end)
    : AztecBullsEyeCandidate(runs, first, last, start, end, SumBefore(runs, first)) {}

// The caller supplies the sum of the runs in front of first, which spares a scan that sums it once
// from adding it up again per window. Both first and last are inclusive, and last must be greater
// than first because their difference is a divisor.
AztecBullsEyeCandidate::AztecBullsEyeCandidate(const std::vector<int32_t>& runs, int32_t first, int32_t last,
                                               Point start, Point end, int64_t before)
    : LineStart(start), LineEnd(end) {
    int64_t through = before;
    for (int32_t i = std::max(first, 0); i <= last; ++i) through += runs[static_cast<size_t>(i)];
    StartOffset = static_cast<int32_t>(before);
    EndOffset = static_cast<int32_t>(through);
    PatternWidth = EndOffset - StartOffset;
    // The division is done in integers before the cast, by one less than the number of runs: seven
    // runs of 3 pixels give 21 / 6 = 3.
    ModuleEstimate = static_cast<float>(PatternWidth / (last - first));
    const int32_t dx = std::abs(end.X - start.X), dy = std::abs(end.Y - start.Y);
    // The middle of the window along the line: offsets 40 and 61 give 50.5, and from X 0 the cast
    // cuts that to pixel 50.
    const float d = static_cast<float>(StartOffset + EndOffset) * 0.5f;
    // The longer axis carries the offset and the other coordinate is interpolated. Here dx is
    // above 0, so the division by the X difference is defined. The offset is added to start.X, so
    // the line is taken to run towards larger X.
    if (dy < dx) {
        IsHorizontal = true;
        CentreX = static_cast<int32_t>(static_cast<float>(start.X) + d);
        CentreY = static_cast<int32_t>((static_cast<double>(static_cast<float>(start.X) + d) - start.X) *
                                           (end.Y - start.Y) / (end.X - start.X) +
                                       0.5 + start.Y);
    } else {
        IsHorizontal = false;
        CentreY = static_cast<int32_t>(static_cast<float>(start.Y) + d);
        // X is worked back from the line's end, and the 0.5 rounds it: a column at X 10 gives
        // 10.5, cut to 10.
        CentreX = static_cast<int32_t>(end.X - (end.Y - start.Y - static_cast<double>(d)) * (end.X - start.X) /
                                                   (end.Y - start.Y) +
                                       0.5);
    }
}

int32_t AztecBullsEyeCandidate::CompareTo(const AztecBullsEyeCandidate& other) const {
    // Estimates set by the constructor are whole numbers, so cutting the difference to an integer
    // loses nothing between them.
    return static_cast<int32_t>(ModuleEstimate - other.ModuleEstimate);
}

bool AztecReader::RunsLookLikeRings(const std::vector<int32_t>& runs, int32_t index, int32_t count) {
    // An odd count gives the window a middle run. The sum is made in 64 bits so that a large index
    // cannot overflow past the bounds test.
    if (count % 2 == 0 || index < 0 || int64_t{index} + count > static_cast<int64_t>(runs.size())) return false;
    return RingWindow::Of(runs.data() + index, count).WithinTolerance(count);
}

std::optional<AztecBullsEyeCandidate> AztecReader::TryCandidateAt(const std::vector<int32_t>& runs, int32_t index,
                                                                  int32_t count, Point lineStart, Point lineEnd,
                                                                  int64_t before) {
    if (count % 2 == 0 || index < 0 || int64_t{index} + count > static_cast<int64_t>(runs.size())) return std::nullopt;
    const RingWindow window = RingWindow::Of(runs.data() + index, count);
    if (!window.Passes(count)) return std::nullopt;
    // A negative before means the caller has no running sum, so it is added up here.
    return CandidateAt(runs, index, count, lineStart, lineEnd, before >= 0 ? before : SumBefore(runs, index));
}

// Builds the candidate without any ring test; the caller must have tested the window and the
// bounds. Eleven runs mark the full-range pattern, and any other count leaves IsFullRange false.
AztecBullsEyeCandidate AztecReader::CandidateAt(const std::vector<int32_t>& runs, int32_t index, int32_t count,
                                                Point lineStart, Point lineEnd, int64_t before) {
    AztecBullsEyeCandidate c(runs, index, index + count - 1, lineStart, lineEnd, before);
    c.IsFullRange = count == 11;
    return c;
}

}  // namespace zelkar::recognition
