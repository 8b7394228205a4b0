/*
 * Reduces the readings gathered in one ResultLog to the results worth reporting. RunAll sends the
 * list through a fixed chain of passes that share it: some join or rewrite results in place,
 * others mark or filter out the weaker of competing readings. The passes judge by read type, text,
 * quality, vote count, group number and corner points. An edit made by one pass, such as new
 * corners or a dropped vote, is therefore what the later ones see.
 */
#include "recognition/linear/linear_merge_passes.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "symbology/bar_code_read_type.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

using R = BarCodeReadType;
constexpr uint64_t F(R t) { return static_cast<uint64_t>(ToBits(t)); }

// The predicate receives a result it may change, which RectifyAndFilterCode128 relies on.
// std::remove_if calls it once per element and keeps the order of those that stay.
template <class Pred>
void RemoveIf(ResultLog& list, Pred pred) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& r) { return pred(*r); }), list.end());
}

}  // namespace

// marked is matched to the list by index, so the list must not change between marking and this
// call.
void LinearMergePasses::RemoveMarked(ResultLog& list, const std::vector<bool>& marked) {
    ResultLog kept;
    for (size_t i = 0; i < list.size(); ++i)
        if (!marked[i]) kept.push_back(list[i]);
    list = std::move(kept);
}

// A result without a vote, or whose vote throws ScanFailedException, counts 0. Passes that rewrite
// a text also reset the vote, so such a result loses to a voted one of its type and group in
// SelectByVotes.
int32_t LinearMergePasses::VoteCount(DecodedResult& r) {
    if (!r.Vote) return 0;
    try {
        r.Vote->GetWinner();
        return std::max(r.Vote->BestCount(), 0);
    } catch (const ScanFailedException&) {
        return 0;
    }
}

// The order matters. MergeStackedRows must join Code 16K rows before SelectPerGroup, which would
// otherwise choose among the rows of one symbol by votes. RectifyAndFilterCode128 rebuilds the
// corners before DropHalfLengthTwins compares bounding boxes for equality. The passes that need
// the row log are skipped when it is null.
void LinearMergePasses::RunAll(ResultLog& list, const StackedRowDecoder& stacked, const RowLog* rows) {
    if (rows) {
        DropPartialReadings(list, *rows);
        DropContradictedReadings(list, *rows);
        DropContradictedCodabarReadings(list, *rows);
    }
    MergeStackedRows(list, stacked);
    RectifyAndFilterCode128(list);
    DropHalfLengthTwins(list);
    DropInnerTwoOfFiveReadings(list);
    DropInnerCode39Readings(list);
    SelectPerGroup(list);
    ResolvePatchPair(list);
    DropOverlappingFlat(list);
    DropOutvotedReadings(list);
    RemoveDuplicates(list);
    DropMisreadLeftHalves(list);
}

void LinearMergePasses::MergeStackedRows(ResultLog& list, const StackedRowDecoder& stacked) {
    const uint64_t code16k = F(R::Code16K);
    std::map<int32_t, ResultLog> groups;
    // Only Code 16K rows form a symbol: a reading of another type in the
    // region neither completes nor breaks it.
    for (const auto& r : list)
        if (r->ReadType == code16k) groups[r->GroupNumber].push_back(r);
    std::set<const DecodedResult*> drop;
    ResultLog merged;
    for (auto& [number, rows] : groups) {
        std::set<int32_t> numbers;
        for (const auto& r : rows) numbers.insert(r->RowNumber);

        const int32_t lo = *numbers.begin(), hi = *numbers.rbegin();
        // The set holds distinct row numbers, so rows read twice do no harm, and a gap shows as a
        // count too small: rows 1, 2 and 4 span 4 but number 3. Row 1 must be present.
        const bool complete = lo == 1 && static_cast<int64_t>(hi) - lo + 1 == static_cast<int64_t>(numbers.size());
        if (!complete) {
            for (const auto& r : rows)
                if (r->ReadType == code16k) drop.insert(r.get());
            continue;
        }
        if (!stacked) continue;
        const auto decoded = stacked(rows);
        if (!decoded || decoded->first.empty() || decoded->second.empty()) continue;
        // The group's first row is turned into the symbol's result, keeping its own place, quality
        // and group number. This must follow the call to stacked, which needs the row as it was
        // read.
        DecodedResult& first = *rows.front();
        first.Vote.reset();
        first.Text = decoded->first;
        first.CheckText = decoded->second;
        // Two regions found over one symbol give one result.
        const bool again = std::any_of(merged.begin(), merged.end(), [&](const auto& m) {
            return m->Text == first.Text && (SamePlace(*m, first) || NearEachOther(*m, first));
        });
        if (!again) merged.push_back(rows.front());
    }
    // Single rows are never reported: Code 16K entries leave the list, and only the joined symbols
    // are put back at its end.
    RemoveIf(list, [&](const DecodedResult& r) { return r.ReadType == code16k || drop.count(&r) > 0; });
    for (auto& r : merged) list.push_back(std::move(r));
}

bool LinearMergePasses::IsCode128Noise(char16_t c) {
    // Control characters other than tab, line feed, carriage return and the
    // separators of structured data (EOT, GS, RS), and the C1 controls.
    if (c == 0x09 || c == 0x0A || c == 0x0D || c == 0x04 || c == 0x1D || c == 0x1E) return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Replaces the corners by an upright rectangle from Origin, clockwise from the top left when y
// runs down. Origin (10,20), a width of 100 and Height 30 give (10,20), (110,20), (110,50),
// (10,50). Without a positive Height or two points the corners stay as they are.
void LinearMergePasses::SetRectangle(DecodedResult& r) {
    std::vector<Point>& c = r.GetPoints();
    if (!(r.Height > 0) || c.size() < 2) return;
    const int64_t w = std::llabs(int64_t{c[0].X} - c[1].X);
    const Point o = r.Origin;
    double across = static_cast<double>(w), down = static_cast<double>(r.Height);
    // A result read down or up a column (its angle near 90 or 270): its
    // length runs down, the candidate's extent across the line to the right.
    const float a = std::fmod(std::fabs(r.Angle), 180.0f);
    if (c.size() >= 4 && a > 45 && a < 135) {
        across = static_cast<double>(r.Height);
        down = static_cast<double>(std::llabs(int64_t{c[0].Y} - c[3].Y));
    }
    // Clamped to the 32-bit range, since origin plus extent may pass it.
    const int32_t right = SaturatingCast<int32_t>(static_cast<double>(o.X) + across);
    const int32_t bottom = SaturatingCast<int32_t>(static_cast<double>(o.Y) + down);
    c = {o, {right, o.Y}, {right, bottom}, {o.X, bottom}};
}

void LinearMergePasses::RectifyAndFilterCode128(ResultLog& list) {
    // The rectangle is set for results of every type before the Code 128 test can return, because
    // later passes compare places.
    RemoveIf(list, [](DecodedResult& r) {
        SetRectangle(r);
        if (r.ReadType != F(R::Code128) || !(r.Quality < 85)) return false;
        const std::u16string text = r.GetText();
        std::u16string clean;
        for (char16_t c : text)
            if (!IsCode128Noise(c)) clean.push_back(c);
        if (clean.size() == text.size()) return false;
        // Below quality 85, one or two noise characters are cut out and the reading stays, while
        // three or more condemn it.
        if (text.size() - clean.size() > 2) return true;
        r.Text = std::move(clean);
        r.Vote.reset();
        return false;
    });
}

// Compares readings of one type and group with equal bounding boxes. Marks are only collected
// here, so a reading already marked still takes part in later comparisons.
void LinearMergePasses::DropHalfLengthTwins(ResultLog& list) {
    std::vector<bool> marked(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = 0; j < list.size(); ++j) {
            if (i == j) continue;
            DecodedResult& a = *list[i];
            DecodedResult& b = *list[j];
            if (a.GroupNumber != b.GroupNumber || a.ReadType != b.ReadType) continue;
            if (a.GetBoundingBox() != b.GetBoundingBox()) continue;
            const size_t li = a.GetText().size(), lj = b.GetText().size();
            const float qi = a.Quality, qj = b.Quality, dq = std::fabs(qi - qj);
            // Within 5 points of quality the longer text wins, unless the shorter is half its
            // length and of better quality. Lengths 7 and 14 with qualities 90 and 88 drop the
            // longer; with 88 and 90 they drop the shorter. Beyond 5 points only the half-length
            // rule applies, and a difference of exactly 5 marks neither.
            if (dq < 5) {
                if (li == lj / 2 && qi > qj) marked[j] = true;
                else if (lj == li / 2 && qj > qi) marked[i] = true;
                else if (li < lj) marked[i] = true;
                else if (lj < li) marked[j] = true;
            } else if (dq > 5) {
                if (li == lj / 2 && qi > qj) marked[j] = true;
                if (lj == li / 2 && qj > qi) marked[i] = true;
            }
        }
    }
    RemoveMarked(list, marked);
    // Fourteen digits with the check digit, which a validated reading keeps apart.
    RemoveIf(list, [](DecodedResult& r) {
        return r.ReadType == F(R::ITF14) && r.GetText().size() + (r.CheckText ? r.CheckText->size() : 0) != 14;
    });
}

ResultLog LinearMergePasses::SelectByVotes(const ResultLog& list, uint64_t readType) {
    ResultLog of;
    for (const auto& r : list)
        if (r->ReadType == readType) of.push_back(r);
    if (of.empty()) return {};
    // A lone reading needs no votes, only a quality of 65.
    if (of.size() == 1 && of[0]->Quality >= 65) return of;
    int32_t best = 0;
    for (const auto& r : of) best = std::max(best, VoteCount(*r));
    ResultLog kept;
    for (const auto& r : of)
        if (VoteCount(*r) == best) kept.push_back(r);
    // Readings tied on the best vote count are returned together, judged by the quality of the
    // first.
    if (!kept.empty() && kept[0]->Quality >= 65) return kept;
    float top = kept.empty() ? 0 : kept[0]->Quality;
    for (const auto& r : kept) top = std::max(top, r->Quality);
    ResultLog close;
    for (const auto& r : kept)
        if (std::fabs(r->Quality - top) <= 0.01f && r->Quality >= 65) close.push_back(r);
    // One reading must stand out. Tied qualities of 60 and 80 give the 80; 60 and 70 give nothing,
    // as 70 is below 75.
    if (close.size() == 1 && close[0]->Quality >= 75) return close;
    return {};
}

void LinearMergePasses::SelectPerGroup(ResultLog& list) {
    RemoveIf(list, [](DecodedResult& r) { return r.Quality < 65; });
    const uint64_t patch = F(R::PatchCode);
    RemoveIf(list, [&](DecodedResult& r) {
        if (r.ReadType != patch || r.GroupNumber <= 0) return false;
        return std::any_of(list.begin(), list.end(), [&](const auto& o) {
            return o.get() != &r && o->ReadType != patch && o->GroupNumber == r.GroupNumber;
        });
    });
    ResultLog ungrouped;
    std::map<int32_t, ResultLog> groups;
    for (const auto& r : list) {
        // Group numbers of 0 or less mean no group, so these readings skip the voting.
        if (r->GroupNumber <= 0) ungrouped.push_back(r);
        else groups[r->GroupNumber].push_back(r);
    }
    ResultLog kept;
    for (const auto& [number, members] : groups) {
        // The read types of the group, in flag order.
        std::set<uint64_t> types;
        for (const auto& r : members) types.insert(r->ReadType);
        ResultLog choice;
        for (uint64_t type : types)
            for (auto& r : SelectByVotes(members, type)) choice.push_back(r);
        if (choice.size() <= 1) {
            for (auto& r : choice) kept.push_back(r);
            continue;
        }
        // When several readings survive their type's vote, those within one point of the best
        // quality stay: of 90, 89.5 and 85 the last goes.
        float top = choice[0]->Quality;
        for (const auto& r : choice) top = std::max(top, r->Quality);
        for (const auto& r : choice)
            if (r->Quality >= top - 1) kept.push_back(r);
    }
    // A reading without a group is dropped when a group already gave the same type and text. Such
    // readings are not compared with each other.
    RemoveIf(ungrouped, [&](DecodedResult& r) {
        const std::u16string text = r.GetText();
        return std::any_of(kept.begin(), kept.end(),
                           [&](const auto& k) { return k->ReadType == r.ReadType && k->GetText() == text; });
    });
    list = std::move(kept);
    for (auto& r : ungrouped) list.push_back(std::move(r));
}

// The boxes must share more than half the area of the smaller, so a small box inside a large one
// counts as the same place. Two boxes of 100 by 20 set 40 apart share 1200 of 2000, which passes.
// Results with different numbers of points never match.
bool LinearMergePasses::SamePlace(const DecodedResult& a, const DecodedResult& b) {
    if (a.Points().size() != b.Points().size() || a.Points().empty()) return false;
    const Rectangle ra = a.GetBoundingBox(), rb = b.GetBoundingBox();
    const int64_t x0 = std::max<int64_t>(ra.X, rb.X), y0 = std::max<int64_t>(ra.Y, rb.Y);
    const int64_t x1 = std::min<int64_t>(int64_t{ra.X} + ra.Width, int64_t{rb.X} + rb.Width);
    const int64_t y1 = std::min<int64_t>(int64_t{ra.Y} + ra.Height, int64_t{rb.Y} + rb.Height);
    if (x1 <= x0 || y1 <= y0) return false;
    const double shared = static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
    const double smaller =
        std::min(static_cast<double>(ra.Width) * ra.Height, static_cast<double>(rb.Width) * rb.Height);
    return shared * 2 > smaller;
}

bool LinearMergePasses::SameBars(const DecodedResult& a, const DecodedResult& b) {
    const auto& pa = a.Points();
    const auto& pb = b.Points();
    if (pa.size() < 2 || pb.size() < 2) return false;
    auto direction = [](const std::vector<Point>& p, double& ux, double& uy) {
        const double dx = static_cast<double>(p[1].X) - p[0].X, dy = static_cast<double>(p[1].Y) - p[0].Y;
        const double n = std::hypot(dx, dy);
        if (!(n > 0)) return 0.0;
        ux = dx / n;
        uy = dy / n;
        return n;
    };
    double ux = 0, uy = 0, vx = 0, vy = 0;
    if (direction(pa, ux, uy) == 0 || direction(pb, vx, vy) == 0) return false;
    // The cross product of unit vectors is the sine of the angle between them, so lines up to 5
    // degrees apart pass, whichever way each was read.
    if (std::fabs(ux * vy - uy * vx) > std::sin(5 * std::acos(-1.0) / 180)) return false;
    // Extents along a's line, and the centres' offsets across it.
    auto extent = [&](const std::vector<Point>& p, double& lo, double& hi, double& across) {
        lo = hi = static_cast<double>(p[0].X) * ux + static_cast<double>(p[0].Y) * uy;
        double sum = 0;
        for (const Point& q : p) {
            const double t = static_cast<double>(q.X) * ux + static_cast<double>(q.Y) * uy;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
            sum += -static_cast<double>(q.X) * uy + static_cast<double>(q.Y) * ux;
        }
        across = sum / static_cast<double>(p.size());
    };
    double loA = 0, hiA = 0, acrossA = 0, loB = 0, hiB = 0, acrossB = 0;
    extent(pa, loA, hiA, acrossA);
    extent(pb, loB, hiB, acrossB);
    const double shorter = std::min(hiA - loA, hiB - loB);
    if (!(shorter > 0)) return false;
    const double shared = std::min(hiA, hiB) - std::max(loA, loB);
    // Both tests scale with the shorter length. Extents 0 to 100 and 30 to 130 share 70, more than
    // half of 100; the centres may then lie less than 50 apart across the line.
    return shared * 2 > shorter && std::fabs(acrossA - acrossB) * 2 < shorter;
}

void LinearMergePasses::ResolvePatchPair(ResultLog& list) {
    const uint64_t patch = F(R::PatchCode);
    ResultLog patches;
    for (const auto& r : list)
        if (r->ReadType == patch) patches.push_back(r);
    if (patches.size() != 2) return;
    auto right = [](const DecodedResult& r) {
        const Rectangle b = r.GetBoundingBox();
        return int64_t{b.X} + b.Width;
    };
    // Sorted by right edge in the local list only; the order of the caller's list is untouched.
    if (right(*patches[1]) < right(*patches[0])) std::swap(patches[0], patches[1]);
    DecodedResult& first = *patches[0];
    DecodedResult& second = *patches[1];
    const bool same = SamePlace(first, second);
    const std::u16string t1 = first.GetText(), t2 = second.GetText();
    // Each name pair is also listed reversed, so the two texts match in either order.
    const std::pair<std::u16string_view, std::u16string_view> pairs[4] = {
        PatchCodeNames::kPairs[0], PatchCodeNames::kPairs[1],
        {PatchCodeNames::kPairs[0].second, PatchCodeNames::kPairs[0].first},
        {PatchCodeNames::kPairs[1].second, PatchCodeNames::kPairs[1].first}};
    for (const auto& [p, q] : pairs) {
        std::u16string remove;
        if (same) {
            if (t1 != q || t2 != p) continue;
            const float a = first.Angle;
            // For two readings of one place the angle decides: near 0 or 90 the one with the
            // nearer right edge goes, otherwise the other.
            remove = (a >= 85 && a <= 95) || (a >= -5 && a <= 5) ? t1 : t2;
        } else {
            if (t1 != p || t2 != q) continue;
            // For readings of separate places the one reaching further right goes.
            remove = std::u16string(q);
        }
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const auto& r) { return r->ReadType == patch && r->GetText() == remove; });
        if (it != list.end()) list.erase(it);
        return;
    }
}

void LinearMergePasses::DropOverlappingFlat(ResultLog& list) {
    // Corners 0 and 3 are the ends of the left side as SetRectangle orders them, so flat means a
    // height of at most 5.
    auto flat = [](const DecodedResult& r) {
        const auto& c = r.Points();
        return c.size() >= 4 && std::llabs(int64_t{c[0].Y} - c[3].Y) <= 5;
    };
    std::vector<bool> marked(list.size(), false);
    for (size_t j = 0; j < list.size(); ++j) {
        for (size_t k = 0; k < list.size(); ++k) {
            if (j == k) continue;
            DecodedResult& a = *list[j];
            DecodedResult& b = *list[k];
            if (!flat(a) || !flat(b) || a.ReadType != b.ReadType) continue;
            SetRectangle(a);
            SetRectangle(b);
            if (!PolygonOps::AnyCornerInside(a, b)) continue;
            const double o = PolygonOps::OverlapMeasure(a, b);
            const double areaA = PolygonOps::Area(a.Points()), areaB = PolygonOps::Area(b.Points());
            // An overlap above 60 percent of either area is enough: with areas 100 and 500 an
            // overlap of 70 qualifies through the smaller one.
            if (0.6 * areaA < o || o > 0.6 * areaB) {
                if (a.Quality > b.Quality) marked[k] = true;
                else marked[j] = true;
            }
        }
    }
    RemoveMarked(list, marked);
}

}  // namespace zelkar::recognition
