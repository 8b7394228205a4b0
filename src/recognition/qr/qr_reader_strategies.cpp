// The four decoding strategies of a finder triple, tried in turn.
#include <algorithm>
#include <cmath>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/image_resampler.hpp"
#include "recognition/qr/qr_centre_geometry.hpp"
#include "recognition/qr/qr_corner_estimator.hpp"
#include "recognition/qr/qr_decode_state.hpp"
#include "recognition/qr/qr_decoder.hpp"
#include "recognition/qr/qr_finder_grouper.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"
#include "recognition/qr/qr_fitted_corner.hpp"
#include "recognition/qr/qr_format_reader.hpp"
#include "recognition/qr/qr_reader.hpp"
#include "recognition/qr/qr_sampling_memo.hpp"
#include "recognition/qr/qr_tables.hpp"

namespace zelkar::recognition {

namespace {

// The last argument of ReadCodewords in all strategies but DecodeUncorrected, which passes 0.
constexpr int32_t kCorrect = 2;
// Sides in modules beyond which a triple is no symbol: version 40 (177) with
// a quarter for the error of the module estimate.
constexpr float kLargestSide = 177 * 1.25f;

// A symbol whose whole text is the FNC1 marker, from a stream that begins
// with FNC1 in first position: bilinear sampling may have smeared it.
bool OnlyFnc1(const QrDecodedSymbol& symbol, const std::vector<uint8_t>& codewords) {
    // The empty check must come before codewords[0]. The top four bits of the first codeword are
    // the mode indicator, so a first byte of 0x54 gives 5, FNC1 in first position.
    return symbol.Text == std::u16string(1, kQrFnc1Marker) && !codewords.empty() && (codewords[0] >> 4) == 5;
}

// The versions to try: the one read, and for versions 1-6, which come from
// the estimated side length alone, the neighbouring ones after it.
std::vector<QrFormatInfo> CandidateFormats(const QrFormatInfo& format) {
    // The version read stays in front, so a neighbour is tried only after it fails. Version 6
    // gives 6, 7, 5; version 1 gives 1, 2, because 0 is left out. From version 7 on the symbol
    // carries its own version information, and no neighbours are added.
    std::vector<QrFormatInfo> formats{format};
    if (format.Version >= 7) return formats;
    for (int32_t v : {format.Version + 1, format.Version - 1})
        if (v >= 1) formats.push_back({format.Level, format.Mask, v});
    return formats;
}

}  // namespace

// Takes the longer of the two sides that meet at the top-left finder. The limit is 177 x 1.25 =
// 221.25 modules, so an estimate of 220 passes and 222 does not.
bool QrReader::FitsLargestSymbol(const QrFinderTriple& triple) {
    const float top = QrFinderGeometry::EstimateSide(*triple.TopLeft, *triple.TopRight).Dimension;
    const float left = QrFinderGeometry::EstimateSide(*triple.TopLeft, *triple.BottomLeft).Dimension;
    return std::max(top, left) <= kLargestSide;
}

// The entry for callers without an estimated corner, such as the enlarged crop and the FNC1 retry.
// It estimates on a copy, so the caller's triple keeps its own corner.
std::optional<QrDecodedSymbol> QrReader::DecodeQr(const QrFinderTriple& triple, const GrayImage& image, bool retry) {
    QrFinderTriple t = triple.CopyFrom();
    QrCornerEstimator::EstimateFourthCorner(t, image);
    return DecodeQrEstimated(triple, std::move(t), image, retry);
}

// `t` is taken by value because its fourth corner may be replaced below. `triple` serves only the
// FNC1 retry, which starts again from the corners as they were before any estimate.
std::optional<QrDecodedSymbol> QrReader::DecodeQrEstimated(const QrFinderTriple& triple, QrFinderTriple t,
                                                           const GrayImage& image, bool retry) {
    const auto read = QrFormatReader::ReadFormatAndVersion(t, image);
    if (!read) return std::nullopt;
    std::optional<std::vector<uint8_t>> codewords;
    QrFormatInfo format;
    for (const QrFormatInfo& f : CandidateFormats(*read)) {
        // Remembered outside the loop: the segments must be decoded with the version that gave the
        // codewords, which may be a neighbour of the one read.
        format = f;
        codewords = QrDecoder::ReadCodewords(QrDecoder::SampleSymbol(t, f, image, retry), f.Version, f.Level, kCorrect);
        if (!codewords)
            codewords = QrDecoder::ReadCodewords(QrDecoder::SampleSymbolWarped(t, f, image), f.Version, f.Level, kCorrect);
        if (codewords) break;
    }
    // A symbol in perspective: the fourth corner where its fitted bottom and right sides cross.
    if (!codewords && !retry) {
        // Reached only when no candidate version gave codewords. The format reading is kept and
        // only the sampling is repeated, with the warped sampler alone.
        if (const auto corner = QrFittedCorner::FourthCorner(t, image)) {
            t.BottomRightCorner = *corner;
            for (const QrFormatInfo& f : CandidateFormats(*read)) {
                format = f;
                codewords = QrDecoder::ReadCodewords(QrDecoder::SampleSymbolWarped(t, f, image), f.Version, f.Level, kCorrect);
                if (codewords) break;
            }
        }
    }
    if (!codewords) return std::nullopt;
    auto symbol = DecodeQrSegments(*codewords, format.Version);
    if (!symbol) return std::nullopt;
    // Passing retry as true keeps this to a single repeat, since the second call can neither come
    // back here nor try the fitted corner. Its result replaces this one even if it is empty, and
    // DecodeTriple then moves on to the next strategy.
    if (!retry && OnlyFnc1(*symbol, *codewords)) return DecodeQr(triple, image, true);
    return symbol;
}

// Uses the fourth corner the triple came with instead of an estimated one, which helps where the
// estimate went wrong.
std::optional<QrDecodedSymbol> QrReader::DecodeAlternative(const QrFinderTriple& triple, const GrayImage& image) {
    const QrFinderTriple t = triple.CopyFrom();
    const auto read = QrFormatReader::ReadFormatAndVersion(t, image);
    if (!read) return std::nullopt;
    for (const QrFormatInfo& f : CandidateFormats(*read)) {
        auto codewords = QrDecoder::ReadCodewords(QrDecoder::SampleSymbol(t, f, image, false), f.Version, f.Level, kCorrect);
        if (!codewords)
            codewords =
                QrDecoder::ReadCodewords(QrDecoder::SampleSymbolAlternative(t, f, image), f.Version, f.Level, kCorrect);
        // The first version with readable codewords settles the matter: if its segments do not
        // decode, no other version is tried.
        if (codewords) return DecodeQrSegments(*codewords, f.Version);
    }
    return std::nullopt;
}

std::optional<QrDecodedSymbol> QrReader::DecodeRescaledCrop(const QrFinderTriple& triple, const GrayImage& image) {
    // The smaller module size of the two sides decides, so a symbol squeezed in one direction is
    // enlarged as well.
    const float m = std::min(QrFinderGeometry::EstimateSide(*triple.TopLeft, *triple.TopRight).ModuleSize,
                             QrFinderGeometry::EstimateSide(*triple.TopLeft, *triple.BottomLeft).ModuleSize);
    if (m > 3) return std::nullopt;
    // The enlarged crop of a triple across a textured picture would cost seconds.
    if (!FitsLargestSymbol(triple)) return std::nullopt;
    std::vector<Point> corners;
    for (const PointF& p : {triple.TopLeftCorner, triple.TopRightCorner, triple.BottomRightCorner, triple.BottomLeftCorner})
        corners.push_back(Geometry2D::RoundPoint(p.X, p.Y));
    const Rectangle r = PointBounds(corners).GetRectangle();
    // A margin of 10 pixels on each side keeps the finders clear of the crop's edge. The width and
    // height are summed in 64 bits and capped, so adding 20 cannot overflow.
    const Rectangle box = ImageOps::ClipToImage(
        image, {r.X - 10, r.Y - 10, static_cast<int32_t>(std::min<int64_t>(int64_t{r.Width} + 20, INT32_MAX)),
                static_cast<int32_t>(std::min<int64_t>(int64_t{r.Height} + 20, INT32_MAX))});
    if (box.Width <= 0 || box.Height <= 0) return std::nullopt;
    // Samplings of the enlarged crop are kept only while it lives.
    const QrSamplingMemo::Scope memo;
    const GrayImage crop = ImageOps::Crop(image, box);
    // Nearest-neighbour enlargement repeats pixels without blending them, so a module of 2 pixels
    // becomes 6 with its edges still sharp.
    const GrayImage enlarged = ImageResampler::ResizeNearest(crop, crop.Width * 3, crop.Height * 3);
    std::vector<QrFinderTriple> triples =
        QrFinderGrouper::GroupIntoTriples(QrFinderPatternFinder::FindFinderPatterns(enlarged, nullptr, 3), enlarged);
    QrFinderGrouper::RefineTriples(triples, enlarged);
    if (triples.empty()) return std::nullopt;
    // Only the first triple of the crop is tried. The result carries no corners, so crop
    // coordinates do not reach the caller.
    return DecodeQr(triples.front(), enlarged, false);
}

std::optional<QrDecodedSymbol> QrReader::DecodeRealigned(const QrFinderTriple& triple, const GrayImage& image) {
    QrFinderTriple t = triple.CopyFrom();
    QrCornerEstimator::EstimateFourthCorner(t, image);
    return DecodeRealignedEstimated(t, image);
}

// Expects a triple whose fourth corner is already estimated and leaves it unchanged; the realigned
// corners go into a separate object for each version.
std::optional<QrDecodedSymbol> QrReader::DecodeRealignedEstimated(const QrFinderTriple& t, const GrayImage& image) {
    std::optional<QrFormatInfo> read = QrFormatReader::ReadFormatAndVersion(t, image);
    if (!read) return std::nullopt;
    for (const QrFormatInfo& f : CandidateFormats(*read)) {
        // Realigning needs the symbol's size in modules, so it is done anew for each candidate
        // version. A version that cannot be realigned is skipped and the next one still gets its
        // turn.
        const auto realigned = QrCentreGeometry::Realign(t, image, QrTables::SymbolSize(f.Version));
        if (!realigned) continue;
        auto codewords =
            QrDecoder::ReadCodewords(QrDecoder::SampleSymbolAlternative(*realigned, f, image), f.Version, f.Level, kCorrect);
        if (!codewords)
            codewords = QrDecoder::ReadCodewords(QrDecoder::SampleSymbol(*realigned, f, image, false), f.Version, f.Level,
                                                 kCorrect);
        if (!codewords)
            codewords =
                QrDecoder::ReadCodewords(QrDecoder::SampleSymbolWarped(*realigned, f, image), f.Version, f.Level, kCorrect);
        if (codewords) return DecodeQrSegments(*codewords, f.Version);
    }
    return std::nullopt;
}

// The last resort: one sampling at the version read, without neighbours, and with 0 in place of
// kCorrect.
std::optional<QrDecodedSymbol> QrReader::DecodeUncorrected(const QrFinderTriple& triple, const GrayImage& image) {
    const QrFinderTriple t = triple.CopyFrom();
    const auto format = QrFormatReader::ReadFormatAndVersion(t, image);
    if (!format) return std::nullopt;
    const auto codewords = QrDecoder::ReadCodewords(QrDecoder::SampleSymbolWarped(t, *format, image), format->Version,
                                                    format->Level, 0);
    if (!codewords) return std::nullopt;
    auto symbol = DecodeQrSegments(*codewords, format->Version);
    // RemoveOverlaps relies on this mark to drop the reading when it overlaps another symbol.
    if (symbol) symbol->Uncorrected = true;
    return symbol;
}

}  // namespace zelkar::recognition
