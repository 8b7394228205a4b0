// Photos read through the located lines, copied from the shared samples:
// each picture shows one fault the line decoding or the line source had.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace {

std::vector<std::string> Texts(const std::string& path, int32_t type) {
    char* error = nullptr;
    IntPtrArray infos = BarcodeScanner_ScanInfoFB(path.c_str(), type, &error);
    std::vector<std::string> out;
    EXPECT_EQ(error, nullptr) << (error ? error : "");
    for (int i = 0; i < infos.count; ++i) {
        char* text = BarcodeInfo_get_DataString(static_cast<ZelkarHandle>(infos.data[i]), &error);
        out.push_back(text ? text : "");
        Zelkar_FreeHGlobal(text);
    }
    Zelkar_FreeAllAllocated();
    return out;
}

const std::string kData = std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/linear/";

// Sorted texts of a scan for a main symbol and its add-on.
std::vector<std::string> TextsWithAddOn(const std::string& file, int32_t readTypes) {
    auto scanner = zelkar::recognition::ImageScanner::ForTypes(zelkar::Utf8ToUtf16(kData + file),
                                                               readTypes | ZELKAR_READ_SUPPLEMENT);
    EXPECT_TRUE(scanner->Session().MoveNext());
    std::vector<std::string> texts;
    for (const auto& info : scanner->GetResults()) texts.push_back(zelkar::Utf16ToUtf8(info->DataString));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Bars about a pixel wider than the spaces: every idealised candidate of a
// row reads a different text, and only the right one holds Code 128's check.
TEST(LocatedPhoto, InkSpreadCodeReadsTheCandidateThatPassesItsCheck) {
    EXPECT_EQ(Texts(kData + "code128-ink-spread.png", ZELKAR_TYPE_CODE128),
              std::vector<std::string>{"[FNC1]168901"});
}

// A module of about 2.5 pixels: rows round one character two ways, and only
// one of the two readings holds the check that UPC-E keeps in its parities.
TEST(LocatedPhoto, FractionalModuleUpceReadsTheCandidateThatPassesItsCheck) {
    EXPECT_EQ(Texts(kData + "upce-fractional-module.png", ZELKAR_TYPE_UPCE), std::vector<std::string>{"0123453"});
}

// A clean EAN-8 whose bar group the locator turns down (its sampled dark
// fraction): with no located line at all the picture gets the grid lines.
TEST(LocatedPhoto, PictureWithoutLocatedLinesIsReadAlongGridLines) {
    EXPECT_EQ(Texts(kData + "ean8-no-region.png", ZELKAR_TYPE_EAN8), std::vector<std::string>{"1234567"});
}

// Pictures cut tight around one symbol in which no candidate region reads:
// a slanted label whose fainter half the region search leaves out (tile
// strength), and a strip 11 pixels high, framed in black, whose wide elements
// the edge-density mask splits. Read again across the whole picture (less the
// dark frame, which hid the right quiet zone).
TEST(LocatedPhoto, TightPicturesAreReadAcrossTheWholePicture) {
    EXPECT_EQ(Texts(kData + "ean13-tight-slanted.png", ZELKAR_TYPE_EAN13), std::vector<std::string>{"848001750799"});
    EXPECT_EQ(Texts(kData + "ean13-framed-strip.png", ZELKAR_TYPE_EAN13), std::vector<std::string>{"888631620056"});
}

// An EAN-13 with a 5-digit add-on whose thin bars are faint gray: every
// binarised row of the add-on loses bars, the rows thresholded at the peaks
// of their slope keep them.
TEST(LocatedPhoto, FaintAddOnIsReadOnRowsThresholdedAtTheirSlope) {
    EXPECT_EQ(TextsWithAddOn("ean13-faint-add-on.png", ZELKAR_READ_EAN13),
              (std::vector<std::string>{"52595", "978039305867"}));
}

// A label photographed sheared: its bars lean 10 degrees while their ends
// run level, so the region's angle (from the ends) is 5 degrees off the
// bars and the upright crop blurs every column. Two routes read it: the crop
// along the bars, and the straight rows of the slope-peak sweep, which cross
// every bar at one height.
TEST(LocatedPhoto, ShearedLabelIsRead) {
    EXPECT_EQ(Texts(kData + "upca-sheared-label.png", ZELKAR_TYPE_UPCA), std::vector<std::string>{"07009702508"});
}

// A label beside a dark surround: its left guard is faint and its bars are
// printed about a pixel thinner than its spaces. The whole-crop sweep read
// at slope peaks holds the guard once each line is cut at its wide gap (the
// surround would open it); the add-on's digits fit only at their own widths,
// and the label's edge leaves no quiet zone after it.
TEST(LocatedPhoto, ThinBarsBesideADarkSurroundAreReadWithTheirAddOn) {
    EXPECT_EQ(TextsWithAddOn("ean13-thin-bars-add-on.png", ZELKAR_READ_EAN13),
              (std::vector<std::string>{"55999", "978020175284"}));
}

// An add-on at about 1.9 pixels a module whose guard is a poor module: its
// digits fit at their own widths, and their number sets hold its check.
TEST(LocatedPhoto, ThinAddOnIsReadAtItsDigitsOwnWidths) {
    EXPECT_EQ(TextsWithAddOn("upca-thin-add-on.png", ZELKAR_READ_UPCA),
              (std::vector<std::string>{"07183100799", "19868"}));
}

// A label blurred so that its thin spaces and bars stay on the wrong side of
// every single level: its rows are read again sharpened.
TEST(LocatedPhoto, BlurredLabelIsReadOnSharpenedRows) {
    EXPECT_EQ(Texts(kData + "ean13-blurred-label.png", ZELKAR_TYPE_EAN13), std::vector<std::string>{"500021300283"});
}

}  // namespace
