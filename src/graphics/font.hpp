#pragma once
// Font (one face at a size with the asked style), its metrics, and the
// process-wide font system: a registry, a substitution table and the
// Unicode-block fallback behind the font-provider operations.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "fonts/font_collection.hpp"
#include "fonts/font_face.hpp"
#include "fonts/font_fallback.hpp"
#include "fonts/font_name_tables.hpp"

namespace zelkar::graphics {

class FontMetrics {
public:
    FontMetrics(std::shared_ptr<const fonts::FontFace> face, bool spacingWanted, bool cjkAdjustment, float size);
    // Advance of a code point at a size, with the synthetic-bold spacing.
    float GetAdvance(int32_t codePoint, float size) const;
    float GetAscent() const { return ascent_; }
    void SetAscent(float v) { ascent_ = v; }
    float GetDescent() const { return descent_; }
    void SetDescent(float v) { descent_ = v; }
    float GetCellHeight() const { return cellHeight_; }
    void SetCellHeight(float v) { cellHeight_ = v; }
    float GetLineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float v) { lineSpacing_ = v; }
    float SpacingFactor() const { return spacingFactor_; }
    bool SpacingApplies() const { return spacingApplies_; }

    // The spacing factor of a family, 0 when it has none.
    static float SpacingFactorOf(const std::u16string& family);

private:
    std::shared_ptr<const fonts::FontFace> face_;
    float spacingFactor_ = 0;
    bool spacingApplies_ = false;
    float ascent_ = 0, descent_ = 0, lineSpacing_ = 0, cellHeight_ = 0;
};

class Font {
public:
    // Absent face: argument-null failure. The two options change nothing.
    Font(int32_t style, std::shared_ptr<const fonts::FontFace> face, bool firstOption, bool cjkAdjustment,
         bool secondOption, float size);
    Font(std::shared_ptr<const fonts::FontFace> face, int32_t style, float size, bool cjkAdjustment = true)
        : Font(style, std::move(face), false, cjkAdjustment, false, size) {}

    FontMetrics& GetMetrics();
    bool NeedsSyntheticBold() const;
    bool NeedsSyntheticItalic() const;
    struct TextSize {
        float width = 0;
        float height = 0;
    };
    TextSize MeasureText(std::u16string_view text, bool kerning, int32_t following, bool& kerningApplied);
    void ScaleBy(float factor);

    const fonts::FontFace& Face() const { return *face_; }
    const std::shared_ptr<const fonts::FontFace>& FacePtr() const { return face_; }
    int32_t Style() const { return style_; }
    float Size() const { return size_; }
    bool CjkAdjustment() const { return cjkAdjustment_; }
    float StrikeoutPosition() const { return strikeoutPosition_; }

private:
    std::shared_ptr<const fonts::FontFace> face_;
    std::optional<FontMetrics> metrics_;
    int32_t style_;
    float size_;
    bool cjkAdjustment_;
    float strikeoutPosition_;
};

class FontSystem final : public fonts::FontProvider {
public:
    static FontSystem& Instance();

    std::shared_ptr<fonts::FontFace> FindTypeface(const std::u16string& family, int32_t style) override;
    std::shared_ptr<fonts::FontFace> GetTypeface(const std::u16string& family, int32_t style) override;
    std::shared_ptr<fonts::FontFace> FindWithSubstitutes(const std::u16string& family, int32_t style);

    fonts::FontCollection& Registry() { return registry_; }
    const fonts::FontFallback& Fallback() const { return fallback_; }
    const std::u16string& DefaultFamily() const { return fonts::FontCollection::DefaultFamily(); }

private:
    FontSystem();
    fonts::FontCollection registry_;  // its name cache is locked: shared by every thread
    fonts::FontFallback fallback_;
    fonts::FontSubstitutionTable substitutions_;
};

}  // namespace zelkar::graphics
