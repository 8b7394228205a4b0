/*
 * Creates, converts, copies and scales bitmaps whose pixels live in a cairo image surface. Colours
 * enter through ToStored and leave through FromStored, which apply the colour and alpha tags;
 * whole-row copies skip both when the stored words already agree. The pixel memory is tied to the
 * surface by cairo user data, so it is given back when the last surface reference goes, not when
 * the Bitmap does. Rows after the first may be left unwritten for a while, so code that touches
 * the surface directly must first call WriteDeferredRows, and direct pixel writes must end with
 * NotifyPixelsChanged.
 */
#include "platform/raster/bitmap.hpp"

#include <algorithm>
#include <cstring>

#include "platform/raster/pixel_store.hpp"
#include "util/limits.hpp"

namespace zelkar::raster {

namespace {

const cairo_user_data_key_t kReleaseKey{};

struct ReleaseRecord {
    ReleaseProc proc;
    void* pixels;
    void* context;
};

// Runs when cairo destroys the surface, which may be after the Bitmap is gone if something else
// still references it. A null proc is allowed and just frees the record.
void RunRelease(void* data) {
    auto* rec = static_cast<ReleaseRecord*>(data);
    if (rec->proc) rec->proc(rec->pixels, rec->context);
    delete rec;
}

const cairo_user_data_key_t kStoreKey{};

// Keeps the capacity that Take reported, because Give needs that figure and not the size that was
// asked for.
struct StoreBlock {
    void* pixels;
    size_t capacity;
};

void GiveBack(void* data) {
    auto* block = static_cast<StoreBlock*>(data);
    pixel_store::Give(block->pixels, block->capacity);
    delete block;
}

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Keeps the top 5, 6 and 5 bits and refills the low bits from the high ones, so 255 stays 255. Red
// 128 becomes 16 in five bits and then 132; reducing 132 again gives 132, so repeated passes lose
// nothing more. The incoming alpha is ignored.
inline uint32_t Reduce565(uint32_t argb) {
    const uint32_t r5 = (argb >> 19) & 0x1F, g6 = (argb >> 10) & 0x3F, b5 = (argb >> 3) & 0x1F;
    return Pack(255, (r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2));
}

}  // namespace

uint32_t Premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    // Adding 127 rounds to nearest: red 255 at alpha 128 is (32640 + 127) / 255 = 128.
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return Pack(a, mul((argb >> 16) & 0xFF), mul((argb >> 8) & 0xFF), mul(argb & 0xFF));
}

uint32_t Unpremultiply(uint32_t premul) {
    const uint32_t a = premul >> 24;
    if (a == 255) return premul;
    if (a == 0) return 0;
    // Adding half of alpha rounds to nearest. The cap matters only for words whose colour exceeds
    // their alpha, which are not valid premultiplied pixels but can occur in installed memory.
    auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return Pack(a, div((premul >> 16) & 0xFF), div((premul >> 8) & 0xFF), div(premul & 0xFF));
}

// This is the size of the logical colour type. The storage of a Bitmap takes 4 bytes a pixel even
// when this gives 2.
int ImageInfo::BytesPerPixel() const {
    switch (colorType) {
        case ColorType::Rgba8888:
        case ColorType::Bgra8888: return 4;
        case ColorType::Rgb565: return 2;
        case ColorType::Unknown: break;
    }
    return 0;
}

bool ImageInfo::IsValid() const {
    if (!limits::PictureSizeAllowed(width, height)) return false;
    if (colorType == ColorType::Unknown || alphaType == AlphaType::Unknown) return false;
    if (colorType == ColorType::Rgb565 && alphaType != AlphaType::Opaque) return false;
    return true;
}

std::unique_ptr<Bitmap> Bitmap::Make(const ImageInfo& info, bool zeroed) {
    if (!info.IsValid()) return nullptr;
    // The storage comes from the pixel store (zeroed: transparent black).
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, info.width);
    if (stride <= 0) return nullptr;
    size_t capacity = 0;
    void* pixels = pixel_store::Take(size_t(stride) * size_t(info.height), &capacity, zeroed);
    if (pixels == nullptr) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                                             info.width, info.height, stride);
    auto* block = new StoreBlock{pixels, capacity};
    // When attaching fails cairo does not call GiveBack, so the block is returned by hand, after
    // the surface over it is destroyed. Once attached, the surface owns the block and a second
    // GiveBack would free it twice.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &kStoreKey, block, GiveBack) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        GiveBack(block);
        return nullptr;
    }
    return std::unique_ptr<Bitmap>(new Bitmap(info, s, true));
}

std::unique_ptr<Bitmap> Bitmap::InstallPixels(const ImageInfo& info, void* pixels, size_t rowBytes,
                                              ReleaseProc release, void* context) {
    if (!info.IsValid() || !pixels || info.colorType != kNative32 ||
        (info.alphaType != AlphaType::Premul && info.alphaType != AlphaType::Opaque)) {
        return nullptr;
    }
    // The upper bound keeps the later cast of rowBytes to int in range.
    if (rowBytes < info.MinRowBytes() || rowBytes % 4 != 0 || rowBytes > size_t{1} << 30) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                                             info.width, info.height, static_cast<int>(rowBytes));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    auto* rec = new ReleaseRecord{release, pixels, context};
    if (cairo_surface_set_user_data(s, &kReleaseKey, rec, RunRelease) != CAIRO_STATUS_SUCCESS) {
        // The record is deleted directly and not through RunRelease, since on failure the caller
        // keeps the memory and must not see its release called.
        delete rec;
        cairo_surface_destroy(s);
        return nullptr;
    }
    return std::unique_ptr<Bitmap>(new Bitmap(info, s, false));
}

bool Bitmap::SetAlphaType(AlphaType at) {
    // The new tag is tried on a copy, so a refused change leaves info_ as it was.
    ImageInfo next = info_;
    next.alphaType = at;
    if (!next.IsValid()) return false;
    info_ = next;
    return true;
}

Bitmap::~Bitmap() { cairo_surface_destroy(surface_); }

uint32_t* Bitmap::Pixels() {
    if (RowsDeferred()) WriteDeferredRows();
    ForgetRowsAlike();
    cairo_surface_flush(surface_);
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
}
// Unlike the mutable overload, this keeps the knowledge that the rows are alike, because the
// caller cannot write through the result.
const uint32_t* Bitmap::Pixels() const {
    if (RowsDeferred()) WriteDeferredRows();
    cairo_surface_flush(surface_);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
}
int Bitmap::Stride() const { return cairo_image_surface_get_stride(surface_); }
void Bitmap::NotifyPixelsChanged() {
    // With rows deferred the writer worked on the first row alone.
    rowsAlike_.store(RowsDeferred(), std::memory_order_relaxed);
    cairo_surface_mark_dirty(surface_);
}

// A second surface reference, such as a cairo pattern, could read the pixels without passing
// through the accessors that write deferred rows.
bool Bitmap::CanDeferRows() const { return ownsStorage_ && cairo_surface_get_reference_count(surface_) == 1; }

void Bitmap::DeferRowsAfterFirst(int fillByte) {
    rowsAlike_.store(true, std::memory_order_relaxed);
    deferredByte_ = fillByte;
    // Set after the fill byte and with release order, so a thread that sees the flag through
    // RowsDeferred also sees the byte.
    deferred_.store(true, std::memory_order_release);
    if (!CanDeferRows()) WriteDeferredRows();
}

void Bitmap::WriteDeferredRows() const {
    std::lock_guard lock(deferredMutex_);
    // Checked again under the lock: several readers may have seen the flag, and only the first one
    // in should write the rows.
    if (!deferred_.load(std::memory_order_relaxed)) return;
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const size_t stride = size_t(Stride());
    const size_t bytes = size_t(Width()) * 4;
    for (int32_t y = 1; y < Height(); ++y) {
        unsigned char* row = data + size_t(y) * stride;
        if (deferredByte_ >= 0) {
            std::memset(row, deferredByte_, bytes);
        } else {
            std::memcpy(row, data, bytes);
        }
    }
    // Cleared last, so a reader that finds the flag down without taking the lock sees finished
    // rows.
    deferred_.store(false, std::memory_order_release);
}

// An Opaque bitmap drops alpha without multiplying by it: 0x80FF0000 is stored as 0xFFFF0000,
// where a non-opaque one stores 0x80800000.
uint32_t Bitmap::ToStored(uint32_t argb) const {
    if (info_.colorType == ColorType::Rgb565) return Reduce565(argb);
    if (info_.alphaType == AlphaType::Opaque) return argb | 0xFF000000u;
    return Premultiply(argb);
}

uint32_t Bitmap::FromStored(uint32_t stored) const {
    if (info_.colorType == ColorType::Rgb565) return Reduce565(stored);
    if (info_.alphaType == AlphaType::Opaque) return stored | 0xFF000000u;
    return Unpremultiply(stored);
}

uint32_t Bitmap::GetPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    return FromStored(Row(y)[x]);
}

std::vector<uint32_t> Bitmap::ReadPixels() const {
    std::vector<uint32_t> out(size_t(Width()) * size_t(Height()));
    for (int32_t y = 0; y < Height(); ++y) {
        const uint32_t* row = Row(y);
        uint32_t* o = out.data() + size_t(y) * size_t(Width());
        for (int32_t x = 0; x < Width(); ++x) o[x] = FromStored(row[x]);
    }
    return out;
}

bool Bitmap::WritePixels(std::span<const uint32_t> argb) {
    // The count is checked before the first write, so a mismatch leaves the bitmap untouched.
    if (argb.size() != size_t(Width()) * size_t(Height())) return false;
    for (int32_t y = 0; y < Height(); ++y) {
        uint32_t* row = Row(y);
        const uint32_t* in = argb.data() + size_t(y) * size_t(Width());
        for (int32_t x = 0; x < Width(); ++x) row[x] = ToStored(in[x]);
    }
    NotifyPixelsChanged();
    return true;
}

void Bitmap::EraseColor(uint32_t argb) {
    const uint32_t v = ToStored(argb);
    for (int32_t y = 0; y < Height(); ++y) std::fill_n(Row(y), Width(), v);
    NotifyPixelsChanged();
}

std::unique_ptr<Bitmap> Bitmap::Copy() const {
    auto out = Make(info_);
    if (!out) return nullptr;
    // Copies only the visible width of each row, as the strides can differ when the source lies
    // over installed memory.
    for (int32_t y = 0; y < Height(); ++y) std::memcpy(out->Row(y), Row(y), size_t(Width()) * 4);
    out->NotifyPixelsChanged();
    return out;
}

bool Bitmap::CanCopyTo(ColorType ct) const {
    if (ct == ColorType::Unknown || info_.colorType == ColorType::Unknown) return false;
    if (ct == ColorType::Rgb565) return IsOpaque();
    return true;
}

std::unique_ptr<Bitmap> Bitmap::CopyTo(ColorType ct, AlphaType at) const {
    return CopyTo(ImageInfo::Make(Width(), Height(), ct, at, info_.srgb));
}

std::unique_ptr<Bitmap> Bitmap::CopyTo(const ImageInfo& target) const {
    if (!CanCopyTo(target.colorType) || target.width != Width() || target.height != Height()) return nullptr;
    auto out = Make(target);
    if (!out) return nullptr;
    // Non-opaque bitmaps all hold premultiplied words whatever their tags, so the words are copied
    // without the rounding loss of a round trip. If either side is opaque each pixel is converted:
    // 0x80800000 reads as 0x80FF0000 and is stored in an Opaque target as 0xFFFF0000.
    const bool sameStorage = !IsOpaque() && !out->IsOpaque();
    for (int32_t y = 0; y < Height(); ++y) {
        const uint32_t* in = Row(y);
        uint32_t* o = out->Row(y);
        if (sameStorage) {
            std::memcpy(o, in, size_t(Width()) * 4);
        } else {
            for (int32_t x = 0; x < Width(); ++x) o[x] = out->ToStored(FromStored(in[x]));
        }
    }
    out->NotifyPixelsChanged();
    return out;
}

bool Bitmap::ScalePixels(Bitmap& dst, const Sampling& sampling) const {
    if (&dst == this) return true;
    // Cairo works on the surfaces directly, bypassing Row and Pixels, so both bitmaps need their
    // deferred rows written first.
    if (RowsDeferred()) WriteDeferredRows();
    if (dst.RowsDeferred()) dst.WriteDeferredRows();
    dst.ForgetRowsAlike();
    cairo_t* cr = cairo_create(dst.surface_);
    // SOURCE replaces the old pixels of dst; the default operator would blend translucent pixels
    // over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_scale(cr, double(dst.Width()) / Width(), double(dst.Height()) / Height());
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_pattern_t* p = cairo_get_source(cr);
    // Repeats the edge pixels outward, so filtering at the border does not mix in transparent
    // black.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_filter_t filter = CAIRO_FILTER_NEAREST;
    // Any mipmap mode selects the GOOD filter, and sampling.filter then has no effect.
    if (sampling.mipmap != MipmapMode::None) {
        filter = CAIRO_FILTER_GOOD;
    } else if (sampling.filter == FilterMode::Linear) {
        filter = CAIRO_FILTER_BILINEAR;
    }
    cairo_pattern_set_filter(p, filter);
    cairo_paint(cr);
    // Read before cairo_destroy, after which the context may no longer be used.
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(dst.surface_);
    // Cairo knows nothing of the tags, so its output is put through them here to force alpha to
    // 255 and, for Rgb565, to reduce the colours that filtering mixed.
    if (dst.IsOpaque() || dst.info_.colorType == ColorType::Rgb565) {
        for (int32_t y = 0; y < dst.Height(); ++y) {
            uint32_t* row = dst.Row(y);
            for (int32_t x = 0; x < dst.Width(); ++x) row[x] = dst.ToStored(dst.FromStored(row[x]));
        }
        dst.NotifyPixelsChanged();
    }
    return ok;
}

void Bitmap::SwapRedBlue() {
    for (int32_t y = 0; y < Height(); ++y) {
        uint32_t* row = Row(y);
        for (int32_t x = 0; x < Width(); ++x) {
            const uint32_t v = row[x];
            // The mask keeps alpha and green in place while the other two bytes trade positions:
            // 0x80112233 becomes 0x80332211. A second call restores the pixels.
            row[x] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFF) | ((v & 0xFF) << 16);
        }
    }
    NotifyPixelsChanged();
}

}  // namespace zelkar::raster
