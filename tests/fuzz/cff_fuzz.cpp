// Fuzzes the CFF reader and the DICT/INDEX codec: any input either reads or
// fails with a library error; reading never touches memory it should not.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fonts/cff_font.hpp"
#include "util/errors.hpp"

using namespace zelkar;
using namespace zelkar::fonts;

namespace {

void TouchIndex(const CffIndex& index) {
    for (int32_t i = 0; i < index.count && i < 64; ++i) {
        try {
            index.GetItem(i);
        } catch (const Error&) {
        }
    }
    MemoryStream stream;
    BigEndianWriter writer(stream);
    index.WriteTo(writer);
}

void TouchDict(const CffDict& dict) {
    try {
        const auto bytes = dict.ToBytes();
        CffDict::Parse(bytes);
    } catch (const Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    try {
        const auto font = CffFontReader::Read(input);
        TouchIndex(font->nameIndex);
        TouchIndex(font->stringIndex);
        TouchIndex(font->globalSubrIndex);
        TouchIndex(font->charStrings);
        TouchDict(font->topDict);
        if (const auto* cid = dynamic_cast<const CffCidFont*>(font.get())) {
            for (const auto& d : cid->fontDicts) TouchDict(d);
            for (const auto& d : cid->privateDicts) TouchDict(d);
        } else if (const auto* nk = dynamic_cast<const CffNameKeyedFont*>(font.get())) {
            TouchDict(nk->privateDict);
        }
    } catch (const Error&) {
    }
    // The same bytes as a bare DICT and a bare INDEX.
    try {
        TouchDict(CffDict::Parse(input));
    } catch (const Error&) {
    }
    try {
        CffStreamReader reader(input);
        TouchIndex(CffIndex::Read(reader));
    } catch (const Error&) {
    }
    return 0;
}
