/*
 * Turns the symbol values of a decoded Code 93 row into text and adds the accepted readings to the
 * line. Both Read methods hand an accept step to Decode, then run it themselves on the candidates
 * that come back. The standard reader writes shifts as tokens, refuses shifted pairs and, when
 * checking is on, strips the check characters; the extended one keeps a token text for the check
 * and builds the decoded text beside it. Accept rewrites its candidate, so it needs one still
 * holding raw symbol values: a second run would take off further characters.
 */
#include "recognition/linear/code93_readers.hpp"

#include <array>
#include <vector>

#include "symbology/bar_code_read_type.hpp"
#include "symbology/full_ascii_table.hpp"
#include "symbology/check_digit.hpp"
#include "recognition/linear/code93_definition.hpp"
#include "recognition/linear/edge_distance_engine.hpp"
#include "recognition/linear/row_decoder.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }

// Two check characters modulo 47 leave about one wrong reading in 2200 to
// pass: a row may stand beside as many other readings as a Code 128 row.
constexpr size_t kCandidateTexts = LinearRowDecoder::kCode128CandidateTexts;


// A character other than '$', '%' and '/' counts as '+', so callers must pass shift characters
// only.
int32_t ShiftValueOf(char shift) {
    switch (shift) {
        case '$': return 256;
        case '%': return 257;
        case '/': return 258;
        default: return 259;
    }
}

// A key is the shift's token and the second character, so an entry "$A" is stored as "($)A" with
// its index as the value.
std::vector<Code93ExtendedReader::ShiftPair> BuildPairs() {
    std::vector<Code93ExtendedReader::ShiftPair> pairs;
    const auto add = [&](char shift, char second, char16_t value) {
        std::u16string key(Code93Definition::ShiftToken(ShiftValueOf(shift)));
        key.push_back(static_cast<char16_t>(second));
        pairs.push_back({std::move(key), value});
    };
    // The characters that the table writes with a shift ('$', '%', '/', '+').
    for (size_t c = 0; c < symbology::kFullAsciiShifted.size(); ++c) {
        const std::u16string_view t = symbology::kFullAsciiShifted[c];
        if (t.size() == 2) add(static_cast<char>(t[0]), static_cast<char>(t[1]), static_cast<char16_t>(c));
    }
    // DEL also as (%)X, (%)Y and (%)Z.
    for (char second : {'X', 'Y', 'Z'}) add('%', second, 127);
    return pairs;
}

// An empty text counts as blank too.
bool IsBlank(std::u16string_view values) {
    for (char16_t v : values)
        if (v != u' ' && v != u'\t' && v != u'\n' && v != u'\r' && v != u'\v' && v != u'\f') return false;
    return true;
}

// The text of a symbol value: its character, or the token of a shift.
std::u16string SymbolText(char16_t v) {
    if (Code93Definition::IsShift(v)) return std::u16string(Code93Definition::ShiftToken(v));
    return std::u16string(1, v);
}

// Without mandatory validation the row decoder gets no check, and accept runs only in the Read
// methods.
ResultLog Decode(ScanLine& line, const LinearReaderSettings& settings, const LinearRowDecoder::ReadingCheck& check) {
    return LinearRowDecoder::DecodeRow(EdgeDistanceEngine::Instance(), line, Code93Definition::Instance(),
                                       settings.CollectCandidates, settings.ValidatesMandatory() ? check : nullptr,
                                       kCandidateTexts, LinearRowDecoder::kGuessFit);
}

}  // namespace

// ---- Check characters --------------------------------------------------------------

bool Code93CheckSplit::Split(std::u16string_view text, std::u16string& data, std::u16string& check) {
    std::u16string_view rest = text;
    std::u16string_view parts[2];
    // Goes from the end backwards, as only the last two symbols matter. No Code 93 character is a
    // parenthesis, so a closing one marks a three-character token: "AB($)K" gives "K", then "($)",
    // leaving "AB".
    for (int i = 1; i >= 0; --i) {
        const size_t n = !rest.empty() && rest.back() == u')' ? 3 : 1;
        if (rest.size() < n) return false;
        parts[i] = rest.substr(rest.size() - n);
        rest.remove_suffix(n);
    }
    // The parts still point into the text here, so data must not be the string that text views.
    // Neither output is touched when the split fails.
    data.assign(rest);
    check.assign(parts[0]);
    check.append(parts[1]);
    return true;
}

// ---- Standard ------------------------------------------------------------------------

bool Code93Reader::TextStep(DecodedResult& candidate) {
    std::u16string text;
    for (char16_t v : candidate.GetText()) text += SymbolText(v);
    LinearCheck::SetText(candidate, std::move(text));
    // Needs the tokens written out above, since it searches for them and not for raw shift values.
    if (LooksExtended(candidate.Text)) return false;
    candidate.ReadType = Flag(R::Code93Standard);
    return true;
}

// A single token among the last two symbols may be a check character and does not count; one
// further forward does.
bool Code93Reader::LooksExtended(std::u16string_view text) {
    bool any = false;
    for (const auto token : Code93Characters::ShiftTokens)
        if (text.find(token) != std::u16string_view::npos) any = true;
    if (!any) return false;
    const size_t n = text.size();
    const size_t f = text.find(u'('), g = text.find(u')');
    // The token is the last symbol: in "ABK($)" n is 6, f is 3 and g is 5.
    if (n >= 3 && f == n - 3 && g == n - 1) return false;
    // The token is the last but one: in "AB($)K" f is 2 and g is 4.
    if (n >= 4 && f == n - 4 && g == n - 2) return false;
    return true;
}

bool Code93Reader::ValidateCheck(DecodedResult& candidate) {
    const std::u16string text = candidate.GetText();
    if (text.size() < 2) return false;
    std::u16string data, read;
    if (!Code93CheckSplit::Split(text, data, read)) return false;
    bool ok = false;
    // A match under either read type is enough; a type that yields no check text simply does not
    // match.
    for (const R flag : {R::Code93Standard, R::Code93Extended})
        if (const auto expected = LinearCheck::CheckTextFor(Flag(flag), data); expected && *expected == read) ok = true;
    if (!ok) return false;
    candidate.CheckText = read;
    LinearCheck::SetText(candidate, std::move(data));
    return true;
}

int32_t Code93Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    const bool validate = settings.ValidatesMandatory();
    // TextStep goes first because the check is split off and compared in token form.
    const auto accept = [validate](DecodedResult& c) { return TextStep(c) && (!validate || ValidateCheck(c)); };
    const ResultLog candidates = Decode(line, settings, accept);
    for (const auto& candidate : candidates) {
        if (IsBlank(candidate->GetText()) || !accept(*candidate)) continue;
        line.AddResult(candidate);
    }
    // Counts the candidates decoded, including those refused above.
    return static_cast<int32_t>(candidates.size());
}

// ---- Extended ------------------------------------------------------------------------

std::span<const Code93ExtendedReader::ShiftPair> Code93ExtendedReader::ShiftPairTable() {
    static const std::vector<ShiftPair> table = BuildPairs();
    return table;
}

// A linear search; 256 means not found, and the caller takes only smaller values as characters.
int32_t Code93ExtendedReader::FindShiftPair(std::span<const ShiftPair> table, std::u16string_view key) {
    for (const ShiftPair& pair : table)
        if (pair.Key == key) return pair.Value;
    return 256;
}

bool Code93ExtendedReader::DecodeText(DecodedResult& candidate, const LinearReaderSettings& settings) {
    const std::u16string v = candidate.GetText();
    const size_t n = v.size();
    std::u16string expanded, decoded;
    // Builds two texts: expanded has all symbols with shifts as tokens, decoded leaves out the
    // last two symbols, the check characters. Values 256, 'A', 'B', 'K', 'M' give "($)ABKM" and
    // the character of "($)A" followed by 'B'.
    for (size_t i = 0; i < n; ++i) {
        if (!Code93Definition::IsShift(v[i])) {
            expanded.push_back(v[i]);
            if (i + 2 < n) decoded.push_back(v[i]);
            continue;
        }
        // A shift in last place has no follower to pair with; it is a check character and goes
        // into expanded only.
        if (i + 1 == n) {
            expanded += Code93Definition::ShiftToken(v[i]);
            continue;
        }
        std::u16string key(Code93Definition::ShiftToken(v[i]));
        key.push_back(v[i + 1]);
        expanded += key;
        if (i + 2 < n) {
            const int32_t value = FindShiftPair(ShiftPairTable(), key);
            if (value < 256) decoded.push_back(static_cast<char16_t>(value));
        }
        // Steps over the follower, which the pair has used up.
        ++i;
    }
    candidate.ReadType = Flag(R::Code93Extended);
    LinearCheck::SetText(candidate, expanded);
    // A shift directly followed by another shift entered a key as a raw value.
    for (char16_t c : expanded)
        if (c > 255) return false;
    // Must run while the candidate holds the expanded text; the decoded text set next has no check
    // characters left to compare.
    if (settings.ValidatesMandatory() && !ValidateCheck(candidate)) return false;
    LinearCheck::SetText(candidate, std::move(decoded));
    return true;
}

bool Code93ExtendedReader::ValidateCheck(DecodedResult& candidate) {
    std::u16string data, read;
    if (!Code93CheckSplit::Split(candidate.GetText(), data, read)) return false;
    const auto expected = LinearCheck::CheckTextFor(Flag(R::Code93Extended), data);
    // Unlike the standard reader's check, only the extended read type's check text counts. On
    // failure the candidate keeps its text.
    if (!expected || *expected != read) return false;
    candidate.CheckText = *expected;
    LinearCheck::SetText(candidate, std::move(data));
    return true;
}

int32_t Code93ExtendedReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    ShiftPairTable();
    const auto accept = [&settings](DecodedResult& c) { return DecodeText(c, settings); };
    const ResultLog candidates = Decode(line, settings, accept);
    for (const auto& candidate : candidates) {
        // Only an empty reading is skipped before accept; one of spaces alone goes on, unlike in
        // the standard reader.
        if (candidate->GetText().empty() || !accept(*candidate)) continue;
        line.AddResult(candidate);
    }
    return static_cast<int32_t>(candidates.size());
}

}  // namespace zelkar::recognition
