// The Zelkar_ exports: release of handles and memory, and two constructors.

#include "interop/export_frame.hpp"
#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "util/stream.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;

extern "C" {

ZELKAR_API void Zelkar_FreeHandle(ZelkarHandle handle) {
    Swallow([&] { HandleTable::Instance().Release(handle); });
}

ZELKAR_API void Zelkar_FreeAllAllocated(void) {
    // Handles are released before the memory blocks, and each step has a Swallow of its own.
    Swallow([&] { HandleTable::Instance().ReleaseAll(); });
    Swallow([&] { AllocationList::Instance().FreeAll(); });
}

ZELKAR_API void Zelkar_FreeHGlobal(void* block) {
    Swallow([&] { AllocationList::Instance().Free(block); });
}

ZELKAR_API void Zelkar_LogDebug(ZelkarBool flag) { g_debugFlag = flag != 0; }

// There is no error argument, so a zero handle is the sign of failure. Each part must be 0 to 255,
// or its bits would spill into the neighbouring channel.
ZELKAR_API ZelkarHandle Zelkar_CreateColor(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    return Swallow([&]() -> ZelkarHandle {
        auto inRange = [](int32_t v) { return v >= 0 && v <= 255; };
        if (!inRange(alpha) || !inRange(red) || !inRange(green) || !inRange(blue)) return 0;
        // The casts come before the shifts because an alpha of 128 or more, moved up 24 bits,
        // exceeds int32_t. Parts 255, 16, 32, 48 give 0xFF102030.
        const uint32_t argb = (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
                              (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
        return ValueToPtr(Color::FromArgb(argb));
    });
}

ZELKAR_API ZelkarHandle Zelkar_CreateStream(const uint8_t* bytes, int32_t length) {
    return Swallow([&]() -> ZelkarHandle {
        // A negative length must be refused before the cast to size_t, which would make it huge. A
        // null pointer is accepted only with length 0.
        if (length < 0 || (length > 0 && !bytes)) return 0;
        auto stream = MemoryStream::Fixed(std::span<const uint8_t>(bytes, static_cast<size_t>(length)), true);
        return ObjectToPtr(stream);
    });
}

}  // extern "C"
