#pragma once
// The state of one metafile conversion shared by its players: the font
// lookup of the GDI font records and the failed flag that unsupported
// records and playback failures raise.

#include <memory>

#include "fonts/font_fallback.hpp"

namespace zelkar::graphics::metafile {

// Finds a face by family and style (the font system, or the one default face).
using TypefaceSource = fonts::FontProvider;

class ConversionContext {
public:
    ConversionContext() = default;
    ConversionContext(std::shared_ptr<TypefaceSource> typefaces, const ConversionContext* parent)
        : typefaces_(std::move(typefaces)), parent_(parent) {}

    const std::shared_ptr<TypefaceSource>& Typefaces() const { return typefaces_; }
    const ConversionContext* Parent() const { return parent_; }

    bool Failed() const { return failed_; }
    void SetFailed(bool failed) { failed_ = failed; }
    void MarkFailed() { failed_ = true; }

private:
    std::shared_ptr<TypefaceSource> typefaces_;
    const ConversionContext* parent_ = nullptr;
    bool failed_ = false;
};

// One face for every request, found once per process under a fixed family;
// null when that family is not installed.
class MetafileDefaultFont final : public TypefaceSource {
public:
    static const std::shared_ptr<MetafileDefaultFont>& Instance();

    std::shared_ptr<fonts::FontFace> FindTypeface(const std::u16string&, int32_t) override { return face_; }
    std::shared_ptr<fonts::FontFace> GetTypeface(const std::u16string&, int32_t) override { return face_; }

private:
    MetafileDefaultFont();
    std::shared_ptr<fonts::FontFace> face_;
};

}  // namespace zelkar::graphics::metafile
