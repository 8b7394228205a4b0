// What the library writes it reads back: every generated 2D symbology over
// texts of ASCII, ISO-8859-1, Greek, CJK and emoji, through the generator's
// PNG and a scan for the symbology's read type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "util/stream.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition {
namespace {

// Separates what is written from what is read, since the two don't map one to one: Macro PDF417
// results carry the plain PDF417 read type.
struct Symbology {
    const char* name;
    int32_t type;      // BarCodeType
    int64_t readType;  // what its results carry
};

constexpr Symbology kSymbologies[] = {
    {"QR Code", ZELKAR_TYPE_QR_CODE, ZELKAR_READ_QR},
    {"Data Matrix", ZELKAR_TYPE_DATA_MATRIX, ZELKAR_READ_DATA_MATRIX},
    {"PDF417", ZELKAR_TYPE_PDF417, ZELKAR_READ_PDF417},
    {"Macro PDF417", ZELKAR_TYPE_PDF417_MACRO, ZELKAR_READ_PDF417},
    {"Aztec", ZELKAR_TYPE_AZTEC, ZELKAR_READ_AZTEC},
};

// The emoji lie outside the basic plane and take two char16_t units each, so a text path that
// splits surrogate pairs fails on the last entry.
constexpr const char16_t* kTexts[] = {
    u"Hello, World 123",
    u"Gr\u00FC\u00DFe aus K\u00F6ln \u00A9 \u00BD",
    u"Gr\u00FC\u00DFe \u6F22\u5B57",
    u"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5",
    u"\u6F22\u5B57\u304B\u306A\u4EA4\u3058\u308A\u6587",
    u"\U0001F600 \U0001F44D\U0001F3FD ok",
};

std::vector<std::u16string> RoundTrip(const Symbology& s, const std::u16string& text) {
    auto settings = std::make_shared<generation::BarcodeSettings>();
    settings->Type = s.type;
    settings->SetData(text);
    settings->X = 1.0f;
    // Set for the macro variant alone; the other symbologies keep the default.
    if (s.type == ZELKAR_TYPE_PDF417_MACRO) settings->MacroFileIndex = 7;
    const std::vector<uint8_t> png = generation::BarCodeGenerator(settings).GenerateImageBytes();
    auto scanner = ImageScanner::FromStreamForTypes(MemoryStream::Fixed(png, false), static_cast<uint64_t>(s.readType));
    std::vector<std::u16string> texts;
    // Returning an empty list turns an unread image into an ordinary mismatch in the caller.
    // MoveNext() has to succeed before GetResults() is asked.
    if (!scanner->Session().MoveNext()) return texts;
    for (const auto& info : scanner->GetResults())
        if (info->BarCodeReadType == s.readType) texts.push_back(info->DataString);
    return texts;
}

TEST(RoundTripTexts, EverySymbologyReadsBackWhatItWrote) {
    // Runs 5 symbologies over 6 texts. Comparing with a list of exactly one text means that a
    // duplicate result fails just like a missing or altered one.
    for (const Symbology& s : kSymbologies)
        for (const char16_t* text : kTexts)
            EXPECT_EQ(RoundTrip(s, text), std::vector<std::u16string>{text}) << s.name << ": " << ::testing::PrintToString(std::u16string(text));
}

}  // namespace
}  // namespace zelkar::recognition
