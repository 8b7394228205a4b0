// The Code 128 candidate decoding and the Code 128 reader.
#include "recognition/linear/code128_reader.hpp"

#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/row_decoder.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

namespace {

constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

enum class CodeSet : uint8_t { A, B, C };

// Symbol values of the function and code-set characters.
constexpr int32_t kValueFnc3 = 96, kValueFnc2 = 97, kValueShift = 98, kValueCodeC = 99, kValueCodeB = 100,
                  kValueCodeA = 101, kValueFnc1 = 102;

// The character of a data value below 96 in set A or B.
char16_t CharacterFor(int32_t v, CodeSet set) {
    if (set == CodeSet::A && v >= 64) return static_cast<char16_t>(v - 64);
    return static_cast<char16_t>(v + 32);
}

// Names the candidate check of DecodeCandidates: it decides alike for the
// Code 128 and GS1-128 definitions (one check character rule), so the line's
// decode is shared by every Code 128 based reader.
constexpr char kValidatingCheck = 0;

bool IsFnc4(int32_t v, CodeSet set) {
    return (set == CodeSet::A && v == kValueCodeA) || (set == CodeSet::B && v == kValueCodeB);
}

}  // namespace

bool Code128Reader::StartsWithStartValue(std::u16string_view text) {
    return !text.empty() && text[0] >= Code128Definition::kStartA && text[0] <= Code128Definition::kStartC;
}

bool Code128Reader::ValidateCheck(DecodedResult& candidate) {
    return LinearCheck::Validate(candidate, candidate.ReadType);
}

bool Code128Reader::DecodeText(DecodedResult& candidate) {
    CodeSet set;
    switch (candidate.StartValue) {
        case Code128Definition::kStartA: set = CodeSet::A; break;
        case Code128Definition::kStartB: set = CodeSet::B; break;
        case Code128Definition::kStartC: set = CodeSet::C; break;
        default: return false;
    }
    const std::u16string values = candidate.GetText();
    std::u16string out;
    // FNC4: one marks the next data character as extended ASCII, two in a row
    // latch (or release) extended ASCII; under the latch one FNC4 marks the
    // next character as plain ASCII.
    bool latched = false, marked = false;
    auto emit = [&](char16_t c) {
        if (latched != marked) c = static_cast<char16_t>(c + 128);
        marked = false;
        out.push_back(c);
    };
    for (size_t i = 0; i < values.size(); ++i) {
        const int32_t v = values[i];
        if (set == CodeSet::C && v < 100) {
            out.push_back(static_cast<char16_t>(u'0' + v / 10));
            out.push_back(static_cast<char16_t>(u'0' + v % 10));
            continue;
        }
        if (v < 96) {
            emit(CharacterFor(v, set));
            continue;
        }
        switch (v) {
            case kValueFnc1: out.push_back(kFnc1); continue;
            case kValueFnc2: out.push_back(kFnc2); continue;
            case kValueFnc3: out.push_back(kFnc3); continue;
            case kValueShift: {
                if (i + 1 >= values.size()) continue;  // a shift at the end is ignored
                const int32_t next = values[++i];
                const CodeSet other = set == CodeSet::A ? CodeSet::B : CodeSet::A;
                if (next >= 96) return false;  // only a data character can be shifted
                emit(CharacterFor(next, other));
                continue;
            }
            case kValueCodeC: set = CodeSet::C; continue;
            default: break;
        }
        if (IsFnc4(v, set)) {
            if (i + 1 < values.size() && IsFnc4(values[i + 1], set)) {
                latched = !latched;
                marked = false;
                ++i;
            } else {
                marked = !marked;
            }
            continue;
        }
        if (v == kValueCodeB) set = CodeSet::B;
        else if (v == kValueCodeA) set = CodeSet::A;
        // Values from 103 upward stand for no character.
    }
    LinearCheck::SetText(candidate, std::move(out));
    return true;
}

ResultLog Code128Reader::DecodeCandidates(ScanLine& line, const Code128Definition& definition,
                                          const LinearReaderSettings& settings) {
    const bool validates = settings.ValidatesMandatory();
    const auto accept = [validates](DecodedResult& candidate) {
        std::u16string values = candidate.GetText();
        if (validates) {
            if (!StartsWithStartValue(values)) values.insert(values.begin(), static_cast<char16_t>(candidate.StartValue));
            LinearCheck::SetText(candidate, values);
            if (candidate.Clean && !ValidateCheck(candidate)) return false;
            LinearCheck::SetText(candidate, candidate.GetText().substr(1));
        } else if (candidate.Clean && !values.empty()) {
            values.pop_back();
            LinearCheck::SetText(candidate, values);
        }
        return DecodeText(candidate);
    };
    // Guessed readings need a good fit even when they agree: the bars of an
    // ITF symbol forced into these patterns fit below it.
    ResultLog candidates = LinearRowDecoder::DecodeRow(MultiWidthEngine::Instance(), line, definition,
                                                       settings.CollectCandidates,
                                                       validates ? LinearRowDecoder::ReadingCheck(accept) : nullptr,
                                                       LinearRowDecoder::kCode128CandidateTexts,
                                                       LinearRowDecoder::kGuessFit, &kValidatingCheck);
    ResultLog kept;
    for (auto& candidate : candidates)
        if (accept(*candidate)) kept.push_back(candidate);
    return kept;
}

std::pair<bool, std::u16string> Code128Reader::ApplyFnc1Setting(const LinearReaderSettings& settings,
                                                                std::u16string_view text) {
    if (text.empty() || text[0] != kFnc1) return {false, std::u16string(text)};
    std::u16string rest(text.substr(1));
    if (settings.RemoveFnc1) {
        std::erase(rest, kFnc1);
        return {true, rest};
    }
    return {true, std::u16string(kFnc1Literal) + rest};
}

int32_t Code128Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    int32_t count = 0;
    for (auto& candidate : DecodeCandidates(line, Code128Definition::Instance(), settings)) {
        const std::u16string text = candidate->GetText();
        if (text.empty()) continue;
        auto [applied, t] = ApplyFnc1Setting(settings, text);
        if (applied) LinearCheck::SetText(*candidate, std::move(t));
        candidate->ReadType = Flag(BarCodeReadType::Code128);
        line.AddResult(candidate);
        ++count;
    }
    return count;
}

}  // namespace zelkar::recognition
