#pragma once
// The metafile player behind the graphics layer's picture loading: opens
// documents and converts them with the converters of their kinds. Picture
// loading installs it when no other player is installed.

#include <memory>

#include "graphics/metafile/metafile_player.hpp"

namespace zelkar::graphics::metafile {

class MetafilePlaybackService final : public graphics::MetafilePlayer {
public:
    std::unique_ptr<MetafileDocumentBackend> Open(std::shared_ptr<Stream> stream, int32_t kind,
                                                  Size defaultSize) override;
    std::unique_ptr<MetafileConverterBackend> CreateConverter(MetafileDocumentBackend& document, int32_t kind,
                                                              const MetafileConversionContext& context) override;

    // Makes a new service the installed player, with the WMF players among
    // the player factories and the font system as the shared one of
    // conversions (unless one is set).
    static void Install();
};

}  // namespace zelkar::graphics::metafile
