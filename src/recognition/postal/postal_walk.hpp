#pragma once
// The steps of the postal reader, shared by its files: the walk across a
// symbol (runs of dark and light pixels with their first pixels), the bar
// measures, height levels and bar letters of the four-state symbologies,
// the result rectangles and the symbology decoders the walk dispatches to.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition::postal {

// The direction of the scan lines and of the walk: 0 rows left to right,
// 1 columns top to bottom, 2 rows right to left, 3 columns bottom to top.
enum class Orientation : uint8_t { East = 0, South = 1, West = 2, North = 3 };

// Degrees of the direction a pass reads in, clockwise from left to right.
float AngleOf(Orientation orientation);

// One walk across a symbol. Run 0 is the run of the start pixel (the first
// pixel of a bar); Starts[k] is the first pixel of run k, Lasts[k] its last.
struct Walk {
    ScanContext* Context = nullptr;
    Orientation Direction = Orientation::East;
    int32_t Threshold = 20;
    int32_t CheckMode = 0;  // 2: check characters are not validated
    std::vector<int32_t> Runs;
    std::vector<Point> Starts;
    std::vector<Point> Lasts;
    int32_t End = 0;  // the light run that closes the symbol (odd)

    const GrayImage& Image() const { return *Context->Gray; }
    int32_t RunCount() const { return static_cast<int32_t>(Runs.size()); }
    // The symbol's bars: the even runs before End.
    int32_t BarCount() const { return (End + 1) / 2; }
    // The end of the bar through p with the direction's tracer: step -1 up
    // (rows) or left (columns), +1 down or right.
    Point Trace(Point p, int32_t step) const;
    // rnd() of the distance between the two ends of the bar through p.
    int32_t BarLength(Point p) const;
};

// x + 0.5 truncated toward zero, saturated.
int32_t Rnd(double x);

// ---- Bar runs (postal_bar_runs.cpp) --------------------------------------------------

// How many runs s, s + 2, ... in a row have similar widths; 0 when fewer
// than `need` such runs fit in the list from s.
int32_t CountSimilarBars(std::span<const int32_t> runs, size_t s, int32_t need);
// Whether some `need` runs s, s + 2, ... each lie within half the smaller
// of two neighbours two runs apart: else CountSimilarBars gives less than
// `need` at every run, of the list and of the list reversed.
bool MayHoldSimilarBars(std::span<const int32_t> runs, int32_t need);
// The light run that ends the symbol: the first whose width leaves the
// running mean of the gaps before it.
int32_t FindSymbolEnd(std::span<const int32_t> runs);

// ---- Scanning (postal_scan.cpp) ------------------------------------------------------

// 0..100: how evenly the run starts step along the walk.
float PitchQuality(std::span<const Point> starts);
// The walk from p (the first pixel of a bar) to e, or none when p is light.
// With toSymbolEnd, the walk stops as soon as its runs fix FindSymbolEnd's
// result (each run up to that end whole, two runs after it, the last cut):
// the same end, runs, starts and lasts up to two runs past it.
std::optional<Walk> WalkBetween(ScanContext& context, Orientation direction, int32_t threshold, Point p, Point e,
                                bool toSymbolEnd = false);
// The far end of the walk from p across the bar through p; none when the
// bar gives no direction.
std::optional<Point> WalkEnd(const GrayImage& image, Orientation direction, int32_t threshold, Point p);

// ---- Bars (postal_bars.cpp) ------------------------------------------------------------

struct BarMeasures {
    std::vector<int32_t> Heights, Uppers, Lowers;
    std::vector<Point> Tops, Bottoms;  // traced from the bars' first pixels
};

// The symbol's bars measured at the points (one per run, indexed like the
// runs); the tops and bottoms come from the bars' first pixels.
BarMeasures MeasureBars(const Walk& walk, std::span<const Point> points);
// Tracker, middle and full height, or none when the heights do not form
// three levels.
std::optional<std::array<int32_t, 3>> ClusterHeights(std::span<const int32_t> heights);
// One letter per bar: F full, A ascender, D descender, T tracker.
std::u16string ClassifyBars(const BarMeasures& bars, const std::array<int32_t, 3>& levels);
// The letters with A and D exchanged, reversed when asked.
std::u16string TurnedLetters(std::u16string_view letters, bool reverse);
// The four-state rectangle from the first full bar; none without one.
std::optional<Rectangle> SymbolRectangle(const Walk& walk, std::u16string_view letters, const BarMeasures& bars);
// The two-height rectangle from the first bar to the far point.
Rectangle BarsRectangle(const Walk& walk, Point near, Point far);
// (x, y), (x + w, y), (x + w, y + h), (x, y + h).
void SetCorners(DecodedResult& result, const Rectangle& r);
// Bars, levels and letters of a four-state walk at the bars' first
// pixels; none unless the heights form three levels.
struct FourStateBars {
    BarMeasures Bars;
    std::u16string Letters;
};
std::optional<FourStateBars> ReadFourStateBars(const Walk& walk, std::span<const Point> points);

// ---- Decoders ------------------------------------------------------------------------------
// Each gives one result or none. A result read upside down (the symbol
// turned by 180 degrees against the walk) has UpsideDown set.

struct PostalReading {
    std::shared_ptr<DecodedResult> Result;
    bool UpsideDown = false;
};

std::optional<PostalReading> DecodePostnet(const Walk& walk);
std::optional<PostalReading> DecodePlanet(const Walk& walk);
std::optional<PostalReading> DecodeIntelligentMail(const Walk& walk);
std::optional<PostalReading> DecodeAustraliaPost(const Walk& walk);
std::optional<PostalReading> DecodeRm4scc(const Walk& walk);

}  // namespace zelkar::recognition::postal
