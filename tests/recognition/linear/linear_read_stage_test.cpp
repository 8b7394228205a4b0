// The reader registry and the linear read stage: registration order, the
// composite's walk, both passes with the time-out rule, and the merge passes.
#include <gtest/gtest.h>

#include "recognition/linear/grid_line_source.hpp"
#include "recognition/linear/scan_sources.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "linear_reading_support.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/linear_read_stage.hpp"
#include "recognition/linear/reader_registry.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }
constexpr uint64_t kAll = (uint64_t{1} << 53) - 1;

std::vector<uint64_t> Registered(uint64_t mask) {
    GrayScene scene(1, 1);
    const auto host = LinearReaderRegistry::CreateComposite(mask, scene.context);
    std::vector<uint64_t> types;
    for (const auto& p : host->Composite().Plugins()) types.push_back(static_cast<const ReaderAdapter&>(*p).ReadType());
    return types;
}

std::shared_ptr<DecodedResult> Result(const std::u16string& text, R type, std::vector<Point> corners,
                                      float quality = 100, int32_t group = -1) {
    auto r = DecodedResult::FromTextAndPoints(text, Flag(type), std::move(corners));
    r->Quality = quality;
    r->GroupNumber = group;
    return r;
}

std::vector<Point> Box(int32_t x, int32_t y, int32_t w, int32_t h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

std::vector<std::u16string> Texts(const ResultLog& log) {
    std::vector<std::u16string> t;
    for (const auto& r : log) t.push_back(r->GetText());
    return t;
}

TEST(ReaderRegistry, Order) {
    const auto table = LinearReaderRegistry::Table();
    ASSERT_EQ(table.size(), 41u);
    EXPECT_EQ(table[0].ReadType, Flag(R::ISBN));
    EXPECT_EQ(table[5].ReadType, Flag(R::Code39Extended));
    EXPECT_EQ(table[6].ReadType, Flag(R::Code39Standard));
    EXPECT_EQ(table[40].ReadType, Flag(R::Code16K));
    // ISBN comes before EAN-13 whatever the bits; a GS1-128 adapter for each
    // of its four flags.
    EXPECT_EQ(Registered(Flag(R::EAN13) | Flag(R::ISBN)), (std::vector<uint64_t>{Flag(R::ISBN), Flag(R::EAN13)}));
    const uint64_t gs1 = Flag(R::GS1Code128) | Flag(R::EAN14) | Flag(R::SCC14) | Flag(R::SSCC18);
    EXPECT_EQ(Registered(gs1).size(), 4u);
    EXPECT_TRUE(Registered(Flag(R::QR)).empty());
    // Every reader built so far, once per flag.
    EXPECT_EQ(Registered(kAll).size(), 41u);
}

TEST(ReaderRegistry, OneReaderFailureEndsOnlyItsAttempt) {
    struct Throwing : ReaderPlugin {
        int32_t Decode(ReaderJob&) override { throw std::out_of_range("index from picture data"); }
    };
    struct Counting : ReaderPlugin {
        int32_t calls = 0;
        int32_t Decode(ReaderJob&) override { return ++calls; }
    };
    struct Growing : ReaderPlugin {
        int32_t Decode(ReaderJob& job) override {
            job.Host.Composite().Add(std::make_shared<Counting>());
            return 0;
        }
    };
    GrayScene scene(4, 4);
    ReaderHost host(scene.context);
    auto counting = std::make_shared<Counting>();
    host.Composite().Add(std::make_shared<Throwing>());
    host.Composite().Add(std::make_shared<Growing>());
    host.Composite().Add(counting);
    ScanLine line(0, 1, 3, 1, scene.context);
    host.DecodeLine(line);
    EXPECT_EQ(counting->calls, 1);
    EXPECT_EQ(host.Composite().Count(), 3u);  // the change during the walk was refused
}

// Readers that count their calls, and one that reads a text of each given
// type on every located line of family 3 it sees.
struct RegionReaders {
    static inline int32_t counts[4] = {};
    static inline std::vector<uint64_t> readTypes;
    static int32_t Reads(ScanLine& line, const LinearReaderSettings&) {
        if (line.Index != 3 || !line.AsLocated()) return 0;
        for (const uint64_t type : readTypes) {
            auto r = DecodedResult::FromText(u"5901234123457", type);
            r->FirstElement = 1;
            r->LastElement = 3;
            line.AddResult(r);
        }
        return static_cast<int32_t>(readTypes.size());
    }
    static int32_t Code39(ScanLine&, const LinearReaderSettings&) { return ++counts[0]; }
    static int32_t Supplement(ScanLine&, const LinearReaderSettings&) { return ++counts[1]; }
    static int32_t Code128(ScanLine&, const LinearReaderSettings&) { return ++counts[2]; }
    static int32_t Matrix2of5(ScanLine&, const LinearReaderSettings&) { return ++counts[3]; }
};

TEST(ReaderComposite, ACheckedReadingLeavesItsRegionToItsGroup) {
    // The types read on the first line of region 3; the calls of the Code 39,
    // add-on, Code 128 and Matrix 2 of 5 readers on its second line.
    struct Case {
        std::vector<R> read;
        int32_t code39, supplement, code128, matrix;
    };
    const Case cases[] = {
        {{R::EAN13}, 0, 1, 0, 0},
        {{R::UPCA}, 0, 1, 0, 0},
        {{R::ISBN}, 0, 1, 0, 0},
        {{R::Code128}, 0, 0, 1, 0},
        {{R::GS1Code128}, 0, 0, 1, 0},
        {{R::ITF14}, 0, 0, 0, 1},
        {{R::Code93Extended}, 0, 0, 0, 0},
        {{R::DatabarLimited}, 0, 0, 0, 0},
        {{R::EAN13, R::Code128}, 0, 1, 1, 0},
        // Readings whose checks are weak or optional settle nothing.
        {{R::EAN8}, 1, 1, 1, 1},
        {{R::UPCE}, 1, 1, 1, 1},
        {{R::Code39Standard}, 1, 1, 1, 1},
        {{R::Matrix2of5}, 1, 1, 1, 1},
        {{R::Interleaved2of5}, 1, 1, 1, 1},
        {{R::Codabar}, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Flag(c.read.front()));
        GrayScene scene(40, 10);
        ReaderHost host(scene.context);
        const std::pair<R, LinearReaderEntry> readers[] = {{R::Pharmacode, &RegionReaders::Reads},
                                                           {R::Code39Standard, &RegionReaders::Code39},
                                                           {R::Supplement, &RegionReaders::Supplement},
                                                           {R::Code128, &RegionReaders::Code128},
                                                           {R::Matrix2of5, &RegionReaders::Matrix2of5}};
        for (const auto& [type, entry] : readers) ReaderAdapter(Flag(type), entry).Register(host);
        RegionReaders::readTypes.clear();
        for (const R t : c.read) RegionReaders::readTypes.push_back(Flag(t));
        const auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
        auto located = [&](int32_t family) {
            auto line = std::make_unique<LocatedScanLine>(0, 5, 39, 5, scene.context, collector);
            line->Index = family;
            line->TopLeft = {0, 4};
            line->TopRight = {39, 4};
            line->BottomRight = {39, 6};
            line->BottomLeft = {0, 6};
            std::vector<uint8_t> row(40, 255);
            for (size_t x = 10; x < 30; x += 4) row[x] = row[x + 1] = 0;
            line->BuildRuns(row);
            return line;
        };
        const auto first = located(3), second = located(3), other = located(4);
        host.DecodeLine(*first);
        std::fill(std::begin(RegionReaders::counts), std::end(RegionReaders::counts), 0);
        host.DecodeLine(*second);
        EXPECT_EQ(RegionReaders::counts[0], c.code39);
        EXPECT_EQ(RegionReaders::counts[1], c.supplement);
        EXPECT_EQ(RegionReaders::counts[2], c.code128);
        EXPECT_EQ(RegionReaders::counts[3], c.matrix);
        // Other regions and lines that are not located still get every reader.
        std::fill(std::begin(RegionReaders::counts), std::end(RegionReaders::counts), 0);
        host.DecodeLine(*other);
        ScanLine plain(0, 5, 39, 5, scene.context, collector);
        plain.Index = 3;
        host.DecodeLine(plain);
        for (const int32_t calls : RegionReaders::counts) EXPECT_EQ(calls, 2);
    }
}

TEST(LinearReadStage, SecondPassMasks) {
    for (R t : {R::OPC, R::PZN, R::Pharmacode, R::DatabarOmniDirectional, R::DatabarExpanded, R::PatchCode,
                R::Supplement, R::Code16K})
        EXPECT_FALSE(LinearReadStage::RunsSecondPass(Flag(t))) << Flag(t);
    for (R t : {R::Codabar, R::EAN13, R::DeutschePostLeitcode, R::ISSN, R::ISMN, R::SwissPostParcel})
        EXPECT_TRUE(LinearReadStage::RunsSecondPass(Flag(t) | Flag(R::PZN))) << Flag(t);
    EXPECT_TRUE(LinearReadStage::RunsSecondPass(kAll));
}

TEST(LinearReadStage, TimeOutStillReadsTheFirstLineOfEverySource) {
    struct CountingLine final : ScanLine {
        using ScanLine::ScanLine;
        int32_t* reads = nullptr;
        const std::vector<int32_t>& GetRunLengths(int32_t t) override {
            ++*reads;
            return ScanLine::GetRunLengths(t);
        }
    };
    std::vector<int32_t> reads(6, 0);
    GrayScene scene(40, 40);
    scene.context.ReadTypes = Flag(R::EAN13);
    scene.context.Expired = true;
    LinearReadStage stage([&](ScanSourceSet& set, ReaderHost&) {
        for (int s = 0; s < 2; ++s) {
            std::vector<std::shared_ptr<ScanLine>> lines;
            for (int l = 0; l < 3; ++l) {
                auto line = std::make_shared<CountingLine>(0, l, 39, l, set.Context(), set.NewCollector(), &set);
                line->reads = &reads[static_cast<size_t>(s * 3 + l)];
                lines.push_back(line);
            }
            set.Sources().push_back(std::make_shared<ScanSource>(Point{0, 0}, Size{40, 40}, std::move(lines)));
        }
    });
    stage.ScanAndMerge(scene.context);
    EXPECT_GT(reads[0], 0);
    EXPECT_EQ(reads[1], 0);
    EXPECT_EQ(reads[2], 0);
    EXPECT_GT(reads[3], 0);
    EXPECT_EQ(reads[4], 0);
}

TEST(LinearReadStage, RepeatedReadingsFoldIntoVotes) {
    const std::string modules = ZintModules(13, "590123412345");
    // Grid lines across every row, so that each row votes once.
    GrayScene scene(FromModules(modules, 2, 30));
    scene.context.ReadTypes = Flag(R::EAN13);
    LinearReadStage stage([](ScanSourceSet& set, ReaderHost&) { GridLineSource::Fill(set); });
    const ResultLog log = stage.ScanAndMerge(scene.context);
    ASSERT_EQ(log.size(), 1u);
    ASSERT_TRUE(log[0]->Vote);
    log[0]->Vote->GetWinner();
    EXPECT_EQ(log[0]->Vote->BestCount(), 30);  // every row of the picture
    EXPECT_EQ(log[0]->GetText(), u"590123412345");
    // The rows unite into one box over the symbol.
    const Rectangle box = log[0]->GetBoundingBox();
    EXPECT_EQ(box.Height, 30);
    EXPECT_EQ(box.X, 24);
    EXPECT_EQ(box.Width, 95 * 2);
}

TEST(LinearReadStage, TurnedPicturesKeepTextTypeAngleAndBox) {
    // An EAN-13 of 95 modules at 2 px with 12 modules of quiet zone, 30 px high,
    // turned by quarter turns clockwise: the angle is the reading direction and
    // the box follows the bars. Grid lines end on the outer bars; a located
    // line's box is its region, one pixel wider on each side across the bars.
    const GrayImage upright = FromModules(ZintModules(13, "590123412345"), 2, 30);
    const int32_t far = upright.Width - 24 - 190;  // the quiet zone on the right
    const struct { int quarters; float angle; Rectangle box; } cases[] = {
        {0, 0, {24, 0, 190, 30}},
        {1, 90, {0, 24, 30, 190}},
        {2, 180, {far, 0, 190, 30}},
        {3, 270, {0, far, 30, 190}},
    };
    const struct { const char* name; LinearLineSource source; int32_t widening; } sources[] = {
        {"grid", [](ScanSourceSet& set, ReaderHost&) { GridLineSource::Fill(set); }, 0},
        {"located", LinearReadStage::LocatorSource(), 1},
    };
    for (const auto& s : sources)
        for (const auto& c : cases) {
            GrayScene scene(Turned(upright, c.quarters));
            scene.context.ReadTypes = Flag(R::EAN13);
            const ResultLog log = LinearReadStage(s.source).ScanAndMerge(scene.context);
            ASSERT_EQ(log.size(), 1u) << s.name << " " << c.quarters;
            EXPECT_EQ(log[0]->GetText(), u"590123412345") << s.name << " " << c.quarters;
            EXPECT_EQ(log[0]->ReadType, Flag(R::EAN13)) << s.name << " " << c.quarters;
            EXPECT_EQ(log[0]->Angle, c.angle) << s.name << " " << c.quarters;
            Rectangle want = c.box;
            const int32_t w = s.widening;
            if (c.quarters % 2 == 0) want = {want.X - w, want.Y, want.Width + 2 * w, want.Height};
            else want = {want.X, want.Y - w, want.Width, want.Height + 2 * w};
            const Rectangle box = log[0]->GetBoundingBox();
            EXPECT_EQ((std::vector<int32_t>{box.X, box.Y, box.Width, box.Height}),
                      (std::vector<int32_t>{want.X, want.Y, want.Width, want.Height}))
                << s.name << " " << c.quarters;
        }
}

// A band result with a candidate height becomes the rectangle at the
// candidate's origin: its length along the line, the height across it.
TEST(LinearMergePasses, BandResultsBecomeRectanglesAcrossTheirLine) {
    const struct { float angle; std::vector<Point> corners; std::vector<Point> box; } cases[] = {
        {0, Box(15, 40, 100, 3), Box(10, 20, 100, 30)},
        {180, Box(15, 40, 100, 3), Box(10, 20, 100, 30)},
        {90, Box(40, 15, 3, 100), Box(10, 20, 30, 100)},
        {270, Box(40, 15, 3, 100), Box(10, 20, 30, 100)},
    };
    for (const auto& c : cases) {
        auto r = Result(u"A", R::Code128, c.corners);
        r->Angle = c.angle;
        r->Origin = {10, 20};
        r->Height = 30;
        LinearMergePasses::SetRectangle(*r);
        EXPECT_EQ(r->Points(), c.box) << c.angle;
    }
    // Without a candidate height the corners stay.
    auto plain = Result(u"A", R::Code128, Box(40, 15, 3, 100));
    plain->Angle = 90;
    LinearMergePasses::SetRectangle(*plain);
    EXPECT_EQ(plain->Points(), Box(40, 15, 3, 100));
}

TEST(LinearMergePasses, StackedRows) {
    auto rows = [](std::initializer_list<int32_t> numbers, int32_t group) {
        ResultLog log;
        for (int32_t n : numbers) {
            auto r = Result(u"row", R::Code16K, Box(0, n * 10, 100, 8), 100, group);
            r->RowNumber = n;
            log.push_back(r);
        }
        return log;
    };
    const LinearMergePasses::StackedRowDecoder decoder = [](const ResultLog& group) {
        return std::make_optional(std::make_pair(std::u16string(group.size(), u'x'), std::u16string(u"c")));
    };
    ResultLog complete = rows({1, 2, 3, 2}, 4);
    complete.push_back(Result(u"other", R::EAN13, Box(0, 0, 10, 10)));
    LinearMergePasses::MergeStackedRows(complete, decoder);
    EXPECT_EQ(Texts(complete), (std::vector<std::u16string>{u"other", u"xxxx"}));
    EXPECT_EQ(complete[1]->CheckText, u"c");
    for (auto numbers : {rows({1, 3}, 4), rows({2, 3}, 4)}) {
        LinearMergePasses::MergeStackedRows(numbers, decoder);
        EXPECT_TRUE(numbers.empty());
    }
    ResultLog undecoded = rows({1, 2}, 4);
    LinearMergePasses::MergeStackedRows(undecoded, nullptr);
    EXPECT_TRUE(undecoded.empty());
}

TEST(LinearMergePasses, QualityVotesAndTypes) {
    // Quality 64.9 goes, a single result of 65 stays.
    ResultLog list = {Result(u"a", R::EAN13, Box(0, 0, 9, 9), 64.9f, 1), Result(u"b", R::EAN8, Box(0, 0, 9, 9), 65, 2)};
    LinearMergePasses::SelectPerGroup(list);
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"b"}));
    // Of one type in one group the reading with more votes wins.
    auto voted = [](const std::u16string& text, int votes) {
        auto r = Result(text, R::Code128, Box(0, 0, 50, 10), 90, 3);
        r->Vote = std::make_unique<TextVote>();
        r->Vote->Add(text);
        for (int v = 1; v < votes; ++v) r->Vote->AddWeighted(text, 1);
        return r;
    };
    list = {voted(u"three", 3), voted(u"five", 5)};
    LinearMergePasses::SelectPerGroup(list);
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"five"}));
    // ITF-14 readings of any length but 14 go.
    list = {Result(u"1234567890123", R::ITF14, Box(0, 0, 9, 9)), Result(u"1234567890124", R::ITF14, Box(20, 0, 9, 9)),
            Result(u"12345678901231", R::ITF14, Box(40, 0, 9, 9))};
    LinearMergePasses::DropHalfLengthTwins(list);
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"12345678901231"}));
    // A half-length twin of lower quality goes; a quality gap of exactly 5
    // decides nothing.
    for (float q : {96.0f, 95.0f}) {
        list = {Result(u"ABCD", R::Code128, Box(0, 0, 9, 9), q, 2),
                Result(u"ABCDEFGH", R::Code128, Box(0, 0, 9, 9), 90, 2)};
        LinearMergePasses::DropHalfLengthTwins(list);
        EXPECT_EQ(list.size(), q == 95 ? 2u : 1u) << q;
    }
    // Noise in a doubtful Code 128 reading.
    const std::u16string noisy = std::u16string(u"ABC") + char16_t{1} + char16_t{2} + char16_t{3};
    for (float q : {80.0f, 85.0f}) {
        list = {Result(noisy, R::Code128, Box(0, 0, 9, 9), q)};
        LinearMergePasses::RectifyAndFilterCode128(list);
        EXPECT_EQ(list.size(), q < 85 ? 0u : 1u) << q;
    }
}

TEST(LinearMergePasses, RemoveDuplicates) {
    auto run = [](ResultLog list) {
        LinearMergePasses::RemoveDuplicates(list);
        return Texts(list);
    };
    EXPECT_EQ(run({Result(u"ABC", R::Code39Extended, Box(0, 0, 100, 20)),
                   Result(u"ABC", R::Code39Standard, Box(5, 5, 90, 10))}),
              (std::vector<std::u16string>{u"ABC"}));
    EXPECT_EQ(run({Result(u"ABC", R::Code39Standard, Box(0, 0, 100, 20)),
                   Result(u"ABC", R::Code39Extended, Box(5, 5, 90, 10))})[0],
              u"ABC");
    EXPECT_EQ(
        run({Result(u"12", R::Supplement, Box(0, 0, 100, 20)), Result(u"x", R::Code128, Box(5, 5, 90, 10))}).size(),
        2u);
    EXPECT_EQ(run({Result(u"a", R::Code128, Box(0, 0, 30, 30)), Result(u"b", R::EAN13, Box(0, 0, 30, 30))}).size(), 2u);
    EXPECT_EQ(run({Result(u"small", R::Code128, Box(10, 10, 20, 20)), Result(u"large", R::EAN13, Box(0, 0, 30, 30))}),
              (std::vector<std::u16string>{u"large"}));
    // One EAN-13 read under its own name and as a book number: both stay,
    // whatever lines gave their boxes.
    for (const R book : {R::ISBN, R::ISMN, R::ISSN})
        EXPECT_EQ(run({Result(u"978020137962", book, Box(13, 6, 191, 109)),
                       Result(u"978020137962", R::EAN13, Box(21, 40, 180, 30))})
                      .size(),
                  2u);
    auto turned = Result(u"turned", R::Code128, Box(0, 0, 100, 30));
    turned->Angle = 180;
    EXPECT_EQ(run({turned, Result(u"upright", R::EAN13, Box(2, 2, 90, 20))}),
              (std::vector<std::u16string>{u"upright"}));
}

// Two lines down one EAN-13 turned by a quarter turn: their rectangles run
// down the picture, a few pixels across, side by side along the same bars
// (neither holds a corner of the other). One symbol gives one reading: the
// better one, of equal ones that of the longer line, in either order.
TEST(LinearMergePasses, RowsOfAQuarterTurnedSymbolAreOneReading) {
    const std::u16string text = u"356007016944";
    const struct {
        std::vector<Point> first, second;
        float q1, q2;
        size_t kept;  // index of the survivor, 2 for both
    } cases[] = {
        {Box(56, 129, 4, 337), Box(98, 130, 4, 336), 100, 100, 0},  // equal: the longer line
        {Box(117, 37, 4, 239), Box(84, 124, 4, 154), 100, 100, 0},  // one line left the symbol early
        {Box(84, 124, 4, 154), Box(117, 37, 4, 239), 100, 100, 1},
        {Box(117, 37, 4, 239), Box(84, 124, 4, 154), 90, 100, 1},   // the better reading
        {Box(36, 11, 288, 4), Box(36, 60, 286, 4), 100, 100, 0},    // upright, as before
        {Box(36, 11, 288, 4), Box(37, 60, 288, 4), 100, 100, 0},
        {Box(36, 11, 286, 4), Box(36, 60, 288, 4), 100, 100, 0},    // upright: the first, longer or not
        {Box(56, 129, 4, 337), Box(456, 129, 4, 337), 100, 100, 2}, // two labels side by side
        {Box(56, 129, 4, 337), Box(56, 600, 4, 337), 100, 100, 2},  // one above the other
        {Box(56, 129, 4, 337), Box(98, 130, 337, 4), 100, 100, 2},  // across each other
    };
    for (const auto& c : cases) {
        ResultLog list = {Result(text, R::EAN13, c.first, c.q1), Result(text, R::EAN13, c.second, c.q2)};
        const ResultLog both = list;
        LinearMergePasses::RemoveDuplicates(list);
        if (c.kept == 2) {
            EXPECT_EQ(list.size(), 2u) << c.first[0].X << "," << c.first[0].Y;
            continue;
        }
        ASSERT_EQ(list.size(), 1u) << c.first[0].X << "," << c.first[0].Y;
        EXPECT_EQ(list[0], both[c.kept]) << c.first[0].X << "," << c.first[0].Y;
    }
    // Other texts at one place are other readings.
    ResultLog two = {Result(text, R::EAN13, Box(56, 129, 4, 337)),
                     Result(u"356007016951", R::EAN13, Box(98, 130, 4, 336))};
    LinearMergePasses::RemoveDuplicates(two);
    EXPECT_EQ(two.size(), 2u);
}

}  // namespace
}  // namespace zelkar::recognition::testing
