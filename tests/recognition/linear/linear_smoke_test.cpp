/*
 * Prints what the linear read stage finds in a few zint symbols at each quarter turn, with text,
 * read type and angle; nothing is compared, so only a crash or an escaping exception fails it.
 */
#include <gtest/gtest.h>

#include "symbology/bar_code_read_type.hpp"
#include "linear_reading_support.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::testing {
namespace {

constexpr uint64_t kAll = static_cast<uint64_t>(ToBits(BarCodeReadType::AllSupportedTypes));

TEST(LinearSmoke, Reads) {
    struct Case { int type; const char* data; };
    for (const Case c : {Case{13, "590123412345"}, Case{20, "Hello"}, Case{37, "0123456"}, Case{13, "5901234"}, Case{34, "01234567890"}, Case{16, "[01]12345678901231"}}) {
        const std::string modules = ZintModules(c.type, c.data);
        for (int q = 0; q < 4; ++q) {
            // Odd q swaps width and height, so the bars then lie horizontally.
            ResultLog log = ReadLinear(Turned(FromModules(modules, 2, 40), q), kAll);
            std::string texts;
            for (auto& r : log) texts += Utf16ToUtf8(r->GetText()) + "[" + std::to_string(r->ReadType) + "," + std::to_string(r->Angle) + "] ";
            std::printf("%s q%d: %s\n", c.data, q, texts.c_str());
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition::testing
