/*
 * Sets up what one playback shares, refusing a null conversion or document before either is used.
 */
#include "graphics/metafile/emf_plus_playback_context.hpp"

#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

EmfPlusPlaybackContext::EmfPlusPlaybackContext(std::shared_ptr<ConversionContext> conversion,
                                               std::shared_ptr<MetafileDocument> document)
    : conversion_(std::move(conversion)), document_(std::move(document)) {
    if (!conversion_) ThrowArgumentNull("conversion");
    if (!document_) ThrowArgumentNull("document");
    // A conversion without typefaces falls back to the default face, so typefaces_ is settled once
    // here.
    typefaces_ = conversion_->Typefaces() ? conversion_->Typefaces()
                                          : std::static_pointer_cast<TypefaceSource>(MetafileDefaultFont::Instance());
    state_ = std::make_unique<EmfPlusGraphicsState>(document_->BoundsF());
}

// Drops the table's objects while the other members still exist.
EmfPlusPlaybackContext::~EmfPlusPlaybackContext() { objects_.Clear(); }

}  // namespace zelkar::graphics::metafile
