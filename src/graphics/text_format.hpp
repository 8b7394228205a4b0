#pragma once
// Text placement options, font unit conversion and the paint a Font becomes
// when text is measured or drawn.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/raster/paint.hpp"
#include "platform/raster/typeface.hpp"

namespace zelkar::graphics {

class TextFormat {
public:
    static constexpr int32_t kMeasureTrailingSpaces = 0x800;

    // One process-wide format, shared and mutable.
    static TextFormat& GetDefault();

    std::shared_ptr<TextFormat> Clone() const;
    void Dispose();
    bool IsDisposed() const { return disposed_; }

    int32_t GetFlags() const;
    void SetFlags(int32_t flags);
    int32_t GetAlignment() const;
    void SetAlignment(int32_t value);  // negative: invalid argument
    int32_t GetLineAlignment() const;
    void SetLineAlignment(int32_t value);
    int32_t GetTrimming() const;
    void SetTrimming(int32_t value);
    const std::optional<std::vector<float>>& GetTabStops() const;
    void SetTabStops(std::optional<std::vector<float>> stops);
    std::string ToString() const;

    int32_t setting1 = 0, setting2 = 0, setting3 = 0;  // kept, not interpreted
    float extraValue = 0;
    uint8_t extraFlag = 0;

private:
    void CheckNotDisposed() const;
    std::optional<std::vector<float>> tabStops_;
    int32_t flags_ = 0;
    int32_t alignment_ = 0;
    int32_t lineAlignment_ = 0;
    int32_t trimming_ = 1;
    bool disposed_ = false;
};

struct FontUnitConverter {
    // Unit 1 unchanged; 0 and 2..6 divided by factor x scale; others: index failure.
    static float Convert(int32_t unit, float scale, float size);
};

// A paint with a font whose typeface and pixel size come from a family
// name, style bits and a size in points.
class FontPaint {
public:
    FontPaint(const std::u16string& family, int32_t style, int32_t unit, float size, float scale);

    // Remembered per thread; the uncached form resolves afresh.
    static std::shared_ptr<raster::Typeface> ResolveTypeface(const std::u16string& family, int32_t style);
    static std::shared_ptr<raster::Typeface> ResolveTypefaceUncached(const std::u16string& family, int32_t style);
    // Style constant: 0 normal, 1 bold, 2 italic, 3 bold italic.
    static std::shared_ptr<raster::Typeface> TypefaceFromFamily(const std::u16string& family, int32_t styleConstant);
    // The two families taken when a name gives no typeface.
    static const std::u16string& FallbackFamily1();
    static const std::u16string& FallbackFamily2();

    raster::Paint paint;
    raster::Font font;
};

}  // namespace zelkar::graphics
