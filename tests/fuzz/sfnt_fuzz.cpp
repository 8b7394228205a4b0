// Fuzzes the sfnt reader: loading a face from arbitrary bytes either yields a
// face that measures text or fails with a library error.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fonts/sfnt_font_reader.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zelkar;
    std::vector<uint8_t> bytes(data, data + size);
    try {
        // In a collection, ask for the last member's full name so that every member is visited.
        std::u16string fullName = u"Fuzz";
        {
            fonts::SfntTableDirectory dir(std::make_shared<MemoryStream>(bytes, false, false));
            fonts::CollectionHeader header;
            if (header.Read(dir.Reader())) {
                header.SeekToFont(dir.Reader(), header.numFonts - 1);
                dir.ReadOrThrow();
                dir.SeekToTable("name");
                fullName = fonts::SfntFontReader::ParseNameTable(dir.Reader()).GetName(4).value_or(u"");
            }
        }
        fonts::SfntFontReader reader;
        auto face = reader.LoadFaceFromStream(std::make_shared<MemoryStream>(bytes, false, false), fullName);
        bool applied = false;
        face->MeasureText(u"AV, W\u00e9\u20ac\u4e2d\U0001F600", true, 0x41, true, applied, 10.0f);
        face->NormalizeToCmapChars(u"A\uF041");
        face->cmap.ToBytes();
    } catch (const Error&) {
    }
    return 0;
}
