// The four-state decoders of a walk: Intelligent Mail, Australia Post and
// RM4SCC bars measured, classified and read, with the symbol's rectangle.
#include <algorithm>

#include "recognition/postal/australia_post_decoder.hpp"
#include "recognition/postal/intelligent_mail_decoder.hpp"
#include "recognition/postal/postal_walk.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "symbology/check_digit.hpp"
#include "symbology/postal_tables.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::postal {

namespace {

using R = BarCodeReadType;
constexpr uint64_t T(R t) { return static_cast<uint64_t>(ToBits(t)); }

std::optional<PostalReading> Finish(const Walk& walk, const FourStateBars& read,
                                    std::shared_ptr<DecodedResult> result, bool upsideDown) {
    const auto rectangle = SymbolRectangle(walk, read.Letters, read.Bars);
    if (!rectangle) return std::nullopt;
    SetCorners(*result, *rectangle);
    return PostalReading{std::move(result), upsideDown};
}

// The RM4SCC characters of the letters between the start and the stop bar;
// a group of four that is no character adds nothing.
std::u16string Rm4sccText(std::u16string_view letters) {
    static const std::array<std::u16string, 36> keys = [] {
        std::array<std::u16string, 36> k;
        const auto& values = symbology::Rm4sccTable::BarValues();
        for (size_t i = 0; i < 36; ++i)
            for (char16_t v : values[i]) k[i].push_back(u"FADT"[v - u'0']);
        return k;
    }();
    std::u16string text;
    for (size_t g = 1; g + 4 < letters.size(); g += 4) {
        const std::u16string_view group = letters.substr(g, 4);
        const auto it = std::find(keys.begin(), keys.end(), group);
        if (it != keys.end()) text.push_back(symbology::Rm4sccTable::Characters[static_cast<size_t>(it - keys.begin())]);
    }
    return text;
}

// RM4SCC opens with an ascender and closes with a full bar.
bool Rm4sccFramed(std::u16string_view letters) {
    return letters.size() >= 2 && letters.front() == u'A' && letters.back() == u'F';
}

}  // namespace

std::optional<PostalReading> DecodeIntelligentMail(const Walk& walk) {
    if (walk.BarCount() != symbology::IntelligentMailTables::BarCount) return std::nullopt;
    const auto read = ReadFourStateBars(walk, walk.Starts);
    if (!read) return std::nullopt;
    const std::u16string letters = walk.Direction == Orientation::West
                                       ? std::u16string(read->Letters.rbegin(), read->Letters.rend())
                                       : read->Letters;
    bool upsideDown = false;
    auto text = IntelligentMailDecoder::DecodeBars(letters, false);
    if (!text || !IntelligentMailDecoder::HasValidLength(*text)) {
        text = IntelligentMailDecoder::DecodeBars(letters, true);
        upsideDown = true;
    }
    if (!text || !IntelligentMailDecoder::HasValidLength(*text)) return std::nullopt;
    // Read right to left, the letters were reversed: an upright symbol reads
    // as the walk's opposite.
    if (walk.Direction == Orientation::West) upsideDown = !upsideDown;
    return Finish(walk, *read, DecodedResult::FromChars(*text, T(R::OneCode)), upsideDown);
}

std::optional<PostalReading> DecodeAustraliaPost(const Walk& walk) {
    const int32_t bars = walk.BarCount();
    if (bars != 37 && bars != 52 && bars != 67) return std::nullopt;
    const auto read = ReadFourStateBars(walk, walk.Starts);
    if (!read) return std::nullopt;
    const int32_t mode = walk.Context->CustomerFieldMode;
    bool reversed = false;
    auto text = AustraliaPostDecoder::DecodeBars(read->Letters, false, mode);
    if (!text || text->empty()) return std::nullopt;
    if (!AustraliaPostDecoder::HasDigitPrefix(*text)) {
        text = AustraliaPostDecoder::DecodeBars(read->Letters, true, mode);
        reversed = true;
        if (!text || text->empty() || !AustraliaPostDecoder::HasDigitPrefix(*text)) return std::nullopt;
    }
    // Read in reverse, the symbol runs against the walk.
    return Finish(walk, *read, DecodedResult::FromChars(*text, T(R::AustraliaPost)), reversed);
}

std::optional<PostalReading> DecodeRm4scc(const Walk& walk) {
    // Measured at the middle of each run in the first direction, at the
    // first pixel of each run in the others.
    std::vector<Point> points = walk.Starts;
    if (walk.Direction == Orientation::East && points.size() >= 2) {
        for (size_t k = 0; k < points.size(); ++k) {
            const Point a = k + 1 < points.size() ? walk.Starts[k] : walk.Starts[k - 1];
            const Point b = k + 1 < points.size() ? walk.Starts[k + 1] : walk.Starts[k];
            points[k] = {static_cast<int32_t>((int64_t{a.X} + b.X) / 2), walk.Starts[k].Y};
        }
    }
    const auto read = ReadFourStateBars(walk, points);
    if (!read) return std::nullopt;
    std::u16string letters = read->Letters;
    bool upsideDown = false;
    if (!Rm4sccFramed(letters)) {
        letters = TurnedLetters(letters, true);
        upsideDown = true;
        if (!Rm4sccFramed(letters)) return std::nullopt;
    }
    std::u16string text = Rm4sccText(letters);
    if (IsBlankText(text)) return std::nullopt;
    std::optional<std::u16string> check;
    if (walk.CheckMode != 2) {
        if (text.size() < 2) return std::nullopt;
        check = text.substr(text.size() - 1);
        text.pop_back();
        if (CheckDigitFactory::CheckTextFor(SymbologyType::RM4SCC, text) != check) return std::nullopt;
    }
    auto result = DecodedResult::FromText(text, T(R::RM4SCC));
    result->CheckText = check;
    return Finish(walk, *read, std::move(result), upsideDown);
}

}  // namespace zelkar::recognition::postal
