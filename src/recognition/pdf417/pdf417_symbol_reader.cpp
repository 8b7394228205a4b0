#include "recognition/pdf417/pdf417_symbol_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

#include "symbology/bar_code_read_type.hpp"
#include "symbology/galois_field.hpp"
#include "recognition/core/reed_solomon_decoder.hpp"
#include "recognition/core/run_tracer.hpp"
#include "recognition/pdf417/pdf417_compact_reader.hpp"
#include "recognition/pdf417/pdf417_high_level_decoder.hpp"
#include "recognition/pdf417/pdf417_row_runs.hpp"
#include "recognition/pdf417/pdf417_row_patterns.hpp"
#include "recognition/pdf417/pdf417_run_prefix.hpp"

namespace zelkar::recognition {

namespace {

// Fewest row hits of a candidate that is read.
constexpr int32_t kMinRowHits = 3;
// Fewest modules between the start of a candidate's start pattern and the end
// of its stop pattern for it to be read: a symbol row holds at least 86 (the
// start and stop patterns, two row indicators and a data column), and half
// of that leaves room for a module width measured in perspective or blur. A
// start and a stop pattern closer together are texture (the finder patterns
// of a large QR Code give such pairs, and walking and reading their boxes
// cost most of the stage on a 12 MP picture).
constexpr double kMinRowModules = 43;
// Fewest module widths down the start pattern's first bar, in pixel rows,
// once the corners are extended: that bar runs down every row of a symbol,
// and a symbol has three rows or more, each a module high or more (rows
// are printed three high or more). A symbol turned off the rows keeps the bound:
// its hits need rows that cross both patterns, so it stands far taller, and
// the vertical walk inside its bar of eight modules goes (8 modules - 1
// pixel) / tan(angle), three modules or more up to the 66 degrees past
// which a quarter-turned pass reads it. A bar broken by noise right above
// and below the hit rows would be lost. The pairs of patterns that texture
// gives on a few neighbouring rows stop here, before their codewords are read.
constexpr double kMinStartBarModules = 3;

// Whether the candidate's start bar, from its top to its bottom corner,
// spans the rows of a symbol.
bool StartBarSpansRows(const Pdf417RowReader& candidate) {
    const int64_t rows = int64_t{candidate.Corners.P3.Y} - candidate.Corners.P1.Y + 1;
    return static_cast<double>(rows) >= kMinStartBarModules * static_cast<double>(candidate.ModuleWidth);
}

}  // namespace

const std::array<int32_t, 9>& Pdf417SymbolReader::EcCodewordCounts() {
    static constexpr std::array<int32_t, 9> counts = {2, 4, 8, 16, 32, 64, 128, 256, 512};
    return counts;
}

void Pdf417SymbolReader::Read(GrayImage& image, ResultLog& results, Pdf417TurnLevels* levels) {
    Pdf417TurnedPicture picture(image, false);
    Read(picture, results, levels);
}

void Pdf417SymbolReader::Read(Pdf417TurnedPicture& picture, ResultLog& results, Pdf417TurnLevels* levels) {
    try {
        FindAndDecode(picture, results, levels);
    } catch (const std::exception&) {
        // The results found so far stay.
    }
}

void Pdf417SymbolReader::FindAndDecode(GrayImage& image, ResultLog& results, Pdf417TurnLevels* levels) {
    Pdf417TurnedPicture picture(image, false);
    FindAndDecode(picture, results, levels);
}

void Pdf417SymbolReader::FindAndDecode(Pdf417TurnedPicture& picture, ResultLog& results, Pdf417TurnLevels* levels) {
    int32_t step = 2;
    bool hitMode = false;
    int32_t hitCount = 0;
    std::vector<Pdf417RowHit> hits, tightHits;
    std::vector<Pdf417CompactRow> compactRows;
    std::vector<int32_t> runs;
    Pdf417RunPrefix prefix;
    const int32_t height = picture.Height();
    for (int32_t y = 0; y < height; y += step) {
        // A row of 22 runs or fewer is passed by below whatever its threshold:
        // one whose pixels change too seldom for more needs neither.
        if (picture.AtMostRuns(y, 22)) continue;
        const int32_t t = levels ? levels->Row(picture, y) : Pdf417RowRuns::Threshold(picture.Picture(), y);
        picture.Runs(y, t, runs);
        if (runs.size() <= 22) continue;
        prefix.Assign(runs);
        const auto count = static_cast<int32_t>(runs.size());
        int32_t j = 0;
        while (j < count - 9) {
            const float m = Pdf417RowPatterns::StartWidth(runs, prefix, j, true);
            if (!(m > 0)) {
                ++j;
                continue;
            }
            // A start or stop pattern with clutter half a module beside it
            // (short of the quiet zone of the start test) makes a hit of its
            // own list, read when the others read nothing.
            bool tight = j >= 2 && !(runs[static_cast<size_t>(j)] / 2 < runs[static_cast<size_t>(j - 1)]);
            if (tight) {
            } else if (!hitMode) {
                step = 1;
                hitMode = true;
            } else if (++hitCount > 6) {
                step = 2;
                hitMode = false;
                hitCount = 0;
            }
            int32_t e = tight ? -1 : Pdf417RowPatterns::StopEnd(runs, prefix, j, false);
            if (!(e > 0)) {
                e = Pdf417RowPatterns::StopEnd(runs, prefix, j, true);
                if (e > 0) tight = true;
            }
            if (!(e > 0)) {
                if (!tight) {
                    if (auto row = Pdf417CompactReader::ReadRow(runs, j, y, m)) compactRows.push_back(std::move(*row));
                }
                ++j;
                continue;
            }
            const auto xs = static_cast<int32_t>(prefix.Sum(0, static_cast<size_t>(j)));
            const auto xe = static_cast<int32_t>(prefix.Sum(0, static_cast<size_t>(e) + 1) - 1);
            Pdf417RowHit hit;
            hit.Start = {xs, y};
            hit.End = {xe, y};
            hit.ModuleWidth = m;
            hit.Threshold = t;
            hit.WidthInModules = RunTracer::Distance(hit.Start, hit.End) / m;
            (tight ? tightHits : hits).push_back(hit);
            j = e + 2;
        }
    }
    const size_t found = results.size();
    // Both readings of the hits read the same picture: it is straightened once.
    Pdf417DeskewCache deskewed;
    // Fewer than two hits make no candidate: the picture is not needed.
    if (hits.size() >= 2) DecodeHits(hits, picture.Picture(), results, &deskewed);
    if (results.size() == found && tightHits.size() >= static_cast<size_t>(kMinRowHits)) {
        hits.insert(hits.end(), tightHits.begin(), tightHits.end());
        std::stable_sort(hits.begin(), hits.end(),
                         [](const Pdf417RowHit& a, const Pdf417RowHit& b) { return a.Start.Y < b.Start.Y; });
        DecodeHits(hits, picture.Picture(), results, &deskewed);
    }
    // Rows with a start pattern but no stop pattern: a compact symbol.
    if (results.size() == found && compactRows.size() >= 2) Pdf417CompactReader::Decode(std::move(compactRows), results);
}

void Pdf417SymbolReader::DecodeHits(const std::vector<Pdf417RowHit>& hits, GrayImage& image, ResultLog& results,
                                    Pdf417DeskewCache* deskewed) {
    if (hits.size() < 2) return;
    std::vector<Pdf417RowReader> candidates = GroupCandidates(hits, image);
    Pdf417DeskewCache own;
    if (!deskewed) deskewed = &own;
    for (auto& candidate : candidates) {
        // A start and a stop pattern on one or two rows only are texture, not a symbol.
        if (candidate.HitCount < kMinRowHits || candidate.WidthInModules < kMinRowModules) continue;
        candidate.Deskewed = deskewed;
        try {
            candidate.ExtendCorners(image);
            if (!StartBarSpansRows(candidate)) continue;
            if (auto result = DecodeCandidate(candidate, image)) results.push_back(std::move(result));
        } catch (const std::exception&) {
            // This candidate only.
        }
    }
}

std::vector<Pdf417RowReader> Pdf417SymbolReader::GroupCandidates(const std::vector<Pdf417RowHit>& hits,
                                                                 GrayImage& image) {
    std::vector<Pdf417RowReader> candidates;
    for (const auto& hit : hits) {
        bool absorbed = false;
        for (auto& c : candidates) {
            if (c.TryAddRow(hit, image)) {
                absorbed = true;
                break;
            }
        }
        if (!absorbed) candidates.emplace_back(hit);
    }
    MergeGroups(candidates, image);
    return candidates;
}

void Pdf417SymbolReader::MergeGroups(std::vector<Pdf417RowReader>& candidates, GrayImage& image) {
    for (size_t i = 0; i < candidates.size(); ++i) {
        for (size_t j = i + 1; j < candidates.size();) {
            if (ShouldMerge(candidates[i], candidates[j], image)) {
                MergeInto(candidates[i], candidates[j]);
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
}

bool Pdf417SymbolReader::ShouldMerge(const Pdf417RowReader& a, const Pdf417RowReader& b, GrayImage& image) {
    const auto flatRight = [](const Pdf417RowReader& c) {
        return std::abs(int64_t{c.Corners.P2.X} - c.Corners.P4.X) > std::abs(int64_t{c.Corners.P2.Y} - c.Corners.P4.Y);
    };
    if (flatRight(a) != flatRight(b)) return false;
    const int64_t d = std::max(std::abs(int64_t{b.Corners.P1.X} - a.Corners.P3.X),
                               std::abs(int64_t{b.Corners.P1.Y} - a.Corners.P3.Y));
    const int64_t ma = a.RoundedModuleWidth(), mb = b.RoundedModuleWidth();
    if (3 * ma >= d && 3 * mb >= d) return true;
    if (5 * ma < d || 5 * mb < d) return false;
    const auto runs = image.RunLengthsAlongLine({a.Corners.P2.X + 1, a.Corners.P2.Y}, {b.Corners.P1.X + 1, b.Corners.P1.Y},
                                                image.GetOtsuThreshold());
    return runs.size() == 1;
}

void Pdf417SymbolReader::MergeInto(Pdf417RowReader& a, const Pdf417RowReader& b) {
    a.Corners.P3.Y = b.Corners.P3.Y;
    a.Corners.P4.Y = b.Corners.P4.Y;
}

std::optional<std::vector<int32_t>> Pdf417SymbolReader::CorrectErrors(const std::vector<int32_t>& codewords,
                                                                      int32_t level) {
    if (level < 0 || level > 8) return codewords;
    const int32_t k = EcCodewordCounts()[static_cast<size_t>(level)];
    // A block of GF(929) holds at most 928 codewords, the check words among them.
    if (codewords.size() <= static_cast<size_t>(k) || codewords.size() > 928) return std::nullopt;
    for (int32_t c : codewords)
        if (c < 0 || c > 928) return std::nullopt;
    const ReedSolomonDecoderOneBased decoder(PrimeField::Pdf417());
    auto corrected = decoder.TryDecode(codewords, k);
    if (!corrected) return std::nullopt;
    // Two check codewords only detect: t errors need 2t <= k - 2, so level 0
    // corrects none (beyond that a "correction" is more likely a misdecode).
    int32_t changed = 0;
    for (size_t i = 0; i < codewords.size(); ++i) changed += (*corrected)[i] != codewords[i];
    if (2 * changed > k - 2) return std::nullopt;
    return corrected;
}

std::shared_ptr<DecodedResult> Pdf417SymbolReader::DecodeCandidate(Pdf417RowReader& candidate, GrayImage& image) {
    if (auto result = DecodeCodewords(candidate, candidate.ReadCodewords(image))) return result;
    // A symbol in perspective: the rows between its sides fitted as lines.
    int32_t level = candidate.EcLevel;
    auto codewords = candidate.ReadByFittedSides(image, level);
    if (!codewords) return nullptr;
    candidate.EcLevel = level;
    candidate.Corrected = false;
    return DecodeCodewords(candidate, codewords);
}

std::shared_ptr<DecodedResult> Pdf417SymbolReader::DecodeCodewords(const Pdf417RowReader& candidate,
                                                                   const std::optional<std::vector<int32_t>>& codewords) {
    if (!codewords || codewords->empty()) return nullptr;
    // A symbol is reported only after its error correction succeeded.
    if (candidate.EcLevel < 0 || candidate.EcLevel > 8) return nullptr;
    // A list that passed its correction is a codeword of the level already.
    const auto corrected = candidate.Corrected ? codewords : CorrectErrors(*codewords, candidate.EcLevel);
    if (!corrected) return nullptr;

    Pdf417HighLevelDecoder decoder;
    decoder.Decode(*corrected, 0, corrected->front());
    const std::optional<std::u16string> text = decoder.Text();
    if (decoder.Output().empty() || !text) return nullptr;

    auto result = DecodedResult::FromChars(*text, ReadFlag(BarCodeReadType::Pdf417));
    result->Quality = 100;  // the reader measures no quality
    result->GetPoints() = candidate.Corners.ToPointArray();
    result->SetAngle(ComputeSkewAngle(result->Points()));
    result->RawData = decoder.Output();
    result->MacroPdf417[0] = decoder.SegmentIndex();
    result->MacroPdf417[1] = decoder.FileId();
    result->MacroPdf417[2] = decoder.SegmentCount();
    return result;
}

float Pdf417SymbolReader::AxisAlignedAngle(const std::vector<Point>& p) {
    if (p.size() < 4) return -1;
    if (p[0].Y == p[1].Y && p[2].Y == p[3].Y && p[0].X == p[3].X && p[1].X == p[2].X)
        return std::abs(int64_t{p[0].Y} - p[3].Y) < std::abs(int64_t{p[0].X} - p[1].X) ? 0.0f : 90.0f;
    return -1;
}

float Pdf417SymbolReader::ComputeSkewAngle(const std::vector<Point>& p) {
    const float aligned = AxisAlignedAngle(p);
    if (aligned >= 0 || p.size() < 4) return aligned >= 0 ? aligned : 0.0f;
    const auto dx = static_cast<float>(int64_t{p[3].X} - p[0].X);
    const auto dy = static_cast<float>(int64_t{p[0].Y} - p[3].Y);
    const float c = std::abs(dx), b = std::abs(dy);
    const float d = std::sqrt(dx * dx + dy * dy);
    if (c == 0.0f || d == 0.0f) return 0.0f;  // the quotient is undefined: no angle
    const float a = std::acos((b * b - c * c - d * d) / (-2.0f * c * d)) * 180.0f / 3.14159265358979323846f;
    return std::isnan(a) ? 0.0f : 90.0f - a;
}

}  // namespace zelkar::recognition
