/*
 * Picks out the places in a picture that deserve a closer read. The rows from every angle are
 * pooled and grouped, and each group is searched for two rows that share a key but differ in row
 * address. A key packs the layout and the address step into one integer, so sorting brings
 * matching rows together. A group that passes gives one box about its rows' end points.
 */
#include "recognition/pdf417/micro_pdf417_line_windows.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "recognition/pdf417/micro_pdf417_line_groups.hpp"

namespace zelkar::recognition {

using MicroPdf417LineGroups::GroupRows;
using MicroPdf417LineReader::ColumnsOf;
using MicroPdf417LineReader::Wrap52;
using MicroPdf417LineScan::ScanBox;

std::vector<ScanBox> MicroPdf417LineWindows::Of(const std::vector<std::vector<MicroPdf417LineRow>>& rowsOf) {
    // The groups hold indices into this pooled list, so it must not change while they are in use.
    std::vector<MicroPdf417LineRow> first;
    for (const auto& rows : rowsOf) first.insert(first.end(), rows.begin(), rows.end());
    std::vector<ScanBox> windows;
    std::vector<std::pair<int32_t, int32_t>> keys;  // (key, left row address)
    for (const auto& g : GroupRows(first)) {
        if (g.size() < 3) continue;
        keys.clear();
        for (const size_t j : g) {
            const auto& r = first[j];
            // The factor 64 leaves room below it for a step among 52 addresses: two columns and a
            // wrapped step of 5 give 2 * 64 + 5 = 133. The centre keys below are negated to keep
            // the two kinds apart.
            if (const int32_t columns = ColumnsOf(r); columns >= 1)
                keys.emplace_back(columns * 64 + Wrap52(r.RightAddress - r.RowAddress), r.RowAddress);
            if (r.CentreAfter >= 0 && r.CentreAddress > 0)
                keys.emplace_back(-(r.CentreAfter * 64 + Wrap52(r.CentreAddress - r.RowAddress)), r.RowAddress);
        }
        // Sorted by key, then address: a key met at two addresses has them
        // apart in one stretch, the first and the last of it differ.
        std::sort(keys.begin(), keys.end());
        bool agree = false;
        for (size_t a = 0, b = 0; a < keys.size() && !agree; a = b) {
            while (b < keys.size() && keys[b].first == keys[a].first) ++b;
            agree = keys[b - 1].second != keys[a].second;
        }
        if (!agree) continue;
        // The box starts inside out, so the first point sets all four sides.
        ScanBox w{1e300, 1e300, -1e300, -1e300};
        float width = 0;
        for (const size_t j : g) {
            const auto& r = first[j];
            width = std::max(width, r.ModuleWidth);
            for (const PointF& q : {r.Start, r.End}) {
                w.left = std::min<double>(w.left, q.X);
                w.top = std::min<double>(w.top, q.Y);
                w.right = std::max<double>(w.right, q.X);
                w.bottom = std::max<double>(w.bottom, q.Y);
            }
        }
        // Modules 3 pixels wide give 40 * 3 + 8 = 128 pixels on each side. The box is not clipped
        // here and may reach past the picture.
        const double margin = 40.0 * width + 8;
        windows.push_back({w.left - margin, w.top - margin, w.right + margin, w.bottom + margin});
    }
    return windows;
}

}  // namespace zelkar::recognition
