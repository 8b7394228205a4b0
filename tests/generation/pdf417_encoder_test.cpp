/*
 * Checks the PDF417 encoder and its macro variant at several depths. The symbol tables are tested
 * for their geometry and compared module by module with symbols drawn by Zint; compaction,
 * escapes, the macro control block and the symbol size are compared with values worked out by
 * hand. Finally whole symbols are rasterized and read back with ZXing, so that the encoder is
 * judged by code other than its own. Nearly every test goes through MakeEngine, which turns a
 * small set of options into an engine from which an encoder is built. Random data come from
 * generators with fixed seeds, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>
#include <zint.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

// Has to stand before the ZXing header, since a macro only affects what is included after it.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "generation/core/encoder_factory.hpp"
#include "generation/core/generation_errors.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/matrix/pdf417_compaction.hpp"
#include "generation/matrix/pdf417_encoder.hpp"
#include "support/pattern_raster.hpp"
#include "symbology/pdf417_tables.hpp"

namespace zelkar::generation {
namespace {

// Zero for columns and rows leaves the size to the encoder; SizesAndFailures relies on this when
// it expects 3 columns by 90 rows without asking for them.
struct Pdf417Options {
    int32_t mode = 0;
    int32_t level = 2;
    int32_t columns = 0;
    int32_t rows = 0;
    bool truncated = false;
    double ratio = 0;
};

// The macro fields are not among the options. Tests that need them set them on the returned engine
// before they build an encoder from it.
std::unique_ptr<GeneratorEngine> MakeEngine(const std::u16string& data, const Pdf417Options& o,
                                            SymbologyType flag = SymbologyType::Pdf417) {
    auto engine = std::make_unique<GeneratorEngine>();
    engine->SymbologyFlag = flag;
    engine->SetData(data);
    engine->Pdf417DataMode = o.mode;
    engine->Pdf417ECL = o.level;
    engine->ColumnCount = o.columns;
    engine->RowCount = o.rows;
    engine->Pdf417Truncated = o.truncated;
    engine->XYRatio = static_cast<float>(o.ratio);
    return engine;
}

// A row is stored only when its newline arrives, so the pattern must end each row, the last one
// too, with a newline; anything after the final newline is dropped.
std::vector<std::string> SplitRows(const std::u16string& pattern) {
    std::vector<std::string> rows;
    std::string row;
    for (char16_t c : pattern) {
        if (c == u'\n') {
            rows.push_back(row);
            row.clear();
        } else {
            row.push_back(static_cast<char>(c));
        }
    }
    return rows;
}

// Returns Zint's modules as one string of 0 and 1 for each row, the form SplitRows gives for our
// own pattern. If Zint fails the result is empty, which the caller sees as a differing row count.
std::vector<std::string> ZintRows(const std::string& bytes, int level, int columns) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_PDF417;
    s->option_1 = level;
    s->option_2 = columns;
    // Makes Zint take the input as raw bytes, so values from 0x80 up are not read as UTF-8.
    s->input_mode = DATA_MODE;
    std::vector<std::string> rows;
    // Zint's warnings are numbered below ZINT_ERROR, so a symbol made with a warning is still
    // used.
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) <
        ZINT_ERROR) {
        for (int y = 0; y < s->rows; ++y) {
            std::string r;
            // Zint packs eight modules to a byte, lowest bit first: module 10 is bit 2 of byte 1.
            for (int x = 0; x < s->width; ++x) r.push_back(((s->encoded_data[y][x >> 3] >> (x & 7)) & 1) ? '1' : '0');
            rows.push_back(r);
        }
    }
    ZBarcode_Delete(s);
    return rows;
}

TEST(Pdf417TablesTest, EveryPatternIsAValidSymbolCharacterOfItsCluster) {
    const auto& clusters = Pdf417Tables::Clusters();
    for (int c = 0; c < 3; ++c) {
        std::set<uint32_t> seen;
        for (size_t v = 0; v < 929; ++v) {
            const uint32_t p = clusters[static_cast<size_t>(c)][v];
            // A pattern may occur once only in its cluster, or a reader could not tell two
            // codewords apart.
            ASSERT_TRUE(seen.insert(p).second) << "cluster " << 3 * c << " value " << v;
            std::vector<int> widths;
            // The walk starts as if inside a bar with no width yet. A pattern whose top bit is 0
            // would therefore get a first width of 0, which is why the top bit is tested
            // separately below.
            int bit = 1, run = 0;
            for (int b = 16; b >= 0; --b) {
                const int m = (p >> b) & 1;
                if (m == bit) {
                    ++run;
                } else {
                    widths.push_back(run);
                    bit = m;
                    run = 1;
                }
            }
            // The last run has no change of colour after it to store it, so it is added here.
            widths.push_back(run);
            // Four bars and four spaces make up a symbol character; it starts with a bar (bit 16
            // set) and ends with a space (bit 0 clear).
            ASSERT_EQ(widths.size(), 8u) << "cluster " << 3 * c << " value " << v;
            ASSERT_EQ((p >> 16) & 1, 1u);
            ASSERT_EQ(p & 1, 0u);
            for (int w : widths) ASSERT_LE(w, 6) << "cluster " << 3 * c << " value " << v;
            // The even entries are the bars. Widths 3 1 1 1 1 1 3 6 give 3 - 1 + 1 - 3 + 9 = 9,
            // and 9 modulo 9 is cluster 0. Adding 9 keeps the dividend from going negative: with
            // eight widths summing to 17 the difference is at least -9.
            ASSERT_EQ((widths[0] - widths[2] + widths[4] - widths[6] + 9) % 9, 3 * c) << "value " << v;
        }
    }
}

TEST(Pdf417TablesTest, MatchesZintModuleRows) {
    std::mt19937 rng(417);
    int compared = 0;
    // Codeword values on which both encoders agreed, one set for each cluster; row r uses cluster
    // 3 * (r % 3).
    std::set<int32_t> covered[3];
    for (int trial = 0; trial < 240; ++trial) {
        std::string bytes;
        // Odd trials are heavy on check codewords, the only place of values 900-928.
        const bool eccHeavy = trial % 2 == 1;
        const int groups = eccHeavy ? 10 + trial % 50 : 20 + (trial % 60) * 2;
        // The bytes are 0x80 or above and come in multiples of six, so they fill whole groups of
        // byte compaction, six bytes to five codewords.
        for (int i = 0; i < groups * 6; ++i) bytes.push_back(static_cast<char>(0x80 + rng() % 128));
        // Odd trials have trial % 4 equal to 1 or 3, so they use levels 6 and 8, with 128 and 512
        // check codewords. Even trials use levels 0, 2 and 4.
        const int level = eccHeavy ? 5 + trial % 4 : trial % 6;
        const int columns = 10 + trial % 20;
        const auto expected = ZintRows(bytes, level, columns);
        std::u16string data(bytes.begin(), bytes.end());
        // Where char is signed, the copy above turns byte 0x80 into 0xFF80. Going through unsigned
        // char brings it back to 0x0080.
        for (auto& ch : data) ch = static_cast<char16_t>(static_cast<unsigned char>(ch));
        Pdf417Options o;
        o.level = level;
        o.columns = columns;
        auto engine = MakeEngine(data, o);
        Pdf417Encoder enc(*engine);
        const auto rows = SplitRows(enc.Encode(enc.DataText));
        // Symbols with different row counts cannot be compared row by row and are passed over; the
        // count after the loop makes sure that enough of them remain.
        if (rows.size() != expected.size()) continue;
        ++compared;
        for (size_t r = 0; r < rows.size(); ++r) {
            for (int32_t c = 0; c < enc.Columns; ++c) {
                // Two characters of 17 modules, the start pattern and the left row indicator, come
                // before the data, so data column 0 begins at module 34.
                const size_t k = 17 * static_cast<size_t>(c + 2);
                if (rows[r].substr(k, 17) == expected[r].substr(k, 17)) {
                    covered[r % 3].insert(enc.Codewords[r * static_cast<size_t>(enc.Columns) + static_cast<size_t>(c)]);
                }
            }
            if (rows[r] == expected[r]) continue;
            // Looks for the first character in which the row differs, so that the message can name
            // the codeword behind it.
            for (size_t k = 0; k + 17 <= rows[r].size(); k += 17) {
                if (rows[r].substr(k, 17) != expected[r].substr(k, 17)) {
                    const size_t col = k / 17;
                    // Stays at -1 when the difference lies outside the left row indicator and the
                    // data columns, for example in the right row indicator.
                    int32_t cw = -1;
                    if (col == 1) cw = enc.LeftRowIndicator(static_cast<int32_t>(r));
                    else if (col >= 2 && col < 2 + static_cast<size_t>(enc.Columns))
                        cw = enc.Codewords[r * static_cast<size_t>(enc.Columns) + col - 2];
                    ADD_FAILURE() << "row " << r << " col " << col << " cluster " << 3 * (r % 3) << " codeword " << cw;
                    // One message for each row is enough, as a shifted row would differ in every
                    // later character.
                    break;
                }
            }
        }
    }
    // Without this the test could pass after skipping nearly every trial.
    EXPECT_GT(compared, 30);
    // Every value of every cluster has been seen in agreement.
    for (const auto& c : covered) EXPECT_EQ(c.size(), 929u);
}

// ---- Worked values ----------------------------------------------------------

std::vector<int32_t> CompactWith(int32_t mode, const std::u16string& text) {
    Pdf417Options o;
    o.mode = mode;
    auto engine = MakeEngine(text, o);
    Pdf417Encoder enc(*engine);
    // The text goes through escape expansion first and the filter second, so the filter sees the
    // characters that the escapes stand for.
    return enc.Compact(Pdf417Encoder::FilterByMode(mode, Pdf417Encoder::ExpandEscapes(text)));
}

TEST(Pdf417CompactionTest, WorkedValues) {
    using V = std::vector<int32_t>;
    // Fewer than six bytes are not packed: after the latch 901 each byte is its own codeword, here
    // the character codes of 1, 2 and 3.
    EXPECT_EQ(CompactWith(0, u"123"), (V{901, 49, 50, 51}));
    // Numeric compaction puts a 1 before the digits and writes the number in base 900: 1123 = 1 *
    // 900 + 223.
    EXPECT_EQ(CompactWith(2, u"123"), (V{902, 1, 223}));
    // Two text values share a codeword as 30 * first + second. The values 27, 0, 1, 2 thus give
    // 810 and 32.
    EXPECT_EQ(CompactWith(1, u"abc"), (V{27 * 30 + 0, 1 * 30 + 2}));
    EXPECT_EQ(Pdf417TextCompaction::Values(u"abc"), (V{27, 0, 1, 2}));
    // In upper case 27 latches to lower case, but in lower case it shifts a single letter to upper
    // case, so D and E each need their own 27.
    EXPECT_EQ(Pdf417TextCompaction::Values(u"abcDE"), (V{27, 0, 1, 2, 27, 3, 27, 4}));
    // A single byte is announced by the shift 913 and not by a latch.
    EXPECT_EQ(CompactWith(3, u"a"), (V{913, 97}));
    EXPECT_EQ(CompactWith(3, u"abcdef").size(), 6u);
    // 924 is the latch for a byte count divisible by six: one latch and five codewords for abcdef.
    EXPECT_EQ(CompactWith(3, u"abcdef")[0], 924);
    const auto seven = CompactWith(3, u"abcdefg");
    EXPECT_EQ(seven.size(), 7u);
    // Seven bytes do not divide by six, so the latch is 901; five codewords hold the first six
    // bytes and the seventh follows unpacked.
    EXPECT_EQ(seven[0], 901);
    EXPECT_EQ(seven[6], 'g');
    // 45 digits: two groups (44 and 1), each with a leading 1.
    const auto digits = CompactWith(2, std::u16string(45, u'9'));
    EXPECT_EQ(digits[0], 902);
    // The last group is the single digit 9; with its leading 1 it is the number 19, which fits in
    // one codeword.
    EXPECT_EQ(digits.back(), 19);
    EXPECT_TRUE(CompactWith(2, u"abc").empty());  // nothing left after the filter
}

TEST(Pdf417CompactionTest, EscapesTakeAsciiDigitsOnly) {
    // A tilde and a capital letter give the control character at the letter's place in the
    // alphabet: A is 1, Z is 26 or 0x1A.
    EXPECT_EQ(Pdf417Encoder::ExpandEscapes(u"~A~Z"), std::u16string(u"\x01\x1A"));
    EXPECT_EQ(Pdf417Encoder::ExpandEscapes(u"~065x"), u"Ax");
    EXPECT_EQ(Pdf417Encoder::ExpandEscapes(u"~300"), u"~300");  // no byte: kept
    // These are Arabic-Indic digits. They count as digits in Unicode but must not form an escape,
    // so the text stays as it is.
    EXPECT_EQ(Pdf417Encoder::ExpandEscapes(u"~\u0661\u0662\u0663"), u"~\u0661\u0662\u0663");
    // A doubled tilde stands for one tilde, and a lone tilde at the end is kept.
    EXPECT_EQ(Pdf417Encoder::ExpandEscapes(u"~~x~"), u"~x~");
    EXPECT_EQ(Pdf417Encoder::ExpandEscapes(u"~1"), std::u16string(1, Pdf417Encoder::kFunctionOne));
    EXPECT_EQ(Pdf417Encoder::ExpandEscapes(u"~b"), u"~b");
}

TEST(Pdf417CompactionTest, EveryPrintableTextHasSubModes) {
    // Texts whose first segment or sub-mode changes need the latches and
    // shifts of the standard; the values are checked by a reader below.
    for (const char16_t* text : {u" abc", u"\tX", u"\r\n", u"!!!abc", u"ab!!!", u"AB;;<>", u"!!ab", u"!!12",
                                 u"ab CD", u"a.b", u",", u"x{}y"}) {
        EXPECT_NO_THROW(Pdf417TextCompaction::Compact(text));
    }
    // 127 is the first code after the printable ASCII range, and no text sub-mode holds it.
    EXPECT_THROW(Pdf417TextCompaction::CharSubModes(127), InvalidCodeException);
}

TEST(Pdf417MacroTest, ControlBlock) {
    using V = std::vector<int32_t>;
    Pdf417Options o;
    auto engine = MakeEngine(u"x", o, SymbologyType::MacroPdf417);
    engine->MacroFileIndex = 17;
    engine->MacroSegmentIndex = 0;
    MacroPdf417Encoder enc(*engine);
    // 928 opens the block and 922 closes it. Segment 0 is written as the digits 00000 with a
    // leading 1, and 100000 = 111 * 900 + 100; the file index 17 follows.
    EXPECT_EQ(enc.BuildMacroControlBlock(), (V{928, 111, 100, 17, 923, 1, 10, 922}));
    // The last three digits, 999, are above 899, the largest data codeword, so they are split into
    // 899 and 100.
    EXPECT_EQ(MacroPdf417Encoder::FileIdCodewords(1999), (V{1, 899, 100}));
    EXPECT_EQ(MacroPdf417Encoder::FileIdCodewords(123456), (V{123, 456}));
    EXPECT_EQ(MacroPdf417Encoder::FileIdCodewords(0), (V{0}));
    // With the leading 1 this is 100012 = 111 * 900 + 112, so the leading zeros are not lost.
    EXPECT_EQ(MacroPdf417Encoder::NumericCodewords(u"00012"), (V{111, 112}));
    EXPECT_TRUE(enc.IsMacroActive());
    // Index 99999 switches the macro block off although a file index is still set.
    engine->MacroSegmentIndex = 99999;
    MacroPdf417Encoder off(*engine);
    EXPECT_FALSE(off.IsMacroActive());
}

struct Built {
    int32_t columns, rows, level;
    std::vector<int32_t> codewords;
};

// Runs the encoder and copies out what it settled on, so the engine and the encoder can end with
// the call. The flag must make the factory return a Pdf417Encoder or a class derived from it,
// because the result of the cast is used directly.
Built Build(const std::u16string& text, const Pdf417Options& o, SymbologyType flag = SymbologyType::Pdf417) {
    auto engine = MakeEngine(text, o, flag);
    auto enc = EncoderFactory::Create(flag, *engine);
    auto* pdf = dynamic_cast<Pdf417Encoder*>(enc.get());
    // Has to come before the fields are read, as the size and the codewords looked at by the tests
    // are those of the finished symbol.
    pdf->Encode(pdf->DataText);
    return {pdf->Columns, pdf->Rows, pdf->Level, pdf->Codewords};
}

TEST(Pdf417BuildTest, SizesAndFailures) {
    Pdf417Options o;
    o.level = 0;
    // 96 data codewords (descriptor, 901, 18 groups of six bytes and 4 bytes) + 4 = T = 100 at level 1.
    const std::u16string text94(112, u'\x80');
    o.level = 1;
    o.columns = 5;
    // 100 codewords in 5 columns fill exactly 20 rows.
    EXPECT_EQ(Build(text94, o).rows, 20);
    o.columns = 1;
    // One column would need 100 rows, more than the 90 that PDF417 allows.
    EXPECT_THROW(Build(text94, o), InvalidCodeException);
    o.columns = 30;
    o.rows = 40;
    // The requested 30 by 40 would be 1200 codewords, above the limit of 928. The request is cut
    // down, not refused, and 29 * 32 is exactly 928.
    const Built b = Build(text94, o);
    EXPECT_EQ(b.columns, 29);
    EXPECT_EQ(b.rows, 32);
    o.columns = 0;
    o.rows = 0;
    const Built tall = Build(std::u16string(232, u'\x80'), o);  // T = 200
    // Two columns of 90 rows hold 180 codewords, too few for 200, so a third column is needed.
    EXPECT_EQ(tall.rows, 90);
    EXPECT_EQ(tall.columns, 3);
    EXPECT_EQ(Build(u"AB", o).columns, 1);
    // Level 9 always fails; so does data beyond the requested size.
    o.level = 9;
    EXPECT_THROW(Build(u"A", o), InvalidCodeException);
    o.level = 2;
    o.columns = 2;
    o.rows = 3;
    // A fixed size of 2 by 3 has six places, fewer than the eight check codewords of level 2
    // alone.
    EXPECT_THROW(Build(std::u16string(40, u'\x80'), o), InvalidCodeException);
    o.columns = 0;
    o.rows = 0;
    o.level = 8;  // 512 check codewords leave room for 416 data codewords
    EXPECT_THROW(Build(std::u16string(600, u'\x80'), o), InvalidCodeException);
    o.level = 0;
    EXPECT_THROW(Build(std::u16string(1200, u'\x80'), o), InvalidCodeException);
    EXPECT_THROW(Build(std::u16string(5421, u'1'), o), InvalidCodeException);
    o.level = -3;
    // A negative level is raised to 0, unlike level 9, which is refused.
    EXPECT_EQ(Build(u"A", o).level, 0);
    // Level coefficients: level 0 and 1 of the standard.
    EXPECT_EQ(Pdf417Tables::ErrorCorrectionCoefficients(0), (std::vector<int32_t>{27, 917}));
    EXPECT_EQ(Pdf417Tables::ErrorCorrectionCoefficients(1), (std::vector<int32_t>{522, 568, 723, 809}));
    // Level n has 2^(n+1) coefficients, one for each check codeword: 2, 4 and, at level 8, 512.
    EXPECT_EQ(Pdf417Tables::ErrorCorrectionCoefficients(8).size(), 512u);
}

TEST(Pdf417BuildTest, MacroBlockBeyondTheLevelsRoom) {
    Pdf417Options o;
    o.level = 8;
    // 416 data codewords fit with 512 check codewords; the control block
    // pushes the count past them.
    auto engine = MakeEngine(std::u16string(408 * 6 / 5, u'\x80'), o, SymbologyType::MacroPdf417);
    engine->MacroFileIndex = 5;
    MacroPdf417Encoder enc(*engine);
    EXPECT_THROW(enc.Encode(enc.DataText), InvalidCodeException);
    // At level 0 the block takes data and check codewords past 928.
    Pdf417Options low;
    low.level = 0;
    // 1100 bytes take 915 + 2 codewords, with descriptor and latch 919, and 921 with the two check
    // codewords of level 0. That leaves room for 7 of 928, one less than a block of eight needs.
    auto full = MakeEngine(std::u16string(1100, u'\x80'), low, SymbologyType::MacroPdf417);
    full->MacroFileIndex = 5;
    MacroPdf417Encoder big(*full);
    EXPECT_THROW(big.Encode(big.DataText), InvalidCodeException);
    auto plain = MakeEngine(std::u16string(1100, u'\x80'), low);
    Pdf417Encoder fits(*plain);
    // The same data pass without the block, which shows that the block alone causes the failure
    // above.
    EXPECT_NO_THROW(fits.Encode(fits.DataText));
}

TEST(Pdf417BuildTest, TruncatedRowsEndAfterTheData) {
    Pdf417Options o;
    o.truncated = true;
    o.columns = 3;
    auto engine = MakeEngine(u"TRUNCATED", o);
    Pdf417Encoder enc(*engine);
    const auto rows = SplitRows(enc.Encode(enc.DataText));
    for (const auto& r : rows) {
        // Start pattern, left row indicator, three data columns and one closing character: 102
        // modules. There is no right row indicator.
        ASSERT_EQ(r.size(), 17u * (2 + 3) + 17);
        // The stop pattern is cut to one dark module, filled up with light ones to the usual 17.
        EXPECT_EQ(r.substr(r.size() - 17), "10000000000000000");
        EXPECT_EQ(r.substr(0, 17), "11111111010101000");
    }
}

// ---- Independent reader -----------------------------------------------------

struct Read {
    bool ok = false;
    std::string bytes;
    // Stays at -1 when nothing is read; a symbol without a macro block is expected to give the
    // same value.
    int index = -1;
    std::string id;
};

Read ReadPdf417(const std::u16string& pattern) {
    const auto picture = testing::RasterizeRows(SplitRows(pattern), 2, 6, 6);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417);
    hints.setTryHarder(true);
    // The view only points at the pixels, so the picture has to live until the reading is done.
    ZXing::ImageView view(picture.pixels.data(), picture.width, picture.height, ZXing::ImageFormat::Lum);
    Read out;
    for (const auto& r : ZXing::ReadBarcodes(view, hints)) {
        // Results that fail their checks are passed over, and the first valid one is taken.
        if (!r.isValid()) continue;
        out.ok = true;
        out.bytes.assign(r.bytes().begin(), r.bytes().end());
        out.index = r.sequenceIndex();
        out.id = r.sequenceId();
        break;
    }
    return out;
}

std::u16string EncodePattern(const std::u16string& text, const Pdf417Options& o,
                             SymbologyType flag = SymbologyType::Pdf417, int32_t file = -1, int32_t segment = 0) {
    auto engine = MakeEngine(text, o, flag);
    // Set before the encoder is created, as the options are. The default file index of -1 leaves
    // the symbol without a macro block.
    engine->MacroFileIndex = file;
    engine->MacroSegmentIndex = segment;
    auto enc = EncoderFactory::Create(flag, *engine);
    return enc->Encode(enc->DataText);
}

// Keeps the low byte of each character, so it suits only text whose characters are at most 255.
std::string Latin1(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(static_cast<char>(c));
    return out;
}

TEST(Pdf417ZxingTest, ColumnsLevelsAndCompactions) {
    std::mt19937 rng(929);
    const std::vector<int32_t> columns = {1, 2, 3, 5, 8, 12, 17, 21, 25, 30};
    int n = 0;
    for (int32_t level = 0; level <= 8; ++level) {
        for (int32_t mode = 0; mode <= 3; ++mode) {
            // The counter moves on for every symbol, so the column counts rotate against the four
            // modes. It has already been raised when the truncation below uses it, which makes
            // every third symbol a truncated one.
            const int32_t cols = columns[static_cast<size_t>(n++ % columns.size())];
            std::u16string text;
            const size_t length = 4 + rng() % 40;
            for (size_t i = 0; i < length; ++i) {
                if (mode == 2) text.push_back(static_cast<char16_t>(u'0' + rng() % 10));
                else if (mode == 1) text.push_back(static_cast<char16_t>(32 + rng() % 95));
                else text.push_back(static_cast<char16_t>(rng() % 256));
            }
            Pdf417Options o;
            o.mode = mode;
            o.level = level;
            o.columns = cols;
            // Level 8 has 512 check codewords, but 5 columns of 90 rows hold only 450 in all.
            // Small counts are therefore raised, 5 to 13 for instance.
            if (level >= 7 && cols < 8) o.columns = 8 + cols;
            o.truncated = (n % 3 == 0);
            // Random text can contain tildes, which act as escapes, so the expected text goes
            // through the same expansion and filter. In mode 3 the text is expected back
            // unchanged.
            const std::u16string expected =
                mode == 3 ? text : Pdf417Encoder::FilterByMode(mode, Pdf417Encoder::ExpandEscapes(text));
            const Read r = ReadPdf417(EncodePattern(text, o));
            EXPECT_TRUE(r.ok) << "level " << level << " mode " << mode << " columns " << o.columns;
            EXPECT_EQ(r.bytes, Latin1(expected)) << "level " << level << " mode " << mode;
        }
    }
}

TEST(Pdf417ZxingTest, TextSubModeChanges) {
    Pdf417Options o;
    o.mode = 1;
    o.columns = 6;
    for (const char16_t* text : {u"abc", u"abcDE", u" abc", u"\tX", u"!!!abc", u"ab!!!cd", u"AB;;<>xy", u"!!ab", u"!!12", u"ab CD ef",
                                 u"a.b", u",", u"x{}y", u"Mixed: 12#, lower; UPPER!", u"\r\nA\tb"}) {
        const Read r = ReadPdf417(EncodePattern(text, o));
        std::string expected;
        // The expected text is the input itself, so a text added to this list must hold nothing
        // that the filter or the escapes would change.
        for (const char16_t* p = text; *p; ++p) expected.push_back(static_cast<char>(*p));
        EXPECT_EQ(r.bytes, expected);
    }
}

TEST(Pdf417ZxingTest, LongNumbersSpanSeveralGroups) {
    Pdf417Options o;
    o.mode = 2;
    o.columns = 8;
    std::string digits;
    // 7 and 10 share no factor, so each digit from 0 to 9 occurs. The 131 digits split into groups
    // of 44, 44 and 43.
    for (int i = 0; i < 131; ++i) digits.push_back(static_cast<char>('0' + (i * 7 + 3) % 10));
    digits[0] = '0';  // a leading zero survives the leading 1 of each group
    const Read r = ReadPdf417(EncodePattern(std::u16string(digits.begin(), digits.end()), o));
    EXPECT_EQ(r.bytes, digits);
}

TEST(Pdf417ZxingTest, RandomPrintableTexts) {
    std::mt19937 rng(15438);
    const std::string classes[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789",
                                   "&\r\t,:#-.$/+%*=^ ", ";<>@[\\]_`~!\n\"|()?{}'"};
    Pdf417Options o;
    o.mode = 1;
    o.columns = 10;
    o.level = 3;
    for (int trial = 0; trial < 40; ++trial) {
        std::string text;
        while (text.size() < 30) {
            const std::string& cls = classes[rng() % 5];
            // Runs of one to four characters force frequent changes between the text sub-modes,
            // where shifts and latches are chosen.
            const size_t run = 1 + rng() % 4;
            for (size_t i = 0; i < run; ++i) text.push_back(cls[rng() % cls.size()]);
        }
        // A draw made up of digits alone is passed over, and its trial is not repeated.
        if (text.find_first_not_of("0123456789") == std::string::npos) continue;
        const std::u16string data(text.begin(), text.end());
        const Read r = ReadPdf417(EncodePattern(data, o));
        // The last class holds a tilde, so two in a row, for example, are expected back as one.
        EXPECT_EQ(r.bytes, Latin1(Pdf417Encoder::FilterByMode(1, Pdf417Encoder::ExpandEscapes(data))));
    }
}

TEST(Pdf417ZxingTest, WideTextBecomesUtf8Bytes) {
    Pdf417Options o;
    o.columns = 4;
    // The euro sign does not fit in a byte, so the whole text turns to UTF-8. The first letter,
    // which would fit, also becomes two bytes.
    const std::u16string text = u"\u00C5sa \u20AC";
    const Read r = ReadPdf417(EncodePattern(text, o));
    EXPECT_EQ(r.bytes, "\xC3\x85sa \xE2\x82\xAC");
}

TEST(Pdf417ZxingTest, MacroSegmentIndexAndFileId) {
    Pdf417Options o;
    o.columns = 6;
    // The pairs hold the segment first and the file second, the reverse of the order in which
    // EncodePattern takes them.
    for (auto [segment, file] : std::vector<std::pair<int, int>>{{0, 17}, {12, 123456}, {345, 0}}) {
        const Read r = ReadPdf417(EncodePattern(u"Macro data", o, SymbologyType::MacroPdf417, file, segment));
        EXPECT_TRUE(r.ok) << segment << " " << file;
        EXPECT_EQ(r.bytes, "Macro data");
        EXPECT_EQ(r.index, segment);
        std::string id = std::to_string(file);
        while (id.size() % 3 != 0) id.insert(id.begin(), '0');
        EXPECT_EQ(r.id, id);
    }
    // Without a file index the symbol is plain PDF417.
    const Read plain = ReadPdf417(EncodePattern(u"Macro data", o, SymbologyType::MacroPdf417, -1, 3));
    // Segment 3 was set, yet it must not show, because the file index of -1 decides.
    EXPECT_EQ(plain.index, -1);
}

}  // namespace
}  // namespace zelkar::generation
