#pragma once
// The groups of reader flags that choose the read stages of a scan and the
// rules of the final result stage.

#include <cstdint>

#include "symbology/bar_code_read_type.hpp"

namespace zelkar {

struct ReadTypeGroups {
    // Read by the linear read stage: every linear flag but ITF-6, OPC, PZN,
    // patch code and Code 16K.
    static constexpr uint64_t kLinear = [] {
        using R = BarCodeReadType;
        uint64_t mask = 0;
        for (R t : {R::Codabar,       R::Code11,        R::Code39Standard,  R::Code39Extended,
                    R::Code93Standard, R::Code93Extended, R::Code128,       R::GS1Code128,
                    R::EAN8,          R::EAN13,         R::EAN14,           R::SCC14,
                    R::SSCC18,        R::UPCA,          R::UPCE,            R::ISBN,
                    R::Standard2of5,  R::Interleaved2of5, R::Matrix2of5,    R::ItalianPost25,
                    R::IATA2of5,      R::ITF14,         R::MSI,             R::VIN,
                    R::DeutschePostIdentcode, R::DeutschePostLeitcode, R::Pharmacode,
                    R::DatabarOmniDirectional, R::DatabarTruncated, R::DatabarLimited, R::DatabarExpanded,
                    R::ISSN,          R::ISMN,          R::Supplement,      R::AustralianPosteParcel,
                    R::SwissPostParcel})
            mask |= static_cast<uint64_t>(ToBits(t));
        return mask;
    }();
    // Read by the postal read stage.
    static constexpr uint64_t kPostal =
        static_cast<uint64_t>(ToBits(BarCodeReadType::AustraliaPost | BarCodeReadType::Postnet |
                                     BarCodeReadType::Planet | BarCodeReadType::OneCode | BarCodeReadType::RM4SCC));
    static constexpr uint64_t kPdf417 =
        static_cast<uint64_t>(ToBits(BarCodeReadType::Pdf417 | BarCodeReadType::MacroPdf417));
    // The two-dimensional symbologies (without Micro QR).
    static constexpr uint64_t kMatrix = static_cast<uint64_t>(
        ToBits(BarCodeReadType::DataMatrix | BarCodeReadType::GS1DataMatrix | BarCodeReadType::QR |
               BarCodeReadType::Aztec | BarCodeReadType::Pdf417 | BarCodeReadType::MacroPdf417 |
               BarCodeReadType::MicroPdf417));

    static constexpr bool Has(uint64_t mask, BarCodeReadType t) { return (mask & static_cast<uint64_t>(ToBits(t))) != 0; }
    static constexpr bool HasLinear(uint64_t mask) { return (mask & kLinear) != 0; }
    static constexpr bool HasPostal(uint64_t mask) { return (mask & kPostal) != 0; }
    static constexpr bool HasDataMatrix(uint64_t mask) { return Has(mask, BarCodeReadType::DataMatrix); }
    static constexpr bool HasGs1DataMatrix(uint64_t mask) { return Has(mask, BarCodeReadType::GS1DataMatrix); }
    static constexpr bool HasPdf417(uint64_t mask) { return (mask & kPdf417) != 0; }
    static constexpr bool HasMatrix(uint64_t mask) { return (mask & kMatrix) != 0; }
};

}  // namespace zelkar
