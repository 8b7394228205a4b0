/*
 * Builds the Australia Post four-state barcode as a string of bar values 0 to 3 and turns it into
 * drawing modules. Encode splits the text into sorting code and customer information according to
 * format_, then BuildBars joins control, sorting and customer bars, appends Reed-Solomon parity
 * and adds the start and stop bars. The parity works on symbols of three bars each, so the data
 * bars must fill whole triples. The parts are passed between the methods in members, and BuildBars
 * also leaves the parity text that Encode puts in DisplayText.
 */
#include "generation/linear_gs1_postal/australia_post_encoder.hpp"

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/unit_converter.hpp"
#include "generation/linear_gs1_postal/postal_metrics.hpp"
#include "symbology/postal_tables.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

using Tables = symbology::AustraliaPostTables;

// Generator polynomial with the constant term first: x^4 + 30x^3 + 29x^2 + 17x + 48. Its roots are
// alpha to alpha^4, with alpha = 2.
constexpr std::array<int32_t, 5> kGenerator = {48, 17, 29, 30, 1};

struct Gf64 {
    std::array<std::array<uint8_t, 64>, 64> products{};
};

// Row of alpha^i: the row of alpha^(i-1) times alpha; row 0 zero, row 1 identity.
const Gf64& Field() {
    static const Gf64 field = [] {
        Gf64 f;
        for (int32_t x = 0; x < 64; ++x) f.products[1][static_cast<size_t>(x)] = static_cast<uint8_t>(x);
        int32_t element = 1;
        for (int32_t i = 1; i <= 62; ++i) {
            const size_t previous = static_cast<size_t>(element);
            element <<= 1;
            // Reduces by x^6 + x + 1, so that 32 doubled is 64 and becomes 3. The 62 steps reach
            // every element except 0 and 1, each building on the row filled just before.
            if (element >= 64) element ^= 0x43;
            for (size_t x = 0; x < 64; ++x) {
                int32_t v = f.products[previous][x] << 1;
                if (v >= 64) v ^= 0x43;
                f.products[static_cast<size_t>(element)][x] = static_cast<uint8_t>(v);
            }
        }
        return f;
    }();
    return field;
}

// Space for every character without an entry.
int32_t CIndex(char16_t c) {
    const size_t i = Tables::CCharacters.find(c);
    return i == std::u16string_view::npos ? 62 : static_cast<int32_t>(i);
}

// Returns exactly count bars, padding short input with filler and cutting long input.
std::u16string FillTo(std::u16string bars, size_t count) {
    if (bars.size() < count) bars.append(count - bars.size(), AustraliaPostEncoder::FillerBar);
    bars.resize(count);
    return bars;
}

}  // namespace

// The format is read from the engine here, once; Encode and BuildBars use this copy.
AustraliaPostEncoder::AustraliaPostEncoder(GeneratorEngine& engine)
    : BarcodeRenderer(engine),
      format_(Engine.PostalFormatCode),
      sortingCode_(DefaultSortingCode),
      label_(DefaultLabel) {}

// Operands must be 0 to 63; at() throws for anything else.
int32_t AustraliaPostEncoder::Multiply(int32_t a, int32_t b) {
    return Field().products.at(static_cast<size_t>(a)).at(static_cast<size_t>(b));
}

std::u16string AustraliaPostEncoder::FormatControlBars() const {
    switch (format_) {
        case 45: return u"1112";
        case 59: return std::u16string(Tables::CustomerFormat2);
        case 62: return std::u16string(Tables::CustomerFormat3);
        case 87: return u"2221";
        case 92: return u"3002";
        // Format 11 and all unlisted codes take the standard control bars.
        default: return std::u16string(Tables::StandardFormat);
    }
}

std::u16string AustraliaPostEncoder::SortingCodeBars() const {
    std::u16string bars;
    for (char16_t c : sortingCode_) {
        // Keeps the table index within the ten digit entries.
        if (!CharTests::IsDigit(c)) throw BarcodeException("The Australia Post sorting code must be digits.");
        bars += Tables::N[static_cast<size_t>(c - u'0')];
    }
    return bars;
}

std::u16string AustraliaPostEncoder::CustomerInfoBars(std::u16string_view text) {
    std::u16string bars;
    for (char16_t c : text) bars += Tables::C.substr(static_cast<size_t>(3 * CIndex(c)), 3);
    return bars;
}

// Reads three bars as base-4 digits, so "213" becomes 39. One or two bars left at the end are
// ignored.
std::vector<int32_t> AustraliaPostEncoder::BarsToSymbols(std::u16string_view bars) {
    std::vector<int32_t> symbols;
    for (size_t i = 0; i + 3 <= bars.size(); i += 3) {
        symbols.push_back(16 * (bars[i] - u'0') + 4 * (bars[i + 1] - u'0') + (bars[i + 2] - u'0'));
    }
    return symbols;
}

std::array<int32_t, 4> AustraliaPostEncoder::ReedSolomonParity(const std::vector<int32_t>& symbols) {
    std::array<int32_t, 31> work{};
    const size_t n = symbols.size();
    // The block holds 31 symbols, four of them parity. This test has to come before the copy into
    // work.
    if (n > 27) ThrowArgumentOutOfRange("symbols", "At most 27 data symbols fit.");
    for (size_t k = 0; k < n; ++k) work[n + 3 - k] = symbols[k];
    // Polynomial long division with the first symbol as the highest term; the remainder is left in
    // work[0] to work[3]. The generator's leading 1 is skipped, as it would only clear a cell that
    // is not read again. A single symbol 1 yields 30, 29, 17, 48.
    for (size_t i = n; i-- > 0;) {
        const int32_t lead = work[i + 4];
        for (size_t j = 0; j < 4; ++j) work[i + j] ^= Multiply(kGenerator[j], lead);
    }
    return {work[3], work[2], work[1], work[0]};
}

// Reverses BarsToSymbols: 39 becomes "213" again.
std::u16string AustraliaPostEncoder::SymbolBars(const std::array<int32_t, 4>& symbols) {
    std::u16string bars;
    for (int32_t s : symbols) {
        bars.push_back(static_cast<char16_t>(u'0' + ((s >> 4) & 3)));
        bars.push_back(static_cast<char16_t>(u'0' + ((s >> 2) & 3)));
        bars.push_back(static_cast<char16_t>(u'0' + (s & 3)));
    }
    return bars;
}

std::u16string AustraliaPostEncoder::BuildBars() {
    std::u16string bars = FormatControlBars() + SortingCodeBars();
    if (format_ == 59) {
        // Five characters give 15 bars and ten give 30; the extra filler brings the data to 36 or
        // 51 bars, or 21 without customer information, all divisible by three.
        bars += FillTo(CustomerInfoBars(customerInfo_), 16);
    } else if (format_ == 62) {
        bars += FillTo(CustomerInfoBars(customerInfo_), 31);
    } else {
        bars.push_back(FillerBar);
    }
    const std::array<int32_t, 4> parity = ReedSolomonParity(BarsToSymbols(bars));
    // Cleared first so that a repeated Encode does not pile up parity values.
    parityText_.clear();
    for (int32_t p : parity) {
        parityText_.push_back(ParitySeparator);
        const std::string digits = std::to_string(p);
        parityText_.append(digits.begin(), digits.end());
    }
    bars += SymbolBars(parity);
    return std::u16string(StartStopBars) + bars + std::u16string(StartStopBars);
}

std::u16string AustraliaPostEncoder::Encode(const std::u16string& text) {
    // If the text does not begin with eight digits, the sorting code already held stays in use.
    if (text.size() >= 8 && CharTests::IsAllDigits(std::u16string_view(text).substr(0, 8))) {
        sortingCode_ = text.substr(0, 8);
    }
    customerInfo_.clear();
    switch (format_) {
        case 11: case 45: case 87: case 92:
            label_ = std::u16string(1, static_cast<char16_t>(u'0' + format_ / 10)) +
                     static_cast<char16_t>(u'0' + format_ % 10);
            break;
        case 59:
        case 62:
            // The substr below would throw its own exception on shorter text. Exactly eight
            // characters are accepted and leave the customer information empty.
            if (text.size() < 8) {
                throw BarcodeException("Australia Post format " + std::to_string(format_) +
                                       " needs an 8-digit sorting code before the customer information.");
            }
            customerInfo_ = text.substr(8, format_ == 59 ? 5 : 10);
            label_ = format_ == 59 ? u"59" : u"62";
            break;
        default:
            label_ = DefaultLabel;
            break;
    }
    const std::u16string bars = BuildBars();
    std::u16string pattern;
    pattern.reserve(2 * bars.size());
    for (char16_t b : bars) {
        switch (b) {
            case u'0': pattern.push_back(u'1'); break;
            case u'1': pattern.push_back(u'A'); break;
            case u'2': pattern.push_back(u'D'); break;
            case u'3': pattern.push_back(u'T'); break;
            default: throw BarcodeException("Australia Post bar values are 0 to 3.");
        }
        // A space follows each bar, so the pattern is twice as long as the bar string.
        pattern.push_back(u'0');
    }
    // Has to come after BuildBars, which fills parityText_.
    DisplayText = label_ + SortingSeparator + sortingCode_ + SortingSeparator + customerInfo_ + parityText_;
    return pattern;
}

void AustraliaPostEncoder::ComputeModuleWidth() { postal::ApplyFourStateModuleWidth(Engine, LayoutInfo); }

void AustraliaPostEncoder::ComputeBarHeight() { postal::ApplyFourStateBarHeight(Engine, LayoutInfo); }

}  // namespace zelkar::generation
