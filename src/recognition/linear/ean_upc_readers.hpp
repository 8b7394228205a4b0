#pragma once
// The EAN/UPC readers: EAN-13 (with the leading digit from the parity of the
// left half), EAN-8, UPC-A, the ISBN, ISMN and ISSN forms of EAN-13, UPC-E
// (number system and check digit from the number sets of its six digits) and
// the 2- and 5-digit add-ons.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/linear_reader.hpp"

namespace zelkar::recognition {

class ScanLine;
class EanUpcDefinition;

struct Ean13Reader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    // The engine candidates of the definition, each with the text of BuildText.
    static ResultLog DecodeWith(ScanLine& line, const EanUpcDefinition& definition,
                                const LinearReaderSettings& settings);
    // The leading digit and the digits; accepted with 13 characters.
    static bool BuildText(DecodedResult& candidate);
    // The digit characters and the parity letters of pattern values.
    static std::u16string Digits(std::u16string_view values);
    static std::u16string Parity(std::u16string_view values);
    // The leading digit of a 12-letter parity string, or none.
    static std::optional<char16_t> LeadingDigit(std::u16string_view parity);
    // The twelve pattern values of thirteen digits (the values BuildText
    // reads them from), or none for another text.
    static std::optional<std::u16string> Values(std::u16string_view digits);
};

struct Ean8Reader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool BuildText(DecodedResult& candidate);
};

struct UpcaReader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool BuildText(DecodedResult& candidate);
};

// The EAN-13 symbols of book, music and serial numbers.
struct IsbnReader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool Accept(std::u16string_view text);
};
struct IsmnReader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool Accept(std::u16string_view text);
};
struct IssnReader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    static bool Accept(std::u16string_view text);
    // The seven serial digits after the prefix and their ISSN check character.
    static std::u16string ToIssn(std::u16string_view text);
    static char16_t IssnCheckCharacter(std::u16string_view sevenDigits);
};

struct UpceReader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    // Six values whose number sets are in the table: the number system and
    // the check digit their sets give around the six digits (8 characters).
    static bool BuildText(DecodedResult& candidate);
    // Validated through the UPC-A expansion: 8 characters with their own
    // number system, 7 (six digits and check) with number system 0, then 1.
    static bool ValidateCheck(DecodedResult& candidate);
    // The eleven UPC-A data digits of number system and six digits, or "".
    static std::u16string ExpandToUpca(std::u16string_view s);
    // The six pattern values (0-9 set A, 10-19 set B) of number system, six
    // digits and check digit, or none for another text.
    static std::optional<std::u16string> Values(std::u16string_view digits);
};

struct SupplementReader {
    static int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
    // The next add-on at or after the index, or none.
    static std::shared_ptr<DecodedResult> FindAddOn(std::span<const int32_t> runs, int64_t from);
    // The add-on whose quiet zone is the run at a, or none.
    static std::shared_ptr<DecodedResult> DecodeAddOn(int64_t a, std::span<const int32_t> runs);
    // The EAN-13 data character of four widths at offset, or none.
    static std::optional<int16_t> ReadDigit(std::span<const int32_t> p, size_t offset, float e);
    // True when the digits' number sets (A or B) are those their value
    // gives: for 2 digits the value mod 4, for 5 digits the add-on check.
    static bool ParityHolds(std::span<const int16_t> values);
    static std::u16string DigitsToText(std::span<const int16_t> values);
};

}  // namespace zelkar::recognition
