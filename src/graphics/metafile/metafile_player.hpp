#pragma once
// What the graphics layer relies on of the metafile player: opening a WMF,
// placeable WMF, EMF or EMF+ picture, its bounds and resolution, and playing
// it into a display-list group. The player itself plugs in behind the
// MetafilePlayer interface; until one is installed every opening fails with
// a not-supported failure. The display-list renderer draws behind
// DisplayListRasterizer unless another rasterizer is installed.

#include <cstdint>
#include <memory>

#include "graphics/display_list.hpp"
#include "platform/raster/canvas.hpp"
#include "util/stream.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics {

class FontSystem;

// Kinds of metafile, as the sniffer tells them apart.
struct MetafileKind {
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kWmf = 1;
    static constexpr int32_t kPlaceableWmf = 2;
    static constexpr int32_t kEmf = 3;
    static constexpr int32_t kEmfPlusOnly = 4;
    static constexpr int32_t kEmfPlusDual = 5;
};

struct MetafileConversionContext {
    std::shared_ptr<FontSystem> fontSystem;
    std::shared_ptr<void> second;  // always absent here
};

struct MetafilePlaybackOptions {
    std::shared_ptr<FontSystem> fontSystem;
    // EMF+ mode of EMF+ dual pictures: 0 EMF+ with EMF fallback, 1 EMF+
    // only, anything else EMF only.
    int32_t reserved = 0;
    // 0 vector with raster fallback at the first unsupported record,
    // 1 vector always, anything else raster.
    int32_t renderMode = 0;
    bool firstFlag = false;   // WMF: play the EMF it carries instead
    bool secondFlag = false;  // emulate raster operations
};

struct MetafileRenderMode {
    static bool IsVectorPlayback(const MetafilePlaybackOptions& options) {
        return options.renderMode == 0 || options.renderMode == 1;
    }
    static bool IsEmfPlusPlayback(const MetafilePlaybackOptions& options) {
        return options.reserved == 0 || options.reserved == 1;
    }
};

// One picture opened by the player.
class MetafileDocumentBackend {
public:
    virtual ~MetafileDocumentBackend() = default;
    // The extent the header states.
    virtual Rectangle Bounds() const = 0;
    virtual float GetDpiX() const = 0;
    virtual float GetDpiY() const = 0;
};

// One conversion of an opened picture.
class MetafileConverterBackend {
public:
    virtual ~MetafileConverterBackend() = default;
    // The picture played into a group whose drawing maps the bounds onto
    // (0, 0, width, height); null when the conversion produces nothing.
    virtual std::shared_ptr<GroupItem> ConvertToSize(const MetafilePlaybackOptions& options, int32_t width,
                                                     int32_t height) = 0;
};

class MetafilePlayer {
public:
    virtual ~MetafilePlayer() = default;
    // Reads the header of a picture of the kind, held in the stream from
    // byte 0 (the stream is at 0). Failures reach the caller.
    virtual std::unique_ptr<MetafileDocumentBackend> Open(std::shared_ptr<Stream> stream, int32_t kind,
                                                          Size defaultSize) = 0;
    virtual std::unique_ptr<MetafileConverterBackend> CreateConverter(MetafileDocumentBackend& document,
                                                                      int32_t kind,
                                                                      const MetafileConversionContext& context) = 0;

    // The installed player (null when none); installing null removes it.
    static std::shared_ptr<MetafilePlayer> Installed();
    static void Install(std::shared_ptr<MetafilePlayer> player);
};

// Draws a display-list group onto a canvas (the display-list renderer).
class DisplayListRasterizer {
public:
    virtual ~DisplayListRasterizer() = default;
    // The group fitted into (x, y, w, h) of a target of width x height,
    // without placeholders for items that fail.
    virtual void RenderFitted(GroupItem& group, raster::Canvas& canvas, const MetafilePlaybackOptions& options,
                              int32_t width, int32_t height, RectangleF destination) = 0;

    // The installed rasterizer, else the display-list renderer.
    static std::shared_ptr<DisplayListRasterizer> Installed();
    static void Install(std::shared_ptr<DisplayListRasterizer> rasterizer);
};

// The font system shared by metafile conversions (null until one is set).
std::shared_ptr<FontSystem> SharedMetafileFontSystem();
void SetSharedMetafileFontSystem(std::shared_ptr<FontSystem> fontSystem);

class MetafileDocument {
public:
    static constexpr Size kDefaultSize{1280, 1024};

    // Opens the metafile held in the stream, which the caller has put at
    // byte 0. A stream without a metafile is an invalid-operation failure.
    explicit MetafileDocument(std::shared_ptr<Stream> stream);

    int32_t Kind() const { return kind_; }
    const Rectangle& Bounds() const { return bounds_; }
    float GetDpiX() const;
    float GetDpiY() const;
    const std::shared_ptr<Stream>& SourceStream() const { return stream_; }
    MetafileDocumentBackend& Backend() const { return *backend_; }

private:
    std::shared_ptr<Stream> stream_;
    std::shared_ptr<MetafilePlayer> player_;
    std::unique_ptr<MetafileDocumentBackend> backend_;
    int32_t kind_ = MetafileKind::kNone;
    Rectangle bounds_{};
};

class MetafileConverter {
public:
    // The converter for the document's kind; keeps the context and document.
    static std::unique_ptr<MetafileConverter> Create(std::shared_ptr<MetafileDocument> document,
                                                     const MetafileConversionContext& context);
    std::shared_ptr<GroupItem> ConvertToSize(const MetafilePlaybackOptions& options, int32_t width, int32_t height);

    const MetafileConversionContext& Context() const { return context_; }

private:
    MetafileConverter() = default;
    std::shared_ptr<MetafileDocument> document_;
    MetafileConversionContext context_;
    std::unique_ptr<MetafileConverterBackend> backend_;
};

}  // namespace zelkar::graphics
