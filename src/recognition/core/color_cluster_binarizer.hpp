#pragma once
// Colour clustering: a picture's colours reduced to a few palette colours by
// an octree quantiser, the palette split into dark and light by lightness,
// and every pixel drawn black or white by its palette colour's class.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "graphics/argb_color.hpp"
#include "util/grids.hpp"

namespace zelkar::graphics {
class BitmapImage;
}

namespace zelkar::recognition {

using ChannelTriple = std::array<int32_t, 3>;  // red, green, blue

struct ColorGridReader {
    // Pictures of more than this many pixels are not clustered.
    static constexpr int64_t kMaxPixels = 2000000;
    // The picture's pixels as ARGB cells, red and blue exchanged (the grid's
    // red is the picture's blue); none above the pixel limit or without pixels.
    static std::optional<ColorGrid> FromBitmap(const graphics::BitmapImage& bitmap);
};

class OctreeNode {
public:
    static constexpr int32_t kDepth = 3;

    // The root of a quantiser for at most maxColors leaves.
    static std::unique_ptr<OctreeNode> CreateRoot(int32_t maxColors, bool partialMerge = true);

    // Root only: gathers the colour in the leaf on its path (or in the
    // folded node that ends the path earlier), then reduces.
    void Insert(const std::array<uint8_t, kDepth>& path, const ChannelTriple& channels);
    // Leaf only.
    void AddColor(const ChannelTriple& channels);
    // Root only: folds or merges leaves until at most k remain.
    void Reduce(int32_t k);
    // The mean colour of the leaf nearest to the channels; none without leaves.
    std::optional<ChannelTriple> NearestLeafColor(const ChannelTriple& channels) const;

    static ChannelTriple AddChannels(const ChannelTriple& a, const ChannelTriple& b);
    static ChannelTriple MeanColor(const ChannelTriple& sums, int32_t count);
    static float WeightedDistance(const ChannelTriple& a, const ChannelTriple& b);

    const std::vector<OctreeNode*>& Leaves() const { return leaves_; }
    int32_t Count() const { return count_; }
    const std::optional<ChannelTriple>& Sums() const { return sums_; }
    bool IsLeaf() const { return isLeaf_; }
    bool IsRoot() const { return isRoot_; }
    const OctreeNode* Parent() const { return parent_; }

private:
    OctreeNode() = default;
    int32_t OccupiedChildren() const;
    void RemoveLeaf(const OctreeNode* leaf);
    void AddLeafIfAbsent(OctreeNode* leaf);

    std::optional<std::array<std::unique_ptr<OctreeNode>, 8>> children_;
    std::optional<ChannelTriple> sums_;
    std::vector<OctreeNode*> leaves_;  // root only, in order of first colour
    OctreeNode* parent_ = nullptr;
    int32_t maxColors_ = 0;
    int32_t count_ = 0;
    bool reducible_ = false;
    bool partialMerge_ = false;
    bool isLeaf_ = false;
    bool isRoot_ = false;
};

struct QuantizedPicture {
    ColorGrid Pixels{0, 0};
    // Palette colour and pixel count, in order of first appearance.
    std::vector<std::pair<graphics::ArgbColor, int32_t>> Counts;
};

class OctreeQuantizer {
public:
    explicit OctreeQuantizer(int32_t maxColors) : maxColors_(maxColors) {}
    // Child indices of the colour's path: 4 x red bit + 2 x green bit + blue
    // bit, from bit 7 down.
    static std::array<uint8_t, OctreeNode::kDepth> ChildPath(const graphics::ArgbColor& color);
    // None when the picture is too large.
    std::optional<QuantizedPicture> Quantize(const graphics::BitmapImage& bitmap) const;

private:
    int32_t maxColors_;
};

struct ColorClusterBinarizer {
    // A new black-and-white picture, or the same bitmap when k <= 1, the
    // picture is too large, it holds one palette colour or none is dark.
    static std::shared_ptr<graphics::BitmapImage> Binarize(const std::shared_ptr<graphics::BitmapImage>& bitmap,
                                                           int32_t k);
    // Palette colours whose lightness (0..240) is at or below the midpoint
    // of the extremes, lowered by a tenth.
    static std::vector<graphics::ArgbColor> SelectDarkColors(const QuantizedPicture& picture);
    static std::shared_ptr<graphics::BitmapImage> RenderTwoColor(const QuantizedPicture& picture,
                                                                 const std::vector<graphics::ArgbColor>& dark);
    static int32_t Lightness(const graphics::ArgbColor& color);
};

}  // namespace zelkar::recognition
