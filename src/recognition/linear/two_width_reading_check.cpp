#include "recognition/linear/two_width_reading_check.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "recognition/linear/two_of_five_definitions.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Widths of one class and colour in a window.
struct Spread {
    int32_t Min = 0, Max = 0, Count = 0;
    int64_t Sum = 0;
    void Add(int32_t w) {
        Min = Count == 0 ? w : std::min(Min, w);
        Max = Count == 0 ? w : std::max(Max, w);
        Sum += w;
        ++Count;
    }
};

// Wide elements of one colour within a window differ by blur and rounding,
// not by a module or more: the widest at most half as wide again as the
// narrowest, with a pixel to spare for rounding at low resolution.
bool Even(const Spread& s) { return s.Count == 0 || s.Max <= 1.5 * s.Min + 1; }

bool Append(std::vector<int32_t>& classes, const std::vector<int32_t>& widths) {
    if (widths.empty()) return false;
    for (int32_t w : widths) classes.push_back(w == 1 ? 1 : 2);
    return true;
}

bool IsLocated(const ScanLine& line) { return typeid(line) == typeid(LocatedScanLine); }

// Whether the line's first run is dark.
bool StartsDark(ScanLine& line) {
    if (IsLocated(line)) return false;
    const LineSamples& samples = line.GetSamples();
    return samples.Length() == 0 || samples.At(0) < line.GetThreshold();
}

// What the reading's widths say about its quiet zones: the mean narrow
// width of the ten elements nearest each end, and its widest space.
struct Scale {
    double NarrowFirst = 0, NarrowLast = 0, WidestSpace = 0;
};

Scale ScaleOf(std::span<const int32_t> widths, std::span<const int32_t> classes) {
    Scale s;
    auto narrow = [&](bool fromFirst) {
        double sum = 0;
        int32_t n = 0;
        for (size_t k = 0; k < std::min<size_t>(widths.size(), 10); ++k) {
            const size_t i = fromFirst ? k : widths.size() - 1 - k;
            if (classes[i] != 1) continue;
            sum += widths[i];
            ++n;
        }
        return n == 0 ? 0.0 : sum / n;
    };
    s.NarrowFirst = narrow(true);
    s.NarrowLast = narrow(false);
    for (size_t i = 1; i < widths.size(); i += 2) s.WidestSpace = std::max(s.WidestSpace, static_cast<double>(widths[i]));
    return s;
}

// The margins of a reading on the line's own runs; the line's first and
// last runs end at its edges.
void RunMargins(std::span<const int32_t> runs, int64_t first, int64_t last, TwoWidthReadingCheck::Margin& before,
                TwoWidthReadingCheck::Margin& after) {
    const auto count = static_cast<int64_t>(runs.size());
    before = {static_cast<double>(runs[static_cast<size_t>(first - 1)]),
              first >= 2 ? static_cast<double>(runs[static_cast<size_t>(first - 2)]) : 0.0, first == 1};
    after = {static_cast<double>(runs[static_cast<size_t>(last + 1)]),
             last + 2 < count ? static_cast<double>(runs[static_cast<size_t>(last + 2)]) : 0.0, last + 2 == count};
}

// The margin in the picture from point p outwards along (ux, uy): past the
// last dark sample within skip of it (the frame may place the edge a pixel
// or two off its bar; less than a narrow space and bar), light at most reach long, then
// the dark that follows (up to reach again).
TwoWidthReadingCheck::Margin PictureMargin(const GrayImage& picture, PointF p, double ux, double uy, double skip,
                                           double reach, int level) {
    constexpr double kStep = 0.5;
    auto at = [&](double t, bool& outside) {
        const long x = RoundHalfAway(p.X + ux * t), y = RoundHalfAway(p.Y + uy * t);
        outside = x < 0 || y < 0 || x >= picture.Width || y >= picture.Height;
        return outside ? 255 : static_cast<int>(picture.Pixels[static_cast<size_t>(x) +
                                                               static_cast<size_t>(y) * static_cast<size_t>(picture.Width)]);
    };
    TwoWidthReadingCheck::Margin m;
    bool outside = false;
    double lightFrom = 0;
    for (double t = 0; t <= skip; t += kStep)
        if (at(t, outside) < level) lightFrom = t + kStep;
    double t = lightFrom;
    for (; t <= lightFrom + reach; t += kStep) {
        if (at(t, outside) < level) break;
        if (outside) {
            m.Light = t - lightFrom;
            m.Edge = true;
            return m;
        }
    }
    m.Light = std::min(t - lightFrom, reach);
    if (t > lightFrom + reach) return m;
    const double darkFrom = t;
    for (; t <= darkFrom + reach; t += kStep)
        if (at(t, outside) >= level || outside) break;
    m.DarkBeyond = t - darkFrom;
    return m;
}

}  // namespace

std::optional<std::vector<int32_t>> TwoWidthReadingCheck::Classes(const DecodedResult& reading,
                                                                  const LinearSymbologyDefinition& definition) {
    std::vector<int32_t> classes, widths;
    if (!definition.GetPattern(reading.StartValue, PatternKind::Start, widths) || !Append(classes, widths))
        return std::nullopt;
    classes.insert(classes.end(), static_cast<size_t>(std::max(definition.GetGapElements(reading.StartValue), 0)), 1);
    const bool pairs = TwoWidthEngine::IsInterleaved(definition.GetReadType());
    for (char16_t v : reading.Text) {
        if (pairs) {
            if (v > 99) return std::nullopt;
            const auto bars = TwoOfFiveDigits::Widths(v / 10), spaces = TwoOfFiveDigits::Widths(v % 10);
            for (size_t i = 0; i < 5; ++i) {
                classes.push_back(bars[i] == 1 ? 1 : 2);
                classes.push_back(spaces[i] == 1 ? 1 : 2);
            }
        } else if (!definition.GetPattern(static_cast<int16_t>(v), PatternKind::Character, widths) ||
                   !Append(classes, widths)) {
            return std::nullopt;
        }
        classes.insert(classes.end(), static_cast<size_t>(std::max(definition.GetGapElements(v), 0)), 1);
    }
    if (!definition.GetPattern(reading.StopValue, PatternKind::Stop, widths) || !Append(classes, widths))
        return std::nullopt;
    return classes;
}

bool TwoWidthReadingCheck::ClassifiesCleanly(std::span<const int32_t> widths, std::span<const int32_t> classes,
                                             int32_t window, float minRatio, float maxRatio) {
    const size_t n = widths.size();
    if (n == 0 || classes.size() != n || window < 2) return false;
    const auto w = static_cast<size_t>(window);
    auto judge = [&](size_t from, size_t to) {
        Spread spread[2][2];  // [colour: bar, space][class: narrow, wide]
        for (size_t i = from; i < to; ++i) spread[i % 2][classes[i] == 1 ? 0 : 1].Add(widths[i]);
        int64_t narrowSum = 0, wideSum = 0;
        int32_t narrowCount = 0, wideCount = 0;
        for (const auto& colour : spread) {
            const Spread& narrow = colour[0];
            const Spread& wide = colour[1];
            if (narrow.Count > 0 && wide.Count > 0 && wide.Min <= narrow.Max) return false;
            if (!Even(wide)) return false;
            narrowSum += narrow.Sum;
            narrowCount += narrow.Count;
            wideSum += wide.Sum;
            wideCount += wide.Count;
        }
        if (narrowCount == 0 || wideCount == 0 || narrowSum <= 0) return true;
        const float wide = static_cast<float>(wideSum) / static_cast<float>(wideCount);
        const float narrow = static_cast<float>(narrowSum) / static_cast<float>(narrowCount);
        return TwoWidthEngine::RatioWithin(wide, narrow, minRatio, maxRatio, true);
    };
    if (n <= w) return judge(0, n);
    for (size_t from = 0; from + w <= n; from += w / 2)
        if (!judge(from, from + w)) return false;
    return judge(n - w, n);
}

bool TwoWidthReadingCheck::IsQuiet(const Margin& margin, double narrow, double widestSpace, float quiet) {
    if (!(narrow > 0)) return false;
    if (margin.Light >= quiet * narrow) return true;
    // The picture may cut the quiet zone; its edge may not cut a bar.
    if (margin.Edge) return margin.Light >= std::max(1.0, 0.5 * narrow);
    // Wider than any space by a tenth and a pixel at least.
    const bool wider = margin.Light >= widestSpace + std::max(1.0, 0.1 * widestSpace);
    return wider && margin.DarkBeyond >= 2 * narrow;
}

bool TwoWidthReadingCheck::Passes(ScanLine& line, const DecodedResult& reading,
                                  const LinearSymbologyDefinition& definition) {
    const std::vector<int32_t>& runs = line.GetRunLengths(line.GetThreshold());
    // A reading of a candidate's idealised widths holds its element count in
    // its last element and begins at the row's first bar: its widths are
    // judged by their fit, its quiet zones on the row.
    const bool guessed = reading.FirstElement < 0;
    if (guessed && !IsLocated(line)) return false;
    const int64_t first = guessed ? 1 : reading.FirstElement, last = reading.LastElement;
    const auto count = static_cast<int64_t>(runs.size());
    if (first < 1 || last < first || last + 1 >= count) return false;
    // The reading begins with a bar.
    if ((first % 2 == 0) != StartsDark(line)) return false;
    const auto classes = Classes(reading, definition);
    if (!classes || static_cast<int64_t>(classes->size()) != last - first + 1) return false;
    const int32_t character = definition.GetCharacterElementCount() *
                              (TwoWidthEngine::IsInterleaved(definition.GetReadType()) ? 2 : 1);
    const int32_t window = 2 * (character + std::max(definition.GetGapElements(0), 0));
    const auto widths = std::span<const int32_t>(runs).subspan(static_cast<size_t>(first), classes->size());
    if (!guessed &&
        !ClassifiesCleanly(widths, *classes, window, definition.GetMinWideRatio(), definition.GetMaxWideRatio()))
        return false;

    const Scale s = ScaleOf(widths, *classes);
    const float quiet = definition.GetQuietZone();
    double values = 0;
    for (int32_t w : widths) values += w;
    const GrayImage* picture = line.Context().Gray.get();
    // Where the reading lies in the picture: the start of its first element
    // and the end of its last.
    PointF a, b;
    bool framed = false;
    auto* located = IsLocated(line) ? static_cast<LocatedScanLine*>(&line) : nullptr;
    if (located) {
        const std::vector<PointF> edges = located->RunEdges();
        if (edges.size() == runs.size() + 1) {
            a = edges[static_cast<size_t>(first)];
            b = edges[static_cast<size_t>(last + 1)];
            framed = true;
        }
    } else {
        double total = 0, before = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            if (static_cast<int64_t>(i) == first) before = total;
            total += runs[i];
        }
        const Point p = line.GetStart(), q = line.GetEnd();
        auto at = [&](double k) {
            const double f = total > 1 ? std::clamp((k - 0.5) / (total - 1), 0.0, 1.0) : 0.0;
            return PointF{static_cast<float>(p.X + (q.X - p.X) * f), static_cast<float>(p.Y + (q.Y - p.Y) * f)};
        };
        a = at(before);
        b = at(before + values);
        framed = true;
    }
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    const double length = std::hypot(dx, dy);
    if (!framed || !picture || !(length > 0) || !(values > 0)) {
        if (located) return false;
        Margin before, after;
        RunMargins(runs, first, last, before, after);
        return IsQuiet(before, s.NarrowFirst, s.WidestSpace, quiet) && IsQuiet(after, s.NarrowLast, s.WidestSpace, quiet);
    }
    const double scale = length / values, ux = dx / length, uy = dy / length;
    // The level halfway between the reading's dark and light samples.
    std::vector<int> own;
    for (double t = 0; t <= length; t += 0.5) {
        const long x = RoundHalfAway(a.X + ux * t), y = RoundHalfAway(a.Y + uy * t);
        if (x >= 0 && y >= 0 && x < picture->Width && y < picture->Height)
            own.push_back(picture->Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(picture->Width)]);
    }
    if (own.size() < 8) return false;
    std::sort(own.begin(), own.end());
    const int level = (own[own.size() / 10] + own[own.size() * 9 / 10]) / 2;
    const double narrowPx = std::max(s.NarrowFirst, s.NarrowLast) * scale;
    const double reach = quiet * narrowPx + 2, skip = 0.5 * narrowPx + 1.5;
    auto inValues = [&](Margin m) {
        m.Light /= scale;
        m.DarkBeyond /= scale;
        return m;
    };
    auto dark = [&](PointF p) {
        const long x = RoundHalfAway(p.X), y = RoundHalfAway(p.Y);
        return x >= 0 && y >= 0 && x < picture->Width && y < picture->Height &&
               picture->Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(picture->Width)] < level;
    };
    // One end (p, outwards along o) is quiet on the line and on the lines a
    // few narrow widths to either side that cross the reading's end bar: a
    // line leaving the bars of a tilted symbol before its end sees light
    // where the rows beside it see the symbol going on.
    auto quietEnd = [&](PointF p, double ox, double oy, const Margin& onLine, double narrow) {
        if (!IsQuiet(onLine, narrow, s.WidestSpace, quiet)) return false;
        const double step = std::max(1.0, narrowPx);
        for (int k : {-3, -2, -1, 1, 2, 3}) {
            const PointF q{static_cast<float>(p.X - uy * step * k), static_cast<float>(p.Y + ux * step * k)};
            const PointF inside{static_cast<float>(q.X - ox * 0.5 * narrowPx), static_cast<float>(q.Y - oy * 0.5 * narrowPx)};
            if (!dark(inside)) continue;
            // No light beyond the end bar: the line runs along a bearer or
            // beyond the bars' ends, not across a symbol going on.
            const Margin m = inValues(PictureMargin(*picture, q, ox, oy, skip, reach, level));
            if (m.Light < 0.5 * narrow) continue;
            if (!IsQuiet(m, narrow, s.WidestSpace, quiet)) return false;
        }
        return true;
    };
    Margin before, after;
    if (located) {
        // The located row's light ends are the locator's padding: the
        // picture itself must show the quiet zones.
        before = inValues(PictureMargin(*picture, a, -ux, -uy, skip, reach, level));
        after = inValues(PictureMargin(*picture, b, ux, uy, skip, reach, level));
    } else {
        RunMargins(runs, first, last, before, after);
    }
    return quietEnd(a, -ux, -uy, before, s.NarrowFirst) && quietEnd(b, ux, uy, after, s.NarrowLast);
}

}  // namespace zelkar::recognition
