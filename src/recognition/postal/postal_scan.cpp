// The postal scan: lines over the whole gray image in four directions, on
// each the first run of five similar bars after a quiet zone, the walk across
// the symbol from that bar, its closing gap, and the decoders in turn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "recognition/core/dark_changes.hpp"
#include "recognition/postal/postal_reader.hpp"
#include "recognition/postal/postal_walk.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace postal {

namespace {

using R = BarCodeReadType;
constexpr uint64_t T(R t) { return static_cast<uint64_t>(ToBits(t)); }

constexpr int32_t kMinimumThreshold = 20;
constexpr int32_t kSimilarBars = 5;
constexpr int32_t kMinimumRuns = 32;

// The samples of one scan line, with the position of sample k.
struct LineSampler {
    const GrayImage& image;
    Orientation direction;
    int32_t index;  // row or column

    int32_t Length() const {
        return direction == Orientation::East || direction == Orientation::West ? image.Width : image.Height;
    }
    Point At(int32_t k) const {
        switch (direction) {
            case Orientation::East: return {k, index};
            case Orientation::West: return {image.Width - 1 - k, index};
            case Orientation::South: return {index, k};
            case Orientation::North: return {index, image.Height - 1 - k};
        }
        return {k, index};
    }
    // The runs of dark (below t) and light samples At(0) .. At(Length() - 1),
    // the first of the first sample's class: from the row or column of a
    // whole pixel array (a line read the other way has its runs reversed),
    // from the bounds-safe samples in `values` otherwise.
    void Runs(int32_t t, std::vector<uint8_t>& values, std::vector<int32_t>& runs) const {
        const int32_t n = Length();
        const size_t w = static_cast<size_t>(std::max(image.Width, 0)), h = static_cast<size_t>(std::max(image.Height, 0));
        if (n <= 0 || image.Pixels.size() < w * h) {
            values.resize(static_cast<size_t>(std::max(n, 0)));
            for (int32_t k = 0; k < n; ++k) values[static_cast<size_t>(k)] = GrayPixelAccess::GetValueAtPoint(image, At(k));
            RunsOfSamples(values, t, runs);
            return;
        }
        const auto count = static_cast<size_t>(n);
        const uint8_t* pixels = image.Pixels.data();
        const size_t at = static_cast<size_t>(index);
        if (direction == Orientation::East || direction == Orientation::West) {
            RunsOfSamples(std::span<const uint8_t>(pixels + at * w, count), t, runs);
        } else {
            values.resize(count);
            for (size_t k = 0; k < count; ++k) values[k] = pixels[at + k * w];
            RunsOfSamples(values, t, runs);
        }
        if (direction == Orientation::West || direction == Orientation::North) std::reverse(runs.begin(), runs.end());
    }

    // The runs of the samples into a reused list.
    static void RunsOfSamples(std::span<const uint8_t> samples, int32_t t, std::vector<int32_t>& runs) {
        runs.clear();
        if (samples.empty()) return;
        size_t start = 0;
        // Below t is at most t - 1 (none for t of 0 or less).
        ForEachDarkChange(samples, t <= 0 ? -1 : t - 1, [&](size_t i) {
            runs.push_back(static_cast<int32_t>(i - start));
            start = i;
        });
        runs.push_back(static_cast<int32_t>(samples.size() - start));
    }
};

// The runs of the lines of one pass, kept for a later pass that reads the
// same lines the other way: a line read the other way has its runs reversed.
class KeptRuns {
public:
    void Start(int32_t lines) {
        runs_.clear();
        spans_.assign(static_cast<size_t>(std::max(lines, 0)), {0, kNone});
    }
    // A line whose runs hold no similar bars either way (`bars` false) is
    // kept as such, its runs not.
    void Keep(int32_t index, std::span<const int32_t> runs, bool bars) {
        if (index < 0 || static_cast<size_t>(index) >= spans_.size()) return;
        if (!bars) {
            spans_[static_cast<size_t>(index)] = {0, kBarless};
            return;
        }
        spans_[static_cast<size_t>(index)] = {runs_.size(), runs.size()};
        runs_.insert(runs_.end(), runs.begin(), runs.end());
    }
    // Whether the line was kept with no similar bars: read the other way it
    // holds no symbol either.
    bool Barless(int32_t index) const {
        return index >= 0 && static_cast<size_t>(index) < spans_.size() && spans_[static_cast<size_t>(index)].second == kBarless;
    }
    // The kept runs of the line reversed into `runs`; false when none were kept.
    bool TakeReversed(int32_t index, std::vector<int32_t>& runs) const {
        if (index < 0 || static_cast<size_t>(index) >= spans_.size()) return false;
        const auto [begin, count] = spans_[static_cast<size_t>(index)];
        if (count == kNone || count == kBarless) return false;
        const auto first = runs_.begin() + static_cast<std::ptrdiff_t>(begin);
        runs.assign(std::make_reverse_iterator(first + static_cast<std::ptrdiff_t>(count)), std::make_reverse_iterator(first));
        return true;
    }

private:
    static constexpr size_t kNone = SIZE_MAX, kBarless = SIZE_MAX - 1;
    std::vector<int32_t> runs_;
    std::vector<std::pair<size_t, size_t>> spans_;  // begin and count in runs_, kNone: not kept, kBarless: no bars
};

// The decoders of the walk in their order, each under its read type.
std::optional<PostalReading> DecodeWalk(const Walk& walk, uint64_t readTypes) {
    using Decoder = std::optional<PostalReading> (*)(const Walk&);
    const std::pair<R, Decoder> decoders[] = {
        {R::Postnet, &DecodePostnet},         {R::Planet, &DecodePlanet},
        {R::OneCode, &DecodeIntelligentMail}, {R::AustraliaPost, &DecodeAustraliaPost},
        {R::RM4SCC, &DecodeRm4scc},
    };
    for (const auto& [type, decode] : decoders) {
        if ((readTypes & T(type)) == 0) continue;
        if (auto reading = decode(walk)) return reading;
    }
    return std::nullopt;
}

// The symbol whose first bar is run i of the line, or none.
std::optional<PostalReading> TryBar(ScanContext& context, Orientation direction, int32_t t, int32_t checkMode,
                                    Point p) {
    const auto end = WalkEnd(*context.Gray, direction, t, p);
    if (!end) return std::nullopt;
    // The walk ends where its runs fix the symbol's end; the rest of the
    // line counts only for the quality of a symbol read.
    auto walk = WalkBetween(context, direction, t, p, *end, true);
    if (!walk || walk->RunCount() < kMinimumRuns) return std::nullopt;
    walk->CheckMode = checkMode;
    walk->End = FindSymbolEnd(walk->Runs);
    if (walk->End < kMinimumRuns || walk->End >= walk->RunCount()) return std::nullopt;
    const auto f = static_cast<size_t>(walk->End);
    if (!(static_cast<double>(walk->Runs[f]) > 1.65 * static_cast<double>(walk->Runs[2]))) return std::nullopt;
    auto reading = DecodeWalk(*walk, context.ReadTypes);
    if (reading) {
        const auto whole = WalkBetween(context, direction, t, p, *end);
        reading->Result->Quality = PitchQuality(whole ? whole->Starts : walk->Starts);
    }
    return reading;
}

// The first symbol of one scan line. `earlier`: the runs of a pass over the
// same lines the other way (at the same thresholds), else none; `keep`
// takes this line's runs, or none.
std::optional<PostalReading> FindSymbolOnLine(ScanContext& context, const LineSampler& line, int32_t checkMode,
                                              std::vector<uint8_t>& values, std::vector<int32_t>& runs,
                                              const KeptRuns* earlier, KeptRuns* keep) {
    // Five similar bars nowhere on the line the other way: nowhere this way.
    if (earlier && earlier->Barless(line.index)) return std::nullopt;
    // The line's values are a whole row or column (turned for West and
    // North): its threshold is the scan's for that row or column.
    const bool row = line.direction == Orientation::East || line.direction == Orientation::West;
    const int32_t level =
        row ? context.LineLevels.Row(line.image, line.index) : context.LineLevels.Column(line.image, line.index);
    const int32_t t = std::max(level, kMinimumThreshold);
    if (!earlier || !earlier->TakeReversed(line.index, runs)) line.Runs(t, values, runs);
    // Without five similar bars anywhere no run starts a symbol.
    const bool bars = MayHoldSimilarBars(runs, kSimilarBars);
    if (keep) keep->Keep(line.index, runs, bars);
    if (!bars) return std::nullopt;
    int64_t offset = 0;  // sample index of run i
    for (size_t i = 0; i < runs.size();) {
        const int32_t c = CountSimilarBars(runs, i, kSimilarBars);
        size_t next = i + 1;
        if (c >= kSimilarBars) {
            const bool quiet = i < 2 || int64_t{runs[i - 1]} > 8 * int64_t{runs[i]};
            if (quiet) {
                if (auto reading = TryBar(context, line.direction, t, checkMode, line.At(static_cast<int32_t>(offset))))
                    return reading;
            }
        } else if (c > 1) {
            next = i + static_cast<size_t>(c);
        }
        for (size_t k = i; k < next && k < runs.size(); ++k) offset += runs[k];
        i = next;
    }
    return std::nullopt;
}

}  // namespace

float AngleOf(Orientation orientation) {
    switch (orientation) {
        case Orientation::East: return 0;
        case Orientation::South: return 90;
        case Orientation::West: return 180;
        case Orientation::North: return 270;
    }
    return 0;
}

float PitchQuality(std::span<const Point> starts) {
    if (starts.empty()) return 0;
    auto range = [&](auto coordinate) {
        int32_t lo = coordinate(starts[0]), hi = lo;
        for (const Point& p : starts) {
            lo = std::min(lo, coordinate(p));
            hi = std::max(hi, coordinate(p));
        }
        return int64_t{hi} - lo;
    };
    const bool useX = range([](const Point& p) { return p.X; }) > range([](const Point& p) { return p.Y; });
    std::vector<int64_t> d;
    for (size_t k = 2; k < starts.size(); k += 2) {
        const Point a = starts[k - 2], b = starts[k];
        d.push_back(std::llabs(useX ? int64_t{b.X} - a.X : int64_t{b.Y} - a.Y));
    }
    if (d.size() > 2) d = std::vector<int64_t>(d.begin() + 1, d.end() - 1);
    int64_t s = 0;
    for (int64_t v : d) s += v;
    if (d.empty() || s <= 0) return 0;
    const float mean = static_cast<float>(s) / static_cast<float>(d.size());
    float deviation = 0;
    for (int64_t v : d) deviation += std::fabs(static_cast<float>(v) - mean);
    return (1.0f - deviation / static_cast<float>(s)) * 100.0f;
}


}  // namespace postal

uint64_t PostalReader::ReadTypes() {
    using R = BarCodeReadType;
    auto t = [](R r) { return static_cast<uint64_t>(ToBits(r)); };
    return t(R::AustraliaPost) | t(R::Postnet) | t(R::Planet) | t(R::OneCode) | t(R::RM4SCC);
}

ResultLog PostalReader::DecodeAll(ScanContext& context, int32_t checkMode) {
    using postal::Orientation;
    ResultLog results;
    if (!context.Gray || (context.ReadTypes & ReadTypes()) == 0) return results;
    const GrayImage& image = *context.Gray;
    struct Pass {
        Orientation direction;
        int32_t step;
    };
    constexpr Pass passes[] = {
        {Orientation::East, 2}, {Orientation::West, 4}, {Orientation::South, 4}, {Orientation::North, 4}};
    // One line's samples and runs, reused from line to line. The West and
    // North passes read lines of the East and South passes the other way:
    // those keep the runs of the lines the next pass reads.
    std::vector<uint8_t> values;
    std::vector<int32_t> runs;
    postal::KeptRuns kept;
    for (const Pass& pass : passes) {
        if (!results.empty()) break;
        const bool rows = pass.direction == Orientation::East || pass.direction == Orientation::West;
        const int32_t lines = rows ? image.Height : image.Width;
        const bool keeps = pass.direction == Orientation::East || pass.direction == Orientation::South;
        const bool reverses = !keeps;
        const int32_t nextStep = 4;  // of the West and North passes
        if (keeps) kept.Start(lines);
        for (int32_t index = 0; index < lines; index += pass.step) {
            if (context.Expired.load(std::memory_order_relaxed)) return results;
            const postal::LineSampler line{image, pass.direction, index};
            postal::KeptRuns* keep = keeps && index % nextStep == 0 ? &kept : nullptr;
            auto reading = postal::FindSymbolOnLine(context, line, checkMode, values, runs, reverses ? &kept : nullptr, keep);
            if (!reading) continue;
            auto& result = reading->Result;
            const float angle = postal::AngleOf(pass.direction) + (reading->UpsideDown ? 180.0f : 0.0f);
            result->SetAngle(std::fmod(angle, 360.0f));
            const std::u16string text = result->GetText();
            const bool seen =
                std::any_of(results.begin(), results.end(), [&](const auto& r) { return r->GetText() == text; });
            if (!seen) results.push_back(std::move(result));
        }
    }
    return results;
}

}  // namespace zelkar::recognition
