#pragma once
// The EMF a WMF may carry in comment escapes (WMFC comments) ahead of its
// drawing records, collected by the WMF record loop.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/metafile/wmf_record_player.hpp"

namespace zelkar::graphics::metafile {

class EmbeddedEmfExtractor final : public WmfRecordPlayer {
public:
    using WmfRecordPlayer::WmfRecordPlayer;

    // The EMF bytes when the comments that open the WMF carry a whole EMF;
    // none otherwise. Failures give none and leave the context alone.
    static std::optional<std::vector<uint8_t>> Extract(std::shared_ptr<MetafileDocument> document);

    // A comment escape appends its part; false ends the loop: at the first
    // other record, and once the EMF is complete.
    bool PlayRecord(const WmfRecordHeader& header, ByteCursor& record) override;

protected:
    // The loop alone: nothing is drawn.
    std::shared_ptr<GroupItem> Run() override;

private:
    std::vector<uint8_t> bytes_;
    int32_t collected_ = 0;
    bool complete_ = false;
};

}  // namespace zelkar::graphics::metafile
