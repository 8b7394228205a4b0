// The merge passes of the Code 39 family and Codabar: a Code 39 reading cut
// short by a row that left a tilted symbol early goes beside the whole
// reading, whichever of the two read types each has; a Codabar reading (no
// check) goes when the rows at its place read another character there as
// often as it was read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "linear_reading_support.hpp"
#include "recognition/linear/codabar_code11_msi_readers.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }

std::vector<std::string> Texts(const ResultLog& log) {
    std::vector<std::string> out;
    for (const auto& r : log) out.push_back(Utf16ToUtf8(r->GetText()));
    std::sort(out.begin(), out.end());
    return out;
}

std::shared_ptr<DecodedResult> Reading(std::u16string text, R type, int32_t x, int32_t y, int32_t w, float height) {
    auto r = DecodedResult::FromTextAndPoints(std::move(text), Flag(type),
                                              {{x, y}, {x + w, y}, {x + w, y + 40}, {x, y + 40}});
    r->Quality = 100;
    r->Height = height;
    return r;
}

// The whole symbol read as Code 39 on rows of its own region, its first
// characters read as full ASCII by a row (of no height) that left the bars:
// the duplicates rule, which weighs readings of two types by their boxes,
// kept the short one and dropped the whole one.
TEST(Code39CodabarMerge, ShortCode39ReadingGoesBesideTheWholeOne) {
    for (R shortType : {R::Code39Extended, R::Code39Standard}) {
        ResultLog list = {Reading(u" WWW.CITRONSOFT.COM ", R::Code39Standard, 10, 10, 340, 40),
                          Reading(u" WWW.CITRONSOF", shortType, 10, 12, 250, 0),
                          // The same characters on another label stay.
                          Reading(u" WWW.CITRONSOF", shortType, 10, 600, 250, 0)};
        LinearMergePasses::RunAll(list, {});
        EXPECT_EQ(Texts(list), (std::vector<std::string>{" WWW.CITRONSOF", " WWW.CITRONSOFT.COM "}));
        ASSERT_FALSE(list.empty());
        for (const auto& r : list)
            if (r->GetText() == u" WWW.CITRONSOF") EXPECT_EQ(r->GetPoints()[0].Y, 600);
    }
}

// A Codabar symbol whose upper half reads A1234B and whose lower half has
// its second character misprinted (A1934B: the same widths, another
// pattern), read on located rows of one region.
class CodabarRows {
public:
    CodabarRows() : scene_(Picture()), collector_(std::make_shared<ResultCollector>(std::make_shared<ResultsByType>())) {}

    // A located row across the picture at height y, read by the Codabar reader.
    void ReadRow(int32_t y) {
        const GrayImage& picture = *scene_.context.Gray;
        auto line = std::make_unique<LocatedScanLine>(0, y, picture.Width - 1, y, scene_.context, collector_);
        line->Index = 1;
        std::vector<uint8_t> values;
        for (int32_t x = 0; x < picture.Width; ++x)
            values.push_back(picture.Pixels[static_cast<size_t>(x + y * picture.Width)] < 128 ? 0 : 255);
        line->BuildRuns(values);
        line->ValueOrigin = {0, static_cast<float>(y)};
        line->ValueStep = {1, 0};
        CodabarReader::Read(*line, {});
        lines_.push_back(std::move(line));
    }
    // The texts the pass keeps of the rows' readings.
    std::vector<std::string> Kept() {
        ResultLog list;
        for (const auto& [type, results] : *collector_->Results())
            for (const auto& r : results) list.push_back(r);
        LinearMergePasses::DropContradictedCodabarReadings(list, collector_->Results()->Rows());
        return Texts(list);
    }
    static constexpr int32_t kHalf = 30;

private:
    static GrayImage Picture() {
        const GrayImage top = FromModules(ZintModules(18, "A1234B"), 3, kHalf);
        const GrayImage bottom = FromModules(ZintModules(18, "A1934B"), 3, kHalf);
        GrayImage picture(top.Width, 2 * kHalf, 255);
        std::copy(top.Pixels.begin(), top.Pixels.end(), picture.Pixels.begin());
        if (bottom.Width == top.Width)
            std::copy(bottom.Pixels.begin(), bottom.Pixels.end(), picture.Pixels.begin() + top.Pixels.size());
        return picture;
    }
    GrayScene scene_;
    std::shared_ptr<ResultCollector> collector_;
    std::vector<std::unique_ptr<LocatedScanLine>> lines_;
};

TEST(Code39CodabarMerge, CodabarReadingOtherRowsReadOtherwiseGoes) {
    const int32_t top = CodabarRows::kHalf / 2, bottom = CodabarRows::kHalf + CodabarRows::kHalf / 2;
    {
        // One row each way: neither is trusted.
        CodabarRows rows;
        rows.ReadRow(top);
        rows.ReadRow(bottom);
        EXPECT_TRUE(rows.Kept().empty());
    }
    {
        // Two rows against one: the one goes.
        CodabarRows rows;
        rows.ReadRow(top);
        rows.ReadRow(top + 4);
        rows.ReadRow(bottom);
        EXPECT_EQ(rows.Kept(), std::vector<std::string>{"1234"});
    }
    {
        // Rows that agree keep their reading.
        CodabarRows rows;
        rows.ReadRow(bottom);
        rows.ReadRow(bottom + 4);
        EXPECT_EQ(rows.Kept(), std::vector<std::string>{"1934"});
    }
}

}  // namespace
}  // namespace zelkar::recognition::testing
