/*
 * Keeps the process-wide metafile player, rasterizer and font system, and opens and converts
 * pictures through whichever player is installed. One mutex guards all three entries, and the
 * getters hand out shared pointers, so an object replaced meanwhile lives on for those still using
 * it. A document detects its kind, has the player open a backend and copies the bounds; a
 * converter is then created from that document's backend and forwards its conversions to a backend
 * of its own.
 */
#include "graphics/metafile/metafile_player.hpp"

#include <mutex>

#include "graphics/bmp_headers.hpp"
#include "graphics/display_list_renderer.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {

namespace {

struct Registry {
    std::mutex lock;
    std::shared_ptr<MetafilePlayer> player;
    std::shared_ptr<DisplayListRasterizer> rasterizer;
    std::shared_ptr<FontSystem> fontSystem;
};

Registry& TheRegistry() {
    // Built on first use, which C++ makes thread-safe, so installing works even during the static
    // initialisation of other files.
    static Registry registry;
    return registry;
}

// Relies on the kinds being consecutive: 1 to 5 pass, while kNone, being 0, does not. A new kind
// has to extend the range.
bool IsMetafileKind(int32_t kind) { return kind >= MetafileKind::kWmf && kind <= MetafileKind::kEmfPlusDual; }

}  // namespace

std::shared_ptr<MetafilePlayer> MetafilePlayer::Installed() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.player;
}

void MetafilePlayer::Install(std::shared_ptr<MetafilePlayer> player) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.player = std::move(player);
}

std::shared_ptr<DisplayListRasterizer> DisplayListRasterizer::Installed() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The fallback is not written to the registry, so installing null brings it back.
    if (r.rasterizer) return r.rasterizer;
    // Without one installed, the display-list renderer draws.
    static const std::shared_ptr<DisplayListRasterizer> renderer = MakeDisplayListRasterizer();
    return renderer;
}

void DisplayListRasterizer::Install(std::shared_ptr<DisplayListRasterizer> rasterizer) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.rasterizer = std::move(rasterizer);
}

std::shared_ptr<FontSystem> SharedMetafileFontSystem() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.fontSystem;
}

void SetSharedMetafileFontSystem(std::shared_ptr<FontSystem> fontSystem) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.fontSystem = std::move(fontSystem);
}

// Each step throws on failure, so a constructed document has a stream, a known kind and a backend;
// the DPI getters and Backend use the backend without a check. The player is kept as a member
// declared before the backend, so the backend is destroyed first.
MetafileDocument::MetafileDocument(std::shared_ptr<Stream> stream) : stream_(std::move(stream)) {
    if (!stream_) ThrowArgumentNull("stream");
    kind_ = ImageFormatSniffer::DetectMetafileType(*stream_);
    if (kind_ == MetafileKind::kNone) throw InvalidOperationException("The stream holds no metafile.");
    player_ = MetafilePlayer::Installed();
    if (!player_) throw NotSupportedException("No metafile player is available.");
    // Detection may have moved the stream, and Open expects it at byte 0.
    stream_->SetPosition(0);
    backend_ = player_->Open(stream_, kind_, kDefaultSize);
    if (!backend_) throw InvalidOperationException("The metafile could not be opened.");
    bounds_ = backend_->Bounds();
}

float MetafileDocument::GetDpiX() const { return backend_->GetDpiX(); }
float MetafileDocument::GetDpiY() const { return backend_->GetDpiY(); }

// Asks the player installed now, not the one the document was opened with, so that player must
// accept the document's backend. The converter holds the document because its own backend was
// created from a reference into it, and that backend, declared last, is destroyed before the
// document.
std::unique_ptr<MetafileConverter> MetafileConverter::Create(std::shared_ptr<MetafileDocument> document,
                                                             const MetafileConversionContext& context) {
    if (!document) ThrowArgumentNull("document");
    if (!IsMetafileKind(document->Kind())) throw InvalidOperationException("The document is of no known kind.");
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<MetafileConverter> converter(new MetafileConverter());
    converter->document_ = document;
    converter->context_ = context;
    auto player = MetafilePlayer::Installed();
    if (!player) throw NotSupportedException("No metafile player is available.");
    converter->backend_ = player->CreateConverter(document->Backend(), document->Kind(), context);
    if (!converter->backend_) throw InvalidOperationException("The metafile cannot be converted.");
    return converter;
}

std::shared_ptr<GroupItem> MetafileConverter::ConvertToSize(const MetafilePlaybackOptions& options, int32_t width,
                                                            int32_t height) {
    return backend_->ConvertToSize(options, width, height);
}

}  // namespace zelkar::graphics
