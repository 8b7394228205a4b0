#pragma once
// The merge passes of the linear read stage: they decide which of several
// readings of one symbol survive, in the order the stage runs them. Each
// pass changes the list in place; drop marks are applied after each walk.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/result_collector.hpp"

namespace zelkar::recognition {

struct LinearMergePasses {
    // Decodes the rows of one stacked symbol: (text, check text) or none.
    using StackedRowDecoder =
        std::function<std::optional<std::pair<std::u16string, std::u16string>>(const ResultLog& rows)>;

    // Every pass below, then RemoveDuplicates and DropMisreadLeftHalves;
    // given the set's row log, the region passes first.
    static void RunAll(ResultLog& list, const StackedRowDecoder& stacked, const RowLog* rows = nullptr);

    // Readings whose quiet zones hold bars on most rows of their region
    // that cross them (bars within kNear..kFar modules beyond an end) cover
    // only part of a symbol: an EAN-13's left half read as UPC-E, a 5-digit
    // add-on's first two digits, the end of a Code 128 whose other rows run
    // on. An entry goes when half the rows it was read on say so.
    static void DropPartialReadings(ResultLog& list, const RowLog& rows);
    // Whether the rows of the region (row indices of one family) hold bars
    // beside the reading.
    static bool HoldsBarsBeside(const RowLog& rows, const RowLog::Reading& reading, uint64_t readType,
                                const std::vector<size_t>& region);
    // The modules of a reading of the type over that many elements; 0 when
    // not known.
    static int32_t ModulesOf(uint64_t readType, int32_t elements);
    // EAN/UPC readings that the other rows at their place contradict (the
    // rows' decodes, check passed or not), half by half: rows that read the
    // reading's other half and this half otherwise, as well fitting, more
    // than twice those that read it (and kContradicting or more); another
    // value of this half on kOutvoting times its rows (and kContradicting or
    // more), or on as many fitting clearly better. A UPC-E reading where
    // more rows read another number of digits between its guards. A
    // reading that few rows decode whole, whose rows' gray profile fits
    // another value of a digit far better (EanUpcProfileCheck).
    static void DropContradictedReadings(ResultLog& list, const RowLog& rows);
    static bool Contradicted(DecodedResult& result, const RowLog& rows,
                             const std::vector<const RowLog::Reading*>& readings);
    // The rows at a reading's place, read its way: those of its families and
    // those whose box holds the middle of one of its spans, or (given
    // inItsBoxes) whose middle lies in the box of one of its rows.
    static std::vector<bool> RowsAtPlace(const RowLog& rows, const std::vector<const RowLog::Reading*>& readings,
                                         bool inItsBoxes);
    static constexpr int32_t kContradicting = 2;

    static void MergeStackedRows(ResultLog& list, const StackedRowDecoder& stacked);
    static void RectifyAndFilterCode128(ResultLog& list);
    static void DropHalfLengthTwins(ResultLog& list);
    // 2 of 5 readings whose digits (check digit included) lie inside a longer
    // 2 of 5 reading along the same bars or near it: a part of that symbol,
    // read where a line left its bars early.
    static void DropInnerTwoOfFiveReadings(ResultLog& list);
    // Code 39 readings whose text lies inside a longer Code 39 reading along
    // the same bars or near it (either of the two read types): a row that left
    // a tilted symbol early.
    static void DropInnerCode39Readings(ResultLog& list);
    // Codabar readings (no check) that rows at their place (the row log's
    // decodes and readings) read as otherwise as many characters on as many
    // rows as read them, or more.
    static void DropContradictedCodabarReadings(ResultLog& list, const RowLog& rows);
    static void SelectPerGroup(ResultLog& list);
    static ResultLog SelectByVotes(const ResultLog& list, uint64_t readType);
    static void ResolvePatchPair(ResultLog& list);
    static void DropOverlappingFlat(ResultLog& list);
    static void RemoveDuplicates(ResultLog& list);
    // EAN-13 and UPC-A readings of one symbol that agree in the right half
    // (its digits and check) and differ in the left: one of them misread the
    // left half, and the lower-quality one is dropped (both stay on a tie).
    // A UPC-A and the EAN-13 of the same number are one reading, not two.
    static void DropMisreadLeftHalves(ResultLog& list);
    // EAN/UPC readings of one type and different texts at one place (a
    // corner of one inside the other, or along the same bars): the one read
    // on kOutvoting times fewer lines or less is dropped.
    static void DropOutvotedReadings(ResultLog& list);
    static constexpr int32_t kOutvoting = 3;
    // The lines a reading was read on (its vote's best count), 0 without a vote.
    static int32_t VoteCount(DecodedResult& r);
    // Removes the results whose mark is set (marks in list order).
    static void RemoveMarked(ResultLog& list, const std::vector<bool>& marked);
    // Both results lie near each other: their centres closer than the longer
    // of their lines (first to second corner).
    static bool NearEachOther(const DecodedResult& a, const DecodedResult& b);

    // The rectangle at the origin as wide as the first two corners lie apart
    // and as high as the candidate; only results with a height above 0.
    static void SetRectangle(DecodedResult& result);
    // Characters not expected in a Code 128 reading.
    static bool IsCode128Noise(char16_t c);
    // Both results lie at one place: the same number of corners and bounding
    // boxes that share more than half of the smaller one.
    static bool SamePlace(const DecodedResult& a, const DecodedResult& b);
    // Both results lie along the same bars: their lines (first to second
    // corner) run within 5 degrees of each other, their extents along the
    // line share more than half of the shorter one, and they lie apart
    // across the line by less than half its length. Bars of EAN/UPC and most
    // linear symbols are longer than that, so a second label beside or above
    // the first is not matched; rows of one sheared symbol read at two
    // heights are. RemoveDuplicates applies it to EAN/UPC results only.
    static bool SameBars(const DecodedResult& a, const DecodedResult& b);
};

// The patch-code names whose symbols read backwards as each other.
struct PatchCodeNames {
    static constexpr std::u16string_view kNames[6] = {u"Patch 1", u"Patch 2", u"Patch 3",
                                                      u"Patch 6", u"Patch 4", u"Patch T"};
    // (n0, n5) and (n2, n4).
    static constexpr std::pair<std::u16string_view, std::u16string_view> kPairs[2] = {{kNames[0], kNames[5]},
                                                                                       {kNames[2], kNames[4]}};
};

}  // namespace zelkar::recognition
