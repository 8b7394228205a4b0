#pragma once
// Check characters of the linear symbologies, shared by the encoders and the
// readers: one calculator per symbology family, picked by CheckDigitFactory
// from a generator flag or a reader flag.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "symbology/bar_code_read_type.hpp"
#include "symbology/symbology_type.hpp"

namespace zelkar {

// Holds one data text and computes its check text.
class CheckDigitCalculator {
public:
    explicit CheckDigitCalculator(std::u16string data) : data_(std::move(data)) {}
    virtual ~CheckDigitCalculator() = default;

    const std::u16string& Data() const { return data_; }
    // The check text computed on the data as given; none for empty data, and
    // for blank data unless ChecksBlankData holds.
    std::optional<std::u16string> GetCheckText() const;
    // True for symbologies whose every symbol carries its check characters,
    // one of only spaces too (Code 93).
    virtual bool ChecksBlankData() const { return false; }

protected:
    virtual std::optional<std::u16string> Compute(std::u16string_view data) const = 0;

private:
    std::u16string data_;
};

#define ZELKAR_CHECK_DIGIT(Name)                                                           \
    class Name : public CheckDigitCalculator {                                             \
    public:                                                                                \
        using CheckDigitCalculator::CheckDigitCalculator;                                  \
                                                                                           \
    protected:                                                                             \
        std::optional<std::u16string> Compute(std::u16string_view data) const override;    \
    };

// One character whose code is the weighted sum of the symbol values mod 103.
ZELKAR_CHECK_DIGIT(Code128CheckDigit)
// GS1 mod 10: weights 3, 1 from the right.
ZELKAR_CHECK_DIGIT(GtinCheckDigit)
// Mod 10, weights 3, 1 from the right.
ZELKAR_CHECK_DIGIT(TwoOfFiveCheckDigit)
// Mod 10, weights 4, 9 from the left.
ZELKAR_CHECK_DIGIT(IdentcodeCheckDigit)
// Mod 10, weights 2, 1 from the left, products as digit sums.
ZELKAR_CHECK_DIGIT(OpcCheckDigit)
// MSI mod 10.
ZELKAR_CHECK_DIGIT(MsiCheckDigit)
// Mod 11, weights 2, 3, 4 ... from the left; 0..10 in decimal.
ZELKAR_CHECK_DIGIT(PznCheckDigit)
// C mod 11, then (10 or more characters) K mod 9.
ZELKAR_CHECK_DIGIT(Code11CheckDigit)
// Mod 43 over the Code 39 alphabet.
ZELKAR_CHECK_DIGIT(Code39CheckDigit)
// Mod 43 over full-ASCII data (lower case counts as upper case).
ZELKAR_CHECK_DIGIT(Code39ExtendedCheckDigit)
#define ZELKAR_MANDATORY_CHECK_DIGIT(Name)                                                 \
    class Name : public CheckDigitCalculator {                                             \
    public:                                                                                \
        using CheckDigitCalculator::CheckDigitCalculator;                                  \
        bool ChecksBlankData() const override { return true; }                             \
                                                                                           \
    protected:                                                                             \
        std::optional<std::u16string> Compute(std::u16string_view data) const override;    \
    };

// C and K mod 47.
ZELKAR_MANDATORY_CHECK_DIGIT(Code93CheckDigit)
// C and K mod 47 over text with shift tokens.
ZELKAR_MANDATORY_CHECK_DIGIT(Code93ExtendedCheckDigit)
// RM4SCC row and column sums mod 6.
ZELKAR_CHECK_DIGIT(RoyalMailCheckDigit)
// UPU S10 mod 11 over the first eight characters.
ZELKAR_CHECK_DIGIT(SwissPostParcelCheckDigit)
// VIN mod 11 (none unless 17 characters).
ZELKAR_CHECK_DIGIT(VinCheckDigit)
// Code 16K: C1 and C2 mod 107, "C1;C2".
ZELKAR_CHECK_DIGIT(Code16KCheckDigit)

#undef ZELKAR_CHECK_DIGIT
#undef ZELKAR_MANDATORY_CHECK_DIGIT

// Texts and tables the Code 93 encoders share with their calculators.
struct Code93Characters {
    // Values 36..46: '-', '.', ' ', '$', '/', '+', '%' and the four shift
    // characters ($), (%), (/), (+) as private-use code units, so that no data
    // character can take them.
    static constexpr char16_t kShiftDollar = 0xE093;
    static constexpr char16_t kShiftPercent = 0xE094;
    static constexpr char16_t kShiftSlash = 0xE095;
    static constexpr char16_t kShiftPlus = 0xE096;
    static constexpr std::u16string_view Specials = u"-. $/+%\uE093\uE094\uE095\uE096";
    // The 47 characters in value order.
    static constexpr std::u16string_view Alphabet =
        u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%\uE093\uE094\uE095\uE096";
    // The shift tokens of values 43..46 in texts that the Extended forms use.
    static constexpr std::array<std::u16string_view, 4> ShiftTokens = {u"($)", u"(%)", u"(/)", u"(+)"};
    // Value 43..46 of a shift token at the front of the text, or -1.
    static int32_t TokenValue(std::u16string_view text);
};

// The Code 39 check alphabet in value order (ISO/IEC 16388).
inline constexpr std::u16string_view kCode39CheckAlphabet = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

struct CheckDigitFactory {
    // The calculator of a generator flag; none for null or blank data and for
    // Codabar. BarcodeException for a flag without one.
    static std::unique_ptr<CheckDigitCalculator> ForSymbology(SymbologyType flag, const std::u16string* data);
    static std::unique_ptr<CheckDigitCalculator> ForSymbology(SymbologyType flag, std::u16string_view data);
    // The calculator of a reader flag; none for null or blank data and for
    // Codabar, ITF-6 and Pharmacode. BarcodeException for a flag without one.
    static std::unique_ptr<CheckDigitCalculator> ForReadType(BarCodeReadType flag,
                                                             const std::u16string* data);
    static std::unique_ptr<CheckDigitCalculator> ForReadType(BarCodeReadType flag,
                                                             std::u16string_view data);
    // Flags whose symbols never go without their check character.
    static bool IsCheckMandatory(SymbologyType flag);
    // The check text of a flag over data, or none (ForSymbology, then GetCheckText).
    static std::optional<std::u16string> CheckTextFor(SymbologyType flag, std::u16string_view data);
    // The BarcodeException of check mode 4 for a mandatory flag.
    [[noreturn]] static void ThrowCheckRequired(SymbologyType flag);
};

}  // namespace zelkar
