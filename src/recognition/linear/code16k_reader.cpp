#include "recognition/linear/code16k_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <typeinfo>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/code16k_definition.hpp"
#include "recognition/linear/edge_distance_engine.hpp"
#include "recognition/linear/grid_line_source.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/row_decoder.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/pipeline/scan_context.hpp"

namespace zelkar::recognition {

namespace {

std::u16string Decimal(int32_t v) {
    std::u16string s;
    for (char c : std::to_string(v)) s.push_back(static_cast<char16_t>(c));
    return s;
}

// Whether a row of that number was read before in the group.
bool RowKnown(const ScanLine& line, int32_t group, int32_t row) {
    if (!line.Observer()) return false;
    const ResultLog* list = line.Observer()->Results()->Find(static_cast<uint64_t>(ToBits(BarCodeReadType::Code16K)));
    return list && std::any_of(list->begin(), list->end(),
                               [&](const auto& r) { return r->GroupNumber == group && r->RowNumber == row; });
}

// The regions (families) of a scan swept for rows from a line that read none.
struct Code16KSweptFamilies {
    std::vector<int32_t> Families;
};

// Elements a line from one row into the next may gain over a row's.
constexpr size_t kCrossingElements = 12;

// Whether the line's runs start with a start pattern and a symbol
// character and end with a character and a stop pattern, with about a
// row's elements between: a line across a turned symbol runs from one row
// into another and reads no row, but its ends lie on two rows' ends.
bool EndsOnStartAndStop(LocatedScanLine& line) {
    const std::vector<int32_t>& runs = line.GetRunLengths(line.GetThreshold());
    const Code16KDefinition& d = Code16KDefinition::Instance();
    const auto s = static_cast<size_t>(d.GetStartElementCount()), e = static_cast<size_t>(d.GetStopElementCount());
    const auto c = static_cast<size_t>(d.GetCharacterElementCount());
    const auto row = static_cast<size_t>(d.GetMinElementCount());
    // Light first and last: quiet, the elements of a row or more, quiet.
    if (runs.size() < row + 2 || runs.size() > row + 2 + kCrossingElements || runs.size() % 2 == 0) return false;
    const std::span<const int32_t> all(runs);
    const size_t stop = runs.size() - 1 - e;
    std::array<int32_t, EdgeDistanceEngine::kMostElements> modules{};
    int16_t value = 0;
    return EdgeDistanceEngine::MatchByEdges(all.subspan(1, s), d, PatternKind::Start, modules, value) &&
           EdgeDistanceEngine::MatchByEdges(all.subspan(stop, e), d, PatternKind::Stop, modules, value) &&
           EdgeDistanceEngine::MatchByEdges(all.subspan(1 + s, c), d, PatternKind::Character, modules, value) &&
           EdgeDistanceEngine::MatchByEdges(all.subspan(stop - c, c), d, PatternKind::Character, modules, value);
}

// Whether a picture's grid lines set off their stretch sweep already.
struct Code16KSweptGrid {
    bool Swept = false;
};

// Modules of a start pattern with its guard bar, of a stop pattern and of
// a symbol character.
constexpr int32_t kStartModules = 8;
constexpr int32_t kStopModules = 7;
constexpr int32_t kCharacterModules = 11;
constexpr int64_t kRowModules = 71;

// Whether the grid line's runs hold a start pattern and a symbol character
// after a light run of two modules or the line's start, and, about a row's
// elements on, a character and a stop pattern before a light run of a
// module or the line's end: the ends of two rows of a turned symbol. from
// and to are the sample offsets of the stretch.
bool StretchOnStartAndStop(ScanLine& line, int64_t& from, int64_t& to) {
    const int32_t threshold = line.GetThreshold();
    const std::vector<int32_t>& runs = line.GetRunLengths(threshold);
    const Code16KDefinition& d = Code16KDefinition::Instance();
    const auto s = static_cast<size_t>(d.GetStartElementCount()), e = static_cast<size_t>(d.GetStopElementCount());
    const auto c = static_cast<size_t>(d.GetCharacterElementCount());
    const auto row = static_cast<size_t>(d.GetMinElementCount());
    const size_t n = runs.size();
    if (n < row + 1) return false;
    const bool firstLight = GrayPixelAccess::GetValueAtPoint(line.Image(), line.GetStart()) >= threshold;
    // Run offsets, kept by the thread: every blank grid line comes here.
    thread_local std::vector<int64_t> offset;
    offset.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) offset[i + 1] = offset[i] + runs[i];
    const std::span<const int32_t> all(runs);
    std::array<int32_t, EdgeDistanceEngine::kMostElements> modules{};
    int16_t value = 0;
    // i: the start pattern's first bar; k: the light run after the stop.
    for (size_t i = firstLight ? 1 : 2; i + row <= n; i += 2) {
        const int64_t head = offset[i + s + c] - offset[i];
        if (i > 1 && int64_t{runs[i - 1]} * (kStartModules + kCharacterModules) < 2 * head) continue;
        if (!EdgeDistanceEngine::MatchByEdges(all.subspan(i, s), d, PatternKind::Start, modules, value) ||
            !EdgeDistanceEngine::MatchByEdges(all.subspan(i + s, c), d, PatternKind::Character, modules, value))
            continue;
        for (size_t k = i + row; k <= std::min(i + row + kCrossingElements, n); k += 2) {
            const int64_t tail = offset[k] - offset[k - e - c];
            if (k < n && int64_t{runs[k]} * (kStopModules + kCharacterModules) < tail) continue;
            if (EdgeDistanceEngine::MatchByEdges(all.subspan(k - e, e), d, PatternKind::Stop, modules, value) &&
                EdgeDistanceEngine::MatchByEdges(all.subspan(k - e - c, c), d, PatternKind::Character, modules,
                                                 value)) {
                // The stretch is about a row long: 71 modules.
                const int64_t length = offset[k] - offset[i];
                const int64_t expected =
                    (head + tail) * kRowModules / (kStartModules + kStopModules + 2 * kCharacterModules);
                if (8 * std::llabs(length - expected) > expected) continue;
                from = offset[i];
                to = offset[k];
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int32_t Code16KReader::RowNumberOf(int32_t startValue, int32_t stopValue) {
    const int32_t k = startValue - 219, j = stopValue - 239;
    if (k < 1 || k > 8 || j < 1 || j > 8) return -1;
    if (j == k) return k;
    if (j == (k + 3) % 8 + 1) return k + 8;
    return -1;
}

int32_t Code16KReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    // Located lines, and the grid lines laid over a picture whose regions
    // gave none (a tall symbol whose row separators hide its bars from the
    // locator): they cross every row of an upright or quarter-turned symbol.
    const bool located = typeid(line) == typeid(LocatedScanLine);
    if (!located && typeid(line) != typeid(GridScanLine)) return 0;
    // Grid lines run the width of the picture, many over no symbol: they get
    // the plain decode only.
    const LinearDecodingEngine& plain = MultiWidthEngine::Instance();
    const LinearDecodingEngine& engine = located ? EdgeDistanceEngine::Instance() : plain;
    const ResultLog candidates =
        LinearRowDecoder::DecodeRow(engine, line, Code16KDefinition::Instance(), settings.CollectCandidates);
    bool found = false;
    for (const auto& candidate : candidates) {
        // A row holds five symbol characters; a reading of more or fewer
        // ran over a misread element.
        if (candidate->GetText().size() != kRowCharacters) continue;
        const int32_t row = RowNumberOf(candidate->StartValue, candidate->StopValue);
        if (row < 1) continue;
        candidate->RowNumber = row;
        found = found || !RowKnown(line, candidate->GroupNumber, row);
        line.AddResult(candidate);
    }
    // A symbol of this region: its other rows, from the first line of the
    // first pass that reads a row not read before in the region (lines that
    // read known rows would sweep the same area again).
    if (settings.CollectCandidates) return static_cast<int32_t>(candidates.size());
    if (!located) {
        // A grid line over a symbol the locator gave no region for: the
        // picture is swept once beside the stretch of the first row read,
        // or of the ends of two rows of a turned symbol.
        if (!line.Observer()) return static_cast<int32_t>(candidates.size());
        auto& grid = line.Context().Shared<Code16KSweptGrid>();
        if (grid.Swept) return static_cast<int32_t>(candidates.size());
        int64_t from = 0, to = 0;
        const auto read =
            std::find_if(candidates.begin(), candidates.end(), [](const auto& r) { return r->RowNumber > 0; });
        if (read != candidates.end()) {
            if (!line.CachedRuns() || line.CachedRuns()->empty()) return static_cast<int32_t>(candidates.size());
            const std::vector<int32_t>& runs = *line.CachedRuns();
            const auto first = static_cast<size_t>(std::max((*read)->FirstElement, 0));
            const auto last = std::min(static_cast<size_t>(std::max((*read)->LastElement, 0)), runs.size() - 1);
            for (size_t i = 0; i <= last; ++i) (i < first ? from : to) += runs[i];
            to += from;
        } else if (!candidates.empty() || !StretchOnStartAndStop(line, from, to)) {
            return static_cast<int32_t>(candidates.size());
        }
        grid.Swept = true;
        SweepStretch(line, from, to);
        return static_cast<int32_t>(candidates.size());
    }
    auto& locatedLine = static_cast<LocatedScanLine&>(line);
    if (found) {
        SweepRows(locatedLine);
    } else if (candidates.empty() && line.Observer()) {
        // A line that crosses the rows of a turned symbol: the region is
        // swept once, turned up to the sweep's largest angle.
        auto& swept = line.Context().Shared<Code16KSweptFamilies>().Families;
        if (std::find(swept.begin(), swept.end(), line.Index) == swept.end() && EndsOnStartAndStop(locatedLine)) {
            swept.push_back(line.Index);
            SweepRows(locatedLine);
        }
    }
    return static_cast<int32_t>(candidates.size());
}

std::optional<std::u16string> Code16KReader::CheckStackedRows(const std::u16string& values) {
    if (values.size() < 3) return std::nullopt;
    const size_t n = values.size();
    const std::u16string expected = Decimal(values[n - 2]) + u";" + Decimal(values[n - 1]);
    const auto check = LinearCheck::CheckTextFor(static_cast<uint64_t>(ToBits(BarCodeReadType::Code16K)),
                                                 values.substr(0, n - 2));
    if (!check || *check != expected) return std::nullopt;
    return check;
}

std::optional<std::pair<std::u16string, std::u16string>> Code16KReader::DecodeStackedRows(const ResultLog& group) {
    const auto decoded = Code16KDefinition::DecodeRows(group);
    if (!decoded || decoded->first.empty() || decoded->second.empty()) return std::nullopt;
    auto check = CheckStackedRows(decoded->second);
    if (!check) return std::nullopt;
    return std::make_pair(decoded->first, std::move(*check));
}

}  // namespace zelkar::recognition
