/*
 * Covers the whole picture with rows and columns, each laid twice in opposite directions, and
 * marks results with the angle of the line that found them. The second line of a pair points to
 * the first as its twin and borrows its threshold and its runs in reverse, which saves building
 * the runs again from the same pixels. That works once the first line has been read; until then
 * the second falls back to the ScanLine methods.
 */
#include "recognition/linear/grid_line_source.hpp"

#include <algorithm>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/pipeline/read_stage.hpp"
#include "recognition/linear/scan_sources.hpp"

namespace zelkar::recognition {

// The angle is set after the base call; lines without an observer and patch codes get none.
void GridScanLine::AddResult(const std::shared_ptr<DecodedResult>& result) {
    ScanLine::AddResult(result);
    if (Observer() && result && result->ReadType != static_cast<uint64_t>(ToBits(BarCodeReadType::PatchCode)))
        result->SetAngle(angle_);
}

// Reversed runs describe this line only if both cover the same pixels: ends swapped, straight
// along a row or column, and the very same context object.
bool GridScanLine::RunsTheTwinWay() const {
    return twin_ && twin_->GetStart() == GetEnd() && twin_->GetEnd() == GetStart() &&
           (IsHorizontal() || IsVertical()) && &twin_->Context() == &Context();
}

// Takes only what the twin has already computed and never makes it compute; a threshold already
// set on this line stays.
int32_t GridScanLine::GetThreshold() {
    // Both lines view the whole row or column, whatever their direction.
    if (effectiveThreshold_ == Unset && computedThreshold_ == Unset && RunsTheTwinWay() &&
        twin_->computedThreshold_ != Unset)
        computedThreshold_ = twin_->computedThreshold_;
    return ScanLine::GetThreshold();
}

const std::vector<int32_t>& GridScanLine::GetRunLengths(int32_t threshold) {
    if (runs_ && runsThreshold_ == threshold) return *runs_;
    // The twin's runs of the whole line (none skipped outside the picture).
    if (!RunsTheTwinWay() || !twin_->runs_ || twin_->runsThreshold_ != threshold || twin_->runsOffset_ != 0)
        return ScanLine::GetRunLengths(threshold);
    const LineSamples& samples = GetSamples();
    const int64_t length = samples.Length();
    // The positions along the view, as ScanLine::GetRunLengths takes them.
    const bool vertical = IsVertical();
    // The ends are sorted because a backward line starts at the higher one: from 639 to 0 gives lo
    // 0 and hi 639.
    const int64_t lo = std::min(vertical ? y1_ : x1_, vertical ? y2_ : x2_);
    const int64_t hi = std::max(vertical ? y1_ : x1_, vertical ? y2_ : x2_);
    if (lo < 0 || hi >= length) return ScanLine::GetRunLengths(threshold);
    // The first runs built feed the sink every value walked, as the walk would.
    if (runsThreshold_ == Unset && sink_ != nullptr) {
        // Done for the first runs alone, so that runs at a second threshold do not feed the same
        // samples to the sink again.
        if (const auto direct = samples.Direct()) {
            for (int64_t i = lo; i <= hi; ++i) sink_->AddSample(direct->Data[i * direct->Step]);
        } else {
            for (int64_t i = lo; i <= hi; ++i) sink_->AddSample(samples.At(static_cast<int32_t>(i)));
        }
    }
    // Twin runs 12,3,5 are stored as 5,3,12.
    StoreRuns(std::vector<int32_t>(twin_->runs_->rbegin(), twin_->runs_->rend()), threshold);
    return *runs_;
}

std::vector<int32_t> GridLineSource::Positions(int32_t extent) {
    std::vector<int32_t> positions;
    if (extent <= 0) return positions;
    // Rounded up to keep within the limit: an extent of 1000 gives step 11 and 91 lines, at 500,
    // 489, 511 and so on; an extent of 5 gives 2,1,3,0,4.
    const int32_t step = std::max(1, (extent + kLinesPerSide - 1) / kLinesPerSide);
    const int32_t middle = extent / 2;
    positions.push_back(middle);
    for (int64_t d = step; middle - d >= 0 || middle + d < extent; d += step) {
        if (middle - d >= 0) positions.push_back(static_cast<int32_t>(middle - d));
        if (middle + d < extent) positions.push_back(static_cast<int32_t>(middle + d));
    }
    return positions;
}

void GridLineSource::Fill(ScanSourceSet& set) {
    ScanContext& context = set.Context();
    if (!context.Gray) return;
    const int32_t w = context.Gray->Width, h = context.Gray->Height;
    if (w <= 0 || h <= 0) return;
    std::vector<std::shared_ptr<ScanLine>> rows, columns;
    // Each line read backwards takes the threshold and runs of the line
    // before it over the same pixels.
    for (int32_t y : Positions(h)) {
        auto forward = std::make_shared<GridScanLine>(0, y, w - 1, y, context, set.NewCollector(), &set, 0.0f);
        auto backward = std::make_shared<GridScanLine>(w - 1, y, 0, y, context, set.NewCollector(), &set, 180.0f);
        // The twin is a bare pointer and must be taken before forward is moved from, which leaves
        // it null. Both lines go into the same list, the forward one first.
        backward->SetTwin(forward.get());
        rows.push_back(std::move(forward));
        rows.push_back(std::move(backward));
    }
    for (int32_t x : Positions(w)) {
        auto forward = std::make_shared<GridScanLine>(x, 0, x, h - 1, context, set.NewCollector(), &set, 90.0f);
        auto backward = std::make_shared<GridScanLine>(x, h - 1, x, 0, context, set.NewCollector(), &set, 270.0f);
        backward->SetTwin(forward.get());
        columns.push_back(std::move(forward));
        columns.push_back(std::move(backward));
    }
    set.Sources().push_back(std::make_shared<ScanSource>(Point{0, 0}, Size{w, h}, std::move(rows)));
    set.Sources().push_back(std::make_shared<ScanSource>(Point{0, 0}, Size{w, h}, std::move(columns)));
}

}  // namespace zelkar::recognition
