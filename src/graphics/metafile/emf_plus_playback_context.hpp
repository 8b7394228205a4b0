#pragma once
// Everything one EMF+ playback keeps across its comments: the conversion's
// context (failed flag, typefaces), the document, the graphics state with
// its output target, the object table and the unit converter.

#include <memory>

#include "graphics/metafile/conversion_context.hpp"
#include "graphics/metafile/emf_plus_graphics_state.hpp"
#include "graphics/metafile/emf_plus_object_table.hpp"
#include "graphics/metafile/metafile_document.hpp"

namespace zelkar::graphics::metafile {

class EmfPlusPlaybackContext {
public:
    EmfPlusPlaybackContext(std::shared_ptr<ConversionContext> conversion, std::shared_ptr<MetafileDocument> document);
    ~EmfPlusPlaybackContext();
    EmfPlusPlaybackContext(const EmfPlusPlaybackContext&) = delete;
    EmfPlusPlaybackContext& operator=(const EmfPlusPlaybackContext&) = delete;

    // Content drawn in a simpler way, or not at all: the conversion's failed flag.
    void ReportUnsupported() { conversion_->MarkFailed(); }

    ConversionContext& Conversion() { return *conversion_; }
    const std::shared_ptr<ConversionContext>& SharedConversion() const { return conversion_; }
    MetafileDocument& Document() { return *document_; }
    // The conversion's typeface source, or the metafile default face.
    const std::shared_ptr<TypefaceSource>& Typefaces() const { return typefaces_; }
    EmfPlusGraphicsState& State() { return *state_; }
    EmfPlusObjectTable& Objects() { return objects_; }
    EmfPlusUnitConverter& Units() { return units_; }

    // Handed on to the metafile images the playback draws.
    bool emulateRasterOps = false;

private:
    std::shared_ptr<ConversionContext> conversion_;
    std::shared_ptr<MetafileDocument> document_;
    std::shared_ptr<TypefaceSource> typefaces_;
    EmfPlusUnitConverter units_;
    EmfPlusObjectTable objects_;
    std::unique_ptr<EmfPlusGraphicsState> state_;
};

}  // namespace zelkar::graphics::metafile
