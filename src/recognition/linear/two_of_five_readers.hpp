#pragma once
// The ten readers of the 2 of 5 family. Standard, IATA and Matrix 2 of 5
// read one digit per character; Interleaved 2 of 5 and its forms (Italian
// Post 25, ITF-14, ITF-6, Deutsche Post Identcode and Leitcode, OPC) read a
// digit pair per character and differ in read type, length rule and check.
// Every reading must also pass the narrow/wide reading test of its line.

#include <cstdint>
#include <string>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/linear_reader.hpp"

namespace zelkar::recognition {

class ScanLine;

struct Standard2of5Reader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& candidate);
};

struct Iata2of5Reader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& candidate);
};

struct Matrix2of5Reader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& candidate);
};

struct Interleaved2of5Reader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& candidate);
    // Each pair value 0-99 as two digits (bars first, then spaces).
    static std::u16string PairsToDigits(std::u16string_view values);
};

struct ItalianPost25Reader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& candidate);
};

struct Itf14Reader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& candidate);
};

// Exactly six digits, no check digit.
struct Itf6Reader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
};

// 12 digits are an Identcode (checked); other lengths stay Interleaved 2 of 5.
struct IdentcodeReader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& candidate);
};

// 14 digits are a Leitcode (checked); other lengths stay Interleaved 2 of 5.
struct LeitcodeReader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& candidate);
};

struct OpcReader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool ValidateCheck(DecodedResult& candidate);
};

}  // namespace zelkar::recognition
