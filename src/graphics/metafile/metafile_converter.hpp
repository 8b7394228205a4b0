#pragma once
// Plays an opened metafile into one display-list group, by kind, with the
// raster fallback of render mode 0, and maps the group onto a target size.

#include <cstdint>
#include <memory>

#include "graphics/display_list.hpp"
#include "graphics/metafile/conversion_context.hpp"
#include "graphics/metafile/metafile_document.hpp"
#include "graphics/metafile/metafile_player.hpp"

namespace zelkar::graphics::metafile {

// The options as the display-list renderer fills them: reserved is the EMF+
// mode, firstFlag prefers an embedded EMF, secondFlag emulates raster
// operations.
using MetafilePlaybackOptions = graphics::MetafilePlaybackOptions;
using MetafileRenderMode = graphics::MetafileRenderMode;

class MetafileConverter {
public:
    // The converter of the document's kind; the context is shared, not copied.
    static std::unique_ptr<MetafileConverter> Create(std::shared_ptr<MetafileDocument> document,
                                                     std::shared_ptr<ConversionContext> context);
    virtual ~MetafileConverter() = default;

    virtual std::shared_ptr<GroupItem> Convert(const MetafilePlaybackOptions& options);
    // Convert, then the document's bounds mapped onto (0, 0, width, height).
    std::shared_ptr<GroupItem> ConvertToSize(const MetafilePlaybackOptions& options, float width, float height);

    ConversionContext& Context() const { return *context_; }
    const std::shared_ptr<MetafileDocument>& Document() const { return document_; }

protected:
    MetafileConverter(std::shared_ptr<MetafileDocument> document, std::shared_ptr<ConversionContext> context)
        : context_(std::move(context)), document_(std::move(document)) {}
    virtual std::shared_ptr<GroupItem> PlayVector(const MetafilePlaybackOptions& options) = 0;
    static bool StopOnUnsupported(const MetafilePlaybackOptions& options) { return options.renderMode == 0; }

    std::shared_ptr<ConversionContext> context_;
    std::shared_ptr<MetafileDocument> document_;
};

class WmfConverter final : public MetafileConverter {
public:
    WmfConverter(std::shared_ptr<MetafileDocument> document, std::shared_ptr<ConversionContext> context)
        : MetafileConverter(std::move(document), std::move(context)) {}
    std::shared_ptr<GroupItem> Convert(const MetafilePlaybackOptions& options) override;

protected:
    std::shared_ptr<GroupItem> PlayVector(const MetafilePlaybackOptions& options) override;
};

class EmfConverter final : public MetafileConverter {
public:
    EmfConverter(std::shared_ptr<MetafileDocument> document, std::shared_ptr<ConversionContext> context)
        : MetafileConverter(std::move(document), std::move(context)) {}

protected:
    std::shared_ptr<GroupItem> PlayVector(const MetafilePlaybackOptions& options) override;
};

class EmfPlusOnlyConverter final : public MetafileConverter {
public:
    EmfPlusOnlyConverter(std::shared_ptr<MetafileDocument> document, std::shared_ptr<ConversionContext> context)
        : MetafileConverter(std::move(document), std::move(context)) {}

protected:
    std::shared_ptr<GroupItem> PlayVector(const MetafilePlaybackOptions& options) override;
};

class EmfPlusDualConverter final : public MetafileConverter {
public:
    EmfPlusDualConverter(std::shared_ptr<MetafileDocument> document, std::shared_ptr<ConversionContext> context)
        : MetafileConverter(std::move(document), std::move(context)) {}

protected:
    std::shared_ptr<GroupItem> PlayVector(const MetafilePlaybackOptions& options) override;
};

}  // namespace zelkar::graphics::metafile
