// The reading entry: symbology mapping, scan sessions over files and
// streams, the stage pipeline chosen by the read types, the result record
// and its measures, the preparation stages and the C exports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "graphics/image.hpp"
#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "recognition/core/decoded_result.hpp"
#include "recognition/pipeline/preparation_stages.hpp"
#include "recognition/pipeline/scan_engine.hpp"
#include "recognition/pipeline/scan_session.hpp"
#include "recognition/pipeline/stage_factory.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "symbology/read_type_groups.hpp"
#include "util/stream.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition {
namespace {

// The shift is done in 64 bits because read types reach bit 53, beyond the width of an int.
constexpr uint64_t Bit(int b) { return uint64_t{1} << b; }

// Only the data is set; the symbology is the generator's default. Later tests read this picture as
// symbology number 9, which is read type bit 6, and use number 24 or bit 32 when nothing should be
// found.
std::vector<uint8_t> CodePng() {
    auto settings = std::make_shared<generation::BarcodeSettings>();
    settings->SetData(u"Hello123");
    generation::BarCodeGenerator generator(settings);
    return generator.GenerateImageBytes();
}

// The name depends only on the process id, so a second call in the same process overwrites the
// first file. Callers remove the file themselves.
std::string WriteTemp(const std::vector<uint8_t>& bytes) {
    const std::string path = "/tmp/zelkar_reading_" + std::to_string(getpid()) + ".png";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(BarcodeScanner, ToReadTypeMapsTheSymbologyNumbers) {
    // The flags do not follow from the numbers: 1 gives bit 0, 3 gives bit 16, 9 gives bit 6 and
    // 40 gives bit 53. The mapping therefore has to be pinned case by case.
    const std::pair<int32_t, uint64_t> cases[] = {
        {1, 0x1},          {3, 0x10000},        {9, 0x40},           {11, 0x200},         {16, 0x200000},
        {20, 0x4000000000}, {24, 0x100000000}, {27, 0x40000000000}, {31, 0x10000000000}, {32, 0x8000000000000},
        {37, 0x20000000000}, {39, 0x200000000}, {40, Bit(53)},
    };
    for (const auto& [type, flag] : cases) EXPECT_EQ(BarcodeScanner::ToReadType(type), flag) << type;
    // Every readable number maps to one distinct flag.
    std::vector<uint64_t> seen;
    for (int32_t t = 1; t <= 40; ++t) {
        // Numbers 12 and 38 lie inside the range but have no read type; the last loop of this test
        // expects them to throw.
        if (t == 12 || t == 38) continue;
        const uint64_t f = BarcodeScanner::ToReadType(t);
        // f & (f - 1) removes the lowest set bit, so a result of 0 means that no second bit is
        // set: 0x40 & 0x3F is 0, while 0x41 & 0x40 would leave 0x40.
        EXPECT_EQ(f & (f - 1), 0u) << t;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), f), 0) << t;
        seen.push_back(f);
    }
    for (int32_t bad : {12, 38, 0, -1, 41}) EXPECT_THROW(BarcodeScanner::ToReadType(bad), ScanException) << bad;
}

TEST(ScanPipeline, StagesFollowTheReadTypes) {
    using K = StageKind;
    const uint64_t all = static_cast<uint64_t>(ToBits(BarCodeReadType::AllSupportedTypes));
    struct Case {
        uint64_t mask;
        std::vector<K> kinds;
    };
    // The order matters, since the vectors are compared element by element. Gs1DataMatrixRead does
    // not appear here, although Bit(31) alone selects it.
    const std::vector<K> full = {K::GrayConversion, K::LinearRead,      K::DataMatrixRead, K::PostalRead, K::Pdf417Read,
                                 K::QrRead,         K::MicroPdf417Read, K::AztecRead,      K::ResultPostProcess};
    // Gray conversion and result post-processing frame each of these pipelines. Bits that share a
    // stage add it once: 32 and 53 together give one QrRead. The last mask runs PostalRead before
    // DataMatrixRead, the reverse of `full`, so one order cannot be derived from the other.
    const Case cases[] = {
        {all, full},
        {Bit(32), {K::GrayConversion, K::QrRead, K::ResultPostProcess}},
        {Bit(9) | Bit(32), {K::GrayConversion, K::LinearRead, K::QrRead, K::ResultPostProcess}},
        {Bit(31), {K::GrayConversion, K::Gs1DataMatrixRead, K::ResultPostProcess}},
        {Bit(22), {K::GrayConversion, K::LinearRead, K::ResultPostProcess}},
        {Bit(53), {K::GrayConversion, K::QrRead, K::ResultPostProcess}},
        {Bit(32) | Bit(53), {K::GrayConversion, K::QrRead, K::ResultPostProcess}},
        {Bit(38) | Bit(30) | Bit(36),
         {K::GrayConversion, K::PostalRead, K::DataMatrixRead, K::MicroPdf417Read, K::ResultPostProcess}},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultScanEngine::PipelineKinds(c.mask, 1), c.kinds) << std::hex << c.mask;
    // Option bits add colour clustering first and the median filter after the gray conversion.
    const auto kinds = DefaultScanEngine::PipelineKinds(Bit(32), 1 | 8 | 32);
    // Clustering has to come before the gray conversion, while the picture still has colours; the
    // median filter works on the gray image.
    EXPECT_EQ(kinds, (std::vector<K>{K::ColorCluster, K::GrayConversion, K::MedianFilter, K::QrRead,
                                     K::ResultPostProcess}));
    EXPECT_TRUE(ReadTypeGroups::HasLinear(Bit(0)));
    EXPECT_TRUE(ReadTypeGroups::HasLinear(Bit(22) | Bit(27) | Bit(28) | Bit(46) | Bit(52)));
    // Bit 53 is read by QrRead, so it does not count as linear.
    EXPECT_FALSE(ReadTypeGroups::HasLinear(Bit(53)));
    EXPECT_TRUE(ReadTypeGroups::HasMatrix(Bit(36)));
    EXPECT_FALSE(ReadTypeGroups::HasMatrix(Bit(37)));
}

TEST(ScanPipeline, EveryReadTypeBitSelectsTheStageItsRowNames) {
    // The selection for the full mask, used below as the expected value for rows that name no
    // stage of their own.
    const std::vector<StageKind> everyType = DefaultScanEngine::SelectedKinds(kAllSupportedReadTypes);
    for (int bit = 0; bit < symbology::kReaderBits; ++bit) {
        // Each bit below kReaderBits needs a row in the symbology table. The ASSERT stops the test
        // before a null row is dereferenced.
        const symbology::SymbologyRow* row = symbology::RowOfReaderBit(bit);
        ASSERT_NE(row, nullptr) << bit;
        // A row with ReadStage::None falls back to the stages of all types; any other row must
        // select exactly the one stage it names.
        const std::vector<StageKind> expected =
            row->Stage == ReadStage::None ? everyType : std::vector<StageKind>{KindOf(row->Stage)};
        EXPECT_EQ(DefaultScanEngine::SelectedKinds(Bit(bit)), expected) << row->Name;
    }
    // Every built stage is made, and runs guarded.
    for (const symbology::ReadStageRow& row : symbology::kReadStages)
        EXPECT_EQ(CreateStage(KindOf(row.Stage)) != nullptr, row.Built) << static_cast<int>(row.Stage);
    ScanSession session;
    ResultLog log;
    // Both masks need a single reader, so the count is 3: gray conversion, reader,
    // post-processing.
    for (const auto& [mask, count] : {std::pair{Bit(53), size_t{3}}, std::pair{Bit(38), size_t{3}}}) {
        ScanContext context(session.Request(), log);
        context.ReadTypes = mask;
        const DefaultScanEngine engine(context);
        ASSERT_EQ(engine.Stages().Count(), count) << std::hex << mask;
        // Only index 1, the reader, is guarded; the stages before and after it are not.
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(engine.Stages().IsGuarded(i), i == 1) << i;
    }
}

TEST(ScanSession, MasksAndTheEnumeration) {
    // A mask is valid when it is not empty and has no bit above 53.
    EXPECT_FALSE(ScanSession::IsValidReadTypeMask(0));
    EXPECT_TRUE(ScanSession::IsValidReadTypeMask(Bit(53)));
    EXPECT_FALSE(ScanSession::IsValidReadTypeMask(Bit(54)));
    ScanSession session;
    // One bad bit rejects the whole mask, even though bit 0 is valid. The next check shows that
    // the session keeps its earlier types, which start out as all supported ones.
    EXPECT_FALSE(session.SetReadTypes(Bit(54) | 1));
    EXPECT_EQ(session.ReadTypes(), static_cast<uint64_t>(ToBits(BarCodeReadType::AllSupportedTypes)));
    EXPECT_TRUE(session.SetReadTypes(Bit(53)));
    // Valid read types are not enough: without a picture, MoveNext throws instead of returning
    // false.
    EXPECT_THROW(session.MoveNext(), ScanException);

    // A picture without readable symbols of the asked type: no results, and
    // false for ever after.
    const auto png = CodePng();
    auto qrOnly = ImageScanner::FromStreamForTypes(MemoryStream::Fixed(png, false), Bit(32));
    EXPECT_FALSE(qrOnly->Session().MoveNext());
    // Called a second time to show that an exhausted session neither starts over nor throws.
    EXPECT_FALSE(qrOnly->Session().MoveNext());
    EXPECT_TRUE(qrOnly->GetResults().empty());
    // The same picture read for every type.
    ImageScanner scanner(MemoryStream::Fixed(png, false));
    EXPECT_TRUE(scanner.Session().MoveNext());
    EXPECT_FALSE(scanner.Session().MoveNext());
    // The enumeration above has already run to its end, yet GetResults still returns the one
    // result.
    EXPECT_EQ(scanner.GetResults().size(), 1u);
}

TEST(ImageScanner, SourcesAndFailures) {
    const auto png = CodePng();
    // An empty path and a missing file both give ArgumentException, while a null stream gives
    // ArgumentNullException.
    EXPECT_THROW(ImageScanner(std::u16string()), ArgumentException);
    EXPECT_THROW(ImageScanner(u"/nonexistent/picture.png"), ArgumentException);
    EXPECT_THROW(ImageScanner(std::shared_ptr<Stream>()), ArgumentNullException);
    // A stream at its end: the all-types form reads from the start, the mask
    // form from where the stream stands.
    auto stream = MemoryStream::Fixed(png, false);
    stream->SetPosition(stream->Length());
    // The braces matter: ImageScanner(stream) as a statement would declare a new variable named
    // stream instead of constructing a scanner from the existing one.
    EXPECT_NO_THROW(ImageScanner{stream});
    // Moved to the end again, because the scanner above has read the stream and the next check
    // needs the same starting point.
    stream->SetPosition(stream->Length());
    EXPECT_ANY_THROW(ImageScanner::FromStreamForTypes(stream, Bit(6)));
    // Undecodable bytes fail with the loader's failure.
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    EXPECT_ANY_THROW(ImageScanner{MemoryStream::Fixed(junk, false)});
    const std::string path = WriteTemp(png);
    ImageScanner fromFile{Utf8ToUtf16(path)};
    // Stops the test before the null pointer would be used on the next line.
    ASSERT_NE(fromFile.Session().Picture(), nullptr);
    EXPECT_EQ(fromFile.Session().Picture()->Bitmap()->GetWidth(), 276);
    std::remove(path.c_str());
}

TEST(DecodedResult, VotesBoxesAndPolygons) {
    TextVote vote;
    // Ends at two votes each. A was added first, so it wins although B reached two before it.
    for (const char16_t* t : {u"A", u"B", u"B", u"A"}) vote.Add(t);
    EXPECT_EQ(vote.GetWinner(), u"A");
    vote.Add(u"B");
    EXPECT_EQ(vote.GetWinner(), u"B");
    // A stood at 2 votes against 3, so a weight of 0 still has to count as one vote to bring about
    // the tie.
    vote.AddWeighted(u"A", 0);
    EXPECT_EQ(vote.GetWinner(), u"A");  // a tie: the earlier text wins
    EXPECT_THROW(vote.AddWeighted(u"C", 1), ArgumentException);
    // With no votes there is no winner to return, so an exception takes the place of an empty
    // text.
    EXPECT_THROW(TextVote().GetWinner(), ScanFailedException);

    auto r = DecodedResult::FromTextAndPoints(u"x", 1, {{10, 5}, {20, 5}, {20, 9}, {10, 9}});
    // Both border pixels count: the width is 20 - 10 + 1 = 11 and the height 9 - 5 + 1 = 5.
    EXPECT_EQ(r->GetBoundingBox(), (Rectangle{10, 5, 11, 5}));
    // A rectangle without height is ignored, so the earlier corners must remain.
    r->SetRectangleCorners({1, 1}, 5, 0);
    EXPECT_EQ(r->Points()[0], (Point{10, 5}));
    r->SetRectangleCorners({1.5f, 2}, 5.9f, 3);
    // Position and size are added before the fraction is dropped: 1.5 + 5.9 = 7.4 gives 7.
    // Dropping the fractions first would give 1 + 5 = 6.
    EXPECT_EQ(r->Points()[2], (Point{7, 5}));
    auto flat = DecodedResult::FromTextAndPoints(u"f", 1, {{0, 3}, {9, 3}, {9, 3}, {0, 3}});
    auto flat2 = DecodedResult::FromTextAndPoints(u"g", 1, {{1, 4}, {8, 4}, {8, 4}, {1, 4}});
    // Both boxes have no height. The first keeps its corner (0, 3) and does not take over (1, 4).
    flat->ExtendBoxWith(*flat2);
    EXPECT_EQ(flat->Points()[0], (Point{0, 3}));
    flat->ExtendBoxWith(*r);
    // A flat box takes the corners of a box that has height instead of merging with it: a union
    // would still reach x = 9, but the corner is (7, 5).
    EXPECT_EQ(flat->Points()[2], (Point{7, 5}));
    // A result without points has no corners to extend.
    EXPECT_THROW(DecodedResult::FromText(u"n", 1)->ExtendBoxWith(*r), ArgumentOutOfRangeException);

    const std::vector<Point> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_EQ(PolygonOps::Area(square), 16.0);
    // Two points enclose nothing, so the area is 0.
    EXPECT_EQ(PolygonOps::Area({{0, 0}, {4, 4}}), 0.0);
    // Border points are not treated alike. A point equal to a corner is inside, yet (2, 4) on the
    // edge y = 4 is outside while (2, 0) on the opposite edge is inside.
    EXPECT_TRUE(PolygonOps::PointInPolygon({4, 4}, square));
    EXPECT_FALSE(PolygonOps::PointInPolygon({2, 4}, square));
    EXPECT_TRUE(PolygonOps::PointInPolygon({2, 0}, square));
    EXPECT_TRUE(PolygonOps::PointInPolygon({2, 2}, square));
    EXPECT_FALSE(PolygonOps::PointInPolygon({5, 2}, square));
    // Huge coordinates do not overflow the edge crossing.
    const std::vector<Point> huge = {{-2147483647, -2147483647}, {2147483647, -2147483647}, {2147483647, 2147483647}};
    // The coordinates differ by up to 4294967294, more than 32 bits can hold as a signed number.
    // The answer itself is not checked, only that the call completes.
    EXPECT_NO_FATAL_FAILURE(PolygonOps::PointInPolygon({0, 0}, huge));

    auto a = DecodedResult::FromTextAndPoints(u"a", 1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto b = DecodedResult::FromTextAndPoints(u"b", 1, {{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    // The value matches corner 2 of the first argument minus corner 0 of the second: (10 - 5) *
    // (10 - 5) = 25. Swapped, it is (15 - 0) * (15 - 0) = 225, so callers must keep the argument
    // order.
    EXPECT_EQ(PolygonOps::OverlapMeasure(*a, *b), 25.0);
    EXPECT_EQ(PolygonOps::OverlapMeasure(*b, *a), 225.0);  // the measure is not symmetric
    EXPECT_TRUE(PolygonOps::AnyCornerInside(*a, *b));
    // A single point lies at index 0 only, so reading any further corner would go past the end of
    // the list.
    auto c = DecodedResult::FromTextAndPoints(u"c", 1, {{20, 20}});
    EXPECT_EQ(PolygonOps::OverlapMeasure(*a, *c), 0.0);  // corner 2 of c is never read
}

TEST(ScanContext, ThresholdsAndSampling) {
    // On a uniform line there is nothing to separate. The result 2 lies below 77, so no pixel of
    // the line falls under the threshold.
    EXPECT_EQ(ScanContext::ScanLineThreshold(std::vector<uint8_t>(10, 77)), 2);
    std::vector<uint8_t> half(10, 0);
    std::fill(half.begin() + 5, half.end(), 255);
    EXPECT_EQ(ScanContext::ScanLineThreshold(half), 1);
    std::vector<uint8_t> bimodal = {10, 12, 11, 200, 210, 205};
    const int32_t t = ScanContext::ScanLineThreshold(bimodal);
    // The allowed range is 13 to 200. Pixels below the threshold form the dark group, so 12 must
    // lie under it while 200 may equal it.
    EXPECT_GT(t, 12);
    EXPECT_LE(t, 200);
}

TEST(PreparationStages, GrayLevelsAndTheMedianFilter) {
    // Gray over white: transparent is white, opaque is the channel mean.
    auto picture = std::make_shared<graphics::BitmapImage>(3, 1, raster::kNative32, 96.0f, 96.0f);
    // Pixels are alpha, red, green, blue. The second gives (48 + 96 + 144) / 3 = 96. The third is
    // black with alpha 128 over white, which leaves 255 - 128 = 127.
    const std::vector<uint32_t> pixels = {0x00000000u, 0xFF306090u, 0x80000000u};
    ASSERT_TRUE(picture->GetBitmap()->WritePixels(pixels));
    ScanSession session;
    session.SetImage(picture);
    ResultLog log;
    {
        ScanContext context(session.Request(), log);
        GrayConversionStage().Run(context);
        ASSERT_NE(context.Gray, nullptr);
        EXPECT_EQ(context.Gray->Pixels, (std::vector<uint8_t>{255, 96, 127}));
        // The stage fills the histogram along with the gray image; only the transparent pixel
        // counts at 255.
        EXPECT_EQ(context.Histogram[255], 1);
    }
    // Bit 16 inverts the gray levels: 255, 96 and 127 become 0, 159 and 128. It is set before a
    // new context is made from the session's request.
    session.Options.OptionBits |= 16;
    {
        ScanContext context(session.Request(), log);
        GrayConversionStage().Run(context);
        EXPECT_EQ(context.Gray->Pixels, (std::vector<uint8_t>{0, 159, 128}));
    }

    std::mt19937 random(7);
    // Compares the filter with a plain sort of each window. Window 1 must return the image
    // unchanged, and the fixed seed keeps the pictures the same from run to run.
    for (int32_t window : {1, 3, 5}) {
        GrayImage image(13, 9, 0);
        for (auto& p : image.Pixels) p = static_cast<uint8_t>(random() % 256);
        const GrayImage filtered = MedianFilterStage::Filter(image, window);
        const int r = window / 2;
        // The rank of the median, counted from 1: the 1st of 1, the 5th of 9 and the 13th of 25
        // values. The comparison below therefore uses index k - 1.
        const size_t k = static_cast<size_t>((window * window + 1) / 2);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x) {
                std::vector<uint8_t> v;
                // Positions beyond the border are clamped to it, so edge pixels are counted
                // several times. The window always holds window * window values, which keeps k
                // right at the borders too.
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                        v.push_back(image.Pixels[static_cast<size_t>(std::clamp(x + dx, 0, 12) +
                                                                     std::clamp(y + dy, 0, 8) * 13)]);
                std::sort(v.begin(), v.end());
                ASSERT_EQ(filtered.Pixels[static_cast<size_t>(x + y * 13)], v[k - 1]) << window << " " << x << "," << y;
            }
    }
}

TEST(BitmapRotator, QuarterTurnsInTheSameFrame) {
    auto square = std::make_shared<graphics::BitmapImage>(3, 3, raster::kNative32, 96.0f, 96.0f);
    std::vector<uint32_t> px(9);
    // Stores the index x + 3 y in the low byte of an opaque pixel, so each pixel can be followed
    // through a turn.
    for (uint32_t i = 0; i < 9; ++i) px[i] = 0xFF000000u | i;
    ASSERT_TRUE(square->GetBitmap()->WritePixels(px));
    const auto turned = BitmapRotator::Rotate(90, square)->GetBitmap()->ReadPixels();
    // Clockwise: the left column, bottom to top, becomes the top row.
    EXPECT_EQ(turned[0] & 0xFF, 6u);
    EXPECT_EQ(turned[1] & 0xFF, 3u);
    EXPECT_EQ(turned[2] & 0xFF, 0u);
    const auto half = BitmapRotator::Rotate(180, square)->GetBitmap()->ReadPixels();
    EXPECT_EQ(half[0] & 0xFF, 8u);
    // 270 and 90 degrees add up to a full turn, so each pixel must be back in its place.
    const auto back = BitmapRotator::Rotate(90, BitmapRotator::Rotate(270, square))->GetBitmap()->ReadPixels();
    EXPECT_EQ(back, square->GetBitmap()->ReadPixels());
    // Compares the pointers: a full turn returns the same picture object, not a copy.
    EXPECT_EQ(BitmapRotator::Rotate(360, square), square);
    EXPECT_THROW(BitmapRotator::Rotate(45, square), ArgumentException);
    // A wide picture keeps its frame; what falls outside is transparent.
    auto wide = std::make_shared<graphics::BitmapImage>(4, 2, raster::kNative32, 96.0f, 96.0f);
    wide->GetBitmap()->EraseColor(0xFF000000u);
    const auto t = BitmapRotator::Rotate(90, wide);
    EXPECT_EQ(t->GetWidth(), 4);
    // Turned about the centre, the 4 x 2 picture is 2 wide and covers columns 1 and 2 of the
    // unchanged frame. Column 0 therefore stays empty, and column 1 is opaque.
    EXPECT_EQ(t->GetBitmap()->GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(t->GetBitmap()->GetPixel(1, 0) >> 24, 0xFFu);
}

TEST(ReadingExports, FailuresAndEmptyResults) {
    const std::string path = WriteTemp(CodePng());
    char* error = nullptr;
    IntPtrArray texts = BarcodeScanner_ScanF(path.c_str(), &error);
    EXPECT_EQ(error, nullptr);
    ASSERT_EQ(texts.count, 1);
    // Two levels of pointers: slot 0 of the record holds the address of a block of char pointers,
    // and the block's first entry is the text.
    EXPECT_STREQ(reinterpret_cast<char**>(interop::GetSlot(texts, 0))[0], "Hello123");
    char* one = BarcodeScanner_ScanOne(path.c_str(), &error);
    ASSERT_NE(one, nullptr);
    EXPECT_STREQ(one, "Hello123");
    // Nothing of the asked type: an empty text and an empty record.
    char* none1 = BarcodeScanner_ScanOneFBI(path.c_str(), 24, 0, &error);
    ASSERT_NE(none1, nullptr);
    // Finding nothing is not a failure: the caller gets an empty string, not a null pointer.
    EXPECT_STREQ(none1, "");
    IntPtrArray infos = BarcodeScanner_ScanInfoFB(path.c_str(), 24, &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(infos.count, 0);
    // Symbology 0 fails for Scan, with an all-zero record.
    IntPtrArray none = BarcodeScanner_Scan(path.c_str(), 0, &error);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(interop::GetSlot(none, 0), 0);
    // Number 0 has no read type, so the failure comes back as an error text and no exception
    // crosses the C boundary.
    ASSERT_NE(error, nullptr);
    Zelkar_FreeHGlobal(error);
    // Cleared after each free, so that the next check sees only what its own call wrote and the
    // freed pointer is not used again.
    error = nullptr;
    BarcodeScanner_ScanF("/nonexistent.png", &error);
    ASSERT_NE(error, nullptr);
    Zelkar_FreeHGlobal(error);
    error = nullptr;
    // 0 is not a usable stream handle, which must also end in an error text.
    BarcodeScanner_ScanOneS(0, &error);
    ASSERT_NE(error, nullptr);
    Zelkar_FreeHGlobal(error);
    error = nullptr;
    // Streams: the picture read from a stream handle.
    const auto png = CodePng();
    ZelkarHandle stream = Zelkar_CreateStream(png.data(), static_cast<int32_t>(png.size()));
    IntPtrArray fromStream = BarcodeScanner_ScanSBI(stream, 9, 0, &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(fromStream.count, 1);

    // Records: fields, the read type as a signed 64-bit flag, no corners.
    auto info = std::make_shared<BarcodeInfo>();
    info->DataString = u"text";
    // The test keeps its own shared pointer to the same record, so corners assigned through `info`
    // further down are seen by calls that use the handle.
    const ZelkarHandle h = interop::ObjectToPtr(info);
    // 0x20000000000000 is bit 53, too wide for 32 bits. ToString below prints it as MicroQR.
    BarcodeInfo_set_BarCodeReadType(h, 0x20000000000000, &error);
    EXPECT_EQ(BarcodeInfo_get_BarCodeReadType(h, &error), 0x20000000000000);
    char* check = BarcodeInfo_checkSum(h, &error);
    // A field that was never set comes back as an empty string instead of null.
    EXPECT_STREQ(check, "");
    EXPECT_EQ(BarcodeInfo_get_Vertexes(h, &error).count, 0);
    EXPECT_EQ(error, nullptr);
    // Vertexes and ToString give the corners present, however many.
    struct Case {
        std::vector<Point> corners;
        const char* vertexes;
    };
    // The expected texts include the closing brace, so an additional or missing corner would break
    // the match. An empty list leaves two spaces before the brace.
    const Case cases[] = {
        {{}, "Vertexes =  }"},
        {{{1, 2}, {3, 2}, {3, 4}}, "Vertexes = {X=1,Y=2}, {X=3,Y=2}, {X=3,Y=4} }"},
        {{{1, 2}, {3, 2}, {3, 4}, {1, 4}, {9, 9}},
         "Vertexes = {X=1,Y=2}, {X=3,Y=2}, {X=3,Y=4}, {X=1,Y=4}, {X=9,Y=9} }"},
    };
    char* bare = BarcodeInfo_ToString(h, &error);  // no corner list at all
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(std::string(bare), "BarcodeInfo { DataString = text, BarCodeReadType = MicroQR, Vertexes =  }");
    for (const Case& c : cases) {
        info->Corners = std::make_shared<PointArray>(c.corners);
        const IntPtrArray vertexes = BarcodeInfo_get_Vertexes(h, &error);
        EXPECT_EQ(error, nullptr);
        // An ASSERT, because the loop below reads one slot for each expected corner.
        ASSERT_EQ(vertexes.count, static_cast<int32_t>(c.corners.size()));
        for (size_t i = 0; i < c.corners.size(); ++i)
            EXPECT_EQ(interop::PtrToValue<Point>(interop::GetSlot(vertexes, static_cast<int32_t>(i))), c.corners[i]);
        char* text = BarcodeInfo_ToString(h, &error);
        ASSERT_NE(text, nullptr);
        EXPECT_NE(std::string(text).find(c.vertexes), std::string::npos) << text;
    }
    // Releases what the exports handed out and was not freed one by one, such as the texts and
    // vertex records. It has to follow the last check that reads them.
    Zelkar_FreeAllAllocated();
    std::remove(path.c_str());
}

}  // namespace
}  // namespace zelkar::recognition
