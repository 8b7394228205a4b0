/*
 * Runs a metafile through an EMF+ player and, in dual mode, an EMF player whose output is merged
 * into the same root group. Prepare has to come first, as it creates the context and the players
 * that the other methods use; GetResult has to come before Release, which destroys them.
 */
#include "graphics/metafile/emf_plus_drivers.hpp"

namespace zelkar::graphics::metafile {

EmfPlusDriver::EmfPlusDriver(std::shared_ptr<ConversionContext> context, std::shared_ptr<MetafileDocument> document,
                             bool dual)
    : MetafilePlaybackDriver(std::move(context), std::move(document)), dual_(dual) {}

EmfPlusDriver::~EmfPlusDriver() = default;

void EmfPlusDriver::Prepare() {
    playback_ = std::make_unique<EmfPlusPlaybackContext>(context_, document_);
    playback_->emulateRasterOps = emulateRasterOps_;
    player_ = std::make_unique<EmfPlusRecordPlayer>(*playback_);
    if (dual_) gdi_ = std::make_unique<EmfRecordPlayer>(document_, emulateRasterOps_, playback_->Typefaces());
}

void EmfPlusDriver::PlayRecord() {
    if (header_.type == EmfRecordType::kComment) {
        // Must precede PlayComment: the comment may draw, and its items belong behind the EMF
        // output in the drawing order.
        if (dual_ && player_->GetDc()) FlushGdiOutput();
        player_->PlayComment(reader_, header_.end, stopOnUnsupported_);
        return;
    }
    if (!dual_ || !player_->GetDc()) return;
    ByteCursor record = RecordBytes();
    gdi_->Play(header_.type, record);
    if (gdi_->Unsupported()) context_->MarkFailed();
}

void EmfPlusDriver::FlushGdiOutput() {
    VectorTarget& target = playback_->State().Target();
    std::shared_ptr<GroupItem> drawn = gdi_->GetRootGroup();
    if (!drawn->Children().empty()) {
        target.RootGroup()->Add(std::move(drawn));
        // Later EMF+ items open new groups behind the spliced one.
        target.OnClipChanged();
    }
    // Runs even when nothing was drawn, so each section starts with fresh targets.
    gdi_->Device().Context().ClearTargets();
}

std::shared_ptr<GroupItem> EmfPlusDriver::GetResult() {
    // A GetDC section at the very end is kept too.
    if (dual_ && player_->GetDc()) FlushGdiOutput();
    return playback_->State().Target().RootGroup();
}

void EmfPlusDriver::Release() {
    if (gdi_) gdi_->Dispose();
    gdi_.reset();
    // The player was built on a reference to the playback context, so it goes first.
    player_.reset();
    playback_.reset();
}

}  // namespace zelkar::graphics::metafile
