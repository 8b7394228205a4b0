#pragma once
// Test helpers for the C exports' results: a returned text and the error
// slot, read and freed.

#include <string>

#include "zelkar_barcode.h"

namespace zelkar::testing {

// The text of a returned block ("<null>" for none); the block is freed.
inline std::string Take(char* block) {
    std::string s = block ? block : "<null>";
    Zelkar_FreeHGlobal(block);
    return s;
}

// The error text of the slot ("" when the call succeeded); the slot is freed and cleared.
inline std::string TakeError(char*& error) {
    std::string s = error ? error : "";
    Zelkar_FreeHGlobal(error);
    error = nullptr;
    return s;
}

}  // namespace zelkar::testing
