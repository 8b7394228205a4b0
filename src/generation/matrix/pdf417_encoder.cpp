// The PDF417 encoder: text preparation, compaction, capacity, error
// correction and the codeword matrix.
#include "generation/matrix/pdf417_encoder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generation_errors.hpp"
#include "generation/core/unit_converter.hpp"
#include "generation/matrix/pdf417_compaction.hpp"
#include "symbology/pdf417_tables.hpp"
#include "util/numeric.hpp"

namespace zelkar::generation {

namespace {

constexpr int32_t kPad = 900;
// This bounds Columns * Rows, with the length descriptor and the check words counted in.
// BuildCodewords holds the data, the total and the final shape to it.
constexpr int32_t kMaxCodewords = 928;

// Row-height-to-module ratio 30 / 10, in the column estimate as 17 / 3.
constexpr float kRowRatio = 17.0f / static_cast<float>(30 / 10);

// Both shapes hold exactly kMaxCodewords (29 * 32 = 16 * 58 = 928), so a total that passed that
// limit fits either one. The wide shape replaces anything above 21 columns.
void FallbackSize(int32_t& columns, int32_t& rows) {
    if (columns > 21) {
        columns = 29;
        rows = 32;
    } else {
        columns = 16;
        rows = 58;
    }
}

}  // namespace

// These copies let the public steps run on their own. Encode reads the settings again, because
// BuildCodewords and Compact overwrite Columns, Rows, Level and DataMode.
Pdf417Encoder::Pdf417Encoder(GeneratorEngine& engine)
    : BarcodeRenderer(engine),
      Columns(Engine.ColumnCount),
      Rows(Engine.RowCount),
      Level(Engine.Pdf417ECL),
      DataMode(Engine.Pdf417DataMode),
      Truncated(Engine.Pdf417Truncated) {}

std::vector<int32_t> Pdf417Encoder::BuildMacroControlBlock() { return {}; }

void Pdf417Encoder::ComputeBarHeight() {
    LayoutInfo.BarHeight = SaturatingCast<int32_t>(ToPixels(Engine.YDimension(), Engine.Resolution.DpiY()));
}

std::u16string Pdf417Encoder::ToBytesIfWide(const std::u16string& text) {
    if (std::none_of(text.begin(), text.end(), [](char16_t c) { return c > 255; })) return text;
    const auto bytes = Engine.Encoding->GetBytes(text);
    // Byte mode makes Encode skip ExpandEscapes, so a tilde in converted text stays a plain tilde,
    // and FilterByMode then passes the bytes through unchanged.
    DataMode = static_cast<int32_t>(Pdf417Mode::Byte);
    return std::u16string(bytes.begin(), bytes.end());
}

// One scan from left to right: "~M" gives 13, "~065" gives 65 and "~~" gives one tilde. A tilde at
// the very end is kept. The result is never longer than the input.
std::u16string Pdf417Encoder::ExpandEscapes(std::u16string_view text) {
    std::u16string out;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c != u'~' || i + 1 == n) {
            out.push_back(c);
            continue;
        }
        const char16_t next = text[i + 1];
        if (next >= u'A' && next <= u'Z') {
            out.push_back(static_cast<char16_t>(next - u'A' + 1));
            ++i;
        } else if (i + 3 < n && CharTests::IsDigit(text[i + 1]) && CharTests::IsDigit(text[i + 2]) &&
                   CharTests::IsDigit(text[i + 3])) {
            // Three digits are tested before the "~1" escape, so "~112" is character 112, while
            // "~12X" is kFunctionOne followed by "2X".
            const int32_t value = 100 * (text[i + 1] - u'0') + 10 * (text[i + 2] - u'0') + (text[i + 3] - u'0');
            if (value < 256) {
                out.push_back(static_cast<char16_t>(value));
            } else {
                out.append(text.substr(i, 4));  // no byte: kept as written
            }
            i += 3;
        } else if (next == u'1') {
            out.push_back(kFunctionOne);
            ++i;
        } else if (next == u'~') {
            out.push_back(u'~');
            ++i;
        } else {
            // Just the tilde is consumed here; the next character goes through the loop in its own
            // right.
            out.push_back(u'~');
        }
    }
    return out;
}

std::u16string Pdf417Encoder::FilterByMode(int32_t mode, std::u16string_view text) {
    switch (static_cast<Pdf417Mode>(mode)) {
        case Pdf417Mode::Auto:
        case Pdf417Mode::Byte:
            return std::u16string(text);
        case Pdf417Mode::Text: {
            std::u16string out;
            for (char16_t c : text) {
                // Encode calls this after ExpandEscapes, so of the letter escapes only ~I, ~J and
                // ~M (9, 10 and 13) get past this test, and kFunctionOne (29) is dropped.
                if ((c >= 32 && c <= 126) || c == 9 || c == 10 || c == 13) out.push_back(c);
            }
            return out;
        }
        case Pdf417Mode::Numeric:
            return CharTests::KeepDigits(text);
        default:
            return {};
    }
}

std::vector<int32_t> Pdf417Encoder::Compact(std::u16string_view text) {
    const Pdf417Mode mode = Pdf417Compaction::ChooseMode(DataMode, text);
    // CheckCapacity picks its factor from DataMode, so the resolved mode has to be stored before
    // that call.
    DataMode = static_cast<int32_t>(mode);
    switch (mode) {
        case Pdf417Mode::Numeric: return Pdf417NumericCompaction::Compact(text);
        case Pdf417Mode::Text: return Pdf417TextCompaction::Compact(text);
        default: return Pdf417ByteCompaction::Compact(text);
    }
}

void Pdf417Encoder::CheckCapacity(size_t codewordCount, int32_t level) const {
    if (level > 8) throw InvalidCodeException("The PDF417 error-correction level must be 0 to 8.");
    // The level test above must come first, as it bounds the shift. A negative level counts as 0,
    // which is also what BuildCodewords turns it into later.
    const int32_t ecc = int32_t{2} << std::max(level, 0);
    double factor = 1.2;
    if (DataMode == static_cast<int32_t>(Pdf417Mode::Text)) factor = 2.0;
    if (DataMode == static_cast<int32_t>(Pdf417Mode::Numeric)) factor = 2.93;
    const auto used = static_cast<int64_t>(static_cast<double>(codewordCount) * factor);
    // 927 is kMaxCodewords less the length descriptor. Both sides carry the same factor above 1,
    // so the outcome equals comparing codewordCount with 927 - ecc. At level 2 in Byte mode, 919
    // codewords give 1102 against 1102 and pass; 920 give 1104 and fail.
    const auto limit = static_cast<int64_t>(static_cast<double>(927 - ecc) * factor);
    if (used > limit) throw InvalidCodeException("The data is too long for a PDF417 symbol.");
}

// A room of 100 gives level 5, since 64 check words fit and 128 do not. A room below 2 also gives
// 0, which is why BuildCodewords tests the total once more.
int32_t Pdf417Encoder::MaxErrorCorrectionLevel(int32_t room) {
    for (int32_t l = 8; l >= 1; --l) {
        if ((int32_t{2} << l) <= room) return l;
    }
    return 0;
}

// Polynomial division modulo 929 done as a shift register: e holds the running remainder, with its
// highest term in e[k - 1].
std::vector<int32_t> Pdf417Encoder::ErrorCorrection(const std::vector<int32_t>& data, int32_t level) {
    const auto& a = Pdf417Tables::ErrorCorrectionCoefficients(level);
    const size_t k = a.size();
    std::vector<int32_t> e(k, 0);
    for (int32_t d : data) {
        const int32_t t = (d + e[k - 1]) % 929;
        // prev - t * a[i] (mod 929), kept non-negative by adding 929 * 929.
        for (size_t i = k - 1; i > 0; --i) e[i] = (e[i - 1] + 929 * 929 - t * a[i]) % 929;
        // The loop runs downwards so that e[i - 1] is read before it is overwritten; e[0] has no
        // lower neighbour and comes last.
        e[0] = (929 * 929 - t * a[0]) % 929;
    }
    std::vector<int32_t> out;
    // The check words are the negated remainder. The outer % 929 turns 929 - 0 back into 0.
    for (size_t i = k; i-- > 0;) out.push_back((929 - e[i]) % 929);
    return out;
}

void Pdf417Encoder::BuildCodewords(std::u16string_view prepared) {
    Codewords.clear();
    if (prepared.size() > static_cast<size_t>(kMaxTextLength)) {
        throw InvalidCodeException("The text is too long for a PDF417 symbol (at most 5420 characters).");
    }
    const std::vector<int32_t> compacted = Compact(prepared);
    CheckCapacity(compacted.size(), Level);

    // The first entry reserves the place of the length descriptor, so it is counted in n. Its
    // value is known only after padding.
    std::vector<int32_t> data{0};
    data.insert(data.end(), compacted.begin(), compacted.end());
    std::vector<int32_t> block;
    if (IsMacroActive()) block = BuildMacroControlBlock();
    data.insert(data.end(), block.begin(), block.end());
    if (data.size() > static_cast<size_t>(kMaxCodewords)) {
        throw InvalidCodeException("The data is too long for a PDF417 symbol.");
    }
    const auto n = static_cast<int32_t>(data.size());

    const int32_t maxLevel = MaxErrorCorrectionLevel(kMaxCodewords - n);
    if (Level > maxLevel) {
        throw InvalidCodeException("The requested PDF417 error-correction level leaves no room for the data.");
    }
    if (Level < 0) Level = 0;
    const int32_t ecc = int32_t{2} << Level;
    const int32_t total = n + ecc;
    if (total > kMaxCodewords) throw InvalidCodeException("The data is too long for a PDF417 symbol.");

    const bool columnsGiven = Columns > 0;
    const bool rowsGiven = Rows > 0;
    Columns = std::clamp(Columns, 1, 30);
    Rows = std::clamp(Rows, 3, kMaxRows);
    if (columnsGiven && rowsGiven) {
        // A request for 30 columns and 90 rows (2700) becomes 29 by 32 here, before the fit is
        // tested.
        if (Columns * Rows > kMaxCodewords) FallbackSize(Columns, Rows);
        if (Columns * Rows < total) {
            throw InvalidCodeException("The data does not fit the requested PDF417 rows and columns.");
        }
    } else if (columnsGiven) {
        // Division rounded up: a total of 100 in 7 columns needs 99 / 7 + 1 = 15 rows.
        Rows = (total - 1) / Columns + 1;
        if (Rows < 3) Rows = 3;
        if (Rows > kMaxRows) {
            throw InvalidCodeException("The data needs more than 90 rows at the requested PDF417 columns.");
        }
    } else {
        const double ratio = std::clamp(static_cast<double>(Engine.XYRatio), 0.001, 1000.0);
        // With a ratio of 3 and a total of 100, sqrt(300 / 5.67) + 0.5 is about 7.8, so 7 columns
        // and then 15 rows.
        const double estimate = std::sqrt(ratio * total / static_cast<double>(kRowRatio)) + 0.5;
        Columns = std::clamp(static_cast<int32_t>(estimate), 1, 30);
        Rows = (total - 1) / Columns + 1;
        if (Rows < 3) Rows = 3;
        if (Rows > kMaxRows) {
            Rows = kMaxRows;
            Columns = (total - 1) / kMaxRows + 1;
        }
    }
    // Rounding up can overshoot the limit. A total of 920 at 90 rows takes 11 columns, which is
    // 990 codewords, so the shape becomes 16 by 58.
    if (Columns * Rows > kMaxCodewords) FallbackSize(Columns, Rows);
    const int32_t capacity = Columns * Rows;
    if (capacity < total) throw InvalidCodeException("The data does not fit the PDF417 symbol size.");

    // Pads go between the data and the control block, which ends the data
    // codewords (readers take what follows the block's terminator as fields).
    const auto padAt = data.end() - static_cast<std::ptrdiff_t>(block.size());
    // Data, pads and check words together fill the grid exactly, which PutRow relies on. For 7 by
    // 15 and a total of 100 this gives 5 pads.
    const auto pads = static_cast<size_t>(std::max(0, capacity - ecc - static_cast<int32_t>(data.size())));
    data.insert(padAt, pads, kPad);
    // The descriptor counts itself, the data, the pads and the control block, but not the check
    // words. It must be set before ErrorCorrection, which covers it too.
    data[0] = static_cast<int32_t>(data.size());
    DataCodewords = data[0];
    const auto check = ErrorCorrection(data, Level);
    Codewords = std::move(data);
    Codewords.insert(Codewords.end(), check.begin(), check.end());
}

}  // namespace zelkar::generation
