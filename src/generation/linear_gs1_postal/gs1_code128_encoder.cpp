/*
 * Builds GS1-128 text from bracketed elements and hands it to the plain Code 128 encoder.
 * BuildCode128Text does the parsing and checking for all encoders here. Gs1Code128Encoder answers
 * a failure by encoding the typed text instead, while the container encoders let the exception
 * out. Those containers first reduce the input to a fixed number of digits, add a check digit and
 * form a bracketed element. Sscc18Encoder replaces only the filtering, the element layout and the
 * expected AI, and reuses Ean14Encoder::Encode.
 */
#include "generation/linear_gs1_postal/gs1_code128_encoder.hpp"

#include "generation/core/encoder_text_helper.hpp"
#include "symbology/check_digit.hpp"
#include "symbology/gs1_ai_table.hpp"
#include "util/errors.hpp"
#include "util/series.hpp"

namespace zelkar::generation {

static_assert(Code128Encoder::kFnc1 == Gs1AiTable::kFnc1, "one FNC1 marker for encoders and readers");

std::u16string Gs1Code128Encoder::BuildCode128Text(std::u16string_view elementText) {
    struct Element {
        std::u16string ai, data;
        const Gs1Ai* definition;
    };
    std::vector<Element> elements;
    for (const std::u16string& part : StringTools::Split(elementText, u"(")) {
        std::vector<std::u16string> pieces = StringTools::Split(part, u")");
        if (pieces.size() < 2) throw BarcodeException("A GS1 element needs an AI in brackets and data.");
        const Gs1Ai* definition = Gs1AiTable::FindDefinition(pieces[0]);
        if (definition == nullptr) throw BarcodeException("The GS1 Application Identifier is not known.");
        const size_t n = pieces[1].size();
        // The limits apply to the data alone, without the digits of the AI.
        if (n < static_cast<size_t>(definition->MinLength) || n > static_cast<size_t>(definition->MaxLength)) {
            throw BarcodeException("The data length does not fit the GS1 Application Identifier.");
        }
        elements.push_back({std::move(pieces[0]), std::move(pieces[1]), definition});
    }
    if (elements.empty()) throw BarcodeException("The text holds no GS1 element.");
    std::u16string out(1, kFnc1);
    for (size_t j = 0; j < elements.size(); ++j) {
        out += elements[j].ai;
        out += elements[j].data;
        // The last element gets no marker, since the end of the symbol ends it. "(10)AB(21)7"
        // becomes FNC1, "10AB", FNC1, "217".
        if (j + 1 < elements.size() && elements[j].definition->EndsWithSeparator()) out.push_back(kFnc1);
    }
    return out;
}

std::u16string Gs1Code128Encoder::Encode(const std::u16string& text) {
    DisplayText = text;
    std::u16string built;
    try {
        built = BuildCode128Text(text);
    } catch (const BarcodeException&) {
        return Code128Encoder::Encode(text);  // plain Code 128 of the text as typed
    }
    // Text that parsed can still fail in the Code 128 encoder, so this step has the same fallback.
    // An exception from the fallback itself reaches the caller.
    try {
        return Code128Encoder::Encode(built);
    } catch (const BarcodeException&) {
        return Code128Encoder::Encode(text);
    }
}

char16_t Ean14Encoder::Gs1CheckDigit(std::u16string_view digits) {
    const auto check = GtinCheckDigit(std::u16string(digits)).GetCheckText();
    if (!check || check->empty()) throw BarcodeException("No GS1 check digit for an empty number.");
    return (*check)[0];
}

std::u16string Ean14Encoder::FilterInput(const std::u16string& text) {
    return EncoderTextHelper::FilterAndPad(text, EncoderTextHelper::Digits, DataLength, false);
}

// For "1234567890123" the weighted sum is 109, so the check digit is 1 and the result
// "(01)12345678901231". A typed fourteenth digit is cut by the filter and computed again.
std::u16string Ean14Encoder::BuildElementText(const std::u16string& text) {
    std::u16string d = FilterInput(text);
    d.push_back(Gs1CheckDigit(d));
    return u"(01)" + d;
}

std::u16string Ean14Encoder::Encode(const std::u16string& text) {
    const std::u16string element = BuildElementText(text);
    DisplayText = element;
    // Compares the two characters after the opening bracket. For SSCC-18 they come from the typed
    // digits, so a 19-digit number that does not begin with 00 is refused here.
    if (element.compare(1, 2, ContainerAi()) != 0) {
        throw BarcodeException("The digits do not form the container's GS1 element.");
    }
    // Calling Code128Encoder::Encode directly bypasses the fallback in Gs1Code128Encoder::Encode.
    return Code128Encoder::Encode(BuildCode128Text(element));
}

std::u16string Sscc18Encoder::FilterInput(const std::u16string& text) {
    std::u16string digits = CharTests::KeepDigits(EncoderTextHelper::IsBlank(text) ? std::u16string_view() : text);
    if (digits.size() == 18) digits.resize(17);  // the typed check digit is computed afresh
    return EncoderTextHelper::FilterAndPad(digits, EncoderTextHelper::Digits, DataLength, true);
}

// The AI is part of the 19 digits: 17 typed digits are padded with two zeros, which become "(00)".
// The check digit is taken over all 19, and the leading zeros add nothing to its sum.
std::u16string Sscc18Encoder::BuildElementText(const std::u16string& text) {
    std::u16string d = FilterInput(text);
    d.push_back(Gs1CheckDigit(d));
    return u"(" + d.substr(0, 2) + u")" + d.substr(2);
}

}  // namespace zelkar::generation
