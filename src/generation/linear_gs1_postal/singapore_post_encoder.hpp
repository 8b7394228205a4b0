#pragma once
// Singapore Post 4-state barcode of a six-digit postal code: the RM4SCC
// characters and check character, a start bar, the stop bar, one narrow
// space between neighbouring bars.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

// Character to its four bar values ('0' full bar, '1' ascender, '2'
// descender, '3' tracker); keys are held and looked up upper-cased.
class SingaporePostCharTable {
public:
    // The 36 RM4SCC characters.
    static SingaporePostCharTable Standard();
    // Adds the entry when the group is four digits and the key, upper-cased,
    // is a digit or an ASCII letter; ArgumentException for a second entry of a key.
    void Add(char16_t key, std::u16string_view group);
    bool Contains(char16_t key) const;
    // The group of a contained key (ArgumentException for any other).
    const std::u16string& Get(char16_t key) const;
    size_t Count() const { return entries_.size(); }

private:
    std::map<char16_t, std::u16string> entries_;
};

struct SingaporePostCheckDigit {
    // 6 x 6, row by row.
    static constexpr std::u16string_view CheckTable = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The check character of a postal code of six digits, else empty.
    static std::u16string GetCheckChar(std::u16string_view postalCode, const SingaporePostCharTable& table);
};

class SingaporePost4StateEncoder : public BarcodeRenderer {
public:
    static constexpr std::u16string_view DefaultPostalCode = u"000000";
    static constexpr char16_t PadCharacter = u'0';
    static constexpr char16_t StartBar = u'1';      // ascender
    static constexpr char16_t StopCharacter = u'0';  // full bar; narrow space between bars

    explicit SingaporePost4StateEncoder(GeneratorEngine& engine);

    // The six-digit postal code: digits only, cut or padded in front.
    std::u16string FilterInput(const std::u16string& text) override;
    std::u16string Encode(const std::u16string& text) override;
    void ComputeModuleWidth() override;
    void ComputeBarHeight() override;

    // The bar values of the characters of a text that the table contains.
    std::u16string BarGroups(std::u16string_view text) const;
    // '3' to 'T', '2' to 'D', '1' to 'A', '0' to '1', in that order.
    static std::vector<std::pair<char16_t, char16_t>> BuildBarLetterMap();

    const SingaporePostCharTable& Table() const { return table_; }

private:
    std::u16string ToLetters(std::u16string values) const;

    SingaporePostCharTable table_;
    std::vector<std::pair<char16_t, char16_t>> barLetters_;
};

}  // namespace zelkar::generation
