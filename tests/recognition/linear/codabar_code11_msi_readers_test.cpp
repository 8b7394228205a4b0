// Codabar, Code 11 and MSI over zint's symbols: start and stop letters
// apart, the Code 11 check characters, the optional MSI check digit, and
// Codabar under checks it cannot meet.
#include <gtest/gtest.h>

#include "linear_reading_support.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/codabar_code11_msi_readers.hpp"
#include "recognition/linear/code39_readers.hpp"
#include "recognition/linear/reader_registry.hpp"
#include "support/command_output.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }
constexpr int kCode11 = 1, kCodabar = 18, kMsi = 47;

std::vector<std::string> Read(int type, const std::string& data, LinearReaderEntry reader, int32_t checkMode = 0,
                              int px = 2) {
    LinearReaderSettings settings;
    settings.CheckMode = checkMode;
    std::vector<std::string> out;
    for (const auto& r : ReadRow(FromModules(ZintModules(type, data), px, 20), reader, settings))
        out.push_back(Utf16ToUtf8(r->GetText()) + "|" + Utf16ToUtf8(r->CheckText.value_or(u"-")) + "|" +
                      std::string(1, static_cast<char>(r->StartValue)) +
                      std::string(1, static_cast<char>(r->StopValue)));
    return out;
}

TEST(CodabarReader, EveryStartAndStopPair) {
    for (char start : std::string("ABCD"))
        for (char stop : std::string("ABCD")) {
            const std::string data = std::string(1, start) + "40156-$:/.+" + stop;
            EXPECT_EQ(Read(kCodabar, data, &CodabarReader::Read),
                      (std::vector<std::string>{"40156-$:/.+|-|" + std::string{start, stop}}))
                << data;
        }
    EXPECT_EQ(Read(kCodabar, "A1234B", &CodabarReader::Read, 2), (std::vector<std::string>{"1234|-|AB"}));
}

// Checks asked for cannot be met: that reader's attempt on the line reads
// nothing, and the readers after it on the same line still read.
TEST(CodabarReader, ChecksAskedForReadNothingAndEndNoScan) {
    EXPECT_TRUE(Read(kCodabar, "A1234B", &CodabarReader::Read, 1).empty());
    const GrayImage picture = FromModules(ZintModules(kCodabar, "A1234B") + "0000000000000000000000000" +
                                              ZintModules(8, "AB1M"),
                                          2, 20);
    GrayScene scene{GrayImage(picture)};
    ReaderHost host(scene.context);
    host.Settings.CheckMode = 1;
    for (R type : {R::Codabar, R::Code39Standard})
        LinearReaderRegistry::Find(Flag(type))->Register(host);
    auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
    ScanLine line(0, picture.Height / 2, picture.Width - 1, picture.Height / 2, scene.context, collector);
    EXPECT_NO_THROW(host.DecodeLine(line));
    ASSERT_EQ(line.Results().size(), 1u);
    EXPECT_EQ(line.Results()[0]->ReadType, Flag(R::Code39Standard));
    EXPECT_EQ(line.Results()[0]->GetText(), u"AB1");
    EXPECT_EQ(line.Results()[0]->CheckText, u"M");  // 10 + 11 + 1 = 22
}

// zint's symbol of the data with --vers set (Code 11: 1 one check
// character, 2 none; MSI: 1 the modulo 10 digit), read by one reader as
// "text|check".
std::vector<std::string> ReadVers(int type, int vers, const std::string& data, LinearReaderEntry reader,
                                  int32_t checkMode = 0) {
    const auto rows = zelkar::testing::DumpRows(zelkar::testing::CommandOutput(
        "zint -b " + std::to_string(type) + (vers ? " --vers=" + std::to_string(vers) : std::string()) + " --dump -d '" + data + "'"));
    LinearReaderSettings settings;
    settings.CheckMode = checkMode;
    std::vector<std::string> out;
    if (rows.empty()) return out;
    for (const auto& r : ReadRow(FromModules(rows[0], 2, 20), reader, settings))
        out.push_back(Utf16ToUtf8(r->GetText()) + "|" + Utf16ToUtf8(r->CheckText.value_or(u"-")));
    return out;
}

using Texts = std::vector<std::string>;

TEST(Code11Reader, OneOrTwoCheckCharacters) {
    // Modulo 11 over weights 1, 2, ... from the right: 5+8+30+12+10+6 = 71, 5.
    EXPECT_EQ(ReadVers(kCode11, 1, "123-45", &Code11Reader::Read), Texts{"123-45|5"});
    EXPECT_EQ(ReadVers(kCode11, 2, "123-455", &Code11Reader::Read), Texts{"123-45|5"});
    EXPECT_TRUE(ReadVers(kCode11, 2, "123-456", &Code11Reader::Read).empty());
    EXPECT_EQ(ReadVers(kCode11, 2, "123-456", &Code11Reader::Read, 2), Texts{"123-456|-"});
    EXPECT_EQ(ReadVers(kCode11, 2, "123-456", &Code11Reader::Read, 1), Texts{});
    // From 12 characters on the last two are the check; ten data characters
    // take two, so eleven characters (ten and one) never pass.
    const std::u16string data = u"0123456789";
    const std::u16string check = LinearCheck::CheckTextFor(Flag(R::Code11), data).value();
    ASSERT_EQ(check.size(), 2u);
    const std::string twelve = Utf16ToUtf8(data + check);
    EXPECT_EQ(ReadVers(kCode11, 2, twelve, &Code11Reader::Read), Texts{"0123456789|" + Utf16ToUtf8(check)});
    EXPECT_TRUE(ReadVers(kCode11, 2, twelve.substr(0, 11), &Code11Reader::Read).empty());
    EXPECT_EQ(ReadVers(kCode11, 2, twelve, &Code11Reader::Read, 2), Texts{twelve + "|-"});
    // zint's own two check characters: the text as drawn without checks.
    EXPECT_EQ(Read(kCode11, "123-45", &Code11Reader::Read, 2).size(), 1u);
}

TEST(MsiReader, OptionalCheckDigit) {
    // Without checks asked for the digit stays in the text.
    EXPECT_EQ(ReadVers(kMsi, 1, "1234567", &MsiReader::Read), Texts{"12345674|-"});
    EXPECT_EQ(ReadVers(kMsi, 1, "1234567", &MsiReader::Read, 1), Texts{"1234567|4"});
    EXPECT_TRUE(ReadVers(kMsi, 0, "12345675", &MsiReader::Read, 1).empty());
    EXPECT_EQ(ReadVers(kMsi, 0, "12345675", &MsiReader::Read), Texts{"12345675|-"});
    EXPECT_EQ(ReadVers(kMsi, 0, "0", &MsiReader::Read), Texts{"0|-"});
}

}  // namespace
}  // namespace zelkar::recognition::testing
