/*
 * Turns a sampled module grid into text, with Decode calling the other methods in a fixed order.
 * The modules are put in stream order and the randomising is removed before anything is read,
 * since the header is masked too. The header chooses the error decoder, whose output is cut into
 * prefix fields and characters, and the text must reproduce the received CRC. The methods share
 * only constant tables, and exceptions from the helpers end in Decode, which answers them with no
 * text.
 */
#include "recognition/datamatrix/ecc000140_decoder.hpp"

#include <cmath>
#include <exception>

#include "recognition/core/image_ops.hpp"
#include "recognition/datamatrix/ecc000140_placement.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

BitList Bits(std::string_view s) {
    BitList bits;
    for (const char c : s)
        if (c == '0' || c == '1') bits.push_back(static_cast<uint8_t>(c - '0'));
    return bits;
}

// Character sets of the base-N formats: value 0 is the space.
constexpr Ecc000140Scheme kSchemes[4] = {
    {11, 6, 21, {0, 4, 7, 11, 14, 18}, u" 0123456789"},
    {27, 5, 24, {0, 5, 10, 15, 20, 0}, u" ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {41, 4, 22, {0, 6, 11, 17, 0, 0}, u" ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,-/"},
    {37, 4, 21, {0, 6, 11, 16, 0, 0}, u" ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
};

// The CRC exactly as received: a symbol whose data survived the error
// correction carries its CRC unchanged.
constexpr int32_t kCrcTolerance = 0;

BitList Slice(const BitList& bits, size_t from, size_t count) {
    if (from + count > bits.size()) throw IndexOutOfRangeException();
    return BitList(bits.begin() + static_cast<std::ptrdiff_t>(from), bits.begin() + static_cast<std::ptrdiff_t>(from + count));
}

}  // namespace

// Level 1 has a 7-bit header and levels 2 to 5 have 19 bits, the lengths DetectEccLevel compares
// and Decode erases. Any other level gets the empty entry 0.
const BitList& Ecc000140Decoder::HeaderPattern(int32_t level) {
    static const BitList patterns[6] = {{},
                                        Bits("0111 111"),
                                        Bits("0111 000 000 000 111 000"),
                                        Bits("0111 000 000 111 000 111"),
                                        Bits("0111 000 000 111 111 111"),
                                        Bits("0111 000 111 000 111 111")};
    return patterns[level < 0 || level > 5 ? 0 : level];
}

// Each pattern is the id minus 1 in five bits, highest bit first: id 4 is 00011.
const BitList& Ecc000140Decoder::FormatPattern(int32_t formatId) {
    static const BitList patterns[7] = {{},           Bits("00000"), Bits("00001"), Bits("00010"),
                                        Bits("00011"), Bits("00100"), Bits("00101")};
    return patterns[formatId < 1 || formatId > 6 ? 0 : formatId];
}

const Ecc000140Scheme& Ecc000140Decoder::Scheme(int32_t formatId) {
    if (formatId < 1 || formatId > 4) ThrowArgumentOutOfRange("formatId");
    return kSchemes[formatId - 1];
}

std::vector<std::vector<uint8_t>> Ecc000140Decoder::ExtractDataRegion(const BitGrid& grid) {
    // One module is dropped on each side, so a 9 x 9 grid gives a 7 x 7 region.
    const int32_t n = grid.BitsPerVector() - 2;
    std::vector<std::vector<uint8_t>> region(static_cast<size_t>(std::max(0, n)));
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c) region[static_cast<size_t>(r)].push_back(grid.Get(c + 1, r + 1) ? 1 : 0);
    return region;
}

// One wrong bit is forgiven. The long headers differ from each other in at least 3 places, and
// from level 1 in 3 of the first 7, so at most one level can fit.
int32_t Ecc000140Decoder::DetectEccLevel(const BitList& bits) {
    for (int32_t level = 2; level <= 5; ++level)
        if (bits.size() >= 19 && ImageOps::MismatchCountPrefix(bits, HeaderPattern(level), 19) <= 1) return level;
    if (bits.size() >= 7 && ImageOps::MismatchCountPrefix(bits, HeaderPattern(1), 7) <= 1) return 1;
    return 0;
}

std::unique_ptr<ConvolutionalCoder> Ecc000140Decoder::CreateCode(int32_t level) {
    switch (level) {
        case 2: return std::make_unique<Ecc050Code>();
        case 3: return std::make_unique<Ecc080Code>();
        case 4: return std::make_unique<Ecc100Code>();
        case 5: return std::make_unique<Ecc140Code>();
        default: return nullptr;
    }
}

int32_t Ecc000140Decoder::BitsToInt(const BitList& bits, size_t from, size_t count) {
    // The limit of 31 bits keeps the sum clear of the sign bit.
    if (from + count > bits.size() || count > 31) throw IndexOutOfRangeException();
    int32_t v = 0;
    for (size_t i = 0; i < count; ++i) v |= static_cast<int32_t>(bits[from + i] & 1) << i;
    return v;
}

int32_t Ecc000140Decoder::FindFormatId(const BitList& bits) {
    int32_t best = 1, bestDistance = 6;
    for (int32_t id = 1; id <= 6; ++id) {
        const int32_t d = ImageOps::MismatchCount(FormatPattern(id), bits);
        if (d == 0) return id;
        // The strict comparison leaves a tie with the lower id: 11111 is 3 away from both 00011
        // and 00101, and id 4 wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = id;
        }
    }
    return best;
}

// The lowest digit is the first character. In format 1 (base 11) a group value of 23 gives 1, the
// remaining 22 gives 22 / 11 = 2, and the rest are zeros: the text 01 and four spaces.
std::vector<int32_t> Ecc000140Decoder::UnpackBaseN(int32_t formatId, int32_t count, const BitList& data) {
    const Ecc000140Scheme& s = Scheme(formatId);
    std::vector<int32_t> values;
    auto digits = [&](int64_t v, int32_t n) {
        for (int32_t t = 0; t < n; ++t) {
            const int64_t p = static_cast<int64_t>(std::pow(static_cast<double>(s.Base), t));
            const int64_t h = v % (s.Base * p);
            values.push_back(static_cast<int32_t>(h / p));
            v -= h;
        }
    };
    const int32_t groups = count / s.CharactersPerGroup;
    for (int32_t j = 0; j < groups; ++j)
        digits(BitsToInt(data, static_cast<size_t>(s.BitsPerGroup) * static_cast<size_t>(j), static_cast<size_t>(s.BitsPerGroup)),
               s.CharactersPerGroup);
    // Leftover characters use a shorter group: 8 characters of format 1 are one group of 21 bits
    // and 2 characters in 7 bits, enough as 11 x 11 = 121 is below 128. With none left, zero bits
    // are read and nothing is added.
    const int32_t rest = count - s.CharactersPerGroup * groups;
    const int32_t bits = s.FinalBits[rest];
    digits(BitsToInt(data, static_cast<size_t>(s.BitsPerGroup) * static_cast<size_t>(groups), static_cast<size_t>(bits)), rest);
    return values;
}

uint16_t Ecc000140Decoder::Crc16(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0;
    for (const uint8_t byte : bytes) {
        // Works out bit by bit what a lookup table would hold for the top byte. From a zero CRC
        // the byte 0x01 becomes 0x8000 after seven shifts, and the eighth drops the top bit and
        // leaves 0x1021.
        uint32_t t = ((byte ^ (crc >> 8)) << 8) & 0xFFFF;
        for (int i = 0; i < 8; ++i) t = ((t & 0x8000) ? (t << 1) ^ 0x1021 : t << 1) & 0xFFFF;
        crc = (t ^ (crc << 8)) & 0xFFFF;
    }
    return static_cast<uint16_t>(crc);
}

BitList Ecc000140Decoder::ComputeCrcBits(std::u16string_view text, int32_t formatId) {
    // The prefix bytes (format id, 0) and the character codes, each with its bit order reversed.
    auto reversed = [](uint32_t v) {
        uint8_t r = 0;
        for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((v >> i) & 1) << (7 - i)));
        return r;
    };
    std::vector<uint8_t> bytes = {reversed(static_cast<uint32_t>(formatId)), 0};
    for (const char16_t c : text) bytes.push_back(reversed(c & 0xFF));
    const uint16_t crc = Crc16(bytes);
    BitList bits;
    for (int i = 15; i >= 0; --i) bits.push_back(static_cast<uint8_t>((crc >> i) & 1));
    return bits;
}

std::optional<std::u16string> Ecc000140Decoder::Decode(const BitGrid& grid) {
    try {
        const int32_t s = grid.BitsPerVector();
        // These limits give odd regions of 7 to 47 modules, the sizes the placement tables exist
        // for.
        if (s != grid.VectorCount() || s < 9 || s > 49 || s % 2 == 0) return std::nullopt;
        BitList bits = Ecc000140PlacementTables::ReadBits(ExtractDataRegion(grid));
        BitListHelpers::XorInPlace(BitListHelpers::RandomisingPattern(), bits);
        const int32_t level = DetectEccLevel(bits);
        if (level == 0) return std::nullopt;
        bits.erase(bits.begin(), bits.begin() + (level == 1 ? 7 : 19));

        std::optional<BitList> decoded;
        if (level == 1) {
            decoded = PassThroughErrorDecoder().DecodeBits(bits, kSearchLimit);
        } else {
            SequentialConvolutionalDecoder decoder(CreateCode(level));
            decoder.TrimInput(bits);
            if (bits.empty()) return std::nullopt;
            decoded = decoder.DecodeBits(bits, kSearchLimit);
        }
        if (!decoded) return std::nullopt;
        const BitList& d = *decoded;
        // The format is in bits 0 to 4, the CRC in 5 to 20 and the length in 21 to 29. Reading the
        // length first throws if there are fewer than 30 bits, so the start of the data below lies
        // within the stream.
        const int32_t count = BitsToInt(d, 21, 9);
        const int32_t format = FindFormatId(Slice(d, 0, 5));
        const BitList crc = Slice(d, 5, 16);
        const BitList data(d.begin() + kPrefixBits, d.end());

        std::u16string text;
        if (format == 5 || format == 6) {
            const size_t width = format == 5 ? 7 : 8;
            for (int32_t i = 0; i < count; ++i)
                text.push_back(static_cast<char16_t>(BitsToInt(data, width * static_cast<size_t>(i), width)));
        } else {
            const Ecc000140Scheme& scheme = Scheme(format);
            for (const int32_t v : UnpackBaseN(format, count, data))
                text.push_back(scheme.Characters.at(static_cast<size_t>(v)));
        }
        // The CRC covers the format id as well as the text, so a wrongly guessed format changes
        // its input too.
        if (ImageOps::MismatchCount(ComputeCrcBits(text, format), crc) > kCrcTolerance) return std::nullopt;
        return text;
    } catch (const std::exception&) {
        // A length that asks for more bits than were decoded ends here, through the range check in
        // BitsToInt.
        return std::nullopt;
    }
}

}  // namespace zelkar::recognition
