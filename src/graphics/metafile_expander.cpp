/*
 * Plays a nested metafile once into a square of fixed size and reuses the result for later items
 * with the same content key. Each caller gets its own clone inside a wrapper group, so changes to
 * it do not reach the cached picture.
 */
#include "graphics/metafile_expander.hpp"

#include "util/errors.hpp"
#include "util/numeric.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics {

std::shared_ptr<GroupItem> MetafileExpander::Expand(const ImageItem& item, const MetafileConversionContext& context) {
    if (!item.imageData) ThrowArgumentNull("imageData");
    const int32_t key = WrappingMul(cache_->GetKey(item.imageData), 397);
    auto& results = cache_->Results();
    if (results.find(key) == results.end()) {
        auto stream = std::make_shared<MemoryStream>(*item.imageData, true, true);
        auto document = std::make_shared<MetafileDocument>(stream);
        auto converter = MetafileConverter::Create(document, context);
        // Counted before the conversion, so a play that throws is counted too, although it stores
        // no result.
        ++plays_;
        std::shared_ptr<GroupItem> played = converter->ConvertToSize(options_, kPlaySize, kPlaySize);
        // A null result is stored as well, so a picture that gave nothing is not played again.
        results[key] = played;
    }
    auto played = std::dynamic_pointer_cast<GroupItem>(results[key]);
    if (!played) return nullptr;

    auto copy = played->CloneGroup();
    auto wrapper = std::make_shared<GroupItem>();
    wrapper->Add(copy);
    wrapper->SetClip(std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(0, 0, kPlaySize, kPlaySize)));
    AffineMatrix m;
    // Prepending makes the scale act before the move: for an item 500 wide at x 10, the played x
    // 1000 becomes 500, then 510.
    m.Translate(MatrixOrder::Prepend, item.x, item.y);
    m.Scale(MatrixOrder::Prepend, item.width / kPlaySize, item.height / kPlaySize);
    wrapper->SetMatrix(m);
    return wrapper;
}

}  // namespace zelkar::graphics
