// The check-character calculators of the symbologies.
#include "symbology/check_digit.hpp"

#include <array>
#include <string>

#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar {

namespace {

// Decimal digits of a text; any other character is a format failure.
int32_t DigitAt(std::u16string_view data, size_t i) {
    // The index is not checked here, so callers must keep i below data.size().
    const char16_t c = data[i];
    // Throwing rather than skipping matters: a dropped character would shift the weights of its
    // neighbours.
    if (c < u'0' || c > u'9') throw FormatException("The check character needs decimal digits only.");
    return c - u'0';
}

std::u16string DigitText(int64_t v) {
    std::u16string out;
    for (char c : std::to_string(v)) out.push_back(static_cast<char16_t>(c));
    return out;
}

std::u16string OneChar(char16_t c) { return std::u16string(1, c); }

// Weights 3, 1 from the right; (10 - sum mod 10) mod 10.
std::u16string Mod10Weights31(std::u16string_view data) {
    int64_t sum = 0;
    const size_t n = data.size();
    // Counting from the right gives the last digit weight 3 whatever the length, so the data must
    // come without its check digit.
    for (size_t p = 1; p <= n; ++p) sum += DigitAt(data, n - p) * (p % 2 == 1 ? 3 : 1);
    // The outer mod 10 turns a 10 into 0: "1234567" sums to 60, and 10 - 0 becomes '0'.
    return OneChar(static_cast<char16_t>(u'0' + (10 - sum % 10) % 10));
}

// Value of a Code 39 alphabet character; lower case counts as upper case.
int32_t Code39Value(char16_t c) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    const size_t i = kCode39CheckAlphabet.find(c);
    // The -1 leaves the choice to the caller: Code39CheckDigit throws on it,
    // Code39ExtendedCheckDigit passes over the character.
    return i == std::u16string_view::npos ? -1 : static_cast<int32_t>(i);
}

// Code 93 value of a character: digits, letters, the specials; others 0.
int32_t Code93Value(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    const size_t i = Code93Characters::Specials.find(c);
    // Specials starts at value 36. An unknown character adds nothing to the sum but still takes a
    // position, so it raises the weights of the characters to its left.
    return i == std::u16string_view::npos ? 0 : static_cast<int32_t>(36 + i);
}

// Weighted sum from the right with weights cycling 1..cycle, mod 47.
int32_t Code93Sum(const std::u16string& values, int32_t cycle) {
    // The string holds numeric values 0..46 as code units, not printable characters. With cycle
    // 20, the 21st value from the right has weight 1 again.
    int64_t sum = 0;
    const size_t n = values.size();
    for (size_t p = 1; p <= n; ++p) sum += static_cast<int64_t>(values[n - p]) * (static_cast<int64_t>((p - 1) % cycle) + 1);
    return static_cast<int32_t>(sum % 47);
}

// Needs v in 0..46, which the mod 47 in Code93Sum ensures.
std::u16string Code93Text(int32_t v) { return OneChar(Code93Characters::Alphabet[static_cast<size_t>(v)]); }

std::u16string Code93ExtendedText(int32_t v) {
    // Values 43..46 become three-character tokens, the same form TokenValue reads, so a C and K
    // text can be longer than two characters.
    if (v >= 43) return std::u16string(Code93Characters::ShiftTokens[static_cast<size_t>(v - 43)]);
    return Code93Text(v);
}

// RM4SCC characters in the Royal Mail order.
constexpr std::u16string_view kRoyalMailChars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct RoyalMailTables {
    std::array<int32_t, 36> upper{};
    std::array<int32_t, 36> lower{};
    std::array<std::array<char16_t, 6>, 6> check{};
};

const RoyalMailTables& RoyalMail() {
    // Built once on the first call and shared read-only afterwards.
    static const RoyalMailTables tables = [] {
        RoyalMailTables t;
        for (int32_t i = 0; i < 36; ++i) {
            // Rows and columns are numbered 1, 2, 3, 4, 5, 0. 'A' has index 10, so its upper value
            // is 2 and its lower value is 5.
            t.upper[static_cast<size_t>(i)] = (i / 6 + 1) % 6;
            t.lower[static_cast<size_t>(i)] = (i % 6 + 1) % 6;
        }
        for (size_t r = 0; r < 6; ++r) {
            for (size_t c = 0; c < 6; ++c) t.check[r][c] = kRoyalMailChars[6 * r + c];
        }
        return t;
    }();
    return tables;
}

struct VinTables {
    std::array<int32_t, 26> letters{};
    std::array<int32_t, 17> weights{};
};

const VinTables& Vin() {
    static const VinTables tables = [] {
        VinTables t;
        // Values of A to Z in order; I, O and Q have 0.
        t.letters = {1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3, 4, 5, 0, 7, 0, 9, 2, 3, 4, 5, 6, 7, 8, 9};
        // One weight per VIN position from the left; the ninth, where the check character stands,
        // has 0.
        t.weights = {8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};
        return t;
    }();
    return tables;
}

constexpr std::array<int32_t, 8> kSwissPostWeights = {8, 6, 4, 2, 3, 5, 9, 7};

}  // namespace

// ---- Calculators ------------------------------------------------------------

std::optional<std::u16string> CheckDigitCalculator::GetCheckText() const {
    // Compute relies on this guard: it runs on non-empty data only, which lets Code128CheckDigit
    // read data[0] without a test.
    if (data_.empty() || (!ChecksBlankData() && IsBlankText(data_))) return std::nullopt;
    return Compute(data_);
}

int32_t Code93Characters::TokenValue(std::u16string_view text) {
    for (size_t i = 0; i < ShiftTokens.size(); ++i) {
        // substr clamps to the text's length, so a text shorter than three characters matches no
        // token.
        if (text.substr(0, 3) == ShiftTokens[i]) return static_cast<int32_t>(43 + i);
    }
    return -1;
}

std::optional<std::u16string> Code128CheckDigit::Compute(std::u16string_view data) const {
    // The code units are symbol values, start character first. The first two both have weight 1,
    // then 2, 3 and so on: 104, 33, 34 gives 104 + 33 + 68 = 205, and 205 mod 103 is 102.
    int64_t sum = data[0];
    for (size_t i = 1; i < data.size(); ++i) sum += static_cast<int64_t>(data[i]) * static_cast<int64_t>(i);
    // The result is a symbol value 0..102 stored as a code unit, not a printable digit.
    return OneChar(static_cast<char16_t>(sum % 103));
}

std::optional<std::u16string> GtinCheckDigit::Compute(std::u16string_view data) const { return Mod10Weights31(data); }

std::optional<std::u16string> TwoOfFiveCheckDigit::Compute(std::u16string_view data) const {
    return Mod10Weights31(data);
}

std::optional<std::u16string> IdentcodeCheckDigit::Compute(std::u16string_view data) const {
    int64_t sum = 0;
    // "12" gives 1 * 4 + 2 * 9 = 22, so the check digit is 8.
    for (size_t i = 0; i < data.size(); ++i) sum += DigitAt(data, i) * (i % 2 == 0 ? 4 : 9);
    return OneChar(static_cast<char16_t>(u'0' + (10 - sum % 10) % 10));
}

std::optional<std::u16string> OpcCheckDigit::Compute(std::u16string_view data) const {
    int64_t total = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        const int32_t product = DigitAt(data, i) * (i % 2 == 0 ? 2 : 1);
        // A product is at most 18, so adding tens and units gives its digit sum: 7 doubled is 14,
        // which counts as 5.
        total += product > 9 ? product / 10 + product % 10 : product;
    }
    return OneChar(static_cast<char16_t>(u'0' + (10 - total % 10) % 10));
}

std::optional<std::u16string> MsiCheckDigit::Compute(std::u16string_view data) const {
    int64_t total = 0;
    const size_t n = data.size();
    for (size_t p = 1; p <= n; ++p) {
        const int32_t d = DigitAt(data, n - p);
        // For digits 5 to 9, 2 * d - 9 equals the digit sum of the doubled digit. "1234" gives 8 +
        // 3 + 4 + 1 = 16 from the right, so the check digit is 4.
        total += p % 2 == 1 ? (d <= 4 ? 2 * d : 2 * d - 9) : d;
    }
    return OneChar(static_cast<char16_t>(u'0' + (10 - total % 10) % 10));
}

std::optional<std::u16string> PznCheckDigit::Compute(std::u16string_view data) const {
    int64_t sum = 0;
    for (size_t i = 0; i < data.size(); ++i) sum += DigitAt(data, i) * static_cast<int64_t>(i + 2);
    // A remainder of 10 comes back as two characters: "5" gives 5 * 2 = 10 and the text "10".
    return DigitText(sum % 11);
}

std::optional<std::u16string> Code11CheckDigit::Compute(std::u16string_view data) const {
    auto value = [](char16_t c) -> int32_t {
        if (c >= u'0' && c <= u'9') return c - u'0';
        // The dash counts as 10, which also lets a C of '-' be weighted again when K is computed.
        if (c == u'-') return 10;
        throw FormatException("Code 11 check characters need digits and dashes only.");
    };
    auto weighted = [&](std::u16string_view text, size_t cycle) {
        int64_t sum = 0;
        const size_t n = text.size();
        for (size_t p = 1; p <= n; ++p) sum += value(text[n - p]) * static_cast<int64_t>((p - 1) % cycle + 1);
        return sum;
    };
    // "123-45" gives 5 + 8 + 30 + 12 + 10 + 6 = 71 from the right, and 71 mod 11 is 5.
    const int64_t c = weighted(data, 10) % 11;
    std::u16string out = OneChar(c == 10 ? u'-' : static_cast<char16_t>(u'0' + c));
    if (data.size() >= 10) {
        // K covers the data and C together, so C must be final first. Mod 9 keeps K in 0..8, so it
        // needs no dash.
        const std::u16string withC = std::u16string(data) + out;
        const int64_t k = weighted(withC, 9) % 9;
        out.push_back(static_cast<char16_t>(u'0' + k));
    }
    return out;
}

std::optional<std::u16string> Code39CheckDigit::Compute(std::u16string_view data) const {
    int64_t sum = 0;
    for (char16_t c : data) {
        const int32_t v = Code39Value(c);
        if (v < 0) throw ArgumentOutOfRangeException("The character has no Code 39 check value.");
        sum += v;
    }
    // The alphabet has 43 characters, so the remainder is a valid index. "CODE39" sums to 75,
    // remainder 32, which is 'W'.
    return OneChar(kCode39CheckAlphabet[static_cast<size_t>(sum % 43)]);
}

std::optional<std::u16string> Code39ExtendedCheckDigit::Compute(std::u16string_view data) const {
    int64_t sum = 0;
    for (char16_t c : data) {
        const int32_t v = Code39Value(c);
        // Characters outside the alphabet are left out of the sum instead of failing.
        if (v >= 0) sum += v;
    }
    return OneChar(kCode39CheckAlphabet[static_cast<size_t>(sum % 43)]);
}

std::optional<std::u16string> Code93CheckDigit::Compute(std::u16string_view data) const {
    std::u16string values;
    for (char16_t c : data) values.push_back(static_cast<char16_t>(Code93Value(c)));
    const int32_t c = Code93Sum(values, 20);
    // C goes into the values before K is computed, because K covers it with weight 1. "TEST93"
    // gives C = 41 ('+') and then K = 6, so the text is "+6".
    values.push_back(static_cast<char16_t>(c));
    const int32_t k = Code93Sum(values, 15);
    return Code93Text(c) + Code93Text(k);
}

std::optional<std::u16string> Code93ExtendedCheckDigit::Compute(std::u16string_view data) const {
    std::u16string values;
    size_t i = 0;
    while (i < data.size()) {
        const char16_t ch = data[i];
        // An opening parenthesis is accepted only as the start of one of the four shift tokens.
        // The token counts as one value, so the index moves past all three characters.
        if (ch == u'(') {
            const int32_t v = Code93Characters::TokenValue(data.substr(i));
            if (v < 0) throw BarcodeException("The Code 93 check input holds an unknown shift token.");
            values.push_back(static_cast<char16_t>(v));
            i += 3;
            continue;
        }
        // Other characters, lower case included, are dropped and take no weight position. The
        // first seven specials are the printable ones, as shifts arrive here as tokens.
        if ((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') ||
            Code93Characters::Specials.substr(0, 7).find(ch) != std::u16string_view::npos) {
            values.push_back(static_cast<char16_t>(Code93Value(ch)));
        }
        ++i;
    }
    // "(+)A" becomes the values 46 and 10: C is 102 mod 47 = 8, K is 166 mod 47 = 25, and the text
    // is "8P".
    const int32_t c = Code93Sum(values, 20);
    values.push_back(static_cast<char16_t>(c));
    const int32_t k = Code93Sum(values, 15);
    return Code93ExtendedText(c) + Code93ExtendedText(k);
}

std::optional<std::u16string> RoyalMailCheckDigit::Compute(std::u16string_view data) const {
    const RoyalMailTables& t = RoyalMail();
    int64_t u = 0, l = 0;
    for (char16_t c : data) {
        const size_t i = kRoyalMailChars.find(c);
        // Characters outside 0-9 and A-Z, such as spaces and lower case, do not count.
        if (i == std::u16string_view::npos) continue;
        u += t.upper[i];
        l += t.lower[i];
    }
    // Undoes the table numbering: sum 1 is row 0, and sum 0 is the last row. "12" has row sum 2
    // and column sum 5, which selects 'A'.
    const size_t row = u % 6 == 0 ? 5 : static_cast<size_t>(u % 6 - 1);
    const size_t column = l % 6 == 0 ? 5 : static_cast<size_t>(l % 6 - 1);
    return OneChar(t.check[row][column]);
}

std::optional<std::u16string> SwissPostParcelCheckDigit::Compute(std::u16string_view data) const {
    if (data.size() < 8) throw ArgumentOutOfRangeException("The parcel number needs at least eight characters.");
    int64_t sum = 0;
    // Only the first eight characters count; later ones are ignored.
    for (size_t i = 0; i < 8; ++i) sum += (static_cast<int64_t>(data[i]) - u'0') * kSwissPostWeights[i];
    int64_t r = sum % 11;
    // Characters below '0' can make the sum negative, and C++ then gives a negative remainder;
    // this brings it back to 0..10.
    if (r < 0) r += 11;
    // The special cases for 0 and 1 keep the result to one digit. "47312482" sums to 200,
    // remainder 2, so the check is 9.
    const int64_t check = r == 0 ? 5 : (r == 1 ? 0 : 11 - r);
    return DigitText(check);
}

std::optional<std::u16string> VinCheckDigit::Compute(std::u16string_view data) const {
    if (data.size() != 17) return std::nullopt;
    const VinTables& t = Vin();
    int64_t sum = 0;
    for (size_t i = 0; i < 17; ++i) {
        // The check character must not influence its own value.
        if (i == 8) continue;
        const char16_t c = data[i];
        int32_t v = 0;
        if (c >= u'0' && c <= u'9') {
            v = c - u'0';
        } else if (c >= u'A' && c <= u'Z') {
            // Lower case and other characters keep the value 0.
            v = t.letters[static_cast<size_t>(c - u'A')];
        }
        sum += static_cast<int64_t>(v) * t.weights[i];
    }
    const int64_t r = sum % 11;
    // Remainder 10 has no single digit and is written as X. Seventeen ones sum to 89, remainder 1,
    // so the check is "1".
    return r == 10 ? OneChar(u'X') : DigitText(r);
}

std::optional<std::u16string> Code16KCheckDigit::Compute(std::u16string_view data) const {
    int64_t c1 = 0;
    // C1 weights start at 2 and C2 weights at 1, both from the left.
    for (size_t i = 0; i < data.size(); ++i) c1 += static_cast<int64_t>(i + 2) * data[i];
    c1 %= 107;
    int64_t c2 = 0;
    for (size_t i = 0; i < data.size(); ++i) c2 += static_cast<int64_t>(i + 1) * data[i];
    // C2 also covers C1, at the next weight, so C1 must already be reduced mod 107. Values 1, 2
    // give C1 = 8 and C2 = 1 + 4 + 24 = 29, so "8;29".
    c2 += static_cast<int64_t>(data.size() + 1) * c1;
    c2 %= 107;
    return DigitText(c1) + u";" + DigitText(c2);
}

}  // namespace zelkar
