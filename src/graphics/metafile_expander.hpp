#pragma once
// Metafile pictures nested in a display list: each distinct picture content
// is played once at 1000 x 1000, kept by its content key, and handed out as a
// deep copy placed and clipped into the destination rectangle of its item.

#include <cstdint>
#include <memory>

#include "graphics/content_hash_cache.hpp"
#include "graphics/display_list.hpp"
#include "graphics/metafile/metafile_player.hpp"

namespace zelkar::graphics {

class MetafileExpander {
public:
    static constexpr int32_t kPlaySize = 1000;

    MetafileExpander(std::shared_ptr<ContentHashCache> cache, MetafilePlaybackOptions options)
        : cache_(std::move(cache)), options_(std::move(options)) {}

    // The played picture of the item placed into its rectangle; null when the
    // conversion gave nothing. Failures of opening or playing propagate and
    // leave no entry.
    std::shared_ptr<GroupItem> Expand(const ImageItem& item, const MetafileConversionContext& context);

    const MetafilePlaybackOptions& Options() const { return options_; }
    ContentHashCache& Cache() { return *cache_; }
    // Times a picture was played (not taken from the cache).
    int32_t PlayCount() const { return plays_; }

private:
    std::shared_ptr<ContentHashCache> cache_;
    MetafilePlaybackOptions options_;
    int32_t plays_ = 0;
};

}  // namespace zelkar::graphics
