#pragma once
// Finds the places in a picture where linear symbols may lie, at any angle,
// and turns each into located scan lines: binarised element values along a
// line across the bars, trimmed to their dark extent and padded with light
// quiet zones. While it samples, it runs the scan's readers on many lines;
// what they find decides which later lines are kept.
#include <cstdint>
#include <memory>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/location/band_line_sampler.hpp"
#include "recognition/linear/location/tile_groups.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

class ScanSourceSet;
class ReaderHost;

using LocatorOutput = std::vector<std::shared_ptr<LocatedScanLine>>;

// Crop-to-picture mapping: origin and scale factors (ties to even).
struct CropMapping {
    Point Origin{};
    double Sx = 1, Sy = 1;
    Point MapPoint(Point p) const;
    int32_t MidX(int32_t a, int32_t b) const;
    int32_t MidY(int32_t a, int32_t b) const;
    Rectangle MapRectangle(const Rectangle& r) const;
};

class LinearSymbolLocator {
public:
    LinearSymbolLocator(ScanSourceSet& set, ReaderHost* host);

    // Locates lines in the context's gray image and adds one scan source
    // per line, in output order.
    static void Run(ScanSourceSet& set, ReaderHost* host);
    LocatorOutput Locate(const GrayImage& picture);
    // The lines of the candidates, in the order of Locate (the lines of the
    // last candidate first).
    LocatorOutput LocateCandidates(const GrayImage& picture, const std::vector<LinearCandidateRegion>& candidates);

    LocatorOutput LocateByEdges(const GrayImage& picture, const CropMapping& map);
    LocatorOutput LinesFromBarRegions(const GrayImage& binary, const GrayImage& gray, const CropMapping& map);
    LocatorOutput LinesFromBlocks(const GrayImage& crop, const LinearCandidateRegion& candidate);
    LocatorOutput LinesAcrossRegion(const GrayImage& picture, const LinearCandidateRegion& candidate);

    std::shared_ptr<LocatedScanLine> MakeBandLine(std::span<const int32_t> values, QuietZone zone, const Rectangle& band,
                                                  bool horizontal, const CropMapping& map, bool reversed);
    std::shared_ptr<LocatedScanLine> MakeRegionLine(std::span<const int32_t> values, QuietZone zone,
                                                    const GrayImageRegion& region, const CropMapping& map,
                                                    bool reversed);
    bool RepeatsKnownResult(const ScanLine& line) const;
    // Whether the line read a symbol: an add-on alone does not count.
    static bool ReadsSymbol(const ScanLine& line);
    // Puts `front` before `back`.
    static void AppendOutput(LocatorOutput& back, LocatorOutput front);

    int32_t FamilyCounter() const { return family_; }
    // Resolutions of the source picture (0 when unknown).
    float HorizontalResolution = 0, VerticalResolution = 0;

private:
    void Decode(ScanLine& line);
    // The lines of one crop of a bar region (three binarisations) with the
    // region's quiet zones; returns the gray crop as sampled: the crop, or
    // `stretched` where its modules are fine.
    const GrayImageRegion& LinesFromRegionCrop(const GrayImageRegion& crop, QuietZone zone, const CropMapping& map,
                                               SeenLineSet& seen, LocatorOutput& out, GrayImageRegion& stretched);
    // The quiet zones a region's lines get (measured beside the crop).
    static QuietZone MeasureZone(const GrayImageRegion& crop, const GrayImage& binary);
    void LinesFromRegionRows(const GrayImageRegion& picture, QuietZone zone, const CropMapping& map,
                             SeenLineSet& seen, LocatorOutput& out);
    // Rows of the gray region thresholded at their profile's slope peaks, then
    // sharpened rows thresholded at their Otsu level, for a
    // region none of whose binarised rows read.
    void LinesFromEdgeRows(const GrayImageRegion& picture, QuietZone zone, const CropMapping& map,
                           SeenLineSet& seen, LocatorOutput& out);
    // Whether a line kept in found_ from `from` on read a symbol.
    bool FoundSymbolSince(size_t from) const;
    // One line of a region's values: decoded at once, then handed on.
    void AddRegionLine(std::span<const int32_t> values, QuietZone zone, const GrayImageRegion& picture,
                       const CropMapping& map, bool reversed, LocatorOutput& out);

    ScanSourceSet& set_;
    ReaderHost* host_;
    int32_t family_ = 1;
    int32_t edgeSweeps_ = 0;  // candidates whose sweep was also read at slope peaks
    bool decoded_ = false;  // some line handed to the readers got a result
    std::vector<std::shared_ptr<LocatedScanLine>> found_;
};

}  // namespace zelkar::recognition
