// Code 128 PNGs per second through the C exports, beside the zint command
// writing the same symbols (`zint --batch` over a file of the same texts),
// in one run. Both write one PNG file per text into a temporary folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zelkar_barcode.h"

namespace {

// Both benchmarks count this many items per iteration, so their items per second can be compared
// directly.
constexpr int kTexts = 500;

// Letters, digit runs and mixed sets, as hosts send them.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int i = 0; i < kTexts; ++i) {
            // Each kind gets 125 of the 500 texts. For example, i = 1 gives "100007919", i = 2
            // "ABC-2-xyz" and i = 3 "order 93 ok"; the digit runs stay nine digits long up to i =
            // 497, which gives 103935743.
            switch (i % 4) {
                case 0: t.push_back("Item" + std::to_string(i)); break;
                case 1: t.push_back(std::to_string(100000000 + i * 7919)); break;
                case 2: t.push_back("ABC-" + std::to_string(i) + "-xyz"); break;
                default: t.push_back("order " + std::to_string(i * 31) + " ok"); break;
            }
        }
        return t;
    }();
    return texts;
}

std::filesystem::path Folder(const char* name) {
    // The process id keeps two runs at the same time out of each other's folder, which each
    // benchmark deletes at its end.
    auto folder = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_Code128PngFilesThroughExports(benchmark::State& state) {
    const auto folder = Folder("zelkar_bench_png_");
    char* error = nullptr;
    for (auto _ : state) {
        int n = 0;
        for (const std::string& text : Texts()) {
            ZelkarHandle settings = BarcodeSettings_CreateBarcodeSettings(&error);
            BarcodeSettings_set_Type(settings, 9, &error);
            BarcodeSettings_set_Data(settings, text.c_str(), &error);
            ZelkarHandle generator = BarCodeGenerator_CreateBarCodeGeneratorS(settings, &error);
            const IntPtrArray png = BarCodeGenerator_GenerateImageBytes(generator, &error);
            // data[0] carries the address of the PNG block as an integer and count its length in
            // bytes. The block has to be released with Zelkar_FreeHGlobal, after the write.
            auto* bytes = reinterpret_cast<char*>(static_cast<intptr_t>(png.data[0]));
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the block is freed. As n restarts with each iteration, out1.png to out500.png
            // are overwritten and the folder does not grow.
            std::ofstream(folder / ("out" + std::to_string(++n) + ".png"), std::ios::binary)
                .write(bytes, png.count);
            Zelkar_FreeHGlobal(bytes);
            Zelkar_FreeHandle(generator);
            Zelkar_FreeHandle(settings);
        }
    }
    if (error != nullptr) state.SkipWithError(error);
    state.SetItemsProcessed(state.iterations() * kTexts);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Code128PngFilesThroughExports)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Code128PngFilesByZintBatch(benchmark::State& state) {
    if (std::system("zint --version >/dev/null 2>&1") != 0) {
        state.SkipWithError("zint is not installed");
        return;
    }
    const auto folder = Folder("zelkar_bench_zint_");
    {
        // The inner scope closes the stream, which flushes the texts to disk before zint opens the
        // file.
        std::ofstream input(folder / "texts.txt");
        for (const std::string& text : Texts()) input << text << '\n';
    }
    // The cd makes the relative input and output names land in the folder. Zint makes one symbol
    // per input line and puts its number in place of the tildes.
    const std::string command = "cd '" + folder.string() +
                                "' && zint --batch -b 20 --filetype=PNG -i texts.txt -o 'out~~~~.png' >/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("zint failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
    std::filesystem::remove_all(folder);
}
// Zint works in a child process, whose time this process's CPU clock would miss, hence wall time
// here and in the benchmark it is compared with.
BENCHMARK(BM_Code128PngFilesByZintBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
