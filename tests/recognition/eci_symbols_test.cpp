// Symbols with ECIs drawn by zint, read by every 2D family: zint turns the
// text into the ECI's character set, the reader turns it back. zxing-cpp
// 3.1.1 reads each of these pictures to the same text. Micro QR has no ECI.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "support/command_output.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition {
namespace {

namespace fs = std::filesystem;

struct Family {
    const char* name;
    int zintType;
    int64_t readType;
};

constexpr Family kQrCode{"QR Code", 58, ZELKAR_READ_QR};
constexpr Family kFamilies[] = {
    kQrCode,
    {"Data Matrix", 71, ZELKAR_READ_DATA_MATRIX},
    {"PDF417", 55, ZELKAR_READ_PDF417},
    {"MicroPDF417", 84, ZELKAR_READ_MICRO_PDF417},
    {"Aztec", 92, ZELKAR_READ_AZTEC},
};

struct EciText {
    int32_t eci;
    const char* text;  // UTF-8
};

// One text for each character-set ECI that zint writes.
constexpr EciText kEciTexts[] = {
    {3, "Gr\u00FC\u00DFe"},           {4, "\u0141\u00F3d\u017A"},        {5, "\u0126a\u0121ar"},
    {6, "\u0122irts"},                {7, "\u0416\u0443\u043A"},         {8, "\u0639\u0631\u0628\u064A"},
    {9, "\u0395\u03BB\u03BB\u03AC\u03B4\u03B1"}, {10, "\u05E2\u05D1\u05E8\u05D9\u05EA"}, {11, "\u015E\u0130\u015Fli"},
    {12, "\u010412"},                 {13, "\u0E44\u0E17\u0E22"},        {15, "\u0104\u017Euolas"},
    {16, "\u0174\u0177 \u1E81"},      {17, "\u20AC5 \u0152"},            {18, "\u021Aar\u0103 \u0218"},
    {20, "\u6F22\u5B57"},             {21, "\u010Ce\u0161tina"},         {22, "\u041F\u0440\u0438\u0432\u0435\u0442"},
    {23, "\u0152uvre \u20AC"},        {24, "\u0639\u0631\u0628\u064A"},  {25, "\u03A9\u6F22"},
    {26, "Gr\u00FC\u00DFe \u6F22\u5B57 \U0001F600"}, {27, "Hello"}, {28, "\u4E2D\u6587"},
    {29, "\u6C49\u5B57"},             {30, "\uD55C\uAE00"},              {31, "\u6C49\u5B57"},
    {32, "\u6C49\u5B57\U0001F600"},   {33, "\u03A9\u6F22"},              {34, "\U0001F600"},
    {35, "\U0001F600"},               {170, "Hello"},
};

// The ECIs read by every family: those whose tables disagreed between the
// readers once (8859-10, 8859-14, 8859-16, GBK), and the common ones.
constexpr int32_t kEveryFamily[] = {7, 12, 16, 18, 20, 26, 31};

class EciSymbols : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("zelkar_eci_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    // The texts that the family's scan reads from zint's picture.
    static std::vector<std::string> Read(const Family& family, const EciText& e) {
        const fs::path path = dir_ / (std::to_string(family.zintType) + "_" + std::to_string(e.eci) + ".png");
        testing::CommandOutput("zint -b " + std::to_string(family.zintType) + " --eci=" + std::to_string(e.eci) +
                               " --scale=3 --quietzones -o '" + path.string() + "' -d '" + e.text + "' 2>/dev/null");
        std::vector<std::string> texts;
        if (!fs::exists(path)) return texts;
        auto scanner = ImageScanner::ForTypes(Utf8ToUtf16(path.string()), static_cast<uint64_t>(family.readType));
        if (!scanner->Session().MoveNext()) return texts;
        for (const auto& info : scanner->GetResults())
            if (info->BarCodeReadType == family.readType) texts.push_back(Utf16ToUtf8(info->DataString));
        return texts;
    }

    static inline fs::path dir_;
};

TEST_F(EciSymbols, EveryCharacterSetInQrCode) {
    for (const EciText& e : kEciTexts)
        EXPECT_EQ(Read(kQrCode, e), std::vector<std::string>{e.text}) << "ECI " << e.eci;
}

TEST_F(EciSymbols, EveryFamily) {
    for (const Family& family : kFamilies) {
        for (const int32_t eci : kEveryFamily) {
            for (const EciText& e : kEciTexts) {
                if (e.eci != eci) continue;
                EXPECT_EQ(Read(family, e), std::vector<std::string>{e.text}) << family.name << " ECI " << eci;
            }
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
