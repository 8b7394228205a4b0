/*
 * Turns decoded data that starts with FNC1 into readable text, one element per pass: it looks up
 * the AI, writes it in parentheses, then copies its data by fixed length or up to the next FNC1.
 */
#include "recognition/core/gs1_element_formatter.hpp"

namespace zelkar::recognition {

std::u16string Gs1ElementFormatter::FormatAi(std::u16string_view ai) {
    std::u16string out;
    out.reserve(ai.size() + 2);
    out.push_back(u'(');
    out.append(ai);
    out.push_back(u')');
    return out;
}

Gs1FormatResult Gs1ElementFormatter::FormatElementString(std::u16string_view input) {
    if (input.empty() || !IsFnc1(input[0])) return {std::u16string(input), false};
    std::u16string_view rest = input;
    std::u16string out;
    while (!rest.empty()) {
        if (IsFnc1(rest[0])) rest.remove_prefix(1);
        const Gs1Ai* entry = FindEntry(rest);
        if (entry == nullptr) {
            out.append(rest);
            return {std::move(out), false};
        }
        const size_t aiLength = static_cast<size_t>(entry->AiLength());
        out += FormatAi(rest.substr(0, aiLength));
        rest.remove_prefix(aiLength);
        if (entry->IsFixedLength()) {
            const size_t n = static_cast<size_t>(entry->MaxLength);
            // The text built so far is dropped, so no half-converted string comes back.
            if (rest.size() < n) return {std::u16string(input), false};  // element cut short
            out.append(rest.substr(0, n));
            rest.remove_prefix(n);
        } else {
            const size_t end = rest.find(kFnc1);
            if (end == std::u16string_view::npos) {
                out.append(rest);
                break;
            }
            out.append(rest.substr(0, end));
            // The FNC1 itself stays in rest; the next pass strips it before looking up the
            // following AI.
            rest.remove_prefix(end);
        }
    }
    return {std::move(out), true};
}

}  // namespace zelkar::recognition
