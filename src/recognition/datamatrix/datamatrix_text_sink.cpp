/*
 * Collects data bytes in a pending run and turns the run into UTF-16 text when something ends it:
 * FNC1, literal text, a new ECI or the end. Holding the bytes back lets a character of several
 * bytes decode as one, though its bytes arrive singly.
 */
#include "recognition/datamatrix/datamatrix_text_sink.hpp"

namespace zelkar::recognition {

void DataMatrixTextSink::AppendByte(int32_t value) { pending_.push_back(static_cast<uint8_t>(value)); }

void DataMatrixTextSink::AppendFnc1() {
    Flush();
    text_.push_back(kFnc1);
}

void DataMatrixTextSink::AppendAscii(std::u16string_view text) {
    Flush();
    text_.append(text);
}

void DataMatrixTextSink::SelectEci(int32_t eci) {
    // Must come before encoding_ changes, since the pending bytes belong to the character set
    // selected earlier.
    Flush();
    const int32_t codePage = CodePageOfEci(eci);
    // Code page 28591, an unknown ECI and an unsupported code page all leave encoding_ null, which
    // Flush reads as one code unit per byte.
    encoding_ = codePage != 0 && codePage != 28591 && CodePageEncodings::IsSupported(codePage)
                    ? CodePageEncodings::GetEncoding(codePage)
                    : nullptr;
}

std::u16string DataMatrixTextSink::Finish() {
    Flush();
    return std::move(text_);
}

void DataMatrixTextSink::Flush() {
    if (pending_.empty()) return;
    if (encoding_) {
        text_.append(encoding_->GetString(pending_));
    } else {
        // Byte 233 becomes U+00E9.
        for (uint8_t b : pending_) text_.push_back(static_cast<char16_t>(b));
    }
    pending_.clear();
}

// Numbers without a case, such as 12 or 14, give 0.
int32_t DataMatrixTextSink::CodePageOfEci(int32_t eci) {
    // ECI assignments of the AIM ECI register.
    switch (eci) {
        case 0:
        case 2: return 437;
        case 1:
        case 3: return 28591;
        case 4: return 28592;
        case 5: return 28593;
        case 6: return 28594;
        case 7: return 28595;
        case 8: return 28596;
        case 9: return 28597;
        case 10: return 28598;
        case 11: return 28599;
        case 13: return 874;
        case 15: return 28603;
        case 17: return 28605;
        case 20: return 932;
        case 21: return 1250;
        case 22: return 1251;
        case 23: return 1252;
        case 24: return 1256;
        case 25: return 1201;
        case 26: return 65001;
        case 27:
        case 170: return 20127;
        case 28: return 950;
        case 29: return 936;
        case 30: return 949;
        case 32: return 54936;
        default: return 0;
    }
}

}  // namespace zelkar::recognition
