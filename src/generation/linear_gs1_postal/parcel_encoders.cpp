/*
 * Normalises parcel numbers to a postal layout and encodes them as plain Code 128. The Swiss Post
 * encoder is lenient: it picks a form from the digits it finds, then filters, pads and completes
 * the input, and adds separators to the displayed text alone. The Australia Post encoder changes
 * nothing: it checks each field of the text and throws at the first mismatch. In both, the barcode
 * carries the whole code while DisplayText differs from it or shows only a part.
 */
#include "generation/linear_gs1_postal/parcel_encoders.hpp"

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generation_errors.hpp"
#include "symbology/check_digit.hpp"
#include "util/text.hpp"

namespace zelkar::generation {

// ---- Swiss Post ---------------------------------------------------------------

SwissPostParcelEncoder::SwissPostParcelEncoder(GeneratorEngine& engine) : Code128Encoder(engine) {
    for (size_t i = 0; i < FixedCodes.size(); ++i) FixedCodes[i] = std::u16string(kFixedCodeValues[i]);
}

// Only digits count, so "RR 123456785 CH" has nine and is an item number. Nine digits include a
// typed check digit, eight do not. Whatever is neither a fixed code nor of that length is a parcel
// number, even an empty text.
SwissPostParcelEncoder::Form SwissPostParcelEncoder::ClassifyForm(std::u16string_view text) const {
    const std::u16string d = CharTests::KeepDigits(text);
    for (const auto& code : FixedCodes) {
        if (code == d) return kFixedCode;
    }
    if (d.size() == 8 || d.size() == 9) return kItemNumber;
    return kParcelNumber;
}

// For "12345678" the weighted sum is 204, which leaves 6 modulo 11, so the check digit is 11 - 6 =
// 5.
char16_t SwissPostParcelEncoder::S10CheckDigit(std::u16string_view digits) {
    const auto check = SwissPostParcelCheckDigit(std::u16string(digits)).GetCheckText();
    if (!check || check->empty()) throw BarcodeException("No check digit for an empty parcel number.");
    return (*check)[0];
}

std::u16string SwissPostParcelEncoder::BuildCode(std::u16string_view text, Form form) const {
    const auto& digits = EncoderTextHelper::Digits;
    switch (form) {
        case kParcelNumber: {
            std::u16string q = EncoderTextHelper::FilterAndPad(text, digits, 18, false);
            if (q.compare(0, kParcelPrefix.size(), kParcelPrefix) != 0) {
                // The prefix pushes the last two digits out to keep the length at 18: "123" is
                // first filled to 18 digits, then becomes "98", "123" and 13 zeros.
                q = std::u16string(kParcelPrefix) + q.substr(0, 18 - kParcelPrefix.size());
            }
            return q;
        }
        case kItemNumber: {
            std::u16string rest(text);
            // The suffix is removed before the search for a letter, or its C could be taken as the
            // item letter.
            for (size_t at; (at = rest.find(kItemSuffix)) != std::u16string::npos;) rest.erase(at, kItemSuffix.size());
            char16_t letter = kDefaultItemLetter;
            for (char16_t c : rest) {
                const char16_t upper = AsciiToUpper(c);
                // R is passed over because it is the service prefix, so "RA12345678CH" gives A.
                // Text with no other letter keeps the default, R.
                if (CharTests::IsLetterOfCase(upper, true) && upper != u'R') {
                    letter = upper;
                    break;
                }
            }
            // Keeps the first eight digits, so a typed ninth is dropped and the check digit
            // computed again.
            std::u16string n = EncoderTextHelper::FilterAndPad(text, digits, 8, false);
            n.push_back(S10CheckDigit(n));
            return std::u16string(1, kItemServicePrefix) + letter + n + std::u16string(kItemSuffix);
        }
        case kFixedCode:
        default:
            return EncoderTextHelper::FilterAndPad(text, digits, 4, false);
    }
}

std::u16string SwissPostParcelEncoder::Encode(const std::u16string& text) {
    const Form form = ClassifyForm(text);
    const std::u16string code = BuildCode(text, form);
    std::u16string pattern = Code128Encoder::Encode(code);
    std::u16string display = code;
    auto insertAt = [&display](std::initializer_list<size_t> positions, char16_t separator) {
        for (size_t p : positions) {
            if (p <= display.size()) display.insert(display.begin() + static_cast<std::ptrdiff_t>(p), separator);
        }
    };
    // Positions refer to the string as it grows, so they must stay in ascending order.
    // "981234567890123456" becomes "98.12.345678.90123456".
    if (form == kParcelNumber) insertAt({2, 5, 12}, kParcelSeparator);
    // "RR123456785CH" becomes "RR 123 456 785 CH".
    if (form == kItemNumber) insertAt({2, 6, 10, 14}, kItemSeparator);
    // Assigned after the base Encode, so the separated form is what remains for display.
    DisplayText = display;
    return pattern;
}

// ---- Australia Post eParcel ---------------------------------------------------

namespace {

bool AllDigits(std::u16string_view s) { return CharTests::IsAllDigits(s); }

[[noreturn]] void Reject(std::string_view rule) {
    throw InvalidCodeException("Invalid eParcel data: " + std::string(rule) +
                               ".\nExpected 29 characters: \"019\", 3 + 2 digits, 3 digits or capital letters, "
                               "7 + 2 + 2 + 1 + 1 digits, \"9\", 4 digits.");
}

}  // namespace

void AustralianPosteParcelEncoder::Validate(std::u16string_view t) {
    // Must stay first: the later substr calls and t[24] rely on the full length. Offsets count
    // from 0, while the messages count from 1.
    if (t.size() != kLength) Reject("the text is not 29 characters long");
    if (t.substr(0, 3) != kPrefix) Reject("the text does not begin with 019");
    if (!AllDigits(t.substr(3, 3))) Reject("characters 4-6 are not digits");
    if (!AllDigits(t.substr(6, 2))) Reject("characters 7-8 are not digits");
    if (!CharTests::IsUpperAlnumText(t.substr(8, 3), true)) Reject("characters 9-11 are not digits or capital letters");
    if (!AllDigits(t.substr(11, 7))) Reject("characters 12-18 are not digits");
    if (!AllDigits(t.substr(18, 2))) Reject("characters 19-20 are not digits");
    if (!AllDigits(t.substr(20, 2))) Reject("characters 21-22 are not digits");
    if (!AllDigits(t.substr(22, 1))) Reject("character 23 is not a digit");
    if (!AllDigits(t.substr(23, 1))) Reject("character 24 is not a digit");
    if (t[24] != kMarker) Reject("character 25 is not 9");
    if (!AllDigits(t.substr(25, 4))) Reject("characters 26-29 are not digits");
}

std::u16string AustralianPosteParcelEncoder::Encode(const std::u16string& text) {
    Validate(text);
    // Shows characters 9 to 24, from the alphanumeric field up to the digit before the marker.
    // Validate has to run first, as substr throws on a text shorter than eight characters.
    DisplayText = std::u16string(kDisplayPrefix) + text.substr(8, 16);
    return Code128Encoder::Encode(text);
}

}  // namespace zelkar::generation
