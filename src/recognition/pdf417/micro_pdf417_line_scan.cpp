#include "recognition/pdf417/micro_pdf417_line_scan.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <span>
#include <utility>

#include "recognition/core/dark_changes.hpp"
#include "recognition/core/scan_threshold.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelkar::recognition {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The four level counts of a line added into the histogram and cleared, in
// blocks of four levels from `from` (a multiple of 4) through `to`. Each sum
// is below 2^31 (the line's length), so 32-bit lanes add it exactly.
void MergeLevelCounts(std::array<std::array<uint32_t, 256>, 4>& levels, size_t from, size_t to,
                      std::array<int64_t, 256>& histogram) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (size_t at = from; at <= to; at += 4) {
        __m128i* const a = reinterpret_cast<__m128i*>(levels[0].data() + at);
        __m128i* const b = reinterpret_cast<__m128i*>(levels[1].data() + at);
        __m128i* const c = reinterpret_cast<__m128i*>(levels[2].data() + at);
        __m128i* const d = reinterpret_cast<__m128i*>(levels[3].data() + at);
        const __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_loadu_si128(a), _mm_loadu_si128(b)),
                                          _mm_add_epi32(_mm_loadu_si128(c), _mm_loadu_si128(d)));
        // Widened to 64 bits with zero high halves (the sums are not negative).
        _mm_storeu_si128(reinterpret_cast<__m128i*>(histogram.data() + at), _mm_unpacklo_epi32(sum, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(histogram.data() + at + 2), _mm_unpackhi_epi32(sum, zero));
        _mm_storeu_si128(a, zero);
        _mm_storeu_si128(b, zero);
        _mm_storeu_si128(c, zero);
        _mm_storeu_si128(d, zero);
    }
#else
    for (size_t at = from; at <= to; at += 4)
        for (size_t j = at; j < at + 4; ++j) {
            histogram[j] = int64_t{levels[0][j]} + levels[1][j] + levels[2][j] + levels[3][j];
            levels[0][j] = levels[1][j] = levels[2][j] = levels[3][j] = 0;
        }
#endif
}

// Whether the stretch t0 .. t1 of the line (x0, y0) + t (dx, dy) meets the box.
bool Meets(const MicroPdf417LineScan::ScanBox& box, double x0, double y0, double dx, double dy, double t0,
           double t1) {
    const auto clip = [&](double origin, double step, double lo, double hi) {
        if (std::abs(step) < 1e-12) return origin >= lo && origin <= hi;
        double a = (lo - origin) / step, b = (hi - origin) / step;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    return clip(x0, dx, box.left, box.right) && clip(y0, dy, box.top, box.bottom);
}

}  // namespace

int32_t MicroPdf417LineScan::LineLevel(const std::array<int64_t, 256>& histogram, int64_t count, int32_t lowest,
                                       int32_t highest) {
    // Two gray values alone leave the search one split, after the lower
    // value: its between-class term (not negative) beats the search's
    // start, so the level is the lower value plus 1.
    if (lowest < highest && histogram[static_cast<size_t>(lowest)] > 0 && histogram[static_cast<size_t>(highest)] > 0 &&
        histogram[static_cast<size_t>(lowest)] + histogram[static_cast<size_t>(highest)] == count)
        return lowest + 1;
    return OtsuThresholdOfHistogram(histogram, count, lowest, highest);
}

void MicroPdf417LineScan::ScanAngle(const GrayImage& image, const MicroPdf417LineGate& gate, double degrees,
                                    const ScanBox& box, double spacing, MicroPdf417LineMatches& matches,
                                    std::vector<MicroPdf417LineRow>& rows, LineLevels* lineLevels,
                                    const LineChoice& choice, std::vector<uint32_t>* lines) {
    const double a = degrees * kPi / 180.0;
    const double dx = std::cos(a), dy = std::sin(a);
    const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const double half = std::hypot(box.right - box.left, box.bottom - box.top) / 2 + 1;
    // Kept by the thread and only grown: a picture's angles read thousands
    // of lines, each cut to its own length through spans.
    struct Buffers {
        std::vector<uint8_t> values;
        std::vector<int32_t> forward, backward, offsets;
        std::vector<uint32_t> first, last;
    };
    thread_local Buffers threadBuffers;
    Buffers& buffers = threadBuffers;  // bound once: a thread's variable is looked up on each use
    std::vector<uint8_t>& valueBuffer = buffers.values;
    std::vector<int32_t>& forwardBuffer = buffers.forward;
    std::vector<int32_t>& backwardBuffer = buffers.backward;
    std::vector<int32_t>& offsets = buffers.offsets;
    std::vector<uint32_t>& firstBuffer = buffers.first;
    std::vector<uint32_t>& lastBuffer = buffers.last;
    // Level counts of a line (zero between lines) and their sums.
    std::array<std::array<uint32_t, 256>, 4> levels{};
    std::array<int64_t, 256> histogram;
    // The box inside the image, in which every sampled point lies.
    const double left = std::max(box.left, 0.0), top = std::max(box.top, 0.0);
    const double right = std::min<double>(box.right, image.Width), bottom = std::min<double>(box.bottom, image.Height);
    const uint8_t* pixels = image.Pixels.data();
    const auto stride = static_cast<int32_t>(image.Width);
    const bool offsets32 = int64_t{image.Width} * image.Height <= INT32_MAX;
    uint32_t line = 0;
    for (double o = -half; o <= half; o += spacing, ++line) {
        if (choice.every > 1 && (line % choice.every == 0) == choice.others) continue;
        // The stretch of the line inside the box.
        const double x0 = cx - o * dy, y0 = cy + o * dx;
        double t0 = -half, t1 = half;
        const auto clip = [&](double origin, double step, double lo, double hi) {
            if (std::abs(step) < 1e-12) {
                if (origin < lo || origin >= hi) t1 = t0 - 1;
                return;
            }
            double a = (lo - origin) / step, b = (hi - origin) / step;
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        };
        clip(x0, dx, left, right);
        clip(y0, dy, top, bottom);
        const double tBegin = std::ceil(t0);
        if (!(t1 >= tBegin)) continue;
        if (!choice.windows.empty() && std::none_of(choice.windows.begin(), choice.windows.end(), [&](const ScanBox& w) {
                return Meets(w, x0, y0, dx, dy, tBegin, t1);
            }))
            continue;
        if (!gate.Crosses(x0, y0, dx, dy, tBegin, t1)) continue;
        // x and y are monotone in t (rounding included), so the points inside
        // the box are one stretch of whole t, found from both ends; a point is
        // found again from its t.
        const auto inside = [&](double t) {
            const double x = x0 + t * dx, y = y0 + t * dy;
            return !(x < left || y < top || x >= right || y >= bottom);
        };
        double tFirst = tBegin, tLast = std::floor(t1);
        while (tFirst <= tLast && !inside(tFirst)) tFirst += 1.0;
        while (tLast >= tFirst && !inside(tLast)) tLast -= 1.0;
        const size_t count = tLast >= tFirst ? static_cast<size_t>(tLast - tFirst) + 1 : 0;
        if (count < 30) continue;
        if (valueBuffer.size() < count) valueBuffer.resize(count);
        std::span<const uint8_t> values(valueBuffer.data(), count);
        uint8_t* const sampled = valueBuffer.data();
        int32_t threshold = 0;
        // Every point lies in the image, below 2^31: the 32-bit truncation
        // is the one of any wider type, and the offsets are worked out apart
        // from the reads, which vectorises them. The reads count the levels
        // on the way, into four histograms of every fourth value (a run of
        // equal values does not wait on its own count), cleared again over
        // the levels met: the counts of OtsuThresholdOfValues, so its level.
        // A line that is a whole row or column of the picture (the lines at
        // 0 and 90 degrees) takes the level the scan keeps for it instead,
        // a row read in place.
        if (offsets32) {
            if (offsets.size() < count) offsets.resize(count);
            // Read through a pointer taken once: stores of bytes may alias the vector.
            int32_t* const offset = offsets.data();
            size_t first = 0;
#if defined(__SSE2__)
            // Four at a time: the same double products and sums, truncated
            // alike, and y * stride by a 16-bit multiply-add (y and the
            // stride below 2^15, the high halves 0).
            if (stride < 32768 && image.Height < 32768) {
                const __m128d ax = _mm_set1_pd(dx), ay = _mm_set1_pd(dy), bx = _mm_set1_pd(x0), by = _mm_set1_pd(y0);
                const __m128d four = _mm_set1_pd(4.0);
                const __m128i rowStep = _mm_set1_epi32(stride);
                __m128d t01 = _mm_set_pd(tFirst + 1.0, tFirst), t23 = _mm_set_pd(tFirst + 3.0, tFirst + 2.0);
                for (; first + 4 <= count; first += 4) {
                    const __m128i x = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(bx, _mm_mul_pd(t01, ax))),
                                                         _mm_cvttpd_epi32(_mm_add_pd(bx, _mm_mul_pd(t23, ax))));
                    const __m128i y = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(by, _mm_mul_pd(t01, ay))),
                                                         _mm_cvttpd_epi32(_mm_add_pd(by, _mm_mul_pd(t23, ay))));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(offset + first),
                                     _mm_add_epi32(x, _mm_madd_epi16(y, rowStep)));
                    t01 = _mm_add_pd(t01, four);
                    t23 = _mm_add_pd(t23, four);
                }
            }
#endif
            for (size_t k = first; k < count; ++k) {
                const double t = tFirst + static_cast<double>(static_cast<int32_t>(k));
                offset[k] = static_cast<int32_t>(x0 + t * dx) + static_cast<int32_t>(y0 + t * dy) * stride;
            }
            // In stretches of 64 without a branch per offset (a loop that
            // vectorises), so a line that is not one ends within its first.
            const auto along = [&](int32_t step) {
                for (size_t from = 1; from < count; from += 64) {
                    const size_t to = std::min(count, from + 64);
                    uint32_t off = 0;
                    // Offsets and steps lie in 0 .. 2^31 - 1: 0 modulo 2^32 only where equal.
                    for (size_t k = from; k < to; ++k)
                        off |= static_cast<uint32_t>(offset[k]) - static_cast<uint32_t>(offset[k - 1]) -
                               static_cast<uint32_t>(step);
                    if (off != 0) return false;
                }
                return true;
            };
            const bool wholeRow = lineLevels && count == static_cast<size_t>(image.Width) && offset[0] % stride == 0 &&
                                  along(1);
            const bool wholeColumn = lineLevels && !wholeRow && count == static_cast<size_t>(image.Height) &&
                                     offset[0] < stride && along(stride);
            uint8_t lowest = 255, highest = 0;
            if (wholeRow) {
                values = std::span<const uint8_t>(pixels + offset[0], count);
            } else if (wholeColumn) {
                for (size_t k = 0; k < count; ++k) sampled[k] = pixels[static_cast<uint32_t>(offset[k])];
            } else {
                size_t k = 0;
                for (; k + 4 <= count; k += 4) {
                    const uint8_t v0 = pixels[static_cast<uint32_t>(offset[k])];
                    const uint8_t v1 = pixels[static_cast<uint32_t>(offset[k + 1])];
                    const uint8_t v2 = pixels[static_cast<uint32_t>(offset[k + 2])];
                    const uint8_t v3 = pixels[static_cast<uint32_t>(offset[k + 3])];
                    sampled[k] = v0;
                    sampled[k + 1] = v1;
                    sampled[k + 2] = v2;
                    sampled[k + 3] = v3;
                    ++levels[0][v0];
                    ++levels[1][v1];
                    ++levels[2][v2];
                    ++levels[3][v3];
                }
                for (; k < count; ++k) ++levels[0][sampled[k] = pixels[static_cast<uint32_t>(offset[k])]];
                for (const uint8_t v : values) {
                    lowest = std::min(lowest, v);
                    highest = std::max(highest, v);
                }
            }
            // Neighbours of different values, counted in stretches of 64 until
            // there are enough: any level cuts the line into at most steps + 1
            // runs, and with fewer than the 20 a row needs the line is passed
            // by (its counts cleared).
            uint32_t steps = 0;
            for (size_t from = 1; from < count && steps + 1 < 20; from += 64) {
                const size_t to = std::min(count, from + 64);
                uint32_t part = 0;
                for (size_t j = from; j < to; ++j) part += values[j] != values[j - 1] ? 1u : 0u;
                steps += part;
            }
            const bool few = steps + 1 < 20;
            if (wholeRow || wholeColumn) {
                if (few) continue;
                const int32_t at = offset[0] / stride;
                threshold = wholeRow ? lineLevels->Row(image, at) : lineLevels->Column(image, offset[0]);
            } else {
                // In blocks of four levels from lowest's block on: the counts
                // beyond lowest .. highest are 0 and their levels never read.
                // A line passed by only clears its counts.
                const size_t from = static_cast<size_t>(lowest) & ~size_t{3}, to = static_cast<size_t>(highest);
                if (few) {
                    for (auto& part : levels) std::fill(part.begin() + from, part.begin() + ((to | 3) + 1), 0u);
                    continue;
                }
                MergeLevelCounts(levels, from, to, histogram);
                threshold = MicroPdf417LineScan::LineLevel(histogram, static_cast<int64_t>(count), lowest, highest);
            }
        } else {
            for (size_t k = 0; k < count; ++k) {
                const double t = tFirst + static_cast<double>(k);
                sampled[k] = pixels[static_cast<size_t>(x0 + t * dx) +
                                    static_cast<size_t>(y0 + t * dy) * static_cast<size_t>(stride)];
            }
            threshold = OtsuThresholdOfValues(values);
        }
        // The runs of the line, once: the other direction holds the same
        // runs reversed, each starting at the last pixel of its forward run.
        // The colour changes are found sixteen pixels at a time (dark below
        // the threshold: at most threshold - 1, which lies in 1..255).
        if (firstBuffer.size() < count + 2) firstBuffer.resize(count + 2);
        uint32_t* const firstPixel = firstBuffer.data();
        firstPixel[0] = 0;
        size_t boundaries = 1;
        ForEachDarkChange(values, threshold - 1,
                          [&](size_t k) { firstPixel[boundaries++] = static_cast<uint32_t>(k); });
        const size_t total = boundaries;
        if (total < 20) continue;
        if (forwardBuffer.size() < total) {
            forwardBuffer.resize(total);
            backwardBuffer.resize(total);
            lastBuffer.resize(total + 1);
        }
        const std::span<int32_t> forward(forwardBuffer.data(), total), backward(backwardBuffer.data(), total);
        uint32_t* const lastPixel = lastBuffer.data();
        for (size_t j = 0; j + 1 < total; ++j) forward[j] = static_cast<int32_t>(firstPixel[j + 1] - firstPixel[j]);
        forward[total - 1] = static_cast<int32_t>(count - firstPixel[total - 1]);
        firstPixel[total] = static_cast<uint32_t>(count - 1);
        for (size_t j = 0; j < total; ++j) {
            backward[j] = forward[total - 1 - j];
            lastPixel[j] = (j == 0 ? static_cast<uint32_t>(count) : firstPixel[total - j]) - 1;
        }
        lastPixel[total] = 0;
        const bool firstDark = values[0] < threshold, lastDark = values[count - 1] < threshold;
        for (int32_t direction = 0; direction < 2; ++direction) {
            const std::span<const int32_t> runs = direction == 0 ? forward : backward;
            const std::span<const uint32_t> starts(direction == 0 ? firstPixel : lastPixel, total + 1);
            // Bars first.
            const size_t skip = (direction == 0 ? firstDark : lastDark) ? 0 : 1;
            if (runs.size() < skip + 20) continue;
            const MicroPdf417RunPlaces places{starts.subspan(skip), x0, y0, dx, dy, tFirst};
            for (auto& r : MicroPdf417LineReader::ParseRuns(runs.subspan(skip), places, matches)) {
                // A row address pattern and one codeword alone say too little to keep.
                if (!r.Complete && r.CentreAfter < 0 && r.Codewords.size() < 2) continue;
                r.Angle = static_cast<float>(direction == 0 ? degrees : degrees + 180);
                rows.push_back(std::move(r));
                if (lines) lines->push_back(line);
            }
        }
    }
}

}  // namespace zelkar::recognition
