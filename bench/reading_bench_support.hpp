#pragma once
// Whole scans of encoded pictures through the C exports, beside zxing-cpp
// 3.1.1 (and Debian's 1.4 where a benchmark had it) on the same pictures in
// the same run. Every side starts from the same encoded bytes: ours through a
// stream handle and BarcodeScanner_ScanSBI / ScanS, zxing-cpp after decoding
// with the library's own codec (the decode is timed on every side). Each
// benchmark reports the CPU time of its thread per scan ("cpu_ms/scan") and,
// in real time, the scans per second of all its threads. Pictures come from
// the samples folder: ZELKAR_SAMPLES, else ../shared/samples beside the
// repository.

#include <benchmark/benchmark.h>

#include <ZXing/BarcodeFormat.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zelkar::bench {

struct EncodedPicture {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The samples root; empty when it does not exist.
std::string SamplesRoot();
// Every .png/.jpg/.jpeg/.gif/.bmp of a samples folder (name relative to the
// root, e.g. "qrcode-1"), sorted by name; empty when the folder is missing.
std::vector<EncodedPicture> LoadSamples(const std::string& folder);
// The photo scaled by `scale` (nearest neighbour) and pasted at (x, y) into a
// white picture of width x height, encoded as JPEG (quality 92): the large
// pictures of the benchmarks, made at start-up. Empty bytes on failure.
EncodedPicture Enlarged(const EncodedPicture& photo, int32_t width, int32_t height, double scale, int32_t x,
                        int32_t y);

// The decoded size of a picture (0 x 0 when it does not decode).
void PictureSize(const EncodedPicture& picture, int32_t& width, int32_t& height);

// One whole scan through the C exports; type is a BarCodeType number, 0 for
// every type. Returns the number of results (texts).
int ScanThroughExports(const EncodedPicture& picture, int32_t type);
// One zxing-cpp ReadBarcodes over the decoded picture (TryHarder, TryRotate,
// as its defaults). Returns the number of valid results.
int ScanWithZxing(const EncodedPicture& picture, ZXing::BarcodeFormats formats);

// One scan of the library by read-type mask (ZELKAR_READ_...; 0 for every
// type) through the scanner of a stream. Returns the number of results.
int ScanForTypes(const EncodedPicture& picture, int64_t mask);
// The CPU time of the calling thread, in milliseconds.
double ThreadCpuMs();

// Registers "<label>/ours", "<label>/zxing3" and, with `withZxing14`,
// "<label>/zxing" (1.4), at 1 and 8 threads. Each iteration scans every
// picture once. Nothing is registered for an empty list.
void RegisterReadingSides(const std::string& label, std::vector<EncodedPicture> pictures,
                          std::function<int(const EncodedPicture&)> ours, ZXing::BarcodeFormats formats,
                          bool withZxing14);
// RegisterReadingSides with ScanThroughExports(type) and zxing-cpp 1.4.
void RegisterReadingPair(const std::string& label, std::vector<EncodedPicture> pictures, int32_t type,
                         ZXing::BarcodeFormats formats);

// A sample folder with the read types of its own symbols (0: none, the
// folder is scanned for every type only) and the matching zxing-cpp formats.
struct SampleFolder {
    const char* Name;
    int64_t Own;
    ZXing::BarcodeFormats Formats;
};
const std::vector<SampleFolder>& SampleFolders();

// The usual four pairs of one family: the pictures with one read type and
// with every type, each beside zxing-cpp with the matching formats.
void RegisterFamily(const std::string& label, const std::vector<EncodedPicture>& pictures, int32_t type,
                    ZXing::BarcodeFormats formats);

// A page of RegisterCentredPages: the photo scaled by `scale` (nearest
// neighbour) and centred on a white width x height page.
struct PageSize {
    const char* label;
    int32_t width, height;
    double scale;
};

// RegisterFamily for the sample `picture` of `folder` centred on each page
// size. With the environment variable `dump_variable` naming a folder, the
// pages are also written there as <width>.jpg (to time other readers on
// them). False when the photo is missing.
bool RegisterCentredPages(const std::string& folder, const std::string& picture, std::span<const PageSize> sizes,
                          int32_t type, ZXing::BarcodeFormats formats, const char* dump_variable);

}  // namespace zelkar::bench
