#pragma once
// Conversions between the host's C values and the library's texts, arrays
// and streams, and the IntPtrArray record by which arrays leave the library.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "interop/handle_table.hpp"
#include "util/stream.hpp"
#include "zelkar_barcode.h"

namespace zelkar::interop {

// Text in: null gives the empty text; malformed UTF-8 becomes U+FFFD.
std::u16string PtrToString(const char* utf8);
// Text out: a new NUL-terminated UTF-8 block in the allocation list.
char* StringToPtr(std::u16string_view text);
char* OptionalStringToPtr(const std::optional<std::u16string>& text);  // absent: argument-null failure
// Text list in; a negative count is a failure.
std::vector<std::u16string> PtrToStringArray(const char* const* texts, int32_t count);
// Bytes in: a copy; a negative length is a failure, null is allowed only with 0.
std::vector<uint8_t> PtrToBytes(const uint8_t* bytes, int32_t length);
// Bytes out: null for an absent or empty array, else a new block.
void* ByteArrayToPtr(const std::vector<uint8_t>* bytes);

IntPtrArray EmptyIntPtrArray();
// Objects: up to ten handles inline, more in a block of handles in slot 0.
IntPtrArray HandlesToIntPtrArray(const std::vector<Handle>& handles);
template <class T>
IntPtrArray GetIntPtrArray(const std::vector<std::shared_ptr<T>>* objects) {
    if (!objects) return EmptyIntPtrArray();
    std::vector<Handle> handles;
    handles.reserve(objects->size());
    for (const auto& o : *objects) handles.push_back(ObjectToPtr(o));
    return HandlesToIntPtrArray(handles);
}
template <class T>
    requires kIsValueKind<T>
IntPtrArray GetIntPtrArrayOfValues(const std::vector<T>& values) {
    std::vector<Handle> handles;
    handles.reserve(values.size());
    for (const auto& v : values) handles.push_back(ValueToPtr(v));
    return HandlesToIntPtrArray(handles);
}
// Bytes: a block of exactly n bytes in slot 0 (an empty array still gives one).
IntPtrArray GetIntPtrArray(const std::vector<uint8_t>* bytes);
IntPtrArray GetIntPtrArray(std::span<const uint8_t> bytes);
// A byte record of count bytes written straight into the host's block by fill.
IntPtrArray GetIntPtrArray(size_t count, const std::function<void(uint8_t*)>& fill);
// Texts: a block of n text pointers in slot 0.
IntPtrArray GetIntPtrArray(const std::vector<std::u16string>* texts);
// Stream contents from position 0; a stream of length 0 gives the empty record.
IntPtrArray GetIntPtrArray(Stream* stream);

// Slot access without relying on the slots' alignment.
int64_t GetSlot(const IntPtrArray& record, int index);
void SetSlot(IntPtrArray& record, int index, int64_t value);

}  // namespace zelkar::interop
