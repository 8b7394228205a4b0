#include "recognition/pdf417/micro_pdf417_line_reader.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "recognition/pdf417/micro_pdf417_line_gate.hpp"
#include "recognition/pdf417/micro_pdf417_line_groups.hpp"
#include "recognition/pdf417/micro_pdf417_line_scan.hpp"

namespace zelkar::recognition {

using MicroPdf417LineGroups::EdgeDirections;
using MicroPdf417LineGroups::GroupRows;
using MicroPdf417LineGroups::RefinementDirection;
using MicroPdf417LineGroups::Repeats;
using MicroPdf417LineGroups::RowsOf;
using MicroPdf417LineScan::ScanAngle;
using MicroPdf417LineScan::ScanBox;

ResultLog MicroPdf417LineReader::Read(const GrayImage& image, const std::atomic<bool>* expired, LineLevels* levels) {
    ResultLog results;
    const auto stopped = [expired] { return expired && expired->load(std::memory_order_relaxed); };
    if (image.Width <= 1 || image.Height <= 1 ||
        image.Pixels.size() < static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height))
        return results;
    const ScanBox picture{0, 0, static_cast<double>(image.Width), static_cast<double>(image.Height)};
    const double spacing = std::max(2.0, std::min(image.Width, image.Height) / 80.0);
    std::vector<MicroPdf417LineRow> all;
    const MicroPdf417LineGate gate(image);
    MicroPdf417LineMatches matches;
    // Lines along the strongest edge directions (rows run across the bars)
    // and every 15 degrees over the whole picture, then fine angles about
    // the best angle of each group that read whole rows, inside its box.
    std::vector<double> angles;
    for (int32_t degrees = 0; degrees < 180; degrees += 15) angles.push_back(degrees);
    for (const double peak : EdgeDirections(image))
        for (const double d : {-3.0, -1.5, 0.0, 1.5, 3.0}) angles.push_back(peak + d);
    // An edge direction's angle can be one of the fixed ones exactly (a
    // peak at k + 0.5 gives k - 1 and k + 2): its lines are the same, so
    // its rows are those rows again, copied rather than read again.
    std::vector<std::pair<size_t, size_t>> scanned;  // rows of each angle in `all`
    for (size_t k = 0; k < angles.size(); ++k) {
        if (stopped()) return results;
        const auto same = std::find(angles.begin(), angles.begin() + static_cast<std::ptrdiff_t>(k), angles[k]);
        const size_t from = all.size();
        if (same != angles.begin() + static_cast<std::ptrdiff_t>(k)) {
            const auto [begin, end] = scanned[static_cast<size_t>(same - angles.begin())];
            all.reserve(all.size() + (end - begin));
            for (size_t r = begin; r < end; ++r) all.push_back(all[r]);
        } else {
            ScanAngle(image, gate, angles[k], picture, spacing, matches, all, levels);
        }
        scanned.emplace_back(from, all.size());
    }
    // Each group of rows is decoded; a group that fails but read whole rows
    // is read again at fine angles about its best angle, inside its box.
    for (const auto& indices : GroupRows(all)) {
        if (stopped()) return results;
        const std::vector<MicroPdf417LineRow> group = RowsOf(all, indices);
        if (auto result = DecodeGroup(group)) {
            if (!Repeats(results, *result)) results.push_back(std::move(result));
            continue;
        }
        const std::optional<int32_t> degrees = RefinementDirection(group);
        if (!degrees) continue;
        ScanBox box{1e300, 1e300, -1e300, -1e300};
        for (const auto& r : group) {
            if (ColumnsOf(r) < 1) continue;
            for (const PointF& q : {r.Start, r.End}) {
                box.left = std::min<double>(box.left, q.X);
                box.top = std::min<double>(box.top, q.Y);
                box.right = std::max<double>(box.right, q.X);
                box.bottom = std::max<double>(box.bottom, q.Y);
            }
        }
        const double margin = (box.right - box.left + box.bottom - box.top) / 4 + 8;
        box = {std::max(0.0, box.left - margin), std::max(0.0, box.top - margin),
               std::min<double>(image.Width, box.right + margin), std::min<double>(image.Height, box.bottom + margin)};
        std::vector<MicroPdf417LineRow> refined = group;
        for (const double fine : {-4.5, -3.0, -2.0, -1.0, 1.0, 2.0, 3.0, 4.5})
            ScanAngle(image, gate, (*degrees % 180) + fine, box, 1.5, matches, refined, levels);
        for (const auto& g : GroupRows(refined))
            if (auto result = DecodeGroup(RowsOf(refined, g)); result && !Repeats(results, *result))
                results.push_back(std::move(result));
    }
    return results;
}

}  // namespace zelkar::recognition
