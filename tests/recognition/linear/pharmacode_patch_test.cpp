// Pharmacode and patch codes: zint's Pharmacode symbols over the whole value
// range read back from their bar widths, a few through the linear read
// stage; the value rule and the light zones; the six patch codes, forwards
// and backwards, with their quiet zones and page orientation.
#include <gtest/gtest.h>

#include <zint.h>

#include <memory>
#include <string>
#include <vector>

#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/patch_code_reader.hpp"
#include "recognition/linear/pharmacode_reader.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/text.hpp"
#include "linear_reading_support.hpp"

namespace zelkar::recognition::testing {
namespace {

uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

// zint's modules of a Pharmacode value, in-process.
std::string PharmacodeModules(int32_t value) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    s->symbology = BARCODE_PHARMA;
    const std::string data = std::to_string(value);
    if (ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) >=
        ZINT_ERROR)
        return {};
    std::string modules;
    for (int x = 0; x < s->width; ++x) modules.push_back(((s->encoded_data[0][x >> 3] >> (x & 7)) & 1) ? '1' : '0');
    return modules;
}

// The runs of a located line over the modules: light first, px pixels a
// module, `quiet` light pixels on both sides.
std::vector<int32_t> LocatedRuns(const std::string& modules, int32_t px, int32_t quiet) {
    std::vector<int32_t> runs{quiet};
    char current = '0';
    for (char m : modules) {
        if (m != current) {
            runs.push_back(0);
            current = m;
        }
        runs.back() += px;
    }
    runs.push_back(quiet);
    return runs;
}

TEST(Pharmacode, EveryValueZintDrawsReadsBack) {
    // In-process modules agree with zint's dump.
    EXPECT_EQ(PharmacodeModules(14) + "000", ZintModules(BARCODE_PHARMA, "14"));
    std::vector<int32_t> values;
    for (int32_t v = 7; v <= 600; ++v) values.push_back(v);
    for (int32_t v = 601; v < 131070; v += v / 40 + 1) values.push_back(v);
    values.push_back(131070);
    int32_t wrong = 0;
    for (int32_t v : values) {
        const std::string modules = PharmacodeModules(v);
        ASSERT_FALSE(modules.empty()) << v;
        const auto result = PharmacodeReader::ScanBars(LocatedRuns(modules, 2, 60));
        const std::u16string text = result ? PharmacodeReader::ToValue(result->Text).value_or(u"") : u"";
        if (text != Utf8ToUtf16(std::to_string(v))) {
            ++wrong;
            ADD_FAILURE() << v << " read as " << Utf16ToUtf8(text);
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << values.size();
}

TEST(Pharmacode, ThroughTheLinearStage) {
    for (int32_t v : {7, 9, 14, 100, 1234, 65535, 131070}) {
        const ResultLog results = ReadLinear(FromModules(PharmacodeModules(v), 3, 60, 30), Flag(BarCodeReadType::Pharmacode));
        ASSERT_EQ(results.size(), 1u) << v;
        EXPECT_EQ(results[0]->GetText(), Utf8ToUtf16(std::to_string(v)));
        EXPECT_EQ(results[0]->ReadType, Flag(BarCodeReadType::Pharmacode));
    }
}

TEST(Pharmacode, ValueRuleAndLightZones) {
    EXPECT_EQ(PharmacodeReader::ToValue(u"NNN"), u"7");
    EXPECT_EQ(PharmacodeReader::ToValue(u"WWW"), u"14");
    EXPECT_EQ(PharmacodeReader::ToValue(u"NWN"), u"9");
    EXPECT_EQ(PharmacodeReader::ToValue(std::u16string(16, u'W')), u"131070");
    EXPECT_EQ(PharmacodeReader::ToValue(u"nnw?"), u"8");
    EXPECT_EQ(PharmacodeReader::ToValue(std::nullopt), std::nullopt);
    EXPECT_TRUE(PharmacodeReader::HasQuietZones(14, 14, 2));
    EXPECT_FALSE(PharmacodeReader::HasQuietZones(13, 14, 2));
    EXPECT_FALSE(PharmacodeReader::HasQuietZones(14, 13, 2));
    // Bars 5, 15, 5, 15 with equal spaces read N W N W; 4, 90, 4, 90 give nothing.
    const auto nwnw = PharmacodeReader::ScanBars({60, 5, 10, 15, 10, 5, 10, 15, 60});
    ASSERT_TRUE(nwnw);
    EXPECT_EQ(nwnw->Text, u"NWNW");
    EXPECT_EQ(PharmacodeReader::ScanBars({60, 4, 10, 90, 10, 4, 10, 90, 60}), nullptr);
    // Equal bars with spaces of several widths (a DataBar finder seen on a
    // sample photo) are no Pharmacode; with equal spaces twice as wide they are.
    EXPECT_EQ(PharmacodeReader::ScanBars({140, 3, 3, 3, 13, 3, 17, 3, 3, 3, 10, 3, 140}), nullptr);
    const auto narrow = PharmacodeReader::ScanBars({140, 3, 6, 3, 6, 3, 6, 3, 140});
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->Text, u"NNNN");
    // Two bars and seventeen bars give nothing.
    EXPECT_EQ(PharmacodeReader::ScanBars({60, 5, 10, 5, 60}), nullptr);
    std::vector<int32_t> seventeen{60};
    for (int i = 0; i < 17; ++i) seventeen.insert(seventeen.end(), {5, 10});
    seventeen.back() = 60;
    EXPECT_EQ(PharmacodeReader::ScanBars(seventeen), nullptr);
    // A light zone one pixel short of seven narrow bars.
    EXPECT_EQ(PharmacodeReader::ScanBars({34, 5, 10, 15, 10, 5, 60}), nullptr);
    EXPECT_NE(PharmacodeReader::ScanBars({35, 5, 10, 15, 10, 5, 60}), nullptr);
}

// A picture of a patch code: bars of the pattern ('1' three modules wide,
// '0' one module), one-module spaces, px pixels a module.
GrayImage PatchPicture(std::u16string_view pattern, int32_t px = 4, int32_t quiet = 20) {
    std::string modules;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (i) modules += '0';
        modules += pattern[i] == u'1' ? "111" : "1";
    }
    return FromModules(modules, px, 80, quiet);
}

TEST(PatchCode, SixPatternsForwardsAndBackwards) {
    for (size_t i = 0; i < 6; ++i) {
        const std::u16string_view pattern = PatchCodeReader::kPatterns[i];
        const std::u16string name(PatchCodeNames::kNames[i]);
        SCOPED_TRACE(Utf16ToUtf8(name));
        const GrayImage image = PatchPicture(pattern);
        const ResultLog forwards = ReadRow(image, &PatchCodeReader::Read);
        ASSERT_EQ(forwards.size(), 1u);
        EXPECT_EQ(forwards[0]->GetText(), name);
        EXPECT_EQ(forwards[0]->StartValue, 128);
        EXPECT_EQ(forwards[0]->StopValue, 129);
        // A line laid right to left reads the pattern reversed.
        const ResultLog backwards = ReadRow(Turned(image, 2), &PatchCodeReader::Read);
        ASSERT_EQ(backwards.size(), 1u);
        const std::u16string reversedPattern(pattern.rbegin(), pattern.rend());
        const auto* other = std::find(std::begin(PatchCodeReader::kPatterns), std::end(PatchCodeReader::kPatterns),
                                      reversedPattern);
        EXPECT_EQ(backwards[0]->GetText(),
                  std::u16string(PatchCodeNames::kNames[static_cast<size_t>(other - std::begin(PatchCodeReader::kPatterns))]));
        // Through the linear stage; a region across the page centre reads in
        // its own direction, so the symbol turned over reads as the pattern reversed.
        for (int quarters : {0, 2}) {
            const ResultLog staged = ReadLinear(Turned(image, quarters), Flag(BarCodeReadType::PatchCode));
            ASSERT_EQ(staged.size(), 1u) << quarters;
            EXPECT_EQ(staged[0]->GetText(), quarters == 0 ? name : backwards[0]->GetText()) << quarters;
        }
        // Near the top of a page it reads forwards at 0 degrees; the page
        // turned over puts it near the bottom, read at 180 under its own name.
        GrayImage page(image.Width + 200, 3 * image.Height, 255);
        for (int32_t y = 0; y < image.Height; ++y)
            std::copy_n(&image.Pixels[static_cast<size_t>(y) * image.Width], image.Width,
                        &page.Pixels[static_cast<size_t>(y + 10) * page.Width + 100]);
        for (int quarters : {0, 2}) {
            const ResultLog staged = ReadLinear(Turned(page, quarters), Flag(BarCodeReadType::PatchCode));
            ASSERT_EQ(staged.size(), 1u) << quarters;
            EXPECT_EQ(staged[0]->GetText(), name) << quarters;
            EXPECT_EQ(staged[0]->Angle, quarters == 0 ? 0.0f : 180.0f);
        }
    }
}

TEST(PatchCode, RunTestsAndQuietZones) {
    // Narrow 4, wide 12, spaces 4: W = 24, quiet zones must exceed 48.
    const std::vector<int32_t> runs = {49, 12, 4, 4, 4, 12, 4, 4, 49};
    ASSERT_NE(PatchCodeReader::FindPattern(runs, 0), nullptr);
    EXPECT_EQ(PatchCodeReader::FindPattern(runs, 0)->GetText(), u"Patch 1");
    std::vector<int32_t> shortAfter = runs;
    shortAfter.back() = 48;
    EXPECT_EQ(PatchCodeReader::FindPattern(shortAfter, 0), nullptr);
    // At the line's start no leading zone is needed (a = 0 is the gap).
    std::vector<int32_t> leading = runs;
    leading.front() = 1;
    EXPECT_NE(PatchCodeReader::FindPattern(leading, 0), nullptr);
    // One-pixel bars, and bars more than twice the spaces, give nothing.
    EXPECT_EQ(PatchCodeReader::FindPattern({49, 3, 1, 1, 1, 3, 1, 1, 49}, 0), nullptr);
    EXPECT_EQ(PatchCodeReader::FindPattern({49, 27, 4, 9, 4, 27, 4, 9, 100}, 0), nullptr);
    // More than 17 runs give nothing; two codes on one line are both found.
    std::vector<int32_t> two = {49, 12, 4, 4, 4, 12, 4, 4, 60, 4, 4, 4, 4, 12, 4, 12, 60};
    const auto first = PatchCodeReader::FindPattern(two, 0);
    ASSERT_NE(first, nullptr);
    const auto second = PatchCodeReader::FindPattern(two, first->LastElement + 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetText(), u"Patch 4");
    two.push_back(5);
    EXPECT_EQ(PatchCodeReader::FindPattern(two, 0), nullptr);
}

TEST(PatchCode, PageOrientationOfLocatedLines) {
    GrayScene scene(400, 400);
    auto located = [&](Point tl, Point tr, Point bl, Point br, bool reversed) {
        auto line = std::make_unique<LocatedScanLine>(tl.X, tl.Y, tr.X, tr.Y, scene.context);
        line->TopLeft = tl, line->TopRight = tr, line->BottomLeft = bl, line->BottomRight = br;
        line->Reversed = reversed;
        return line;
    };
    auto apply = [&](LocatedScanLine& line, const char16_t* name) {
        auto result = std::make_shared<DecodedResult>(name, 1, 7, 128, 129, Flag(BarCodeReadType::PatchCode));
        PatchCodeReader::ApplyPageOrientation(line, *result);
        return std::make_pair(result->Angle, result->GetText());
    };
    // Across the top half, read backwards: the name of the pair's other member, angle 0.
    auto top = located({150, 20}, {250, 20}, {150, 60}, {250, 60}, true);
    EXPECT_EQ(apply(*top, u"Patch 1"), std::make_pair(0.0f, std::u16string(u"Patch T")));
    EXPECT_EQ(apply(*top, u"Patch 2"), std::make_pair(0.0f, std::u16string(u"Patch 2")));
    // Across the bottom half, forwards: exchanged, angle 180.
    auto bottom = located({150, 340}, {250, 340}, {150, 380}, {250, 380}, false);
    EXPECT_EQ(apply(*bottom, u"Patch 3"), std::make_pair(180.0f, std::u16string(u"Patch 4")));
    // A region over the centre in both directions keeps its angle and, read
    // forwards, its name; read backwards it takes its pair's other name.
    auto centre = located({150, 150}, {250, 150}, {150, 250}, {250, 250}, false);
    EXPECT_EQ(apply(*centre, u"Patch 1"), std::make_pair(0.0f, std::u16string(u"Patch 1")));
    centre->Reversed = true;
    EXPECT_EQ(apply(*centre, u"Patch 1"), std::make_pair(0.0f, std::u16string(u"Patch T")));
}

}  // namespace
}  // namespace zelkar::recognition::testing
