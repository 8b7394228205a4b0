#include "recognition/linear/two_of_five_readers.hpp"

#include <functional>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/code39_codabar_widths.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/line_memo.hpp"
#include "recognition/linear/row_decoder.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/linear/two_of_five_definitions.hpp"
#include "recognition/linear/two_width_reading_check.hpp"

namespace zelkar::recognition {

namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }

// Digits a reading holds at least, check digit included: a pair or three
// digits between a start and a stop turn up in the texture of other symbols
// and in parts of tilted ones.
constexpr size_t kLeastDigits = 4;

// The frame's loop: every candidate with a text whose reading passes the
// narrow/wide test and whose step accepts it is added. Guessed readings of
// the second pass count only when they agree and one fits the row well:
// these checks are weak or optional. Returns the number of candidates.
int32_t ReadWith(ScanLine& line, const LinearReaderSettings& settings, const LinearSymbologyDefinition& definition,
                 const std::function<bool(DecodedResult&)>& step) {
    const ResultLog candidates = LinearRowDecoder::DecodeRow(TwoWidthEngine::Instance(), line, definition,
                                                             settings.CollectCandidates, nullptr, 1,
                                                             LinearRowDecoder::kGuessFit);
    // The tests read the line, the definition's decode form and the
    // reading's elements and values: readers of one form share verdicts.
    const LinearSymbologyDefinition* form = LinearRowDecoder::DecodeForm(definition);
    for (const auto& candidate : candidates) {
        if (candidate->GetText().empty()) continue;
        const bool passes = LineMemo::Judged(line, LineMemo::NarrowWidePasses, form, *candidate, [&] {
            return TwoWidthReadingCheck::Passes(line, *candidate, definition) &&
                   NarrowWideReading::EndBarsStandAlone(line, *candidate);
        });
        if (!passes) continue;
        if (!step(*candidate)) continue;
        if (candidate->GetText().size() + candidate->CheckText.value_or(u"").size() < kLeastDigits) continue;
        line.AddResult(candidate);
    }
    return static_cast<int32_t>(candidates.size());
}

bool Check(DecodedResult& candidate) { return LinearCheck::Validate(candidate, candidate.ReadType); }

// Optional checks are validated with check mode 1 only, mandatory ones
// unless it is 2.
bool Optional(const LinearReaderSettings& s, DecodedResult& c) { return s.CheckMode != 1 || Check(c); }
bool Mandatory(const LinearReaderSettings& s, DecodedResult& c) { return s.CheckMode == 2 || Check(c); }

void ToDigits(DecodedResult& candidate) {
    LinearCheck::SetText(candidate, Interleaved2of5Reader::PairsToDigits(candidate.GetText()));
}

// Identcode and Leitcode: the length marks the form, which alone is checked.
bool DeutschePost(const LinearReaderSettings& s, DecodedResult& c, size_t length, R form) {
    ToDigits(c);
    if (c.GetText().size() == length) c.ReadType = Flag(form);
    return c.ReadType != Flag(form) || Mandatory(s, c);
}

}  // namespace

std::u16string Interleaved2of5Reader::PairsToDigits(std::u16string_view values) {
    std::u16string digits;
    digits.reserve(values.size() * 2);
    for (char16_t v : values) {
        if (v < 10) digits.push_back(u'0');
        for (char c : std::to_string(static_cast<int32_t>(v))) digits.push_back(static_cast<char16_t>(c));
    }
    return digits;
}

int32_t Standard2of5Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    return ReadWith(line, settings, Standard2of5Definition::Instance(),
                    [&](DecodedResult& c) { return Optional(settings, c); });
}
bool Standard2of5Reader::ValidateCheck(DecodedResult& candidate) { return Check(candidate); }

int32_t Iata2of5Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    return ReadWith(line, settings, Iata2of5Definition::Instance(),
                    [&](DecodedResult& c) { return Mandatory(settings, c); });
}
bool Iata2of5Reader::ValidateCheck(DecodedResult& candidate) { return Check(candidate); }

int32_t Matrix2of5Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    return ReadWith(line, settings, Matrix2of5Definition::Instance(),
                    [&](DecodedResult& c) { return Optional(settings, c); });
}
bool Matrix2of5Reader::ValidateCheck(DecodedResult& candidate) { return Check(candidate); }

int32_t Interleaved2of5Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    return ReadWith(line, settings, Interleaved2of5Definition::Instance(), [&](DecodedResult& c) {
        ToDigits(c);
        return Optional(settings, c);
    });
}
bool Interleaved2of5Reader::ValidateCheck(DecodedResult& candidate) { return Check(candidate); }

int32_t ItalianPost25Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    return ReadWith(line, settings, Interleaved2of5Definition::Instance(), [&](DecodedResult& c) {
        c.ReadType = Flag(R::ItalianPost25);
        ToDigits(c);
        return Optional(settings, c);
    });
}
bool ItalianPost25Reader::ValidateCheck(DecodedResult& candidate) { return Check(candidate); }

int32_t Itf14Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    return ReadWith(line, settings, Itf14Definition::Instance(), [&](DecodedResult& c) {
        ToDigits(c);
        return Mandatory(settings, c);
    });
}
bool Itf14Reader::ValidateCheck(DecodedResult& candidate) { return Check(candidate); }

int32_t Itf6Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    return ReadWith(line, settings, Itf6Definition::Instance(), [](DecodedResult& c) {
        ToDigits(c);
        if (c.GetText().size() != 6) return false;
        c.ReadType = Flag(R::ITF6);
        return true;
    });
}

int32_t IdentcodeReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    return ReadWith(line, settings, Interleaved2of5Definition::Instance(),
                    [&](DecodedResult& c) { return DeutschePost(settings, c, 12, R::DeutschePostIdentcode); });
}
bool IdentcodeReader::ValidateCheck(DecodedResult& candidate) { return Check(candidate); }

int32_t LeitcodeReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    return ReadWith(line, settings, Interleaved2of5Definition::Instance(),
                    [&](DecodedResult& c) { return DeutschePost(settings, c, 14, R::DeutschePostLeitcode); });
}
bool LeitcodeReader::ValidateCheck(DecodedResult& candidate) { return Check(candidate); }

int32_t OpcReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    return ReadWith(line, settings, Interleaved2of5Definition::Instance(), [&](DecodedResult& c) {
        ToDigits(c);
        c.ReadType = Flag(R::OPC);
        return Mandatory(settings, c);
    });
}
bool OpcReader::ValidateCheck(DecodedResult& candidate) {
    return LinearCheck::Validate(candidate, Flag(R::OPC));
}

}  // namespace zelkar::recognition
