/*
 * Copies values between the host's C memory and the library's own types. Inbound pointers are read
 * into strings and vectors; outbound data goes into blocks of AllocationList, whose addresses are
 * returned directly or placed in an IntPtrArray. Each record starts zeroed, then gets its count
 * and slots. Handles sit inline up to ten; byte and text records hold a block address in slot 0
 * whatever their count, so a reader must know which sort of record it has.
 */
#include "interop/marshal.hpp"

#include <cstring>
#include <limits>

#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::interop {

std::u16string PtrToString(const char* utf8) {
    if (!utf8) return {};
    return Utf8ToUtf16(std::string_view(utf8, std::strlen(utf8)));
}

char* StringToPtr(std::u16string_view text) {
    const std::string bytes = Utf16ToUtf8(text);
    // The extra byte takes in the NUL after c_str(): "é" is two UTF-8 bytes and makes a block of
    // three.
    return static_cast<char*>(AllocationList::Instance().AddBlock(bytes.c_str(), bytes.size() + 1));
}

char* OptionalStringToPtr(const std::optional<std::u16string>& text) {
    // Only an absent text throws; an empty one goes on and gives a block holding just the NUL.
    if (!text) ThrowArgumentNull("s");
    return StringToPtr(std::u16string_view(*text));
}

std::vector<std::u16string> PtrToStringArray(const char* const* texts, int32_t count) {
    if (count < 0) ThrowArgumentOutOfRange("count", "Non-negative number required.");
    std::vector<std::u16string> out;
    if (count == 0) return out;
    // Tested after the zero count, so a null pointer is accepted together with count 0.
    if (!texts) ThrowArgumentNull("ptr");
    out.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) out.push_back(PtrToString(texts[i]));
    return out;
}

std::vector<uint8_t> PtrToBytes(const uint8_t* bytes, int32_t length) {
    if (length < 0) ThrowArgumentOutOfRange("length", "Non-negative number required.");
    if (length == 0) return {};
    if (!bytes) ThrowArgumentNull("ptr");
    return std::vector<uint8_t>(bytes, bytes + length);
}

void* ByteArrayToPtr(const std::vector<uint8_t>* bytes) {
    if (!bytes || bytes->empty()) return nullptr;
    return AllocationList::Instance().AddBlock(bytes->data(), bytes->size());
}

IntPtrArray EmptyIntPtrArray() {
    IntPtrArray record;
    std::memset(&record, 0, sizeof record);
    return record;
}

int64_t GetSlot(const IntPtrArray& record, int index) {
    int64_t v = 0;
    // Slots are 8 bytes apart, so index 3 lies 24 bytes into data. The index is not checked;
    // callers keep it within the record.
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&record) + offsetof(IntPtrArray, data) + 8 * index, 8);
    return v;
}

void SetSlot(IntPtrArray& record, int index, int64_t value) {
    std::memcpy(reinterpret_cast<unsigned char*>(&record) + offsetof(IntPtrArray, data) + 8 * index, &value, 8);
}

namespace {

int32_t CheckedCount(size_t n) {
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw ArgumentOutOfRangeException("Array too long for the record.");
    }
    return static_cast<int32_t>(n);
}

IntPtrArray BlockRecord(void* block, size_t count) {
    IntPtrArray record = EmptyIntPtrArray();
    record.count = CheckedCount(count);
    SetSlot(record, 0, static_cast<int64_t>(reinterpret_cast<intptr_t>(block)));
    return record;
}

}  // namespace

IntPtrArray HandlesToIntPtrArray(const std::vector<Handle>& handles) {
    IntPtrArray record = EmptyIntPtrArray();
    const size_t n = handles.size();
    if (n <= 10) {
        record.count = static_cast<int32_t>(n);
        for (size_t i = 0; i < n; ++i) SetSlot(record, static_cast<int>(i), handles[i]);
        return record;
    }
    // Eleven handles make a block of 88 bytes, with count 11 and the block's address in slot 0.
    // The reader tells this form from the inline one by a count above 10.
    return BlockRecord(AllocationList::Instance().AddBlock(handles.data(), n * sizeof(int64_t)), n);
}

IntPtrArray GetIntPtrArray(std::span<const uint8_t> bytes) {
    // Checked before the allocation, so an oversized array throws without adding a block.
    const int32_t n = CheckedCount(bytes.size());
    return BlockRecord(AllocationList::Instance().AddBlock(bytes.data(), static_cast<size_t>(n)), bytes.size());
}

IntPtrArray GetIntPtrArray(size_t count, const std::function<void(uint8_t*)>& fill) {
    const int32_t n = CheckedCount(count);
    return BlockRecord(AllocationList::Instance().AddFilledBlock(static_cast<size_t>(n), fill), count);
}

IntPtrArray GetIntPtrArray(const std::vector<uint8_t>* bytes) {
    if (!bytes) return EmptyIntPtrArray();
    return GetIntPtrArray(std::span<const uint8_t>(*bytes));
}

IntPtrArray GetIntPtrArray(const std::vector<std::u16string>* texts) {
    if (!texts) return EmptyIntPtrArray();
    // Called only for its exception, before the loop adds a block for each text.
    CheckedCount(texts->size());
    std::vector<char*> pointers;
    pointers.reserve(texts->size());
    for (const auto& t : *texts) pointers.push_back(StringToPtr(std::u16string_view(t)));
    // Three texts take four blocks: one for each text and one for their addresses.
    return BlockRecord(AllocationList::Instance().AddBlock(pointers.data(), pointers.size() * sizeof(char*)),
                       pointers.size());
}

IntPtrArray GetIntPtrArray(Stream* stream) {
    if (!stream) return EmptyIntPtrArray();
    const int64_t length = stream->Length();
    if (length <= 0) return EmptyIntPtrArray();
    if (length > std::numeric_limits<int32_t>::max()) {
        throw ArgumentOutOfRangeException("Stream too long for the record.");
    }
    // Rewinds first, so the record covers the whole stream wherever the caller had left its
    // position.
    stream->SetPosition(0);
    std::vector<uint8_t> buffer(static_cast<size_t>(length), 0);
    // One read request; bytes the stream does not deliver stay 0.
    stream->Read(buffer);
    return GetIntPtrArray(std::span<const uint8_t>(buffer));
}

}  // namespace zelkar::interop
