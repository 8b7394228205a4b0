/*
 * Tests check characters of readings and passes accepted candidates to the line. CheckTextFor
 * supplies the expected text, Validate compares it with the last character read, and text changes
 * go through SetText so that the vote goes with the old text.
 */
#include "symbology/check_digit.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/linear_reader.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

std::optional<std::u16string> LinearCheck::CheckTextFor(uint64_t readType, const std::u16string& data) {
    try {
        const auto calculator =
            CheckDigitFactory::ForReadType(static_cast<BarCodeReadType>(readType), std::u16string_view(data));
        if (!calculator) return std::nullopt;
        return calculator->GetCheckText();
    } catch (const Error&) {
        // Data the calculator cannot read has no valid check.
        return std::nullopt;
    }
}

bool LinearCheck::Validate(DecodedResult& result, uint64_t readType) {
    const std::u16string text = result.GetText();
    if (text.empty()) return false;
    std::u16string data = text.substr(0, text.size() - 1);
    const std::u16string read = text.substr(text.size() - 1);
    const auto expected = CheckTextFor(readType, data);
    if (!expected || *expected != read) return false;
    // Reached only on a match, so a failing result is unchanged. A text 12345 whose expected check
    // is 5 becomes 1234 with CheckText 5.
    result.CheckText = *expected;
    SetText(result, std::move(data));
    return true;
}

int32_t LinearCheck::AddAccepted(ScanLine& line, const ResultLog& candidates, Step text, Step check, bool validate) {
    int32_t count = 0;
    for (const auto& candidate : candidates) {
        // The text step may change the candidate, and the check then sees what it left.
        if (candidate->GetText().empty() || !text(*candidate)) continue;
        if (validate && !check(*candidate)) continue;
        line.AddResult(candidate);
        ++count;
    }
    return count;
}

std::function<bool(DecodedResult&)> LinearCheck::Both(const LinearReaderSettings& settings, Step text, Step check) {
    // The empty function stands for no validation, so the caller must test it before calling.
    if (!settings.ValidatesMandatory()) return nullptr;
    return [text, check](DecodedResult& r) { return text(r) && check(r); };
}

void LinearCheck::SetText(DecodedResult& result, std::u16string text) {
    result.Text = std::move(text);
    result.Vote.reset();
}

}  // namespace zelkar::recognition
