#pragma once
// The record loops of EMF+ metafiles. Both hand every comment record to the
// EMF+ record player. The dual driver also plays the EMF records that follow
// a GetDC record with the EMF record player, and splices what they drew into
// the EMF+ output in drawing order, in front of the next EMF+ comment.

#include <memory>

#include "graphics/metafile/emf_plus_playback_context.hpp"
#include "graphics/metafile/emf_plus_record_player.hpp"
#include "graphics/metafile/emf_record_player.hpp"
#include "graphics/metafile/metafile_playback_driver.hpp"

namespace zelkar::graphics::metafile {

class EmfPlusDriver : public MetafilePlaybackDriver {
public:
    ~EmfPlusDriver() override;

    // During playback (between Prepare and Release).
    EmfPlusPlaybackContext* Playback() { return playback_.get(); }

protected:
    EmfPlusDriver(std::shared_ptr<ConversionContext> context, std::shared_ptr<MetafileDocument> document, bool dual);

    void Prepare() override;
    void PlayRecord() override;
    std::shared_ptr<GroupItem> GetResult() override;
    void Release() override;

private:
    // What the EMF records drew since the last flush, appended to the EMF+
    // output; the EMF output starts again.
    void FlushGdiOutput();

    bool dual_;
    std::unique_ptr<EmfPlusPlaybackContext> playback_;
    std::unique_ptr<EmfPlusRecordPlayer> player_;
    std::unique_ptr<EmfRecordPlayer> gdi_;
};

// EMF+ records alone: every other EMF record is ignored.
class EmfPlusOnlyDriver final : public EmfPlusDriver {
public:
    EmfPlusOnlyDriver(std::shared_ptr<ConversionContext> context, std::shared_ptr<MetafileDocument> document)
        : EmfPlusDriver(std::move(context), std::move(document), false) {}
};

// EMF+ records, with the EMF records of GetDC sections.
class EmfPlusDualDriver final : public EmfPlusDriver {
public:
    EmfPlusDualDriver(std::shared_ptr<ConversionContext> context, std::shared_ptr<MetafileDocument> document)
        : EmfPlusDriver(std::move(context), std::move(document), true) {}
};

}  // namespace zelkar::graphics::metafile
