/*
 * Adapts the metafile documents and converters of this namespace to the backend interfaces of the
 * graphics layer. Open wraps a document in a backend, and CreateConverter takes that document out
 * again to build a converter around it, so the two calls must meet on the same kind of backend.
 * Install fills the shared player factories and the font system before it publishes the service,
 * so a caller who finds the player also finds what its conversions draw on.
 */
#include "graphics/metafile/metafile_playback_service.hpp"

#include "graphics/font.hpp"
#include "graphics/metafile/embedded_emf_extractor.hpp"
#include "graphics/metafile/metafile_converter.hpp"
#include "graphics/metafile/metafile_document.hpp"
#include "graphics/metafile/metafile_player_factories.hpp"
#include "graphics/metafile/wmf_record_player.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

namespace {

class DocumentBackend final : public MetafileDocumentBackend {
public:
    explicit DocumentBackend(std::shared_ptr<MetafileDocument> document) : document_(std::move(document)) {}
    Rectangle Bounds() const override { return document_->Bounds(); }
    float GetDpiX() const override { return document_->GetDpiX(); }
    float GetDpiY() const override { return document_->GetDpiY(); }
    const std::shared_ptr<MetafileDocument>& Document() const { return document_; }

private:
    std::shared_ptr<MetafileDocument> document_;
};

class ConverterBackend final : public MetafileConverterBackend {
public:
    explicit ConverterBackend(std::unique_ptr<MetafileConverter> converter) : converter_(std::move(converter)) {}
    std::shared_ptr<GroupItem> ConvertToSize(const graphics::MetafilePlaybackOptions& options, int32_t width,
                                             int32_t height) override {
        // Floats hold whole numbers exactly up to 16777216; a width of 16777217 would arrive as
        // 16777216.
        return converter_->ConvertToSize(options, static_cast<float>(width), static_cast<float>(height));
    }

private:
    std::unique_ptr<MetafileConverter> converter_;
};

// A reference as a shared pointer that owns nothing.
template <class T>
std::shared_ptr<T> Unowned(T& object) {
    // The empty deleter leaves the object's lifetime to its owner, so the object must outlive
    // every copy of the pointer.
    return std::shared_ptr<T>(&object, [](T*) {});
}

// The WMF players beside whatever else is installed.
MetafilePlayerFactories WithWmfPlayers(MetafilePlayerFactories factories) {
    // The player here is a temporary that ends with the call, which is why borrowed references are
    // enough; the wmfPlayer factory below hands out a lasting player and passes on real ownership.
    factories.measureWmfBounds = [](MetafileDocument& document, ConversionContext& context) {
        return WmfRecordPlayer(Unowned(context), Unowned(document)).MeasureBounds();
    };
    factories.extractEmbeddedEmf = [](const std::shared_ptr<MetafileDocument>& document) {
        return EmbeddedEmfExtractor::Extract(document);
    };
    factories.wmfPlayer = [](std::shared_ptr<ConversionContext> context, std::shared_ptr<MetafileDocument> document) {
        return std::make_unique<WmfRecordPlayer>(std::move(context), std::move(document));
    };
    return factories;
}

}  // namespace

// The kind and default size are ignored: the document is built from the stream alone.
std::unique_ptr<MetafileDocumentBackend> MetafilePlaybackService::Open(std::shared_ptr<Stream> stream, int32_t,
                                                                       Size) {
    return std::make_unique<DocumentBackend>(std::make_shared<MetafileDocument>(std::move(stream)));
}

std::unique_ptr<MetafileConverterBackend> MetafilePlaybackService::CreateConverter(
    MetafileDocumentBackend& document, int32_t, const MetafileConversionContext& context) {
    // The pointer form of the cast gives null for a backend of another class, which turns a
    // foreign document into an argument failure instead of a bad access.
    auto* backend = dynamic_cast<DocumentBackend*>(&document);
    if (!backend) ThrowArgument("document", "The document was not opened by this player.");
    auto conversion = std::make_shared<ConversionContext>(context.fontSystem, nullptr);
    return std::make_unique<ConverterBackend>(MetafileConverter::Create(backend->Document(), std::move(conversion)));
}

void MetafilePlaybackService::Install() {
    // Starts from the current factories and replaces three entries, so whatever else was
    // registered stays.
    MetafilePlayerFactories::Set(WithWmfPlayers(MetafilePlayerFactories::Get()));
    // A font system set earlier wins. The instance is wrapped without ownership, so dropping the
    // shared pointer never deletes it.
    if (!SharedMetafileFontSystem()) SetSharedMetafileFontSystem(Unowned(FontSystem::Instance()));
    graphics::MetafilePlayer::Install(std::make_shared<MetafilePlaybackService>());
}

}  // namespace zelkar::graphics::metafile
