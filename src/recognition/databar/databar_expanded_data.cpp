// DataBar Expanded data (ISO/IEC 24724): the encodation method, the
// compressed fields of the GTIN methods and the general-purpose field in its
// numeric, alphanumeric and ISO/IEC 646 modes, to a GS1 element string.
#include <algorithm>
#include <optional>
#include <string>

#include "recognition/core/gs1_element_formatter.hpp"
#include "recognition/databar/databar_decoders.hpp"
#include "recognition/linear/linear_reader.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "symbology/gs1_ai_table.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition::databar {

namespace {

constexpr char16_t kFnc1 = Gs1ElementFormatter::kFnc1;
constexpr int32_t kNoDate = 38400;

[[noreturn]] void Invalid(const char* what) {
    throw ScanException(std::string("The GS1 DataBar Expanded data is not valid: ") + what + ".");
}

// The bits of a row, read from the front.
class BitCursor {
public:
    explicit BitCursor(std::u16string_view bits) : bits_(bits) {}
    size_t Left() const { return bits_.size() - pos_; }
    bool StartsWith(std::u16string_view prefix) const { return bits_.substr(pos_, prefix.size()) == prefix; }
    int32_t Peek(size_t n) const {
        if (n > Left()) Invalid("the bits end inside a field");
        int32_t v = 0;
        for (size_t i = 0; i < n; ++i) v = v * 2 + (bits_[pos_ + i] == u'1' ? 1 : 0);
        return v;
    }
    int32_t Read(size_t n) {
        const int32_t v = Peek(n);
        pos_ += n;
        return v;
    }
    void Skip(size_t n) { Read(n); }

private:
    std::u16string_view bits_;
    size_t pos_ = 0;
};

void AppendNumber(std::u16string& t, int32_t value, size_t digits) {
    std::u16string s;
    for (; value > 0 || s.empty(); value /= 10) s.insert(s.begin(), static_cast<char16_t>(u'0' + value % 10));
    if (s.size() < digits) s.insert(0, digits - s.size(), u'0');
    t += s;
}

// The compressed GTIN: four 10-bit groups of three digits after the
// indicator digit, then the check digit; "01" and the 14 digits.
void AppendGtin(BitCursor& b, std::u16string& t, int32_t indicator) {
    std::u16string digits;
    AppendNumber(digits, indicator, 1);
    for (int32_t g = 0; g < 4; ++g) {
        const int32_t group = b.Read(10);
        if (group > 999) Invalid("a GTIN group is above 999");
        AppendNumber(digits, group, 3);
    }
    const auto check =
        LinearCheck::CheckTextFor(static_cast<uint64_t>(ToBits(BarCodeReadType::DatabarExpanded)), digits);
    if (!check) Invalid("the GTIN has no check digit");
    t += u"01";
    t += digits;
    t += *check;
}

enum class Mode { Numeric, Alphanumeric, Iso646 };

// One step of the numeric mode; false at the field's end.
bool NumericStep(BitCursor& b, std::u16string& t, Mode& mode) {
    if (b.Left() == 0) return false;
    if (b.Left() >= 4 && b.StartsWith(u"0000")) {
        b.Skip(4);
        mode = Mode::Alphanumeric;
        return true;
    }
    if (b.Left() < 7) {
        // A final lone digit takes four bits (its value + 1); shorter tails are padding.
        if (b.Left() < 4) return false;
        const int32_t v = b.Read(4);
        if (v > 10) Invalid("a final digit is above 9");
        t.push_back(static_cast<char16_t>(u'0' + v - 1));
        return false;
    }
    const int32_t v = b.Read(7) - 8;
    for (const int32_t d : {v / 11, v % 11}) t.push_back(d == 10 ? kFnc1 : static_cast<char16_t>(u'0' + d));
    return true;
}

// The general-purpose field's state: its mode, and whether FNC1 keeps the
// alphanumeric and ISO/IEC 646 modes (some encoders write it so) instead of
// returning to numeric as ISO/IEC 24724 has it.
struct Field {
    Mode mode = Mode::Numeric;
    bool fnc1KeepsMode = false;

    void Fnc1(std::u16string& t) {
        t.push_back(kFnc1);
        if (!fnc1KeepsMode) mode = Mode::Numeric;
    }
};

// What the alphanumeric and ISO/IEC 646 modes share: the latch to numeric
// (000), the latch to the other mode (00100), FNC1 (01111) and the digits
// (5 to 14 in five bits). None when none of these begins the bits; false at
// the field's end.
std::optional<bool> SharedStep(BitCursor& b, std::u16string& t, Field& f, Mode other) {
    if (b.Left() < 3) return false;
    if (b.StartsWith(u"000")) {
        b.Skip(3);
        f.mode = Mode::Numeric;
        return true;
    }
    if (b.Left() < 5) return false;
    if (b.StartsWith(u"00100")) {
        b.Skip(5);
        f.mode = other;
        return true;
    }
    if (b.StartsWith(u"01111")) {
        b.Skip(5);
        f.Fnc1(t);
        return true;
    }
    const int32_t v = b.Peek(5);
    if (v >= 5 && v <= 14) {
        b.Skip(5);
        t.push_back(static_cast<char16_t>(u'0' + v - 5));
        return true;
    }
    return std::nullopt;
}

bool AlphanumericStep(BitCursor& b, std::u16string& t, Field& f) {
    if (const auto shared = SharedStep(b, t, f, Mode::Iso646)) return *shared;
    if (b.Left() < 6) return false;
    const int32_t u = b.Read(6);
    if (u >= 32 && u <= 57)
        t.push_back(static_cast<char16_t>(u'A' + u - 32));
    else if (u >= 58 && u <= 62)
        t.push_back(u"*,-./"[u - 58]);
    else
        Invalid("an alphanumeric value is not assigned");
    return true;
}

bool Iso646Step(BitCursor& b, std::u16string& t, Field& f) {
    if (const auto shared = SharedStep(b, t, f, Mode::Alphanumeric)) return *shared;
    if (b.Left() < 7) return false;
    const int32_t u = b.Peek(7);
    if (u >= 64 && u <= 89) {
        b.Skip(7);
        t.push_back(static_cast<char16_t>(u'A' + u - 64));
        return true;
    }
    if (u >= 90 && u <= 115) {
        b.Skip(7);
        t.push_back(static_cast<char16_t>(u'a' + u - 90));
        return true;
    }
    if (b.Left() < 8) return false;
    const int32_t x = b.Read(8);
    static constexpr std::u16string_view kPunctuation = u"!\"%&'()*+,-./:;<=>?_ ";
    if (x < 232 || x > 252) Invalid("an ISO/IEC 646 value is not assigned");
    t.push_back(kPunctuation[static_cast<size_t>(x - 232)]);
    return true;
}

void GeneralPurpose(BitCursor& b, std::u16string& t, bool fnc1KeepsMode) {
    Field f{Mode::Numeric, fnc1KeepsMode};
    for (;;) {
        const bool more = f.mode == Mode::Numeric        ? NumericStep(b, t, f.mode)
                          : f.mode == Mode::Alphanumeric ? AlphanumericStep(b, t, f)
                                                         : Iso646Step(b, t, f);
        if (!more) return;
    }
}

// Known AIs, each with data of its length; FNC1 only between elements.
bool IsElementString(std::u16string_view t) {
    if (t.empty()) return false;
    while (!t.empty()) {
        if (t[0] == kFnc1) t.remove_prefix(1);
        const Gs1Ai* e = Gs1AiTable::FindEntry(t);
        if (!e) return false;
        t.remove_prefix(static_cast<size_t>(e->AiLength()));
        const size_t end = std::min(t.find(kFnc1), t.size());
        const size_t n = e->IsFixedLength() ? static_cast<size_t>(e->MaxLength) : end;
        if (n > end || n < static_cast<size_t>(e->MinLength) || n > static_cast<size_t>(e->MaxLength)) return false;
        t.remove_prefix(n);
    }
    return true;
}

// The variable-length symbol field: the parity of the symbol's character
// count, and whether it holds more than 14 characters.
void CheckLengthField(BitCursor& b, size_t bits) {
    const int32_t field = b.Read(2);
    const size_t characters = bits / 12 + 1;
    const int32_t expected = (characters % 2 == 1 ? 2 : 0) + (characters > 14 ? 1 : 0);
    if (field != expected) Invalid("the symbol length field does not fit the symbol");
}

void WeightAndDate(BitCursor& b, std::u16string& t, int32_t header) {
    AppendGtin(b, t, 9);
    const int32_t w = b.Read(20);
    if (w > 999999) Invalid("the weight field is above 999999");
    t += (header & 1) ? u"320" : u"310";
    AppendNumber(t, w / 100000, 1);
    AppendNumber(t, w % 100000, 6);
    const int32_t d = b.Read(16);
    if (d == kNoDate) return;
    if (d > kNoDate) Invalid("the date field is above its range");
    static constexpr std::u16string_view kDateAis[4] = {u"11", u"13", u"15", u"17"};
    t += kDateAis[(header >> 1) & 3];
    AppendNumber(t, d / 384, 2);
    AppendNumber(t, d % 384 / 32 + 1, 2);
    AppendNumber(t, d % 32, 2);
}

}  // namespace

std::u16string DataBarExpandedDecoder::DecodeElements(std::u16string_view bits, bool fnc1KeepsMode) {
    BitCursor b(bits);
    b.Skip(1);  // linkage flag: no composite component is read
    std::u16string t;
    if (b.StartsWith(u"1")) {
        b.Skip(1);
        CheckLengthField(b, bits.size());
        const int32_t indicator = b.Read(4);
        if (indicator > 9) Invalid("the indicator digit is above 9");
        AppendGtin(b, t, indicator);
        GeneralPurpose(b, t, fnc1KeepsMode);
    } else if (b.StartsWith(u"00")) {
        b.Skip(2);
        CheckLengthField(b, bits.size());
        GeneralPurpose(b, t, fnc1KeepsMode);
    } else if (b.StartsWith(u"0100") || b.StartsWith(u"0101")) {
        const bool pounds = b.Read(4) == 5;
        AppendGtin(b, t, 9);
        const int32_t w = b.Read(15);
        if (!pounds)
            t += u"3103";
        else
            t += w >= 10000 ? u"3203" : u"3202";
        AppendNumber(t, pounds && w >= 10000 ? w - 10000 : w, 6);
        if (b.Left() != 0) Invalid("the symbol is longer than its method's fields");
    } else if (b.StartsWith(u"01100") || b.StartsWith(u"01101")) {
        const bool currency = b.Read(5) == 13;
        CheckLengthField(b, bits.size());
        AppendGtin(b, t, 9);
        t += currency ? u"393" : u"392";
        AppendNumber(t, b.Read(2), 1);
        if (currency) {
            const int32_t code = b.Read(10);
            if (code > 999) Invalid("the currency code is above 999");
            AppendNumber(t, code, 3);
        }
        GeneralPurpose(b, t, fnc1KeepsMode);
    } else {
        WeightAndDate(b, t, b.Read(7) & 7);
        if (b.Left() != 0) Invalid("the symbol is longer than its method's fields");
    }
    // FNC1 at the end separates nothing (a final digit paired with FNC1).
    while (!t.empty() && t.back() == kFnc1) t.pop_back();
    return t;
}

std::u16string DataBarExpandedDecoder::DecodeData(std::u16string_view bits) {
    // The standard's reading first; symbols written with FNC1 keeping the
    // mode give no element string that way and are read the other way.
    std::u16string elements;
    for (const bool keepMode : {false, true}) {
        try {
            elements = DecodeElements(bits, keepMode);
        } catch (const ScanException&) {
            elements.clear();
        }
        if (IsElementString(elements)) break;
        elements.clear();
    }
    if (elements.empty()) Invalid("the bits hold no GS1 element string");
    const Gs1FormatResult formatted = Gs1ElementFormatter::FormatElementString(kFnc1 + elements);
    if (!formatted.IsGs1) Invalid("the data is no GS1 element string");
    return formatted.Text;
}

}  // namespace zelkar::recognition::databar
