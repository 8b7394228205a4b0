/*
 * Parses the lookups of a GSUB table into typed subtable objects; it substitutes no glyphs itself.
 * AddLookup calls ReadSubtable for each subtable offset, and ReadSubtable picks a layout by lookup
 * type and then by format. Contextual types go to the shared ContextReaders templates, and
 * extension subtables are followed to the real one. What cannot be parsed either throws, which
 * stops the lookup from being added, or becomes an UnsupportedSubstSubtable that keeps its slot.
 * Offsets count from the start of the structure that holds them, so each level keeps its own base.
 */
#include "fonts/gsub_table.hpp"

#include "util/errors.hpp"

namespace zelkar::fonts {

namespace {

// Being noreturn matters to ReadSubtable: several cases end in this call, and it is what keeps
// them from falling through into the next lookup type.
[[noreturn]] void FormatNotSupported(const char* what, uint16_t format) {
    throw NotSupportedException(std::string(what) + " format " + std::to_string(format) + " is not supported.");
}

// One array of glyph arrays, each at s + offset (sequences, alternate sets).
std::vector<std::vector<uint16_t>> ReadGlyphArrays(LayoutReader& reader, int64_t s, const std::vector<uint16_t>& offsets) {
    // The caller has already read the complete offset list, so seeking to each array loses
    // nothing. An array with a count of 0 stays as an empty entry, which keeps the result aligned
    // with the offsets.
    std::vector<std::vector<uint16_t>> arrays;
    arrays.reserve(offsets.size());
    for (const uint16_t o : offsets) {
        reader.Seek(s + o);
        arrays.push_back(reader.ReadUInt16Array(reader.ReadUInt16()));
    }
    return arrays;
}

// Takes an absolute position s and seeks there first, so the reader's earlier position does not
// matter. This function is local to the file and separate from the GPOS one in detail.
std::shared_ptr<GsubSubtable> ReadSubtable(LayoutReader& reader, int64_t s, uint16_t lookupType) {
    reader.Seek(s);
    switch (lookupType) {
        case 1: {
            const uint16_t format = reader.ReadUInt16();
            if (format == 1) {
                auto t = std::make_shared<SingleSubstFormat1>();
                const uint16_t coverageOffset = reader.ReadUInt16();
                // Read as signed, since the delta may point to lower glyph ids as well as higher
                // ones.
                t->deltaGlyphId = reader.ReadInt16();
                t->coverage = CoverageTable::Read(reader, s + coverageOffset);
                return t;
            }
            if (format == 2) {
                auto t = std::make_shared<SingleSubstFormat2>();
                const uint16_t coverageOffset = reader.ReadUInt16();
                t->substitutes = reader.ReadUInt16Array(reader.ReadUInt16());
                t->coverage = CoverageTable::Read(reader, s + coverageOffset);
                return t;
            }
            FormatNotSupported("Single substitution", format);
        }
        case 2:
        // Multiple and alternate substitution have the same byte layout, an offset list to glyph
        // arrays, so one branch parses both and lookupType just decides which object receives the
        // arrays.
        case 3: {
            const uint16_t format = reader.ReadUInt16();
            if (format != 1) FormatNotSupported(lookupType == 2 ? "Multiple substitution" : "Alternate substitution", format);
            const uint16_t coverageOffset = reader.ReadUInt16();
            const std::vector<uint16_t> offsets = reader.ReadUInt16Array(reader.ReadUInt16());
            auto coverage = CoverageTable::Read(reader, s + coverageOffset);
            auto arrays = ReadGlyphArrays(reader, s, offsets);
            if (lookupType == 2) {
                auto t = std::make_shared<MultipleSubst>();
                t->coverage = std::move(coverage);
                t->sequences = std::move(arrays);
                return t;
            }
            auto t = std::make_shared<AlternateSubst>();
            t->coverage = std::move(coverage);
            t->alternateSets = std::move(arrays);
            return t;
        }
        case 4: {
            const uint16_t format = reader.ReadUInt16();
            if (format != 1) FormatNotSupported("Ligature substitution", format);
            auto t = std::make_shared<LigatureSubst>();
            const uint16_t coverageOffset = reader.ReadUInt16();
            const std::vector<uint16_t> setOffsets = reader.ReadUInt16Array(reader.ReadUInt16());
            t->coverage = CoverageTable::Read(reader, s + coverageOffset);
            t->ligatureSets.reserve(setOffsets.size());
            for (const uint16_t so : setOffsets) {
                // Ligature offsets count from the set and set offsets from the subtable: s = 100,
                // so = 20 and lo = 8 put the ligature at 128.
                const int64_t set = s + so;
                reader.Seek(set);
                const std::vector<uint16_t> ligatureOffsets = reader.ReadUInt16Array(reader.ReadUInt16());
                std::vector<Ligature> ligatures;
                ligatures.reserve(ligatureOffsets.size());
                for (const uint16_t lo : ligatureOffsets) {
                    reader.Seek(set + lo);
                    Ligature lig;
                    lig.ligatureGlyph = reader.ReadUInt16();
                    const uint16_t componentCount = reader.ReadUInt16();
                    // The stored count includes the first glyph, which the coverage table
                    // supplies, so a count of 3 is followed by 2 glyph ids. The test for 0 matters
                    // because 0 - 1u would wrap to 4294967295.
                    lig.components = reader.ReadUInt16Array(componentCount > 0 ? componentCount - 1u : 0u);
                    ligatures.push_back(std::move(lig));
                }
                t->ligatureSets.push_back(std::move(ligatures));
            }
            return t;
        }
        case 5: {
            const uint16_t format = reader.ReadUInt16();
            if (format == 1) return ContextReaders::ReadContextFormat1<ContextSubstFormat1>(reader, s);
            if (format == 2) return ContextReaders::ReadContextFormat2<ContextSubstFormat2>(reader, s);
            // Format 3 is recognised but not parsed, so it keeps a slot in the lookup, while an
            // unknown format throws.
            if (format == 3) return std::make_shared<UnsupportedSubstSubtable>("Contextual substitution format 3 is not supported");
            FormatNotSupported("Contextual substitution", format);
        }
        case 6: {
            const uint16_t format = reader.ReadUInt16();
            if (format == 1) return ContextReaders::ReadChainFormat1<ChainContextSubstFormat1>(reader, s);
            if (format == 2) return ContextReaders::ReadChainFormat2<ChainContextSubstFormat2>(reader, s);
            if (format == 3) return ContextReaders::ReadChainFormat3<ChainContextSubstFormat3>(reader, s);
            FormatNotSupported("Chained contextual substitution", format);
        }
        case 7: {
            reader.ReadUInt16();  // format, not examined
            const uint16_t extensionType = reader.ReadUInt16();
            const uint32_t extensionOffset = reader.ReadUInt32();
            // With nested extensions refused, the recursion below goes one level deep at most.
            if (extensionType == 7) throw NotSupportedException("GSUB extension points to another extension.");
            // The offset counts from the extension subtable at s, and the sum is 64-bit, so a
            // large 32-bit offset does not wrap.
            return ReadSubtable(reader, s + extensionOffset, extensionType);
        }
        case 8:
            // Throws, so a lookup containing this type is not added at all, unlike the unknown
            // types handled by the default branch.
            throw NotSupportedException("Reverse chaining contextual single substitution is not implemented.");
        default:
            return std::make_shared<UnsupportedSubstSubtable>("GSUB lookup type " + std::to_string(lookupType) +
                                                              " is not supported");
    }
}

}  // namespace

// The subtables all get the lookup's own type, and an extension is resolved inside ReadSubtable.
// The lookup is appended last, so an exception leaves lookups as it was.
void GsubTable::AddLookup(LayoutReader& reader, int64_t lookupStart, uint16_t lookupType, uint16_t lookupFlag,
                          const std::vector<uint16_t>& subtableOffsets, uint16_t markFilteringSet) {
    Lookup lookup;
    lookup.lookupFlag = lookupFlag;
    lookup.markFilteringSet = markFilteringSet;
    lookup.subtables.reserve(subtableOffsets.size());
    for (const uint16_t o : subtableOffsets) lookup.subtables.push_back(ReadSubtable(reader, lookupStart + o, lookupType));
    lookups.push_back(std::move(lookup));
}

}  // namespace zelkar::fonts
