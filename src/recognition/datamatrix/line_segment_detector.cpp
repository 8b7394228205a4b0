#include "recognition/datamatrix/line_segment_detector.hpp"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/datamatrix/lsd_thread_storage.hpp"
#include "recognition/datamatrix/rectangle_validator.hpp"
#include "recognition/datamatrix/used_map_block.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

size_t Index(const FloatGrid& g, int32_t x, int32_t y) {
    return static_cast<size_t>(y) * static_cast<size_t>(g.Width) + static_cast<size_t>(x);
}

// A hint to fetch the line holding p; no effect on any value.
inline void Prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Marks the cells of a used-map row: 0 (free) where the pixel has an angle
// and is not excluded, 2 elsewhere. Sixteen at a time.
void MarkFreeRow(const float* angles, const uint8_t* excluded, uint8_t* marks, int32_t n) {
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128 undefined = _mm_set1_ps(LevelLineField::kNotDefined);
    const __m128i zero = _mm_setzero_si128(), taken = _mm_set1_epi8(2);
    for (; x + 16 <= n; x += 16) {
        const __m128i a = _mm_packs_epi32(_mm_castps_si128(_mm_cmpgt_ps(_mm_loadu_ps(angles + x), undefined)),
                                          _mm_castps_si128(_mm_cmpgt_ps(_mm_loadu_ps(angles + x + 4), undefined)));
        const __m128i b = _mm_packs_epi32(_mm_castps_si128(_mm_cmpgt_ps(_mm_loadu_ps(angles + x + 8), undefined)),
                                          _mm_castps_si128(_mm_cmpgt_ps(_mm_loadu_ps(angles + x + 12), undefined)));
        __m128i free = _mm_packs_epi16(a, b);
        if (excluded)
            free = _mm_and_si128(free, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(excluded + x)), zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(marks + x), _mm_andnot_si128(free, taken));
    }
#endif
    for (; x < n; ++x) marks[x] = angles[x] > LevelLineField::kNotDefined && !(excluded && excluded[x] != 0) ? 0 : 2;
}

}  // namespace

namespace {

template <class T>
void ReleaseAbove(std::vector<T>& v, size_t keep) {
    if (v.capacity() * sizeof(T) > keep) std::vector<T>().swap(v);
}

}  // namespace

void LineSegmentDetector::ReleaseStorage(size_t keep) {
    LsdThreadStorage& storage = ThreadLsdStorage();
    for (FieldArrays& kept : storage.Fields) {
        ReleaseAbove(kept.Angles, keep);
        ReleaseAbove(kept.Magnitudes, keep);
        ReleaseAbove(kept.CosineSine, keep);
    }
    ReleaseAbove(storage.Order, keep);
    ReleaseAbove(storage.Bins, keep);
    ReleaseAbove(storage.Defined, keep);
    ReleaseAbove(storage.GrayRows, keep);
    ReleaseAbove(storage.Region, keep);
    ReleaseAbove(storage.Grown, keep);
    ReleaseAbove(storage.Keep, keep);
    if (storage.Used.Bytes() > keep) storage.Used.Release();
}

namespace {

void CheckSides(int32_t width, int32_t height) {
    if (width > LineSegmentDetector::kMaxSide || height > LineSegmentDetector::kMaxSide)
        throw ArgumentOutOfRangeException("The line segment detector takes grids of at most 32767 pixels a side.");
}

}  // namespace

std::vector<SegmentRectangle> LineSegmentDetector::Detect(const FloatGrid& image, const std::vector<uint8_t>* excluded,
                                                          ValidationGate gate) {
    CheckSides(image.Width, image.Height);
    if (image.Width < 2 || image.Height < 2) return {};
    const LevelLineField field(image, kTolerance);
    return DetectInField(field, image.Width, image.Height, excluded, gate);
}

std::vector<SegmentRectangle> LineSegmentDetector::Detect(const GrayImage& image, const std::vector<uint8_t>* excluded,
                                                          ValidationGate gate) {
    CheckSides(image.Width, image.Height);
    if (image.Width < 2 || image.Height < 2) return {};
    const LevelLineField field(image, kTolerance);
    return DetectInField(field, image.Width, image.Height, excluded, gate);
}

std::vector<SegmentRectangle> LineSegmentDetector::DetectInField(const LevelLineField& field, int32_t width,
                                                                 int32_t height, const std::vector<uint8_t>* excluded,
                                                                 ValidationGate gate) {
    const struct {
        int32_t Width, Height;
    } image{width, height};
    const double logNT = 2.5 * (std::log10(static_cast<double>(image.Width)) + std::log10(static_cast<double>(image.Height))) +
                         std::log10(11.0);
    const int32_t minimumRegion = static_cast<int32_t>(-logNT / std::log10(kProbability));
    // Pixels without an angle join no region: marked as used (2) from the
    // start, so growing tests one byte a neighbour; only pixels with an
    // angle are ever released.
    if (excluded && excluded->size() != field.Angles.Cells.size())
        throw ArgumentException("The excluded-pixel mask must have one byte for each pixel of the grid.");
    // The used map and the region keep their storage in the thread.
    UsedMap& used = ThreadLsdStorage().Used;
    used.ResetFrame(image.Width, image.Height);
    for (int32_t y = 0; y < image.Height; ++y) {
        const size_t first = Index(field.Angles, 0, y);
        MarkFreeRow(field.Angles.Cells.data() + first, excluded ? excluded->data() + first : nullptr, &used.At(0, y),
                    image.Width);
    }
    std::vector<PackedPixel>& region = ThreadLsdStorage().Region;
    // The rectangles of the regions grown and refined, validated once all
    // are known (validation reads only the angles).
    std::vector<SegmentRectangle>& grown = ThreadLsdStorage().Grown;
    grown.clear();
    // Seeds come in order of strength, all over the grid: the mark and the
    // cosine and sine of a seed some places ahead are fetched early (most
    // seeds are taken by then; a grown one reads its rows itself).
    constexpr size_t kAhead = 8;
    // Neither the order nor the used map's storage changes while seeds are
    // taken: their places are read once.
    const PackedPixel* order = field.Order.data();
    const size_t seeds = field.Order.size();
    uint8_t* const marks = used.Data();
    const float* cs = field.CosineSine.data();
    const auto w = static_cast<ptrdiff_t>(image.Width);
    const auto stride = static_cast<ptrdiff_t>(used.Stride());
    const auto markOf = [&](PackedPixel p) { return marks + (static_cast<ptrdiff_t>(p.Y) + 1) * stride + p.X + 1; };
    for (size_t s = 0; s < seeds; ++s) {
        if (s + kAhead < seeds) {
            const PackedPixel next = order[s + kAhead];
            Prefetch(markOf(next));
            Prefetch(cs + 2 * (static_cast<ptrdiff_t>(next.Y) * w + next.X));
        }
        const PackedPixel pixel = order[s];
        uint8_t& mark = *markOf(pixel);
        if (mark != 0) continue;
        // A seed with no free neighbour grows a region of one pixel, below
        // the least size (at least 2 for any grid): it is only taken.
        if (minimumRegion > 1 && (FreeBlock(&mark, stride) & ~kBlockCentre) == 0) {
            mark = 1;
            continue;
        }
        const float angle = RegionGrower::Grow(pixel, field, region, used, kTolerance);
        if (static_cast<int32_t>(region.size()) < minimumRegion) continue;
        SegmentRectangle rectangle =
            RegionGrower::RegionToRectangle(region, field.Magnitudes, angle, kTolerance, kProbability);
        if (!RegionGrower::Refine(region, field, rectangle, used, kTolerance, kProbability, 0.7))
            continue;
        grown.push_back(rectangle);
    }
    std::vector<uint8_t>& keep = ThreadLsdStorage().Keep;
    keep.assign(grown.size(), gate ? 0 : 1);
    if (gate) gate(grown, keep);
    std::vector<SegmentRectangle> segments;
    for (size_t k = 0; k < grown.size(); ++k) {
        if (keep[k] == 0) continue;
        RectangleValidator validator(grown[k], logNT);
        if (!validator.ImproveToMeaningful(field.Angles)) continue;
        SegmentRectangle rectangle = validator.Rectangle();
        rectangle.X1 += 0.5;
        rectangle.Y1 += 0.5;
        rectangle.X2 += 0.5;
        rectangle.Y2 += 0.5;
        segments.push_back(rectangle);
    }
    return segments;
}

}  // namespace zelkar::recognition
