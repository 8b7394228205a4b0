#pragma once
// Decoded GS1 data (a leading FNC1, AIs with their data, FNC1 after
// variable-length elements) to the human-readable element string: each AI in
// parentheses followed by its data.

#include <string>
#include <string_view>

#include "symbology/gs1_ai_table.hpp"

namespace zelkar::recognition {

struct Gs1FormatResult {
    std::u16string Text;
    bool IsGs1 = false;
};

struct Gs1ElementFormatter {
    // The FNC1 marker that readers write for a real FNC1 codeword. Letters
    // and other data characters never count as FNC1.
    static constexpr char16_t kFnc1 = Gs1AiTable::kFnc1;

    static bool IsFnc1(char16_t c) { return c == kFnc1; }
    // The table entry whose AI begins the text, or null.
    static const Gs1Ai* FindEntry(std::u16string_view text) { return Gs1AiTable::FindEntry(text); }
    // The AI written in its human-readable form.
    static std::u16string FormatAi(std::u16string_view ai);

    // Text without a leading FNC1: unchanged, false. Otherwise the element
    // string; false when an AI is unknown (the rest is appended as it stands)
    // and the input unchanged with false when an element is cut short.
    static Gs1FormatResult FormatElementString(std::u16string_view input);
};

}  // namespace zelkar::recognition
