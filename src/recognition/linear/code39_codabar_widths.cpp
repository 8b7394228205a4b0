#include "recognition/linear/code39_codabar_widths.hpp"

#include <algorithm>
#include <climits>
#include <vector>

#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/line_memo.hpp"
#include "recognition/linear/scan_line.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

// Element classes of a reading, in element order.
enum class Kind : uint8_t { Narrow, Wide, Gap };

bool AppendPattern(const LinearSymbologyDefinition& d, int16_t value, int32_t kind, std::vector<Kind>& kinds) {
    std::vector<int32_t> widths;
    if (!d.GetPattern(value, kind, widths) || widths.empty()) return false;
    for (int32_t w : widths) kinds.push_back(w > 1 ? Kind::Wide : Kind::Narrow);
    return true;
}

bool AppendGap(const LinearSymbologyDefinition& d, int16_t value, std::vector<Kind>& kinds) {
    const int32_t gap = d.GetGapElements(value);
    if (gap < 0 || gap > 4) return false;
    kinds.insert(kinds.end(), static_cast<size_t>(gap), Kind::Gap);
    return true;
}

struct Spread {
    int64_t sum = 0;
    int32_t count = 0, least = INT_MAX, most = 0;
    void Add(int32_t w) {
        sum += w;
        ++count;
        least = std::min(least, w);
        most = std::max(most, w);
    }
    float Mean() const { return count ? static_cast<float>(sum) / static_cast<float>(count) : 0.0f; }
};

}  // namespace

bool NarrowWideReading::IsClean(std::span<const int32_t> runs, const DecodedResult& reading,
                                const LinearSymbologyDefinition& definition) {
    if (reading.FirstElement < 0) return true;
    const auto first = static_cast<size_t>(reading.FirstElement);
    const auto last = static_cast<size_t>(reading.LastElement);
    if (last < first || last >= runs.size()) return false;

    std::vector<Kind> kinds;
    if (!AppendPattern(definition, reading.StartValue, PatternKind::Start, kinds) ||
        !AppendGap(definition, reading.StartValue, kinds))
        return false;
    for (char16_t v : reading.Text)
        if (!AppendPattern(definition, static_cast<int16_t>(v), PatternKind::Character, kinds) ||
            !AppendGap(definition, static_cast<int16_t>(v), kinds))
            return false;
    if (!AppendPattern(definition, reading.StopValue, PatternKind::Stop, kinds)) return false;
    if (kinds.size() != last - first + 1) return false;

    // Bars and spaces apart: print gain widens the one and narrows the other.
    Spread narrow[2], wide[2], gaps;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int32_t w = runs[first + i];
        const size_t colour = i % 2;
        switch (kinds[i]) {
            case Kind::Narrow: narrow[colour].Add(w); break;
            case Kind::Wide: wide[colour].Add(w); break;
            case Kind::Gap: gaps.Add(w); break;
        }
    }
    Spread allNarrow, allWide;
    for (size_t c = 0; c < 2; ++c) {
        if (narrow[c].count && wide[c].count && narrow[c].most >= wide[c].least) return false;
        allNarrow.sum += narrow[c].sum, allNarrow.count += narrow[c].count;
        allWide.sum += wide[c].sum, allWide.count += wide[c].count;
        allWide.most = std::max(allWide.most, wide[c].most);
    }
    if (allNarrow.count == 0 || allWide.count == 0) return false;
    const float n = allNarrow.Mean();
    const float ratio = allWide.Mean() / n;
    if (ratio < definition.GetMinWideRatio() || ratio > definition.GetMaxWideRatio()) return false;

    const float quiet = std::max(definition.GetQuietZone() * n, kQuietWideWidths * allWide.Mean());
    if (gaps.count && static_cast<float>(gaps.most) >= quiet) return false;
    // A run that reaches the end of the line is no measure of the zone.
    if (first > 1 && static_cast<float>(runs[first - 1]) < quiet) return false;
    if (last + 2 < runs.size() && static_cast<float>(runs[last + 1]) < quiet) return false;
    return true;
}

bool NarrowWideReading::IsClean(ScanLine& line, const DecodedResult& reading,
                                const LinearSymbologyDefinition& definition) {
    const std::vector<int32_t>& runs = line.GetRunLengths(line.GetThreshold());
    return IsClean(runs, reading, definition);
}

bool NarrowWideReading::Balance(std::span<const int32_t> runs, std::vector<int32_t>& balanced) {
    if (runs.size() < 5) return false;
    // Both lower quartiles above kBalancedNarrowMost leave nothing to
    // balance: a quartile lies above it exactly when fewer than a quarter
    // and one of its colour's widths do not (counted without ordering them).
    auto above = [&](size_t parity) {
        size_t n = 0, small = 0;
        for (size_t i = 1 + parity; i + 1 < runs.size(); i += 2) {
            ++n;
            small += runs[i] <= kBalancedNarrowMost ? 1 : 0;
        }
        return n > 0 && small < n / 4 + 1;
    };
    if (above(0) && above(1)) return false;
    // The lower quartile of each colour, the line's two ends left out (the
    // widths gathered in the thread's buffer).
    thread_local std::vector<int32_t> w;
    auto quartile = [&](size_t parity) {
        w.clear();
        for (size_t i = 1 + parity; i + 1 < runs.size(); i += 2) w.push_back(runs[i]);
        if (w.empty()) return 0;
        std::nth_element(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(w.size() / 4), w.end());
        return w[w.size() / 4];
    };
    const int32_t odd = quartile(0), even = quartile(1);
    const int32_t d = even - odd;
    if (d == 0 || std::min(odd, even) > kBalancedNarrowMost || std::min(odd, even) < 1) return false;
    balanced.resize(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const int64_t w = 2 * int64_t{runs[i]} + (i % 2 == 0 ? -d : d);
        balanced[i] = static_cast<int32_t>(std::clamp<int64_t>(w, 1, INT32_MAX));
    }
    return true;
}

ResultLog NarrowWideReading::Decode(ScanLine& line, const LinearSymbologyDefinition& definition,
                                   const LinearReaderSettings& settings,
                                   const LinearRowDecoder::ReadingCheck& check, int32_t& count) {
    // MSI's digits are pairs of a narrow and a wide element that stripes
    // and their idealised candidates match too.
    const bool msi = definition.GetReadType() == static_cast<uint64_t>(ToBits(BarCodeReadType::MSI));
    ResultLog log = LinearRowDecoder::DecodeRow(TwoWidthEngine::Instance(), line, definition,
                                                settings.CollectCandidates && !msi, check, 1,
                                                LinearRowDecoder::kGuessFit);
    count = static_cast<int32_t>(log.size());
    // The tests read the line, the definition and the reading's elements and
    // values: the readers of one definition share their verdicts.
    const LinearSymbologyDefinition* form = LinearRowDecoder::DecodeForm(definition);
    std::erase_if(log, [&](const auto& r) {
        return !LineMemo::Judged(line, LineMemo::NarrowWideClean, form, *r, [&] {
            return IsClean(line, *r, definition) && EndBarsStandAlone(line, *r);
        });
    });
    if (!log.empty() || settings.CollectCandidates || msi) return log;
    // Narrow elements of one or two pixels: blur and ink spread widen the
    // bars at the spaces' cost until a narrow bar is as wide as a wide
    // space. The row once more with that difference taken out (kept in the
    // line's memo with its verdict: it depends on the line and definition).
    const LineMemo::Decode* kept = LineMemo::Find(line.Memo().Balanced, &TwoWidthEngine::Instance(), form);
    if (!kept) {
        LineMemo::Decode made{&TwoWidthEngine::Instance(), form, definition.GetReadType(), nullptr};
        if (!line.Memo().BalancedRuns) {
            std::vector<int32_t> runs;
            const bool any = Balance(line.GetRunLengths(line.GetThreshold()), runs);
            line.Memo().BalancedRuns = any ? std::optional<std::vector<int32_t>>(std::move(runs)) : std::nullopt;
        }
        // A copy: the tests below read the line again.
        if (const std::optional<std::vector<int32_t>> balanced = *line.Memo().BalancedRuns) {
            std::shared_ptr<DecodedResult> r = TwoWidthEngine::Instance().DecodeRow(line, definition, *balanced, 0);
            made.Accepted =
                r && !r->GetText().empty() && IsClean(*balanced, *r, definition) && EndBarsStandAlone(line, *r);
            made.Result = std::move(r);
        }
        line.Memo().Balanced.push_back(std::move(made));
        kept = &line.Memo().Balanced.back();
    }
    if (kept->Result) {
        ++count;
        if (kept->Accepted) log.push_back(CopyDecode(*kept->Result, kept->ReadType, definition.GetReadType()));
    }
    return log;
}

}  // namespace zelkar::recognition
