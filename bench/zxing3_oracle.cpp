/*
 * Runs barcode scans through a separately loaded zxing-cpp module, reached only by C function
 * pointers. Each public function gets those pointers from Loaded, which opens the module on the
 * first call and keeps it for the life of the process. Zxing3Formats turns a format set into the
 * name list that the two scanning functions take, and both of these decode the picture anew on
 * every call.
 */
#include "zxing3_oracle.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "platform/raster/codec.hpp"

namespace zelkar::bench {

namespace {

using ReadFunction = int (*)(const uint8_t*, int, int, int, int, const char*);
using FormatsFunction = int (*)(const char*, char*, int);
using TextsFunction = int (*)(const uint8_t*, int, int, int, int, const char*, int,
                              void (*)(const char*, int, void*), void*);

// The pointer types must match the module's exported functions exactly; dlsym returns untyped
// addresses, so a mismatch would go unnoticed until the call.
struct Module {
    ReadFunction Read = nullptr;
    FormatsFunction Formats = nullptr;
    TextsFunction Texts = nullptr;
};

// Initialisation of a static local is thread-safe, so benchmark threads may make the first call
// together.
const Module& Loaded() {
    static const Module module = [] {
        // Deep binding keeps zxing-cpp 3.1.1 on its own symbols beside 1.4.
        void* handle = dlopen(ZELKAR_ZXING3_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        Module m;
        if (handle != nullptr) {
            m.Read = reinterpret_cast<ReadFunction>(dlsym(handle, "ZelkarZxing3Read"));
            m.Formats = reinterpret_cast<FormatsFunction>(dlsym(handle, "ZelkarZxing3Formats"));
            m.Texts = reinterpret_cast<TextsFunction>(dlsym(handle, "ZelkarZxing3ReadTexts"));
        }
        // After a failed dlopen all three pointers are still null, so this one test covers a
        // missing module and a missing function.
        if (m.Read == nullptr || m.Formats == nullptr || m.Texts == nullptr) {
            std::fprintf(stderr, "zxing-cpp 3.1.1 module %s: %s\n", ZELKAR_ZXING3_MODULE, dlerror());
            std::exit(2);
        }
        return m;
    }();
    return module;
}

}  // namespace

std::string Zxing3Formats(ZXing::BarcodeFormats formats) {
    if (formats.empty()) return {};
    const std::string names = ZXing::ToString(formats);
    char parsed[512];
    Loaded().Formats(names.c_str(), parsed, sizeof parsed);
    // Only the first byte matters, so a list cut to fit the buffer still passes.
    if (parsed[0] == '\0') {
        std::fprintf(stderr, "zxing-cpp 3.1.1 takes none of the formats \"%s\"\n", names.c_str());
        std::exit(2);
    }
    return names;
}

int ScanWithZxing3(const EncodedPicture& picture, const std::string& formats) {
    const auto bitmap = raster::DecodeBitmap(picture.bytes);
    // An undecodable picture counts as 0 results, the same as one without a symbol.
    if (!bitmap) return 0;
    return Loaded().Read(reinterpret_cast<const uint8_t*>(bitmap->Pixels()), bitmap->Width(), bitmap->Height(),
                         bitmap->Stride(), 0, formats.c_str());
}

std::vector<std::string> ReadWithZxing3(const EncodedPicture& picture, const std::string& formats, bool addOns) {
    std::vector<std::string> texts;
    const auto bitmap = raster::DecodeBitmap(picture.bytes);
    if (!bitmap) return texts;
    Loaded().Texts(reinterpret_cast<const uint8_t*>(bitmap->Pixels()), bitmap->Width(), bitmap->Height(),
                   bitmap->Stride(), 0, formats.c_str(), addOns ? 1 : 0,
                   [](const char* text, int length, void* user) {
                       static_cast<std::vector<std::string>*>(user)->emplace_back(text, static_cast<size_t>(length));
                   },
                   &texts);
    return texts;
}

}  // namespace zelkar::bench
