/*
 * Creates the shared provider on the first Instance call, with a face from the font collection of
 * the thread that makes it.
 */
#include "graphics/metafile/conversion_context.hpp"

#include "fonts/font_collection.hpp"

namespace zelkar::graphics::metafile {

const std::shared_ptr<MetafileDefaultFont>& MetafileDefaultFont::Instance() {
    // make_shared cannot reach the private constructor, hence the plain new.
    static const std::shared_ptr<MetafileDefaultFont> instance(new MetafileDefaultFont());
    return instance;
}

MetafileDefaultFont::MetafileDefaultFont() {
    face_ = fonts::FontCollection::GetThreadInstance().FindFont(fonts::FontCollection::DefaultFamily(), 0);
}

}  // namespace zelkar::graphics::metafile
