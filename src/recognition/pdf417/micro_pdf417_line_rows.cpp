// Scan lines of MicroPDF417 rows: row address patterns and codewords
// matched along a line's runs against the layouts of the four column counts.
#include <algorithm>
#include <optional>
#include <utility>

#include "recognition/pdf417/micro_pdf417_line_reader.hpp"
#include "recognition/pdf417/pdf417_cluster_tables.hpp"
#include "recognition/pdf417/pdf417_pattern_matcher.hpp"
#include "recognition/pdf417/pdf417_symbol_tables.hpp"

namespace zelkar::recognition {

using MicroPdf417LineReader::Wrap52;

namespace {

constexpr Pdf417PatternDescriptor kRowAddress{6, 10, 1, 152, -1, -1};

// Row address patterns by width key: 100 * set + number.
const Pdf417PatternDictionary& RowAddressDictionary() {
    static const Pdf417PatternDictionary dictionary = [] {
        Pdf417PatternDictionary d;
        for (const auto& e : Pdf417SymbolTables::RowAddressPatterns().Entries())
            d.Add(Pdf417WidthKey::FromWidths(e.Widths), 100 * e.Set + e.Number);
        return d;
    }();
    return dictionary;
}

int64_t Sum(std::span<const int32_t> runs, size_t from, size_t count) {
    int64_t s = 0;
    for (size_t k = from; k < from + count && k < runs.size(); ++k) s += runs[k];
    return s;
}

// (number, set) of the row address pattern at the run index, or none.
std::optional<std::pair<int32_t, int32_t>> MatchRowAddress(std::span<const int32_t> runs, size_t at,
                                                           MicroPdf417MatchCache& cache) {
    const int32_t v = cache.Find(runs, at, 6, [](std::span<const int32_t> r, size_t i) {
        return Pdf417PatternMatcher::Create(r, RowAddressDictionary(), static_cast<int32_t>(i), kRowAddress)
            .Match(Pdf417MatchKind::Entry);
    });
    if (v < 0) return std::nullopt;
    return std::make_pair(v % 100, v / 100);
}

// Symbol characters of all three clusters by width key: 1000 * cluster
// index + codeword (the keys of the clusters are distinct).
const Pdf417PatternDictionary& AnyClusterDictionary() {
    static const Pdf417PatternDictionary dictionary = [] {
        Pdf417PatternDictionary d;
        for (int32_t c = 0; c < 3; ++c) {
            const auto& keys = Pdf417ClusterTables::ClusterMap(c).Keys();
            for (size_t v = 0; v < keys.size(); ++v) d.Add(keys[v], 1000 * c + static_cast<int32_t>(v));
        }
        return d;
    }();
    return dictionary;
}

constexpr Pdf417PatternDescriptor kAnyCodeword{8, 17, 0, 2928, -1, -1};

// (codeword, cluster) of the symbol character at the run index, or none.
std::optional<std::pair<int32_t, int32_t>> MatchCodeword(std::span<const int32_t> runs, size_t at,
                                                         MicroPdf417MatchCache& cache) {
    const int32_t v = cache.Find(runs, at, 8, [](std::span<const int32_t> r, size_t i) {
        return Pdf417PatternMatcher::Create(r, AnyClusterDictionary(), static_cast<int32_t>(i), kAnyCodeword)
            .Match(Pdf417MatchKind::Entry);
    });
    if (v < 0) return std::nullopt;
    return std::make_pair(v % 1000, 3 * (v / 1000));
}

// A group of runs spans about `modules` modules of the row.
bool SpanFits(int64_t pixels, int32_t modules, float moduleWidth) {
    const float expected = static_cast<float>(modules) * moduleWidth;
    return static_cast<float>(pixels) >= 0.7f * expected && static_cast<float>(pixels) <= 1.4f * expected;
}


}  // namespace

std::vector<MicroPdf417LineRow> MicroPdf417LineReader::ParseRuns(std::span<const int32_t> runs,
                                                                 const MicroPdf417RunPlaces& positions,
                                                                 MicroPdf417LineMatches& matches) {
    std::vector<MicroPdf417LineRow> rows;
    const size_t n = runs.size();
    // Matches by run index, made once: the layouts share them.
    using Match = std::optional<std::pair<int32_t, int32_t>>;
    // Kept by the thread: a picture's lines call this thousands of times.
    thread_local std::vector<int8_t> codewordDoneBuffer, addressDoneBuffer;
    thread_local std::vector<Match> codewordBuffer, addressBuffer;
    // Bound once: each use of a thread's variable looks its address up again.
    std::vector<int8_t>& codewordDone = codewordDoneBuffer;
    std::vector<int8_t>& addressDone = addressDoneBuffer;
    std::vector<Match>& codewords = codewordBuffer;
    std::vector<Match>& addresses = addressBuffer;
    codewordDone.assign(n, 0);
    addressDone.assign(n, 0);
    codewords.resize(n);
    addresses.resize(n);
    const auto codewordAt = [&](size_t at) -> const Match& {
        if (!codewordDone[at]) {
            codewords[at] = MatchCodeword(runs, at, matches.Codewords);
            codewordDone[at] = 1;
        }
        return codewords[at];
    };
    const auto addressAt = [&](size_t at) -> const Match& {
        if (!addressDone[at]) {
            addresses[at] = MatchRowAddress(runs, at, matches.RowAddresses);
            addressDone[at] = 1;
        }
        return addresses[at];
    };
    MicroPdf417LineRow bestRow, row;
    // The sums of the 6 and the 8 runs of a window, slid on by two runs
    // (summed afresh after a row).
    int64_t rapSum = 0, cwSum = 0;
    size_t summed = n;
    for (size_t i = 0; i + 14 <= n; i += 2) {
        if (summed + 2 == i) {
            const int64_t shared = int64_t{runs[i + 4]} + runs[i + 5];
            rapSum += shared - runs[i - 2] - runs[i - 1];
            cwSum += int64_t{runs[i + 12]} + runs[i + 13] - shared;
        } else {
            rapSum = Sum(runs, i, 6);
            cwSum = Sum(runs, i + 6, 8);
        }
        summed = i;
        // A row address pattern of 10 modules before a codeword of 17 first,
        // by the sums alone.
        if (rapSum * 17 * 10 < cwSum * 10 * 8 || rapSum * 17 * 8 > cwSum * 10 * 10) continue;
        // A light quiet zone of half a module or more before the row, and a
        // first bar of 2 to 4 modules (every left row address pattern has one).
        if (i > 0 && 2 * 27 * int64_t{runs[i - 1]} < rapSum + cwSum) continue;
        if (2 * 27 * int64_t{runs[i]} < 3 * (rapSum + cwSum) || 2 * 27 * int64_t{runs[i]} > 9 * (rapSum + cwSum)) continue;
        // The codeword first: most windows that pass the sums hold some row
        // address pattern, far fewer a codeword.
        const Match& first = codewordAt(i + 6);
        if (!first) continue;
        const Match& left = addressAt(i);
        if (!left || left->second != 0) continue;
        const int32_t cluster = ((left->first - 1) % 3) * 3;
        if (first->second != cluster) continue;
        const int64_t rapPixels = Sum(runs, i, 6), cwPixels = Sum(runs, i + 6, 8);
        const float ratio = static_cast<float>(rapPixels) * 17.0f / (static_cast<float>(cwPixels) * 10.0f);
        if (ratio < 0.8f || ratio > 1.25f) continue;

        const float mw = static_cast<float>(rapPixels + cwPixels) / 27.0f;
        // The rest of the row against each layout (longest first): data
        // codewords (1), a centre row address pattern (2), the right one (0)
        // with the stop bar; the layout matched furthest wins.
        static constexpr int32_t kLayouts[4][6] = {{1, 2, 1, 1, 0, -1}, {2, 1, 1, 0, -1, -1}, {1, 0, -1, -1, -1, -1},
                                                   {0, -1, -1, -1, -1, -1}};
        MicroPdf417LineRow& best = bestRow;
        best = MicroPdf417LineRow{};
        size_t bestEnd = i + 14;
        int32_t bestItems = -1;
        for (const auto& layout : kLayouts) {
            // A fresh row that keeps the buffers of the last attempt, room
            // for the most codewords a layout places made at once.
            row.Codewords.clear();
            row.RowAddresses.clear();
            row.Codewords.reserve(4);
            row.RowAddresses.reserve(4);
            row.CentreAfter = -1;
            row.CentreAddress = 0;
            row.RightAddress = 0;
            row.Complete = false;
            row.End = PointF{};
            row.Angle = 0;
            row.RowAddress = left->first;
            row.ModuleWidth = mw;
            row.Start = positions[i];
            int32_t current = cluster, relative = 0;
            const auto place = [&](std::pair<int32_t, int32_t> cw) {
                const int32_t step = ((cw.second - current) / 3 + 3) % 3;  // 1: the next row, 2: the row before
                relative += step == 1 ? 1 : step == 2 ? -1 : 0;
                current = cw.second;
                row.Codewords.push_back(cw.first);
                row.RowAddresses.push_back(Wrap52(row.RowAddress + relative));
            };
            place(*first);
            size_t p = i + 14;
            int32_t items = 0;
            // The module width follows the row, which perspective narrows or widens.
            float local = static_cast<float>(cwPixels) / 17.0f;
            for (int32_t item : layout) {
                if (item < 0) break;
                if (item == 1) {
                    if (p + 8 > n || !SpanFits(Sum(runs, p, 8), 17, local)) break;
                    const Match& cw = codewordAt(p);
                    if (!cw) break;
                    place(*cw);
                    local = 0.5f * local + 0.5f * static_cast<float>(Sum(runs, p, 8)) / 17.0f;
                    p += 8;
                } else {
                    if (p + 6 > n || !SpanFits(Sum(runs, p, 6), 10, local)) break;
                    const Match& rap = addressAt(p);
                    if (!rap || rap->second != (item == 2 ? 1 : 0)) break;
                    if (item == 2) {
                        row.CentreAfter = static_cast<int32_t>(row.Codewords.size());
                        row.CentreAddress = rap->first;
                        local = 0.5f * local + 0.5f * static_cast<float>(Sum(runs, p, 6)) / 10.0f;
                    } else {
                        // The stop bar of about one module must follow.
                        if (p + 6 >= n || runs[p + 6] < 0.5f * local || runs[p + 6] > 2.0f * local) break;
                        row.Complete = true;
                        row.RightAddress = rap->first;
                    }
                    p += 6;
                }
                ++items;
            }
            if (row.Complete || items > bestItems) {
                bestItems = row.Complete ? 99 : items;
                std::swap(best, row);
                bestEnd = p;
                if (best.Complete) break;
            }
        }
        const size_t p = bestEnd;
        best.End = positions[std::min(p, positions.size() - 1)];
        rows.push_back(std::move(best));
        i = p - 2;  // the search goes on after the row
    }
    return rows;
}

int32_t MicroPdf417LineReader::ColumnsOf(const MicroPdf417LineRow& row) {
    if (!row.Complete) return -1;
    const auto d = row.Codewords.size();
    if (d == 1 && row.CentreAfter < 0) return 1;
    if (d == 2 && row.CentreAfter < 0) return 2;
    if (d == 3 && row.CentreAfter == 1) return 3;
    if (d == 4 && row.CentreAfter == 2) return 4;
    return -1;
}

}  // namespace zelkar::recognition
