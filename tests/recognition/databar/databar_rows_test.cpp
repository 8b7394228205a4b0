// The DataBar row decoders on run lengths built from module rows: texts,
// the value limits, the checks, the Limited check table against zint, the
// driver's run counts, quiet zones and guards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generation/linear_gs1_postal/databar_encoders.hpp"
#include "generation/linear_gs1_postal/databar_expanded_encoder.hpp"
#include "recognition/databar/databar_decoders.hpp"
#include "support/command_output.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::databar {
namespace {

using generation::RssLimitedEncoder;

// The runs of a module row ('1' bar) at px pixels a module, with `quiet`
// modules of light on both sides: light first and last.
std::vector<int32_t> RunsOf(const std::string& modules, int32_t px, int32_t quiet = 10) {
    const size_t first = modules.find('1'), last = modules.rfind('1');
    std::vector<int32_t> runs = {0};
    bool bar = false;
    for (size_t i = first; i <= last; ++i) {
        const bool b = modules[i] == '1';
        if (b != bar) runs.push_back(0);
        bar = b;
        runs.back() += px;
    }
    runs.front() = (quiet + static_cast<int32_t>(first)) * px;
    runs.push_back((quiet + static_cast<int32_t>(modules.size() - 1 - last)) * px);
    return runs;
}

std::string Zint(int type, const std::string& data) {
    const auto rows = zelkar::testing::ZintRows(type, data);
    return rows.empty() ? std::string() : rows[0];
}

std::shared_ptr<DecodedResult> Scan(const std::vector<int32_t>& runs, const DataBarDecoder& decoder,
                                    int32_t checkMode = 0) {
    LinearReaderSettings settings;
    settings.CheckMode = checkMode;
    return DataBarScanDriver::ScanRuns(runs, decoder, settings);
}

std::u16string TextOf(const std::shared_ptr<DecodedResult>& r) { return r ? r->Text : u"<none>"; }

TEST(DataBarRows, OmnidirectionalTexts) {
    EXPECT_EQ(DataBarOmniDecoder::DigitsOf(170, 616, 1262, 547), u"1234567890123");
    EXPECT_EQ(DataBarOmniDecoder::DigitsOf(0, 0, 0, 7), u"0000000000007");
    // Character values whose pair exceeds 13 digits are no GTIN.
    EXPECT_EQ(DataBarOmniDecoder::DigitsOf(2840, 1596, 2840, 1596), std::nullopt);
    for (const std::string gtin : {"0950110153000", "0000000000000", "9999999999999", "4537077000000"}) {
        const std::string row = Zint(29, gtin);
        for (const int32_t px : {1, 3}) {
            const auto result = Scan(RunsOf(row, px), DataBarOmniDecoder::Instance());
            ASSERT_TRUE(result) << gtin;
            EXPECT_EQ(result->Text, Utf8ToUtf16(gtin));
            EXPECT_EQ(result->ReadType, static_cast<uint64_t>(ToBits(BarCodeReadType::DatabarOmniDirectional)));
        }
    }
}

TEST(DataBarRows, LimitedTextsAndRange) {
    for (const std::string gtin : {"0950110153000", "1999999999999", "0000000000000"}) {
        const auto result = Scan(RunsOf(Zint(30, gtin), 2), DataBarLimitedDecoder::Instance());
        EXPECT_EQ(TextOf(result), Utf8ToUtf16(gtin));
    }
    // L = 613123, R = 1197890: 1234567890123.
    auto row = [](int32_t left, int32_t right) {
        const auto l = *RssLimitedEncoder::CharacterWidths(left), r = *RssLimitedEncoder::CharacterWidths(right);
        return RssLimitedEncoder::BuildPattern({l, RssLimitedEncoder::CheckPattern(l, r), r});
    };
    EXPECT_EQ(TextOf(Scan(RunsOf(Utf16ToUtf8(row(613123, 1197890)), 2), DataBarLimitedDecoder::Instance())),
              u"1234567890123");
    // Values from 2,000,000,000,000 up do not fit the symbol's leading 0 or 1.
    EXPECT_EQ(Scan(RunsOf(Utf16ToUtf8(row(2013570, 2013570)), 2), DataBarLimitedDecoder::Instance()), nullptr);
    EXPECT_EQ(Scan(RunsOf(Utf16ToUtf8(row(993260, 468540)), 2), DataBarLimitedDecoder::Instance()), nullptr);
    EXPECT_EQ(TextOf(Scan(RunsOf(Utf16ToUtf8(row(993260, 468539)), 2), DataBarLimitedDecoder::Instance())),
              u"1999999999999");
}

// Each of the 89 check patterns, as zint draws it for a value whose
// characters select it.
TEST(DataBarRows, LimitedCheckTableMatchesZint) {
    std::vector<bool> seen(89, false);
    int32_t found = 0;
    for (int64_t value = int64_t{12345} * 2013571; found < 89 && value < 13000 * int64_t{2013571}; value += 7919) {
        const auto l = *RssLimitedEncoder::CharacterWidths(static_cast<int32_t>(value / 2013571));
        const auto r = *RssLimitedEncoder::CharacterWidths(static_cast<int32_t>(value % 2013571));
        const int32_t index = DataBarLimitedDecoder::CheckIndex(l, r);
        if (seen[static_cast<size_t>(index)]) continue;
        seen[static_cast<size_t>(index)] = true;
        ++found;
        std::string digits = std::to_string(value);
        digits.insert(0, 13 - digits.size(), '0');
        const std::vector<int32_t> runs = RunsOf(Zint(30, digits), 1);
        const std::vector<int32_t> check(runs.begin() + 16, runs.begin() + 30);
        const auto& expected = symbology::kDataBarLimitedChecks[static_cast<size_t>(index)];
        EXPECT_EQ(check, std::vector<int32_t>(expected.begin(), expected.end())) << "check " << index << " " << digits;
        EXPECT_EQ(TextOf(Scan(runs, DataBarLimitedDecoder::Instance())), Utf8ToUtf16(digits));
    }
    EXPECT_EQ(found, 89);
}

// An Expanded row of three data characters with a valid check character:
// light, guard, check, A1, D1 (reversed), D2, A2, D3, guard, light.
std::vector<int32_t> ExpandedRow(int32_t d1, int32_t d2, int32_t d3) {
    using generation::RssExpandedEncoder;
    std::vector<Widths> data = {*RssExpandedEncoder::CharacterWidths(d1), *RssExpandedEncoder::CharacterWidths(d2),
                                *RssExpandedEncoder::CharacterWidths(d3)};
    const auto check = *RssExpandedEncoder::CharacterWidths(DataBarExpandedDecoder::Checksum(data, 4));
    std::vector<int32_t> runs = {20, 1};
    auto append = [&](const auto& widths, bool reversed) {
        if (reversed)
            runs.insert(runs.end(), widths.rbegin(), widths.rend());
        else
            runs.insert(runs.end(), widths.begin(), widths.end());
    };
    append(check, false);
    append(symbology::kDataBarExpandedFinders[0], false);
    append(data[0], true);
    append(data[1], false);
    append(symbology::kDataBarExpandedFinders[1], false);
    append(data[2], true);
    runs.insert(runs.end(), {1, 1, 20});
    return runs;
}

TEST(DataBarRows, ExpandedDataCharactersCarryTwelveBits) {
    const auto& decoder = DataBarExpandedDecoder::Instance();
    const auto row = decoder.DecodeRow(ExpandedRow(4095, 0, 1));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->Text,
              u"111111111111"
              u"000000000000"
              u"000000000001");
    EXPECT_TRUE(decoder.VerifyCheck(*row));
    // Values 4096 to 4191 fit the character set but not the 12 bits.
    EXPECT_EQ(decoder.DecodeRow(ExpandedRow(4100, 0, 1)), std::nullopt);
}

TEST(DataBarRows, ChecksAndCheckMode) {
    std::vector<int32_t> runs = RunsOf(Zint(29, "0950110153000"), 3);
    // A right finder of another value: the check fails, unless checks are off.
    std::vector<int32_t> other = RunsOf(Zint(29, "0950110153001"), 3);
    std::copy(other.begin() + 31, other.begin() + 36, runs.begin() + 31);
    EXPECT_EQ(Scan(runs, DataBarOmniDecoder::Instance()), nullptr);
    EXPECT_EQ(TextOf(Scan(runs, DataBarOmniDecoder::Instance(), 2)), u"0950110153000");

    std::vector<int32_t> limited = RunsOf(Zint(30, "0950110153000"), 2);
    limited[20] += 2;  // a check pattern element a module wider, the next one narrower
    limited[21] -= 2;
    EXPECT_EQ(Scan(limited, DataBarLimitedDecoder::Instance()), nullptr);
    EXPECT_TRUE(Scan(limited, DataBarLimitedDecoder::Instance(), 2));
}

TEST(DataBarRows, RunCountsQuietZonesAndGuards) {
    const std::vector<int32_t> runs = RunsOf(Zint(29, "2001234567890"), 2);
    ASSERT_EQ(runs.size(), 47u);
    EXPECT_TRUE(Scan(runs, DataBarOmniDecoder::Instance()));
    // 46 runs: nothing for any decoder.
    const std::vector<int32_t> short46(runs.begin(), runs.end() - 1);
    EXPECT_EQ(Scan(short46, DataBarOmniDecoder::Instance()), nullptr);
    EXPECT_EQ(Scan(short46, DataBarLimitedDecoder::Instance()), nullptr);
    EXPECT_EQ(Scan(short46, DataBarExpandedDecoder::Instance()), nullptr);
    // 48 runs are no Omnidirectional or Limited row.
    std::vector<int32_t> longer = runs;
    longer.insert(longer.end(), {2, 40});
    EXPECT_FALSE(DataBarOmniDecoder::Instance().TakesRunCount(longer.size()));
    EXPECT_FALSE(DataBarLimitedDecoder::Instance().TakesRunCount(longer.size()));
    EXPECT_TRUE(DataBarExpandedDecoder::Instance().TakesRunCount(longer.size()));
    // The quiet zones: five times the narrowest run (2 pixels), not less.
    std::vector<int32_t> quiet = runs;
    quiet.front() = 10;
    EXPECT_TRUE(Scan(quiet, DataBarOmniDecoder::Instance()));
    quiet.front() = 9;
    EXPECT_EQ(Scan(quiet, DataBarOmniDecoder::Instance()), nullptr);
    // A guard bar blurred to one and a half modules still reads; two modules do not.
    std::vector<int32_t> guard = runs;
    guard[1] = 3;
    guard[0] -= 1;
    EXPECT_TRUE(Scan(guard, DataBarOmniDecoder::Instance()));
    guard[1] = 4;
    guard[0] -= 1;
    EXPECT_EQ(Scan(guard, DataBarOmniDecoder::Instance()), nullptr);
}

}  // namespace
}  // namespace zelkar::recognition::databar
