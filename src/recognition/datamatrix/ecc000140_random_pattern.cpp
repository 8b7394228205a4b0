#include "recognition/datamatrix/ecc000140_decoder.hpp"

namespace zelkar::recognition {

namespace {

// The randomising pattern, 553 hexadecimal digits (2212 bits). A stand-in:
// the digits of a 32-bit xorshift from the seed 0x16022 (the top digit of
// each state), until the master random bit stream of ISO/IEC 16022 is
// entered here.
constexpr std::string_view kPattern =
    "a811443c6cbb3ee184f95fb5356f74bd21d20316d56ebcced56e404a4d557e47da21593dee3072812c30b867c559af5c"
    "5109774c7bde2a050a31b3330964b2b5fca18c36fe68f0cf794bc701d2d3ee47c02a8c89735d3b23aa97e288bbbe2a05"
    "ef3ea19597ba3f565d4c11e8290d5b566427ae23d994163646be48311a3557a3769d19524a63ba26e9c5444d4015980c"
    "c754d55f3c1e85c9890fcc617b027b8161191fb145d3363fb2f3b804a648437196bf6b00c7002b14430d853c5857dc6e"
    "85fe788bafa7c565cad4e1cceab6799e07fb4cb1ff9b437d64bce2e40768d5321139693c785876d5a3a3e30f9c01dbd9"
    "53445b7adbae6f5af93b5f29ceff0afed6bee8a5e285a83c75cfe4e77c87b0bc67ebb55f9";

}  // namespace

BitList BitListHelpers::HexToBits(std::string_view hex) {
    BitList bits;
    for (const char ch : hex) {
        int32_t v;
        if (ch >= '0' && ch <= '9') {
            v = ch - '0';
        } else if (ch >= 'a' && ch <= 'f') {
            v = ch - 'a' + 10;
        } else {
            continue;
        }
        for (int32_t b = 3; b >= 0; --b) bits.push_back(static_cast<uint8_t>((v >> b) & 1));
    }
    return bits;
}

const BitList& BitListHelpers::RandomisingPattern() {
    static const BitList pattern = HexToBits(kPattern);
    return pattern;
}

void BitListHelpers::XorInPlace(const BitList& pattern, BitList& bits) {
    for (size_t i = 0; i < bits.size() && i < pattern.size(); ++i) bits[i] = static_cast<uint8_t>((pattern[i] + bits[i]) % 2);
}

}  // namespace zelkar::recognition
