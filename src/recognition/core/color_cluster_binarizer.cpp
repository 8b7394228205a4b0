/*
 * Reduces a picture to a few palette colours and redraws it in black and white. Binarize drives
 * the work: the pixels are read into a grid, each one is inserted into an octree that is folded
 * whenever it has too many leaves, and a second pass replaces each pixel by the nearest leaf mean.
 * The palette is then split by lightness and the pixels are drawn by class. Tree nodes are owned
 * by their parents' slots, while the root's leaves_ holds raw pointers, so a leaf must leave that
 * list before it is destroyed. The reduction depends on the order of insertion.
 */
#include "recognition/core/color_cluster_binarizer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/image.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

// Alpha is dropped here, so it plays no part in the clustering.
ChannelTriple ChannelsOf(uint32_t argb) {
    return {static_cast<int32_t>((argb >> 16) & 0xFF), static_cast<int32_t>((argb >> 8) & 0xFF),
            static_cast<int32_t>(argb & 0xFF)};
}

}  // namespace

// ---- Colour grid ------------------------------------------------------------

std::optional<ColorGrid> ColorGridReader::FromBitmap(const graphics::BitmapImage& bitmap) {
    const raster::Bitmap* native = bitmap.GetBitmap();
    if (native == nullptr) return std::nullopt;
    const int32_t w = native->Width(), h = native->Height();
    // The product is taken in 64 bits so that large sides cannot overflow. The limit also keeps
    // the channel sums within int32_t: 2,000,000 pixels of 255 add up to 510,000,000.
    if (int64_t{w} * int64_t{h} > kMaxPixels) return std::nullopt;
    ColorGrid grid(w, h);
    // Unpremultiplied ARGB words, read without converting the picture.
    const std::vector<uint32_t> pixels = native->ReadPixels();
    for (size_t i = 0; i < pixels.size() && i < grid.Cells.size(); ++i) {
        // For example, 0xFF112233 becomes 0xFF332211; alpha and green stay in place.
        const uint32_t p = pixels[i];
        // Red and blue exchanged: the cell's red is the pixel's blue.
        grid.Cells[i] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
    return grid;
}

// ---- Octree -------------------------------------------------------------------

std::unique_ptr<OctreeNode> OctreeNode::CreateRoot(int32_t maxColors, bool partialMerge) {
    // The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<OctreeNode> root(new OctreeNode());
    root->children_.emplace();
    root->maxColors_ = maxColors;
    root->reducible_ = true;
    root->partialMerge_ = partialMerge;
    root->isRoot_ = true;
    return root;
}

int32_t OctreeNode::OccupiedChildren() const {
    int32_t n = 0;
    if (children_)
        for (const auto& child : *children_) n += child ? 1 : 0;
    return n;
}

// Erases the pointer only. Call it before the owning slot is reset, or leaves_ would keep a
// dangling pointer.
void OctreeNode::RemoveLeaf(const OctreeNode* leaf) {
    const auto it = std::find(leaves_.begin(), leaves_.end(), leaf);
    if (it != leaves_.end()) leaves_.erase(it);
}

void OctreeNode::AddLeafIfAbsent(OctreeNode* leaf) {
    if (std::find(leaves_.begin(), leaves_.end(), leaf) == leaves_.end()) leaves_.push_back(leaf);
}

// Walks down from the root, creating missing nodes; those at the last level become leaves and the
// others get empty child slots. The tree is reduced after each insertion, so it is folded while
// the picture is still being read.
void OctreeNode::Insert(const std::array<uint8_t, kDepth>& path, const ChannelTriple& channels) {
    if (!isRoot_) throw InvalidOperationException("Colours are inserted through the root only.");
    OctreeNode* node = this;
    // A folded node ends the path early: it gathers every colour below it.
    for (int32_t d = 0; d < kDepth && !node->isLeaf_; ++d) {
        auto& slot = (*node->children_)[path[static_cast<size_t>(d)] & 7u];
        if (!slot) {
            std::unique_ptr<OctreeNode> child(new OctreeNode());
            if (d == kDepth - 1) {
                child->isLeaf_ = true;
            } else {
                child->children_.emplace();
            }
            child->parent_ = node;
            child->partialMerge_ = partialMerge_;
            slot = std::move(child);
        }
        node = slot.get();
    }
    node->AddColor(channels);
    // Needed for a new leaf; one that has gathered colours before is already listed and is not
    // added twice.
    AddLeafIfAbsent(node);
    if (maxColors_ > 0 && reducible_ && static_cast<int32_t>(leaves_.size()) > maxColors_) Reduce(maxColors_);
}

// sums_ is empty until the first colour arrives; afterwards sums_ and count_ grow together, so
// that MeanColor can divide one by the other.
void OctreeNode::AddColor(const ChannelTriple& channels) {
    if (!isLeaf_) throw InvalidOperationException("Colours are gathered in leaves only.");
    sums_ = sums_ ? AddChannels(*sums_, channels) : channels;
    ++count_;
}

// Each pass picks the parent with the fewest pixels among those whose children are all leaves,
// then folds it or merges two of its children. Folding a parent with a single child leaves the
// number of leaves unchanged but shortens the branch, so the loop still advances.
void OctreeNode::Reduce(int32_t k) {
    if (!isRoot_) throw InvalidOperationException("Only the root reduces the tree.");
    while (static_cast<int32_t>(leaves_.size()) > k) {
        std::vector<OctreeNode*> parents;
        for (OctreeNode* leaf : leaves_)
            if (leaf->parent_ != nullptr && std::find(parents.begin(), parents.end(), leaf->parent_) == parents.end())
                parents.push_back(leaf->parent_);
        OctreeNode* candidate = nullptr;
        int64_t candidateSum = 0;
        for (OctreeNode* parent : parents) {
            bool allLeaves = true;
            int64_t sum = 0;
            for (const auto& child : *parent->children_) {
                if (!child) continue;
                // An inner node has a count of 0 until it is folded, so the sum is a real pixel
                // count only when all children are leaves. On equal sums the parent met first
                // stays the candidate.
                allLeaves = allLeaves && child->isLeaf_;
                sum += child->count_;
            }
            if (allLeaves && (candidate == nullptr || sum < candidateSum)) {
                candidate = parent;
                candidateSum = sum;
            }
        }
        // Happens when no leaf has a parent, as when the root itself has been folded into the only
        // leaf.
        if (candidate == nullptr) return;
        auto& slots = *candidate->children_;
        const int32_t n = candidate->OccupiedChildren();
        // Folding n children into one leaf removes n - 1 leaves, which may be too many. With 5
        // leaves, k = 4 and n = 3 it would leave 3, so only two children are merged; with n = 2 it
        // leaves exactly 4 and the parent is folded.
        if (static_cast<int32_t>(leaves_.size()) - n + 1 < k) {
            if (!partialMerge_) return;
            // Merge the smallest child into the largest; with equal counts
            // the last child goes into the first.
            size_t largest = slots.size(), smallest = slots.size();
            for (size_t i = 0; i < slots.size(); ++i) {
                if (!slots[i]) continue;
                if (largest == slots.size() || slots[i]->count_ > slots[largest]->count_) largest = i;
                if (smallest == slots.size() || slots[i]->count_ < slots[smallest]->count_) smallest = i;
            }
            // The indices are equal only when all counts are. At least three children exist here,
            // so another one is always found: equal counts in slots 1, 4 and 6 merge slot 6 into
            // slot 1.
            if (smallest == largest)
                for (size_t i = slots.size(); i-- > 0;)
                    if (slots[i] && i != largest) {
                        smallest = i;
                        break;
                    }
            OctreeNode& big = *slots[largest];
            OctreeNode& small = *slots[smallest];
            big.count_ += small.count_;
            if (small.sums_) big.sums_ = big.sums_ ? AddChannels(*big.sums_, *small.sums_) : *small.sums_;
            RemoveLeaf(&small);
            // The emptied slot can be filled again: a later colour on that path starts a new leaf.
            slots[smallest].reset();
        } else {
            ChannelTriple sums{0, 0, 0};
            int32_t count = 0;
            for (auto& child : slots) {
                if (!child) continue;
                if (child->sums_) sums = AddChannels(sums, *child->sums_);
                count += child->count_;
                // The list entry goes first, because resetting the slot destroys the node.
                RemoveLeaf(child.get());
                child.reset();
            }
            candidate->sums_ = sums;
            candidate->count_ = count;
            // `slots` refers into children_ and must not be used after this reset. From here on
            // Insert stops at this node because it is a leaf.
            candidate->children_.reset();
            candidate->isLeaf_ = true;
            AddLeafIfAbsent(candidate);
        }
    }
}

// Compares with the leaf means and does not follow the colour's path, so a pixel may get the mean
// of a leaf other than the one that gathered it. On equal distances the earlier leaf wins.
std::optional<ChannelTriple> OctreeNode::NearestLeafColor(const ChannelTriple& channels) const {
    std::optional<ChannelTriple> best;
    float bestDistance = std::numeric_limits<float>::max();
    for (const OctreeNode* leaf : leaves_) {
        const ChannelTriple mean = MeanColor(leaf->sums_.value_or(ChannelTriple{0, 0, 0}), leaf->count_);
        const float distance = WeightedDistance(channels, mean);
        if (!best || distance < bestDistance) {
            best = mean;
            bestDistance = distance;
        }
    }
    return best;
}

ChannelTriple OctreeNode::AddChannels(const ChannelTriple& a, const ChannelTriple& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

// Rounds down: a sum of 500 over 3 pixels gives 166. A count of 0 yields black and avoids the
// division.
ChannelTriple OctreeNode::MeanColor(const ChannelTriple& sums, int32_t count) {
    ChannelTriple mean{0, 0, 0};
    if (count == 0) return mean;
    for (size_t i = 0; i < 3; ++i)
        mean[i] = static_cast<int32_t>(std::floor(static_cast<float>(sums[i]) / static_cast<float>(count)));
    return mean;
}

// A weighted sum of squared differences. No root is taken, since the result is only compared with
// other distances; a green difference of 10 adds 58.7.
float OctreeNode::WeightedDistance(const ChannelTriple& a, const ChannelTriple& b) {
    static constexpr std::array<float, 3> kWeights{0.299f, 0.587f, 0.144f};
    float sum = 0;
    for (size_t i = 0; i < 3; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += static_cast<float>(static_cast<double>(kWeights[i]) * (d * d));
    }
    return sum;
}

// Uses the top three bits of each channel, so colours that agree in those share a path. Red 200,
// green 100 and blue 50 have top bits 110, 011 and 001, which give the path 4, 6, 3.
std::array<uint8_t, OctreeNode::kDepth> OctreeQuantizer::ChildPath(const graphics::ArgbColor& color) {
    std::array<uint8_t, OctreeNode::kDepth> path{};
    for (int32_t d = 0; d < OctreeNode::kDepth; ++d) {
        const int32_t bit = 7 - d;
        path[static_cast<size_t>(d)] = static_cast<uint8_t>((((color.R() >> bit) & 1) << 2) |
                                                            (((color.G() >> bit) & 1) << 1) | ((color.B() >> bit) & 1));
    }
    return path;
}

// Two passes are needed because the leaf means are final only after the last pixel has been
// inserted. Both run column by column, which fixes the order of the leaves and of Counts.
std::optional<QuantizedPicture> OctreeQuantizer::Quantize(const graphics::BitmapImage& bitmap) const {
    const auto root = OctreeNode::CreateRoot(maxColors_);
    std::optional<ColorGrid> grid = ColorGridReader::FromBitmap(bitmap);
    if (!grid) return std::nullopt;
    const int32_t w = grid->Width, h = grid->Height;
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y) {
            const uint32_t cell = grid->At(x, y).value_or(0);
            root->Insert(ChildPath(graphics::ArgbColor::FromArgb(cell)), ChannelsOf(cell));
        }
    QuantizedPicture result;
    result.Pixels = ColorGrid(w, h);
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y) {
            const std::optional<ChannelTriple> mean = root->NearestLeafColor(ChannelsOf(grid->At(x, y).value_or(0)));
            if (!mean) continue;
            const graphics::ArgbColor palette(255, (*mean)[0], (*mean)[1], (*mean)[2]);
            // Entries are matched by colour, so leaves with equal means share one entry, and a
            // leaf that is nearest to no pixel gets none.
            auto it = std::find_if(result.Counts.begin(), result.Counts.end(),
                                   [&](const auto& entry) { return entry.first == palette; });
            if (it == result.Counts.end()) {
                result.Counts.emplace_back(palette, 1);
            } else {
                ++it->second;
            }
            result.Pixels.At(x, y) = palette.Value();
        }
    return result;
}

// ---- Two-colour rendering -----------------------------------------------------

int32_t ColorClusterBinarizer::Lightness(const graphics::ArgbColor& c) {
    const int32_t high = std::max({c.R(), c.G(), c.B()});
    const int32_t low = std::min({c.R(), c.G(), c.B()});
    // Scales high + low from 0..510 to 0..240; adding 255, half the divisor, rounds to nearest.
    // White gives 122655 / 510 = 240. The formula treats the channels alike, so the exchange of
    // red and blue does not change it.
    return ((high + low) * 240 + 255) / 510;
}

std::vector<graphics::ArgbColor> ColorClusterBinarizer::SelectDarkColors(const QuantizedPicture& picture) {
    std::vector<graphics::ArgbColor> dark;
    if (picture.Counts.empty()) return dark;
    int32_t lowest = std::numeric_limits<int32_t>::max(), highest = std::numeric_limits<int32_t>::min();
    for (const auto& entry : picture.Counts) {
        const int32_t l = Lightness(entry.first);
        lowest = std::min(lowest, l);
        highest = std::max(highest, l);
    }
    const int32_t c = lowest + highest;
    // Extremes of 20 and 240 give c = 260 and a threshold of 130 - 13 = 117. With 200 and 220 the
    // threshold is 189, below both, so a palette of little contrast yields no dark colours.
    const int32_t threshold = c / 2 - c / 20;
    for (const auto& entry : picture.Counts)
        if (Lightness(entry.first) <= threshold) dark.push_back(entry.first);
    return dark;
}

std::shared_ptr<graphics::BitmapImage> ColorClusterBinarizer::RenderTwoColor(
    const QuantizedPicture& picture, const std::vector<graphics::ArgbColor>& dark) {
    const int32_t w = picture.Pixels.Width, h = picture.Pixels.Height;
    auto image = std::make_shared<graphics::BitmapImage>(w, h, graphics::ColorTypeForPixelFormat(925707), 96.0f, 96.0f);
    graphics::PixelBuffer buffer = image->LockPixels();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t cell = picture.Pixels.At(x, y).value_or(0);
            const graphics::ArgbColor colour = graphics::ArgbColor::FromArgb(cell);
            // The cells hold the palette values written by Quantize, so exact equality is enough
            // to find a pixel's class.
            const bool isDark = std::find(dark.begin(), dark.end(), colour) != dark.end();
            const int32_t v = isDark ? 0 : 255;
            buffer.SetPixel(x + y * w, colour.A(), v, v, v);
        }
    buffer.Commit();
    return image;
}

std::shared_ptr<graphics::BitmapImage> ColorClusterBinarizer::Binarize(
    const std::shared_ptr<graphics::BitmapImage>& bitmap, int32_t k) {
    // Here and below, returning `bitmap` hands back the caller's own object, not a copy. A null
    // pointer comes back as null.
    if (k <= 1 || !bitmap) return bitmap;
    const std::optional<QuantizedPicture> q = OctreeQuantizer(k).Quantize(*bitmap);
    // A single palette colour leaves nothing to tell dark from light.
    if (!q || q->Counts.size() <= 1) return bitmap;
    const std::vector<graphics::ArgbColor> dark = SelectDarkColors(*q);
    if (dark.empty()) return bitmap;
    return RenderTwoColor(*q, dark);
}

}  // namespace zelkar::recognition
