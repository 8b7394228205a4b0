#pragma once
// QR Code and Micro QR symbols of a gray picture: finder patterns grouped
// into triples and decoded by up to four strategies each, the finder
// patterns no decoded QR Code symbol used offered to the Micro QR path, and,
// on request, a second pass over the inverted picture, the removal of
// doubtful overlapping symbols and the re-reading of byte texts. Stateless.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/qr/micro_qr_decoder.hpp"
#include "recognition/qr/qr_finder_triple.hpp"

namespace zelkar::recognition {

struct QrDecodedSymbol {
    enum class Kind : uint8_t { QrCode, MicroQr };
    Kind Symbology = Kind::QrCode;
    std::u16string Text;
    // The data bytes as read (each Kanji as its two Shift JIS bytes).
    std::vector<uint8_t> Bytes;
    double Angle = 0;  // of the top edge, radians 0 to 2 pi, counter-clockwise on screen
    bool Uncorrected = false;
    Point BottomLeft, BottomRight, TopLeft, TopRight;
    // Structured append (QR Code): 0, 0, 0 without the header.
    int32_t SequenceIndex = 0, SymbolCount = 0, Parity = 0;
};

struct QrReader {
    // `expired`, set by the scan's time limit, ends the reading between
    // candidates with what was found so far.
    static std::vector<QrDecodedSymbol> Read(const GrayImage& image, bool wantQr, bool wantMicroQr,
                                             bool retryInverted, bool redecodeText, bool acceptUncorrected,
                                             const std::atomic<bool>* expired = nullptr);
    static std::vector<QrDecodedSymbol> ReadOnce(const GrayImage& image, bool wantQr, bool wantMicroQr,
                                                 bool acceptUncorrected, const std::atomic<bool>* expired = nullptr);
    // False for a triple whose sides are far longer than the largest
    // symbol's (finders of texture across the picture): it is not decoded.
    static bool FitsLargestSymbol(const QrFinderTriple& triple);
    static std::optional<QrDecodedSymbol> DecodeTriple(const QrFinderTriple& triple, const GrayImage& image,
                                                       bool acceptUncorrected);
    static std::optional<QrDecodedSymbol> DecodeQr(const QrFinderTriple& triple, const GrayImage& image, bool retry);
    // DecodeQr from `estimated`, the triple's copy with its fourth corner estimated.
    static std::optional<QrDecodedSymbol> DecodeQrEstimated(const QrFinderTriple& triple, QrFinderTriple estimated,
                                                            const GrayImage& image, bool retry);
    static std::optional<QrDecodedSymbol> DecodeAlternative(const QrFinderTriple& triple, const GrayImage& image);
    static std::optional<QrDecodedSymbol> DecodeRescaledCrop(const QrFinderTriple& triple, const GrayImage& image);
    // The symbol's corners from the finder centres and the alignment pattern.
    static std::optional<QrDecodedSymbol> DecodeRealigned(const QrFinderTriple& triple, const GrayImage& image);
    static std::optional<QrDecodedSymbol> DecodeRealignedEstimated(const QrFinderTriple& estimated,
                                                                   const GrayImage& image);
    static std::optional<QrDecodedSymbol> DecodeUncorrected(const QrFinderTriple& triple, const GrayImage& image);
    static std::optional<QrDecodedSymbol> DecodeMicroQr(const QrFinderPatternPtr& pattern, const GrayImage& image);
    // Finders of modules up to 1.5 pixels read again in a crop enlarged four
    // times; corners in the picture's coordinates.
    static std::optional<QrDecodedSymbol> DecodeMicroQrRescaled(const QrFinderPatternPtr& pattern,
                                                                const GrayImage& image);
    static std::optional<QrDecodedSymbol> DecodeQrSegments(const std::vector<uint8_t>& codewords, int32_t version);
    static std::optional<QrDecodedSymbol> DecodeMicroQrSegments(const MicroQrCodewords& codewords, int32_t version);
    static double SymbolAngle(float x1, float y1, float x2, float y2);
    static GrayImage InvertedImage(const GrayImage& image);
    static std::vector<QrDecodedSymbol> RemoveOverlaps(const std::vector<QrDecodedSymbol>& symbols);
    static std::vector<QrFinderPatternPtr> MicroQrCandidates(const std::vector<QrFinderPatternPtr>& patterns);
    static void RemoveTripleCandidates(std::vector<QrFinderPatternPtr>& candidates, const QrFinderTriple& triple);
};

}  // namespace zelkar::recognition
