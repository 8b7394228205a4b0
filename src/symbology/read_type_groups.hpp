#pragma once
// The groups of reader flags that choose the read stages of a scan and the
// rules of the final result stage, from the symbology list.

#include <cstdint>

#include "symbology/bar_code_read_type.hpp"
#include "symbology/symbology_list.hpp"

namespace zelkar {

struct ReadTypeGroups {
    // The flags whose mask selects a read stage.
    static constexpr uint64_t Of(ReadStage stage) { return symbology::ReaderMask(stage); }
    static constexpr uint64_t kLinear = symbology::ReaderMask(ReadStage::Linear);
    static constexpr uint64_t kPostal = symbology::ReaderMask(ReadStage::Postal);
    static constexpr uint64_t kPdf417 = symbology::ReaderMask(ReadStage::Pdf417);
    // Two-dimensional symbols (Micro QR aside).
    static constexpr uint64_t kMatrix = symbology::ReaderMask(symbology::kMatrix);
    // Symbols an add-on reading may stand beside.
    static constexpr uint64_t kAddOnBase = symbology::ReaderMask(symbology::kAddOnBase);
    // Symbols whose short or lone low-quality readings are doubted.
    static constexpr uint64_t kDoubtful = symbology::ReaderMask(symbology::kDoubtful);
    // Symbols read only once their error correction succeeded.
    static constexpr uint64_t kErrorCorrected = symbology::ReaderMask(symbology::kErrorCorrected);

    static constexpr bool Has(uint64_t mask, BarCodeReadType t) { return (mask & static_cast<uint64_t>(ToBits(t))) != 0; }
    static constexpr bool Selects(uint64_t mask, ReadStage stage) { return (mask & Of(stage)) != 0; }
    static constexpr bool HasLinear(uint64_t mask) { return (mask & kLinear) != 0; }
    static constexpr bool HasPostal(uint64_t mask) { return (mask & kPostal) != 0; }
    static constexpr bool HasDataMatrix(uint64_t mask) { return Selects(mask, ReadStage::DataMatrix); }
    static constexpr bool HasGs1DataMatrix(uint64_t mask) { return Selects(mask, ReadStage::Gs1DataMatrix); }
    static constexpr bool HasPdf417(uint64_t mask) { return (mask & kPdf417) != 0; }
    static constexpr bool HasMatrix(uint64_t mask) { return (mask & kMatrix) != 0; }
};

}  // namespace zelkar
