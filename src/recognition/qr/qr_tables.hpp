#pragma once
// The constant tables of QR Code and Micro QR (ISO/IEC 18004) that the
// readers look up: symbol sizes, format and version information words,
// block structure, alignment centres, the alphanumeric set, Micro QR data
// capacities and the character-count and mode-indicator widths. Versions
// are 1-40 (QR Code) or 1-4 (M1-M4); levels L 0, M 1, Q 2, H 3. An index
// outside a table raises IndexOutOfRangeException.

#include <array>
#include <cstdint>
#include <span>

namespace zelkar::recognition {

// A masked 15-bit format information word and its 5-bit data value.
struct QrFormatCode {
    int32_t Code;
    int32_t Data;
};

struct QrTables {
    // Modules per side: 17 + 4 x version.
    static int32_t SymbolSize(int32_t version);
    // 11, 13, 15, 17 for M1-M4.
    static int32_t MicroSymbolSize(int32_t version);
    // The 18-bit version words of versions 7-40; entry i is version i + 7.
    static std::span<const int32_t> VersionCodes();
    // Entry d holds the word of data value d (level bits 4-3, mask bits 2-0).
    static std::span<const QrFormatCode> FormatCodes();
    // Entry d holds the word of data value d (symbol number bits 4-2, mask bits 1-0).
    static std::span<const QrFormatCode> MicroFormatCodes();
    // The character of an alphanumeric value 0-44.
    static char16_t Alphanumeric(int32_t value);
    // Data and check modules of M1-M4: 36, 80, 132, 192.
    static int32_t MicroDataModules(int32_t version);
    // Data bits of a Micro QR version and level (L, M, Q); -1 where undefined.
    static int32_t MicroDataBits(int32_t version, int32_t level);
    static int32_t TotalCodewords(int32_t version);
    // Error-correction codewords of the whole symbol.
    static int32_t EcCodewords(int32_t version, int32_t level);
    // Misdecode-protection codewords of a block: check codewords that only
    // detect (1-L 3, 1-M 2, 1-Q 1, 1-H 1, 2-L 2, 3-L 1, else 0). A block
    // corrects at most (check codewords - these) / 2 codewords.
    static int32_t MisdecodeProtection(int32_t version, int32_t level);
    // The same of M1-M4 (M1 2, M2-L 3, M2-M 2, M3-L 2, M4-L 2, else 0): M1
    // detects errors only.
    static int32_t MicroMisdecodeProtection(int32_t version, int32_t level);
    // Blocks of the shorter first group and of the longer second group.
    static int32_t Group1Blocks(int32_t version, int32_t level);
    static int32_t Group2Blocks(int32_t version, int32_t level);
    // Seven coordinates padded with -1.
    static const std::array<int32_t, 7>& AlignmentCentres(int32_t version);
};

// Mode indexes of the count tables: 0 numeric, 1 alphanumeric, 2 byte, 3 Kanji.
struct QrCharacterCountTable {
    // Count indicator width of a QR Code mode by version group 1-9, 10-26, 27-40.
    static int32_t CountBits(int32_t mode, int32_t version);
    // Count indicator width of a Micro QR version and mode; -1 where the mode
    // does not exist.
    static int32_t MicroCountBits(int32_t version, int32_t mode);
    // Mode indicator length of M1-M4: 0, 1, 2, 3.
    static int32_t MicroModeBits(int32_t version);
    // Terminator length of M1-M4: 3, 5, 7, 9.
    static int32_t MicroTerminatorBits(int32_t version);
};

}  // namespace zelkar::recognition
