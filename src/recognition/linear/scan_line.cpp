/*
 * Samples the gray image along a line, splits the samples at a threshold into alternating light
 * and dark run lengths, and turns decoded element ranges back into picture corners and a reading
 * angle. Samples, threshold, runs and memo are made on first use and kept, so each step pulls in
 * the one before it. The line kinds differ in how they get their runs: by threshold, by threshold
 * under a mask, or, for a located line, stored beforehand by BuildRuns. The memo holds only for
 * the runs, Index and placement it was made under.
 */
#include "recognition/linear/scan_line.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <typeinfo>

#include "recognition/linear/line_memo.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/errors.hpp"
#include "util/grids.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Shared stand-by picture for a context without a gray image; being static, it also gives Image()
// something lasting to return a reference to.
const std::shared_ptr<const GrayImage>& EmptyImage() {
    static const std::shared_ptr<const GrayImage> empty = std::make_shared<const GrayImage>();
    return empty;
}

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

// ---- ScanLine -------------------------------------------------------------------

ScanLine::ScanLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScanContext& context,
                   std::shared_ptr<ResultCollector> observer, ScanSourceSet* sampleSink)
    : context_(&context),
      walker_(x1, y1, x2, y2),
      observer_(std::move(observer)),
      sink_(sampleSink),
      x1_(x1),
      y1_(y1),
      x2_(x2),
      y2_(y2) {}

// Defined here, where line_memo.hpp makes LineMemo a complete type, as deleting the owned memo
// requires.
ScanLine::~ScanLine() = default;

// A plain line has no placement, so its memo depends on the runs version and Index alone;
// LocatedScanLine overrides this.
void ScanLine::Placement(float& height, Point& origin) const {
    height = 0;
    origin = Point();
}

// Read the runs before calling this: new runs raise the version, and the next call then replaces
// the memo, which ends every reference into the old one.
LineMemo& ScanLine::Memo() {
    MemoStamp stamp{runsVersion_, Index, 0, Point()};
    Placement(stamp.Height, stamp.Origin);
    // The float is tested as "not equal" by negating ==, so a NaN height matches nothing and gives
    // a fresh memo instead of a stale one.
    if (!memo_ || stamp.Runs != memoStamp_.Runs || stamp.Index != memoStamp_.Index ||
        !(stamp.Height == memoStamp_.Height) || !(stamp.Origin == memoStamp_.Origin)) {
        memo_ = std::make_unique<LineMemo>();
        memoStamp_ = stamp;
    }
    return *memo_;
}

void ScanLine::ReleaseMemo() { memo_.reset(); }

// Passes the call on only when a memo exists; ending a visit never creates one.
void ScanLine::EndVisit() {
    if (memo_) memo_->EndVisit();
}

std::shared_ptr<const GrayImage> ScanLine::ImagePtr() const {
    if (context_->Gray) return context_->Gray;
    return EmptyImage();
}

const GrayImage& ScanLine::Image() const { return context_->Gray ? *context_->Gray : *EmptyImage(); }

std::vector<uint8_t> ScanLine::WalkValues() const {
    const GrayImage& image = Image();
    std::vector<uint8_t> values(static_cast<size_t>(walker_.Count()));
    // The raw output pointer has no bounds check: the buffer is sized by Count(), so the walk must
    // not visit more points than that.
    uint8_t* out = values.data();
    walker_.Walk([&](Point p) { *out++ = GrayPixelAccess::GetValueAtPoint(image, p); });
    return values;
}

const LineSamples& ScanLine::GetSamples() {
    if (samples_) return *samples_;
    // An upright or level line takes the picture's column or row, indexed by picture coordinate. A
    // slanted line gets an array that starts at index 0 with its first point. GetRunLengths must
    // therefore choose its range by the same two tests.
    if (IsVertical()) {
        samples_ = LineSamples::ColumnView(ImagePtr(), x1_);
    } else if (IsHorizontal()) {
        samples_ = LineSamples::RowView(ImagePtr(), y1_);
    } else {
        samples_ = LineSamples::FromArray(WalkValues());
    }
    return *samples_;
}

int32_t ScanLine::GetThreshold() {
    // A threshold already in effect wins over the computed one, which is kept apart so that it
    // needs working out only once.
    if (effectiveThreshold_ != Unset) return effectiveThreshold_;
    if (computedThreshold_ == Unset) {
        const LineSamples& samples = GetSamples();
        if (samples.Kind() == LineSamples::Form::Array) {
            computedThreshold_ = ScanContext::ScanLineThreshold(samples.Array());
        } else {
            computedThreshold_ = ScanContext::ScanLineThreshold(samples.ToArray());
        }
    }
    effectiveThreshold_ = computedThreshold_;
    return effectiveThreshold_;
}

const std::vector<int32_t>& ScanLine::GetRunLengths(int32_t threshold) {
    if (runs_ && runsThreshold_ == threshold) return *runs_;
    // Samples go to the sink only on the first pass; a later call with another threshold would
    // count them twice. The test must come before runsThreshold_ is set on the next line.
    const bool feed = runsThreshold_ == Unset && sink_ != nullptr;
    runsThreshold_ = threshold;
    const LineSamples& samples = GetSamples();
    const int64_t length = samples.Length();

    int64_t from = 0, to = length - 1, step = 1;
    if (IsVertical()) {
        from = y1_;
        to = y2_;
    } else if (IsHorizontal()) {
        from = x1_;
        to = x2_;
    }
    // A line drawn right to left or upwards is walked backwards, so the runs follow the line's own
    // direction.
    step = to >= from ? 1 : -1;

    auto inside = [&](int64_t i) { return i >= 0 && i < length; };
    std::vector<int32_t> runs{0};
    // The first run takes the colour of the first sample: with threshold 128, the samples 200,
    // 200, 50, 50, 50, 200 give {2, 3, 1}. A line starting outside the samples starts as light, so
    // a dark first sample inside leaves a leading run of 0.
    bool light = !inside(from) || samples.At(static_cast<int32_t>(from)) >= threshold;
    // Positions outside the samples are skipped: walk the part of the range
    // inside them.
    const int64_t first = step > 0 ? std::max<int64_t>(from, 0) : std::min<int64_t>(from, length - 1);
    const int64_t last = step > 0 ? std::min<int64_t>(to, length - 1) : std::max<int64_t>(to, 0);
    // Generic over the accessor, so that one loop serves both the direct memory reads and the At()
    // calls.
    auto walk = [&](auto value) {
        for (int64_t i = first; step > 0 ? i <= last : i >= last; i += step) {
            const uint8_t v = value(i);
            if (feed) sink_->AddSample(v);
            const bool l = v >= threshold;
            if (l != light) {
                runs.push_back(0);
                light = l;
            }
            ++runs.back();
        }
    };
    if (const auto direct = samples.Direct()) walk([&](int64_t i) { return direct->Data[i * direct->Step]; });
    else walk([&](int64_t i) { return samples.At(static_cast<int32_t>(i)); });
    runs_ = std::move(runs);
    // The positions skipped before the first sample, needed to turn run sums into positions on the
    // line: from -3 gives 3, and walking backwards from 105 over 100 samples starts at 99 and
    // gives 6.
    runsOffset_ = step > 0 ? first - from : from - first;
    ++runsVersion_;
    return *runs_;
}

// Without an observer the result is dropped before even the null check. Corners are set before the
// collector gets the result, which it may fold into an earlier entry; the angle follows, as it is
// worked out from the corners.
void ScanLine::AddResult(const std::shared_ptr<DecodedResult>& result) {
    if (!observer_) return;
    if (!result) ThrowArgumentNull("result");
    SetResultCorners(*result);
    observer_->Add(result, this);
    SetResultAngle(*result);
    results_.push_back(result);
}

void ScanLine::SetResultCorners(DecodedResult& result) {
    if (!runs_ || runs_->empty()) return;
    const std::vector<int32_t>& runs = *runs_;
    const int64_t n = static_cast<int64_t>(runs.size());
    const int64_t first = result.FirstElement, last = result.LastElement;
    int64_t before = 0, span = 0;
    // With runs {10, 2, 3, 4}, elements 1 to 2 and no offset, before is 10 and span is 5, so the
    // result covers positions 10 to 14. A negative first element counts from the start of the
    // line.
    for (int64_t i = 0; i < std::min(first, n); ++i) before += runs[static_cast<size_t>(i)];
    for (int64_t i = std::max<int64_t>(first, 0); i <= last && i < n; ++i) span += runs[static_cast<size_t>(i)];
    const int64_t s = runsOffset_ + before;
    const Point start = WalkerPosition(s), end = WalkerPosition(s + span - 1);
    // A line has no height, so the four corners fold onto its two end points.
    result.GetPoints() = {start, end, end, start};
}

Point ScanLine::WalkerPosition(int64_t index) const {
    const int64_t count = walker_.Count();
    index = std::clamp<int64_t>(index, 0, count - 1);
    const int64_t sx = x2_ > x1_ ? 1 : (x2_ < x1_ ? -1 : 0), sy = y2_ > y1_ ? 1 : (y2_ < y1_ ? -1 : 0);
    if (IsHorizontal() || IsVertical()) {
        return {static_cast<int32_t>(x1_ + sx * index), static_cast<int32_t>(y1_ + sy * index)};
    }
    LineWalker walk(x1_, y1_, x2_, y2_);
    // One step more than the index, because the first MoveNext lands on the start point. The cost
    // grows with the index, which is why straight lines are computed directly above.
    for (int64_t i = 0; i <= index; ++i) walk.MoveNext();
    return walk.Current();
}

void ScanLine::SetResultAngle(DecodedResult& result) const {
    // Patch codes keep whatever angle they already carry.
    if (result.ReadType == static_cast<uint64_t>(ToBits(BarCodeReadType::PatchCode))) return;
    const std::vector<Point>& corners = result.Points();
    if (corners.size() != 4) {
        result.SetAngle(0);
        return;
    }
    // A located line knows the direction of its values; its corners are
    // those of its region, whose order says nothing about that direction.
    if (typeid(*this) == typeid(LocatedScanLine)) {
        result.SetAngle(static_cast<const LocatedScanLine*>(this)->ReadingAngle());
        return;
    }
    result.SetAngle(ComputeAngle(corners, false));
}

float ScanLine::ComputeAngle(const std::vector<Point>& c, bool reversed) {
    if (c.size() != 4) return 0;
    try {
        // |a - b| over the integer mean of a and b at most 0.05.
        auto near = [](int64_t a, int64_t b) {
            // The tolerance is relative to the coordinate, not to the box: 100 and 104 are near (4
            // / 102), 10 and 11 are not (1 / 10). A mean of 0 counts as not near, which also
            // avoids dividing by it.
            const int64_t mean = (a + b) / 2;
            if (mean == 0) return false;
            return static_cast<double>(Abs64(a - b)) / static_cast<double>(mean) <= 0.05;
        };
        if (near(c[0].Y, c[1].Y) && near(c[2].Y, c[3].Y) && near(c[0].X, c[3].X) && near(c[1].X, c[2].X)) {
            // For an upright box the longer side decides: wider than high reads at 0 or 180,
            // otherwise at 90 or 270.
            if (Abs64(int64_t{c[0].Y} - c[3].Y) < Abs64(int64_t{c[0].X} - c[1].X)) return reversed ? 180.0f : 0.0f;
            return reversed ? 270.0f : 90.0f;
        }
        const std::vector<Point> q = OrderCorners(c, reversed);
        int64_t minX = q[0].X, maxX = minX, minY = q[0].Y, maxY = minY;
        for (const Point& p : q) {
            minX = std::min<int64_t>(minX, p.X);
            maxX = std::max<int64_t>(maxX, p.X);
            minY = std::min<int64_t>(minY, p.Y);
            maxY = std::max<int64_t>(maxY, p.Y);
        }
        // A box at most 5 pixels wide or high is too thin for its corners to give a direction.
        if (maxX - minX <= 5 || maxY - minY <= 5) return 0;
        const double dx = static_cast<double>(int64_t{q[0].X} - q[3].X);
        const double dy = static_cast<double>(int64_t{q[0].Y} - q[3].Y);
        const double w = std::sqrt(dx * dx + dy * dy);
        // Law of cosines for the angle t between the side q[0]-q[3] and the horizontal. With dx 30
        // and dy 40, w is 50 and the cosine is -1800 / -3000 = 0.6, so t is about 53.13. A
        // vertical side makes the divisor 0 and gives angle 0.
        const double divisor = -2 * std::fabs(dx) * w;
        if (divisor == 0) return 0;
        const double cosine = (dy * dy - dx * dx - w * w) / divisor;
        if (!std::isfinite(cosine)) return 0;
        const double t = std::acos(cosine) * 180 / std::numbers::pi;
        if (!std::isfinite(t)) return 0;
        double angle;
        // t lies between 0 and 90, so the relative place of q[0] and q[3] picks the quadrant. With
        // q[0] at (30, 0) and q[3] at (0, 40), the angle is 90 - 53.13 = 36.87, growing clockwise
        // as Y points down.
        if (q[3].Y < q[0].Y) angle = q[0].X < q[3].X ? 270 - t : t + 90;
        else angle = q[0].X < q[3].X ? t + 270 : 90 - t;
        return static_cast<float>(angle);
    } catch (...) {
        return 0;
    }
}

std::vector<Point> ScanLine::OrderCorners(const std::vector<Point>& c, bool reversed) {
    if (c.size() != 4) return c;
    // d becomes the topmost corner and e the lowest, the first one winning a tie; they coincide
    // only when all four corners share one Y.
    size_t d = 0, e = 0;
    for (size_t i = 1; i < 4; ++i) {
        if (c[i].Y < c[d].Y) d = i;
        if (c[i].Y > c[e].Y) e = i;
    }
    if (d == e) return c;
    const int64_t xd = c[d].X, xe = c[e].X;
    std::optional<size_t> f, g;
    for (size_t i = 0; i < 4; ++i) {
        if (i == d || i == e) continue;
        const int64_t x = c[i].X;
        // Of the other two corners, f is the left one and g the right one, with 5 pixels of slack.
        // If either is not found, the corners go back in their given order.
        if (x <= xd + 5 && x <= xe) f = i;
        if (x >= xd && x + 5 >= xe) g = i;
    }
    if (!f || !g) return c;
    auto distance = [&](size_t a, size_t b) {
        const double ddx = static_cast<double>(Abs64(int64_t{c[a].X} - c[b].X));
        const double ddy = static_cast<double>(Abs64(int64_t{c[a].Y} - c[b].Y));
        return std::sqrt(ddx * ddx + ddy * ddy);
    };
    // The longer side from the top corner is taken as the reading direction. For d (30, 0), g
    // (110, 60), e (80, 100), f (0, 40), d-f is 50 and d-g is 100, giving {d, g, e, f}. The
    // reversed order turns the resulting angle by 180 degrees.
    if (distance(d, *f) < distance(d, *g)) {
        if (reversed) return {c[*f], c[e], c[*g], c[d]};
        return {c[d], c[*g], c[e], c[*f]};
    }
    if (reversed) return {c[*g], c[e], c[*f], c[d]};
    return {c[*f], c[d], c[*g], c[e]};
}

// A masked sample never changes the colour; it lengthens the current run. The samples 200, 50, 200
// with the middle one masked give a single run of 3. The first sample sets the starting colour
// even if masked.
template <class Masked>
std::vector<int32_t> ScanLine::ArrayRuns(const std::vector<uint8_t>& samples, int32_t threshold, Masked masked) {
    std::vector<int32_t> runs{0};
    bool dark = samples.empty() || samples[0] < threshold;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (!masked(i)) {
            const bool d = samples[i] < threshold;
            if (d != dark) {
                runs.push_back(0);
                dark = d;
            }
        }
        ++runs.back();
    }
    return runs;
}

// ---- SampledScanLine ------------------------------------------------------------

const LineSamples& SampledScanLine::GetSamples() {
    if (samples_) return *samples_;
    // Even level and upright lines are walked into an array here, because GetRunLengths reads
    // Array() from the line's first point on.
    samples_ = LineSamples::FromArray(WalkValues());
    return *samples_;
}

const std::vector<int32_t>& SampledScanLine::GetRunLengths(int32_t threshold) {
    if (runs_ && runsThreshold_ == threshold) return *runs_;
    StoreRuns(ArrayRuns(GetSamples().Array(), threshold, [](size_t) { return false; }), threshold);
    return *runs_;
}

// ---- MaskedScanLine -------------------------------------------------------------

MaskedScanLine::MaskedScanLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScanContext& context,
                               std::shared_ptr<const std::vector<bool>> mask, int32_t maskWidth, bool useMask,
                               bool keepPositions, std::shared_ptr<ResultCollector> observer,
                               ScanSourceSet* sampleSink)
    : SampledScanLine(x1, y1, x2, y2, context, std::move(observer), sampleSink), UseMask(useMask), mask_(std::move(mask)) {
    // For this kind of line Index is the mask's row width, the stride IsMasked uses: at width 100,
    // point (5, 2) is bit 205. Changing Index later would move every mask lookup.
    Index = maskWidth;
    if (keepPositions) positions_.emplace();
}

bool MaskedScanLine::IsMasked(Point p) const {
    if (!mask_) return false;
    const int64_t bit = int64_t{p.X} + int64_t{p.Y} * Index;
    return bit >= 0 && static_cast<uint64_t>(bit) < mask_->size() && (*mask_)[static_cast<size_t>(bit)];
}

const LineSamples& MaskedScanLine::GetSamples() {
    if (samples_) return *samples_;
    const GrayImage& image = Image();
    std::vector<uint8_t> values;
    values.reserve(static_cast<size_t>(walker_.Count()));
    // The walker is a shared member, so it is reset before use. Each position is stored along with
    // its value, which keeps both lists on the same index.
    walker_.Reset();
    while (walker_.MoveNext()) {
        values.push_back(GrayPixelAccess::GetValueAtPoint(image, walker_.Current()));
        if (positions_) positions_->push_back(walker_.Current());
    }
    samples_ = LineSamples::FromArray(std::move(values));
    return *samples_;
}

const std::vector<int32_t>& MaskedScanLine::GetRunLengths(int32_t threshold) {
    // The runs are kept whatever the threshold: the first call's threshold decides them, and later
    // calls get the same list.
    if (runs_) return *runs_;
    const std::vector<uint8_t>& samples = GetSamples().Array();
    std::vector<bool> masked(samples.size(), false);
    if (UseMask && mask_) {
        // A second walker over the same end points pairs sample i with its picture point.
        LineWalker walk(x1_, y1_, x2_, y2_);
        for (size_t i = 0; i < samples.size() && walk.MoveNext(); ++i) masked[i] = IsMasked(walk.Current());
    }
    StoreRuns(ArrayRuns(samples, threshold, [&](size_t i) { return static_cast<bool>(masked[i]); }), threshold);
    return *runs_;
}

// ---- LocatedScanLine ------------------------------------------------------------

const std::vector<int32_t>& LocatedScanLine::GetRunLengths(int32_t) {
    // The threshold is ignored, since BuildRuns receives pixels already reduced to runs; before
    // runs are stored, callers get this lasting empty list.
    static const std::vector<int32_t> none;
    return runs_ ? *runs_ : none;
}

void LocatedScanLine::Placement(float& height, Point& origin) const {
    // Puts the height and origin into the memo's stamp, so that moving the line to another place
    // drops decodes kept for the old one.
    height = Height;
    origin = Origin;
}

void LocatedScanLine::SetResultCorners(DecodedResult& result) {
    result.GetPoints() = {TopLeft, TopRight, BottomRight, BottomLeft};
}

float LocatedScanLine::ReadingAngle() const {
    const double dx = static_cast<double>(int64_t{x2_} - x1_), dy = static_cast<double>(int64_t{y2_} - y1_);
    if (dx == 0 && dy == 0) return 0;
    double degrees = std::atan2(dy, dx) * 180 / std::numbers::pi;
    if (Reversed) degrees += 180;
    // Adding 360 first keeps fmod's argument from going negative: -90 becomes 270. A value just
    // below 360 can still round up to 360 as a float, hence the last test.
    degrees = std::fmod(degrees + 360, 360);
    const auto angle = static_cast<float>(degrees);
    return angle >= 360.0f ? 0.0f : angle;
}

std::vector<int32_t> LocatedScanLine::BuildRuns(std::span<const uint8_t> pixels) {
    const size_t n = pixels.size();
    std::vector<int32_t> runs;
    size_t a = 0;
    bool changed = false, padded = false;
    for (size_t i = 1; i < n; ++i) {
        // Runs break wherever neighbouring values differ, so the pixels are expected to hold just
        // two values.
        if (pixels[i] == pixels[i - 1]) continue;
        if (!changed) {
            changed = true;
            // A row starting dark gets a made-up light run in front, so that dark runs stand at
            // odd indexes. Its length is set once the other runs are known.
            if (pixels[0] < 127) {
                runs.push_back(1);
                padded = true;
            }
            // The pixel values before run 1: none when run 0 is made up, otherwise the true length
            // of run 0. RunEdges relies on this.
            leadValues_ = padded ? 0 : static_cast<int32_t>(i);
        }
        runs.push_back(static_cast<int32_t>(i - a));
        a = i;
    }
    runs.push_back(static_cast<int32_t>(n - a));
    const size_t count = runs.size();
    auto largest = [&](size_t from, size_t to) {
        int32_t m = runs[from];
        for (size_t i = from + 1; i <= to; ++i) m = std::max(m, runs[i]);
        return m;
    };
    // Five times the largest of up to four following runs: 3, 2, 4, 2 give a front margin of 20.
    if (padded) runs[0] = WrappingMul(5, largest(1, std::min<size_t>(count - 1, 4)));
    if (count % 2 == 0) runs[count - 1] = WrappingMul(5, largest(count - std::min<size_t>(count, 5), count - 2));
    if (!changed) leadValues_ = static_cast<int32_t>(n);
    StoreRuns(runs, Unset);
    return runs;
}

std::vector<PointF> LocatedScanLine::RunEdges() const {
    std::vector<PointF> edges;
    if ((ValueStep.X == 0 && ValueStep.Y == 0) || !runs_ || runs_->empty()) return edges;
    edges.reserve(runs_->size() + 1);
    double values = 0;
    for (size_t i = 0; i <= runs_->size(); ++i) {
        // Run 0 may be a made-up margin, so the second edge comes from leadValues_ instead. Runs
        // {20, 3, 2} with no lead values put the edges at values 0, 0, 3 and 5.
        if (i == 1) values = leadValues_;
        else if (i > 1) values += (*runs_)[i - 1];
        edges.push_back({static_cast<float>(ValueOrigin.X + values * ValueStep.X),
                         static_cast<float>(ValueOrigin.Y + values * ValueStep.Y)});
    }
    return edges;
}

// ---- IndexedScanLine ------------------------------------------------------------

IndexedScanLine::IndexedScanLine(const ScanLine& line, int32_t index, int32_t counter1, int32_t counter2)
    : ScanLine(line.GetStart().X, line.GetStart().Y, line.GetEnd().X, line.GetEnd().Y, line.Context()),
      Counter1(counter1),
      Counter2(counter2) {
    Index = index;
}

bool IndexedScanLine::RunsDiffer(ScanLine& other) {
    // Copies, so that reading the other line's runs cannot disturb this list, even if both are the
    // same line.
    const std::vector<int32_t> mine = GetRunLengths(GetThreshold());
    const std::vector<int32_t> theirs = other.GetRunLengths(other.GetThreshold());
    // The comparison also changes this line: Index is cleared and Counter1 takes the run count,
    // even when the result is false.
    Index = 0;
    Counter1 = static_cast<int32_t>(mine.size());
    if (mine.empty()) return false;

    int64_t total = 0, sum = 0, end = 0, otherEnd = 0;
    size_t j = 0;
    // Each own run is paired with the closest in length of the other line's runs that end around
    // it; j only moves forward, so no run is used twice.
    for (int32_t e : mine) {
        end += e;
        sum += e;
        bool have = false;
        int64_t closest = 0;
        auto consider = [&](int64_t w) {
            if (!have || Abs64(w - e) < Abs64(closest - e)) {
                closest = w;
                have = true;
            }
        };
        while (j < theirs.size()) {
            const int64_t w = theirs[j], runStart = otherEnd, runEnd = otherEnd + w;
            if (runEnd < end) {
                consider(w);
                otherEnd = runEnd;
                ++j;
                continue;
            }
            // A run reaching past the end of the own run belongs to it only if the part beyond is
            // shorter than the part before; otherwise it waits for the next own run.
            if (runEnd - end < end - runStart) {
                consider(w);
                otherEnd = runEnd;
                ++j;
            }
            break;
        }
        // An own run with no partner counts as a difference of its full length.
        total += have ? Abs64(closest - e) : e;
    }
    if (sum == 0) return total > 0;
    const double count = static_cast<double>(mine.size());
    // The count cancels out, leaving the summed difference over this line's own length. Runs {10,
    // 10} against {10, 13} give 3 / 20 = 0.15 and differ; against {10, 12} they give 0.1 and do
    // not.
    return (static_cast<double>(total) / count) / (static_cast<double>(sum) / count) > 0.14;
}

}  // namespace zelkar::recognition
