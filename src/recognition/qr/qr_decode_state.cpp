#include "recognition/qr/qr_decode_state.hpp"

#include "recognition/qr/qr_eci_code_pages.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {

void QrDecodeState::AppendByte(uint8_t value) {
    pending_.push_back(char16_t{value});
    pendingDecoded_.push_back(false);
}

void QrDecodeState::AppendDecoded(char16_t value) {
    pending_.push_back(value);
    pendingDecoded_.push_back(true);
}

void QrDecodeState::AppendAsUtf8(std::u16string_view text) {
    const std::string utf8 = Utf16ToUtf8(text);
    outputBytes_.insert(outputBytes_.end(), utf8.begin(), utf8.end());
}

void QrDecodeState::FlushUnconverted() {
    output_ += pending_;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (pendingDecoded_[i]) {
            AppendAsUtf8(std::u16string_view(&pending_[i], 1));
        } else {
            outputBytes_.push_back(static_cast<uint8_t>(pending_[i]));
        }
    }
    pending_.clear();
    pendingDecoded_.clear();
}

void QrDecodeState::FlushPending() {
    if (pending_.empty()) return;
    if (Eci < 3) {
        FlushUnconverted();
        return;
    }
    // Runs of bytes go through the ECI's code page; decoded characters stay.
    size_t i = 0;
    while (i < pending_.size()) {
        size_t end = i;
        while (end < pending_.size() && pendingDecoded_[end] == pendingDecoded_[i]) ++end;
        const std::u16string_view run(pending_.data() + i, end - i);
        const std::u16string text = pendingDecoded_[i] ? std::u16string(run) : EciCodePageTable::Decode(Eci, run);
        output_ += text;
        AppendAsUtf8(text);
        i = end;
    }
    pending_.clear();
    pendingDecoded_.clear();
}

}  // namespace zelkar::recognition
