// The same zint pictures read by the library (through the C exports), by
// zxing-cpp and by zbar give the same content after the presentation mapping.
#include <gtest/gtest.h>

#define ZX_USE_UTF8 1
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/raster/codec.hpp"
#include "support/command_output.hpp"
#include "support/sample_presentation.hpp"
#include "zelkar_barcode.h"

namespace zelkar::testing {
namespace {

// How the three readers present one symbol: the library keeps check
// characters apart, writes GS1 element strings with brackets, UPC-A as 11
// digits and add-ons as results of their own; zxing-cpp and zbar append the
// check digit, separate GS1 elements by GS, and zbar reports UPC-A as EAN-13.
std::string Canonical(int64_t type, const std::string& text, const std::string& check) {
    if (type == ZELKAR_READ_CODE128) return text;
    std::string s;
    if (type == ZELKAR_READ_GS1_CODE128 || type == ZELKAR_READ_EAN14 || type == ZELKAR_READ_SCC14 ||
        type == ZELKAR_READ_SSCC18) {
        for (char c : text)
            if (c != '(' && c != ')') s.push_back(c);
        return s;
    }
    s = text + check;
    if (type == ZELKAR_READ_UPCA) s = "0" + s;  // the GTIN-13 of a UPC-A
    return s;
}

// The oracles' text: GS removed, a UPC-A of 12 digits as its GTIN-13, no
// space between an EAN/UPC symbol and its add-on.
std::string OracleCanonical(std::string text, bool upca) {
    std::string s;
    const bool digits = text.find_first_not_of("0123456789 ") == std::string::npos;
    for (char c : text)
        if (c != '\x1d' && !(digits && c == ' ')) s.push_back(c);
    if (upca && s.size() == 12) s = "0" + s;
    return s;
}

struct Picture {
    std::string path;
    ~Picture() { std::remove(path.c_str()); }
};

Picture Draw(int type, const std::string& data, int turn) {
    static int counter = 0;
    Picture p{"/tmp/zelkar_oracle_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".png"};
    CommandOutput("zint -b " + std::to_string(type) + " --quietzones --rotate=" + std::to_string(turn) + " -d '" +
                  data + "' -o '" + p.path + "' 2>/dev/null");
    return p;
}

// Our canonical texts of every symbol read with every read type, add-ons
// appended to the symbol they follow.
std::vector<std::string> Ours(const std::string& path) {
    char* error = nullptr;
    IntPtrArray infos = BarcodeScanner_ScanInfo(path.c_str(), &error);
    EXPECT_EQ(error, nullptr);
    std::vector<std::string> main;
    std::string addOn;
    for (int i = 0; i < infos.count; ++i) {
        const ZelkarHandle info = static_cast<ZelkarHandle>(infos.data[i]);
        char* text = BarcodeInfo_get_DataString(info, &error);
        char* check = BarcodeInfo_checkSum(info, &error);
        const int64_t type = BarcodeInfo_get_BarCodeReadType(info, &error);
        if (type == ZELKAR_READ_SUPPLEMENT) addOn = text;
        else if (type != ZELKAR_READ_ISSN) main.push_back(Canonical(type, text, check));
        Zelkar_FreeHGlobal(text);
        Zelkar_FreeHGlobal(check);
    }
    Zelkar_FreeAllAllocated();
    // zxing-cpp misses some add-ons: the symbol alone stays a valid reading.
    if (!addOn.empty())
        for (size_t i = 0, n = main.size(); i < n; ++i) main.push_back(main[i] + addOn);
    return main;
}

std::vector<std::string> Zxing(const std::string& path, bool upca) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto bitmap = raster::DecodeBitmap(bytes);
    if (!bitmap) return {};
    const ZXing::ImageView view(reinterpret_cast<const uint8_t*>(bitmap->Pixels()), bitmap->Width(),
                                bitmap->Height(), ZXing::ImageFormat::BGRX, bitmap->Stride());
    std::vector<std::string> texts;
    for (const auto& r : ZXing::ReadBarcodes(view, ZXing::DecodeHints().setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read)))
        if (r.isValid()) texts.push_back(OracleCanonical(r.text(), upca));
    return texts;
}

std::vector<std::string> Zbar(const std::string& path, bool upca) {
    std::vector<std::string> texts;
    std::string out = CommandOutput("zbarimg -q --raw '" + path + "' 2>/dev/null");
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        texts.push_back(OracleCanonical(out.substr(start, end - start), upca));
    return texts;
}

bool Contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

TEST(LinearOracles, SameContentAsZxingAndZbar) {
    const struct {
        int type;
        const char* data;
        bool zbar;  // zbar reads this content (it drops FNC4 and add-ons, and reads no UPC-E of number system 1)
    } symbols[] = {
        {13, "590123412345", true},        {13, "400638133393", true},        {13, "9638507", true},
        {34, "03600029145", true},         {37, "0123456", true},             {37, "1234565", false},
        {69, "9781234567897", true},       {13, "977123456700", true},        {13, "590123412345+12", false},
        {13, "590123412345+52495", false}, {20, "Hello World", true},         {20, "1234567890ab", true},
        {20, "fred off aardvark", true},   {20, "caf\xc3\xa9", false},        {16, "[01]12345678901231", true},
        {16, "[00]123456789012345675", true}, {16, "[10]ABC123[21]XYZ[17]251231", true},
    };
    for (const auto& s : symbols) {
        // Upright, and a few turned by a quarter.
        const bool turnToo = s.type == 37 || s.type == 16 || std::string(s.data) == "Hello World";
        for (int turn : {0, 90}) {
            if (turn && !turnToo) continue;
            const Picture p = Draw(s.type, s.data, turn);
            const bool upca = s.type == 34;
            const auto ours = Ours(p.path);
            const auto zx = Zxing(p.path, upca);
            ASSERT_FALSE(zx.empty()) << s.data;
            EXPECT_TRUE(Contains(ours, zx[0])) << s.data << " turned " << turn << ": zxing-cpp " << zx[0];
            if (!s.zbar) continue;
            const auto zb = Zbar(p.path, upca);
            ASSERT_FALSE(zb.empty()) << s.data;
            std::vector<std::string> asZbar = ours;
            if (s.type == 37)
                for (auto& t : asZbar) t = UpceGtin(t);
            EXPECT_TRUE(Contains(asZbar, zb[0])) << s.data << " turned " << turn << ": zbar " << zb[0];
        }
    }
}

}  // namespace
}  // namespace zelkar::testing
