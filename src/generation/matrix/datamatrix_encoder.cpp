/*
 * Turns text into the module rows of a Data Matrix symbol, either directly or from bracketed GS1
 * element strings. Text is first brought to characters 0..255, the encodation is chosen from that
 * result, its length is checked, and DataMatrixPlacement::Build does the rest. GS1 input is parsed
 * and checked against a process-wide rule table beforehand, then takes the same path. FNC1 travels
 * as a marker code unit above 255, which the byte conversion and the encodation choice have to
 * step around.
 */
#include "generation/matrix/datamatrix_encoder.hpp"

#include <algorithm>
#include <mutex>
#include <string>

#include "generation/core/generation_errors.hpp"
#include "symbology/gs1_ai_table.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {

// ---- DataMatrixEncoder ----------------------------------------------------------

DataMatrixEncoder::DataMatrixEncoder(GeneratorEngine& engine)
    : BarcodeRenderer(engine), RequestedRows(Engine.RowCount), RequestedColumns(Engine.ColumnCount) {
    // 0 x 0 leaves the size to be picked from the data. One zero beside a non-zero value is looked
    // up like a full size, so a lone row count is not treated as a wish.
    if ((RequestedRows != 0 || RequestedColumns != 0) &&
        DataMatrixEncodation::FindSize(RequestedRows, RequestedColumns) < 0) {
        throw BarcodeException("Data Matrix has no symbol of " + std::to_string(RequestedRows) + " rows and " +
                               std::to_string(RequestedColumns) + " columns.");
    }
}

std::u16string DataMatrixEncoder::Encode(const std::u16string& text) {
    // The display text is the bracketed form when the GS1 encoder has set one, since the encoded
    // text then holds FNC1 markers.
    SetDisplayText(Gs1DisplayText.empty() ? text : Gs1DisplayText);
    return EncodeText(text);
}

// Makes the modules square, so ModuleWidth must have its final value before this runs.
void DataMatrixEncoder::ComputeBarHeight() { LayoutInfo.BarHeight = LayoutInfo.ModuleWidth; }

std::u16string DataMatrixEncoder::ToByteText(const std::u16string& text) const {
    constexpr char16_t kMarker = DataMatrixPlacement::kFnc1Marker;
    // The marker is itself above 255 and must not count, or each GS1 text would be converted.
    const bool wide =
        std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 255 && c != kMarker; });
    // Characters 128..255 stay single bytes here, but become encoded bytes once a wide character
    // is present: U+00E9 alone stays E9, while beside U+20AC it becomes C3 A9 in UTF-8.
    if (!wide) return text;
    // Each run between FNC1 markers becomes its bytes; the markers stay.
    const TextEncoding& encoding = Engine.Encoding ? *Engine.Encoding : TextEncoding::Utf8();
    std::u16string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(kMarker, start);
        if (end == std::u16string::npos) end = text.size();
        // Converting run by run keeps the marker out of the encoding, where UTF-8 would turn it
        // into three ordinary bytes.
        const auto bytes = encoding.GetBytes(text.substr(start, end - start));
        out.append(bytes.begin(), bytes.end());
        // Ends the loop after the last run. A text ending in a marker comes round once more with
        // start equal to size, adds an empty run and stops here.
        if (end == text.size()) break;
        out.push_back(kMarker);
        start = end + 1;
    }
    return out;
}

int32_t DataMatrixEncoder::ChooseEncodation(std::u16string_view text) {
    const bool high = std::any_of(text.begin(), text.end(),
                                  [](char16_t c) { return c > 127 && c != DataMatrixPlacement::kFnc1Marker; });
    return high ? DataMatrixEncodation::kBase256 : DataMatrixEncodation::kAscii;
}

// Limits Base256 text alone; ASCII text of any length passes this check.
void DataMatrixEncoder::CheckLength(int32_t encodation, std::u16string_view text) {
    if (encodation == DataMatrixEncodation::kBase256 && text.size() > DataMatrixPlacement::kMaxBase256Bytes) {
        throw InvalidCodeException("Data Matrix Base256 encodation holds at most 1556 bytes, not " +
                                   std::to_string(text.size()) + ".");
    }
}

std::u16string DataMatrixEncoder::EncodeText(const std::u16string& text) {
    const std::u16string bytes = ToByteText(text);
    // Chosen from the converted bytes and not from the input, because the conversion is what
    // brings in values above 127.
    Encodation = ChooseEncodation(bytes);
    CheckLength(Encodation, bytes);
    return DataMatrixPlacement::Build(RequestedRows, RequestedColumns, Encodation, bytes);
}

// ---- Gs1DataMatrixEncoder --------------------------------------------------------

namespace {

// Guards the pointer in TableSlot, not the rules it points to; those are const and shared.
std::mutex& TableMutex() {
    static std::mutex m;
    return m;
}

// The shared GS1 Application Identifier table in the front end's form.
std::shared_ptr<const std::vector<Gs1AiRule>> SharedAiRules() {
    auto rules = std::make_shared<std::vector<Gs1AiRule>>();
    for (const Gs1Ai& ai : Gs1AiTable::Entries()) {
        rules->push_back(Gs1AiRule{std::u16string(ai.Key), ai.MinLength, ai.MaxLength, ai.VariableFourthDigit,
                                   ai.EndsWithSeparator()});
    }
    return rules;
}

// The slot is filled from the shared table on first use, so call this with TableMutex held. The
// returned reference must not outlive the lock.
std::shared_ptr<const std::vector<Gs1AiRule>>& TableSlot() {
    static std::shared_ptr<const std::vector<Gs1AiRule>> table = SharedAiRules();
    return table;
}

}  // namespace

void Gs1DataMatrixEncoder::SetAiTable(std::shared_ptr<const std::vector<Gs1AiRule>> table) {
    std::lock_guard<std::mutex> lock(TableMutex());
    TableSlot() = std::move(table);
}

// Returns a copy of the pointer, so a caller keeps its table alive even if SetAiTable swaps the
// slot meanwhile.
std::shared_ptr<const std::vector<Gs1AiRule>> Gs1DataMatrixEncoder::AiTable() {
    std::lock_guard<std::mutex> lock(TableMutex());
    return TableSlot();
}

// Table order decides when several rules fit. A prefix rule 310 accepts 3102 but not 31022 or
// 310A. The result points into the table and is valid only as long as the table is.
const Gs1AiRule* Gs1DataMatrixEncoder::FindRule(const std::vector<Gs1AiRule>& table, std::u16string_view ai) {
    for (const auto& rule : table) {
        if (rule.Ai == ai) return &rule;
        // A variable fourth digit: exactly one more character, a digit.
        if (rule.Prefix && ai.size() == rule.Ai.size() + 1 && ai.substr(0, rule.Ai.size()) == rule.Ai &&
            ai.back() >= u'0' && ai.back() <= u'9') {
            return &rule;
        }
    }
    return nullptr;
}

std::u16string Gs1DataMatrixEncoder::BuildDataText(std::u16string_view text) {
    // Held for the whole call because the elements keep pointers to its rules.
    const auto table = AiTable();
    if (!table) throw NotSupportedException("The GS1 Application Identifier table is not available.");

    // The views point into the caller's text, so nothing is copied until the output is joined.
    struct Element {
        std::u16string_view ai;
        std::u16string_view value;
        const Gs1AiRule* rule;
    };
    std::vector<Element> elements;
    size_t pos = 0;
    while (pos < text.size()) {
        // An opening parenthesis starts a new piece wherever it stands, so a value cannot contain
        // one. A closing one inside a value is kept, as the value runs to the end of its piece.
        size_t next = text.find(kOpen, pos);
        if (next == std::u16string_view::npos) next = text.size();
        const std::u16string_view piece = text.substr(pos, next - pos);
        pos = next + 1;
        if (piece.empty()) continue;
        // Parts between closing separators, empty ones left out: the first is
        // the AI, the value runs from the second to the end of the piece.
        size_t aiStart = 0;
        while (aiStart < piece.size() && piece[aiStart] == kClose) ++aiStart;
        size_t aiEnd = piece.find(kClose, aiStart);
        if (aiEnd == std::u16string_view::npos) aiEnd = piece.size();
        size_t valueStart = aiEnd;
        while (valueStart < piece.size() && piece[valueStart] == kClose) ++valueStart;
        const std::u16string_view ai = piece.substr(aiStart, aiEnd - aiStart);
        const std::u16string_view value = piece.substr(valueStart);
        if (ai.empty() || value.empty()) {
            ThrowArgumentOutOfRange("text", "The GS1 element \"" + Utf16ToUtf8(piece) +
                                                "\" needs an Application Identifier in parentheses and data.");
        }
        const Gs1AiRule* rule = FindRule(*table, ai);
        if (!rule) throw BarcodeException("Unknown GS1 Application Identifier (" + Utf16ToUtf8(ai) + ").");
        const int64_t length = static_cast<int64_t>(value.size());
        if (length < rule->MinLength || length > rule->MaxLength) {
            throw BarcodeException("The data of GS1 Application Identifier (" + Utf16ToUtf8(ai) + ") take " +
                                   std::to_string(rule->MinLength) + " to " + std::to_string(rule->MaxLength) +
                                   " characters, not " + std::to_string(length) + ".");
        }
        elements.push_back({ai, value, rule});
    }
    // The leading FNC1 is what marks the symbol as GS1 data.
    std::u16string out(1, DataMatrixPlacement::kFnc1Marker);
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        out.append(e.ai);
        out.append(e.value);
        // A reader cannot tell where a variable-length value ends, so FNC1 closes it unless it is
        // last. If the rule for 10 allows 1 to 20 characters, (10)AB(17)251231 becomes FNC1 10AB
        // FNC1 17251231.
        if (i + 1 < elements.size() && (e.rule->NeedsSeparator || e.rule->MinLength != e.rule->MaxLength)) {
            out += DataMatrixPlacement::kFnc1Marker;
        }
    }
    return out;
}

std::u16string Gs1DataMatrixEncoder::Encode(const std::u16string& text) {
    // Parsed before the member is set, so rejected input leaves the previous display text in
    // place.
    const std::u16string data = BuildDataText(text);
    Gs1DisplayText = text;
    // The qualified call runs the base version, which reads the Gs1DisplayText just set; an
    // unqualified one would come back here.
    return DataMatrixEncoder::Encode(data);
}

}  // namespace zelkar::generation
