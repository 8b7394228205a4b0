/*
 * Tests Aztec encoding from its arithmetic up to whole symbols. The lower tests check the Galois
 * fields, bit containers, check words, text compaction and bit stuffing against known values. The
 * upper ones send text through a fresh engine and the factory's encoder, which gives rows of 0 and
 * 1 ended by newlines. Those rows are measured, read back with zxing as raw bytes, or compared
 * with zint module for module. Random texts come from fixed seeds, so a failing case comes back on
 * the next run.
 */
#include <gtest/gtest.h>
#include <zint.h>

#include <pthread.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/encoder_factory.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/matrix/aztec_bits.hpp"
#include "generation/matrix/aztec_encoder.hpp"
#include "generation/matrix/aztec_high_level_encoder.hpp"
#include "generation/matrix/reed_solomon_encoder.hpp"
#include "support/pattern_raster.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The first bit appended becomes the first character, so results can be compared with literals
// split into codewords.
std::string BitString(const AztecBitArray& bits) {
    std::string s;
    for (int32_t i = 0; i < bits.Size(); ++i) s.push_back(bits.Get(i) ? '1' : '0');
    return s;
}

AztecBitArray FromBitString(const std::string& s) {
    AztecBitArray bits;
    for (char c : s) bits.AppendBit(c == '1');
    return bits;
}

// Returns the bytes of the first symbol found, not its text, so control and high bytes can be
// compared exactly. A failed read gives a marker that shows up in the mismatch.
std::string DecodeAztec(const std::u16string& pattern) {
    const auto found = testing::DecodeWithZxing(testing::RasterizeMatrix(pattern, 3, 4), "Aztec", true);
    if (found.empty()) return "<none>";
    return std::string(found[0].bytes.begin(), found[0].bytes.end());
}

// The sign of layers picks the family: -1 to -4 ask for a compact symbol, 1 to 32 for a full one,
// and 0 lets the encoder choose the size.
std::u16string EncodeWithEngine(const std::u16string& data, int32_t percent, int32_t layers) {
    GeneratorEngine engine;
    engine.SymbologyFlag = SymbologyType::Aztec;
    engine.SetData(data);
    engine.SetAztecErrorCorrection(percent);
    engine.AztecLayers = layers;
    auto encoder = EncoderFactory::Create(SymbologyType::Aztec, engine);
    return encoder->Encode(encoder->DataText);
}

// The first newline stands right after the first row, so its position is the side of a square
// symbol. Without a newline the cast gives -1, which matches no size.
int32_t PatternSide(const std::u16string& pattern) { return static_cast<int32_t>(pattern.find(u'\n')); }

TEST(AztecBitsTest, Gf16TableAndInverse) {
    const auto& f = GaloisField::Aztec4();
    // Powers of 2 in GF(16): each doubles the last and, on reaching 16, is XORed with 19, so 8
    // becomes 16 ^ 19 = 3. The sixteenth entry is 1 again because the powers repeat after 15.
    // Likewise 2 * 9 = 18 and 18 ^ 19 = 1, which makes 9 the inverse of 2.
    const std::vector<int32_t> expected = {1, 2, 4, 8, 3, 6, 12, 11, 5, 10, 7, 14, 15, 13, 9, 1};
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(f.Exp(i), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(f.Inverse(2), 9);
    EXPECT_THROW(f.LogOfNonZero(0), ArgumentException);
    EXPECT_THROW(f.InverseOfNonZero(0), InvalidOperationException);
}

TEST(AztecBitsTest, BitArrayAndMatrixEdges) {
    AztecBitArray bits;
    bits.AppendBits(5, 3);
    // A count of 0 appends nothing, whatever the value; 32 is the largest count accepted.
    bits.AppendBits(0xFFFF, 0);
    EXPECT_EQ(BitString(bits), "101");
    EXPECT_THROW(bits.AppendBits(1, 33), ArgumentException);
    // Runs of bits across word boundaries (32 at once included), each value's
    // bits above the count ignored, against one bit at a time.
    AztecBitArray runs;
    std::string expected = "101";
    runs.AppendBits(5, 3);
    // The three bits already there push the first 32 across a word boundary. 0xF0F1 with 12 bits
    // must lose its top four and append only 0x0F1.
    const std::pair<uint32_t, int32_t> appended[] = {{0xFFFFFFFFu, 32}, {0x2A5, 10}, {0xF0F1u, 12}, {0x80000001u, 32},
                                                     {1, 1}, {0, 29}, {0x12345, 17}, {0xDEADBEEFu, 31}};
    for (const auto& [value, n] : appended) {
        runs.AppendBits(value, n);
        for (int32_t k = n - 1; k >= 0; --k) expected.push_back((value >> k) & 1u ? '1' : '0');
    }
    EXPECT_EQ(BitString(runs), expected);
    // Arrays filled in different chunks must also compare equal, not just print alike.
    EXPECT_EQ(runs, FromBitString(expected));
    AztecBitMatrix m(10, 4);
    // Columns 7 to 9 just fit a width of 10; starting at 8 would need column 10. Empty rectangles
    // and empty matrices are refused too.
    EXPECT_NO_THROW(m.FillRectangle(7, 0, 3, 4));
    EXPECT_THROW(m.FillRectangle(8, 0, 3, 4), ArgumentException);
    EXPECT_THROW(m.FillRectangle(-1, 0, 1, 1), ArgumentException);
    EXPECT_THROW(m.FillRectangle(0, 0, 0, 1), ArgumentException);
    EXPECT_THROW(AztecBitMatrix(0, 3), ArgumentException);
    EXPECT_EQ(m.ToModulePattern().substr(0, 11), u"0000000111\n");
}

TEST(AztecBitsTest, ReedSolomonRemainderMayBeShort) {
    // Zero data words give a zero remainder: every check word is 0.
    std::vector<int32_t> words = {0, 0, 0, 0, 0, 0, 0};
    ReedSolomonEncoder rs(GaloisField::Aztec4(), 1);
    rs.Encode(words, 5);
    EXPECT_EQ(words, std::vector<int32_t>(7, 0));
    // At least one check word and one data word are required: 7 check words would fill the whole
    // vector.
    EXPECT_THROW(rs.Encode(words, 0), ArgumentException);
    EXPECT_THROW(rs.Encode(words, 7), ArgumentException);
}

TEST(ReedSolomonEncoderTest, CodewordsVanishAtTheGeneratorRoots) {
    // Every field and base the encoders use, degrees from 1 to long ones: the
    // data with its check words, read as a polynomial (first word highest),
    // is zero at each root a^(base + i) of the generator.
    struct Case {
        const GaloisField* field;
        int32_t base, data, check;
    };
    const Case cases[] = {{&GaloisField::QrCode(), 0, 19, 7},     {&GaloisField::QrCode(), 0, 118, 30},
                          {&GaloisField::DataMatrix(), 1, 156, 62}, {&GaloisField::Aztec4(), 1, 2, 5},
                          {&GaloisField::Aztec6(), 1, 30, 1},       {&GaloisField::Aztec10(), 1, 700, 250},
                          {&GaloisField::Aztec12(), 1, 1200, 400},  {&GaloisField::Aztec12(), 1, 50, 33},
                          {&GaloisField::Aztec10(), 1, 40, 32},     {&GaloisField::Aztec12(), 1, 60, 48}};
    uint32_t seed = 7;
    for (const Case& c : cases) {
        const GaloisField& f = *c.field;
        std::vector<int32_t> words;
        for (int32_t i = 0; i < c.data; ++i) {
            // A small generator that wraps in 32 bits; the shift drops its low bits, which repeat
            // after short periods. The remainder keeps each word inside the field.
            seed = seed * 1103515245u + 12345u;
            words.push_back(static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(f.Size())));
        }
        // Encode writes the check words into the last places of the vector, so these must exist
        // before the call.
        words.resize(words.size() + static_cast<size_t>(c.check), 0);
        ReedSolomonEncoder(f, c.base).Encode(words, c.check);
        for (int32_t i = 0; i < c.check; ++i) {
            // Exponents repeat after Size() - 1, the number of nonzero elements, so the remainder
            // keeps the index in range.
            const int32_t root = f.Exp((c.base + i) % (f.Size() - 1));
            int32_t value = 0;
            for (int32_t w : words) value = f.Multiply(value, root) ^ w;  // Horner
            ASSERT_EQ(value, 0) << "GF(" << f.Size() << ") degree " << c.check << " root " << i;
        }
    }
}

TEST(AztecHighLevelTest, CostExamples) {
    // Upper is the starting mode and needs no latch: A is 2 and B is 3, five bits each. Lower case
    // first pays five bits for the latch 11100, hence 15 for two letters.
    EXPECT_EQ(BitString(AztecHighLevelEncoder::Encode(Bytes("AB"))), "0001000011");
    EXPECT_EQ(AztecHighLevelEncoder::Encode(Bytes("ab")).Size(), 15);
    EXPECT_EQ(BitString(AztecHighLevelEncoder::Encode(Bytes("ab"))).substr(0, 5), "11100");
    // Pair ". " in Punct: Lower, P/S shift (0) and pair code 3.
    const std::string dotSpace = BitString(AztecHighLevelEncoder::Encode(Bytes("a. b")));
    EXPECT_EQ(dotSpace, "11100" "00010" "00000" "00011" "00011");
    // One binary byte: B/S, length 1, the byte.
    EXPECT_EQ(BitString(AztecHighLevelEncoder::Encode({0})), "11111" "00001" "00000000");
    EXPECT_EQ(AztecHighLevelEncoder::Encode({0x80, 0x81}).Size(), 18 + 8);
    std::vector<uint8_t> run32(32, 0x80), run63(63, 0x80);
    const std::string b32 = BitString(AztecHighLevelEncoder::Encode(run32));
    // The short length field holds at most 31, so 32 bytes go as runs of 31 and 1 with two 10-bit
    // headers. That makes 276 bits, one less than a single long run with its 21-bit header.
    EXPECT_EQ(b32.size(), 10u + 31 * 8 + 10 + 8);
    EXPECT_EQ(b32.substr(0, 10), "1111111111");
    EXPECT_EQ(b32.substr(10 + 31 * 8, 10), "1111100001");
    const std::string b63 = BitString(AztecHighLevelEncoder::Encode(run63));
    // Here one long header beats three short ones, 21 bits against 30. A zero length field
    // announces eleven more bits holding the length less 31: 63 - 31 = 32.
    EXPECT_EQ(b63.substr(0, 21), "11111" "0000000000100000");
    EXPECT_EQ(b63.size(), 21u + 63 * 8);
    // A double quote: P/S and Punct code 7.
    EXPECT_EQ(BitString(AztecHighLevelEncoder::Encode(Bytes("\""))), "00000" "00111");
}

TEST(AztecSymbolTest, StuffingAndModeMessage) {
    // A forced bit is read again as the first bit of the next word; bits
    // past the end count as 1.
    EXPECT_EQ(BitString(AztecSymbolBuilder::StuffDataWords(FromBitString("111111"), 6)), "111110" "111110");
    EXPECT_EQ(BitString(AztecSymbolBuilder::StuffDataWords(FromBitString("000000"), 6)), "000001" "011111");
    // Five equal bits are enough to force the sixth, even where the data already differs. The 0
    // that followed is read again and filled up with five ones, giving 011111.
    EXPECT_EQ(BitString(AztecSymbolBuilder::StuffDataWords(FromBitString("111110"), 6)), "111110" "011111");
    EXPECT_EQ(BitString(AztecSymbolBuilder::StuffDataWords(FromBitString("000001"), 6)), "000001" "111110");
    const std::string mode = BitString(AztecSymbolBuilder::BuildModeMessage(true, 3, 20));
    EXPECT_EQ(mode.size(), 28u);
    // Two bits hold layers - 1 = 2 and six hold codewords - 1 = 19, so 10 and 010011. Five 4-bit
    // check words bring the 8 bits to 28; the full form has 16 bits and six check words, 40 in
    // all.
    EXPECT_EQ(mode.substr(0, 8), "10010011");
    EXPECT_EQ(AztecSymbolBuilder::BuildModeMessage(false, 10, 200).Size(), 40);
}

TEST(AztecSymbolTest, Sizes) {
    EXPECT_EQ(AztecSymbolBuilder::MatrixSize(false, 4), 31);
    // 15 + 4 * 32 gives 143; the other 8 modules are reference-grid lines, which a symbol of 4
    // layers does not need yet.
    EXPECT_EQ(AztecSymbolBuilder::MatrixSize(false, 32), 151);
    EXPECT_EQ(AztecSymbolBuilder::MatrixSize(true, 4), 27);
    EXPECT_EQ(AztecSymbolBuilder::MatrixSize(false, 2), 23);
    // 100 bits at 23 %: 134 needed, compact 2 layers (19 x 19).
    AztecBitArray bits;
    for (int i = 0; i < 100; ++i) bits.AppendBit(i % 3 == 0);
    EXPECT_EQ(100 * 23 / 100 + 11, 34);
    // The 134 bits overflow one compact layer and fit two, whose side is 11 + 4 * 2 = 19.
    EXPECT_EQ(AztecSymbolBuilder::Capacity(true, 1), 104);
    EXPECT_EQ(AztecSymbolBuilder::Capacity(true, 2), 240);
    const std::u16string twenty = u"ABCDEFGHIJKLMNOPQRST";  // 100 bits in Upper
    EXPECT_EQ(AztecHighLevelEncoder::Encode(Bytes("ABCDEFGHIJKLMNOPQRST")).Size(), 100);
    EXPECT_EQ(PatternSide(EncodeWithEngine(twenty, 23, 0)), 19);
    EXPECT_EQ(PatternSide(EncodeWithEngine(u"HELLO", 23, -4)), 27);
    EXPECT_EQ(PatternSide(EncodeWithEngine(u"HELLO", 23, 2)), 23);
    EXPECT_THROW(EncodeWithEngine(u"HELLO", 23, -5), ArgumentException);
    EXPECT_THROW(EncodeWithEngine(u"HELLO", 23, 33), ArgumentException);
    // 300 letters take 5 + 1500 bits, far above the 104 of the requested layer: a fixed size is
    // never enlarged to fit.
    EXPECT_THROW(EncodeWithEngine(std::u16string(300, u'a'), 23, -1), ArgumentException);
    EXPECT_THROW(EncodeWithEngine(std::u16string(5000, u'\x80'), 95, 0), ArgumentException);
}

// Runs work on a thread with a 256 KiB stack and returns what it threw.
std::string OnSmallStack(const std::function<void()>& work) {
    // pthread_create passes a single pointer, so the work and the place for its failure travel
    // together. The struct lives on the caller's stack, which holds because the thread is joined
    // before the function returns.
    struct Job {
        const std::function<void()>* work;
        std::string failure;
    } job{&work, ""};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A search or a release that recursed once per character would overflow this stack and kill
    // the test program.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    const int made = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            auto* j = static_cast<Job*>(p);
            try {
                (*j->work)();
            } catch (const Error& e) {
                // Kind and message share one string so that a single comparison checks both. Only
                // library errors are caught; another exception leaving the thread would end the
                // program.
                j->failure = std::string(e.Kind()) + ": " + e.what();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    // Nothing was started, so there is nothing to join; the text differs from every expected
    // result.
    if (made != 0) return "no thread";
    pthread_join(thread, nullptr);
    return job.failure;
}

TEST(AztecSymbolTest, LongDataFailsOrEncodesOnASmallStack) {
    // Far too long for any symbol: refused before the search.
    EXPECT_EQ(OnSmallStack([] { EncodeWithEngine(std::u16string(1000000, u'7'), 23, 0); }),
              "ArgumentException: The data is too large for an Aztec symbol.");
    // Given layers: the whole search runs and its token chain is released.
    EXPECT_EQ(OnSmallStack([] { EncodeWithEngine(std::u16string(20000, u'7'), 23, 32); }),
              "ArgumentException: The data is too large for the requested Aztec layers.");
    // Written by the thread and read only after the join in OnSmallStack, so no lock is needed.
    int32_t bits = 0;
    EXPECT_EQ(OnSmallStack([&] { bits = AztecHighLevelEncoder::Encode(std::vector<uint8_t>(50000, '7')).Size(); }), "");
    EXPECT_EQ(bits, 5 + 4 * 50000);  // latch to Digit, then 4 bits a digit
    // The longest data that fits still encodes.
    const std::u16string most(3832, u'7');
    // 5 + 4 * 3832 = 15333 data bits; 23 % and 11 more add 3537 check bits, 18870 in all, which
    // must land in the largest symbol.
    EXPECT_EQ(PatternSide(EncodeWithEngine(most, 23, 0)), AztecSymbolBuilder::MatrixSize(false, 32));
}

TEST(AztecSymbolTest, RendererMeasuresSquareModules) {
    const std::u16string pattern = EncodeWithEngine(u"Zelkar", 23, 0);
    const int32_t side = PatternSide(pattern);
    const SizeF size = BarcodeRenderer::MeasurePattern(pattern, 3, 3, 9);
    // Both sides are three per module: a symbol of 15 modules measures 45 by 45. The 9 passed
    // above must not enter the height.
    EXPECT_EQ(size.Width, 3.0f * side);
    EXPECT_EQ(size.Height, 3.0f * side);
}

TEST(AztecSymbolTest, OnlyTheAztecFlag) {
    EXPECT_THROW(AztecEncoder::GenerateSymbol(u"A", SymbologyType::QR, 0, 0, "ISO-8859-1", 23, 0), ArgumentException);
    EXPECT_THROW(AztecEncoder::RenderMatrix(std::nullopt, 0, 0), InvalidOperationException);
}

TEST(AztecZxingTest, CompactLayersAndPercentages) {
    std::mt19937 rng(24778);
    struct Case {
        int32_t layers;
        int32_t percent;
        size_t length;
    };
    // Lengths are chosen to fit the fixed layers: six characters need at most 10 + 48 bits as one
    // binary run, well inside the 104 of one compact layer.
    const std::vector<Case> cases = {{-1, 5, 6},  {-1, 23, 4},  {-2, 50, 10}, {-3, 23, 30},
                                     {-4, 5, 60}, {-4, 95, 10}, {0, 33, 25},  {0, 75, 12}};
    for (const auto& c : cases) {
        std::string text;
        for (size_t i = 0; i < c.length; ++i) text.push_back(static_cast<char>(' ' + rng() % 95));
        const std::u16string pattern = EncodeWithEngine(Utf8ToUtf16(text), c.percent, c.layers);
        EXPECT_EQ(DecodeAztec(pattern), text) << "layers " << c.layers << " percent " << c.percent;
    }
}

TEST(AztecZxingTest, FullLayersMixedContent) {
    std::mt19937 rng(15438);
    // The codeword size changes after layers 2, 8 and 22, from 6 to 8, 10 and 12 bits; the list
    // has a layer count on each side of every change.
    for (int32_t layers : {1, 2, 3, 4, 5, 8, 9, 12, 15, 22, 23, 27, 32}) {
        for (int32_t percent : {5, 50, 95}) {
            if (layers > 15 && percent != 50) continue;
            const int32_t capacityBytes = AztecSymbolBuilder::Capacity(false, layers) / 8;
            // Leaves room for the check words, then keeps a third as reserve for mode changes. One
            // layer holds 128 bits or 16 bytes: at 50 %, 1600 / 150 = 10, and 10 / 3 = 3
            // characters.
            const auto length = static_cast<size_t>(capacityBytes * 100 / (100 + percent) / 3);
            std::string text;
            for (size_t i = 0; i < std::max<size_t>(length, 1); ++i) {
                const uint32_t r = rng() % 10;
                text.push_back(static_cast<char>(r < 7 ? ' ' + rng() % 95 : (r < 9 ? '0' + rng() % 10 : rng() % 256)));
            }
            std::u16string data;
            // Through unsigned char a byte such as 0xE9 becomes U+00E9; a signed char would extend
            // it to U+FFE9.
            for (unsigned char ch : text) data.push_back(ch);
            const std::u16string pattern = EncodeWithEngine(data, percent, layers);
            EXPECT_EQ(PatternSide(pattern), AztecSymbolBuilder::MatrixSize(false, layers));
            EXPECT_EQ(DecodeAztec(pattern), text) << "layers " << layers << " percent " << percent;
        }
    }
}

std::u16string ZintAztec(const std::string& data, int sizeOption) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_AZTEC;
    s->option_2 = sizeOption;
    s->input_mode = DATA_MODE;
    std::u16string out;
    // Warnings rank below ZINT_ERROR and still leave a symbol to read. A real error returns an
    // empty string, which fails the comparison.
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) <
        ZINT_ERROR) {
        for (int y = 0; y < s->rows; ++y) {
            // Rows are packed eight modules to a byte, lowest bit first: column 10 is bit 2 of
            // byte 1.
            for (int x = 0; x < s->width; ++x) out.push_back(((s->encoded_data[y][x >> 3] >> (x & 7)) & 1) ? u'1' : u'0');
            out.push_back(u'\n');
        }
    }
    ZBarcode_Delete(s);
    return out;
}

TEST(AztecZintTest, ModuleRowsMatchForEverySize) {
    // Capitals and digits leave no choice of encodation, so with the size
    // fixed both encoders must agree module for module.
    for (int32_t layers = -4; layers <= 32; ++layers) {
        if (layers == 0) continue;
        // zint counts the compact sizes as 1 to 4 and the full ones from 5: -3 becomes 3, and 1
        // becomes 5.
        const int sizeOption = layers < 0 ? -layers : layers + 4;
        const std::string text = "AZTEC CODE 24778";
        // Layers 12 and 27 have a reference-grid line on the outermost ring.
        EXPECT_EQ(EncodeWithEngine(Utf8ToUtf16(text), 5, layers), ZintAztec(text, sizeOption)) << "layers " << layers;
    }
}

TEST(AztecZxingTest, RandomTextsOfManyLengths) {
    std::mt19937 rng(2478);
    // The four pairs with a single Punct code are mixed with words, digits, control and high
    // bytes. The NUL is built by count because a literal would end at it and give an empty string.
    const std::string pieces[] = {"Hello", "world", ". ", ", ", ": ", "\r\n",
                                  "12345", "@\\^", "!?", "\x01", "\xE9\xFF", std::string(1, '\0')};
    for (size_t length : {1, 2, 7, 20, 40, 75, 130, 260, 600}) {
        std::string text;
        while (text.size() < length) text += pieces[rng() % 12];
        std::u16string data;
        for (unsigned char ch : text) data.push_back(ch);
        EXPECT_EQ(DecodeAztec(EncodeWithEngine(data, 23, 0)), text) << "length " << length;
    }
}

TEST(AztecZxingTest, WideCharactersTravelAsUtf8) {
    // The characters above U+00FF send the whole text as UTF-8, so the bytes read back are
    // compared with the UTF-8 form.
    const std::u16string text = u"Zelkar \u20AC \u4E2D\u6587";
    const std::string utf8 = Utf16ToUtf8(text);
    EXPECT_EQ(DecodeAztec(EncodeWithEngine(text, 23, 0)), utf8);
    // Latin-1 text stays one byte per character.
    EXPECT_EQ(AztecEncoder::TextBytes(u"\u00E9", "ISO-8859-1"), std::vector<uint8_t>{0xE9});
}

}  // namespace
}  // namespace zelkar::generation
