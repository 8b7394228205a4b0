/*
 * Turns a symbol's bytes and literal characters into one text, in the order they came. Bytes
 * gather in pending_ until Flush handles them under the current ECI; appending characters,
 * selecting an ECI and finishing each flush first. While eci_ is negative, runs wait in
 * beforeEci_, and ResolveDefault moves them to text_ at the first ECI or at the end.
 */
#include "recognition/core/symbol_text.hpp"

#include <algorithm>

#include "recognition/core/eci_encodings.hpp"
#include "util/encoding.hpp"

namespace zelkar::recognition {

namespace {

// The ECI number with at least six digits.
std::u16string Digits6(int32_t value) {
    std::u16string digits;
    for (int32_t i = 0; i < 6 || value > 0; ++i) {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    }
    return digits;
}

}  // namespace

bool SymbolTextBuilder::IsUtf8BeyondAscii(std::span<const uint8_t> bytes) {
    const TextEncoding& utf8 = *Encodings::Utf8();
    bool beyondAscii = false;
    for (size_t pos = 0; pos < bytes.size();) {
        char32_t codePoint = 0;
        const int taken = utf8.DecodeStep(bytes, pos, true, codePoint);
        if (taken <= 0) return false;
        beyondAscii = beyondAscii || taken > 1;
        pos += static_cast<size_t>(taken);
    }
    return beyondAscii;
}

void SymbolTextBuilder::AppendChars(std::u16string_view chars) {
    Flush();
    if (eci_ < 0) {
        beforeEci_.push_back({false, {}, std::u16string(chars)});
    } else {
        text_.append(chars);
    }
}

void SymbolTextBuilder::SelectEci(int32_t eci) {
    // The order matters: pending bytes belong to the old ECI, and the held runs must enter text_
    // before anything read under the new one.
    Flush();
    if (eci_ < 0) ResolveDefault();
    eci_ = eci;
}

std::optional<std::u16string> SymbolTextBuilder::Finish() {
    Flush();
    if (eci_ < 0) ResolveDefault();
    if (failed_) return std::nullopt;
    return std::move(text_);
}

void SymbolTextBuilder::Flush() {
    if (pending_.empty()) return;
    if (eci_ < 0) {
        beforeEci_.push_back({true, std::move(pending_), {}});
    } else if (EciEncodings::Supported(eci_)) {
        EciEncodings::AppendText(eci_, pending_, text_);
    } else if (unknown_ == UnknownEci::Marked) {
        text_ += u"[ECI " + Digits6(eci_) + u"]";
        text_.append(pending_.begin(), pending_.end());
        text_ += u"[/ECI]";
    } else {
        // The failure stays: later runs are still gathered, but Finish gives no text.
        failed_ = true;
    }
    pending_.clear();
}

void SymbolTextBuilder::ResolveDefault() {
    // UTF-8 only when every byte run is UTF-8 and one holds more than ASCII.
    bool allUtf8 = true, beyondAscii = false;
    for (const Piece& p : beforeEci_) {
        if (!p.isBytes) continue;
        const bool ascii = std::all_of(p.bytes.begin(), p.bytes.end(), [](uint8_t b) { return b < 0x80; });
        // An ASCII run fits either reading; tested below, it would fail for want of a longer
        // character and turn every held run to ISO-8859-1.
        if (ascii) continue;
        beyondAscii = true;
        // Each run is tested alone: C3 A9 in one run is a single character, but C3 ending one run
        // and A9 opening the next make both invalid.
        allUtf8 = allUtf8 && IsUtf8BeyondAscii(p.bytes);
    }
    const bool utf8 = allUtf8 && beyondAscii;
    for (const Piece& p : beforeEci_) {
        if (!p.isBytes) {
            text_ += p.chars;
        } else if (utf8) {
            text_ += Encodings::Utf8()->GetString(p.bytes);
        } else {
            text_.append(p.bytes.begin(), p.bytes.end());
        }
    }
    beforeEci_.clear();
}

}  // namespace zelkar::recognition
