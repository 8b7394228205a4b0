#include "recognition/linear/code93_line_extension.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "recognition/linear/code93_readers.hpp"
#include "recognition/linear/reader_registry.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }

// Light modules the rows keep beyond an end that holds its start or stop.
constexpr double kMarginModules = 12;
// The rows lie this far apart across the line: a twelfth of the part's
// length within these bounds (pixels).
constexpr double kLeastRowGap = 2, kMostRowGap = 6;
// Samples a pixel along the rows, and the fewest gray levels between the
// darkest and lightest sample of the part.
constexpr double kSamplesPerPixel = 2;
constexpr double kLeastContrast = 32;

struct Frame {
    double ax = 0, ay = 0;  // the part's first edge
    double ux = 0, uy = 0;  // unit step along the values
    double length = 0;      // of the part, pixels
    double from = 0, to = 0;  // the rows' extent along the line from the first edge
};

// The extent of the ray a + t u inside the picture, intersected with [from, to].
bool ClipToPicture(Frame& f, int32_t width, int32_t height) {
    double lo = f.from, hi = f.to;
    const auto clip = [&](double a, double u, double size) {
        if (std::fabs(u) < 1e-9) return a >= 0 && a < size;
        double t0 = (0 - a) / u, t1 = (size - a) / u;
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        return true;
    };
    if (!clip(f.ax, f.ux, width) || !clip(f.ay, f.uy, height)) return false;
    f.from = lo;
    f.to = hi;
    return hi - lo > f.length;
}

// The corners of the original line with their extent along its major axis
// replaced by lo..hi; the origin moved with them.
void SpanCorners(const LocatedScanLine& from, bool horizontal, int32_t lo, int32_t hi, std::array<Point, 4>& corners,
                 Point& origin) {
    corners = {from.TopLeft, from.TopRight, from.BottomRight, from.BottomLeft};
    const auto along = [&](Point& p) -> int32_t& { return horizontal ? p.X : p.Y; };
    int32_t mn = along(corners[0]), mx = mn;
    for (Point& p : corners) {
        mn = std::min(mn, along(p));
        mx = std::max(mx, along(p));
    }
    const int64_t middle = (int64_t{mn} + mx) / 2;
    for (Point& p : corners) along(p) = along(p) <= middle ? lo : hi;
    origin = from.Origin;
    along(origin) = lo;
}

class Extender {
public:
    Extender(ScanSourceSet& set, const ReaderHost& host) : set_(set), settings_(host.Settings) {
        settings_.CollectCandidates = false;
        const uint64_t mask = set.Context().ReadTypes;
        standard_ = (mask & Flag(R::Code93Standard)) != 0;
        extended_ = (mask & Flag(R::Code93Extended)) != 0;
    }

    bool Wanted() const { return standard_ || extended_; }
    bool AnyReading() const {
        for (const R type : {R::Code93Standard, R::Code93Extended})
            if (const ResultLog* list = set_.Results()->Find(Flag(type)); list && !list->empty()) return true;
        return false;
    }

    // Samples three rows along the line's part beyond its open ends and reads them.
    void Extend(LocatedScanLine& line, const Code93LinePart& part) {
        const GrayImage& image = line.Image();
        const std::vector<PointF> edges = line.RunEdges();
        const double step = std::hypot(line.ValueStep.X, line.ValueStep.Y);
        if (edges.size() != line.CachedRuns()->size() + 1 || !(step > 0) || image.Width <= 0) return;
        Frame f;
        f.ux = line.ValueStep.X / step;
        f.uy = line.ValueStep.Y / step;
        const PointF a = edges[static_cast<size_t>(part.First)], b = edges[static_cast<size_t>(part.Last + 1)];
        f.ax = a.X;
        f.ay = a.Y;
        f.length = (b.X - a.X) * f.ux + (b.Y - a.Y) * f.uy;
        const double module = part.Module * step;
        if (!(f.length > 9 * module) || !(module > 0)) return;
        f.from = part.OpenBefore ? -Code93LineExtension::kReach * f.length : -kMarginModules * module;
        f.to = f.length + (part.OpenAfter ? Code93LineExtension::kReach * f.length : kMarginModules * module);
        if (!ClipToPicture(f, image.Width, image.Height)) return;

        const double gap = std::clamp(f.length / 12, kLeastRowGap, kMostRowGap);
        const auto count = static_cast<size_t>((f.to - f.from) * kSamplesPerPixel);
        const double dt = 1 / kSamplesPerPixel;
        std::vector<double> gray(count);
        std::vector<uint8_t> bytes(count);
        for (const double offset : {0.0, -gap, gap}) {
            const double ox = f.ax - f.uy * offset, oy = f.ay + f.ux * offset;
            double lo = 255, hi = 0;
            for (size_t i = 0; i < count; ++i) {
                const double t = f.from + (static_cast<double>(i) + 0.5) * dt;
                gray[i] = GrayPixelAccess::Bilinear(image, ox + t * f.ux, oy + t * f.uy);
                if (t >= 0 && t <= f.length) {
                    lo = std::min(lo, gray[i]);
                    hi = std::max(hi, gray[i]);
                }
            }
            if (hi - lo < kLeastContrast) continue;
            const double threshold = (lo + hi) / 2;
            for (size_t i = 0; i < count; ++i) bytes[i] = gray[i] < threshold ? 0 : 255;
            Read(line, f, ox, oy, bytes);
        }
    }

private:
    void Read(const LocatedScanLine& from, const Frame& f, double ox, double oy, const std::vector<uint8_t>& bytes) {
        const auto at = [&](double t) {
            return Point{static_cast<int32_t>(std::lround(ox + t * f.ux)),
                         static_cast<int32_t>(std::lround(oy + t * f.uy))};
        };
        const Point start = at(f.from), end = at(f.to);
        auto line =
            std::make_shared<LocatedScanLine>(start.X, start.Y, end.X, end.Y, set_.Context(), set_.NewCollector());
        lines_.push_back(line);
        line->BuildRuns(bytes);
        line->Index = from.Index;
        line->Height = from.Height;
        const double dt = 1 / kSamplesPerPixel;
        line->ValueStep = {static_cast<float>(f.ux * dt), static_cast<float>(f.uy * dt)};
        line->ValueOrigin = {static_cast<float>(ox + f.from * f.ux), static_cast<float>(oy + f.from * f.uy)};
        const bool horizontal = std::fabs(f.ux) >= std::fabs(f.uy);
        const auto along = [&](Point p) { return horizontal ? p.X : p.Y; };
        std::array<Point, 4> corners;
        SpanCorners(from, horizontal, std::min(along(start), along(end)), std::max(along(start), along(end)), corners,
                    line->Origin);
        line->TopLeft = corners[0];
        line->TopRight = corners[1];
        line->BottomRight = corners[2];
        line->BottomLeft = corners[3];
        // As in the readers' composite: a reader that fails ends its own
        // attempt on the row only.
        const std::pair<bool, LinearReaderEntry> readers[] = {{standard_, &Code93Reader::Read},
                                                              {extended_, &Code93ExtendedReader::Read}};
        for (const auto& [wanted, reader] : readers) {
            if (!wanted) continue;
            try {
                reader(*line, settings_);
            } catch (const std::exception&) {
            }
        }
        line->ReleaseMemo();
        // A reading's box spans its own elements, not the whole row.
        const std::vector<PointF> edges = line->RunEdges();
        const auto alongF = [&](PointF p) { return static_cast<double>(horizontal ? p.X : p.Y); };
        for (const auto& r : line->Results()) {
            if (r->FirstElement < 0 || static_cast<size_t>(r->LastElement) + 1 >= edges.size()) continue;
            const double p = alongF(edges[static_cast<size_t>(r->FirstElement)]);
            const double q = alongF(edges[static_cast<size_t>(r->LastElement) + 1]);
            SpanCorners(from, horizontal, static_cast<int32_t>(std::floor(std::min(p, q))),
                        static_cast<int32_t>(std::ceil(std::max(p, q))) - 1, corners, r->Origin);
            r->GetPoints().assign(corners.begin(), corners.end());
        }
    }

    ScanSourceSet& set_;
    LinearReaderSettings settings_;
    bool standard_ = false, extended_ = false;
    // The rows read, kept while the extension runs: the row log knows them by address.
    std::vector<std::shared_ptr<LocatedScanLine>> lines_;
};

}  // namespace

int32_t Code93LineExtension::Run(ScanSourceSet& set, ReaderHost& host) {
    Extender extender(set, host);
    if (!extender.Wanted() || extender.AnyReading()) return 0;
    int32_t extended = 0;
    std::map<int32_t, int32_t> perFamily;
    for (const auto& source : set.Sources()) {
        for (const auto& line : source->Lines()) {
            if (extended >= kMostLines || set.Context().Expired.load()) return extended;
            LocatedScanLine* located = line->AsLocated();
            if (!located || !located->CachedRuns() || perFamily[located->Index] >= kMostPerFamily) continue;
            const auto part = FindPart(*located->CachedRuns());
            if (!part) continue;
            ++perFamily[located->Index];
            ++extended;
            extender.Extend(*located, *part);
            if (extender.AnyReading()) return extended;
        }
    }
    return extended;
}

}  // namespace zelkar::recognition
