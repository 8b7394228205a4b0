/*
 * Turns an opened metafile into one display-list group, trying the richest playback first and
 * stepping down when it fails. Create picks the converter for the document's kind, Convert runs
 * its PlayVector, and in render mode 0 a failure recorded in the context leads on to the raster
 * fallback. A WMF may hand over to an EMF embedded in it, and a dual file may drop from its EMF+
 * records to its EMF records. The attempts share one context, so its failed flag decides which
 * result is kept.
 */
#include "graphics/metafile/metafile_converter.hpp"

#include "graphics/bmp_headers.hpp"
#include "graphics/metafile/emf_plus_drivers.hpp"
#include "graphics/metafile/metafile_playback_driver.hpp"
#include "graphics/metafile/metafile_player_factories.hpp"
#include "graphics/metafile/raster_fallback_player.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

namespace {

using PlayerFactory = MetafilePlayerFactories::PlayerFactory;

// With no factory installed, or one that returns null, the caller still gets a player, namely an
// UnavailablePlayer carrying the label in what.
std::unique_ptr<MetafilePlayer> MakePlayer(const PlayerFactory& factory, const std::shared_ptr<ConversionContext>& c,
                                           const std::shared_ptr<MetafileDocument>& d, const char* what) {
    if (factory) {
        if (auto player = factory(c, d)) return player;
    }
    return std::make_unique<UnavailablePlayer>(c, d, what);
}

// The installed factory's player, else the built-in one.
template <class Driver>
std::unique_ptr<MetafilePlayer> MakeDriver(const PlayerFactory& factory, const std::shared_ptr<ConversionContext>& c,
                                           const std::shared_ptr<MetafileDocument>& d) {
    if (factory) {
        // A factory may decline by returning null, and the built-in driver then takes over.
        if (auto player = factory(c, d)) return player;
    }
    return std::make_unique<Driver>(c, d);
}

AffineMatrix BoundsOnto(const Rectangle& from, float x, float y, float width, float height) {
    return AffineMatrix::FromRectToRect(static_cast<float>(from.X), static_cast<float>(from.Y),
                                        static_cast<float>(from.Width), static_cast<float>(from.Height), x, y, width,
                                        height);
}

// The EMF a WMF carries, opened; none when it carries none, or bytes that do
// not open as an EMF (another WMF inside would nest without end).
std::shared_ptr<MetafileDocument> OpenEmbeddedEmf(const std::shared_ptr<MetafileDocument>& wmf) {
    const auto extract = MetafilePlayerFactories::Get().extractEmbeddedEmf;
    if (!extract) return nullptr;
    std::optional<std::vector<uint8_t>> bytes = extract(wmf);
    if (!bytes) return nullptr;
    auto stream = std::make_shared<MemoryStream>(std::move(*bytes));
    const int32_t kind = ImageFormatSniffer::DetectMetafileType(*stream);
    if (kind < MetafileKind::kEmf || kind > MetafileKind::kEmfPlusDual) return nullptr;
    // The document's constructor sniffs the stream again before its own rewind, so it is handed
    // over at the start.
    stream->SetPosition(0);
    try {
        return std::make_shared<MetafileDocument>(std::move(stream));
    } catch (const std::exception&) {
        // An embedded EMF that cannot be opened counts as absent, so the WMF's own records are
        // played instead.
        return nullptr;
    }
}

void AppendToGroupMatrix(GroupItem& group, const AffineMatrix& map) {
    // A group without a matrix counts as having the identity. Appending makes the map act after
    // whatever the group already does.
    AffineMatrix m = group.Matrix() ? *group.Matrix() : AffineMatrix();
    m.Multiply(map, MatrixOrder::Append);
    group.SetMatrix(m);
}

}  // namespace

std::unique_ptr<MetafileConverter> MetafileConverter::Create(std::shared_ptr<MetafileDocument> document,
                                                             std::shared_ptr<ConversionContext> context) {
    if (!document) ThrowArgumentNull("document");
    if (!context) ThrowArgumentNull("context");
    switch (document->Kind()) {
        // Both WMF kinds share a converter, because the document has already turned their
        // different headers into bounds and a mapping state.
        case MetafileKind::kWmf:
        case MetafileKind::kPlaceableWmf:
            return std::make_unique<WmfConverter>(std::move(document), std::move(context));
        case MetafileKind::kEmf: return std::make_unique<EmfConverter>(std::move(document), std::move(context));
        case MetafileKind::kEmfPlusOnly:
            return std::make_unique<EmfPlusOnlyConverter>(std::move(document), std::move(context));
        case MetafileKind::kEmfPlusDual:
            return std::make_unique<EmfPlusDualConverter>(std::move(document), std::move(context));
        default: throw InvalidOperationException("The document is of no known metafile kind.");
    }
}

std::shared_ptr<GroupItem> MetafileConverter::Convert(const MetafilePlaybackOptions& options) {
    if (MetafileRenderMode::IsVectorPlayback(options)) {
        auto group = PlayVector(options);
        // A failed group is dropped only in render mode 0; in other modes the caller gets what was
        // played, even if incomplete.
        if (!context_->Failed() || options.renderMode != 0) return group;
    }
    RasterFallbackPlayer fallback(context_, document_);
    // The stop argument is false because no further fallback follows this one.
    return fallback.Execute(false, options.secondFlag);
}

std::shared_ptr<GroupItem> MetafileConverter::ConvertToSize(const MetafilePlaybackOptions& options, float width,
                                                            float height) {
    auto group = Convert(options);
    // A null group is passed on, as there is nothing to put a matrix on.
    if (!group) return nullptr;
    AppendToGroupMatrix(*group, BoundsOnto(document_->Bounds(), 0, 0, width, height));
    return group;
}

std::shared_ptr<GroupItem> WmfConverter::Convert(const MetafilePlaybackOptions& options) {
    if (options.firstFlag) {
        if (auto inner = OpenEmbeddedEmf(document_)) {
            // The inner converter uses the same context, so a failure inside it is visible to the
            // caller too.
            auto converter = MetafileConverter::Create(inner, context_);
            auto group = converter->Convert(options);
            if (group) {
                const Rectangle& b = document_->Bounds();
                // Maps the EMF's bounds onto those of the WMF. ConvertToSize later maps from the
                // WMF's bounds, so the group must lie in them whichever records it came from.
                AppendToGroupMatrix(*group, BoundsOnto(inner->Bounds(), static_cast<float>(b.X),
                                                       static_cast<float>(b.Y), static_cast<float>(b.Width),
                                                       static_cast<float>(b.Height)));
            }
            // Once an embedded EMF has opened, its result is final: a null group is returned
            // without trying the WMF records.
            return group;
        }
    }
    return MetafileConverter::Convert(options);
}

std::shared_ptr<GroupItem> WmfConverter::PlayVector(const MetafilePlaybackOptions& options) {
    auto player = MakePlayer(MetafilePlayerFactories::Get().wmfPlayer, context_, document_, "WMF records");
    // Stopping early pays only in render mode 0, where Convert can still turn to the raster
    // fallback.
    return player->Execute(StopOnUnsupported(options), options.secondFlag);
}

std::shared_ptr<GroupItem> EmfConverter::PlayVector(const MetafilePlaybackOptions& options) {
    // Unlike the other kinds, plain EMF asks no factory and uses the built-in driver directly.
    EmfPlaybackDriver driver(context_, document_);
    return driver.Execute(StopOnUnsupported(options), options.secondFlag);
}

std::shared_ptr<GroupItem> EmfPlusOnlyConverter::PlayVector(const MetafilePlaybackOptions& options) {
    auto player = MakeDriver<EmfPlusOnlyDriver>(MetafilePlayerFactories::Get().emfPlusOnlyDriver, context_, document_);
    return player->Execute(StopOnUnsupported(options), options.secondFlag);
}

std::shared_ptr<GroupItem> EmfPlusDualConverter::PlayVector(const MetafilePlaybackOptions& options) {
    const int32_t emfPlusMode = options.reserved;
    if (MetafileRenderMode::IsEmfPlusPlayback(options)) {
        auto player =
            MakeDriver<EmfPlusDualDriver>(MetafilePlayerFactories::Get().emfPlusDualDriver, context_, document_);
        // Stops at the first unsupported record when another attempt may follow: the EMF records
        // with EMF+ mode 0, or the raster fallback with render mode 0.
        auto group = player->Execute(emfPlusMode == 0 || options.renderMode == 0, options.secondFlag);
        // With a non-zero EMF+ mode this group is final even after a failure; with mode 0 a
        // failure leads on to the EMF records.
        if (!context_->Failed() || emfPlusMode != 0) return group;
    }
    // Clears the failure of the EMF+ attempt; otherwise Convert would discard a good EMF playback
    // in render mode 0 and use the raster fallback.
    context_->SetFailed(false);
    EmfPlaybackDriver driver(context_, document_);
    return driver.Execute(StopOnUnsupported(options), options.secondFlag);
}

}  // namespace zelkar::graphics::metafile
