#pragma once
// The decoded output of one ECC 200 symbol: data bytes read through the
// character set that the last ECI designator selected (ISO-8859-1, byte for
// code unit, before any), with FNC1 kept apart as the library's out-of-band
// marker so that no data character can stand for it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/encoding.hpp"
#include "symbology/gs1_ai_table.hpp"

namespace zelkar::recognition {

class DataMatrixTextSink {
public:
    static constexpr char16_t kFnc1 = Gs1AiTable::kFnc1;

    // One data byte (0 .. 255).
    void AppendByte(int32_t value);
    void AppendFnc1();
    // Characters that stand for themselves whatever the character set.
    void AppendAscii(std::u16string_view text);
    // Bytes after this point are read in the ECI's character set; an ECI
    // without a known character set keeps the bytes as ISO-8859-1.
    void SelectEci(int32_t eci);
    // The whole text; the sink is empty afterwards.
    std::u16string Finish();

    // The code page of an ECI assignment, 0 when none is known.
    static int32_t CodePageOfEci(int32_t eci);

private:
    void Flush();

    std::u16string text_;
    std::vector<uint8_t> pending_;
    std::shared_ptr<const TextEncoding> encoding_;  // null: ISO-8859-1
};

}  // namespace zelkar::recognition
