// EMF+ pictures of barcodes: an EMF+ only Code 128 with its caption drawn by
// DrawString, an EMF+ dual QR Code whose lower rows are drawn in a GetDC
// section, and LibreOffice's dual files. Each is played and read back by
// zxing-cpp. The first two are built here from zint's module rows; with
// ZELKAR_WRITE_FIXTURES naming a folder they are written there (the copies in
// tests/data/metafile, which the C host scans, were made so).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>

#include "emf_plus_builders.hpp"
#include "graphics/metafile/emf_plus_drivers.hpp"
#include "metafile_fixture_play.hpp"
#include "support/command_output.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using testing::Bytes;
using testing::EmfPlusRecord;
using testing::Fields;
using testing::ObjectRecord;

// A reference device of 96 dots per inch with bounds (0, 0, width, height).
testing::EmfSpec Device96(int32_t width, int32_t height) {
    testing::EmfSpec s;
    s.pixelsX = s.pixelsY = 960;
    s.millimetresX = s.millimetresY = 254;
    s.micrometresX = s.micrometresY = 254000;
    s.frameRight = static_cast<int32_t>(std::lround((width - 1) * 2540.0 / 96));
    s.frameBottom = static_cast<int32_t>(std::lround((height - 1) * 2540.0 / 96));
    return s;
}

// The dark runs of a module row as rectangles of the module size at (x, y).
std::vector<RectangleF> Runs(const std::string& row, float x, float y, float module, float height) {
    std::vector<RectangleF> out;
    for (size_t i = 0; i < row.size();) {
        if (row[i] != '1') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < row.size() && row[j] == '1') ++j;
        out.push_back(RectangleF{x + module * static_cast<float>(i), y, module * static_cast<float>(j - i), height});
        i = j;
    }
    return out;
}

// Object data split over three Object records.
std::vector<Bytes> InThreeParts(uint8_t id, int32_t type, const Bytes& data) {
    const size_t third = data.size() / 3;
    std::vector<Bytes> records;
    for (size_t part = 0; part < 3; ++part) {
        const size_t from = part * third, to = part == 2 ? data.size() : from + third;
        Fields f;
        f.U32(static_cast<uint32_t>(data.size())).Raw(Bytes(data.begin() + static_cast<std::ptrdiff_t>(from),
                                                             data.begin() + static_cast<std::ptrdiff_t>(to)));
        records.push_back(EmfPlusRecord(0x4008, static_cast<uint16_t>(id | (type << 8) | 0x8000), f));
    }
    return records;
}

// Code 128 in millimetres, its caption under it, after a Clear that drops a red box.
Bytes Code128EmfPlusOnly() {
    const std::vector<std::string> rows = zelkar::testing::ZintRows(20, "ZELKAR-128");
    if (rows.empty()) return {};
    constexpr float kModule = 3, kQuiet = 10 * kModule, kBars = 90;
    const auto width = static_cast<int32_t>(rows[0].size() * kModule + 2 * kQuiet);
    constexpr int32_t height = 140;
    constexpr float mm = 25.4f / 96;  // millimetres a pixel
    std::vector<RectangleF> bars = Runs(rows[0], kQuiet, 5, kModule, kBars);
    for (RectangleF& r : bars) r = RectangleF{r.X * mm, r.Y * mm, r.Width * mm, r.Height * mm};

    testing::FormatSpec centred;
    centred.alignment = 1;
    std::vector<Bytes> records{testing::FillRects(0xFFFF0000, {RectangleF{0, 0, 20, 20}}),
                               EmfPlusRecord(0x4030, 6, Fields().F32(1))};
    for (Bytes& part : InThreeParts(1, 6, testing::FontData(14, 3, 0, u"DejaVu Sans").Data())) records.push_back(part);
    records.push_back(ObjectRecord(2, 7, testing::StringFormatData(centred)));
    records.push_back(EmfPlusRecord(0x4009, 0, Fields().U32(0xFFFFFFFF)));
    records.push_back(testing::FillRects(0xFF000000, bars));
    records.push_back(testing::DrawString(1, 2, 0xFF000000, RectangleF{0, 100 * mm, width * mm, 35 * mm}, u"ZELKAR-128"));
    testing::EmfPlusFileBuilder file(false, Device96(width, height));
    file.Comment(records);
    return file.Finish();
}

// GDI rectangles of the runs with the stock black brush and no pen.
void GdiRuns(testing::EmfPlusFileBuilder& file, const std::vector<RectangleF>& runs) {
    file.Emf(37, Fields().U32(0x80000004));  // BLACK_BRUSH
    file.Emf(37, Fields().U32(0x80000008));  // NULL_PEN
    for (const RectangleF& r : runs) {
        file.Emf(43, Fields().RectL(static_cast<int32_t>(r.X), static_cast<int32_t>(r.Y),
                                    static_cast<int32_t>(r.X + r.Width), static_cast<int32_t>(r.Y + r.Height)));
    }
}

// QR Code whose upper rows are EMF+ FillRects (and EMF records for EMF
// players) and whose lower rows are EMF records of a GetDC section.
Bytes QrEmfPlusDual() {
    const std::vector<std::string> rows = zelkar::testing::ZintRows(58, "Zelkar EMF+ QR");
    if (rows.empty()) return {};
    constexpr float kModule = 8, kQuiet = 4 * kModule;
    const auto side = static_cast<int32_t>(rows.size() * kModule + 2 * kQuiet);
    const int32_t height = side + 40;
    std::vector<RectangleF> upper, lower;
    for (size_t y = 0; y < rows.size(); ++y) {
        const std::string row = rows[y].substr(0, rows.size());
        auto& part = y < rows.size() / 2 ? upper : lower;
        for (const RectangleF& r : Runs(row, kQuiet, kQuiet + kModule * static_cast<float>(y), kModule, kModule)) {
            part.push_back(r);
        }
    }
    testing::EmfPlusFileBuilder file(true, Device96(side, height));
    file.Comment({EmfPlusRecord(0x4009, 0, Fields().U32(0xFFFFFFFF)), testing::FillRects(0xFF000000, upper)});
    GdiRuns(file, upper);
    file.Comment({EmfPlusRecord(0x4004, 0)});
    GdiRuns(file, lower);
    file.Comment({ObjectRecord(1, 6, testing::FontData(16, 2, 0, u"DejaVu Sans")),
                  testing::DrawString(1, 0, 0xFF000000, RectangleF{0, static_cast<float>(side), static_cast<float>(side), 40},
                                      u"Zelkar EMF+ QR")});
    return file.Finish();
}

void WriteIfAsked(const std::string& name, const Bytes& bytes) {
    const char* folder = std::getenv("ZELKAR_WRITE_FIXTURES");
    if (folder == nullptr) return;
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(EmfPlusFixtures, BuiltPicturesDecodeToTheirText) {
    const Bytes code128 = Code128EmfPlusOnly();
    const Bytes qr = QrEmfPlusDual();
    ASSERT_FALSE(code128.empty());
    ASSERT_FALSE(qr.empty());
    WriteIfAsked("emfplus-only-code128.emf", code128);
    WriteIfAsked("emfplus-dual-qr.emf", qr);

    const testing::Case cases[] = {{"emfplus-only-code128.emf", "Code128", "ZELKAR-128"},
                                   {"emfplus-dual-qr.emf", "QRCode", "Zelkar EMF+ QR"}};
    ExpectDecodes(testing::Play(code128), cases[0], " (built)");
    ExpectDecodes(testing::Play(qr), cases[1], " (built)");
    // The copies kept for the C host.
    for (const testing::Case& c : cases) ExpectDecodes(testing::Play(testing::Fixture(c.file)), c, " (kept)");

    // The dual file: Clear's white background, the EMF+ group, the spliced
    // GetDC section, the caption.
    auto context = std::make_shared<ConversionContext>(testing::InstalledFonts(), nullptr);
    auto group = EmfPlusDualDriver(context, std::make_shared<MetafileDocument>(testing::StreamOf(qr))).Execute(true, false);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(context->Failed());
    ASSERT_EQ(group->Children().size(), 4u);
    EXPECT_NE(dynamic_cast<PathItem*>(group->Children()[0].get()), nullptr);
    const auto& upper = dynamic_cast<GroupItem&>(*group->Children()[1]);
    const auto& lower = dynamic_cast<GroupItem&>(*group->Children()[2]);
    EXPECT_EQ(testing::LeavesOf<PathItem>(upper).size(), 1u);  // one FillRects
    EXPECT_GT(testing::LeavesOf<PathItem>(lower).size(), 10u);  // one EMR_RECTANGLE a run
    EXPECT_FALSE(testing::LeavesOf<TextItem>(dynamic_cast<GroupItem&>(*group->Children()[3])).empty());
    // Its EMF records alone draw the whole symbol too.
    MetafilePlaybackOptions emfOnly;
    emfOnly.renderMode = 1;
    emfOnly.reserved = 2;
    auto emf = MetafileConverter::Create(std::make_shared<MetafileDocument>(testing::StreamOf(qr)), context)
                   ->ConvertToSize(emfOnly, 2 * 264, 2 * 304);
    ASSERT_NE(emf, nullptr);
    EXPECT_TRUE(testing::LeavesOf<TextItem>(*emf).empty());
}

TEST(EmfPlusFixtures, MutatedPicturesEndInAResultOrAFailure) {
    std::mt19937 rng(42);
    for (const char* name : {"emfplus-only-code128.emf", "emfplus-dual-qr.emf"}) {
        const Bytes sample = testing::Fixture(name);
        for (int i = 0; i < 150; ++i) {
            Bytes bytes = testing::Flipped(sample, rng);
            if (i % 5 == 0) bytes.resize(rng() % bytes.size());
            try {
                auto document = std::make_shared<MetafileDocument>(testing::StreamOf(bytes));
                MetafilePlaybackOptions options;
                options.renderMode = 1;
                auto context = std::make_shared<ConversionContext>(testing::InstalledFonts(), nullptr);
                auto group = MetafileConverter::Create(document, context)->ConvertToSize(options, 64, 64);
                if (group) testing::Picture(*group, 64, 64);
            } catch (const Error&) {
            }
        }
    }
}

TEST(EmfPlusFixtures, LibreOfficeDualFilesPlayTheirGetDcSection) {
    for (const char* name : {"libreoffice-code128.emf", "libreoffice-qr.emf"}) {
        auto context = std::make_shared<ConversionContext>(testing::InstalledFonts(), nullptr);
        auto document = std::make_shared<MetafileDocument>(testing::StreamOf(testing::Fixture(name)));
        ASSERT_EQ(document->Kind(), MetafileKind::kEmfPlusDual) << name;
        auto group = EmfPlusDualDriver(context, document).Execute(true, false);
        ASSERT_NE(group, nullptr) << name;
        EXPECT_FALSE(context->Failed()) << name;
        // Everything is drawn in the one GetDC section, spliced as one group.
        ASSERT_EQ(group->Children().size(), 1u) << name;
        EXPECT_FALSE(testing::LeavesOf<PathItem>(*group).empty()) << name;
    }
}

}  // namespace
}  // namespace zelkar::graphics::metafile
