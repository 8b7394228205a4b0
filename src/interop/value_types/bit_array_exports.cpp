// The BitArrayHelper_ exports: bit arrays from texts of 0 and 1, and the
// first or last bit array taken out of an array of bit arrays.

#include "interop/value_types/bit_array.hpp"
#include "interop/value_types/value_export.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;

extern "C" {

ZELKAR_API ZelkarHandle BitArrayHelper_ToBitArray(const char* text, char** error) {
    return Export(__func__, error, [&] { return BitArrayHelper::ToBitArray(TextArg(text)); });
}

ZELKAR_API IntPtrArray BitArrayHelper_ToBitMatrix(const char* const* rows, int32_t count, char** error) {
    return Export(__func__, error, [&] { return BitArrayHelper::ToBitMatrix(TextListArg(rows, count)); });
}

// The handle's list is made to hold the shortened array, so repeated calls
// take successive elements.
ZELKAR_API ZelkarHandle BitArrayHelper_PopFront(ZelkarHandle array, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<BitArrayList>(array)->PopFront(); });
}

ZELKAR_API ZelkarHandle BitArrayHelper_PopBack(ZelkarHandle array, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<BitArrayList>(array)->PopBack(); });
}

}  // extern "C"
