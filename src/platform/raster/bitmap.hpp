#pragma once
// Raster bitmaps. Every bitmap keeps its pixels in one layout, cairo's
// premultiplied ARGB32 (one native-endian 32-bit word a pixel, alpha in the
// top byte); the colour type and alpha type are logical tags that decide how
// pixels read back and how they leave the bitmap (copies, encoders):
//  - Rgb565: colours read back reduced to 5-6-5 bits, alpha 255;
//  - Opaque: alpha reads back as 255 (colours as stored, that is as if
//    composited over black);
//  - Unpremul / Premul: colours read back unpremultiplied.

#include <cairo.h>

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace zelkar::raster {

enum class ColorType : uint8_t {
    Unknown,
    Rgba8888,  // bytes R, G, B, A
    Rgb565,    // 16 bits, no alpha
    Bgra8888,  // bytes B, G, R, A: the native 32-bit type here
};
inline constexpr ColorType kNative32 = ColorType::Bgra8888;

enum class AlphaType : uint8_t { Unknown, Opaque, Premul, Unpremul };

// Description of a bitmap.
struct ImageInfo {
    int32_t width = 0;
    int32_t height = 0;
    ColorType colorType = ColorType::Unknown;
    AlphaType alphaType = AlphaType::Unknown;
    bool srgb = false;  // sRGB colour space attached (a tag: pixels are treated as sRGB either way)

    static ImageInfo Make(int32_t w, int32_t h, ColorType ct, AlphaType at, bool srgb = false) {
        return {w, h, ct, at, srgb};
    }
    int BytesPerPixel() const;
    size_t MinRowBytes() const { return static_cast<size_t>(width < 0 ? 0 : width) * static_cast<size_t>(BytesPerPixel()); }
    // Width and height within the picture limits, known colour and alpha types,
    // and an alpha type that the colour type allows (565 is always opaque).
    bool IsValid() const;
    friend bool operator==(const ImageInfo&, const ImageInfo&) = default;
};

// Image sampling: filter between pixels, and between mipmap levels when
// shrinking.
enum class FilterMode : uint8_t { Nearest, Linear };
enum class MipmapMode : uint8_t { None, Nearest, Linear };
struct Sampling {
    FilterMode filter = FilterMode::Nearest;
    MipmapMode mipmap = MipmapMode::None;
    friend bool operator==(const Sampling&, const Sampling&) = default;
};

// Called once the pixels installed by Bitmap::InstallPixels are no longer
// used (the bitmap and every shader made from it are gone).
using ReleaseProc = void (*)(void* pixels, void* context);

class Bitmap {
public:
    // A bitmap of the description, every pixel transparent black; null when
    // the description is invalid or memory runs out.
    // `zeroed` false: the pixels are left as they are, for a caller that
    // writes every one of them first.
    static std::unique_ptr<Bitmap> Make(const ImageInfo& info, bool zeroed = true);
    // A bitmap over caller-owned memory: only the native 32-bit type with
    // premultiplied or opaque alpha (the storage layout itself), row bytes at
    // least width * 4 and a multiple of 4. On success the memory belongs to
    // the bitmap until release is called; on failure (null result) release
    // is not called and the memory stays the caller's.
    static std::unique_ptr<Bitmap> InstallPixels(const ImageInfo& info, void* pixels, size_t rowBytes,
                                                 ReleaseProc release, void* context);

    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    const ImageInfo& Info() const { return info_; }
    int32_t Width() const { return info_.width; }
    int32_t Height() const { return info_.height; }
    ColorType GetColorType() const { return info_.colorType; }
    AlphaType GetAlphaType() const { return info_.alphaType; }
    // Re-tags the alpha type without touching pixels; false (no change) when
    // the colour type does not allow it.
    bool SetAlphaType(AlphaType at);
    // Re-tags the colour space without touching pixels.
    void SetSrgb(bool srgb) { info_.srgb = srgb; }
    bool IsOpaque() const { return info_.alphaType == AlphaType::Opaque || info_.colorType == ColorType::Rgb565; }

    // One pixel as unpremultiplied ARGB (alpha in the top byte); 0 outside.
    uint32_t GetPixel(int32_t x, int32_t y) const;
    // Every pixel as unpremultiplied ARGB, rows top to bottom.
    std::vector<uint32_t> ReadPixels() const;
    // Writes unpremultiplied ARGB pixels (width * height of them, rows top
    // to bottom), converted to the bitmap's colour and alpha type. False
    // when the count does not match.
    bool WritePixels(std::span<const uint32_t> argb);
    void EraseColor(uint32_t argb);

    // A deep copy with the same description.
    std::unique_ptr<Bitmap> Copy() const;
    // Whether CopyTo can produce this colour type: all known types convert
    // into each other, except that only opaque bitmaps convert to Rgb565.
    bool CanCopyTo(ColorType ct) const;
    // A copy converted to another colour and alpha type; null when
    // CanCopyTo fails or the target description is invalid.
    std::unique_ptr<Bitmap> CopyTo(ColorType ct, AlphaType at) const;
    // The same with the whole target description (its size must be this
    // bitmap's; its colour space tag is taken).
    std::unique_ptr<Bitmap> CopyTo(const ImageInfo& target) const;
    // Scales these pixels into dst (any size), replacing its pixels.
    bool ScalePixels(Bitmap& dst, const Sampling& sampling) const;
    // Swaps the red and blue channels of every stored pixel in place (used
    // after writing R, G, B, A bytes into installed native memory).
    void SwapRedBlue();

    // Storage access: premultiplied ARGB32 words, Stride() bytes per row.
    uint32_t* Pixels();
    const uint32_t* Pixels() const;
    int Stride() const;
    // Row access without the flush of Pixels() (drawing on image surfaces is
    // synchronous; Pixels() is the point to flush at).
    uint32_t* Row(int32_t y) {
        if (RowsDeferred()) WriteDeferredRows();
        ForgetRowsAlike();
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_) + size_t(y) * size_t(Stride()));
    }
    const uint32_t* Row(int32_t y) const {
        if (RowsDeferred()) WriteDeferredRows();
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_) + size_t(y) * size_t(Stride()));
    }
    // Call after changing Pixels() directly, before drawing with the bitmap.
    void NotifyPixelsChanged();
    // The cairo surface over the storage (owned by the bitmap).
    cairo_surface_t* Surface() const {
        if (RowsDeferred()) WriteDeferredRows();
        ForgetRowsAlike();
        return surface_;
    }
    // Flushes the surface; writes no pixel and keeps what is known of the rows.
    void Flush() const { cairo_surface_flush(surface_); }

    // Whether every row is known to hold the pixels of the first one. Only a
    // writer that made them so sets it, after its last access; any access
    // that may write the pixels (mutable Pixels() or Row(), Surface(),
    // NotifyPixelsChanged without deferred rows) forgets it. Never set on
    // installed memory, which its owner may write at any time.
    bool RowsAlike() const { return rowsAlike_.load(std::memory_order_relaxed); }
    void SetRowsAlike() { rowsAlike_.store(ownsStorage_, std::memory_order_relaxed); }
    // The first row, read without writing deferred rows; while RowsAlike()
    // it holds the pixels of every row.
    const uint32_t* AlikeRow() const {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
    }

    // Deferred rows: rows alike whose rows after the first are not written
    // until an accessor above (or any member reading or writing pixels)
    // needs them; they then take the fill byte, or copies of the first row.
    // Only for owned storage no one else references.
    bool CanDeferRows() const;
    // Defers the rows after the first (written at once when it cannot).
    // fillByte: every byte of those rows, or -1 for copies of the first row.
    void DeferRowsAfterFirst(int fillByte);
    bool RowsDeferred() const { return deferred_.load(std::memory_order_acquire); }
    // The first row for a writer that keeps the rows alike: deferred rows
    // become copies of it.
    uint32_t* FirstRowKeepingDeferral() {
        deferredByte_ = -1;
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
    }
    // Writes the deferred rows now (once, whichever thread reads first).
    void WriteDeferredRows() const;

    // Conversions between unpremultiplied ARGB and stored words for this
    // bitmap's tags.
    uint32_t ToStored(uint32_t argb) const;
    uint32_t FromStored(uint32_t stored) const;

private:
    Bitmap(const ImageInfo& info, cairo_surface_t* surface, bool ownsStorage)
        : info_(info), surface_(surface), ownsStorage_(ownsStorage) {}
    ImageInfo info_;
    cairo_surface_t* surface_;
    bool ownsStorage_;
    // Atomic because const accessors forget it: threads reading one bitmap
    // may do so at once. Stored only when set.
    mutable std::atomic<bool> rowsAlike_{false};
    void ForgetRowsAlike() const {
        if (rowsAlike_.load(std::memory_order_relaxed)) rowsAlike_.store(false, std::memory_order_relaxed);
    }
    mutable std::atomic<bool> deferred_{false};
    mutable std::mutex deferredMutex_;
    int deferredByte_ = -1;
};

// Premultiplication of one unpremultiplied ARGB word and back (rounded).
uint32_t Premultiply(uint32_t argb);
uint32_t Unpremultiply(uint32_t premul);

}  // namespace zelkar::raster
