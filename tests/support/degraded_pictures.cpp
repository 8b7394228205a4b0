/*
 * Makes barcode test pictures: zint encodes the content, the symbols are laid out on a label of
 * cells at eight pixels a module, and the label is warped onto a synthetic surface. RandomSymbol
 * supplies content. DegradedPicture builds the label, places its corners, paints the surface,
 * samples the label back through the inverse projective map, then applies ramp, blur and grain in
 * that order. EncodedPng packs the gray result for decoders. Both seeded entry points create their
 * own Random and hand it on by reference, so adding or moving one draw changes what the later
 * draws return.
 */
#include "support/degraded_pictures.hpp"

#include <zint.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

#include "platform/raster/bitmap.hpp"
#include "platform/raster/canvas.hpp"
#include "platform/raster/codec.hpp"
#include "platform/raster/paint.hpp"
#include "platform/raster/typeface.hpp"
#include "util/stream.hpp"

namespace zelkar::testing {

namespace {

// zint draws two pixels a module per unit of scale: eight pixels a module.
constexpr int kSourceModule = 8;

// SplitMix64: small, fixed, the same on every platform.
struct Random {
    uint64_t state;
    // Advances the state by a fixed odd step, then mixes a copy of it. The arithmetic wraps modulo
    // 2^64, and a zero state works like any other.
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53: the
    // result lies in [0, 1) and never reaches 1.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Both ends are included: Between(1, 9) adds a remainder of 0 to 8 to 1. hi must not be below
    // lo, since hi = lo - 1 would make the modulus zero.
    int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
    double Gaussian() {  // Box-Muller
        // 1 - Unit() lies in (0, 1], which keeps the logarithm finite. A call uses up two draws
        // and returns one value; the sine partner is not kept.
        const double u = 1.0 - Unit(), v = Unit();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
    }
};

std::string Digits(Random& r, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + r.Between(0, 9)));
    return s;
}

// One draw a character. The alphabet must not be empty, because its size sets the upper bound
// given to Between.
std::string Characters(Random& r, int n, std::string_view alphabet) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(alphabet[static_cast<size_t>(r.Between(0, static_cast<int>(alphabet.size()) - 1))]);
    return s;
}

// Weights the digits 3, 1, 3, ... starting from the rightmost, so the length of the input does not
// matter. "1234567" sums to 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60.
char Gs1Check(const std::string& digits) {
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i)
        sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    // The outer modulo handles sums that are already multiples of ten: for 60, 10 - 0 = 10 becomes
    // 0 and not a character past '9'.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

using Symbol = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

// Encodes and rasterises in one step. The returned Symbol owns the bitmap and the text, so it must
// outlive any reading of them; on a throw its deleter still frees the zint object. Results below
// ZINT_ERROR, warnings among them, count as success.
Symbol Encoded(const TestSymbol& symbol, bool quietZones) {
    Symbol s(ZBarcode_Create(), ZBarcode_Delete);
    s->symbology = symbol.Zint;
    s->scale = kSourceModule / 2.0f;
    // Keeps the human-readable line out of the bitmap, where it would become ink on the label. The
    // text field is still filled, and RandomSymbol reads it.
    s->show_hrt = 0;
    s->option_2 = symbol.Option2;
    s->option_3 = symbol.Option3;
    if (symbol.Height > 0) s->height = symbol.Height;
    if (quietZones) s->output_options |= BARCODE_QUIET_ZONES;
    if (ZBarcode_Encode_and_Buffer(s.get(), reinterpret_cast<const unsigned char*>(symbol.Input.data()),
                                   static_cast<int>(symbol.Input.size()), 0) >= ZINT_ERROR)
        throw std::runtime_error("zint: " + std::string(s->errtxt));
    return s;
}

// Encodes without drawing and reports a refusal as false where Encoded would throw, which lets
// RandomSymbol retry UPC-E digits in a loop.
bool Accepted(const TestSymbol& symbol) {
    Symbol s(ZBarcode_Create(), ZBarcode_Delete);
    s->symbology = symbol.Zint;
    return ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(symbol.Input.data()),
                           static_cast<int>(symbol.Input.size())) < ZINT_ERROR;
}

// The label in source pixels: 0 nothing (the surface shows), 1 paper, 2 ink.
struct Source {
    int Width = 0, Height = 0;
    // Row by row, Width cells a row. At does not check its coordinates, whereas Fill clips to the
    // label.
    std::vector<uint8_t> Cells;
    uint8_t& At(int x, int y) { return Cells[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)]; }
    // The box is half-open: x1 and y1 are not painted, so a box of zero width or height paints
    // nothing.
    void Fill(int x0, int y0, int x1, int y1, uint8_t v) {
        for (int y = std::max(0, y0); y < std::min(Height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(Width, x1); ++x) At(x, y) = v;
    }
};

// Lays the symbols out in a grid whose cells all have the size of the largest symbol, with smaller
// ones centred. With negative QuietModules zint draws the quiet zones into its bitmaps and no
// margin is added here; otherwise the bitmaps come without them and the cell supplies the margin.
Source Label(const Layout& layout, const Degradation& d) {
    const bool own = d.QuietModules < 0;
    const int quiet = own ? 0 : d.QuietModules * kSourceModule;
    std::vector<Symbol> symbols;
    int cellW = 0, cellH = 0;
    for (const TestSymbol& t : layout.Symbols) {
        symbols.push_back(Encoded(t, own));
        cellW = std::max(cellW, symbols.back()->bitmap_width + 2 * quiet);
        cellH = std::max(cellH, symbols.back()->bitmap_height + 2 * quiet);
    }
    // Needs at least one symbol, or the clamp's bounds would cross. The row count rounds up: 5
    // symbols in 2 columns give (5 + 2 - 1) / 2 = 3 rows.
    const int columns = std::clamp(layout.Columns, 1, static_cast<int>(symbols.size()));
    const int rows = (static_cast<int>(symbols.size()) + columns - 1) / columns;
    const int gap = static_cast<int>(std::lround(layout.RowGapModules * kSourceModule));
    const int rule = d.ClutterSides != 0 ? static_cast<int>(std::lround(d.ClutterModules * kSourceModule)) : 0;
    const int labelW = columns * cellW, labelH = rows * cellH + (rows - 1) * gap;
    // The rule's width is reserved on all four sides even if only some are drawn. This keeps the
    // label centred, and the strips without a rule stay 0, so the surface shows there.
    Source s{labelW + 2 * rule, labelH + 2 * rule, {}};
    s.Cells.assign(static_cast<size_t>(s.Width) * static_cast<size_t>(s.Height), 0);
    s.Fill(rule, rule, rule + labelW, rule + labelH, 1);
    for (size_t i = 0; i < symbols.size(); ++i) {
        const zint_symbol& z = *symbols[i];
        // The remainder of i gives the column and the quotient the row. The last term centres a
        // symbol narrower than its cell.
        const int x0 = rule + static_cast<int>(i) % columns * cellW + (cellW - z.bitmap_width) / 2;
        const int y0 = rule + static_cast<int>(i) / columns * (cellH + gap) + (cellH - z.bitmap_height) / 2;
        // zint's bitmap has three bytes a pixel. The first alone decides between ink and paper,
        // which is enough for black on white. Light pixels are left as the paper filled in above.
        for (int y = 0; y < z.bitmap_height; ++y)
            for (int x = 0; x < z.bitmap_width; ++x)
                if (z.bitmap[3 * (static_cast<size_t>(y) * static_cast<size_t>(z.bitmap_width) + static_cast<size_t>(x))] < 128)
                    s.At(x0 + x, y0 + y) = 2;
    }
    if (d.ClutterSides & 1) s.Fill(0, 0, s.Width, rule, 2);
    if (d.ClutterSides & 2) s.Fill(s.Width - rule, 0, s.Width, s.Height, 2);
    if (d.ClutterSides & 4) s.Fill(0, s.Height - rule, s.Width, s.Height, 2);
    if (d.ClutterSides & 8) s.Fill(0, 0, rule, s.Height, 2);
    return s;
}

struct Point {
    double X, Y;
};

// The projective map of the unit square onto a quad (corners in the order
// (0,0), (1,0), (1,1), (0,1)), as a 3 x 3 matrix, and its inverse.
using Matrix = std::array<double, 9>;

// Row-major, applied as x = (m0 u + m1 v + m2) / (m6 u + m7 v + 1), and likewise for y. At (1, 0)
// the numerator is (1 + g) q1.X and the divisor 1 + g, which gives q1.X. For a parallelogram dx3
// and dy3 are 0, so g and h vanish and the map is affine. The corners must not collapse onto a
// line, or den is zero.
Matrix SquareToQuad(const std::array<Point, 4>& q) {
    const double dx1 = q[1].X - q[2].X, dx2 = q[3].X - q[2].X, dx3 = q[0].X - q[1].X + q[2].X - q[3].X;
    const double dy1 = q[1].Y - q[2].Y, dy2 = q[3].Y - q[2].Y, dy3 = q[0].Y - q[1].Y + q[2].Y - q[3].Y;
    const double den = dx1 * dy2 - dx2 * dy1;
    const double g = (dx3 * dy2 - dx2 * dy3) / den, h = (dx1 * dy3 - dx3 * dy1) / den;
    return {q[1].X - q[0].X + g * q[1].X, q[3].X - q[0].X + h * q[3].X, q[0].X,
            q[1].Y - q[0].Y + g * q[1].Y, q[3].Y - q[0].Y + h * q[3].Y, q[0].Y, g, h, 1};
}

// Returns the adjugate without dividing by the determinant. Callers must therefore divide by the
// third row's result, as the sampling loop does; there the missing factor cancels.
Matrix Inverse(const Matrix& m) {
    const Matrix adj = {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                        m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                        m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    return adj;  // a projective map is defined up to scale
}

// The label's corners in the picture, about (0, 0): scaled to the module
// size, one edge shrunk about its middle, turned.
std::array<Point, 4> Corners(const Source& s, const Degradation& d) {
    // w and h are half extents. At 3 picture pixels a module k is 0.375, so a module's 8 source
    // pixels become 3.
    const double k = d.ModulePixels / kSourceModule, w = s.Width * k / 2, h = s.Height * k / 2;
    std::array<Point, 4> q = {Point{-w, -h}, Point{w, -h}, Point{w, h}, Point{-w, h}};
    // Edge a runs from corner a to the next one round, so 3 (left) joins corners 3 and 0. Both
    // corners are pulled towards a midpoint fixed before either moves.
    const int a = std::clamp(d.ShrunkEdge, 0, 3), b = (a + 1) % 4;
    const Point mid{(q[a].X + q[b].X) / 2, (q[a].Y + q[b].Y) / 2};
    for (int i : {a, b}) q[i] = {mid.X + (q[i].X - mid.X) * (1 - d.Shrink), mid.Y + (q[i].Y - mid.Y) * (1 - d.Shrink)};
    const double t = d.TurnDegrees * std::numbers::pi / 180, c = std::cos(t), sn = std::sin(t);
    // y grows downwards, so these signs turn counter-clockwise on screen: at 90 degrees (1, 0)
    // goes to (0, -1), which is up. The new point is complete before p is overwritten, so both
    // terms use the old X.
    for (Point& p : q) p = {p.X * c + p.Y * sn, -p.X * sn + p.Y * c};
    return q;
}

// Separable Gaussian blur, edges clamped.
void Smooth(std::vector<double>& v, int width, int height, double sigma) {
    // The kernel reaches three sigmas to either side: sigma 1.5 gives r = 5 and 11 weights. sigma
    // must be above zero because the exponent divides by it.
    const int r = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<double> kernel(static_cast<size_t>(2 * r + 1));
    double total = 0;
    for (int i = -r; i <= r; ++i) total += kernel[static_cast<size_t>(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
    // With weights that sum to 1, a flat area keeps its level.
    for (double& k : kernel) k /= total;
    std::vector<double> line;
    // Rows first, then columns; a 2D Gaussian splits this way, at a cost that grows with r and not
    // with its square.
    for (int axis = 0; axis < 2; ++axis) {
        const int n = axis == 0 ? width : height, lines = axis == 0 ? height : width;
        const size_t step = axis == 0 ? 1 : static_cast<size_t>(width);
        for (int l = 0; l < lines; ++l) {
            const size_t base = axis == 0 ? static_cast<size_t>(l) * static_cast<size_t>(width) : static_cast<size_t>(l);
            line.resize(static_cast<size_t>(n));
            // The line is copied out because results go back into v in place; reading v directly
            // would mix values already smoothed into later sums.
            for (int i = 0; i < n; ++i) line[static_cast<size_t>(i)] = v[base + static_cast<size_t>(i) * step];
            for (int i = 0; i < n; ++i) {
                double sum = 0;
                for (int k = -r; k <= r; ++k)
                    sum += kernel[static_cast<size_t>(k + r)] * line[static_cast<size_t>(std::clamp(i + k, 0, n - 1))];
                v[base + static_cast<size_t>(i) * step] = sum;
            }
        }
    }
}

// Fine grain and blotches a few modules wide, scaled to the sigma.
void Mottle(std::vector<double>& picture, int width, int height, const Degradation& d, Random& random) {
    std::vector<double> sum(picture.size(), 0);
    // At 3 pixels a module the coarse layer has sigma max(4, 6) = 6. The lower limit of 4 keeps it
    // coarser than the 1.5 grain even for tiny modules.
    for (const auto& [scale, weight] : {std::pair{1.5, 0.6}, std::pair{std::max(4.0, 2 * d.ModulePixels), 1.0}}) {
        std::vector<double> noise(picture.size());
        for (double& n : noise) n = random.Gaussian();
        Smooth(noise, width, height, scale);
        double energy = 0;
        for (double n : noise) energy += n * n;
        // Smoothing shrinks the noise by an amount that depends on the scale. Dividing by the
        // measured root mean square undoes that, so the weights alone set the balance of the
        // layers.
        const double norm = weight / std::sqrt(energy / static_cast<double>(noise.size()));
        for (size_t i = 0; i < sum.size(); ++i) sum[i] += noise[i] * norm;
    }
    double energy = 0;
    for (double n : sum) energy += n * n;
    // The sum is normalised again, since two layers added together do not have unit strength. The
    // result may leave 0..255; DegradedPicture clamps only at the very end.
    const double norm = d.MottleSigma / std::sqrt(energy / static_cast<double>(sum.size()));
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = d.SurfaceLevel + sum[i] * norm;
}

// Draws black text on a white bitmap, then uses its darkness as a blend factor between Light and
// Ink, so antialiased glyph edges become levels in between. All of picture is overwritten.
void TextPage(std::vector<double>& picture, int width, int height, const Degradation& d, Random& random) {
    static const char16_t* const kWords[] = {u"Lot", u"batch", u"net", u"weight", u"500", u"g", u"best", u"before",
                                             u"store", u"dry", u"made", u"in", u"EU", u"ref", u"No.", u"12/2025",
                                             u"ingredients:", u"sugar", u"water", u"salt", u"(E330)", u"0.25", u"kg"};
    auto bitmap = raster::Bitmap::Make({width, height, raster::kNative32, raster::AlphaType::Opaque});
    bitmap->EraseColor(0xFFFFFFFFu);
    {
        raster::Canvas canvas(*bitmap);
        // Line height in picture pixels: 5 modules of 3 pixels give 15, and a font size of 10.5.
        // It must be positive, or the loop over y would not advance.
        const float line = static_cast<float>(d.TextModules * d.ModulePixels);
        const raster::Font font(raster::Typeface::Default(), line * 0.7f);
        raster::Paint paint;
        paint.antiAlias = true;
        for (float y = line * static_cast<float>(random.Unit()); y < static_cast<float>(height) + line; y += line) {
            std::u16string text;
            while (font.MeasureText(text) < static_cast<float>(width) + line * 4)
                text += std::u16string(kWords[random.Next() % std::size(kWords)]) + u" ";
            canvas.DrawPath(font.TextPath(text, -line * 4 * static_cast<float>(random.Unit()), y), paint);
        }
    }
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = bitmap->Row(y);
        for (int x = 0; x < width; ++x) {
            const double ink = 1.0 - static_cast<double>(row[x] & 0xFFu) / 255.0;
            picture[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                d.Light + (d.Ink - d.Light) * ink;
        }
    }
}

}  // namespace

TestSymbol RandomSymbol(TestSymbology family, uint64_t seed, int addOnDigits, int length) {
    // The odd multiplier maps different seeds to different states within a family, and adding the
    // family separates the content of families that share a seed.
    Random r{seed * 0x2545F4914F6CDD1Dull + static_cast<uint64_t>(family)};
    constexpr std::string_view kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr std::string_view kMixed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -.";
    TestSymbol t;
    // A positive length replaces the random one and skips its draw, so the characters that follow
    // differ from those of a call without it, even at equal length.
    const auto text = [&](int lo, int hi, std::string_view alphabet) {
        t.Input = Characters(r, length > 0 ? length : r.Between(lo, hi), alphabet);
        t.Text = t.Input;
    };
    // Cases that return have their Text complete. Those that break go on to the tail, where
    // EAN/UPC content gets its Text from zint.
    switch (family) {
        case TestSymbology::Ean13: t.Zint = BARCODE_EANX; t.Input = std::to_string(r.Between(1, 9)) + Digits(r, 11); break;
        case TestSymbology::Ean8: t.Zint = BARCODE_EANX; t.Input = Digits(r, 7); break;
        case TestSymbology::UpcA: t.Zint = BARCODE_UPCA; t.Input = Digits(r, 11); break;
        case TestSymbology::UpcE: t.Zint = BARCODE_UPCE; t.Input = "0" + Digits(r, 6); break;
        case TestSymbology::Code128: t.Zint = BARCODE_CODE128; text(6, 14, kAlnum); break;
        case TestSymbology::Gs1_128: {
            t.Zint = BARCODE_GS1_128;
            const std::string gtin = Digits(r, 13);
            char yymmdd[16];
            // Days stop at 28 so that the date exists in any month.
            std::snprintf(yymmdd, sizeof yymmdd, "%02d%02d%02d", r.Between(24, 35), r.Between(1, 12), r.Between(1, 28));
            const std::string batch = Characters(r, r.Between(4, 8), kAlnum);
            t.Input = "[01]" + gtin + Gs1Check(gtin) + "[17]" + std::string(yymmdd) + "[10]" + batch;
            t.Text = "(01)" + gtin + Gs1Check(gtin) + "(17)" + std::string(yymmdd) + "(10)" + batch;
            return t;
        }
        case TestSymbology::DataMatrix: t.Zint = BARCODE_DATAMATRIX; t.Option3 = DM_SQUARE; text(8, 60, kMixed); return t;
        case TestSymbology::Pdf417: t.Zint = BARCODE_PDF417; text(8, 60, kMixed); return t;
        case TestSymbology::QrCode: t.Zint = BARCODE_QRCODE; text(8, 60, kMixed); return t;
        case TestSymbology::MicroQr: t.Zint = BARCODE_MICROQR; text(4, 12, kAlnum); return t;
    }
    if (t.Zint == BARCODE_CODE128) return t;
    // Not every six digits stand for a zero-suppressed UPC-A: drawn again until zint takes them.
    while (t.Zint == BARCODE_UPCE && !Accepted(t)) t.Input = "0" + Digits(r, 6);
    // EAN/UPC: zint's human-readable text holds the check digit.
    const Symbol s = Encoded(t, false);
    // Read before the add-on joins Input, so Text holds the main symbol alone. The add-on digits
    // are also drawn last: a seed gives the same main digits with or without them. Counts other
    // than 2 and 5 add nothing.
    t.Text = reinterpret_cast<const char*>(s->text);
    if (addOnDigits == 2 || addOnDigits == 5) {
        t.AddOn = Digits(r, addOnDigits);
        t.Input += "+" + t.AddOn;
    }
    return t;
}

GrayPicture DegradedPicture(const Layout& layout, const Degradation& d, uint64_t seed) {
    Random random{seed};
    const Source source = Label(layout, d);
    std::array<Point, 4> quad = Corners(source, d);
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const Point& p : quad) {
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    }
    const int width = d.Width > 0 ? d.Width : std::max(320, static_cast<int>(std::ceil((maxX - minX) * 1.8)));
    const int height = d.Height > 0 ? d.Height : std::max(240, static_cast<int>(std::ceil((maxY - minY) * 1.8)));
    // Centres the bounding box, then shifts it by a fraction of half the free room. With width 720
    // and an extent of 400, OffsetX = 1 moves it by 160 and its right side meets the picture's
    // edge. A label larger than the picture has no free room, and the offset is ignored.
    double cx = width / 2.0 - (minX + maxX) / 2 + d.OffsetX * std::max(0.0, width - (maxX - minX)) / 2;
    double cy = height / 2.0 - (minY + maxY) / 2 + d.OffsetY * std::max(0.0, height - (maxY - minY)) / 2;
    // Comes after the offset, which would otherwise bring the fraction back. The whole label moves
    // by at most half a pixel on each axis.
    if (d.WholePixel) {
        cx += std::round(quad[0].X + cx) - (quad[0].X + cx);
        cy += std::round(quad[0].Y + cy) - (quad[0].Y + cy);
    }
    for (Point& p : quad) p = {p.X + cx, p.Y + cy};

    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<double> picture(n, d.Light);
    // The surface must be finished before the label is sampled, because cells of value 0 keep what
    // is already in the picture. Plain paper uses no draws.
    if (d.Background == Surface::Mottle) Mottle(picture, width, height, d, random);
    if (d.Background == Surface::Text) TextPage(picture, width, height, d, random);

    // Each picture pixel in the label's bounds: 4 x 4 samples (or one) mapped back onto the label.
    const int subsamples = d.Antialiased ? 4 : 1;
    const Matrix back = Inverse(SquareToQuad(quad));
    // The bounds were measured before the quad was moved, hence cx and cy here. They are clipped
    // to the picture, so a label that sticks out is cut off.
    const int x0 = std::max(0, static_cast<int>(std::floor(minX + cx))), x1 = std::min(width, static_cast<int>(std::ceil(maxX + cx)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(minY + cy))), y1 = std::min(height, static_cast<int>(std::ceil(maxY + cy)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Holds the surface level while the samples are summed and is written only afterwards;
            // samples that miss the label add this level, which blends the label's edge into the
            // surface.
            double& pixel = picture[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            double sum = 0;
            for (int j = 0; j < subsamples; ++j)
                for (int i = 0; i < subsamples; ++i) {
                    // Samples sit at the centres of equal parts: 0.125, 0.375, 0.625 and 0.875 for
                    // four, 0.5 for one.
                    const double px = x + (i + 0.5) / subsamples, py = y + (j + 0.5) / subsamples;
                    const double w = back[6] * px + back[7] * py + back[8];
                    const double u = (back[0] * px + back[1] * py + back[2]) / w;
                    const double v = (back[3] * px + back[4] * py + back[5]) / w;
                    // floor and not a plain cast: a cast would turn -0.3 into 0 and smear the
                    // first row and column outside the label.
                    const int sx = static_cast<int>(std::floor(u * source.Width)), sy = static_cast<int>(std::floor(v * source.Height));
                    uint8_t cell = 0;
                    if (sx >= 0 && sy >= 0 && sx < source.Width && sy < source.Height)
                        cell = source.Cells[static_cast<size_t>(sy) * static_cast<size_t>(source.Width) + static_cast<size_t>(sx)];
                    sum += cell == 0 ? pixel : cell == 1 ? d.Light : d.Ink;
                }
            pixel = sum / (subsamples * subsamples);
        }

    if (d.RampLow < 1) {
        const double a = d.RampDegrees * std::numbers::pi / 180, ux = -std::cos(a), uy = -std::sin(a);
        // lo and span are the least value and the range of the projection over the picture, which
        // bring t into 0..1. At RampDegrees 0 and width 100, lo is -100 and span 100: x = 0 gives
        // t = 1, the darkest, and x = 99 gives 0.01.
        const double lo = std::min(0.0, ux * width) + std::min(0.0, uy * height);
        const double span = std::abs(ux) * width + std::abs(uy) * height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double t = ((x * ux + y * uy) - lo) / span;  // 0 lit, 1 darkest
                picture[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] *= 1 - (1 - d.RampLow) * t;
            }
    }
    // Blur follows the ramp and precedes the grain, so the grain stays sharp from pixel to pixel.
    // The test also keeps a zero sigma out of Smooth.
    if (d.BlurSigma > 0) Smooth(picture, width, height, d.BlurSigma);

    GrayPicture out{width, height, std::vector<uint8_t>(n)};
    for (size_t i = 0; i < n; ++i) {
        const double v = picture[i] + (d.Grain > 0 ? d.Grain * random.Gaussian() : 0.0);
        // Mottle and grain can overshoot, so the value is clamped before the cast; 260 would
        // otherwise wrap to 4.
        out.pixels[i] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
    return out;
}

std::vector<uint8_t> EncodedPng(const GrayPicture& picture) {
    auto bitmap = raster::Bitmap::Make({picture.width, picture.height, raster::kNative32, raster::AlphaType::Opaque});
    if (!bitmap) throw std::runtime_error("picture too large");
    for (int y = 0; y < picture.height; ++y) {
        uint32_t* row = bitmap->Row(y);
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t v = picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
            // Opaque, with the gray level repeated in all three colour bytes, so the order of the
            // channels makes no difference.
            row[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
    }
    bitmap->NotifyPixelsChanged();
    MemoryStream stream;
    if (!raster::EncodeImage(*bitmap, raster::EncodedFormat::Png, 100, stream)) throw std::runtime_error("PNG encoding failed");
    return stream.ToArray();
}

}  // namespace zelkar::testing
