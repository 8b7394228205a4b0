// The check-character calculator of a symbology or read type, and which
// symbologies must carry one.
#include "symbology/check_digit.hpp"

#include <array>
#include <string>

#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar {

namespace {

// Copies the viewed text into the calculator, so the result stays valid after the caller's buffer
// is gone.
template <class Calculator>
std::unique_ptr<CheckDigitCalculator> Make(std::u16string_view data) {
    return std::make_unique<Calculator>(std::u16string(data));
}

// Blank data gets no calculator, except where the symbology's check
// characters are part of every symbol (Code 93: data of only spaces).
bool SkipsBlank(std::u16string_view data, bool checksBlank) {
    // Empty data is skipped whatever checksBlank says, since there is nothing to compute on.
    return data.empty() || (!checksBlank && IsBlankText(data));
}

}  // namespace

// ---- Factory ----------------------------------------------------------------

std::unique_ptr<CheckDigitCalculator> CheckDigitFactory::ForSymbology(SymbologyType flag,
                                                                      const std::u16string* data) {
    // A null pointer counts as no data and gives no calculator, not an exception.
    if (data == nullptr) return nullptr;
    return ForSymbology(flag, std::u16string_view(*data));
}

std::unique_ptr<CheckDigitCalculator> CheckDigitFactory::ForSymbology(SymbologyType flag, std::u16string_view data) {
    using S = SymbologyType;
    // The two flags named here must match the classes whose ChecksBlankData returns true. If they
    // disagree, data of only spaces is dropped either here or later in GetCheckText. The test also
    // comes before the switch, so blank data gives null even for a flag that would otherwise
    // throw.
    if (SkipsBlank(data, flag == S::Code93Standard || flag == S::Code93Extended)) return nullptr;
    switch (flag) {
        // Null tells the caller that there is no check text, while the default branch reports a
        // flag that has no entry.
        case S::Codabar:
            return nullptr;
        case S::Code11:
            return Make<Code11CheckDigit>(data);
        case S::Code39Standard:
            return Make<Code39CheckDigit>(data);
        case S::Code39Extended:
            return Make<Code39ExtendedCheckDigit>(data);
        case S::Code93Standard:
            return Make<Code93CheckDigit>(data);
        case S::Code93Extended:
            return Make<Code93ExtendedCheckDigit>(data);
        // This group shares the mod 103 sum, which takes each code unit as a symbol value. The
        // data must therefore be the encoded values with the start character first, not the
        // readable text.
        case S::Code128:
        case S::GS1Code128:
        case S::EAN14:
        case S::SCC14:
        case S::SSCC18:
        case S::AustralianPosteParcel:
        case S::EAN128:
            return Make<Code128CheckDigit>(data);
        // This group accepts decimal digits only and expects the data without its check digit. For
        // EAN13, "978030640615" sums to 93 and gets "7".
        case S::EAN8:
        case S::EAN13:
        case S::UPCA:
        case S::UPCE:
        case S::ISBN:
        case S::ISSN:
        case S::ISMN:
        case S::DatabarOmniDirectional:
        case S::DatabarTruncated:
        case S::DatabarLimited:
            return Make<GtinCheckDigit>(data);
        case S::Standard2of5:
        case S::Interleaved2of5:
        case S::Matrix2of5:
        case S::ItalianPost25:
        case S::IATA2of5:
        case S::ITF14:
            return Make<TwoOfFiveCheckDigit>(data);
        case S::MSI:
            return Make<MsiCheckDigit>(data);
        // The length is not tested here: a VIN of another length still gets a calculator, whose
        // GetCheckText then returns none.
        case S::VIN:
            return Make<VinCheckDigit>(data);
        case S::DeutschePostIdentcode:
        case S::DeutschePostLeitcode:
            return Make<IdentcodeCheckDigit>(data);
        case S::OPC:
            return Make<OpcCheckDigit>(data);
        case S::PZN:
            return Make<PznCheckDigit>(data);
        // The result is two decimal numbers joined by a semicolon, so callers must split it rather
        // than read it as characters.
        case S::Code16K:
            return Make<Code16KCheckDigit>(data);
        case S::RM4SCC:
            return Make<RoyalMailCheckDigit>(data);
        case S::SwissPostParcel:
            return Make<SwissPostParcelCheckDigit>(data);
        default:
            // A symbology added to the enum ends here until it gets its own case.
            throw BarcodeException("The symbology has no check character calculator.");
    }
}

std::unique_ptr<CheckDigitCalculator> CheckDigitFactory::ForReadType(BarCodeReadType flag,
                                                                     const std::u16string* data) {
    if (data == nullptr) return nullptr;
    return ForReadType(flag, std::u16string_view(*data));
}

std::unique_ptr<CheckDigitCalculator> CheckDigitFactory::ForReadType(BarCodeReadType flag, std::u16string_view data) {
    using R = BarCodeReadType;
    // Same rule as in ForSymbology, and the same two Code 93 forms must be named.
    if (SkipsBlank(data, flag == R::Code93Standard || flag == R::Code93Extended)) return nullptr;
    // Close to the switch in ForSymbology but not the same. ITF6 and Pharmacode give null here and
    // DatabarExpanded has a calculator, while all three throw there; AustralianPosteParcel, EAN128
    // and RM4SCC have no case here. A change to a shared symbology has to be made in both
    // switches.
    switch (flag) {
        case R::Codabar:
        case R::ITF6:
        case R::Pharmacode:
            return nullptr;
        case R::Code11:
            return Make<Code11CheckDigit>(data);
        case R::Code39Standard:
            return Make<Code39CheckDigit>(data);
        case R::Code39Extended:
            return Make<Code39ExtendedCheckDigit>(data);
        case R::Code93Standard:
            return Make<Code93CheckDigit>(data);
        case R::Code93Extended:
            return Make<Code93ExtendedCheckDigit>(data);
        case R::Code128:
        case R::GS1Code128:
        case R::EAN14:
        case R::SCC14:
        case R::SSCC18:
            return Make<Code128CheckDigit>(data);
        case R::EAN8:
        case R::EAN13:
        case R::UPCA:
        case R::UPCE:
        case R::ISBN:
        case R::ISSN:
        case R::ISMN:
        case R::DatabarOmniDirectional:
        case R::DatabarTruncated:
        case R::DatabarLimited:
        // Uses the same mod 10 calculation as the other DataBar forms, so it too takes decimal
        // digits only.
        case R::DatabarExpanded:
            return Make<GtinCheckDigit>(data);
        case R::Standard2of5:
        case R::Interleaved2of5:
        case R::Matrix2of5:
        case R::ItalianPost25:
        case R::IATA2of5:
        case R::ITF14:
            return Make<TwoOfFiveCheckDigit>(data);
        case R::MSI:
            return Make<MsiCheckDigit>(data);
        case R::VIN:
            return Make<VinCheckDigit>(data);
        case R::DeutschePostIdentcode:
        case R::DeutschePostLeitcode:
            return Make<IdentcodeCheckDigit>(data);
        case R::OPC:
            return Make<OpcCheckDigit>(data);
        case R::PZN:
            return Make<PznCheckDigit>(data);
        case R::SwissPostParcel:
            return Make<SwissPostParcelCheckDigit>(data);
        case R::Code16K:
            return Make<Code16KCheckDigit>(data);
        default:
            throw BarcodeException("The read type has no check character calculator.");
    }
}

bool CheckDigitFactory::IsCheckMandatory(SymbologyType flag) {
    using S = SymbologyType;
    // This list is independent of the calculator switches. Having a calculator does not make the
    // check mandatory: Code39Standard, MSI and Interleaved2of5 have one and return false.
    switch (flag) {
        case S::Code93Standard:
        case S::Code93Extended:
        case S::Code128:
        case S::GS1Code128:
        case S::EAN8:
        case S::EAN13:
        case S::EAN14:
        case S::SCC14:
        case S::SSCC18:
        case S::UPCA:
        case S::UPCE:
        case S::ISBN:
        case S::AustralianPosteParcel:
        case S::SwissPostParcel:
            return true;
        default:
            return false;
    }
}

std::optional<std::u16string> CheckDigitFactory::CheckTextFor(SymbologyType flag, std::u16string_view data) {
    // None can arise in three ways: blank data, a flag such as Codabar that has no calculator, or
    // a calculator that declines, as for a VIN that is not 17 characters long. Exceptions from the
    // factory and from Compute, such as a letter in EAN13 data, pass through to the caller.
    const auto calculator = ForSymbology(flag, data);
    if (!calculator) return std::nullopt;
    return calculator->GetCheckText();
}

void CheckDigitFactory::ThrowCheckRequired(SymbologyType flag) {
    // Throws for whatever flag it is given; IsCheckMandatory is the separate test of whether the
    // flag requires its check.
    throw BarcodeException("The symbology " + SymbologyTypeName(flag) + " cannot be drawn without its check character.");
}

}  // namespace zelkar
