#include "recognition/pdf417/micro_pdf417_line_reader.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "recognition/pdf417/micro_pdf417_line_gate.hpp"
#include "recognition/pdf417/micro_pdf417_line_groups.hpp"
#include "recognition/pdf417/micro_pdf417_line_scan.hpp"
#include "recognition/pdf417/micro_pdf417_line_windows.hpp"

namespace zelkar::recognition {

using MicroPdf417LineGroups::EdgeDirections;
using MicroPdf417LineGroups::GroupRows;
using MicroPdf417LineGroups::RefinementDirection;
using MicroPdf417LineGroups::Repeats;
using MicroPdf417LineGroups::RowsOf;
using MicroPdf417LineScan::ScanAngle;
using MicroPdf417LineScan::ScanBox;
using MicroPdf417LineReader::ColumnsOf;

namespace {

// Every third line of an angle is read first, the lines between only
// through windows about groups of those rows that look like a symbol's: a
// symbol the reader reads meets lines three spacings apart at several of
// its angles and gives such a group (every sample and case at 25 turns
// does), while texture seldom does, and its lines between go unread.
constexpr uint32_t kCoarse = 3;

}  // namespace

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
    // Coarse to fine: every third line of each angle first, then the lines
    // between only through the windows about the symbol-like groups of the
    // first lines' rows.
    std::vector<std::vector<MicroPdf417LineRow>> rowsOf(angles.size());
    std::vector<std::vector<uint32_t>> linesOf(angles.size());
    // An edge direction's angle can be one of the fixed ones exactly (a
    // peak at k + 0.5 gives k - 1 and k + 2): its lines are the same, so
    // its rows are those rows again, copied rather than read again.
    std::vector<size_t> sameAs(angles.size());
    for (size_t k = 0; k < angles.size(); ++k)
        sameAs[k] = static_cast<size_t>(
            std::find(angles.begin(), angles.begin() + static_cast<std::ptrdiff_t>(k), angles[k]) - angles.begin());
    for (size_t k = 0; k < angles.size(); ++k) {
        if (stopped()) return results;
        if (sameAs[k] == k)
            ScanAngle(image, gate, angles[k], picture, spacing, matches, rowsOf[k], levels, {kCoarse, false, {}},
                      &linesOf[k]);
    }
    const std::vector<ScanBox> windows = MicroPdf417LineWindows::Of(rowsOf);
    if (!windows.empty())
        for (size_t k = 0; k < angles.size(); ++k) {
            if (stopped()) return results;
            if (sameAs[k] == k)
                ScanAngle(image, gate, angles[k], picture, spacing, matches, rowsOf[k], levels,
                          {kCoarse, true, windows}, &linesOf[k]);
        }
    // The rows in the order of a reading of every line: by angle, then line
    // (without windows only the first lines were read, in that order).
    for (size_t k = 0; k < angles.size() && !windows.empty(); ++k) {
        if (sameAs[k] != k) continue;
        std::vector<size_t> order(rowsOf[k].size());
        for (size_t j = 0; j < order.size(); ++j) order[j] = j;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return linesOf[k][a] < linesOf[k][b]; });
        std::vector<MicroPdf417LineRow> sorted;
        sorted.reserve(order.size());
        for (const size_t j : order) sorted.push_back(std::move(rowsOf[k][j]));
        rowsOf[k] = std::move(sorted);
    }
    for (size_t k = 0; k < angles.size(); ++k) {
        const auto& rows = rowsOf[sameAs[k]];
        all.insert(all.end(), rows.begin(), rows.end());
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
