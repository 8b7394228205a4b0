// Feeds arbitrary bytes to the metafile player: opening the document (a WMF
// without placeable header measured by its dry run), playing its records
// into a display-list group (vector always; with raster-operation emulation
// and, for WMF, the EMF it carries preferred, and without both) and drawing
// the group. Every step ends with a result or a library failure.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/display_list_renderer.hpp"
#include "graphics/font.hpp"
#include "graphics/metafile/metafile_converter.hpp"
#include "graphics/metafile/metafile_playback_service.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"
#include "util/stream.hpp"

// Mutated headers would otherwise describe pictures of up to 2^27 pixels.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelkar::limits::SetDecodePixelLimit(int64_t{1} << 20);
    zelkar::graphics::metafile::MetafilePlaybackService::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zelkar;
    using namespace zelkar::graphics;
    auto stream = std::make_shared<MemoryStream>(std::vector<uint8_t>(data, data + size));
    std::shared_ptr<metafile::MetafileDocument> document;
    try {
        document = std::make_shared<metafile::MetafileDocument>(stream);
    } catch (const Error&) {
        return 0;
    }
    auto fonts = std::shared_ptr<metafile::TypefaceSource>(&FontSystem::Instance(), [](metafile::TypefaceSource*) {});
    auto bitmap = raster::Bitmap::Make(raster::ImageInfo::Make(64, 64, raster::kNative32, raster::AlphaType::Premul));
    for (const bool flags : {false, true}) {
        MetafilePlaybackOptions options;
        options.renderMode = 1;
        options.firstFlag = flags;
        options.secondFlag = flags;
        auto context = std::make_shared<metafile::ConversionContext>(fonts, nullptr);
        std::shared_ptr<GroupItem> group;
        try {
            group = metafile::MetafileConverter::Create(document, context)->ConvertToSize(options, 64, 64);
        } catch (const Error&) {
            continue;
        }
        if (!group) continue;
        try {
            raster::Canvas canvas(*bitmap);
            DisplayListRenderer renderer(options);
            renderer.placeholderOnFailure = false;
            renderer.Render(group.get(), &canvas);
        } catch (const Error&) {
        }
    }
    return 0;
}
