/*
 * Reduces any text to six digits, looks up four bar values for each, adds a check character and
 * writes the result as pattern symbols. One table, filled at construction, serves both the data
 * bars and the check character. Bars keep their values '0' to '3' until the whole sequence, start
 * and stop included, is assembled; only then are they turned into letters and spaced apart.
 */
#include "generation/linear_gs1_postal/singapore_post_encoder.hpp"

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/unit_converter.hpp"
#include "generation/linear_gs1_postal/postal_metrics.hpp"
#include "generation/linear_gs1_postal/royal_mail_encoder.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {

namespace {

char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// A full bar counts in both halves and a tracker in neither.
bool HasUpperPart(char16_t bar) { return bar == u'0' || bar == u'1'; }
bool HasLowerPart(char16_t bar) { return bar == u'0' || bar == u'2'; }

// 4 x bar 1 + 2 x bar 2 + bar 3 of the parts; above 5 counts as 0.
template <class HasPart>
int32_t PartValue(const std::u16string& group, HasPart hasPart) {
    // The fourth bar carries no weight. For group 0312 the upper half gives 4 + 0 + 1 = 5 and the
    // lower half 4 + 0 + 0 = 4. Turning 6 into 0 leaves the later remainders modulo 6 unchanged.
    const int32_t v = 4 * hasPart(group[0]) + 2 * hasPart(group[1]) + hasPart(group[2]);
    return v > 5 ? 0 : v;
}

}  // namespace

SingaporePostCharTable SingaporePostCharTable::Standard() {
    SingaporePostCharTable table;
    const auto& bars = Rm4sccTable::BarValues();
    for (size_t i = 0; i < Rm4sccTable::Characters.size(); ++i) table.Add(Rm4sccTable::Characters[i], bars[i]);
    return table;
}

void SingaporePostCharTable::Add(char16_t key, std::u16string_view group) {
    // Unsuitable groups and keys are ignored without an error; only a repeated key throws.
    if (group.size() != 4 || !CharTests::IsAllDigits(group)) return;
    const char16_t upper = Upper(key);
    if (!CharTests::IsDigit(upper) && !CharTests::IsAsciiLetter(upper)) return;
    // A failed emplace leaves the first entry as it was, so 'a' after 'A' throws without altering
    // the table.
    if (!entries_.emplace(upper, std::u16string(group)).second) {
        ThrowArgument("key", "An entry for this character is already in the table.");
    }
}

bool SingaporePostCharTable::Contains(char16_t key) const { return entries_.count(Upper(key)) != 0; }

// The reference points into the map and stays valid while the entry exists, even if others are
// added.
const std::u16string& SingaporePostCharTable::Get(char16_t key) const {
    const auto it = entries_.find(Upper(key));
    if (it == entries_.end()) ThrowArgument("key", "The character has no bars in the table.");
    return it->second;
}

std::u16string SingaporePostCheckDigit::GetCheckChar(std::u16string_view postalCode,
                                                     const SingaporePostCharTable& table) {
    if (postalCode.size() != 6 || !CharTests::IsAllDigits(postalCode)) return {};
    int32_t rows = 0, columns = 0;
    for (char16_t c : postalCode) {
        const std::u16string& group = table.Get(c);
        rows += PartValue(group, HasUpperPart);
        columns += PartValue(group, HasLowerPart);
    }
    const int32_t r = rows % 6;
    const int32_t c = columns % 6;
    const size_t row = static_cast<size_t>(r > 0 ? r - 1 : 5);
    const size_t column = static_cast<size_t>(c > 0 ? c - 1 : 5);
    return std::u16string(1, CheckTable[6 * row + column]);
}

SingaporePost4StateEncoder::SingaporePost4StateEncoder(GeneratorEngine& engine)
    : BarcodeRenderer(engine), table_(SingaporePostCharTable::Standard()), barLetters_(BuildBarLetterMap()) {}

std::vector<std::pair<char16_t, char16_t>> SingaporePost4StateEncoder::BuildBarLetterMap() {
    // The order matters because the replacements run one after another over the same string. If
    // '0' became '1' before '1' became 'A', full bars would end up as ascenders.
    return {{u'3', u'T'}, {u'2', u'D'}, {u'1', u'A'}, {u'0', u'1'}};
}

std::u16string SingaporePost4StateEncoder::FilterInput(const std::u16string& text) {
    std::u16string digits = CharTests::KeepDigits(text);
    // Text without a digit takes the default code. Otherwise 1234567 is cut to 123456, and 123 is
    // padded to 000123.
    if (digits.empty()) return std::u16string(DefaultPostalCode);
    if (digits.size() > 6) digits.resize(6);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), PadCharacter);
    return digits;
}

std::u16string SingaporePost4StateEncoder::BarGroups(std::u16string_view text) const {
    std::u16string bars;
    for (char16_t c : text) {
        if (table_.Contains(c)) bars += table_.Get(c);
    }
    return bars;
}

std::u16string SingaporePost4StateEncoder::ToLetters(std::u16string values) const {
    for (const auto& [from, to] : barLetters_) {
        for (char16_t& c : values) {
            if (c == from) c = to;
        }
    }
    return values;
}

std::u16string SingaporePost4StateEncoder::Encode(const std::u16string& text) {
    const std::u16string postalCode = FilterInput(text);
    const std::u16string dataBars = BarGroups(postalCode);
    if (dataBars.empty()) throw BarcodeException("The postal code gives no bars.");
    // With the standard table, six digits give 24 bars, which meets both conditions.
    if (dataBars.size() % 3 != 0) throw BarcodeException("The postal code gives a bar count that is not a multiple of 3.");
    const std::u16string check = SingaporePostCheckDigit::GetCheckChar(postalCode, table_);
    // StopCharacter is still a bar value here, and ToLetters turns its '0' into '1' for a full
    // bar. In the loop below the same constant is added after that conversion and so means a
    // space.
    const std::u16string letters = ToLetters(std::u16string(1, StartBar) + dataBars + BarGroups(check) +
                                             std::u16string(1, StopCharacter));
    std::u16string pattern;
    pattern.reserve(2 * letters.size());
    for (size_t i = 0; i < letters.size(); ++i) {
        // Spaces go only between bars: 1 + 24 + 4 + 1 = 30 bars give 59 symbols.
        if (i != 0) pattern.push_back(StopCharacter);
        pattern.push_back(letters[i]);
    }
    DisplayText = postalCode + check;
    return pattern;
}

void SingaporePost4StateEncoder::ComputeModuleWidth() { postal::ApplyFourStateModuleWidth(Engine, LayoutInfo); }

void SingaporePost4StateEncoder::ComputeBarHeight() { postal::ApplyFourStateBarHeight(Engine, LayoutInfo); }

}  // namespace zelkar::generation
