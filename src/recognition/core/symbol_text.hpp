#pragma once
// The text of one decoded 2D symbol, from its data bytes and its ECI
// designators: the text layer that the QR Code, Micro QR, Data Matrix,
// PDF417, MicroPDF417 and Aztec readers share.
//
// Bytes after an ECI are read in its character set (EciEncodings). Bytes
// before any ECI are ISO-8859-1, unless together they are valid UTF-8 with
// at least one character beyond ASCII: then they are UTF-8, the form in
// which the library's own encoders write such text. Characters that stand
// for themselves (the FNC1 marker, macro headers, Kanji) go in apart.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkar::recognition {

class SymbolTextBuilder {
public:
    // What bytes under an ECI without a character set give: no text for the
    // symbol, or (QR Code) the bytes as code units between the markers
    // "[ECI nnnnnn]" and "[/ECI]". Such an ECI with no bytes under it (one
    // that another follows at once, or one at the end) does no harm.
    enum class UnknownEci { NoText, Marked };

    explicit SymbolTextBuilder(UnknownEci unknown = UnknownEci::NoText) : unknown_(unknown) {}

    void AppendByte(uint8_t value) { pending_.push_back(value); }
    void AppendBytes(std::span<const uint8_t> values) { pending_.insert(pending_.end(), values.begin(), values.end()); }
    // Characters that stand for themselves whatever the character set.
    void AppendChars(std::u16string_view chars);
    void AppendChar(char16_t c) { AppendChars(std::u16string_view(&c, 1)); }
    // The bytes after this point are read in the ECI's character set.
    void SelectEci(int32_t eci);

    // The whole text; none when bytes fell under an ECI without a character
    // set (and the builder does not mark them). The builder is spent.
    std::optional<std::u16string> Finish();

    // Whether the bytes are well-formed UTF-8 holding a character beyond ASCII.
    static bool IsUtf8BeyondAscii(std::span<const uint8_t> bytes);

private:
    // Bytes or characters read before the first ECI; their reading is chosen
    // once all of them are known.
    struct Piece {
        bool isBytes;
        std::vector<uint8_t> bytes;
        std::u16string chars;
    };

    void Flush();
    void ResolveDefault();

    UnknownEci unknown_;
    int32_t eci_ = -1;  // none yet
    bool failed_ = false;
    std::vector<uint8_t> pending_;
    std::vector<Piece> beforeEci_;
    std::u16string text_;
};

}  // namespace zelkar::recognition
