// Loading the installed fonts (cold: the first pass, warm: later passes) and
// measuring text on a loaded face.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "fonts/sfnt_font_reader.hpp"

namespace {

using namespace zelkar::fonts;

std::vector<FontFileEntry> InstalledFontFiles() {
    std::vector<FontFileEntry> files;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception when the
    // iterator is made.
    for (const auto& e : std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec)) {
        const auto ext = e.path().extension().string();
        // The comparison is case-sensitive, so a file ending in ".TTF" is left out.
        if (ext == ".ttf" || ext == ".ttc" || ext == ".otf") files.push_back(FontFileEntry{e.path().string()});
    }
    return files;
}

// Lists every face of every file and loads each one.
size_t LoadAll(const std::vector<FontFileEntry>& files) {
    std::vector<FontFaceDescriptor> faces;
    // Faces from all files gather in one list first, since a .ttc collection can hold several.
    for (const auto& f : files) SfntFontReader().EnumerateFaces(faces, f, 0);
    size_t glyphs = 0;
    for (const auto& d : faces) {
        // A face that throws adds nothing to the sum and the pass goes on, so one unreadable font
        // does not end the benchmark.
        try {
            const auto face = SfntFontReader().LoadFace(d, d.fullName.value_or(u""));
            glyphs += static_cast<size_t>(face->characterMap->GlyphCount());
        } catch (const std::exception&) {
        }
    }
    // The sum gives the caller a result that depends on the loads, for DoNotOptimize to keep.
    return glyphs;
}

void BM_LoadInstalledFontsCold(benchmark::State& state) {
    // Listed before the timed loop, so the folder walk is not part of the measured load.
    const auto files = InstalledFontFiles();
    for (auto _ : state) benchmark::DoNotOptimize(LoadAll(files));
    state.counters["files"] = static_cast<double>(files.size());
}
// One pass only: the first load after start-up.
BENCHMARK(BM_LoadInstalledFontsCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadInstalledFontsWarm(benchmark::State& state) {
    const auto files = InstalledFontFiles();
    // An untimed pass, so that the timed ones find the files already read once.
    LoadAll(files);
    for (auto _ : state) benchmark::DoNotOptimize(LoadAll(files));
}
BENCHMARK(BM_LoadInstalledFontsWarm)->Unit(benchmark::kMillisecond);

void BM_LoadOneFace(benchmark::State& state) {
    FontFaceDescriptor d;
    // Only the path is filled in; the other descriptor fields keep their defaults, and the face is
    // loaded again in each iteration.
    d.file.path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    for (auto _ : state) benchmark::DoNotOptimize(SfntFontReader().LoadFace(d, u""));
}
BENCHMARK(BM_LoadOneFace)->Unit(benchmark::kMillisecond);

void BM_MeasureText(benchmark::State& state) {
    FontFaceDescriptor d;
    d.file.path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const auto face = SfntFontReader().LoadFace(d, u"");
    // Ordinary words and digits are joined by letter pairs that fonts often kern (AV, WA) and two
    // characters outside ASCII.
    const std::u16string text = u"Code 128 sample text, AVAVA WAVE 0123456789 \u00e9\u20ac";
    for (auto _ : state) {
        // Reset for each call, so that none starts with the value left by the one before.
        bool applied = false;
        benchmark::DoNotOptimize(face->MeasureText(text, true, 0, true, applied, 12.0f));
    }
}
BENCHMARK(BM_MeasureText);

}  // namespace
