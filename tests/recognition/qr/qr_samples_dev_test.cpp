// Development check over the sample folders (skipped without them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "graphics/image.hpp"
#include "recognition/qr/qr_reader.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

namespace fs = std::filesystem;

// Runs the reader and its single stages on picture files and prints what they yield; a wrong
// reading does not fail a test, so the output has to be read. RunFolder goes through a folder and
// compares each picture's symbols with the text file beside it. The tests further down take one
// picture from an environment variable, mostly QR_TRACE, and are skipped without it. Those for QR
// Code follow one order of calls: finder patterns, triples, refined triples, fourth corner, format
// and version, then sampling, since each stage works on the result of the one before.
void RunFolder(const std::string& folder, bool qr, bool micro) {
    const fs::path dir = fs::path("/work/shared/samples") / folder;
    // GTEST_SKIP returns from this function only; the tests that call it do nothing afterwards, so
    // the skip holds for the whole test.
    if (!fs::exists(dir)) GTEST_SKIP();
    int pass = 0, total = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // The comparison minds case, so a file ending in .PNG is passed over and not counted in
        // the total.
        const auto ext = entry.path().extension();
        if (ext != ".png" && ext != ".jpg") continue;
        ++total;
        std::string expected;
        fs::path txt = entry.path();
        txt.replace_extension(".txt");
        if (fs::exists(txt)) {
            std::ifstream in(txt);
            std::stringstream ss;
            ss << in.rdbuf();
            // The file is taken whole, so a line break at its end would have to be in the symbol
            // as well.
            expected = ss.str();
        }
        const auto picture = graphics::ImageBase::FromFile(entry.path().string());
        const GrayImage gray = GrayImage::FromImage(picture.get());
        const auto symbols = QrReader::Read(gray, qr, micro, false, false, false);
        // Set only inside the loop over symbols: a picture that yields none is printed as MISS,
        // whether it has a text file or not.
        bool ok = false;
        std::string got;
        for (const auto& s : symbols) {
            // The raw bytes are compared too, so a symbol counts when its bytes equal the file
            // even if they were decoded to other characters.
            const std::string text(s.Bytes.begin(), s.Bytes.end());
            got += "[" + Utf16ToUtf8(s.Text) + "]";
            if (Utf16ToUtf8(s.Text) == expected || text == expected) ok = true;
        }
        if (ok) ++pass;
        std::printf("%s %s: %zu symbols %s\n", ok ? "PASS" : "MISS", entry.path().filename().c_str(), symbols.size(),
                    got.c_str());
    }
    std::printf("%s: %d / %d\n", folder.c_str(), pass, total);
}

TEST(QrSamplesDev, QrCode) { RunFolder("qrcode-1", true, false); }
TEST(QrSamplesDev, MicroQr) { RunFolder("microqrcode-1", false, true); }
TEST(QrSamplesDev, Multi) { RunFolder("multi-1", true, true); }
TEST(QrSamplesDev, FalsePositives) { RunFolder("falsepositives-1", true, true); }

}  // namespace
}  // namespace zelkar::recognition

#include "recognition/qr/qr_corner_estimator.hpp"
#include "recognition/qr/qr_decoder.hpp"
#include "recognition/qr/qr_finder_grouper.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"
#include "recognition/qr/qr_format_reader.hpp"

namespace zelkar::recognition {
namespace {

// Follows one picture from finder patterns to codewords and prints each stage, so that the stage
// at which a symbol is lost can be seen.
TEST(QrSamplesDev, Trace) {
    const char* path = std::getenv("QR_TRACE");
    if (!path) GTEST_SKIP();
    const auto picture = graphics::ImageBase::FromFile(path);
    const GrayImage gray = GrayImage::FromImage(picture.get());
    const auto patterns = QrFinderPatternFinder::FindFinderPatterns(gray);
    std::printf("%zu patterns\n", patterns.size());
    for (const auto& p : patterns)
        std::printf("  centre %.1f %.1f cuts %.1f %.1f coverage %.2f\n", p->CentreX, p->CentreY, p->Primary().Width,
                    p->Secondary().Width, p->Coverage);
    auto triples = QrFinderGrouper::GroupIntoTriples(patterns, gray);
    QrFinderGrouper::RefineTriples(triples, gray);
    std::printf("%zu triples\n", triples.size());
    for (const auto& t : triples) {
        {
            // The first argument is the pattern whose point is wanted, the other two give the
            // directions. The runs below are listed from a to b and from a to c, along the two
            // sides that meet at the top left finder.
            const PointF a = QrFinderGrouper::InnerCornerPoint(*t.TopLeft, *t.TopRight, *t.BottomLeft);
            const PointF b = QrFinderGrouper::InnerCornerPoint(*t.TopRight, *t.TopLeft, *t.BottomLeft);
            const PointF c = QrFinderGrouper::InnerCornerPoint(*t.BottomLeft, *t.TopLeft, *t.TopRight);
            const auto dim = QrFinderGeometry::EstimateDimension(*t.TopLeft, *t.TopRight, *t.BottomLeft);
            std::printf("  dimension %.2f modules %.2f %.2f\n", dim.Dimension, dim.ModuleToSecond, dim.ModuleToThird);
            for (auto [p, q] : {std::pair{a, b}, std::pair{a, c}}) {
                for (const auto& runs : QrFinderGeometry::RunListsAlong(gray, p, q, 3)) {
                    std::printf("  runs %zu:", runs.size());
                    for (auto& r : runs) std::printf(" %d", r->Length);
                    std::printf("\n");
                }
            }
        }
        std::printf("  score %d square %d align %d TL %.1f,%.1f TR %.1f,%.1f BR %.1f,%.1f BL %.1f,%.1f\n", t.Score,
                    t.IsSquare, t.HasAlignment, t.TopLeftCorner.X, t.TopLeftCorner.Y, t.TopRightCorner.X,
                    t.TopRightCorner.Y, t.BottomRightCorner.X, t.BottomRightCorner.Y, t.BottomLeftCorner.X,
                    t.BottomLeftCorner.Y);
        // The estimate goes into a copy, because the loop below tries the corners as grouped and
        // the estimated ones side by side.
        QrFinderTriple c = t.CopyFrom();
        QrCornerEstimator::EstimateFourthCorner(c, gray);
        std::printf("  estimated TL %.1f,%.1f TR %.1f,%.1f BR %.1f,%.1f BL %.1f,%.1f\n", c.TopLeftCorner.X,
                    c.TopLeftCorner.Y, c.TopRightCorner.X, c.TopRightCorner.Y, c.BottomRightCorner.X,
                    c.BottomRightCorner.Y, c.BottomLeftCorner.X, c.BottomLeftCorner.Y);
        // `t` is const and `c` is not, so the cast is needed to give both pointers the one type
        // that an initializer list requires.
        for (const QrFinderTriple* x : {&t, static_cast<const QrFinderTriple*>(&c)}) {
            const auto f = QrFormatReader::ReadFormatAndVersion(*x, gray);
            if (!f) {
                std::printf("  no format\n");
                continue;
            }
            std::printf("  format level %d mask %d version %d\n", f->Level, f->Mask, f->Version);
            // Repeats the sampling with the version from QR_FORCE_V but the level and mask as
            // read. If this gives codewords where the plain try does not, the version was misread.
            if (const char* v = std::getenv("QR_FORCE_V")) {
                QrFormatInfo g = *f;
                g.Version = std::atoi(v);
                const auto a2 = QrDecoder::ReadCodewords(QrDecoder::SampleSymbol(*x, g, gray, false), g.Version, g.Level, 2);
                const auto b2 = QrDecoder::ReadCodewords(QrDecoder::SampleSymbolWarped(*x, g, gray), g.Version, g.Level, 2);
                const auto d2 = QrDecoder::ReadCodewords(QrDecoder::SampleSymbolAlternative(*x, g, gray), g.Version, g.Level, 2);
                std::printf("  forced: timing %d warped %d alternative %d\n", a2.has_value(), b2.has_value(), d2.has_value());
            }
            // Three ways to sample the same corners, tried independently of each other; 1 means
            // that codewords came out, 0 that they did not.
            const auto a = QrDecoder::ReadCodewords(QrDecoder::SampleSymbol(*x, *f, gray, false), f->Version, f->Level, 2);
            const auto b = QrDecoder::ReadCodewords(QrDecoder::SampleSymbolWarped(*x, *f, gray), f->Version, f->Level, 2);
            const auto d = QrDecoder::ReadCodewords(QrDecoder::SampleSymbolAlternative(*x, *f, gray), f->Version, f->Level, 2);
            std::printf("  timing %d warped %d alternative %d\n", a.has_value(), b.has_value(), d.has_value());
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition

#include "recognition/qr/qr_grid_sampler.hpp"
#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "support/pattern_raster.hpp"

namespace zelkar::recognition {
namespace {

// Writes the straightened picture and the module grid of each triple with a readable format to
// fixed files under /tmp. A later triple overwrites an earlier one, so the files show the last.
TEST(QrSamplesDev, Warp) {
    const char* path = std::getenv("QR_TRACE");
    if (!path) GTEST_SKIP();
    const auto picture = graphics::ImageBase::FromFile(path);
    const GrayImage gray = GrayImage::FromImage(picture.get());
    auto triples = QrFinderGrouper::GroupIntoTriples(QrFinderPatternFinder::FindFinderPatterns(gray), gray);
    QrFinderGrouper::RefineTriples(triples, gray);
    for (auto& t : triples) {
        QrCornerEstimator::EstimateFourthCorner(t, gray);
        const auto f = QrFormatReader::ReadFormatAndVersion(t, gray);
        if (!f) continue;
        // Side of a QR Code in modules: version 1 has 21, version 7 has 45, version 40 has 177.
        const int32_t d = 17 + 4 * f->Version;
        // The corners go in clockwise from the top left, and each module becomes 5 pixels wide and
        // high.
        const GrayImage w = QrGridSampler::WarpRegion({t.TopLeftCorner, t.TopRightCorner, t.BottomRightCorner, t.BottomLeftCorner}, gray, d, d, 5, true);
        testing::GrayPicture p{w.Width, w.Height, w.Pixels};
        testing::WritePgm(p, "/tmp/qr_warp.pgm");
        // QR_VOTE picks the grid voted from the binarised warp in place of the one from
        // SampleQrData, so the two can be compared by running twice.
        const GrayImage g = std::getenv("QR_VOTE") ? QrGridSampler::VoteModules(Binarizer::BinarizeAdaptive(w, 15, 0.05f), d, d, 5, 1) : QrGridSampler::SampleQrData({t.TopLeftCorner, t.TopRightCorner, t.BottomRightCorner, t.BottomLeftCorner}, gray, d, d, 5, true);
        testing::GrayPicture q{g.Width, g.Height, {}};
        // In a sampled grid non-zero means a dark module, in a grey picture 0 is black, so the
        // values are turned round for viewing.
        for (uint8_t v : g.Pixels) q.pixels.push_back(v ? 0 : 255);
        testing::WritePgm(q, "/tmp/qr_grid.pgm");
        FILE* out = std::fopen("/tmp/qr_grid.txt", "w");
        for (int32_t y = 0; y < d; ++y) {
            for (int32_t x = 0; x < d; ++x) std::fputc(g.Pixels[x + y * d] ? '1' : '0', out);
            std::fputc('\n', out);
        }
        std::fclose(out);
        {
            const GrayImage bin = Binarizer::BinarizeAdaptive(w, 40, 0.05f);
            // The timing pattern lies in row and column 6. At 5 pixels a module that is pixels 30
            // to 34, and the band from 27 to 36 takes in a small margin on both sides.
            GrayImage rowBand = QrGridSampler::RefineTimingBand(ImageOps::Crop(bin, {0, 27, bin.Width, 10}), 5, 4, 7, 3);
            // The column band is turned by a quarter so that it lies flat too and the same
            // functions serve for both bands.
            GrayImage colBand = QrGridSampler::RefineTimingBand(ImageOps::Rotate90(ImageOps::Crop(bin, {27, 0, 10, bin.Height})), 5, 4, 7, 3);
            const auto rp = ImageOps::RowDifferenceProfile(bin);
            const auto cp = ImageOps::ColumnDifferenceProfile(bin);
            for (auto* band : {&rowBand, &colBand}) {
                auto runs = QrGridSampler::TimingRuns(*band, 3);
                std::printf("band h %d runs:", band->Height);
                for (auto& r : runs) std::printf(" %d@%d", r->Length, r->Start);
                // Runs of the row band follow x and so are set against the column profile, runs of
                // the turned column band against the row profile.
                auto norm = QrGridSampler::NormaliseRuns(runs, band == &rowBand ? cp : rp, 5);
                std::printf("\n norm %zu:", norm.size());
                for (auto& r : norm) std::printf(" %d@%d", r->Length, r->Start);
                std::printf("\n");
            }
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition

namespace zelkar::recognition {
namespace {

// Gives the codeword blocks of the first triple in a picture. `which` chooses the sampling: 0
// SampleSymbol, 1 SampleSymbolWarped, anything else SampleSymbolAlternative. With `correct` the
// blocks are repaired, which makes them usable as the truth for another picture.
std::vector<QrDataBlock> BlocksOf(const char* path, int which, bool correct) {
    const auto picture = graphics::ImageBase::FromFile(path);
    const GrayImage gray = GrayImage::FromImage(picture.get());
    auto triples = QrFinderGrouper::GroupIntoTriples(QrFinderPatternFinder::FindFinderPatterns(gray), gray);
    QrFinderGrouper::RefineTriples(triples, gray);
    // at(0) throws when the picture gave no triple, which ends the test with an error and not with
    // empty blocks.
    QrFinderTriple t = triples.at(0).CopyFrom();
    QrCornerEstimator::EstimateFourthCorner(t, gray);
    const auto f = QrFormatReader::ReadFormatAndVersion(t, gray);
    const QrDataBits bits = which == 0 ? QrDecoder::SampleSymbol(t, *f, gray, false)
                          : which == 1 ? QrDecoder::SampleSymbolWarped(t, *f, gray)
                                       : QrDecoder::SampleSymbolAlternative(t, *f, gray);
    auto blocks = QrDecoder::SplitIntoBlocks(bits.Bytes, f->Version, f->Level);
    if (correct)
        for (auto& b : blocks) {
            // The second argument is the number of error correction codewords: a block of 26 with
            // 16 data codewords has 10.
            auto c = QrDecoder::CorrectBlock(b.Codewords, static_cast<int32_t>(b.Codewords.size()) - b.DataCount, 2);
            // A block that cannot be corrected keeps its codewords as sampled.
            if (c) b.Codewords = *c;
        }
    return blocks;
}

// Counts the wrong codewords in each block for the three samplings of QR_TRACE, against the
// corrected blocks of QR_REF. The blocks are compared by index, so both pictures must show the
// same symbol.
TEST(QrSamplesDev, BlockErrors) {
    const char* ref = std::getenv("QR_REF");
    const char* path = std::getenv("QR_TRACE");
    if (!ref || !path) GTEST_SKIP();
    const auto truth = BlocksOf(ref, 0, true);
    for (int which = 0; which < 3; ++which) {
        const auto got = BlocksOf(path, which, false);
        std::printf("sampling %d:", which);
        for (size_t i = 0; i < got.size(); ++i) {
            int n = 0;
            for (size_t k = 0; k < got[i].Codewords.size(); ++k) n += got[i].Codewords[k] != truth[i].Codewords[k];
            // Reed-Solomon corrects errors up to half the number of correction codewords, so with
            // 10 of them the limit printed is 5, and a first number above it means a block that is
            // lost.
            std::printf(" %d/%zu", n, (got[i].Codewords.size() - got[i].DataCount) / 2);
        }
        std::printf("\n");
    }
}

}  // namespace
}  // namespace zelkar::recognition

#include "generation/matrix/qr_symbol_builder.hpp"
#include "recognition/qr/qr_centre_geometry.hpp"

namespace zelkar::recognition {
namespace {

// Takes the same steps as BlocksOf but stops at the module grid, before any codewords are read, so
// that single wrong modules can be found.
GrayImage SampledGrid(const char* path, int which) {
    const auto picture = graphics::ImageBase::FromFile(path);
    const GrayImage gray = GrayImage::FromImage(picture.get());
    auto triples = QrFinderGrouper::GroupIntoTriples(QrFinderPatternFinder::FindFinderPatterns(gray), gray);
    QrFinderGrouper::RefineTriples(triples, gray);
    QrFinderTriple t = triples.at(0).CopyFrom();
    QrCornerEstimator::EstimateFourthCorner(t, gray);
    const auto f = QrFormatReader::ReadFormatAndVersion(t, gray);
    const int32_t d = 17 + 4 * f->Version;
    // With QR_REALIGN set the corners are replaced by those that Realign works out, before `q` is
    // formed, so the sampling below uses them.
    if (std::getenv("QR_REALIGN")) {
        std::printf("alignment %d\n", QrCentreGeometry::FindAlignment(t, gray, d).has_value());
        t = *QrCentreGeometry::Realign(t, gray, d);
    }
    const QuadrilateralF q{t.TopLeftCorner, t.TopRightCorner, t.BottomRightCorner, t.BottomLeftCorner};
    // The numbers choose grid samplers here: 0 the SampleQrData grid, 1 the vote over a binarised
    // warp, 2 SampleModules straight from the grey picture.
    if (which == 0) return QrGridSampler::SampleQrData(q, gray, d, d, 5, true);
    if (which == 1)
        return QrGridSampler::VoteModules(
            Binarizer::BinarizeAdaptive(QrGridSampler::WarpRegion(q, gray, d, d, 5, true), 15, 0.05f), d, d, 5, 1);
    return QrGridSampler::SampleModules(q, gray, d, d);
}

// Rebuilds the true module grid from the corrected codewords of QR_REF and counts for each sampler
// the modules of QR_TRACE that differ from it.
TEST(QrSamplesDev, GridErrors) {
    const char* ref = std::getenv("QR_REF");
    const char* path = std::getenv("QR_TRACE");
    if (!ref || !path) GTEST_SKIP();
    // The true grid: the reference's corrected blocks placed again.
    auto blocks = BlocksOf(ref, 2, true);
    std::vector<uint8_t> stream;
    // Blocks of one symbol can differ by a data codeword, so the interleaving has to run to the
    // longest one.
    size_t longest = 0;
    for (auto& b : blocks) longest = std::max(longest, static_cast<size_t>(b.DataCount));
    // Puts the data codewords back in the order of the symbol, one from each block in turn. With
    // blocks of 15, 15, 16 and 16, the last round takes from the two longer blocks only.
    for (size_t m = 0; m < longest; ++m)
        for (auto& b : blocks)
            if (m < static_cast<size_t>(b.DataCount)) stream.push_back(b.Codewords[m]);
    // Blocks of one symbol have equally many correction codewords, so the first block's number
    // serves for all.
    const size_t ec = blocks[0].Codewords.size() - blocks[0].DataCount;
    for (size_t m = 0; m < ec; ++m)
        for (auto& b : blocks) stream.push_back(b.Codewords[b.DataCount + m]);
    std::u16string bits;
    // Highest bit first, as the symbol is filled: 0x41 becomes 01000001.
    for (uint8_t v : stream)
        for (int i = 7; i >= 0; --i) bits.push_back((v >> i) & 1 ? u'1' : u'0');
    // The version and mask come from QR_V and QR_M and the level is fixed at 1; the three must fit
    // the reference symbol, or the codewords land on other modules and the counts mean nothing.
    const int32_t version = std::atoi(std::getenv("QR_V")), level = 1, mask = std::atoi(std::getenv("QR_M")), d = 17 + 4 * version;
    auto modules = generation::QrSymbolBuilder::NewMatrix(d);
    auto assigned = generation::QrSymbolBuilder::NewMatrix(d);
    generation::QrSymbolBuilder::BuildMatrix(bits, level, version, mask, modules, assigned);
    for (int which = 0; which < 3; ++which) {
        const GrayImage g = SampledGrid(path, which);
        int n = 0;
        std::string map;
        for (int32_t y = 0; y < d; ++y) {
            for (int32_t x = 0; x < d; ++x) {
                // Both sides are brought to true for dark; the matrix is indexed by row first,
                // then by column.
                const bool bad = (g.Pixels[x + y * d] != 0) != modules[y].Get(x);
                n += bad;
                map.push_back(bad ? 'X' : '.');
            }
            map.push_back('\n');
        }
        // The map has an X for each wrong module, which shows whether the errors gather in one
        // corner or are spread out.
        std::printf("sampling %d: %d wrong modules\n%s", which, n, std::getenv("QR_MAP") ? map.c_str() : "");
    }
}

}  // namespace
}  // namespace zelkar::recognition

namespace zelkar::recognition {
namespace {
// Predicts where the alignment pattern near the bottom right should be from the three finder
// centres alone, then shows the picture there and the ring candidates found.
TEST(QrSamplesDev, Alignment) {
    const char* path = std::getenv("QR_TRACE");
    if (!path) GTEST_SKIP();
    const auto picture = graphics::ImageBase::FromFile(path);
    const GrayImage gray = GrayImage::FromImage(picture.get());
    auto triples = QrFinderGrouper::GroupIntoTriples(QrFinderPatternFinder::FindFinderPatterns(gray), gray);
    QrFinderGrouper::RefineTriples(triples, gray);
    const QrFinderTriple& t = triples.at(0);
    const int32_t d = std::atoi(std::getenv("QR_D"));
    const PointF c0 = t.TopLeft->Centre(), c1 = t.TopRight->Centre(), c2 = t.BottomLeft->Centre();
    // Finder centres lie 3.5 modules inside the symbol, so they are d - 7 apart. The alignment
    // centre is 6.5 modules from the far sides and so d - 10 from the top left finder: with d = 25
    // these are 18 and 15.
    const float span = d - 7.0f, k = d - 10.0f;
    // Steps of one module along the top and the left side. They carry turn and shear but not
    // perspective, so the true centre may lie off the prediction.
    const PointF ux{(c1.X - c0.X) / span, (c1.Y - c0.Y) / span}, uy{(c2.X - c0.X) / span, (c2.Y - c0.Y) / span};
    const PointF p{c0.X + (ux.X + uy.X) * k, c0.Y + (ux.Y + uy.Y) * k};
    const double m = (std::hypot(ux.X, ux.Y) + std::hypot(uy.X, uy.Y)) / 2;
    std::printf("predicted %.1f %.1f module %.2f\n", p.X, p.Y, m);
    // Six modules to each side and a pixel more: a module of 4 pixels gives 25, so a box of 51
    // pixels before clipping.
    const int32_t reach = (int)(6 * m + 1);
    // Clipping can move the box's corner, which is why the search below is given box.X and box.Y
    // and not the predicted corner.
    const Rectangle box = ImageOps::ClipToImage(gray, {(int)p.X - reach, (int)p.Y - reach, 2 * reach + 1, 2 * reach + 1});
    const GrayImage bin = Binarizer::BinarizeAdaptive(ImageOps::Crop(gray, box), (int)(2 * m + 0.5), 0.05f);
    for (int y = 0; y < bin.Height; ++y) {
        // Here non-zero is light: a binarised picture has the opposite sense to the sampled module
        // grids.
        for (int x = 0; x < bin.Width; ++x) std::putchar(bin.Pixels[x + y * bin.Width] ? '.' : '#');
        std::putchar('\n');
    }
    for (const auto& c : QrFinderGeometry::FindAlignmentRings({box.X, box.Y}, bin, m, m))
        std::printf("candidate %.1f %.1f\n", c.CentreX, c.CentreY);
}
}  // namespace
}  // namespace zelkar::recognition

#include "qr_test_support.hpp"
#include "recognition/qr/micro_qr_decoder.hpp"
#include "recognition/qr/micro_qr_locator.hpp"

namespace zelkar::recognition {
namespace {
// The counterpart of Trace for Micro QR, which has one finder: prints for each corner of each
// pattern what speaks for it as the symbol's corner, then what Locate makes of the pattern and
// whether codewords come out.
TEST(QrSamplesDev, MicroTrace) {
    const char* path = std::getenv("QR_TRACE");
    if (!path) GTEST_SKIP();
    const auto picture = graphics::ImageBase::FromFile(path);
    const GrayImage gray = GrayImage::FromImage(picture.get());
    const auto patterns = QrFinderPatternFinder::FindFinderPatterns(gray);
    std::printf("%zu patterns\n", patterns.size());
    for (const auto& p0 : patterns) {
        // The calls below work on a copy, so the list of found patterns is left as it was.
        auto p = p0->CopyFrom();
        std::printf("  centre %.1f %.1f cuts %.1f %.1f coverage %.2f square %d\n", p->CentreX, p->CentreY,
                    p->Primary().Width, p->Secondary().Width, p->Coverage, MicroQrLocator::IsSquareFinder(*p));
        const auto pts = MicroQrLocator::FinderCornerPoints(*p, 3);
        for (const auto& c : pts) {
            const auto o = MicroQrLocator::OrderCorners(pts, c);
            // Micro QR has timing patterns along the two sides that meet at the finder's outer
            // corner, so modules are counted along both sides from the corner being tried.
            const int32_t nA = MicroQrLocator::CountTimingModules(*p, gray, o.Near, o.SideA);
            const int32_t nB = MicroQrLocator::CountTimingModules(*p, gray, o.Near, o.SideB);
            std::printf("    corner %.1f %.1f counts %d %d", c.X, c.Y, nA, nB);
            if (std::getenv("QR_RUNS")) for (PointF side : {o.SideA, o.SideB}) {
                const LineEquation line = QrFinderGeometry::LineBetween(o.Near, side);
                const auto pair = QrFinderGeometry::AxisPairFor(*p, line);
                // A finder pattern is 7 modules wide, so a cut of 28 pixels means a module of 4.
                const double m = pair.Along.Width / 7.0;
                // The largest Micro QR symbol has 17 modules, 10 of them past the finder, so 13
                // modules reach beyond its end into the quiet zone.
                const PointF e = QrFinderGeometry::PointAlongLine(line, false, 13 * m, side.X, side.Y, o.Near.X, o.Near.Y);
                for (const auto& runs : QrFinderGeometry::RunListsAlong(gray, side, e, pair.Across.Width / 7.0)) {
                    std::printf("\n      m %.1f runs:", m);
                    for (auto& r : runs) std::printf(" %c%d", r->Colour ? 'L' : 'D', r->Length);
                }
            }
            if (auto g = MicroQrLocator::BuildGeometry(p, pts, c, gray)) {
                const int32_t thr = MicroQrLocator::SymbolThreshold(*g, gray);
                const double s1 = MicroQrLocator::QuietZoneLightness(*g, g->FinderCorner, g->SideAEnd, g->SideBEnd, g->FarCorner, gray, thr);
                // The same measure with the two sides exchanged, so that the light margin is
                // judged along both.
                const double s2 = MicroQrLocator::QuietZoneLightness(*g, g->FinderCorner, g->SideBEnd, g->SideAEnd, g->FarCorner, gray, thr);
                std::printf(" version %d quiet %.2f %.2f", g->Version, s1, s2);
            }
            std::printf("\n");
        }
        // Comes after the corner by corner listing, so the choice made here can be held against
        // the counts printed above.
        auto g = MicroQrLocator::Locate(p, gray);
        if (!g) continue;
        std::printf("  geometry version %d TL %.1f,%.1f TR %.1f,%.1f BR %.1f,%.1f BL %.1f,%.1f\n", g->Version,
                    g->FinderCorner.X, g->FinderCorner.Y, g->SideAEnd.X, g->SideAEnd.Y, g->FarCorner.X, g->FarCorner.Y,
                    g->SideBEnd.X, g->SideBEnd.Y);
        // Printed before the format is decoded, so the bits are there to look at when ReadFormat
        // gives nothing.
        const auto bits = MicroQrDecoder::SampleFormatBits(*g, gray);
        std::printf("  format bits ");
        for (auto b : bits) std::printf("%d", b);
        const auto f = MicroQrDecoder::ReadFormat(*g, gray);
        if (!f) {
            std::printf(" no format\n");
            continue;
        }
        std::printf(" version %d level %d mask %d\n", f->Version, f->Level, f->Mask);
        const auto a = MicroQrDecoder::ExtractCodewords(MicroQrDecoder::SampleGridBySize(*g, *f, gray), f->Version, f->Level, 2);
        const auto b = MicroQrDecoder::ExtractCodewords(MicroQrDecoder::SampleGrid(*g, *f, gray), f->Version, f->Level, 2);
        std::printf("  by size %d grid %d\n", a.has_value(), b.has_value());
        // Realigning needs the version and so can only follow a format that was read. The format
        // is used again as it stands, so any change in the results below comes from the corners.
        if (auto r = MicroQrLocator::RealignFromTiming(*g, f->Version, gray)) {
            std::printf("  realigned TL %.1f,%.1f TR %.1f,%.1f BR %.1f,%.1f BL %.1f,%.1f\n", r->FinderCorner.X, r->FinderCorner.Y,
                        r->SideAEnd.X, r->SideAEnd.Y, r->FarCorner.X, r->FarCorner.Y, r->SideBEnd.X, r->SideBEnd.Y);
            const auto a2 = MicroQrDecoder::ExtractCodewords(MicroQrDecoder::SampleGridBySize(*r, *f, gray), f->Version, f->Level, 2);
            const auto b2 = MicroQrDecoder::ExtractCodewords(MicroQrDecoder::SampleGrid(*r, *f, gray), f->Version, f->Level, 2);
            std::printf("  realigned by size %d grid %d\n", a2.has_value(), b2.has_value());
        } else {
            std::printf("  no realignment\n");
        }
    }
}
}  // namespace
}  // namespace zelkar::recognition

namespace zelkar::recognition {
namespace {
// Compares the grids sampled from QR_TRACE with the true grid, which zint draws from the options
// in QR_ZINT and the text in QR_DATA, so no reference picture is needed.
TEST(QrSamplesDev, MicroGrid) {
    const char* path = std::getenv("QR_TRACE");
    const char* zint = std::getenv("QR_ZINT");
    if (!path || !zint) GTEST_SKIP();
    const auto picture = graphics::ImageBase::FromFile(path);
    const GrayImage gray = GrayImage::FromImage(picture.get());
    const GrayImage truth = qrtest::ZintGrid(97, zint, std::getenv("QR_DATA"));
    for (const auto& p0 : QrFinderPatternFinder::FindFinderPatterns(gray)) {
        auto p = p0->CopyFrom();
        auto g = MicroQrLocator::Locate(p, gray);
        if (!g) continue;
        // The side is that of the true grid and not of the version located, so the grids can be
        // compared module by module even if the version was misjudged.
        const int32_t side = truth.Width;
        const QuadrilateralF q{g->FinderCorner, g->SideAEnd, g->FarCorner, g->SideBEnd};
        // The same three ways of sampling as in SampledGrid, but the last flag of the first two
        // follows FinderModulesLargeEnough where SampledGrid has a fixed true.
        const GrayImage grids[3] = {
            QrGridSampler::SampleMicroQrData(q, gray, side, side, 5, QrFinderGeometry::FinderModulesLargeEnough(*g)),
            QrGridSampler::VoteModules(Binarizer::BinarizeAdaptive(QrGridSampler::WarpRegion(q, gray, side, side, 5, QrFinderGeometry::FinderModulesLargeEnough(*g)), 15, 0.05f), side, side, 5, 1),
            QrGridSampler::SampleModules(q, gray, side, side)};
        {
            const GrayImage w = QrGridSampler::WarpRegion(q, gray, side, side, 5, true);
            testing::GrayPicture pic{w.Width, w.Height, w.Pixels};
            testing::WritePgm(pic, "/tmp/mqr_warp.pgm");
        }
        for (const GrayImage& grid : grids) {
            int n = 0;
            std::string map;
            for (int32_t y = 0; y < side; ++y) {
                for (int32_t x = 0; x < side; ++x) {
                    // Compares the values themselves, so both grids must use the same number for a
                    // dark module.
                    const bool bad = grid.Pixels[x + y * side] != truth.Pixels[x + y * side];
                    n += bad;
                    map += bad ? 'X' : '.';
                }
                map += '\n';
            }
            std::printf("%d wrong\n%s", n, map.c_str());
            // The grid as read, # for dark, follows the map of errors, so the two can be laid side
            // by side.
            for (int32_t y = 0; y < side; ++y) {
                for (int32_t x = 0; x < side; ++x) std::putchar(grid.Pixels[x + y * side] ? '#' : '.');
                std::putchar('\n');
            }
        }
    }
}
}  // namespace
}  // namespace zelkar::recognition

namespace zelkar::recognition {
namespace {
// Runs the finder search stage by stage and prints the candidates with the verdict of the next
// check, so that it shows where a pattern drops out. The order matters: the filters and the merge
// shorten the list that the later stages add hits to.
TEST(QrSamplesDev, FinderStages) {
    const char* path = std::getenv("QR_TRACE");
    if (!path) GTEST_SKIP();
    const auto picture = graphics::ImageBase::FromFile(path);
    const GrayImage image = GrayImage::FromImage(picture.get());
    using F = QrFinderPatternFinder;
    const auto hits = F::ScanRows(image, 1, 0, 0);
    auto c = F::BuildCandidates(hits, HitClusterParams{});
    std::printf("hits %zu candidates %zu\n", hits.size(), c.size());
    for (auto& p : c) {
        auto r = p->BoundsRectangle();
        // Candidates of three hits or fewer are left out of the output only; they still go on to
        // the shape check.
        if (p->RowHits.size() > 3) std::printf("  cand %d,%d %dx%d hits %zu shape %d\n", r.X, r.Y, r.Width, r.Height, p->RowHits.size(), F::PassesShapeCheck(*p));
    }
    c = F::KeepShapeChecked(c);
    F::RescanRowsAll(c, image, HitClusterParams{});
    for (auto& p : c) {
        auto r = p->BoundsRectangle();
        std::printf("  rescanned %d,%d %dx%d hits %zu row %d\n", r.X, r.Y, r.Width, r.Height, p->RowHits.size(), F::PassesRowCheck(*p));
    }
    // Merging comes before the column scan, so column hits are gathered once for the merged
    // pattern and not for each of its doubles.
    c = F::KeepRowCheckedAndMerge(c);
    F::AddColumnHitsAll(c, image, HitClusterParams{});
    for (auto& p : c) {
        auto r = p->BoundsRectangle();
        std::printf("  columns %d,%d %dx%d colhits %zu cross %d\n", r.X, r.Y, r.Width, r.Height, p->ColumnHits.size(), F::PassesCrossCheck(*p));
    }
    c = F::KeepCrossChecked(c);
    // The primary and secondary cuts are read only after this call; the loop below dereferences
    // them.
    F::FinalizePatterns(c, image);
    for (auto& p : c) {
        // The axis check is printed but not applied, so patterns that fail it are still listed.
        std::printf("  final %.1f %.1f coverage %.2f axis %d\n", p->CentreX, p->CentreY, p->Coverage, F::PassesAxisCheck(*p));
        for (const auto* h : {&*p->PrimaryCut, &*p->SecondaryCut})
            std::printf("   cut (%d,%d)-(%d,%d) width %.1f q %.2f\n", h->StartX, h->StartY, h->EndX, h->EndY, h->Width, h->Quality);
        // Scans seven columns, 30 pixels to the left of the centre up to 30 to the right. The rows
        // are fixed at 44 to 298 and do not follow the pattern, so they suit a picture with its
        // finder around row 171.
        for (int dx = -30; dx <= 30; dx += 10) {
            const auto pts = ImageOps::LinePoints({(int)p->CentreX + dx, 171 - 127}, {(int)p->CentreX + dx, 171 + 127});
            for (const auto& h : F::ScanPoints(image, pts, 0, 0)) std::printf("   dx %d hit centre %d,%d width %.0f\n", dx, h.CentreX, h.CentreY, h.Width);
        }
        // Measured along each of the two cuts in turn, with the other as its partner, since one
        // direction can be covered well and the other badly.
        std::printf("   coverage %.2f %.2f\n", F::CoverageAlong(*p->PrimaryCut, *p->SecondaryCut, image, p->CentreX, p->CentreY),
                    F::CoverageAlong(*p->SecondaryCut, *p->PrimaryCut, image, p->CentreX, p->CentreY));
    }
}
}  // namespace
}  // namespace zelkar::recognition

#include "zelkar_barcode.h"
#include "interop/marshal.hpp"

namespace zelkar::recognition {
namespace {
// Reads the picture QR_FILE through the exported C functions, first for the texts alone, then for
// the infos with corners and type.
TEST(QrSamplesDev, Exports) {
    const char* path = std::getenv("QR_FILE");
    if (!path) GTEST_SKIP();
    char* error = nullptr;
    const int32_t type = std::getenv("QR_TYPE") ? std::atoi(std::getenv("QR_TYPE")) : 24;
    IntPtrArray texts = BarcodeScanner_Scan(path, type, &error);
    std::printf("count %d error %s\n", texts.count, error ? error : "-");
    if (texts.count > 0) {
        // The texts come as one block of string pointers in slot 0, and `count` is the number of
        // strings in it, not of slots.
        char** block = reinterpret_cast<char**>(texts.data[0]);
        for (int i = 0; i < texts.count; ++i) std::printf("  [%s]\n", block[i]);
    }
    IntPtrArray infos = BarcodeScanner_ScanInfoFB(path, type, &error);
    for (int i = 0; i < infos.count && i < 10; ++i) {
        // Unlike the texts, the infos have one slot each, holding a handle for the getters.
        const ZelkarHandle h = infos.data[i];
        const IntPtrArray v = BarcodeInfo_get_Vertexes(h, &error);
        char* t = BarcodeInfo_get_DataString(h, &error);
        std::printf("  info [%s] type %llx corners", t, (unsigned long long)BarcodeInfo_get_BarCodeReadType(h, &error));
        for (int k = 0; k < v.count; ++k) {
            const Point p = interop::PtrToValue<Point>(interop::GetSlot(v, k));
            std::printf(" (%d,%d)", p.X, p.Y);
        }
        std::printf("\n");
    }
    // Comes last because the strings, handles and arrays printed above are still in use until
    // here.
    Zelkar_FreeAllAllocated();
}
}  // namespace
}  // namespace zelkar::recognition

namespace zelkar::recognition {
namespace {
// Shows one picture row, QR_ROW, as the finder search sees it: the grey values, the runs after
// binarising and the finder matches, around the columns QR_X0 to QR_X1.
TEST(QrSamplesDev, Row) {
    const char* path = std::getenv("QR_TRACE");
    if (!path) GTEST_SKIP();
    const auto picture = graphics::ImageBase::FromFile(path);
    const GrayImage image = GrayImage::FromImage(picture.get());
    const int y = std::atoi(std::getenv("QR_ROW"));
    const int x0 = std::atoi(std::getenv("QR_X0")), x1 = std::atoi(std::getenv("QR_X1"));
    // The whole row is taken, not just the window, so that runs and matches crossing its edges
    // keep their true length.
    const GrayImage strip = ScanRunAnalysis::ExtractRowBand(image, y, 0, image.Width - 1, 0, 255);
    for (int x = x0; x < x1; x += 2) std::printf("%d ", strip.Pixels[x]);
    std::printf("\n");
    const auto bin = QrFinderPatternFinder::BinarizeIfContrast(strip, 25);
    const auto runs = ScanRunAnalysis::RunsOfRow(bin->Pixels);
    // Prints runs that overlap the window: one from 10 of length 5 ends at pixel 14 and is shown
    // for x0 = 14 but not for 15.
    for (const auto& r : runs)
        if (r->Start + r->Length > x0 && r->Start < x1) std::printf(" %c%d@%d", r->Colour ? 'L' : 'D', r->Length, r->Start);
    std::printf("\n");
    // Matches may reach up to 200 pixels past the window, since a finder is often wider than the
    // stretch looked at.
    for (const auto& m : QrFinderPatternFinder::MatchFinderRuns(*bin, 0.8f, 0.55f))
        if (m.Start > x0 - 200 && m.End < x1 + 200) std::printf(" match %d-%d q %.2f\n", m.Start, m.End, m.Score);
}
}  // namespace
}  // namespace zelkar::recognition
