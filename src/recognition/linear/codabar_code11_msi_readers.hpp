#pragma once
// Codabar, Code 11 and MSI: narrow/wide symbologies whose text is the data
// characters as read; they differ in their check characters.

#include <cstdint>

#include "recognition/linear/linear_reader.hpp"

namespace zelkar::recognition {

class ScanLine;

struct CodabarReader {
    // No check character is validated; the start and stop letters stay in
    // StartValue and StopValue. Checks asked for (CheckMode 1) cannot be
    // met, so that attempt on the line reads nothing.
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
};

struct Code11Reader {
    // One check character below 12 characters, two from 12 on, validated
    // unless CheckMode is 2.
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& result);
};

struct MsiReader {
    // The modulo 10 check digit, validated only with CheckMode 1.
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& result);
};

}  // namespace zelkar::recognition
