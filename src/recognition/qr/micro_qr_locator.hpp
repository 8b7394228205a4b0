#pragma once
// Micro QR symbols from single finder patterns: each corner of the finder is
// tried as the symbol's corner, the timing modules that continue the finder
// along both sides give the size (4, 6, 8 or 10 modules beyond the finder:
// M1-M4), the sides are extended by that many modules and the parallelogram
// completed; a geometry counts only when the quiet zone outside the finder's
// two outer sides is light. The highest version wins.

#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/scan_run_analysis.hpp"
#include "recognition/qr/qr_finder_pattern.hpp"

namespace zelkar::recognition {

struct MicroQrCornerCandidate {
    PointF Near, Far, SideA, SideB;
};

struct MicroQrGeometry {
    QrFinderPatternPtr Finder;
    int32_t Version = -1;  // 1-4 for M1-M4
    int32_t Count = -1;    // modules beyond the finder along each side
    // The symbol's top-left, top-right, bottom-right and bottom-left corners.
    PointF FinderCorner, SideAEnd, FarCorner, SideBEnd;
};

struct MicroQrLocator {
    // May re-measure the finder's axis cuts.
    static std::optional<MicroQrGeometry> Locate(const QrFinderPatternPtr& finder, const GrayImage& image);

    // Quiet zones are tested on lines this many modules outside the symbol.
    static constexpr double kQuietZone = 1.5, kTightQuietZone = 0.75;

    static std::optional<MicroQrGeometry> TryLocate(const QrFinderPatternPtr& finder, const GrayImage& image,
                                                    double quietModules = kQuietZone);
    static void RemeasureFinder(QrFinderPattern& finder, const GrayImage& image);
    // The axis cuts are at least 78.75 degrees apart.
    static bool IsSquareFinder(const QrFinderPattern& finder);
    // The four points k modules out along both axes (k = 3: the corner module centres).
    static std::vector<PointF> FinderCornerPoints(const QrFinderPattern& finder, double k);
    // ArgumentException unless there are four points with exactly two side points.
    static MicroQrCornerCandidate OrderCorners(const std::vector<PointF>& points, PointF reference);
    static std::optional<MicroQrGeometry> BuildGeometry(const QrFinderPatternPtr& finder,
                                                        const std::vector<PointF>& points, PointF corner,
                                                        const GrayImage& image);
    static int32_t CountTimingModules(const QrFinderPattern& finder, const GrayImage& image, PointF nearPoint,
                                      PointF sidePoint);
    static int32_t CountTimingRuns(const PixelRunList& runs, double module, double tolerance);
    // The 1-based index of the side count (4, 6, 8, 10) nearest the value; -1 beyond the tolerance.
    static int32_t NearestSideIndex(double value, double tolerance);
    static bool VerifyQuietZones(const MicroQrGeometry& geometry, const GrayImage& image,
                                 double quietModules = kQuietZone);
    static double QuietZoneLightness(const MicroQrGeometry& geometry, PointF corner, PointF sideEnd, PointF otherEnd,
                                     PointF far, const GrayImage& image, int32_t threshold,
                                     double quietModules = kQuietZone);
    static int32_t SymbolThreshold(const MicroQrGeometry& geometry, const GrayImage& image);
    // The geometry with its corners where the symbol's four sides, fitted as
    // lines, cross; none when the symbol is turned more than 25 degrees from
    // the picture's axes or a side does not fit.
    static std::optional<MicroQrGeometry> FittedCorners(const MicroQrGeometry& geometry, const GrayImage& image);
    // The geometry with its sides extended (or shortened) to the side length
    // of a version, from the same finder corner.
    static MicroQrGeometry ResizedTo(const MicroQrGeometry& geometry, int32_t version);
    // The geometry of a symbol of the version again from the finder centre
    // and the last timing module of each side, found around where the
    // geometry puts them; none when either is missing.
    static std::optional<MicroQrGeometry> RealignFromTiming(const MicroQrGeometry& geometry, int32_t version,
                                                            const GrayImage& image);
};

}  // namespace zelkar::recognition
