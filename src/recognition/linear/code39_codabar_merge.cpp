// The merge passes of the Code 39 family and Codabar: a reading whose text
// lies inside a longer reading of the family at its place is part of that
// symbol, and a Codabar reading (it has no check) that the other rows at its
// place read otherwise is not trusted.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "recognition/linear/linear_merge_passes.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

using R = BarCodeReadType;
constexpr uint64_t F(R t) { return static_cast<uint64_t>(ToBits(t)); }

bool Code39Family(uint64_t t) { return t == F(R::Code39Standard) || t == F(R::Code39Extended); }

}  // namespace

void LinearMergePasses::DropInnerCode39Readings(ResultLog& list) {
    std::vector<bool> marked(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
        if (!Code39Family(list[i]->ReadType)) continue;
        const std::u16string inner = list[i]->GetText();
        for (size_t j = 0; j < list.size() && !marked[i]; ++j) {
            if (i == j || !Code39Family(list[j]->ReadType)) continue;
            const std::u16string outer = list[j]->GetText();
            if (outer.size() <= inner.size() || outer.find(inner) == std::u16string::npos) continue;
            if (SameBars(*list[i], *list[j]) || NearEachOther(*list[i], *list[j])) marked[i] = true;
        }
    }
    RemoveMarked(list, marked);
}

void LinearMergePasses::DropContradictedCodabarReadings(ResultLog& list, const RowLog& log) {
    const uint64_t codabar = F(R::Codabar);
    const auto readings = log.ReadingsByEntry();
    // What each row read as Codabar: its decodes and the readings reported
    // from it (a row read once more balanced leaves no decode).
    std::map<size_t, std::set<std::u16string>> texts;
    for (const RowLog::Decode& d : log.Decodes())
        if (d.Definition == codabar && !d.Values.empty()) texts[d.Row].insert(d.Values);
    for (const auto& r : list) {
        if (r->ReadType != codabar) continue;
        const auto it = readings.find(r.get());
        if (it == readings.end()) continue;
        for (const RowLog::Reading* reading : it->second) texts[reading->Row].insert(r->GetText());
    }
    std::vector<bool> marked(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->ReadType != codabar) continue;
        const auto it = readings.find(list[i].get());
        if (it == readings.end()) continue;
        const std::vector<bool> atPlace = RowsAtPlace(log, it->second, true);
        const std::u16string mine = list[i]->GetText();
        // Rows that read this text, and rows that read as many characters
        // otherwise and not this text.
        int32_t agree = 0, disagree = 0;
        for (const auto& [row, read] : texts) {
            if (row >= atPlace.size() || !atPlace[row]) continue;
            if (read.count(mine)) {
                ++agree;
                continue;
            }
            for (const std::u16string& t : read)
                if (t.size() == mine.size()) {
                    ++disagree;
                    break;
                }
        }
        marked[i] = disagree > 0 && disagree >= agree;
    }
    RemoveMarked(list, marked);
}

}  // namespace zelkar::recognition
