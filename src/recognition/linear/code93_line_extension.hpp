#pragma once
// Code 93 symbols whose located lines each cover only a part: a line holding
// a start and characters but no stop (or a stop with characters but no
// start, or both ends with a broken middle) is sampled again from the
// picture along its direction on three rows, beyond its open end by up to
// four times the part's length, and read by the Code 93 readers with every
// check. It runs after the second pass of the read stage, while no Code 93
// symbol has been read, on a few lines of a scan only.

#include <cstdint>
#include <optional>
#include <span>

namespace zelkar::recognition {

class ReaderHost;
class ScanSourceSet;

struct Code93LinePart {
    // The run indices of the part: from the start's first element (or the
    // first character's) to the stop's last one (or the last character's).
    int64_t First = 0, Last = 0;
    bool OpenBefore = false;  // no start with its quiet zone before the characters
    bool OpenAfter = false;   // no stop with its quiet zone after them
    int32_t Characters = 0;   // characters read beside the start and the stop
    double Module = 0;        // run units a module
};

struct Code93LineExtension {
    // Characters a part must hold beside its start or stop; their module
    // must lie within kModuleSpread of the start's or the stop's.
    static constexpr int32_t kLeastCharacters = 2;
    static constexpr double kModuleSpread = 1.3;
    // Lines extended in one scan, and in one family of lines.
    static constexpr int32_t kMostLines = 12;
    static constexpr int32_t kMostPerFamily = 3;
    // How far the sampled rows reach beyond the open end, in part lengths.
    static constexpr double kReach = 4;

    // The part of a Code 93 symbol the runs hold with an open end: the
    // longest chain of characters after a start that no stop ends, or
    // before a stop that no start begins; when both chains lie apart on one
    // line, the stretch from the start to the stop (the gap between them
    // unread, neither end open). None for a whole symbol or no such chain.
    static std::optional<Code93LinePart> FindPart(std::span<const int32_t> runs);

    // Extends the located lines of the set that hold such a part, while the
    // scan has no Code 93 reading; the number of lines extended.
    static int32_t Run(ScanSourceSet& set, ReaderHost& host);
};

}  // namespace zelkar::recognition
