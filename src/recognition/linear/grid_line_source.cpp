#include "recognition/linear/grid_line_source.hpp"

#include <algorithm>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/pipeline/read_stage.hpp"
#include "recognition/linear/scan_sources.hpp"

namespace zelkar::recognition {

void GridScanLine::AddResult(const std::shared_ptr<DecodedResult>& result) {
    ScanLine::AddResult(result);
    if (Observer() && result && result->ReadType != static_cast<uint64_t>(ToBits(BarCodeReadType::PatchCode)))
        result->SetAngle(angle_);
}

std::vector<int32_t> GridLineSource::Positions(int32_t extent) {
    std::vector<int32_t> positions;
    if (extent <= 0) return positions;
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
    for (int32_t y : Positions(h)) {
        rows.push_back(std::make_shared<GridScanLine>(0, y, w - 1, y, context, set.NewCollector(), &set, 0.0f));
        rows.push_back(std::make_shared<GridScanLine>(w - 1, y, 0, y, context, set.NewCollector(), &set, 180.0f));
    }
    for (int32_t x : Positions(w)) {
        columns.push_back(std::make_shared<GridScanLine>(x, 0, x, h - 1, context, set.NewCollector(), &set, 90.0f));
        columns.push_back(std::make_shared<GridScanLine>(x, h - 1, x, 0, context, set.NewCollector(), &set, 270.0f));
    }
    set.Sources().push_back(std::make_shared<ScanSource>(Point{0, 0}, Size{w, h}, std::move(rows)));
    set.Sources().push_back(std::make_shared<ScanSource>(Point{0, 0}, Size{w, h}, std::move(columns)));
}

}  // namespace zelkar::recognition
