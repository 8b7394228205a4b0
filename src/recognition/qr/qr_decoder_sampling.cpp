// The three samplings of a located QR Code symbol into its data codewords.
#include "recognition/core/binarizer.hpp"
#include "recognition/qr/qr_decoder.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "recognition/qr/qr_format_reader.hpp"
#include "recognition/qr/qr_grid_sampler.hpp"
#include "recognition/qr/qr_tables.hpp"

namespace zelkar::recognition {

namespace {

// Module (0, 0) at the first corner, row 0 along to the second.
QuadrilateralF SymbolQuad(const QrFinderTriple& t) {
    // The corners run around the symbol, not row by row; swapping the last two would cross the
    // quadrilateral's sides.
    return {t.TopLeftCorner, t.TopRightCorner, t.BottomRightCorner, t.BottomLeftCorner};
}

}  // namespace

QrDataBits QrDecoder::SampleSymbol(const QrFinderTriple& triple, const QrFormatInfo& format, const GrayImage& image,
                                   bool retry) {
    const int32_t d = QrTables::SymbolSize(format.Version);
    // A retry turns bilinear sampling off even for large modules, so that it reads the picture
    // differently from the first attempt; for small modules the flag is false both times.
    const bool bilinear = !retry && QrFinderGeometry::TripleModulesLargeEnough(triple);
    const GrayImage grid = QrGridSampler::SampleQrData(SymbolQuad(triple), image, d, d, 5, bilinear);
    return ReadDataBits(grid, format.Version, format.Mask, d);
}

QrDataBits QrDecoder::SampleSymbolWarped(const QrFinderTriple& triple, const QrFormatInfo& format,
                                         const GrayImage& image) {
    const int32_t d = QrTables::SymbolSize(format.Version);
    // WarpRegion and VoteModules get the same d, d and 5, so the vote divides the warped picture
    // just as it was laid out.
    const GrayImage warped = QrGridSampler::WarpRegion(SymbolQuad(triple), image, d, d, 5,
                                                       QrFinderGeometry::TripleModulesLargeEnough(triple));
    // Thresholding follows the warp, so the levels come from the straightened symbol and not from
    // the whole image.
    const GrayImage grid = QrGridSampler::VoteModules(Binarizer::BinarizeAdaptive(warped, 15, 0.05f), d, d, 5, 1);
    return ReadDataBits(grid, format.Version, format.Mask, d);
}

QrDataBits QrDecoder::SampleSymbolAlternative(const QrFinderTriple& triple, const QrFormatInfo& format,
                                              const GrayImage& image) {
    const int32_t d = QrTables::SymbolSize(format.Version);
    // This sampling goes straight from image to modules, without the factor 5 or the choice of
    // bilinear sampling.
    const GrayImage grid = QrGridSampler::SampleModules(SymbolQuad(triple), image, d, d);
    return ReadDataBits(grid, format.Version, format.Mask, d);
}

}  // namespace zelkar::recognition
