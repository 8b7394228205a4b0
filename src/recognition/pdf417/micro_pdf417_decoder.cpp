#include "recognition/pdf417/micro_pdf417_decoder.hpp"

#include <exception>

#include "recognition/core/reed_solomon_decoder.hpp"
#include "recognition/pdf417/micro_pdf417_row_decoder.hpp"
#include "symbology/galois_field.hpp"

namespace zelkar::recognition {

namespace {

constexpr int32_t kText = 0;
constexpr int32_t kNumeric = 1;
constexpr int32_t kByte = 2;
constexpr int32_t kAlpha = 0;
constexpr int32_t kLower = 1;
constexpr int32_t kMixed = 2;
constexpr int32_t kPunctuation = 3;

// Entries for the characters of text in order, values from first on.
std::vector<std::pair<std::u16string, int32_t>> Sequence(std::u16string_view chars, int32_t first) {
    std::vector<std::pair<std::u16string, int32_t>> entries;
    for (size_t i = 0; i < chars.size(); ++i)
        entries.emplace_back(std::u16string(1, chars[i]), first + static_cast<int32_t>(i));
    return entries;
}

std::vector<std::pair<std::u16string, int32_t>> MixedEntries() {
    auto e = Sequence(u"0123456789&\r\t,:#-.$/+%*=^", 0);  // 0-24
    e.emplace_back(u" ", 26);
    return e;
}

const LargeInteger& Nine100() {
    static const LargeInteger v = LargeInteger::FromInt32(900);
    return v;
}

}  // namespace

std::optional<std::u16string> MicroPdf417TextTable::Lookup(int32_t value) const {
    for (const auto& [text, v] : entries_)
        if (v == value) return text;
    return std::nullopt;
}

MicroPdf417TextAlphaTable::MicroPdf417TextAlphaTable() : MicroPdf417TextTable(Sequence(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ ", 0)) {}
MicroPdf417TextLowerTable::MicroPdf417TextLowerTable() : MicroPdf417TextTable(Sequence(u"abcdefghijklmnopqrstuvwxyz ", 0)) {}
MicroPdf417TextMixedTable::MicroPdf417TextMixedTable() : MicroPdf417TextTable(MixedEntries()) {}
MicroPdf417TextPunctuationTable::MicroPdf417TextPunctuationTable()
    : MicroPdf417TextTable(Sequence(u";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'", 0)) {}

bool MicroPdf417HighLevelDecoder::SwitchMode(int32_t codeword) {
    if (codeword < 900) return false;
    previousMode_ = mode_;
    savedLatchFlag_ = latchFlag_;
    switch (codeword) {
        case 900:
            mode_ = kText;
            latchFlag_ = 1;
            return true;
        case 901:
        case 924:
            mode_ = kByte;
            latchFlag_ = 1;
            sixByteGroups_ = codeword == 924;
            return true;
        case 902:
            mode_ = kNumeric;
            latchFlag_ = 1;
            return true;
        case 913:
            mode_ = kByte;
            latchFlag_ = 0;
            return true;
        default:
            mode_ = kText;
            latchFlag_ = 1;
            return false;
    }
}

bool MicroPdf417HighLevelDecoder::SwitchTextSubMode(int32_t value) {
    int32_t next = -1;
    bool latch = true;
    switch (textSubMode_) {
        case kAlpha:
            if (value == 27) next = kLower;
            else if (value == 28) next = kMixed;
            else if (value == 29) next = kPunctuation, latch = false;
            break;
        case kLower:
            if (value == 27) next = kAlpha, latch = false;
            else if (value == 28) next = kMixed;
            else if (value == 29) next = kPunctuation, latch = false;
            break;
        case kMixed:
            if (value == 25) next = kPunctuation;
            else if (value == 27) next = kLower;
            else if (value == 28) next = kAlpha;
            else if (value == 29) next = kPunctuation, latch = false;
            break;
        case kPunctuation:
            if (value == 29) next = kAlpha;
            break;
        default:
            break;
    }
    if (next < 0) return false;
    previousTextSubMode_ = textSubMode_;
    savedLatchFlag_ = textLatchFlag_;
    textSubMode_ = next;
    textLatchFlag_ = latch ? 1 : 0;
    return true;
}

std::optional<std::u16string> MicroPdf417HighLevelDecoder::LookupTextValue(int32_t subMode, int32_t value) const {
    switch (subMode) {
        case kAlpha: return alpha_.Lookup(value);
        case kLower: return lower_.Lookup(value);
        case kMixed: return mixed_.Lookup(value);
        case kPunctuation: return punctuation_.Lookup(value);
        default: return std::nullopt;
    }
}

std::u16string MicroPdf417HighLevelDecoder::DecodeNumeric(int32_t& index) {
    std::u16string text;
    const auto count = static_cast<int32_t>(codewords_.size());
    while (index < count) {
        const int32_t cw = codewords_[static_cast<size_t>(index)];
        if (cw < 900) {
            numericAccumulator_ = LargeInteger::Add(LargeInteger::Multiply(numericAccumulator_, Nine100()),
                                                    LargeInteger::FromInt32(cw));
            ++numericCount_;
        }
        if (cw >= 900 || numericCount_ == 15 || index == count - 1) {
            // The group's value carries a leading 1 before its digits.
            if (numericAccumulator_.Sign() != 0) {
                const std::u16string digits = numericAccumulator_.ToString();
                text.append(digits, 1, std::u16string::npos);
            }
            numericAccumulator_ = LargeInteger::Zero();
            numericCount_ = 0;
        }
        if (cw >= 900) {
            --index;
            return text;
        }
        if (index == count - 1) return text;
        ++index;
    }
    return text;
}

std::u16string MicroPdf417HighLevelDecoder::DecodeBytes(int32_t& index) {
    std::u16string text;
    const auto count = static_cast<int32_t>(codewords_.size());
    const auto at = [&](int32_t i) { return codewords_[static_cast<size_t>(i)]; };
    while (index < count) {
        const int32_t cw = at(index);
        const bool data = cw < 900;
        if (data) {
            byteAccumulator_ = LargeInteger::Add(LargeInteger::Multiply(byteAccumulator_, Nine100()),
                                                 LargeInteger::FromInt32(cw));
            ++byteCount_;
            pendingBytes_.push_back(cw);
        }
        const bool last = index == count - 1;
        bool allSmall = byteCount_ == 5;
        bool anyLarge = false;
        for (int32_t c : pendingBytes_) anyLarge = anyLarge || c > 255;
        if (allSmall) allSmall = !anyLarge;
        const bool nextIsData = !last && at(index + 1) < 900;

        // After 924 every group of five carries six bytes; after 901 a final
        // group of five small codewords is five single bytes.
        const bool fullGroup = byteCount_ == 5 && (anyLarge || sixByteGroups_);
        if (!data || (last && !fullGroup) || (allSmall && !nextIsData && !sixByteGroups_)) {
            for (int32_t c : pendingBytes_) text.push_back(static_cast<char16_t>(c));
            byteAccumulator_ = LargeInteger::Zero();
            byteCount_ = 0;
            pendingBytes_.clear();
        } else if (byteCount_ == 5) {
            // Five base-900 codewords carry six bytes.
            static const LargeInteger k256 = LargeInteger::FromInt32(256);
            char16_t bytes[6];
            LargeInteger value = byteAccumulator_;
            for (int i = 5; i >= 0; --i) {
                LargeInteger remainder = LargeInteger::Zero();
                value = LargeInteger::DivRem(value, k256, remainder);
                bytes[i] = static_cast<char16_t>(remainder.ToInt32());
            }
            text.append(bytes, 6);
            byteAccumulator_ = LargeInteger::Zero();
            byteCount_ = 0;
            pendingBytes_.clear();
        }
        if (!data) {
            --index;
            return text;
        }
        if (last) return text;
        ++index;
    }
    return text;
}

std::optional<std::u16string> MicroPdf417HighLevelDecoder::Decode() {
    const auto count = static_cast<int32_t>(codewords_.size());
    if (count < 4) return std::nullopt;
    std::u16string text;
    for (int32_t index = 0; index < count; ++index) {
        const int32_t cw = codewords_[static_cast<size_t>(index)];
        if (mode_ != kNumeric) {
            numericAccumulator_ = LargeInteger::Zero();
            numericCount_ = 0;
        }
        if (mode_ != kByte) {
            byteAccumulator_ = LargeInteger::Zero();
            byteCount_ = 0;
            pendingBytes_.clear();
        }
        // Extended channels, reader initialisation and the Macro codewords
        // carry no text: an ECI and its arguments are passed over, a Macro
        // control block ends the data.
        if (cw == 928) break;
        if (cw == 925 || cw == 926 || cw == 927) {
            index += cw == 926 ? 2 : 1;
            continue;
        }
        if (cw == 921 || cw == 922 || cw == 923) continue;
        if (SwitchMode(cw)) {
            // A pending one-value shift (the padding of a text codeword)
            // ends at a mode codeword.
            if (textLatchFlag_ == 0) {
                textSubMode_ = previousTextSubMode_;
                textLatchFlag_ = 1;
            }
            if (cw == 900) {
                previousTextSubMode_ = kAlpha;
                textSubMode_ = kAlpha;
                savedLatchFlag_ = 1;
                textLatchFlag_ = 1;
            }
            continue;
        }
        if (mode_ == kText) {
            for (const int32_t value : {cw / 30, cw % 30}) {
                if (SwitchTextSubMode(value)) continue;
                if (auto t = LookupTextValue(textSubMode_, value)) text += *t;
                if (textLatchFlag_ == 0) {
                    textSubMode_ = previousTextSubMode_;
                    textLatchFlag_ = savedLatchFlag_;
                }
            }
        } else if (mode_ == kNumeric) {
            text += DecodeNumeric(index);
        } else if (latchFlag_ == 0) {
            text.push_back(static_cast<char16_t>(cw));
            mode_ = previousMode_;
            latchFlag_ = savedLatchFlag_;
        } else {
            text += DecodeBytes(index);
        }
    }
    return text;
}

std::optional<std::vector<int32_t>> MicroPdf417SymbolDecoder::CorrectErrors(const std::vector<int32_t>& codewords,
                                                                            int32_t ecCount) {
    if (ecCount < 0 || codewords.size() < static_cast<size_t>(ecCount)) return std::nullopt;
    const ReedSolomonDecoderOneBased decoder(PrimeField::Pdf417());
    return decoder.TryDecode(codewords, ecCount);
}

std::optional<std::u16string> MicroPdf417SymbolDecoder::Decode() const {
    const int32_t ec = MicroPdf417RowDecoder::EcCodewordCount(columns_, rows_);
    if (ec < 0 || static_cast<size_t>(ec) >= codewords_.size()) return std::nullopt;
    for (int32_t c : codewords_)
        if (c < 0 || c > 928) return std::nullopt;
    // A symbol whose error correction fails gives no text.
    std::optional<std::vector<int32_t>> fixed;
    try {
        fixed = CorrectErrors(codewords_, ec);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!fixed) return std::nullopt;
    std::vector<int32_t> corrected = std::move(*fixed);
    corrected.resize(codewords_.size() - static_cast<size_t>(ec));
    MicroPdf417HighLevelDecoder decoder(std::move(corrected));
    return decoder.Decode();
}

}  // namespace zelkar::recognition
