#pragma once
// The whole metafile as one raster picture, placed on the document's bounds.

#include "graphics/metafile/metafile_playback_driver.hpp"

namespace zelkar::graphics::metafile {

class RasterFallbackPlayer final : public MetafilePlayer {
public:
    using MetafilePlayer::MetafilePlayer;

protected:
    std::shared_ptr<GroupItem> Run() override;
};

}  // namespace zelkar::graphics::metafile
