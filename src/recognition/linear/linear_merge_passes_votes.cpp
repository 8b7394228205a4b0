// The merge pass that weighs an EAN/UPC reading against what the other
// rows at its place read of its halves (the row log of the set), their
// checks passed or not.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "recognition/linear/ean_upc_readers.hpp"
#include "recognition/linear/ean_upc_profile_check.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/result_collector.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

using R = BarCodeReadType;
constexpr uint64_t F(R t) { return static_cast<uint64_t>(ToBits(t)); }

// A fit this much above a reading's is clearly better (100 is exact).
constexpr float kBetterFit = 5;

// What the rows at a reading's place read of its halves.
struct HalfVotes {
    int32_t Support = 0;    // rows that read the reading's half
    int32_t Differ = 0;     // rows that read its other half, as well, never with this one
    int32_t BestOther = 0;  // rows that read one other value of the half, never this one
    bool Better = false;    // another value read as often, fitting clearly better
};

// The pattern values of a reading, and the definitions whose row decodes
// weigh them: the EAN-13 layout (EAN-13, UPC-A and the book and music
// numbers; UPC-A's own decodes, whose left half knows one number set only,
// where no EAN-13 one was made) or EAN-8.
struct Layout {
    std::u16string Values;
    std::vector<uint64_t> Evidence;
    uint64_t Fallback = 0;
};

std::optional<Layout> LayoutOf(DecodedResult& r) {
    const std::u16string text = r.GetText();
    if (!r.CheckText || r.CheckText->size() != 1) return std::nullopt;
    const std::vector<uint64_t> ean13 = {F(R::EAN13), F(R::ISBN), F(R::ISMN), F(R::ISSN)};
    if (r.ReadType == F(R::EAN13) || r.ReadType == F(R::ISBN) || r.ReadType == F(R::ISMN) || r.ReadType == F(R::UPCA)) {
        const std::u16string digits = (r.ReadType == F(R::UPCA) ? u"0" : u"") + text + *r.CheckText;
        const auto values = Ean13Reader::Values(digits);
        if (!values) return std::nullopt;
        return Layout{*values, ean13, F(R::UPCA)};
    }
    if (r.ReadType == F(R::EAN8) && text.size() == 7) {
        std::u16string values;
        const std::u16string digits = text + *r.CheckText;
        for (size_t i = 0; i < 8; ++i) {
            if (digits[i] < u'0' || digits[i] > u'9') return std::nullopt;
            values.push_back(static_cast<char16_t>((i < 4 ? 0 : 10) + (digits[i] - u'0')));
        }
        return Layout{values, {F(R::EAN8)}, 0};
    }
    return std::nullopt;
}

// A reading whose full values this many rows or fewer decode is weighed
// against the gray profile of its rows as well: a digit whose own pattern
// misfits there kProfileMisfit times more than another value's, which
// another row at the place decodes there, or kProfileSure times more,
// contradicts it (a threshold's misreading of blurred bars that passed the
// check digit by chance).
constexpr size_t kProfileRows = 2;
constexpr float kProfileMisfit = 2.5f;
constexpr float kProfileSure = 8.0f;
const std::vector<float> kProfileOffsets = {-1.5f, 0.0f, 1.5f};

// decodes: the rows at the reading's place with the values each decoded
// there (of the reading's layout).
bool ProfileContradicts(const RowLog& log, const std::vector<const RowLog::Reading*>& readings,
                        std::u16string_view values, const std::vector<std::pair<size_t, std::u16string>>& decodes) {
    if (!log.Picture()) return false;
    std::set<size_t> support, own;
    for (const auto& [row, v] : decodes)
        if (v == values) support.insert(row);
    if (support.size() > kProfileRows) return false;
    for (const RowLog::Reading* r : readings) own.insert(r->Row);
    // Whether a row other than the reading's decodes the value at the place.
    auto corroborated = [&](size_t place, char16_t value) {
        return std::any_of(decodes.begin(), decodes.end(), [&](const auto& d) {
            return !own.count(d.first) && d.second.size() == values.size() && d.second[place] == value;
        });
    };
    int32_t weighed = 0, misfit = 0;
    for (const RowLog::Reading* r : readings) {
        const RowLog::Row& row = log.Rows()[r->Row];
        if (r->First < 0 || static_cast<size_t>(r->Last) + 1 >= row.Edges.size()) continue;
        const auto digits = EanUpcProfileCheck::Weigh(*log.Picture(), row.Edges[static_cast<size_t>(r->First)],
                                                      row.Edges[static_cast<size_t>(r->Last) + 1], values,
                                                      kProfileOffsets);
        if (!digits || digits->size() != values.size()) continue;
        ++weighed;
        bool contradicted = false;
        for (size_t i = 0; i < digits->size() && !contradicted; ++i) {
            const auto& d = (*digits)[i];
            if (d.Ratio >= kProfileSure || (d.Ratio >= kProfileMisfit && corroborated(i, d.Best))) contradicted = true;
        }
        // One reading its profile does not contradict settles it.
        if (!contradicted) return false;
        ++misfit;
    }
    return weighed > 0 && misfit == weighed;
}

}  // namespace

bool LinearMergePasses::Contradicted(DecodedResult& result, const RowLog& log,
                                     const std::vector<const RowLog::Reading*>& readings) {
    if (readings.empty()) return false;
    if (result.ReadType == F(R::UPCE)) {
        const std::vector<bool> atPlace = RowsAtPlace(log, readings, true);
        // Six digits between the guards: rows at the place that read more
        // or fewer there see no UPC-E symbol.
        std::map<size_t, bool> six;
        std::vector<std::pair<size_t, std::u16string>> decodes;
        for (const RowLog::Decode& d : log.Decodes()) {
            if (d.Definition != F(R::UPCE) || !atPlace[d.Row]) continue;
            six[d.Row] = six[d.Row] || d.Values.size() == 6;
            if (d.Values.size() == 6) decodes.emplace_back(d.Row, d.Values);
        }
        const auto sixRows = std::count_if(six.begin(), six.end(), [](const auto& r) { return r.second; });
        const auto otherRows = static_cast<std::ptrdiff_t>(six.size()) - sixRows;
        if (otherRows >= kContradicting && otherRows > sixRows) return true;
        const auto values =
            result.CheckText ? UpceReader::Values(result.GetText() + *result.CheckText) : std::nullopt;
        return values && ProfileContradicts(log, readings, *values, decodes);
    }
    const auto layout = LayoutOf(result);
    if (!layout) return false;
    const std::vector<bool> atPlace = RowsAtPlace(log, readings, false);
    const size_t half = layout->Values.size() / 2;
    // Each row's decodes of the layout: (left half, right half) with the best
    // fit each was read at, and whether its number sets form a symbol (an
    // EAN-13 left half of a leading digit).
    struct Read {
        float Fit = 0;
        bool Valid = false;
    };
    std::map<size_t, std::map<std::pair<std::u16string, std::u16string>, Read>> pairs;
    auto collect = [&](const std::vector<uint64_t>& definitions) {
        for (const RowLog::Decode& d : log.Decodes()) {
            if (d.Values.size() != layout->Values.size()) continue;
            if (std::find(definitions.begin(), definitions.end(), d.Definition) == definitions.end()) continue;
            if (!atPlace[d.Row]) continue;
            Read& read = pairs[d.Row][{d.Values.substr(0, half), d.Values.substr(half)}];
            read.Fit = std::max(read.Fit, d.Fit);
            read.Valid = d.Values.size() != 12 || Ean13Reader::LeadingDigit(Ean13Reader::Parity(d.Values)).has_value();
        }
    };
    collect(layout->Evidence);
    if (pairs.empty() && layout->Fallback) collect({layout->Fallback});
    const std::u16string left = layout->Values.substr(0, half), right = layout->Values.substr(half);
    // A UPC-A guess agrees among the candidates of its own definition, whose
    // left half knows one number set: the EAN-13 readings of its rows (their
    // sets forming a symbol) must read it alone.
    if (result.ReadType == layout->Fallback) {
        const bool stands = std::any_of(readings.begin(), readings.end(), [&](const RowLog::Reading* r) {
            if (!r->Guessed) return true;
            const auto it = pairs.find(r->Row);
            if (it == pairs.end()) return true;
            return std::all_of(it->second.begin(), it->second.end(), [&](const auto& read) {
                return !read.second.Valid || read.first.first + read.first.second == layout->Values;
            });
        });
        if (!stands) return true;
    }
    for (const bool leftHalf : {true, false}) {
        const std::u16string& mine = leftHalf ? left : right;
        const std::u16string& other = leftHalf ? right : left;
        HalfVotes votes;
        struct Other {
            int32_t Rows = 0;
            float Fit = 0;
        };
        std::map<std::u16string, Other> others;
        for (const auto& [row, reads] : pairs) {
            bool readsMine = false;
            float otherFit = -1;  // the best fit of a decode of the other half
            std::map<std::u16string, float> values;
            for (const auto& [halves, read] : reads) {
                const std::u16string& h = leftHalf ? halves.first : halves.second;
                const std::u16string& o = leftHalf ? halves.second : halves.first;
                readsMine = readsMine || h == mine;
                if (!read.Valid) continue;
                if (o == other) otherFit = std::max(otherFit, read.Fit);
                if (h != mine) values[h] = std::max(values[h], read.Fit);
            }
            if (readsMine) {
                ++votes.Support;
                continue;
            }
            // A row that read the other half as the reading did, as well as
            // the reading fits, and this half otherwise (its check failing).
            if (otherFit >= result.Quality) ++votes.Differ;
            for (const auto& [v, fit] : values) {
                Other& o = others[v];
                ++o.Rows;
                o.Fit = std::max(o.Fit, fit);
            }
        }
        // The most-read other value; one read as often that fits clearly
        // better.
        for (const auto& [v, o] : others) {
            votes.BestOther = std::max(votes.BestOther, o.Rows);
            if (o.Rows >= votes.Support && o.Fit >= result.Quality + kBetterFit) votes.Better = true;
        }
        if (votes.Differ >= kContradicting && votes.Differ > 2 * votes.Support) return true;
        if (votes.BestOther >= kContradicting && votes.BestOther >= kOutvoting * votes.Support) return true;
        if (votes.Better) return true;
    }
    std::vector<std::pair<size_t, std::u16string>> decodes;
    for (const auto& [row, reads] : pairs)
        for (const auto& [halves, read] : reads) decodes.emplace_back(row, halves.first + halves.second);
    return ProfileContradicts(log, readings, layout->Values, decodes);
}

void LinearMergePasses::DropContradictedReadings(ResultLog& list, const RowLog& log) {
    const auto readings = log.ReadingsByEntry();
    std::vector<bool> drop(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
        const auto it = readings.find(list[i].get());
        if (it != readings.end()) drop[i] = Contradicted(*list[i], log, it->second);
    }
    RemoveMarked(list, drop);
}

}  // namespace zelkar::recognition
