#pragma once
// The players a conversion runs for the kinds whose record players live
// apart from the EMF loop: the WMF player (its bounds dry run, the EMF it may
// carry, its playback) and, in place of the built-in ones, the EMF+ drivers.
// A WMF factory left empty makes that playback fail (and a WMF dry run
// measure nothing); an empty EMF+ factory leaves the built-in driver.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "util/value_types.hpp"

namespace zelkar::graphics::metafile {

class ConversionContext;
class MetafileDocument;
class MetafilePlayer;

struct MetafilePlayerFactories {
    using PlayerFactory = std::function<std::unique_ptr<MetafilePlayer>(std::shared_ptr<ConversionContext>,
                                                                        std::shared_ptr<MetafileDocument>)>;

    // Float bounds, in logical units, of a WMF without placeable header.
    std::function<RectangleF(MetafileDocument&, ConversionContext&)> measureWmfBounds;
    // The bytes of an EMF carried in a WMF's comments, none when it has none.
    std::function<std::optional<std::vector<uint8_t>>(const std::shared_ptr<MetafileDocument>&)> extractEmbeddedEmf;
    PlayerFactory wmfPlayer;
    PlayerFactory emfPlusOnlyDriver;
    PlayerFactory emfPlusDualDriver;

    // A copy of the installed factories.
    static MetafilePlayerFactories Get();
    static void Set(MetafilePlayerFactories factories);
};

}  // namespace zelkar::graphics::metafile
