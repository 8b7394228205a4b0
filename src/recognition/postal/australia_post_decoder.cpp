/*
 * Turns the letters of an Australia Post symbol into text. DecodeBars brings the letters into
 * reading order and to a fixed length, checks the framing bars and maps each letter to a value '0'
 * to '3'. The values between the frames must pass ParityHolds before DecodeN and DecodeC look
 * groups of them up in the tables. Parity is a check only: a symbol with a nonzero syndrome is
 * rejected, not repaired.
 */
#include "recognition/postal/australia_post_decoder.hpp"

#include <algorithm>
#include <vector>

#include "recognition/core/reed_solomon_decoder.hpp"
#include "recognition/postal/postal_walk.hpp"
#include "symbology/galois_field.hpp"
#include "symbology/postal_tables.hpp"

namespace zelkar::recognition {

namespace {

using Tables = symbology::AustraliaPostTables;

// Offsets into the values with the two start bars still in place: 4 format values at 2, 16 sorting
// values at 6, customer values from 22.
constexpr size_t kFormatAt = 2, kSortingAt = 6, kCustomerAt = 22;
constexpr size_t kParityValues = 3 * Tables::ParitySymbols;

// The start and stop bars as letters, and read upside down.
constexpr std::u16string_view kStartStop = u"AT";
constexpr std::u16string_view kStartStopTurned = u"DT";

bool Framed(std::u16string_view letters, std::u16string_view pair) {
    return letters.size() >= 2 * pair.size() && letters.substr(0, pair.size()) == pair &&
           letters.substr(letters.size() - pair.size()) == pair;
}

char16_t ValueOf(char16_t letter) {
    switch (letter) {
        case u'F': return u'0';
        case u'A': return u'1';
        case u'D': return u'2';
        default: return u'3';
    }
}

// Groups of `size` values through a table of `size`-value entries.
template <class Entry>
std::u16string DecodeGroups(std::u16string_view values, size_t size, size_t entries, Entry entry,
                            std::u16string_view characters) {
    std::u16string text;
    // A remainder shorter than one group is dropped: 16 values in threes give at most 5
    // characters.
    for (size_t i = 0; i + size <= values.size(); i += size) {
        const std::u16string_view group = values.substr(i, size);
        for (size_t e = 0; e < entries; ++e) {
            if (entry(e) != group) continue;
            text.push_back(characters[e]);
            break;
        }
    }
    return text;
}

}  // namespace

std::u16string AustraliaPostDecoder::DecodeN(std::u16string_view values) {
    return DecodeGroups(values, 2, Tables::N.size(), [](size_t e) { return Tables::N[e]; }, u"0123456789");
}

std::u16string AustraliaPostDecoder::DecodeC(std::u16string_view values) {
    return DecodeGroups(values, 3, Tables::CCharacters.size(), [](size_t e) { return Tables::C.substr(3 * e, 3); },
                        Tables::CCharacters);
}

bool AustraliaPostDecoder::HasDigitPrefix(std::u16string_view text) {
    return text.size() > 4 && text[0] >= u'0' && text[0] <= u'9' && text[1] >= u'0' && text[1] <= u'9';
}

bool AustraliaPostDecoder::ParityHolds(std::u16string_view values) {
    if (values.size() % 3 != 0 || values.size() <= kParityValues) return false;
    std::vector<int32_t> symbols;
    // Three values are the base-4 digits of one 6-bit symbol: "123" gives 16 + 8 + 3 = 27.
    for (size_t i = 0; i < values.size(); i += 3)
        symbols.push_back(16 * (values[i] - u'0') + 4 * (values[i + 1] - u'0') + (values[i + 2] - u'0'));
    static const ReedSolomonDecoder decoder(GaloisField::Aztec6());  // GF(64), x^6 + x + 1
    const auto syndromes = decoder.ComputeSyndromes(symbols, Tables::ParitySymbols);
    return std::all_of(syndromes.begin(), syndromes.end(), [](int32_t s) { return s == 0; });
}

std::optional<std::u16string> AustraliaPostDecoder::DecodeBars(std::u16string_view letters, bool reversed,
                                                               int32_t customerMode) {
    std::u16string bars(letters);
    // Reversing comes before the cut, so for a longer text the letters dropped are those at the
    // front of the given order.
    if (reversed) std::reverse(bars.begin(), bars.end());
    const size_t n = bars.size();
    if (n < 37) return std::nullopt;
    bars.resize(n < 52 ? 37 : n < 67 ? 52 : 67);
    // A symbol turned by 180 degrees reads TD at both ends; reversed that is DT, and exchanging A
    // and D gives AT.
    if (Framed(bars, kStartStopTurned)) bars = postal::TurnedLetters(bars, false);
    if (!Framed(bars, kStartStop)) return std::nullopt;

    std::u16string values;
    for (char16_t c : bars) values.push_back(ValueOf(c));
    // Without the framing bars, 37, 52 and 67 letters leave 33, 48 and 63 values, whole triples as
    // ParityHolds needs.
    const std::u16string_view inner = std::u16string_view(values).substr(2, values.size() - 4);
    if (!ParityHolds(inner)) return std::nullopt;

    const std::u16string_view v(values);
    const std::u16string_view format = v.substr(kFormatAt, 4);
    std::u16string text = DecodeN(format) + DecodeN(v.substr(kSortingAt, 16));
    if (format == Tables::CustomerFormat2 || format == Tables::CustomerFormat3) {
        const size_t length = values.size() - 2 - kParityValues - kCustomerAt;
        const std::u16string_view customer = v.substr(kCustomerAt, length);
        if (customerMode == 0) text += DecodeC(customer);
        else if (customerMode == 1) text += DecodeN(customer);
        else text += customer;
    }
    return text;
}

}  // namespace zelkar::recognition
