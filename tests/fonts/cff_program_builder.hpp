/*
 * Puts together small CFF programs in memory for tests that need exact control of the bytes. A
 * test fills in the fields of a ProgramBuilder, or starts from the CID-keyed one that CidBuilder
 * returns, and calls Build. Build first writes zeros for the offsets, measures the blocks,
 * replaces the zeros with real positions and then joins the blocks. This works only while an
 * offset operand takes the same number of bytes whatever its value. Blocks given as raw bytes are
 * copied unchecked, so a test can make them invalid on purpose.
 */
#pragma once
// Hand-made CFF programs for the CFF reader and writer tests.

#include <cstdint>
#include <optional>
#include <vector>

#include "fonts/cff_dict.hpp"
#include "fonts/cff_index.hpp"
#include "fonts/cff_test_support.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts::testing {

using Items = std::vector<std::vector<uint8_t>>;

// Used both to measure an INDEX and to write it, so the two lengths agree. An empty list gives the
// empty INDEX that Build needs for the global subroutines.
inline std::vector<uint8_t> IndexBytes(const Items& items) {
    MemoryStream stream;
    BigEndianWriter writer(stream);
    CffIndex::FromItems(items).WriteTo(writer);
    return stream.ToArray();
}

// Lays out a CFF program: header, Name, Top DICT, String and Global Subr
// INDEXes, then the blocks in a fixed order with every offset filled in.
struct ProgramBuilder {
    bool cid = false;
    Items names{{'T'}};
    CffDict top;
    Items strings;
    Items charStrings{{0x0e}, {0x0e}, {0x0e}};
    // Raw table bytes, whose offset Build fills in. charsetId instead writes a predefined id as
    // the operand; if both are set, the offset replaces the id. The encoding pair works the same
    // way.
    std::optional<std::vector<uint8_t>> charset;
    std::optional<int32_t> charsetId;
    std::optional<std::vector<uint8_t>> encoding;
    std::optional<int32_t> encodingId;
    CffDict privateDict;
    std::optional<Items> localSubrs;
    bool withPrivate = true;
    // Format 0 with FD 0 for three glyphs. It is not derived from charStrings, so a test that
    // changes the glyph count of a CID font must change this as well.
    std::vector<uint8_t> fdSelect{0, 0, 0, 0};
    // The three lists for CID fonts share one index. There must be at least as many fontDicts as
    // privates, while fdSubrs may be shorter and is padded with empty entries.
    std::vector<CffDict> fontDicts;
    std::vector<CffDict> privates;
    std::vector<std::optional<Items>> fdSubrs;

    std::vector<uint8_t> Build() {
        // Works on copies, so the fields stay as the test set them and Build can be called again.
        CffDict t = top;
        if (cid && !t.Has(cff_op::kRos)) t.Set(cff_op::kRos, {CffOperand::Int(391), CffOperand::Int(392), CffOperand::Int(0)});
        t.Set(cff_op::kCharStrings, {CffOperand::Int(0)});
        if (charset) t.Set(cff_op::kCharset, {CffOperand::Int(0)});
        if (charsetId) t.Set(cff_op::kCharset, {CffOperand::Int(*charsetId)});
        if (encoding) t.Set(cff_op::kEncoding, {CffOperand::Int(0)});
        if (encodingId) t.Set(cff_op::kEncoding, {CffOperand::Int(*encodingId)});
        if (cid) {
            t.Set(cff_op::kFdSelect, {CffOperand::Int(0)});
            t.Set(cff_op::kFdArray, {CffOperand::Int(0)});
        } else if (withPrivate) {
            t.Set(cff_op::kPrivate, {CffOperand::Int(0), CffOperand::Int(0)});
        }
        std::vector<CffDict> fds = fontDicts;
        std::vector<CffDict> privs = cid ? privates : std::vector<CffDict>{privateDict};
        std::vector<std::optional<Items>> subrs = cid ? fdSubrs : std::vector<std::optional<Items>>{localSubrs};
        subrs.resize(privs.size());
        for (size_t i = 0; i < privs.size(); ++i) {
            // The operator has to be present before the DICT is measured, because the measured
            // size becomes the Subrs offset.
            if (subrs[i]) privs[i].Set(cff_op::kSubrs, {CffOperand::Int(0)});
        }
        for (auto& fd : fds) fd.Set(cff_op::kPrivate, {CffOperand::Int(0), CffOperand::Int(0)});

        const std::vector<uint8_t> header = {1, 0, 4, 1};
        const auto nameBytes = IndexBytes(names);
        const size_t topSize = IndexBytes({t.ToBytes()}).size();
        const auto stringBytes = IndexBytes(strings);
        const auto gsubrBytes = IndexBytes({});
        // Positions count from the start of the program. The order in which pos moves on from here
        // must be the order in which the blocks are appended below.
        int64_t pos = static_cast<int64_t>(header.size() + nameBytes.size() + topSize + stringBytes.size() + gsubrBytes.size());
        if (encoding) { t.SetOperand(cff_op::kEncoding, 0, CffOperand::Int(static_cast<int32_t>(pos))); pos += static_cast<int64_t>(encoding->size()); }
        if (charset) { t.SetOperand(cff_op::kCharset, 0, CffOperand::Int(static_cast<int32_t>(pos))); pos += static_cast<int64_t>(charset->size()); }
        if (cid) { t.SetOperand(cff_op::kFdSelect, 0, CffOperand::Int(static_cast<int32_t>(pos))); pos += static_cast<int64_t>(fdSelect.size()); }
        t.SetOperand(cff_op::kCharStrings, 0, CffOperand::Int(static_cast<int32_t>(pos)));
        const auto charStringBytes = IndexBytes(charStrings);
        pos += static_cast<int64_t>(charStringBytes.size());
        if (cid) {
            t.SetOperand(cff_op::kFdArray, 0, CffOperand::Int(static_cast<int32_t>(pos)));
            Items fdItems;
            for (auto& fd : fds) fdItems.push_back(fd.ToBytes());
            pos += static_cast<int64_t>(IndexBytes(fdItems).size());
        }
        std::vector<std::vector<uint8_t>> privBytes;
        for (size_t i = 0; i < privs.size(); ++i) {
            const int32_t size = static_cast<int32_t>(privs[i].ToBytes().size());
            // The Subrs offset counts from the start of its Private DICT, and the INDEX comes
            // right behind it, so the offset equals the DICT's size. An 8-byte DICT at 100 gets
            // Private operands 8 and 100 and Subrs operand 8, and its INDEX starts at 108.
            if (subrs[i]) privs[i].SetOperand(cff_op::kSubrs, 0, CffOperand::Int(size));
            CffOperandList op = {CffOperand::Int(size), CffOperand::Int(static_cast<int32_t>(pos))};
            if (cid) fds[i].Set(cff_op::kPrivate, op);
            else if (withPrivate) t.Set(cff_op::kPrivate, op);
            privBytes.push_back(privs[i].ToBytes());
            pos += size;
            if (subrs[i]) pos += static_cast<int64_t>(IndexBytes(*subrs[i]).size());
        }
        Bytes out;
        // The Top DICT is written out again now that its offsets are final. Its size must still be
        // topSize, or every offset would be off.
        out.Append(header).Append(nameBytes).Append(IndexBytes({t.ToBytes()})).Append(stringBytes).Append(gsubrBytes);
        if (encoding) out.Append(*encoding);
        if (charset) out.Append(*charset);
        if (cid) out.Append(fdSelect);
        out.Append(charStringBytes);
        if (cid) {
            // Built anew because the Font DICTs received their Private size and offset after the
            // first measurement.
            Items fdItems;
            for (auto& fd : fds) fdItems.push_back(fd.ToBytes());
            out.Append(IndexBytes(fdItems));
        }
        for (size_t i = 0; i < privs.size(); ++i) {
            if (!cid && !withPrivate) break;
            out.Append(privBytes[i]);
            if (subrs[i]) out.Append(IndexBytes(*subrs[i]));
        }
        return out.data;
    }
};

// Returns a plain ProgramBuilder, so a test can change single fields before Build. The charset and
// FDSelect both describe the three default glyphs and have to change together with them.
inline ProgramBuilder CidBuilder() {
    ProgramBuilder b;
    b.cid = true;
    b.charset = std::vector<uint8_t>{2, 0, 5, 0, 1};  // glyphs 1, 2 -> CIDs 5, 6
    b.fdSelect = {3, 0, 2, 0, 0, 0, 0, 1, 1, 0, 3};   // glyph 0 -> FD 0, glyphs 1-2 -> FD 1
    CffDict fd0, fd1;
    fd0.Set(1238, {CffOperand::Int(393)});
    fd1.Set(1238, {CffOperand::Int(394)});
    b.fontDicts = {fd0, fd1};
    CffDict p0, p1;
    p0.Set(20, {CffOperand::Int(500)});
    p1.Set(6, {CffOperand::Int(-10), CffOperand::Int(10)});
    p1.Set(1209, {CffOperand::Real(0.05)});
    b.privates = {p0, p1};
    // FD 0 has no local subroutines and FD 1 has two, so tests see both an empty and a filled
    // slot.
    b.fdSubrs = {std::nullopt, Items{{0x0b}, {0x8b, 0x0b}}};
    return b;
}

}  // namespace zelkar::fonts::testing
