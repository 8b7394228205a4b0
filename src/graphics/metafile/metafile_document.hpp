#pragma once
// An opened Windows metafile: its kind, header, bounds and resolution, and
// the mapping state a GDI playback of it starts from.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "graphics/metafile/conversion_context.hpp"
#include "graphics/metafile/map_mode_state.hpp"
#include "graphics/metafile/metafile_player.hpp"
#include "util/stream.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile {

struct WmfHeader {
    static constexpr size_t kSize = 18;
    uint16_t numberOfObjects = 0;
};

struct PlaceableWmfHeader {
    static constexpr size_t kSize = 22;
    uint32_t key = 0;
    int16_t hWmf = 0;
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    int16_t inch = 0;
    uint32_t reserved = 0;
    int16_t checksum = 0;
};

struct EmfHeader {
    Size devicePixels;
    Size deviceMillimetres;
    Size deviceMicrometres;
    // rclFrame in 0.01 mm as x, y, width, height.
    Rectangle frame;
    // The frame in device pixels, ends inclusive.
    Rectangle deviceRectangle;
    // The header record's own length.
    uint32_t size = 0;
};

class MetafileDocument {
public:
    static constexpr Size kDefaultSize{1280, 1024};

    // Reads the whole stream from byte 0 (the stream is not closed). Not a
    // metafile, a bad placeable checksum and a truncated header fail.
    explicit MetafileDocument(std::shared_ptr<Stream> stream);

    int32_t Kind() const { return kind_; }
    const Rectangle& Bounds() const { return bounds_; }
    RectangleF BoundsF() const {
        return RectangleF{static_cast<float>(bounds_.X), static_cast<float>(bounds_.Y),
                          static_cast<float>(bounds_.Width), static_cast<float>(bounds_.Height)};
    }
    // Where record playback starts.
    uint64_t HeaderEnd() const { return headerEnd_; }
    const std::shared_ptr<Stream>& SourceStream() const { return stream_; }
    // The metafile's bytes, as read when opened.
    std::span<const uint8_t> Data() const { return *data_; }
    const std::shared_ptr<const std::vector<uint8_t>>& SharedData() const { return data_; }

    const std::optional<WmfHeader>& Wmf() const { return wmf_; }
    const std::optional<PlaceableWmfHeader>& Placeable() const { return placeable_; }
    const std::optional<EmfHeader>& Emf() const { return emf_; }

    float GetDpiX() const;
    float GetDpiY() const;
    // 0 for EMF (its table grows), else the WMF header's object count.
    int32_t GetObjectTableSize() const;
    std::unique_ptr<MapModeState> CreateMappingState() const;

private:
    void ReadHeader();
    void ComputeBounds();
    Rectangle MeasureWmfBounds();

    std::shared_ptr<Stream> stream_;
    std::shared_ptr<const std::vector<uint8_t>> data_;
    std::optional<WmfHeader> wmf_;
    std::optional<PlaceableWmfHeader> placeable_;
    std::optional<EmfHeader> emf_;
    int32_t kind_ = MetafileKind::kNone;
    uint64_t headerEnd_ = 0;
    Size defaultSize_ = kDefaultSize;
    Rectangle bounds_{};
};

}  // namespace zelkar::graphics::metafile
