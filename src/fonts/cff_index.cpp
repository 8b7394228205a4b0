/*
 * Turns a CFF INDEX from bytes into counted offsets plus one data block, and back. Read and
 * FromItems both leave the same shape, in which entry i runs from offsets[i] up to offsets[i + 1],
 * and GetItem cuts entries out of it. WriteTo serializes that shape with an offset width picked by
 * OffsetSizeFor, and EncodedSize predicts the resulting length, so the two must change together.
 */
#include "fonts/cff_index.hpp"

#include "util/errors.hpp"

namespace zelkar::fonts {

CffIndex CffIndex::Read(CffStreamReader& reader) {
    CffIndex index;
    index.count = reader.ReadUInt16();
    // An empty INDEX is its two count bytes alone, so nothing more is read and offsets stays
    // empty.
    if (index.count == 0) return index;
    const int offSize = reader.ReadByte();
    if (offSize < 1 || offSize > 4) throw InvalidOperationException("CFF INDEX offset size is not 1 to 4.");
    const uint64_t offsetBytes = static_cast<uint64_t>(index.count + 1) * static_cast<uint64_t>(offSize);
    if (offsetBytes > reader.Remaining()) throw EndOfDataException("CFF INDEX offsets run past the end of the font program.");
    index.offsets.resize(static_cast<size_t>(index.count) + 1);
    uint32_t last = 0;
    for (auto& o : index.offsets) {
        last = reader.ReadOffset(offSize);
        // A four-byte offset above INT32_MAX turns negative here, and GetItem then rejects the
        // entries that touch it.
        o = static_cast<int32_t>(last);
    }
    // The data is read as far as the program goes; entries past it fail on access.
    index.data = reader.ReadBytes(last == 0 ? 0 : uint64_t{last} - 1);
    return index;
}

CffIndex CffIndex::FromItems(const std::vector<std::vector<uint8_t>>& items) {
    CffIndex index;
    if (items.empty()) return index;
    if (items.size() > 65535) throw ArgumentOutOfRangeException("CFF INDEX holds at most 65535 entries.");
    index.count = static_cast<int32_t>(items.size());
    index.offsets.reserve(items.size() + 1);
    // Offsets count from 1: items of 3 and 5 bytes give 1, 4, 9, and an empty item repeats the
    // offset before it.
    index.offsets.push_back(1);
    int64_t total = 0;
    for (const auto& item : items) {
        total += static_cast<int64_t>(item.size());
        if (total + 1 > INT32_MAX) throw ArgumentOutOfRangeException("CFF INDEX data is too long.");
        index.offsets.push_back(static_cast<int32_t>(total + 1));
        index.data.insert(index.data.end(), item.begin(), item.end());
    }
    return index;
}

std::vector<uint8_t> CffIndex::GetItem(int32_t i) const {
    if (i < 0 || i > count) ThrowArgumentOutOfRange("i");
    if (i == count) throw IndexOutOfRangeException("CFF INDEX entry beyond the last one.");
    if (offsets.size() < static_cast<size_t>(count) + 1) throw IndexOutOfRangeException("CFF INDEX offsets are missing.");
    const int64_t from = static_cast<int64_t>(offsets[static_cast<size_t>(i)]) - 1;
    const int64_t to = static_cast<int64_t>(offsets[static_cast<size_t>(i) + 1]) - 1;
    if (from < 0 || to < from || to > static_cast<int64_t>(data.size())) {
        throw IndexOutOfRangeException("CFF INDEX entry lies outside the INDEX data.");
    }
    return std::vector<uint8_t>(data.begin() + from, data.begin() + to);
}

int CffIndex::OffsetSizeFor(int64_t dataLength) {
    // The largest offset is one more than the data length: 254 bytes still fit one-byte offsets,
    // while 255 bytes need the offset 256 and so two.
    const int64_t l = dataLength + 1;
    if (l < 256) return 1;
    if (l < 65536) return 2;
    if (l < 16777216) return 3;
    return 4;
}

void CffIndex::WriteTo(BigEndianWriter& writer) const {
    writer.WriteUInt16(static_cast<uint16_t>(count));
    if (count == 0) return;
    const int offSize = OffsetSizeFor(static_cast<int64_t>(data.size()));
    if (offSize > 4) throw InvalidOperationException("CFF INDEX data too long for four-byte offsets.");
    writer.WriteByte(static_cast<uint8_t>(offSize));
    for (const int32_t o : offsets) writer.WriteOffset(static_cast<uint32_t>(o), offSize);
    writer.WriteBytes(data);
}

int64_t CffIndex::EncodedSize() const {
    if (count == 0) return 2;
    const int64_t len = static_cast<int64_t>(data.size());
    // Two count bytes and one offset-size byte, then the offsets, then the data: two entries with
    // 8 bytes in all take 3 + 1 * 3 + 8 = 14.
    return 3 + static_cast<int64_t>(OffsetSizeFor(len)) * (count + 1) + len;
}

}  // namespace zelkar::fonts
