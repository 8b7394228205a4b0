/*
 * Plays metafiles built in memory through each layer: the record loop, the EMF driver and record
 * player, the field readers, the converters and the installed service. Bytes become a shared
 * document, a converter picks a driver by the document's kind, and the driver walks the records
 * into a group. The conversion context carries the failed flag out, so tests check it together
 * with the returned group: a null group means playback broke off, while a group with the flag
 * raised means that something was unsupported. Factories and the installed player are static, and
 * the conversion fixture clears them before and after each test. The last part feeds cut and
 * altered files to the same path, where exceptions are allowed but crashes are not.
 */
#include <gtest/gtest.h>

#include <random>

#include "graphics/display_list_renderer.hpp"
#include "graphics/metafile/emf_record_player.hpp"
#include "graphics/metafile/emf_record_reader.hpp"
#include "graphics/metafile/metafile_converter.hpp"
#include "graphics/metafile/metafile_playback_driver.hpp"
#include "graphics/metafile/metafile_playback_service.hpp"
#include "graphics/metafile/metafile_player_factories.hpp"
#include "emf_plus_builders.hpp"
#include "metafile_builders.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

// Drivers and converters share ownership of the document, hence the shared pointer.
std::shared_ptr<MetafileDocument> Doc(const Bytes& bytes) {
    return std::make_shared<MetafileDocument>(StreamOf(bytes));
}

// Remembers the records it is handed; type 41 raises the failed flag.
class RecordingDriver final : public MetafilePlaybackDriver {
public:
    using MetafilePlaybackDriver::MetafilePlaybackDriver;
    std::vector<int32_t> types;
    std::vector<uint64_t> starts;
    bool released = false;

protected:
    void Prepare() override {}
    void PlayRecord() override {
        types.push_back(header_.type);
        starts.push_back(header_.start);
        // The loop has already read the type and the size, 4 bytes each, so a record's fields
        // start 8 bytes after its start.
        EXPECT_EQ(reader_.Position(), header_.start + 8);
        // The amount is capped because a record may have no fields at all.
        reader_.Skip(std::min<size_t>(reader_.Remaining(), 4));  // reads freely; the loop repositions
        if (header_.type == 41) context_->MarkFailed();
    }
    // Any non-null group will do: it tells a finished run from one that was broken off, for which
    // Execute returns null.
    std::shared_ptr<GroupItem> GetResult() override { return std::make_shared<GroupItem>(); }
    void Release() override { released = true; }
};

struct Played {
    std::vector<int32_t> types;
    std::vector<uint64_t> starts;
    bool failed;
};

// Runs the loop alone, with no real record handling. The first argument of Execute asks it to stop
// once the failed flag is raised.
Played PlayRecording(const Bytes& bytes, bool stop = false) {
    auto context = std::make_shared<ConversionContext>();
    RecordingDriver driver(context, Doc(bytes));
    EXPECT_NE(driver.Execute(stop, false), nullptr);
    // Release must have run by the time Execute returns, not only when the driver is destroyed.
    EXPECT_TRUE(driver.released);
    return {driver.types, driver.starts, context->Failed()};
}

TEST(EmfRecordLoop, StopRules) {
    using Types = std::vector<int32_t>;
    struct Case {
        const char* what;
        Bytes bytes;
        Types played;
    };
    // Finish(false) leaves out the EOF record. A size below the 8 header bytes or a type of 0 ends
    // the walk before that record is played, since the next start could not be trusted. A size
    // beyond the data still hands the record over, cut to what is there, and then ends.
    const Case cases[] = {
        {"EOF first", EmfBuilder().Finish(), {}},
        {"records up to EOF", EmfBuilder().Record(17, {8}).Record(9, {1, 2}).Record(18, {1}).Finish(), {17, 9, 18}},
        {"size 4 ends", EmfBuilder().Record(17, {8}).RawRecord(18, 4, {0, 0, 0, 0}).Record(9, {1, 2}).Finish(), {17}},
        {"size 0 ends", EmfBuilder().Record(17, {8}).RawRecord(18, 0).Record(9, {1, 2}).Finish(), {17}},
        {"type 0 ends", EmfBuilder().Record(17, {8}).Record(0, {1}).Record(9, {1, 2}).Finish(), {17}},
        {"size beyond the data", EmfBuilder().Record(17, {8}).RawRecord(18, 4000, {1, 0, 0, 0}).Finish(false),
         {17, 18}},
        {"a short tail is no record", [] {
             EmfBuilder b;
             b.Record(17, {8});
             Bytes d = b.Finish(false);
             // Seven bytes: a whole type and three of the four size bytes, one short of a record
             // header.
             d.insert(d.end(), {18, 0, 0, 0, 12, 0, 0});
             return d;
         }(), {17}},
        {"no EOF", EmfBuilder().Record(17, {8}).Record(9, {1, 2}).Finish(false), {17, 9}},
    };
    for (const Case& c : cases) {
        const Played p = PlayRecording(c.bytes);
        EXPECT_EQ(p.types, c.played) << c.what;
        // Each of these endings counts as a normal end of the picture, not as a failure.
        EXPECT_FALSE(p.failed) << c.what;
    }
}

TEST(EmfRecordLoop, NextRecordStartsAtStartPlusSize) {
    // A record declaring 24 bytes but holding 12 swallows the next 12.
    EmfBuilder b;
    // The record starts right after the 108-byte header and holds 8 header bytes and one 4-byte
    // field.
    b.RawRecord(18, 24, {1, 0, 0, 0});
    b.Record(9, {1});      // 12 bytes: swallowed
    b.Record(17, {8});     // starts at 108 + 24
    const Played p = PlayRecording(b.Finish());
    EXPECT_EQ(p.types, (std::vector<int32_t>{18, 17}));
    // The second start is 108 + 24, taken from the declared size and not from how far the driver
    // has read.
    EXPECT_EQ(p.starts, (std::vector<uint64_t>{108, 132}));
}

TEST(EmfRecordLoop, ManyTinyRecordsAreWalkedToTheEnd) {
    EmfBuilder b;
    // These records have no fields, so the loop has to advance by the record header alone, and
    // their number must not run into a limit.
    for (int i = 0; i < 5000; ++i) b.Record(13);
    EXPECT_EQ(PlayRecording(b.Finish()).types.size(), 5000u);
}

// The record that raises the flag is still played; the check comes before the next one, so type 9
// is the first to be dropped. Without stopping, the flag stays raised to the end of the run.
TEST(EmfRecordLoop, StopOnUnsupportedAtTheNextRecordBoundary) {
    const Bytes bytes = EmfBuilder().Record(17, {8}).Record(41, {0, 0, 0, 0, 0}).Record(9, {1, 2}).Finish();
    const Played stopping = PlayRecording(bytes, true);
    EXPECT_EQ(stopping.types, (std::vector<int32_t>{17, 41}));
    EXPECT_TRUE(stopping.failed);
    const Played going = PlayRecording(bytes, false);
    EXPECT_EQ(going.types, (std::vector<int32_t>{17, 41, 9}));
    EXPECT_TRUE(going.failed);
}

TEST(EmfPlaybackDriver, PlaysToAnEmptyGroupAndRaisesFailedForUnsupported) {
    {
        auto context = std::make_shared<ConversionContext>();
        EmfPlaybackDriver driver(context, Doc(EmfBuilder().Finish()));
        // Stopping is switched on, yet an empty metafile gives an empty group and not null:
        // nothing to draw is a success.
        auto group = driver.Execute(true, false);
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->Children().empty());
        EXPECT_FALSE(context->Failed());
    }
    for (int32_t unsupported : {41, 53, 78, 79, 80, 116}) {
        auto context = std::make_shared<ConversionContext>();
        EmfPlaybackDriver driver(context, Doc(EmfBuilder().Record(unsupported, {0, 0}).Finish()));
        // An unsupported record costs only its own drawing: the group is still returned and the
        // flag tells the caller that it is incomplete.
        EXPECT_NE(driver.Execute(false, false), nullptr);
        EXPECT_TRUE(context->Failed()) << unsupported;
    }
    // These types are passed over without raising the flag, even with stopping switched on. The
    // type is read as signed, so a negative one has to take this path as well.
    for (int32_t skipped : {1, 13, 16, 69, 70, 107, 123, 200, -5}) {
        auto context = std::make_shared<ConversionContext>();
        EmfPlaybackDriver driver(context, Doc(EmfBuilder().Record(skipped, {0, 0}).Finish()));
        EXPECT_NE(driver.Execute(true, false), nullptr);
        EXPECT_FALSE(context->Failed()) << skipped;
    }
}

TEST(EmfPlaybackDriver, FailuresInsideRecordsAreCaught) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The first case declares 16 bytes but supplies one of the two fields that type 9 needs, so
    // the second read runs past the data. The others have complete fields with values that cannot
    // be used: a denominator of 0 and a transform mode of 7.
    const Case cases[] = {
        {"fields past the end", EmfBuilder().Record(17, {8}).RawRecord(9, 16, {1, 0, 0, 0}).Finish(false)},
        {"zero denominator", EmfBuilder().Record(17, {8}).Record(32, {2, 0, 1, 1}).Finish()},
        {"world transform mode", EmfBuilder().XForm(36, 1, 0, 0, 1, 0, 0, {7}).Finish()},
    };
    for (const Case& c : cases) {
        auto context = std::make_shared<ConversionContext>();
        EmfPlaybackDriver driver(context, Doc(c.bytes));
        // Unlike an unsupported record, an exception inside a record discards the whole group. It
        // must not leave Execute, even when stopping is off.
        EXPECT_EQ(driver.Execute(false, false), nullptr) << c.what;
        EXPECT_TRUE(context->Failed()) << c.what;
    }
}

TEST(EmfRecordPlayer, MappingRecords) {
    const Bytes bytes = EmfBuilder()
                            .Record(17, {8})
                            .Record(9, {100, 100})
                            .Record(32, {2, 1, 1, 4})
                            .Record(11, {400, 50})
                            .Record(10, {5, 6})
                            .Record(12, {7, 8})
                            .XForm(35, 2, 0, 0, 2, 0, 0)
                            .XForm(36, 1, 0, 0, 1, 1, 0, {WorldTransformMode::kLeftMultiply})
                            .Record(31, {1, 2, 1, 1})
                            .Finish();
    auto doc = Doc(bytes);
    // The player is driven by hand here, without a driver, so that its mapping state can be read
    // afterwards.
    EmfRecordPlayer player(doc, false, nullptr);
    ByteCursor reader(doc->Data());
    size_t at = doc->HeaderEnd();
    for (;;) {
        reader.Seek(at);
        const int32_t type = reader.I32LE();
        const uint32_t size = reader.U32LE();
        if (type == 14) break;
        // The cursor covers this record alone, so a wrong read fails at its end instead of taking
        // bytes from the next one. Its positions count from the record's start, hence the seek to
        // 8.
        ByteCursor record = reader.Sub(at, size);
        record.Seek(8);
        player.Play(type, record);
        at += size;
    }
    const MapModeState& m = player.Mapping();
    EXPECT_EQ(m.GetMapMode(), MapMode::kAnisotropic);
    // The scaling records multiply the extents current at that moment, so they must follow the
    // ones that set them: 100 * 2 / 1 and 100 * 1 / 4 for the window, 400 * 1 / 2 and 50 * 1 / 1
    // for the viewport.
    EXPECT_EQ(m.windowExtent, (PointF{200, 25}));
    EXPECT_EQ(m.viewportExtent, (PointF{200, 50}));
    EXPECT_EQ(m.windowOrigin, (PointF{5, 6}));
    EXPECT_EQ(m.viewportOrigin, (PointF{7, 8}));
    // (1, 0): translate then scale 2 -> (4, 0); page ((4 - 5) * 1 + 7, (0 - 6) * 2 + 8).
    EXPECT_EQ(m.GetTransform().TransformPoint(1, 0), (PointF{6, -4}));
    EXPECT_FALSE(player.Unsupported());
}

TEST(EmfRecordReader, Structures) {
    const Bytes b = {10, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0x11, 0x22, 0x33, 0x44};
    ByteCursor r(b);
    // The corners are stored as (10, 20) and (0, 5). They are put in order first, and the size is
    // their plain difference, 10 by 15.
    EXPECT_EQ(EmfRecordReader::ReadRectL(r), (RectangleF{0, 5, 10, 15}));
    ByteCursor c(std::span<const uint8_t>(b).subspan(16));
    const ArgbColor ref = EmfRecordReader::ReadColorRef(c);
    // A colour reference holds red, green, blue and a fourth byte that is ignored, so the result
    // is opaque.
    EXPECT_EQ(ref.Value(), 0xFF112233u);
    ByteCursor a(std::span<const uint8_t>(b).subspan(16));
    // The same four bytes read as a little-endian ARGB value: the last byte is now the alpha.
    EXPECT_EQ(EmfRecordReader::ReadArgb(a).Value(), 0x44332211u);

    const Bytes shorts = {0xFF, 0xFF, 2, 0, 0x00, 0x80, 1, 0};
    ByteCursor s(shorts);
    // Coordinates are signed: FF FF is -1 and 00 80 is -32768.
    EXPECT_EQ(EmfRecordReader::ReadPointSArray(s, 2), (std::vector<PointF>{{-1, 2}, {-32768, 1}}));
    ByteCursor t(shorts);
    // Each byte becomes the character with the same number, without a sign: FF must not turn into
    // U+FFFF.
    EXPECT_EQ(EmfRecordReader::ReadByteText(t, 2), std::u16string(u"\u00FF\u00FF"));
    ByteCursor u(shorts);
    EXPECT_EQ(EmfRecordReader::ReadUtf16Text(u, 2), std::u16string(u"\uFFFF\u0002"));
    ByteCursor empty(shorts);
    EXPECT_TRUE(EmfRecordReader::ReadInt32Array(empty, 0).empty());
    // A count of 0 is an empty array, but a negative one is malformed and must not be turned into
    // a huge unsigned size.
    EXPECT_THROW(EmfRecordReader::ReadInt32Array(empty, -3), FormatException);
    // Counts beyond the data fail before anything is allocated.
    ByteCursor huge(shorts);
    EXPECT_THROW(EmfRecordReader::ReadPointLArray(huge, 0x7FFFFFFF), EndOfDataException);
    // Five values need 10 bytes and the data has 8.
    EXPECT_THROW(EmfRecordReader::ReadInt16Array(huge, 5), EndOfDataException);

    Bytes poly;
    // Two polygons, three points in all, then the counts 1 and 2, then the points. All counts come
    // before the first point, so the reader has to split one run of points by them.
    for (int32_t v : {2, 3, 1, 2, 7, 8, 1, 2, 3, 4}) PutI32(poly, v);
    ByteCursor p(poly);
    const auto polygons = EmfRecordReader::ReadPolyPolygonL(p);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0], (std::vector<PointF>{{7, 8}}));
    EXPECT_EQ(polygons[1], (std::vector<PointF>{{1, 2}, {3, 4}}));
    Bytes badPoly;
    // At 4 bytes each, 0x40000000 counts take 2^32 bytes, which wraps to 0 in 32-bit arithmetic;
    // the length check has to hold for such a product.
    for (int32_t v : {0x40000000, 0}) PutI32(badPoly, v);
    ByteCursor bp(badPoly);
    EXPECT_THROW(EmfRecordReader::ReadPolyPolygonS(bp), EndOfDataException);
}

// ---- Converters

class MetafileConversion : public ::testing::Test {
protected:
    // Both registries are static, so a player or factory left from an earlier test would change
    // which path a conversion takes.
    void SetUp() override {
        MetafilePlayerFactories::Set({});
        graphics::MetafilePlayer::Install(nullptr);
    }
    void TearDown() override {
        MetafilePlayerFactories::Set({});
        graphics::MetafilePlayer::Install(nullptr);
    }
    // Render mode 0 is vector with a raster fallback, and 1 keeps to vector. The second number
    // goes into the reserved field and picks the records of a dual file: 0 tries EMF+ and then
    // EMF, 1 takes EMF+ alone and 2 EMF alone.
    static MetafilePlaybackOptions Mode(int32_t render, int32_t emfPlus = 0) {
        MetafilePlaybackOptions o;
        o.renderMode = render;
        o.reserved = emfPlus;
        return o;
    }
    // Device rectangle (10, 20, 100, 50) at one pixel per millimetre.
    static EmfBuilder Emf10x20() {
        // Frame values are hundredths of a millimetre: 1000 to 10900 is pixel 10 to pixel 109,
        // which is 100 pixels with both ends counted.
        EmfSpec s;
        s.frameLeft = 1000;
        s.frameTop = 2000;
        s.frameRight = 10900;
        s.frameBottom = 6900;
        s.pixelsX = s.millimetresX = 100;
        s.pixelsY = s.millimetresY = 100;
        return EmfBuilder(s);
    }
    std::shared_ptr<ConversionContext> context = std::make_shared<ConversionContext>();
};

TEST_F(MetafileConversion, ConverterByKind) {
    // The concrete converter type is the only visible sign of the choice, so the checks cast to
    // it.
    auto kindOf = [&](const Bytes& b) { return MetafileConverter::Create(Doc(b), context); };
    EXPECT_NE(dynamic_cast<EmfConverter*>(kindOf(EmfBuilder().Finish()).get()), nullptr);
    EXPECT_NE(dynamic_cast<EmfPlusOnlyConverter*>(kindOf(EmfBuilder().EmfPlusHeader(false).Finish()).get()), nullptr);
    EXPECT_NE(dynamic_cast<EmfPlusDualConverter*>(kindOf(EmfBuilder().EmfPlusHeader(true).Finish()).get()), nullptr);
    EXPECT_NE(dynamic_cast<WmfConverter*>(kindOf(WmfBuilder().Finish()).get()), nullptr);
    EXPECT_NE(dynamic_cast<WmfConverter*>(kindOf(WmfBuilder().Placeable(0, 0, 9, 9, 96).Finish()).get()), nullptr);
    EXPECT_THROW(MetafileConverter::Create(nullptr, context), ArgumentNullException);
}

TEST_F(MetafileConversion, ConvertToSizeMapsTheBoundsCentreOnCentre) {
    auto converter = MetafileConverter::Create(Doc(Emf10x20().Finish()), context);
    auto group = converter->ConvertToSize(Mode(1), 200, 100);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->Matrix().has_value());
    // The centre of the bounds is (10 + 50, 20 + 25). The scale is 2 on both axes, so the corner
    // (10, 20) lies 50 by 25 before the centre and lands on (0, 0).
    EXPECT_EQ(group->Matrix()->TransformPoint(60, 45), (PointF{100, 50}));
    EXPECT_EQ(group->Matrix()->TransformPoint(10, 20), (PointF{0, 0}));
    EXPECT_EQ(group->Matrix()->TransformPoint(110, 70), (PointF{200, 100}));
}

TEST_F(MetafileConversion, UnsupportedRecordsByRenderMode) {
    const Bytes bytes = Emf10x20().Record(41, {0, 0, 0, 0, 0}).Finish();
    // Render mode 1: the vector group, the flag raised.
    auto vector = MetafileConverter::Create(Doc(bytes), context)->ConvertToSize(Mode(1), 100, 50);
    ASSERT_NE(vector, nullptr);
    EXPECT_TRUE(vector->Children().empty());
    EXPECT_TRUE(context->Failed());

    // Render mode 0: the raster fallback, which has the picture decoder play
    // the metafile; picture loading installs the player it needs.
    auto fallback = std::make_shared<ConversionContext>();
    // A fresh context is used because the flag raised by the conversion above would stay in the
    // first one.
    auto fallbackGroup = MetafileConverter::Create(Doc(bytes), fallback)->ConvertToSize(Mode(0), 100, 50);
    ASSERT_NE(fallbackGroup, nullptr);
    EXPECT_NE(dynamic_cast<ImageItem*>(fallbackGroup->Children().at(0).get()), nullptr);
    EXPECT_NE(graphics::MetafilePlayer::Installed(), nullptr);

    MetafilePlaybackService::Install();
    // Convert takes no target size, so the matrix only moves the picture to the origin of the
    // bounds and does not scale it.
    for (int32_t mode : {0, 2}) {
        auto raster = std::make_shared<ConversionContext>();
        auto group = MetafileConverter::Create(Doc(bytes), raster)->Convert(Mode(mode));
        ASSERT_NE(group, nullptr) << mode;
        ASSERT_EQ(group->Children().size(), 1u);
        auto* image = dynamic_cast<ImageItem*>(group->Children()[0].get());
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(group->Matrix().has_value());
        // The picture's (0, 0, 100, 50) lands on the bounds.
        EXPECT_EQ(group->Matrix()->TransformPoint(0, 0), (PointF{10, 20}));
        EXPECT_EQ(group->Matrix()->TransformPoint(100, 50), (PointF{110, 70}));
    }
}

TEST_F(MetafileConversion, EmfPlusDualFallsBackToItsEmfRecords) {
    // EMF+ records that fail (a page unit outside 0-6) beside EMF records.
    const Bytes dual = EmfBuilder()
                           .EmfPlusHeader(true)
                           .Append(EmfPlusComment({EmfPlusRecord(0x4030, 9, Fields().F32(1))}))
                           .Record(17, {8})
                           .Finish();
    // The failed EMF+ attempt must leave no trace: once the EMF records have played, the flag is
    // clear although the first try broke off.
    auto group = MetafileConverter::Create(Doc(dual), context)->Convert(Mode(1, 0));
    EXPECT_NE(group, nullptr);
    EXPECT_FALSE(context->Failed());
    // EMF+ only: no EMF retry.
    auto only = std::make_shared<ConversionContext>();
    // The same bytes with the retry ruled out, so the EMF+ failure reaches the caller as a null
    // group.
    EXPECT_EQ(MetafileConverter::Create(Doc(dual), only)->Convert(Mode(1, 1)), nullptr);
    EXPECT_TRUE(only->Failed());
    // EMF only.
    auto emf = std::make_shared<ConversionContext>();
    EXPECT_NE(MetafileConverter::Create(Doc(dual), emf)->Convert(Mode(1, 2)), nullptr);
    EXPECT_FALSE(emf->Failed());
    // EMF+ records that play are used as they are, in both kinds.
    const Bytes plays = EmfBuilder().EmfPlusHeader(true).Record(17, {8}).Finish();
    // The two conversions share one context, so the single check at the end covers both.
    auto fine = std::make_shared<ConversionContext>();
    EXPECT_NE(MetafileConverter::Create(Doc(plays), fine)->Convert(Mode(1, 1)), nullptr);
    EXPECT_NE(MetafileConverter::Create(Doc(EmfBuilder().EmfPlusHeader(false).Finish()), fine)->Convert(Mode(1)),
              nullptr);
    EXPECT_FALSE(fine->Failed());
    // An installed EMF+ driver takes the built-in one's place.
    MetafilePlayerFactories f;
    // The factory hands over both pointers and returns a player that ignores the file. The other
    // factories stay empty, so only dual files are affected.
    f.emfPlusDualDriver = [](std::shared_ptr<ConversionContext> c, std::shared_ptr<MetafileDocument> d) {
        struct Fixed final : MetafilePlayer {
            using MetafilePlayer::MetafilePlayer;
            std::shared_ptr<GroupItem> Run() override {
                auto g = std::make_shared<GroupItem>();
                // The one child marks the group as this player's, because the sample's own EMF
                // records draw nothing and would give an empty group.
                g->Add(std::make_shared<GroupItem>());
                return g;
            }
        };
        return std::make_unique<Fixed>(std::move(c), std::move(d));
    };
    MetafilePlayerFactories::Set(f);
    auto played = MetafileConverter::Create(Doc(dual), std::make_shared<ConversionContext>())->Convert(Mode(1, 0));
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->Children().size(), 1u);
}

TEST_F(MetafileConversion, WmfPlaysThroughItsPlayerOrTheEmfItCarries) {
    const Bytes wmf = WmfBuilder().Placeable(0, 0, 200, 100, 96).Finish();
    // No WMF player is installed after SetUp, so the records cannot be played and the failure is
    // reported by a null group and the flag.
    EXPECT_EQ(MetafileConverter::Create(Doc(wmf), context)->Convert(Mode(1)), nullptr);
    EXPECT_TRUE(context->Failed());

    MetafilePlayerFactories f;
    // Whatever the WMF holds, the extractor supplies a complete EMF. It is played by the built-in
    // EMF driver, which needs no factory.
    f.extractEmbeddedEmf = [](const std::shared_ptr<MetafileDocument>&) {
        return std::optional<Bytes>(Emf10x20().Finish());
    };
    MetafilePlayerFactories::Set(f);
    MetafilePlaybackOptions prefer = Mode(1);
    prefer.firstFlag = true;
    auto c = std::make_shared<ConversionContext>();
    auto group = MetafileConverter::Create(Doc(wmf), c)->Convert(prefer);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->Matrix().has_value());
    // The inner bounds (10, 20, 100, 50) onto the outer (0, 0, 200, 100).
    EXPECT_EQ(group->Matrix()->TransformPoint(60, 45), (PointF{100, 50}));
    // The inner size is 100 x 50 and the outer 200 x 100, so the scale is 2 and the far corners
    // meet.
    EXPECT_EQ(group->Matrix()->TransformPoint(110, 70), (PointF{200, 100}));
    EXPECT_FALSE(c->Failed());
    // Not preferred: the WMF records, which have no player here.
    auto d = std::make_shared<ConversionContext>();
    // The extractor is still installed, so the null result shows that without the preference the
    // embedded EMF does not serve as a fallback.
    EXPECT_EQ(MetafileConverter::Create(Doc(wmf), d)->Convert(Mode(1)), nullptr);
}

TEST_F(MetafileConversion, InstalledServiceOpensPicturesForTheGraphicsLayer) {
    // The graphics layer has its own document and converter classes, which reach the metafile code
    // through what is installed here. SetUp has cleared the player, so the call is needed before
    // the document is opened.
    MetafilePlaybackService::Install();
    auto stream = StreamOf(Emf10x20().Record(17, {8}).Finish());
    auto document = std::make_shared<graphics::MetafileDocument>(stream);
    EXPECT_EQ(document->Bounds(), (Rectangle{10, 20, 100, 50}));
    // One pixel per millimetre is 25.4 pixels per inch.
    EXPECT_FLOAT_EQ(document->GetDpiX(), 25.4f);
    auto converter = graphics::MetafileConverter::Create(document, MetafileConversionContext{});
    MetafilePlaybackOptions options = Mode(1);
    auto group = converter->ConvertToSize(options, 50, 25);
    ASSERT_NE(group, nullptr);
    // 100 x 50 is fitted into 50 x 25, so the far corner of the bounds lands on the far corner of
    // the target.
    EXPECT_EQ(group->Matrix()->TransformPoint(110, 70), (PointF{50, 25}));
}

// ---- Malformed input: truncations and byte flips never crash.

void PlayEverything(const Bytes& bytes) {
    // Standard exceptions are an accepted answer to damaged input, so they are swallowed at this
    // level; anything else that escapes, or a crash, fails the run.
    try {
        auto doc = Doc(bytes);
        (void)doc->Bounds();
        (void)doc->GetDpiX();
        (void)doc->GetDpiY();
        // A separate block, so that a mapping state that cannot be made does not skip the
        // conversions below.
        try {
            auto m = doc->CreateMappingState();
            (void)m->GetTransform();
        } catch (const std::exception&) {
        }
        // For a dual file, 0 goes through the EMF+ records and may retry with EMF, and 2 goes
        // straight to the EMF records. Render mode 1 keeps the raster fallback out, so only the
        // record players are exercised.
        for (int32_t emfPlus : {0, 2}) {
            MetafilePlaybackOptions o;
            o.renderMode = 1;
            o.reserved = emfPlus;
            auto context = std::make_shared<ConversionContext>();
            auto converter = MetafileConverter::Create(doc, context);
            (void)converter->ConvertToSize(o, 64, 64);
        }
    } catch (const std::exception&) {
    }
}

// Records of every family: objects, text, bitmaps, paths, regions, gradients.
Bytes RichEmf() {
    EmfBuilder b;
    b.Record(39, Fields().I32(1).U32(2).U8(10).U8(20).U8(30).U8(0).I32(3));
    b.Record(38, Fields().I32(2).I32(0x1201).I32(3).I32(0).U32(0x000000FF));
    // The face name fills a fixed field of 32 UTF-16 units: 12 letters and 20 zeros.
    b.Record(82, Fields().I32(3).I32(-14).I32(0).I32(900).I32(0).I32(700).U8(1).U8(1).U8(1).U8(0).U32(0)
                     .Utf16(std::u16string(u"DejaVu Serif").append(20, u'\0')));
    // Selects the three objects by the numbers they were created with just above; selecting has to
    // come after creating.
    b.Record(37, Fields().U32(1)).Record(37, Fields().U32(2)).Record(37, Fields().U32(3));
    b.Record(22, Fields().I32(0x1E)).Record(18, Fields().I32(1)).Record(33);
    // The offsets count from the record's start: 8 header bytes and 68 bytes of fields put the
    // text at 76. The letter and the surrogate pair are three units, 6 bytes padded to 8, so the
    // advances start at 84, as one pair of numbers for each unit.
    b.Record(84, Fields().RectL(0, 0, 0, 0).I32(1).F32(1).F32(1).I32(5).I32(9).U32(3).U32(76).U32(0x2006)
                     .RectL(0, 0, 20, 20).U32(84).Utf16(u"a\U0001F600").Pad4().I32s({4, -2, 5, 1, 6, 0}));
    b.Record(59).Record(2, Fields().RectL(0, 0, 0, 0).U32(4).I32s({0, 0, 10, 20, 20, 20, 30, 0})).Record(61);
    b.Record(60).Record(65).Record(67, Fields().I32(3));
    b.Record(75, Fields().I32(48).I32(2).Raw(RegionData({{1, 1, 9, 9}, {5, 5, 12, 12}}).Data()));
    b.Record(72, Fields().RectL(0, 0, 0, 0).I32(48).U32(1).I32(2).I32(2).Raw(RegionData({{0, 0, 4, 4}}).Data()));
    // Three vertices at (0, 0), (30, 0) and (0, 30), each with a different one of the 16-bit
    // colour channels set to 0xFF00, and one triangle that names them as 0, 1, 2.
    b.Record(118, Fields().RectL(0, 0, 0, 0).I32(3).I32(1).I32(2).I32s({0, 0}).U16(0xFF00).U16(0).U16(0).U16(0)
                      .I32s({30, 0}).U16(0).U16(0xFF00).U16(0).U16(0).I32s({0, 30}).U16(0).U16(0).U16(0xFF00)
                      .U16(0).I32s({0, 1, 2}));
    Dib32 dib{2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}};
    // The fixed part is 80 bytes long, so the 40-byte bitmap header is at 80 and the pixels at
    // 120; 2 x 2 pixels of 4 bytes make 16. Changing a field before them means changing these
    // offsets too.
    b.Record(81, Fields().RectL(0, 0, 0, 0).I32s({5, 5, 0, 0, 2, 2}).U32(80).U32(40).U32(120).U32(16).U32(0)
                     .I32(0x008800C6).I32s({20, 20}).Raw(dib.Header()).Raw(dib.Bits()));
    // The drawing record at the end has four points followed by four type bytes, one for each
    // point, which also keeps its length a multiple of 4.
    b.Record(34, Fields().I32(-1)).Record(56, Fields().RectL(0, 0, 0, 0).U32(4).I32s({0, 0, 5, 5, 6, 6, 7, 7})
                                                      .U8(6).U8(4).U8(4).U8(5));
    return b.Finish();
}

std::vector<Bytes> Samples() {
    // The samples differ in the path they take: every record family, mapping records with an
    // unsupported one among them, a dual file with the short 88-byte header, and WMF files with
    // and without a placeable header.
    return {
        RichEmf(),
        EmfBuilder()
            .Record(17, {7})
            .Record(9, {100, 50})
            .Record(11, {300, 300})
            .Record(32, {3, 2, 5, 4})
            .Record(31, {1, 3, 2, 1})
            .XForm(36, 1, 0.5f, 0, 1, 3, 4, {2})
            .XForm(35, 2, 0, 0, 2, 0, 0)
            .Record(10, {1, 2})
            .Record(41, {0, 0, 0, 0, 0})
            .Finish(),
        [] {
            EmfSpec s;
            s.headerSize = 88;
            return EmfBuilder(s).EmfPlusHeader(true).Record(17, {2}).Record(12, {3, 3}).Finish();
        }(),
        WmfBuilder(4).Placeable(-10, -20, 300, 200, 1200).Record(0x020C, {100, 200}).Record(0x0103, {8}).Finish(),
        WmfBuilder(1).Record(0x020B, {0, 0}).Finish(),
    };
}

// Guards the tests below: if the whole sample broke off early, its later records would never be
// reached and the damaged copies would prove little.
TEST(MetafileRobustness, TheRichSamplePlaysWhole) {
    auto context = std::make_shared<ConversionContext>();
    EmfPlaybackDriver driver(context, Doc(RichEmf()));
    auto group = driver.Execute(false, true);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(context->Failed());
    EXPECT_GE(group->Children().size(), 3u);
}

TEST(MetafileRobustness, EveryPrefixOfTheSamples) {
    for (const Bytes& sample : Samples()) {
        // Both ends are included, the empty file and the complete one. Each prefix is copied into
        // a buffer of its own, so a read past the cut leaves the buffer instead of finding the
        // rest of the sample.
        for (size_t n = 0; n <= sample.size(); ++n) {
            PlayEverything(Bytes(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(n)));
        }
    }
}

TEST(MetafileRobustness, RandomByteFlips) {
    // The seed is fixed, so a round that fails comes up again on the next run. Five samples at
    // 1500 rounds make 7500 altered files, each converted up to twice.
    std::mt19937 rng(20261215);
    for (const Bytes& sample : Samples()) {
        for (int round = 0; round < 1500; ++round) PlayEverything(Flipped(sample, rng));
    }
}

}  // namespace
}  // namespace zelkar::graphics::metafile
