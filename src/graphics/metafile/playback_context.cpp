/*
 * Ties together the state, object table and targets of one playback. Emitted items go to the main
 * target and, once it exists, to the raster target as well. The targets refer to the clip and
 * mapping inside the state, so the state is built before them and, by member order, destroyed
 * after them.
 */
#include "graphics/metafile/playback_context.hpp"

#include "graphics/metafile/metafile_document.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

// table_ is built from the member typefaces_, not the moved-from parameter, which relies on
// typefaces_ being declared before it.
PlaybackContext::PlaybackContext(std::shared_ptr<MetafileDocument> document, bool emf,
                                 std::shared_ptr<TypefaceSource> typefaces)
    : document_(std::move(document)),
      typefaces_(typefaces ? std::move(typefaces) : MetafileDefaultFont::Instance()),
      table_(emf, typefaces_) {
    if (!document_) ThrowArgumentNull("document");
    saved_.reserve(10);
    if (emf) {
        table_.AddStockObjects();
    } else {
        table_.AddPlaceholders(document_->GetObjectTableSize());
    }
    state_ = std::make_unique<DeviceContextState>(table_, *document_, emf, typefaces_);
    main_ = std::make_unique<VectorTarget>(state_->Clip(), state_->Mapping(), document_->BoundsF());
}

PlaybackContext::~PlaybackContext() { Dispose(); }

void PlaybackContext::Emit(std::shared_ptr<DrawingItem> item) {
    main_->AddItem(item);
    if (raster_) raster_->Inner().AddItem(std::move(item));
}

void PlaybackContext::EmitUntransformed(std::shared_ptr<DrawingItem> item) {
    main_->AddUntransformed(item);
    if (raster_) raster_->Inner().AddUntransformed(std::move(item));
}

void PlaybackContext::ClearTargets() {
    main_->Clear(ArgbColor::FromArgb(VectorTarget::kNoBackground));
    if (raster_) raster_->Reset();
}

RasterTarget& PlaybackContext::GetRasterTarget() {
    if (!raster_) {
        auto raster =
            std::make_unique<RasterTarget>(state_->Clip(), state_->Mapping(), typefaces_, document_->BoundsF());
        // Brings the new bitmap level with what is already drawn; later items reach it through
        // Emit. It is stored only afterwards, so if rendering throws, the next call starts over.
        raster->RenderGroup(*main_->RootGroup());
        raster_ = std::move(raster);
    }
    return *raster_;
}

bool PlaybackContext::SaveDC() {
    if (saved_.size() >= kMaxSavedStates) return false;
    saved_.push_back(state_->Snapshot());
    return true;
}

void PlaybackContext::RestoreDC(int32_t index) {
    const int64_t depth = static_cast<int64_t>(saved_.size());
    // The number of states to pop; the last one popped is restored.
    int64_t pops;
    // With three states saved, -2 pops two: the list is cut to two, the second state is restored
    // and removed, and one remains. Index 2 gives 3 - 2 + 1 = 2 pops, the same result. Index 5
    // gives -1 and is ignored. The 64-bit type lets the lowest int32 be negated.
    if (index < 0) {
        pops = -static_cast<int64_t>(index);
    } else if (index == 0) {
        pops = 1;
    } else {
        pops = depth - index + 1;
    }
    if (pops < 1 || pops > depth) return;
    saved_.resize(static_cast<size_t>(depth - pops + 1));
    state_->Restore(saved_.back());
    saved_.pop_back();
}

void PlaybackContext::Dispose() {
    saved_.clear();
    // Must happen while state_ is alive, as the raster target leaves its listener lists. The main
    // target stays, so the picture can still be read.
    raster_.reset();
}

}  // namespace zelkar::graphics::metafile
