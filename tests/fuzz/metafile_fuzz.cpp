// Feeds arbitrary bytes to the metafile player: opening the document (a WMF
// without placeable header measured by its dry run), playing its records
// into a display-list group (vector always; with raster-operation emulation
// and, for WMF, the EMF it carries preferred, and without both) and drawing
// the group. Every step ends with a result or a library failure.
//
// An input whose first byte is odd is not a file but EMF+ records: they are
// played from one comment of an EMF+ file (dual when bit 1 is set, with EMF
// records of a GetDC section after them), followed by drawing records that
// use the objects of ids 0-6, so that the objects the input defines are drawn.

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

#include "../graphics/emf_plus_builders.hpp"

namespace {

using namespace zelkar::graphics::metafile::testing;

// Drawing records over the objects of ids 0-6: brush 0, pen 1, path 2,
// region 3, image 4, font 5, string format 6.
Bytes DrawingRecords() {
    Fields driver;
    driver.U32(0xFF000000).U32(1).U32(0).U32(2).U16('x').U16('y').F32(1).F32(20).F32(12).F32(20);
    Fields image;
    image.U32(0).U32(2).F32(0).F32(0).F32(10).F32(10).F32(5).F32(5).F32(40).F32(30);
    Fields string;
    string.U32(0xFF000000).U32(6).U32(5).F32(0).F32(0).F32(60).F32(30).Utf16(u"Ab c\n").Pad4();
    return Concat({
        EmfPlusRecord(0x400A, 0, Fields().U32(0).U32(1).F32(10).F32(10).F32(20).F32(20)),  // FillRects, brush 0
        EmfPlusRecord(0x4014, 0x0002, Fields().U32(0)),                                 // FillPath 2
        EmfPlusRecord(0x4015, 0x0002, Fields().U32(1)),                                 // DrawPath 2, pen 1
        EmfPlusRecord(0x4013, 0x0003, Fields().U32(0)),                                 // FillRegion 3
        EmfPlusRecord(0x4034, 0x0103),                                                  // SetClipRegion 3
        EmfPlusRecord(0x4033, 0x0302),                                                  // SetClipPath 2
        EmfPlusRecord(0x401A, 0x0004, image),                                           // DrawImage 4
        EmfPlusRecord(0x401C, 0x8005, string),                                          // DrawString 5, 6
        EmfPlusRecord(0x4036, 0x8005, driver),                                          // DrawDriverString 5
        EmfPlusRecord(0x4017, 0x0001, Fields().F32(0.5f).U32(3).F32(0).F32(0).F32(30).F32(10).F32(10).F32(30)),
    });
}

// An EMF+ file playing the records: the records, a GetDC section in a dual
// file, then the drawing records.
Bytes EmfPlusFile(const uint8_t* records, size_t size, bool dual) {
    EmfPlusFileBuilder file(dual);
    file.Append(EmfPlusComment({Bytes(records, records + size)}));
    if (dual) {
        file.Comment({EmfPlusRecord(0x4004, 0)});
        file.Emf(43, Fields().RectL(5, 5, 50, 40));  // EMR_RECTANGLE
    }
    file.Comment({DrawingRecords()});
    return file.Finish();
}

}  // namespace

// Mutated headers would otherwise describe pictures of up to 2^27 pixels.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelkar::limits::SetDecodePixelLimit(int64_t{1} << 20);
    zelkar::graphics::metafile::MetafilePlaybackService::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zelkar;
    using namespace zelkar::graphics;
    Bytes bytes;
    if (size > 0 && (data[0] & 1) != 0) {
        bytes = EmfPlusFile(data + 1, size - 1, (data[0] & 2) != 0);
    } else {
        bytes.assign(data, data + size);
    }
    auto stream = std::make_shared<MemoryStream>(std::move(bytes));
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
        options.reserved = flags ? 0 : 1;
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
