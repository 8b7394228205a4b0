#pragma once
// One WMF record player over a hand-built placeable WMF, fed record by
// record, so that tests look at its device-context state and output in
// between; and the makers of WMF records and structures.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "emf_player_harness.hpp"
#include "graphics/metafile/bounds_device.hpp"
#include "graphics/metafile/metafile_playback_service.hpp"
#include "graphics/metafile/metafile_player_factories.hpp"
#include "graphics/metafile/wmf_record_player.hpp"
#include "metafile_builders.hpp"

namespace zelkar::graphics::metafile::testing {

// One WMF record: RecordSize in 16-bit words, the function, the fields
// (padded to a whole word).
inline Bytes WmfRecord(uint16_t function, const Fields& fields = {}) {
    Bytes b;
    Bytes payload = fields.Data();
    if (payload.size() % 2 != 0) payload.push_back(0);
    PutU32(b, static_cast<uint32_t>((6 + payload.size()) / 2));
    PutU16(b, function);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// A WMF of the given records behind a placeable header and META_HEADER.
inline Bytes WmfOf(const std::vector<Bytes>& records, uint16_t objects = 4, bool placeable = true) {
    WmfBuilder builder(objects);
    if (placeable) builder.Placeable(0, 0, 100, 50, 96);
    Bytes b = builder.Finish();
    b.resize(b.size() - 6);  // the builder's META_EOF
    for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
    const Bytes eof = WmfRecord(0);
    b.insert(b.end(), eof.begin(), eof.end());
    return b;
}

// A player whose raster-operation emulation is set without Execute.
class SteppedWmfPlayer final : public WmfRecordPlayer {
public:
    using WmfRecordPlayer::WmfRecordPlayer;
    void SetEmulateRasterOps(bool emulate) { emulateRasterOps_ = emulate; }
};

// Placeable bounds (0, 0, 100, 50) at 96 per inch: logical units are device
// units, so the current transform starts as the identity.
class WmfHarness {
public:
    explicit WmfHarness(uint16_t objects = 4, bool measuring = false, bool emulateRasterOps = false)
        : context_(std::make_shared<ConversionContext>(InstalledFonts(), nullptr)),
          document_(std::make_shared<MetafileDocument>(StreamOf(WmfOf({}, objects)))),
          player_(context_, document_) {
        player_.SetEmulateRasterOps(emulateRasterOps);
        player_.Start(measuring);
    }
    ~WmfHarness() { player_.Finish(); }

    // Plays one record made of the fields; false when it ends the playback.
    bool Play(uint16_t function, const Fields& fields = {}) { return PlayBytes(WmfRecord(function, fields)); }
    bool PlayBytes(const Bytes& record) {
        WmfRecordHeader header;
        header.size = static_cast<int64_t>(record.size());
        header.end = record.size();
        header.function = static_cast<uint16_t>(record[4] | (record[5] << 8));
        ByteCursor r(record);
        r.Seek(6);
        return player_.PlayRecord(header, r);
    }
    WmfHarness& operator()(uint16_t function, const Fields& fields = {}) {
        Play(function, fields);
        return *this;
    }

    WmfRecordPlayer& Player() { return player_; }
    DeviceContextState& State() { return player_.State(); }
    GroupItem& Root() { return *dynamic_cast<DisplayListDevice&>(player_.Device()).GetRootGroup(); }
    const MeasuredBounds& Measured() { return dynamic_cast<BoundsDevice&>(player_.Device()).GetBounds(); }
    bool Failed() const { return context_->Failed(); }

private:
    std::shared_ptr<ConversionContext> context_;
    std::shared_ptr<MetafileDocument> document_;
    SteppedWmfPlayer player_;
};

// Tests of whole documents: the playback service installed (with the WMF
// players among the factories) and removed again.
class WithWmfPlayers : public ::testing::Test {
protected:
    void SetUp() override { MetafilePlaybackService::Install(); }
    void TearDown() override {
        MetafilePlayerFactories::Set({});
        graphics::MetafilePlayer::Install(nullptr);
    }
};

// META_CREATEREGION of rectangles (left, top, right, bottom), one scan each.
inline Fields WmfRegion(const std::vector<std::vector<int16_t>>& rectangles) {
    Fields f;
    f.U16(0).U16(6).U32(0).U16(0).I16(static_cast<int16_t>(rectangles.size())).U16(0);
    f.I16(0).I16(0).I16(100).I16(100);  // bounding rectangle
    for (const auto& r : rectangles) f.U16(2).U16(static_cast<uint16_t>(r[1])).U16(static_cast<uint16_t>(r[3]))
                                        .U16(static_cast<uint16_t>(r[0])).U16(static_cast<uint16_t>(r[2])).U16(2);
    return f;
}

// LogPen: style, width x, width y, colour.
inline Fields WmfPen(int16_t style, int16_t width, uint32_t rgb) {
    return Fields().I16(style).I16(width).I16(0).U8(rgb >> 16).U8(rgb >> 8).U8(rgb).U8(0);
}

// LogBrush: style, colour, hatch.
inline Fields WmfBrush(int16_t style, uint32_t rgb, int16_t hatch = 0) {
    return Fields().I16(style).U8(rgb >> 16).U8(rgb >> 8).U8(rgb).U8(0).I16(hatch);
}

// LogFont: height, charset and face name.
inline Fields WmfFont(int16_t height, uint8_t charset, const std::string& face = "DejaVu Sans") {
    Fields f;
    f.I16(height).I16(0).I16(0).I16(0).I16(400).U8(0).U8(0).U8(0).U8(charset).U32(0);
    Bytes name(face.begin(), face.end());
    name.resize(32, 0);
    return f.Raw(name);
}

}  // namespace zelkar::graphics::metafile::testing
