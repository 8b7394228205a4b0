#pragma once
// The Code 128 reader and the candidate decoding it shares with the GS1-128
// and parcel-label readers: the symbol check character, then the values
// through the code sets A, B and C into text.
//
// Function characters travel out of band: FNC1 as the FNC1 marker of the
// GS1 formatter, FNC2 and FNC3 as markers of their own; FNC4 turns the data
// characters it marks into extended ASCII (ISO/IEC 15417). Data letters stay
// letters.

#include <cstdint>
#include <string>
#include <utility>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/linear_reader.hpp"

namespace zelkar::recognition {

class ScanLine;
class Code128Definition;

struct Code128Reader {
    static constexpr char16_t kFnc1 = 0xE0F1;
    static constexpr char16_t kFnc2 = 0xE0F2;
    static constexpr char16_t kFnc3 = 0xE0F3;
    // Stands for a leading FNC1 when FNC1 is not removed.
    static constexpr std::u16string_view kFnc1Literal = u"[FNC1]";

    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    // The engine candidates that pass the check and decode to text.
    static ResultLog DecodeCandidates(ScanLine& line, const Code128Definition& definition,
                                      const LinearReaderSettings& settings);
    // Check step over the values with the start value first.
    static bool ValidateCheck(DecodedResult& candidate);
    // The values of the candidate as text; false for a start value outside
    // 103-105 or values no code set can hold.
    static bool DecodeText(DecodedResult& candidate);
    // (applied, text): a leading FNC1 replaced by the literal, or all FNC1
    // removed when the setting asks for it.
    static std::pair<bool, std::u16string> ApplyFnc1Setting(const LinearReaderSettings& settings,
                                                            std::u16string_view text);
    static bool StartsWithStartValue(std::u16string_view text);
};

// GS1-128: the decoded text as bracketed element strings, with EAN-14,
// SCC-14 and SSCC-18 told apart; other data is reported as Code 128.
struct Gs1Code128Reader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
};

// The Australia Post eParcel layout on Code 128.
struct AustralianPosteParcelReader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool MatchesLayout(std::u16string_view text);
};

// The Swiss Post parcel, item and short forms on Code 128.
struct SwissPostParcelReader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool IsKnownCode(std::u16string_view text);
    // The UPU S10 check digit of the item form; the text keeps all 13 characters.
    static bool ValidateCheck(DecodedResult& candidate);
};

}  // namespace zelkar::recognition
