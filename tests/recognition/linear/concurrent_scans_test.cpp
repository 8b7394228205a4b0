// Scans of different pictures on several threads at once give what each
// gives alone: the linear reading keeps its state per scan.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "support/command_output.hpp"
#include "zelkar_barcode.h"

namespace zelkar::testing {
namespace {

// Copies each text into a std::string, so the result no longer depends on the scanner's memory.
// The error text is released unread: a scan without texts gives an empty vector, which the
// comparisons in the test then report.
std::vector<std::string> Texts(const std::string& path) {
    char* error = nullptr;
    IntPtrArray texts = BarcodeScanner_ScanF(path.c_str(), &error);
    std::vector<std::string> out;
    if (texts.count > 0) {
        // The first array entry carries the address of a char* list as an integer.
        char** list = reinterpret_cast<char**>(static_cast<intptr_t>(texts.data[0]));
        for (int i = 0; i < texts.count; ++i) out.push_back(list[i]);
    }
    Zelkar_FreeHGlobal(error);
    return out;
}

TEST(LinearConcurrency, ThreadsReadTheirOwnPictures) {
    // Data and expected text differ only for type 16, whose square brackets are read back as round
    // ones.
    const struct { int type; const char* data; const char* text; } symbols[] = {
        {13, "590123412345", "590123412345"}, {20, "Hello World", "Hello World"},
        {37, "0123456", "0123456"},           {16, "[00]123456789012345675", "(00)123456789012345675"},
    };
    std::vector<std::string> paths;
    for (const auto& s : symbols) {
        paths.push_back("/tmp/zelkar_concurrent_" + std::to_string(getpid()) + "_" + std::to_string(paths.size()) + ".png");
        CommandOutput("zint -b " + std::to_string(s.type) + " --quietzones -d '" + s.data + "' -o '" + paths.back() +
                      "' 2>/dev/null");
    }
    std::vector<std::vector<std::string>> alone;
    for (const auto& p : paths) alone.push_back(Texts(p));
    // Stops before any thread starts if a picture reads wrongly alone, since the later comparison
    // relies on these results.
    for (size_t i = 0; i < paths.size(); ++i) ASSERT_EQ(alone[i], std::vector<std::string>{symbols[i].text}) << paths[i];

    // Sized up front so that each thread writes its own element without a lock or reallocation.
    // Four pictures give eight slots; threads 1 and 5 both read picture 1.
    std::vector<std::vector<std::string>> together(paths.size() * 2);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it.
    for (size_t t = 0; t < together.size(); ++t)
        threads.emplace_back([&, t] { together[t] = Texts(paths[t % paths.size()]); });
    for (auto& t : threads) t.join();
    for (size_t t = 0; t < together.size(); ++t) EXPECT_EQ(together[t], alone[t % paths.size()]) << t;
    // Called only after the joins, when no scan is running and the texts are already copied.
    Zelkar_FreeAllAllocated();
    for (const auto& p : paths) std::remove(p.c_str());
}

}  // namespace
}  // namespace zelkar::testing
