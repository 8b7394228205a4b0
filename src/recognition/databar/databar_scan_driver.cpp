#include "recognition/databar/databar_scan_driver.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <optional>
#include <utility>
#include <typeinfo>

#include "recognition/databar/databar_line_search.hpp"
#include "recognition/databar/databar_recent_samples.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::databar {

namespace {

bool OnEdge(Point p, const GrayImage& image) {
    return p.X <= 0 || p.Y <= 0 || p.X >= image.Width - 1 || p.Y >= image.Height - 1;
}

// A plain line (the grid lines of a picture the locator found nothing in):
// its runs are searched for rows in both directions, the result's elements
// counted on them; a row read backwards turns its corners and angle.
std::vector<DataBarReading> ScanPlainLine(ScanLine& line, const DataBarDecoder& decoder,
                                          const LinearReaderSettings& settings) {
    const int32_t threshold = line.GetThreshold();
    const std::vector<int32_t>& runs = line.GetRunLengths(threshold);
    if (runs.size() < 45) return {};
    const LineSamples& samples = line.GetSamples();
    const bool startsDark = samples.Length() > 0 && samples.At(0) < threshold;
    std::vector<int32_t> lightFirst;
    lightFirst.reserve(runs.size() + 2);
    if (startsDark) lightFirst.push_back(0);
    lightFirst.insert(lightFirst.end(), runs.begin(), runs.end());
    const bool startEdge = OnEdge(line.GetStart(), line.Image()), endEdge = OnEdge(line.GetEnd(), line.Image());
    for (const bool backwards : {false, true}) {
        std::vector<int32_t> ordered = lightFirst;
        if (backwards) {
            if (ordered.size() % 2 == 0) ordered.push_back(0);
            std::reverse(ordered.begin(), ordered.end());
        }
        const SampledRow row = DataBarLineSearch::RowOfRuns(std::move(ordered), backwards ? endEdge : startEdge,
                                                            backwards ? startEdge : endEdge);
        auto match = DataBarLineSearch::FindRow(row, decoder, settings);
        if (!match) continue;
        // Element indices on the line's own runs.
        DecodedResult& r = *match->Result;
        const auto shift = startsDark ? 1 : 0, top = static_cast<int32_t>(row.Runs.size()) - 1;
        const auto first = static_cast<int32_t>(match->FirstRun) + r.FirstElement;
        const auto last = static_cast<int32_t>(match->FirstRun) + r.LastElement;
        r.FirstElement = (backwards ? top - last : first) - shift;
        r.LastElement = (backwards ? top - first : last) - shift;
        return {{std::move(match->Result), std::nullopt, backwards}};
    }
    return {};
}

// Readings of one symbol on lines of different regions (the locator splits
// DataBar symbols at the finders' wide spaces; the second look reads the
// whole symbol from each part) lie along the same bars: a reading of the same
// text whose line runs within 5 degrees of this one, shares more than half of
// the shorter extent along it and lies less than a sixth of it across (16
// modules of an Omnidirectional symbol 33 high), is the same symbol, and its
// group is taken so that the two fold into one entry.
std::optional<int32_t> GroupOfSameSymbol(const ScanLine& line, DecodedResult& result) {
    if (!line.Observer()) return std::nullopt;
    const ResultLog* list = line.Observer()->Results()->Find(result.ReadType);
    if (!list) return std::nullopt;
    const auto& p = result.Points();
    const double dx = static_cast<double>(p[1].X) - p[0].X, dy = static_cast<double>(p[1].Y) - p[0].Y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0)) return std::nullopt;
    const double ux = dx / length, uy = dy / length;
    // Extent along the line and mean offset across it.
    auto measure = [&](const std::vector<Point>& q, double& lo, double& hi, double& across) {
        lo = hi = q[0].X * ux + q[0].Y * uy;
        across = 0;
        for (const Point& c : q) {
            const double t = c.X * ux + c.Y * uy;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
            across += (c.Y * ux - c.X * uy) / static_cast<double>(q.size());
        }
    };
    double lo = 0, hi = 0, across = 0;
    measure(p, lo, hi, across);
    const std::u16string text = result.GetText();
    for (const auto& entry : *list) {
        const auto& q = entry->Points();
        if (q.size() != 4 || entry->GetText() != text || entry->GroupNumber <= 0) continue;
        const double ex = static_cast<double>(q[1].X) - q[0].X, ey = static_cast<double>(q[1].Y) - q[0].Y;
        const double el = std::hypot(ex, ey);
        if (!(el > 0) || std::fabs(ux * ey - uy * ex) / el > std::sin(5 * std::acos(-1.0) / 180)) continue;
        double elo = 0, ehi = 0, eacross = 0;
        measure(q, elo, ehi, eacross);
        const double shorter = std::min(hi - lo, ehi - elo);
        if (shorter > 0 && (std::min(hi, ehi) - std::max(lo, elo)) * 2 > shorter &&
            std::fabs(across - eacross) * 6 < shorter)
            return entry->GroupNumber;
    }
    return std::nullopt;
}

}  // namespace

std::vector<DataBarReading> DataBarScanDriver::Scan(ScanLine& line, const DataBarDecoder& decoder,
                                                    const LinearReaderSettings& settings) {
    if (settings.CollectCandidates) return {};
    if (typeid(line) != typeid(LocatedScanLine)) return ScanPlainLine(line, decoder, settings);
    auto& located = static_cast<LocatedScanLine&>(line);
    const std::vector<int32_t>& runs = line.GetRunLengths(line.GetThreshold());
    std::vector<DataBarReading> readings;
    if (auto result = ScanRuns(runs, decoder, settings)) {
        readings.push_back({std::move(result), std::nullopt});
        return readings;
    }
    const auto span = DataBarLineSearch::SpanAcross(located, decoder.MaxModules());
    if (!span) return readings;
    // The readers of the line whose spans reach alike (the picture's edges,
    // say) share one sampling, and so do lines of the scan along one span.
    RecentSamples& recent = line.Context().Shared<RecentSamples>();
    const std::shared_ptr<const SampledLine> sampled = recent.Sample(located, *span);
    for (const int32_t threshold : sampled->Thresholds) {
        // A row of too few runs holds no symbol (FindRow finds none in it).
        if (recent.RunCount(sampled, threshold) < DataBarLineSearch::kLeastRowRuns ||
            recent.FoundNothing(sampled, threshold, decoder, settings.CheckMode))
            continue;
        const SampledRow& row = recent.RowOf(located, sampled, threshold);
        if (auto match = DataBarLineSearch::FindRow(row, decoder, settings)) {
            const auto [first, last] = DataBarLineSearch::SymbolEnds(*sampled, row, *match);
            readings.push_back({std::move(match->Result), DataBarLineSearch::CornersOf(located, first, last)});
            break;
        }
        recent.KeepNothing(sampled, threshold, decoder, settings.CheckMode);
    }
    return readings;
}

void DataBarScanDriver::Add(ScanLine& line, const DataBarReading& reading) {
    if (typeid(line) != typeid(LocatedScanLine)) {
        line.AddResult(reading.Result);
        if (reading.Backwards) {
            auto& corners = reading.Result->GetPoints();
            if (corners.size() == 4) corners = {corners[1], corners[0], corners[3], corners[2]};
            reading.Result->SetAngle(std::fmod(reading.Result->Angle + 180.0f, 360.0f));
        }
        return;
    }
    const auto& located = static_cast<const LocatedScanLine&>(line);
    const std::array<Point, 4> corners = reading.Corners.value_or(
        std::array<Point, 4>{located.TopLeft, located.TopRight, located.BottomRight, located.BottomLeft});
    DecodedResult& result = *reading.Result;
    result.GetPoints().assign(corners.begin(), corners.end());
    result.Located = true;
    result.GroupNumber = GroupOfSameSymbol(line, result).value_or(line.Index);
    if (!reading.Corners) {
        line.AddResult(reading.Result);
        return;
    }
    // The same line with the corners of the row found.
    LocatedScanLine row(located.GetStart().X, located.GetStart().Y, located.GetEnd().X, located.GetEnd().Y,
                        line.Context(), line.Observer(), line.SampleSink());
    row.Reversed = located.Reversed;
    row.Index = located.Index;
    row.TopLeft = (*reading.Corners)[0];
    row.TopRight = (*reading.Corners)[1];
    row.BottomRight = (*reading.Corners)[2];
    row.BottomLeft = (*reading.Corners)[3];
    row.AddResult(reading.Result);
    if (line.Observer()) line.Results().push_back(reading.Result);
}

std::shared_ptr<DecodedResult> DataBarScanDriver::ScanRuns(std::span<const int32_t> runs, const DataBarDecoder& decoder,
                                                           const LinearReaderSettings& settings) {
    if (!decoder.TakesRunCount(runs.size())) return nullptr;
    const int32_t narrowest = *std::min_element(runs.begin(), runs.end());
    if (!DataBarWidths::HasQuietZones(runs.front(), runs.back(), narrowest)) return nullptr;
    std::optional<DataBarRow> row;
    try {
        row = decoder.DecodeRow(runs);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // Runs that do not fit the symbol's layout: no text.
        return nullptr;
    }
    if (!row || IsBlankText(row->Text)) return nullptr;
    if (settings.ValidatesMandatory() && !decoder.VerifyCheck(*row)) return nullptr;
    const auto count = static_cast<int32_t>(runs.size());
    auto result = std::make_shared<DecodedResult>(row->Text, 2, count - 3, 0, 0, decoder.ReadType());
    result->Quality = 100.0f;
    return result;
}

}  // namespace zelkar::recognition::databar
