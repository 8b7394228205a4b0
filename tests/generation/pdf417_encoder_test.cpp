#include <gtest/gtest.h>
#include <zint.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "generation/core/encoder_factory.hpp"
#include "generation/core/generation_errors.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/matrix/pdf417_compaction.hpp"
#include "generation/matrix/pdf417_encoder.hpp"
#include "generation/matrix/pdf417_tables.hpp"
#include "support/pattern_raster.hpp"

namespace zelkar::generation {
namespace {

struct Pdf417Options {
    int32_t mode = 0;
    int32_t level = 2;
    int32_t columns = 0;
    int32_t rows = 0;
    bool truncated = false;
    double ratio = 0;
};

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

std::vector<std::string> ZintRows(const std::string& bytes, int level, int columns) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_PDF417;
    s->option_1 = level;
    s->option_2 = columns;
    s->input_mode = DATA_MODE;
    std::vector<std::string> rows;
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) <
        ZINT_ERROR) {
        for (int y = 0; y < s->rows; ++y) {
            std::string r;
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
            ASSERT_TRUE(seen.insert(p).second) << "cluster " << 3 * c << " value " << v;
            std::vector<int> widths;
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
            widths.push_back(run);
            ASSERT_EQ(widths.size(), 8u) << "cluster " << 3 * c << " value " << v;
            ASSERT_EQ((p >> 16) & 1, 1u);
            ASSERT_EQ(p & 1, 0u);
            for (int w : widths) ASSERT_LE(w, 6) << "cluster " << 3 * c << " value " << v;
            ASSERT_EQ((widths[0] - widths[2] + widths[4] - widths[6] + 9) % 9, 3 * c) << "value " << v;
        }
    }
}

TEST(Pdf417TablesTest, MatchesZintModuleRows) {
    std::mt19937 rng(417);
    int compared = 0;
    std::set<int32_t> covered[3];
    for (int trial = 0; trial < 60; ++trial) {
        std::string bytes;
        const int groups = 20 + trial * 2;
        for (int i = 0; i < groups * 6; ++i) bytes.push_back(static_cast<char>(0x80 + rng() % 128));
        const int level = trial % 9 == 8 ? 5 : trial % 6;
        const int columns = 10 + trial % 20;
        const auto expected = ZintRows(bytes, level, columns);
        std::u16string data(bytes.begin(), bytes.end());
        for (auto& ch : data) ch = static_cast<char16_t>(static_cast<unsigned char>(ch));
        Pdf417Options o;
        o.level = level;
        o.columns = columns;
        auto engine = MakeEngine(data, o);
        Pdf417Encoder enc(*engine);
        const auto rows = SplitRows(enc.Encode(enc.DataText));
        if (rows.size() != expected.size()) continue;
        ++compared;
        for (size_t r = 0; r < rows.size(); ++r) {
            for (int32_t c = 0; c < enc.Columns; ++c) {
                const size_t k = 17 * static_cast<size_t>(c + 2);
                if (rows[r].substr(k, 17) == expected[r].substr(k, 17)) {
                    covered[r % 3].insert(enc.Codewords[r * static_cast<size_t>(enc.Columns) + static_cast<size_t>(c)]);
                }
            }
            if (rows[r] == expected[r]) continue;
            for (size_t k = 0; k + 17 <= rows[r].size(); k += 17) {
                if (rows[r].substr(k, 17) != expected[r].substr(k, 17)) {
                    const size_t col = k / 17;
                    int32_t cw = -1;
                    if (col == 1) cw = enc.LeftRowIndicator(static_cast<int32_t>(r));
                    else if (col >= 2 && col < 2 + static_cast<size_t>(enc.Columns))
                        cw = enc.Codewords[r * static_cast<size_t>(enc.Columns) + col - 2];
                    ADD_FAILURE() << "row " << r << " col " << col << " cluster " << 3 * (r % 3) << " codeword " << cw;
                    break;
                }
            }
        }
    }
    EXPECT_GT(compared, 30);
    // Most values of every cluster have been seen in agreement.
    for (const auto& c : covered) EXPECT_GT(c.size(), 850u);
}

}  // namespace
}  // namespace zelkar::generation
