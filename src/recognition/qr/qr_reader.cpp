/*
 * Turns a gray picture into decoded symbols in two stages: a search for finder patterns, then a
 * chain of decoding attempts per candidate, from the cheapest reading to the costlier ones. QR
 * Code triples go first, because a decoded triple takes its finders out of the Micro QR list
 * before that list is read. The decode functions return an empty optional when nothing could be
 * read, and exceptions from the search, the grouping or a candidate are turned into "nothing
 * found" here. State lives in arguments and locals, apart from the sampling memo, whose scope is
 * opened around one candidate.
 */
#include "recognition/qr/qr_reader.hpp"

#include <exception>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/image_resampler.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "util/numeric.hpp"
#include "recognition/qr/qr_bit_stream_decoder.hpp"
#include "recognition/qr/qr_corner_estimator.hpp"
#include "recognition/qr/qr_finder_grouper.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"
#include "recognition/qr/qr_sampling_memo.hpp"
#include "recognition/qr/qr_text_redecoder.hpp"

namespace zelkar::recognition {

namespace {

// The smallest upright box around the four corners, whatever the symbol's rotation. Corner pixels
// belong to the box, hence the + 1: corners from x = 10 to x = 30 give a width of 21.
Rectangle BoxOf(const QrDecodedSymbol& s) {
    int32_t x0 = s.TopLeft.X, x1 = x0, y0 = s.TopLeft.Y, y1 = y0;
    for (const Point& p : {s.TopRight, s.BottomRight, s.BottomLeft}) {
        x0 = std::min(x0, p.X);
        x1 = std::max(x1, p.X);
        y0 = std::min(y0, p.Y);
        y1 = std::max(y1, p.Y);
    }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The sums are made in 64 bits so that a box near the int32 limit does not wrap. Boxes that merely
// touch do not intersect: X = 0 with width 10 against X = 10 fails on 10 < 10.
bool Intersect(const Rectangle& a, const Rectangle& b) {
    return int64_t{a.X} < int64_t{b.X} + b.Width && int64_t{b.X} < int64_t{a.X} + a.Width &&
           int64_t{a.Y} < int64_t{b.Y} + b.Height && int64_t{b.Y} < int64_t{a.Y} + a.Height;
}

}  // namespace

std::vector<QrDecodedSymbol> QrReader::Read(const GrayImage& image, bool wantQr, bool wantMicroQr, bool retryInverted,
                                            bool redecodeText, bool acceptUncorrected, const std::atomic<bool>* expired) {
    if (!wantQr && !wantMicroQr) return {};
    std::vector<QrDecodedSymbol> symbols = ReadOnce(image, wantQr, wantMicroQr, acceptUncorrected, expired);
    // The inverted pass runs only when the first found nothing, so one normal symbol is enough to
    // leave light-on-dark symbols in the same picture unread.
    if (retryInverted && symbols.empty())
        symbols = ReadOnce(InvertedImage(image), wantQr, wantMicroQr, acceptUncorrected, expired);
    // Only DecodeUncorrected sets the Uncorrected flag, and it runs only under acceptUncorrected,
    // so without that option there is nothing to remove.
    if (acceptUncorrected) symbols = RemoveOverlaps(symbols);
    if (redecodeText) {
        // Only Text is replaced; Bytes stay as they were read from the symbol.
        for (QrDecodedSymbol& s : symbols) s.Text = QrTextRedecoder::Redecode(s.Text);
    }
    return symbols;
}

std::vector<QrDecodedSymbol> QrReader::ReadOnce(const GrayImage& image, bool wantQr, bool wantMicroQr,
                                                bool acceptUncorrected, const std::atomic<bool>* expired) {
    std::vector<QrDecodedSymbol> symbols;
    if (!wantQr && !wantMicroQr) return symbols;
    // A null pointer means no time limit. Relaxed order is enough, since the flag is a plain stop
    // signal and no other data is read on the strength of it.
    const auto stopped = [expired] { return expired && expired->load(std::memory_order_relaxed); };
    std::vector<QrFinderPatternPtr> patterns;
    try {
        // Without Micro QR only triples of finders are read.
        patterns = QrFinderPatternFinder::FindFinderPatterns(image, expired, wantMicroQr ? 1 : 3);
    } catch (const std::exception&) {
        return symbols;  // the search failed on this picture: nothing from this pass
    }
    // Copied before the grouping and refining below, so this list holds the finders as the search
    // found them.
    std::vector<QrFinderPatternPtr> candidates = wantMicroQr ? MicroQrCandidates(patterns) : std::vector<QrFinderPatternPtr>{};
    if (wantQr) {
        std::vector<QrFinderTriple> triples;
        try {
            triples = QrFinderGrouper::GroupIntoTriples(patterns, image);
            QrFinderGrouper::RefineTriples(triples, image);
        } catch (const std::exception&) {
            // An exception may have left the triples half refined, so they are dropped as a whole.
            // The Micro QR candidates are still read afterwards.
            triples.clear();  // too many candidates to group: no QR Code symbol from this pass
        }
        for (const QrFinderTriple& triple : triples) {
            if (stopped()) return symbols;
            std::optional<QrDecodedSymbol> symbol = DecodeTriple(triple, image, acceptUncorrected);
            if (!symbol) continue;
            // Done only after a successful decode: the finders of a triple that failed stay in the
            // list, since they may belong to Micro QR symbols.
            if (wantMicroQr) RemoveTripleCandidates(candidates, triple);
            symbols.push_back(std::move(*symbol));
        }
    }
    for (const QrFinderPatternPtr& candidate : candidates) {
        if (stopped()) return symbols;
        std::optional<QrDecodedSymbol> symbol = DecodeMicroQr(candidate, image);
        // The enlarged reading is the costlier one, with its own finder search, so it comes only
        // after the direct one has failed.
        if (!symbol) symbol = DecodeMicroQrRescaled(candidate, image);
        if (symbol) symbols.push_back(std::move(*symbol));
    }
    return symbols;
}

// Tries the strategies in a fixed order and stops at the first symbol. An exception in one of them
// gives up the whole triple, later strategies included.
std::optional<QrDecodedSymbol> QrReader::DecodeTriple(const QrFinderTriple& triple, const GrayImage& image,
                                                      bool acceptUncorrected) {
    std::optional<QrDecodedSymbol> symbol;
    if (!FitsLargestSymbol(triple)) return std::nullopt;
    try {
        // The strategies sample the same quadrilaterals again and again.
        const QrSamplingMemo::Scope memo;
        // The direct and the realigned decode start from the same estimate.
        QrFinderTriple estimated = triple.CopyFrom();
        QrCornerEstimator::EstimateFourthCorner(estimated, image);
        // A copy goes in because DecodeQrEstimated may overwrite the fourth corner, while the
        // realigned decode below needs the estimate as it was.
        symbol = DecodeQrEstimated(triple, estimated.CopyFrom(), image, false);
        if (!symbol) symbol = DecodeAlternative(triple, image);
        if (!symbol) symbol = DecodeRescaledCrop(triple, image);
        if (!symbol) symbol = DecodeRealignedEstimated(estimated, image);
        // Comes last, so a doubtful reading never takes the place of one that a stricter strategy
        // could give.
        if (!symbol && acceptUncorrected) symbol = DecodeUncorrected(triple, image);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!symbol) return std::nullopt;
    auto round = [](PointF p) { return Geometry2D::RoundPoint(p.X, p.Y); };
    // The strategies leave the corners unset. They are filled in here from the caller's triple,
    // which is in picture coordinates even when the text came from the enlarged crop.
    symbol->TopLeft = round(triple.TopLeftCorner);
    symbol->TopRight = round(triple.TopRightCorner);
    symbol->BottomRight = round(triple.BottomRightCorner);
    symbol->BottomLeft = round(triple.BottomLeftCorner);
    symbol->Angle = SymbolAngle(triple.TopLeftCorner.X, triple.TopLeftCorner.Y, triple.TopRightCorner.X,
                                triple.TopRightCorner.Y);
    return symbol;
}

// Works through up to three geometries: resized to the format's version, realigned at the timing
// ends, and fitted corners. SampleGridBySize is tried before SampleGrid on each, and the first
// codewords end the search.
std::optional<QrDecodedSymbol> QrReader::DecodeMicroQr(const QrFinderPatternPtr& pattern, const GrayImage& image) {
    try {
        const QrSamplingMemo::Scope memo;
        const auto located = MicroQrLocator::Locate(pattern, image);
        if (!located) return std::nullopt;
        auto format = MicroQrDecoder::ReadFormat(*located, image);
        if (!format) return std::nullopt;
        // The format's version holds over the timing count: the sides follow it.
        std::optional<MicroQrGeometry> geometry = MicroQrLocator::ResizedTo(*located, format->Version);
        auto codewords = MicroQrDecoder::ExtractCodewords(MicroQrDecoder::SampleGridBySize(*geometry, *format, image),
                                                          format->Version, format->Level, 2);
        if (!codewords)
            codewords = MicroQrDecoder::ExtractCodewords(MicroQrDecoder::SampleGrid(*geometry, *format, image),
                                                         format->Version, format->Level, 2);
        if (!codewords) {
            // Tilted or skewed symbols: the sides measured again at the timing ends.
            if (const auto realigned = MicroQrLocator::RealignFromTiming(*geometry, format->Version, image)) {
                codewords = MicroQrDecoder::ExtractCodewords(
                    MicroQrDecoder::SampleGridBySize(*realigned, *format, image), format->Version, format->Level, 2);
                if (!codewords)
                    codewords = MicroQrDecoder::ExtractCodewords(MicroQrDecoder::SampleGrid(*realigned, *format, image),
                                                                 format->Version, format->Level, 2);
            }
        }
        if (!codewords) {
            // In perspective: the corners where the fitted sides cross.
            auto fitted = MicroQrLocator::FittedCorners(*geometry, image);
            if (fitted) {
                // The format read again between the fitted corners may name another size.
                auto refitted = MicroQrDecoder::ReadFormat(*fitted, image);
                // The list holds copies, so `format` can be assigned inside the loop. When the
                // second format reading fails, value_or makes both entries the same and the second
                // round repeats the first.
                for (const auto& f : {*format, refitted.value_or(*format)}) {
                    codewords = MicroQrDecoder::ExtractCodewords(MicroQrDecoder::SampleGridBySize(*fitted, f, image),
                                                                 f.Version, f.Level, 2);
                    if (!codewords)
                        codewords = MicroQrDecoder::ExtractCodewords(MicroQrDecoder::SampleGrid(*fitted, f, image),
                                                                     f.Version, f.Level, 2);
                    if (codewords) {
                        // The segments are decoded with format->Version further down, so `format`
                        // has to be the one that gave these codewords.
                        format = f;
                        break;
                    }
                }
                // The fitted corners are reported only if they led to codewords; otherwise
                // `geometry` keeps the resized sides. `fitted` is moved from here and must not be
                // used afterwards.
                if (codewords) geometry = std::move(fitted);
            }
        }
        if (!codewords) return std::nullopt;
        auto symbol = DecodeMicroQrSegments(*codewords, format->Version);
        if (!symbol) return std::nullopt;
        auto round = [](PointF p) { return Geometry2D::RoundPoint(p.X, p.Y); };
        // Side A is taken as the top edge and side B as the left one, both starting at the
        // finder's outer corner.
        symbol->TopLeft = round(geometry->FinderCorner);
        symbol->TopRight = round(geometry->SideAEnd);
        symbol->BottomRight = round(geometry->FarCorner);
        symbol->BottomLeft = round(geometry->SideBEnd);
        symbol->Angle = SymbolAngle(geometry->FinderCorner.X, geometry->FinderCorner.Y, geometry->SideAEnd.X,
                                    geometry->SideAEnd.Y);
        return symbol;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Reads a small symbol again in an enlarged crop around its finder, then maps the corners back.
// The finder search is repeated there, because the pattern passed in is measured in the original
// pixels.
std::optional<QrDecodedSymbol> QrReader::DecodeMicroQrRescaled(const QrFinderPatternPtr& pattern,
                                                               const GrayImage& image) {
    constexpr int32_t kScale = 4;
    try {
        const double m = QrFinderGeometry::PatternModuleSize(*pattern);
        // Written as a negated comparison so that a module size that is not a number is turned
        // away too.
        if (!(m <= 3.5)) return std::nullopt;
        // Modules above 1.5 pixels: only a finder with Micro QR timing lines.
        if (m > 1.5 && !MicroQrLocator::Locate(pattern, image)) return std::nullopt;
        // The finder and up to a whole M4 symbol with its quiet zone on every side.
        const int32_t reach = SaturatingCast<int32_t>(21 * m + 2);
        // The finder does not tell which way the symbol extends, so the crop reaches equally far
        // on all sides. With modules of 2 pixels the reach is 21 x 2 + 2 = 44 and the box 89
        // pixels wide before clipping.
        const Point c = Geometry2D::RoundPoint(pattern->CentreX, pattern->CentreY);
        const Rectangle box = ImageOps::ClipToImage(image, {c.X - reach, c.Y - reach, 2 * reach + 1, 2 * reach + 1});
        if (box.Width <= 0 || box.Height <= 0) return std::nullopt;
        const GrayImage crop = ImageOps::Crop(image, box);
        // One-pixel modules keep their pixels; blurred modules of 2-3 pixels
        // are interpolated.
        const GrayImage enlarged =
            m <= 1.5 ? ImageResampler::ResizeNearest(crop, crop.Width * kScale, crop.Height * kScale)
                     : ImageResampler::ResizeBilinear(crop, crop.Width * kScale, crop.Height * kScale);
        // Clipping can move the box's corner, so the centre is taken relative to box.X and box.Y
        // before scaling.
        const PointF centre{(pattern->CentreX - static_cast<float>(box.X)) * kScale,
                            (pattern->CentreY - static_cast<float>(box.Y)) * kScale};
        for (const QrFinderPatternPtr& p : QrFinderPatternFinder::FindFinderPatterns(enlarged)) {
            // Skips other finders in the crop. The limit is three modules in enlarged pixels:
            // modules of 1 pixel give 3 x 4 x 1 = 12.
            if (Geometry2D::DistanceF(p->CentreX, p->CentreY, centre.X, centre.Y) > 3.0 * kScale * m) continue;
            std::optional<QrDecodedSymbol> symbol = DecodeMicroQr(p, enlarged);
            if (!symbol) continue;
            // Undoes the scale and then the crop offset: x = 90 in a crop starting at 100 becomes
            // 90 / 4 + 100 = 122. The angle needs no change, as both axes are scaled alike.
            for (Point* q : {&symbol->TopLeft, &symbol->TopRight, &symbol->BottomRight, &symbol->BottomLeft})
                *q = {q->X / kScale + box.X, q->Y / kScale + box.Y};
            return symbol;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The version goes to the decoder because the width of the character counts depends on it. Corners
// and angle are left for the caller.
std::optional<QrDecodedSymbol> QrReader::DecodeQrSegments(const std::vector<uint8_t>& codewords, int32_t version) {
    BitStreamReader reader(BitStreamReader::BytesToBits(codewords));
    QrBitStreamDecoder decoder(version);
    std::optional<QrStreamText> text = decoder.Decode(reader);
    if (!text) return std::nullopt;
    QrDecodedSymbol symbol;
    symbol.Symbology = QrDecodedSymbol::Kind::QrCode;
    symbol.Text = std::move(text->Text);
    symbol.Bytes = std::move(text->Bytes);
    // The structured-append fields belong to the decoder object and are copied only after Decode
    // has run.
    symbol.SequenceIndex = decoder.SequenceIndex;
    symbol.SymbolCount = decoder.SymbolCount;
    symbol.Parity = decoder.Parity;
    return symbol;
}

std::optional<QrDecodedSymbol> QrReader::DecodeMicroQrSegments(const MicroQrCodewords& codewords, int32_t version) {
    const std::vector<uint8_t> all = BitStreamReader::BytesToBits(codewords.Data);
    BitStreamReader reader;
    // Micro QR data can end in the middle of a byte, as M1 and M3 close with a 4-bit codeword, so
    // BitCount and not the byte count sets the end of the stream.
    reader.AppendBits(all, codewords.BitCount);
    std::optional<QrStreamText> text = MicroQrBitStreamDecoder(version).Decode(reader);
    if (!text) return std::nullopt;
    QrDecodedSymbol symbol;
    symbol.Symbology = QrDecodedSymbol::Kind::MicroQr;
    symbol.Text = std::move(text->Text);
    symbol.Bytes = std::move(text->Bytes);
    return symbol;
}

// Measures the top edge against a horizontal ray to the right of its start, which gives an
// unsigned angle from 0 to pi. With y growing downwards, an edge that does not rise is turned into
// 2 pi minus that angle: one pointing straight down gives 3 pi / 2, about 4.71. This applies only
// above 0.0873 radians (5 degrees).
double QrReader::SymbolAngle(float x1, float y1, float x2, float y2) {
    double theta = std::fabs(Geometry2D::VertexAngleF(x1, y1, x1 + 100, y1, x2, y2));
    if (theta > 0.08726646259971647 && y2 - y1 >= 0) theta = 6.283185307179586 - theta;
    return theta;
}

GrayImage QrReader::InvertedImage(const GrayImage& image) {
    GrayImage inverted = GrayImage::GrayImageCopy(image);
    // For a byte, ~v equals 255 - v, so 200 becomes 55. The caller's picture is untouched, as the
    // work is done on a copy.
    for (uint8_t& v : inverted.Pixels) v = static_cast<uint8_t>(~v);
    return inverted;
}

// Keeps corrected symbols unconditionally, and an uncorrected one only if its box meets no other
// symbol's. The test runs against the full input, not the kept list, so two uncorrected symbols
// that overlap are both dropped. The order is preserved.
std::vector<QrDecodedSymbol> QrReader::RemoveOverlaps(const std::vector<QrDecodedSymbol>& symbols) {
    std::vector<QrDecodedSymbol> kept;
    for (size_t i = 0; i < symbols.size(); ++i) {
        bool keep = !symbols[i].Uncorrected;
        if (!keep) {
            keep = true;
            const Rectangle box = BoxOf(symbols[i]);
            for (size_t j = 0; j < symbols.size() && keep; ++j)
                if (j != i && Intersect(box, BoxOf(symbols[j]))) keep = false;
        }
        if (keep) kept.push_back(symbols[i]);
    }
    return kept;
}

// Copies the patterns themselves and not just the pointers, which is why RemoveTripleCandidates
// has to match by position.
std::vector<QrFinderPatternPtr> QrReader::MicroQrCandidates(const std::vector<QrFinderPatternPtr>& patterns) {
    std::vector<QrFinderPatternPtr> copies;
    copies.reserve(patterns.size());
    for (const auto& p : patterns) copies.push_back(p->CopyFrom());
    return copies;
}

// A candidate counts as the triple's finder when the centres lie at most 3 pixels apart: an offset
// of (2, 2) is 2.83 and is removed, (3, 3) is 4.24 and stays. Corner finders of a decoded QR Code
// would otherwise be tried as Micro QR symbols.
void QrReader::RemoveTripleCandidates(std::vector<QrFinderPatternPtr>& candidates, const QrFinderTriple& triple) {
    std::erase_if(candidates, [&](const QrFinderPatternPtr& c) {
        for (const QrFinderPattern* p : {triple.TopLeft.get(), triple.TopRight.get(), triple.BottomLeft.get()})
            if (Geometry2D::DistanceF(c->CentreX, c->CentreY, p->CentreX, p->CentreY) <= 3.0) return true;
        return false;
    });
}

}  // namespace zelkar::recognition
