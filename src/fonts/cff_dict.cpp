// CFF DICTs: parsing operands and operators, writing them back in operator
// order, and reading and setting entries.
#include "fonts/cff_dict.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "util/errors.hpp"

namespace zelkar::fonts {

namespace {

// Forward-only cursor over the DICT bytes. Next throws at the end of the data instead of reading
// on, so Parse has to test AtEnd only between tokens.
class DictCursor {
public:
    explicit DictCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    uint8_t Next() {
        if (pos_ >= bytes_.size()) throw InvalidOperationException("CFF DICT token runs past the end of its data.");
        return bytes_[pos_++];
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// Unpacks each byte high nibble first until it meets the nibble 0xf, then hands the collected text
// to ParseRealText: the bytes 0x3a 0x5f give "3.5". When 0xf is the high nibble, the low one is
// ignored.
double ReadReal(DictCursor& cursor) {
    std::string text;
    for (;;) {
        const uint8_t b = cursor.Next();
        const int nibbles[2] = {b >> 4, b & 0x0f};
        for (const int n : nibbles) {
            if (n == 0xf) return CffDictCodec::ParseRealText(text);
            if (n <= 9) text.push_back(static_cast<char>('0' + n));
            else if (n == 0xa) text.push_back('.');
            else if (n == 0xb) text.push_back('E');
            else if (n == 0xc) text.append("E-");
            else if (n == 0xe) text.push_back('-');
            else throw ArgumentException("CFF real operand holds the reserved nibble 0xd.");
        }
    }
}

}  // namespace

// Operands pile up until an operator takes them all as its list. Operands at the end of the data
// with no operator after them are dropped.
CffDict CffDict::Parse(std::span<const uint8_t> bytes) {
    CffDict dict;
    DictCursor cursor(bytes);
    CffOperandList operands;
    while (!cursor.AtEnd()) {
        const uint8_t b0 = cursor.Next();
        if (b0 <= 21) {
            const int key = b0 == 12 ? 1200 + cursor.Next() : b0;
            // Find stops at the first match, so a key may occur only once in entries_; Set keeps
            // to the same rule.
            if (dict.Has(key)) throw InvalidOperationException("CFF DICT repeats an operator.");
            dict.entries_.emplace_back(key, std::move(operands));
            // A moved-from vector has unspecified content, and the next operator must start from
            // an empty list.
            operands = CffOperandList();
        } else if (b0 == 28) {
            const uint8_t b1 = cursor.Next();
            const uint8_t b2 = cursor.Next();
            // The cast to 16 bits restores the sign: 0xff 0x00 becomes -256.
            operands.push_back(CffOperand::Int(static_cast<int16_t>((b1 << 8) | b2)));
        } else if (b0 == 29) {
            uint32_t v = 0;
            // Built up unsigned, so that shifting into the top bit is well defined; the cast
            // afterwards restores the sign.
            for (int i = 0; i < 4; ++i) v = (v << 8) | cursor.Next();
            operands.push_back(CffOperand::Int(static_cast<int32_t>(v)));
        } else if (b0 == 30) {
            operands.push_back(CffOperand::Real(ReadReal(cursor)));
        } else if (b0 >= 32 && b0 <= 246) {
            operands.push_back(CffOperand::Int(b0 - 139));
        } else if (b0 >= 247 && b0 <= 250) {
            // Continues where the one-byte form ends at 107: 247 0 is 108, and 250 255 is 3 * 256
            // + 255 + 108 = 1131. The next branch mirrors this for -108 to -1131.
            operands.push_back(CffOperand::Int((b0 - 247) * 256 + cursor.Next() + 108));
        } else if (b0 >= 251 && b0 <= 254) {
            operands.push_back(CffOperand::Int(-(b0 - 251) * 256 - cursor.Next() - 108));
        }
        // 22-27, 31 and 255 are reserved and add nothing.
    }
    return dict;
}

// Sorts a copy of the keys, so the stored order stays as it is. Operators and offset operands are
// checked while writing: when one throws, the entries ahead of it are already in the writer.
void CffDict::WriteTo(BigEndianWriter& writer) const {
    // Stable exchange sort by rank; unranked operators follow in stored order.
    std::vector<int> keys;
    keys.reserve(entries_.size());
    for (const auto& e : entries_) keys.push_back(e.first);
    auto rankOf = [](int key) {
        const int r = CffDictCodec::Rank(key);
        return r < 0 ? std::numeric_limits<int>::max() : r;
    };
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            // Strictly greater, so equal ranks never swap; with >= two unranked operators would
            // swap forever. Keys 17, 1230, 15 have ranks 21, 1, 19 and come out as 1230, 15, 17.
            if (rankOf(keys[i]) > rankOf(keys[i + 1])) {
                std::swap(keys[i], keys[i + 1]);
                swapped = true;
            }
        }
    }
    for (const int key : keys) {
        if (!CffDictCodec::IsValidOperator(key)) throw InvalidOperationException("CFF DICT holds an invalid operator.");
        const bool offset = CffDictCodec::IsOffsetOperator(key);
        for (const CffOperand& op : *Find(key)) {
            // Offsets take five bytes whatever their value, so changing one does not change the
            // length of the DICT.
            if (offset) {
                if (op.isReal) throw InvalidOperationException("CFF offset operand is not an integer.");
                CffDictCodec::WriteInteger5(writer, op.integer);
            } else if (op.isReal) {
                CffDictCodec::WriteReal(writer, op.real);
            } else {
                CffDictCodec::WriteInteger(writer, op.integer);
            }
        }
        // Undoes the key scheme of Parse: 1236 is written as the bytes 12 and 36.
        if (key < 1200) {
            writer.WriteByte(static_cast<uint8_t>(key));
        } else {
            writer.WriteByte(12);
            writer.WriteByte(static_cast<uint8_t>(key - 1200));
        }
    }
}

std::vector<uint8_t> CffDict::ToBytes() const {
    MemoryStream stream;
    BigEndianWriter writer(stream);
    WriteTo(writer);
    return stream.ToArray();
}

// Creates the slots that SetOperand needs, since that method never grows a list. Operands already
// stored under the key are lost.
void CffDict::ResetOperands(int key, int n) {
    if (n < 0) ThrowArgumentOutOfRange("n");
    Set(key, CffOperandList(static_cast<size_t>(n), CffOperand::Int(0)));
}

// The pointer leads into entries_: adding an operator through Set or erasing one through Remove
// can invalidate it.
CffOperandList* CffDict::Find(int key) {
    for (auto& e : entries_) {
        if (e.first == key) return &e.second;
    }
    return nullptr;
}

const CffOperandList* CffDict::Find(int key) const {
    for (const auto& e : entries_) {
        if (e.first == key) return &e.second;
    }
    return nullptr;
}

void CffDict::Set(int key, CffOperandList operands) {
    if (CffOperandList* list = Find(key)) {
        *list = std::move(operands);
    } else {
        entries_.emplace_back(key, std::move(operands));
    }
}

void CffDict::SetOperand(int key, size_t i, CffOperand value) {
    CffOperandList* list = Find(key);
    if (!list || i >= list->size()) throw IndexOutOfRangeException("CFF DICT operand does not exist.");
    (*list)[i] = value;
}

bool CffDict::Remove(int key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

// The result does not tell an absent operator from a stored 0. CffFontReader relies on this and
// takes 0 for a missing CharStrings, Subrs, FDSelect or FDArray offset.
int32_t CffDict::FirstInt(int key) const {
    const CffOperandList* list = Find(key);
    if (!list || list->empty()) return 0;
    if ((*list)[0].isReal) throw InvalidCastException("CFF offset operand is a real number.");
    return (*list)[0].integer;
}

int32_t CffDict::IntAt(int key, size_t i) const {
    const CffOperandList* list = Find(key);
    if (!list || i >= list->size()) throw IndexOutOfRangeException("CFF DICT operand does not exist.");
    if ((*list)[i].isReal) throw InvalidCastException("CFF offset operand is a real number.");
    return (*list)[i].integer;
}

}  // namespace zelkar::fonts
