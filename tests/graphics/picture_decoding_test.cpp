/*
 * Follows pictures from encoded bytes to pixels: raster formats against ImageMagick's output,
 * metafiles played into a bitmap, and the placeholder that stands in when a recognised file cannot
 * be decoded. The metafile tests install a fake player and a fake rasterizer through program-wide
 * hooks, and clear them afterwards so that other tests do not meet them. Several cases sit right
 * at a size limit, to fix which side of it still passes. The last test feeds in cut and altered
 * files and accepts either an image or a library Error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>

#include "graphics/bitmap_codec.hpp"
#include "graphics/bmp_headers.hpp"
#include "graphics/image.hpp"
#include "graphics/image_decoder.hpp"
#include "graphics/metafile/metafile_player.hpp"
#include "metafile_builders.hpp"
#include "picture_corpus.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"

namespace zelkar::graphics {
namespace {

using testing::PictureCorpus;
using Bytes = std::vector<uint8_t>;

// Makes a new stream for every load, since loading can close the stream it is given.
std::shared_ptr<MemoryStream> StreamOf(const Bytes& bytes) { return std::make_shared<MemoryStream>(bytes); }

// Puts the lowest byte first, whatever the host's own order. The index is not checked, so the
// caller has to make sure that four bytes follow at.
uint32_t U32At(const Bytes& b, size_t at) {
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

// A stand-in for the metafile player: EMF bounds and resolution from the
// header record, and a group that remembers the size it was played at.
struct PlayedGroupMark final : DrawingItem {
    int32_t width, height;
    PlayedGroupMark(int32_t w, int32_t h) : width(w), height(h) {}
    void Accept(ItemVisitor&) override {}
};

class FakeDocument final : public MetafileDocumentBackend {
public:
    Rectangle bounds;
    float dpiX = 96, dpiY = 96;
    Rectangle Bounds() const override { return bounds; }
    float GetDpiX() const override { return dpiX; }
    float GetDpiY() const override { return dpiY; }
};

struct FakePlayer final : MetafilePlayer {
    bool produceNothing = false;
    // Starts at -1, a value no test here passes in, so a converter that never ran can be told
    // apart from one that ran.
    int32_t lastRenderMode = -1;
    bool lastSecondFlag = false;

    std::unique_ptr<MetafileDocumentBackend> Open(std::shared_ptr<Stream> stream, int32_t kind, Size) override {
        if (kind != MetafileKind::kEmf) throw NotSupportedException("only EMF here");
        const Bytes head = stream->ReadToEnd();
        // The last field read below starts at 84 and takes 4 bytes, so 88 bytes are the least that
        // can be read.
        if (head.size() < 88) throw EndOfDataException();
        auto doc = std::make_unique<FakeDocument>();
        // The edges are read as signed numbers, which lets a header describe a negative size, as
        // one of the tests below does.
        const int32_t l = static_cast<int32_t>(U32At(head, 8)), t = static_cast<int32_t>(U32At(head, 12));
        // The size is right minus left without adding 1, so an edge pair of 0 and 300 gives a
        // width of 300.
        doc->bounds = {l, t, static_cast<int32_t>(U32At(head, 16)) - l, static_cast<int32_t>(U32At(head, 20)) - t};
        const double mmX = U32At(head, 80), mmY = U32At(head, 84);
        // Pixels divided by millimetres, times 25.4, gives dots per inch: 1000 / 254 * 25.4 = 100.
        // A size of 0 mm gives 0 instead of a division by zero.
        doc->dpiX = mmX == 0 ? 0 : static_cast<float>(U32At(head, 72) / mmX * 25.4);
        doc->dpiY = mmY == 0 ? 0 : static_cast<float>(U32At(head, 76) / mmY * 25.4);
        return doc;
    }

    struct Converter final : MetafileConverterBackend {
        // Not owned; the installed player has to outlive its converters.
        FakePlayer* player;
        std::shared_ptr<GroupItem> ConvertToSize(const MetafilePlaybackOptions& options, int32_t w, int32_t h) override {
            player->lastRenderMode = options.renderMode;
            player->lastSecondFlag = options.secondFlag;
            // Stands for a conversion that yields nothing, which the loader has to turn into an
            // error.
            if (player->produceNothing) return nullptr;
            auto group = std::make_shared<GroupItem>();
            group->Add(std::make_shared<PlayedGroupMark>(w, h));
            return group;
        }
    };

    std::unique_ptr<MetafileConverterBackend> CreateConverter(MetafileDocumentBackend&, int32_t,
                                                              const MetafileConversionContext&) override {
        auto c = std::make_unique<Converter>();
        c->player = this;
        return c;
    }
};

// Fills the fitted rectangle with opaque green when the group was played at
// the target's size.
struct FakeRasterizer final : DisplayListRasterizer {
    void RenderFitted(GroupItem& group, raster::Canvas& canvas, const MetafilePlaybackOptions&, int32_t w, int32_t h,
                      RectangleF) override {
        // The fake converter adds a single mark as the first child, and at() throws if the group
        // is empty.
        auto* mark = dynamic_cast<PlayedGroupMark*>(group.Children().at(0).get());
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->Parent(), &group);
        // Green appears only when both sizes agree, so a later check of one pixel also proves that
        // the metafile was played at the bitmap's own size.
        if (mark->width == w && mark->height == h) canvas.Clear(0xFF00FF00u);
    }
};

class MetafileLoading : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept by the fixture as well as by the hook, so a test can set produceNothing beforehand
        // and read the recorded options afterwards.
        player = std::make_shared<FakePlayer>();
        MetafilePlayer::Install(player);
        DisplayListRasterizer::Install(std::make_shared<FakeRasterizer>());
    }
    void TearDown() override {
        MetafilePlayer::Install(nullptr);
        DisplayListRasterizer::Install(nullptr);
    }
    std::shared_ptr<FakePlayer> player;
};

// Builds a header record of 108 bytes and an end record of 20, which together fill the 128. Left
// and top stay 0, so right and bottom are the width and height.
Bytes MakeEmf(int32_t width, int32_t height) {
    Bytes b(128, 0);
    // Copies in the host's byte order, while U32At reads the lowest byte first, so the two agree
    // on a little-endian host.
    auto put = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    put(0, 1);
    put(4, 108);
    put(16, static_cast<uint32_t>(width));
    put(20, static_cast<uint32_t>(height));
    put(40, 0x464D4520);
    // A device of 1000 by 1000 pixels on 254 by 127 mm, which gives 100 dots per inch across and
    // 200 down. The difference shows up any mix-up of the two axes.
    put(72, 1000);
    put(76, 1000);
    put(80, 254);
    put(84, 127);
    put(108, 14);
    put(112, 20);
    return b;
}

// The longer side is brought down to 2048 and the other follows in proportion. 4096 x 1000 is
// halved to 2048 x 500, and 3000 x 7 gives 4.78, cut to 4. For 100000 x 1 the height would be 0,
// so it is held at 1. Exactly 2048 is not reduced.
TEST_F(MetafileLoading, RasterisedAtItsBoundsWithTheWidthAndHeightCap) {
    struct Case {
        int32_t w, h, wantW, wantH;
        bool reduced;
    } cases[] = {
        {300, 200, 300, 200, false}, {2048, 1000, 2048, 1000, false}, {4096, 1000, 2048, 500, true},
        {3000, 7, 2048, 4, true},    {100, 4096, 50, 2048, true},     {100000, 1, 2048, 1, true},
    };
    for (const Case& c : cases) {
        auto doc = std::make_shared<MetafileDocument>(StreamOf(MakeEmf(c.w, c.h)));
        DecodedPicture d = ImageDecoder::RasteriseMetafile(doc, ImageFormatCode::kEmf, true);
        ASSERT_NE(d.bitmap, nullptr);
        EXPECT_EQ(d.bitmap->Width(), c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(d.bitmap->Height(), c.wantH) << c.w << "x" << c.h;
        EXPECT_EQ(d.reduced, c.reduced);
        EXPECT_EQ(d.bitmap->GetPixel(0, 0), 0xFF00FF00u);
    }
    // These options come from RasteriseMetafile itself, not from the test; the fake converter
    // noted them during the last of the runs.
    EXPECT_EQ(player->lastRenderMode, 1);
    EXPECT_TRUE(player->lastSecondFlag);
}

TEST_F(MetafileLoading, EmptyBoundsAndEmptyConversionsFail) {
    // Neither a width of 0 nor a negative height leaves anything to draw on, and both are refused
    // before a bitmap exists.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -5}}) {
        auto doc = std::make_shared<MetafileDocument>(StreamOf(MakeEmf(w, h)));
        EXPECT_THROW(ImageDecoder::RasteriseMetafile(doc, ImageFormatCode::kEmf, true), ArgumentException);
    }
    player->produceNothing = true;
    EXPECT_THROW(BitmapImage::FromStream(StreamOf(MakeEmf(20, 10))), ArgumentException);
}

TEST_F(MetafileLoading, ZintEmfThroughTheImageModel) {
    const auto& corpus = PictureCorpus::Get();
    ASSERT_TRUE(corpus.ok);
    auto image = ImageBase::FromFile(corpus.Path("zint.emf"));
    auto* meta = dynamic_cast<MetafileImage*>(image.get());
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(image->GetWidth(), 158);
    EXPECT_EQ(image->GetHeight(), 119);
    EXPECT_TRUE(image->ResolutionUnknown());
    // The image answers with the default of 96 because its resolution counts as unknown, while the
    // header still holds the value worked out from the file, about 84.67.
    EXPECT_EQ(image->GetHorizontalResolution(), 96);
    EXPECT_NEAR(image->Header()->HorizontalResolution(), 1000.0 / 300 * 25.4, 0.01);

    // A wide picture loaded as a bitmap reports the defaulted resolution of its reduced size.
    auto wide = BitmapImage::FromStream(StreamOf(MakeEmf(4096, 1000)));
    EXPECT_EQ(wide->GetWidth(), 2048);
    EXPECT_EQ(wide->Header()->Width(), 2048);
    EXPECT_TRUE(wide->Header()->ResolutionDefaulted());
    // This one is below the cap and keeps its size, so the header keeps the file's own 100 and 200
    // instead of a default.
    auto narrow = BitmapImage::FromStream(StreamOf(MakeEmf(400, 300)));
    EXPECT_NEAR(narrow->Header()->HorizontalResolution(), 100, 0.01);
    EXPECT_NEAR(narrow->Header()->VerticalResolution(), 200, 0.01);
}

TEST(MetafileSeam, PictureLoadingInstallsThePlaybackService) {
    // The seam alone has no player: opening a metafile is not supported.
    MetafilePlayer::Install(nullptr);
    EXPECT_THROW(MetafileDocument(StreamOf(MakeEmf(20, 10))), NotSupportedException);
    // Three bytes are not recognised as a metafile at all, and that gives a different exception
    // from a real metafile that has no player.
    EXPECT_THROW(MetafileDocument(StreamOf({1, 2, 3})), InvalidOperationException);
    // Loading a picture installs the metafile player, which plays it at the
    // size of its frame (100 x 50 mm at 3.2 pixels a millimetre, ends inclusive).
    auto picture = BitmapImage::FromStream(StreamOf(metafile::testing::EmfBuilder().Finish()));
    EXPECT_NE(MetafilePlayer::Installed(), nullptr);
    EXPECT_EQ(picture->GetWidth(), 321);
    EXPECT_EQ(picture->GetHeight(), 161);
    // The same bytes that were refused at the top now open, because the picture load has installed
    // a player.
    EXPECT_NO_THROW(MetafileDocument(StreamOf(MakeEmf(20, 10))));
    // The hook outlives this test, so it is cleared again.
    MetafilePlayer::Install(nullptr);
    MetafilePlaybackOptions options;
    for (int mode : {0, 1}) {
        options.renderMode = mode;
        EXPECT_TRUE(MetafileRenderMode::IsVectorPlayback(options));
    }
    options.renderMode = 2;
    EXPECT_FALSE(MetafileRenderMode::IsVectorPlayback(options));
}

void ExpectPixelsLike(const raster::Bitmap& bitmap, const Bytes& rgba, int tolerance, const std::string& what) {
    // Four bytes a pixel. A failed ImageMagick run gives no bytes and stops here, before rgba is
    // indexed. ASSERT leaves just this helper, so the calling test goes on.
    ASSERT_EQ(rgba.size(), static_cast<size_t>(bitmap.Width()) * bitmap.Height() * 4) << what;
    int worst = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        // Keeps the largest difference over the whole picture, so a bad decode is reported once
        // and not for every pixel.
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint32_t p = bitmap.GetPixel(x, y);
            const uint8_t* m = &rgba[(static_cast<size_t>(y) * bitmap.Width() + x) * 4];
            // GetPixel packs alpha, red, green and blue from the highest byte down, and the
            // reference bytes run red, green, blue, alpha.
            const int got[4] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF), int(p >> 24)};
            for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(got[k] - m[k]));
        }
    }
    EXPECT_LE(worst, tolerance) << what;
}

TEST(PictureDecoding, TiffCompressionsMatchImageMagick) {
    const auto& corpus = PictureCorpus::Get();
    ASSERT_TRUE(corpus.ok);
    for (const char* name : {"t_none.tif", "t_lzw.tif", "t_zip.tif", "t_packbits.tif", "t_msb.tif", "t_jpeg.tif",
                             "grey.tif"}) {
        auto image = BitmapImage::FromStream(StreamOf(corpus[name]));
        ASSERT_NE(image->GetBitmap(), nullptr);
        EXPECT_EQ(image->FormatCode(), ImageFormatCode::kTiff);
        // Decoders may round JPEG data differently, so a channel may be off by 3. The other
        // compressions lose nothing and must match exactly.
        const bool lossy = std::strcmp(name, "t_jpeg.tif") == 0;
        ExpectPixelsLike(*image->GetBitmap(), testing::MagickRgba(corpus.Path(name)), lossy ? 3 : 0, name);
    }
    // A grey TIFF: equal channels, stored in the native B, G, R, A order.
    auto grey = ImageDecoder::DecodeTiff(*StreamOf(corpus["grey.tif"]));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->GetColorType(), raster::ColorType::Bgra8888);
    const uint32_t p = grey->GetPixel(5, 5);
    EXPECT_EQ(p >> 16 & 0xFF, p & 0xFF);
    EXPECT_EQ(p >> 8 & 0xFF, p & 0xFF);
    // Neither black nor white: this shows that the pixel comes from inside the gradient, where
    // equal channels mean something.
    EXPECT_GT(p & 0xFF, 0u);
    EXPECT_LT(p & 0xFF, 255u);
}

TEST(PictureDecoding, TiffBeyondThePictureLimitsGivesNoBitmap) {
    // A valid directory of 40000 x 1 pixels (one uncompressed strip, data absent).
    Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // Writes the low byte first, to match the II mark at the start of the file.
    auto u16 = [&](uint16_t v) { t.push_back(uint8_t(v)), t.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); };
    // One directory entry of 12 bytes: tag, type, a count of 1 and the value. A 16-bit value may
    // be written as 32 bits here, because with the low byte first it still lands in the leading
    // half.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) { u16(tag), u16(type), u32(1), u32(value); };
    // The number of entries, which has to match the eight calls below.
    u16(8);
    entry(256, 4, 40000);
    entry(257, 4, 1);
    entry(258, 3, 8);
    entry(259, 3, 1);
    entry(262, 3, 1);
    entry(273, 4, 200);
    entry(278, 4, 1);
    entry(279, 4, 40000);
    u32(0);
    // The width alone is over the limit for one side, so no bitmap is made, although 40000 pixels
    // in all would be few.
    EXPECT_EQ(ImageDecoder::DecodeTiff(*StreamOf(t)), nullptr);
    auto image = BitmapImage::FromStream(StreamOf(t));
    // The placeholder, not enlarged to a header beyond the limits.
    EXPECT_EQ(image->GetWidth(), 32);
    EXPECT_EQ(image->Header()->Width(), 40000);
    // Not a TIFF that libtiff can open: the placeholder at the header's default size.
    // A directory that libtiff refuses (no length tag): the placeholder at the header's size.
    Bytes noLength = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0, 1, 3, 0, 1, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0};
    auto bad = BitmapImage::FromStream(StreamOf(noLength));
    // The directory holds a width of 50 and nothing else, so the height of 100 is the header's
    // default.
    EXPECT_EQ(bad->GetWidth(), 50);
    EXPECT_EQ(bad->GetHeight(), 100);
}

TEST(PictureDecoding, HeaderSizeEnlargementKeepsToTheDecodeLimit) {
    // A TIFF directory that libtiff refuses (no length tag), header 50 x 100: the
    // placeholder grows to the header's size only while the decode limit allows it.
    const Bytes noLength = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0, 1, 3, 0, 1, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0};
    // Restores the limit from a destructor, so that it happens even when a load throws. The limit
    // is program-wide and would otherwise stay in force for later tests.
    struct Restore {
        ~Restore() { limits::SetDecodePixelLimit(limits::kMaxPicturePixels); }
    } restore;
    // 50 x 100 is 5000 pixels: a limit of 5000 still allows the enlargement and 4999 does not, so
    // the limit is inclusive.
    for (const int64_t limit : {int64_t{5000}, int64_t{4999}}) {
        limits::SetDecodePixelLimit(limit);
        auto image = BitmapImage::FromStream(StreamOf(noLength));
        EXPECT_EQ(image->Header()->Width(), 50);
        EXPECT_EQ(image->GetWidth() == 50 && image->GetHeight() == 100, limit == 5000) << limit;
    }
}

TEST(PictureDecoding, EveryRasterFormatDecodes) {
    const auto& corpus = PictureCorpus::Get();
    ASSERT_TRUE(corpus.ok);
    const Bytes reference = testing::MagickRgba(corpus.Path("src.png"));
    for (const char* name : {"phys.png", "bmp3.bmp", "bmp4.bmp", "gif.gif", "jfif_cm.jpg"}) {
        auto image = ImageBase::FromFile(corpus.Path(name));
        ASSERT_NE(image->GetBitmap(), nullptr) << name;
        EXPECT_EQ(image->GetWidth(), 37) << name;
        EXPECT_EQ(image->GetHeight(), 23) << name;
        // The GIF and the JPEG do not keep the exact source colours, so only their size is checked
        // here.
        const bool lossy = name[0] == 'g' || name[0] == 'j';
        if (!lossy) ExpectPixelsLike(*image->GetBitmap(), reference, 0, name);
    }
    auto jpeg = BitmapImage::FromStream(StreamOf(corpus["jfif_cm.jpg"]));
    // 118 pixels per centimetre times 2.54 gives 299.72 per inch.
    EXPECT_NEAR(jpeg->GetHorizontalResolution(), 299.72f, 0.01);
    EXPECT_TRUE(jpeg->GetBitmap()->Info().srgb);
    auto icon = BitmapImage::FromStream(StreamOf(corpus["icon.ico"]));
    EXPECT_EQ(icon->FormatCode(), ImageFormatCode::kIcon);
    EXPECT_EQ(icon->GetWidth(), 16);

    // A headerless DIB becomes a BMP; the caller's stream is closed.
    const Bytes& bmp = corpus["bmp3.bmp"];
    // Drops the 14 bytes of the BMP file header, which leaves a bare DIB.
    auto dib = StreamOf(Bytes(bmp.begin() + 14, bmp.end()));
    auto fromDib = BitmapImage::FromStream(dib);
    EXPECT_TRUE(dib->IsClosed());
    EXPECT_EQ(fromDib->FormatCode(), ImageFormatCode::kBmp);
    ExpectPixelsLike(*fromDib->GetBitmap(), reference, 0, "dib");

    // Marked text (SVG) is accepted but has no raster decoder: the placeholder at 100 x 100.
    auto svg = BitmapImage::FromStream(StreamOf(corpus["zint.svg"]));
    EXPECT_EQ(svg->GetWidth(), 100);
    // White comes from the placeholder in the top-left corner. The pixel at (99, 99) lies outside
    // its 32 by 32 and stays transparent.
    EXPECT_EQ(svg->GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(svg->GetPixel(99, 99), 0u);

    EXPECT_THROW(BitmapImage::FromStream(StreamOf({'%', 'P', 'D', 'F', '-'})), ArgumentException);
    EXPECT_THROW(BitmapImage::FromStream(StreamOf({1, 2, 3, 4})), ArgumentException);
    EXPECT_THROW(ImageBase::FromFile(corpus.Path("missing.png")), Error);
}

TEST(PictureDecoding, DamagedPngGivesThePlaceholderAtItsHeaderSize) {
    Bytes png = PictureCorpus::Get()["phys.png"];
    ASSERT_GT(png.size(), 40u);
    // Eight signature bytes, then length and type of the first chunk, put its data at 16. Width
    // and height take 8 bytes and the bit depth follows at 24. The size stays readable, which is
    // why the placeholder can be given it.
    png[16 + 8] ^= 0xFF;  // the IHDR bit depth: no decoder accepts it
    auto image = BitmapImage::FromStream(StreamOf(png));
    EXPECT_EQ(image->GetWidth(), 37);
    EXPECT_EQ(image->GetHeight(), 23);
    const auto placeholder = ImageDecoder::DecodePlaceholder();
    for (int32_t y = 0; y < 23; ++y) {
        // The placeholder is copied and not stretched: its 32 columns match pixel for pixel, its
        // rows below 23 are cut off, and what lies to the right of it is transparent.
        for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(image->GetPixel(x, y), placeholder->GetPixel(x, y));
        EXPECT_EQ(image->GetPixel(33, y), 0u);
    }
    // Empty streams and streams positioned at their end.
    EXPECT_EQ(ImageDecoder::Decode(StreamOf({}), ImageFormatCode::kPng, true).bitmap->Width(), 32);
    auto atEnd = StreamOf(PictureCorpus::Get()["phys.png"]);
    // Decode has to go back to the start by itself, or it would see an empty stream and give the
    // placeholder, 32 wide.
    atEnd->SetPosition(atEnd->Length());
    EXPECT_EQ(ImageDecoder::Decode(atEnd, ImageFormatCode::kPng, true).bitmap->Width(), 37);
    EXPECT_THROW(ImageDecoder::Decode(atEnd, ImageFormatCode::kUnknown, true), ArgumentException);
}

TEST(PictureDecoding, EnlargementObeysThePictureLimits) {
    Bytes png = PictureCorpus::Get()["phys.png"];
    png[16 + 8] ^= 0xFF;
    // Writes the highest byte first, as PNG does, with shifts of 24, 16, 8 and 0.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    put(16, 40000);  // width beyond the side limit
    EXPECT_EQ(BitmapImage::FromStream(StreamOf(png))->GetWidth(), 32);
    // Both sides are within the limit for one side here, so it is the number of pixels that stops
    // the enlargement. With a height of 50, below, the same width passes.
    put(16, 20000);
    put(20, 20000);  // 4e8 pixels
    EXPECT_EQ(BitmapImage::FromStream(StreamOf(png))->GetWidth(), 32);
    put(20, 50);
    EXPECT_EQ(BitmapImage::FromStream(StreamOf(png))->GetWidth(), 20000);
}

TEST(PictureDecoding, ResizeCopyRegionAndNames) {
    auto b = raster::Bitmap::Make(raster::ImageInfo::Make(10, 10, raster::ColorType::Rgba8888, raster::AlphaType::Premul));
    b->EraseColor(0xFFFF0000u);
    // A negative size counts by its magnitude, so -40 gives a width of 40.
    auto r = ImageDecoder::Resize(std::move(b), -40, 30);
    EXPECT_EQ(r->Width(), 40);
    EXPECT_EQ(r->Height(), 30);
    // Noted before the move, because r is empty afterwards. A size of 0 must hand back the very
    // same bitmap and not a copy.
    raster::Bitmap* same = r.get();
    EXPECT_EQ(ImageDecoder::Resize(std::move(r), 0, 30).get(), same);

    auto src = raster::Bitmap::Make(raster::ImageInfo::Make(4, 4, raster::ColorType::Rgba8888, raster::AlphaType::Premul));
    src->EraseColor(0xFF0000FFu);
    auto target = raster::Bitmap::Make(raster::ImageInfo::Make(8, 8, raster::ColorType::Rgba8888, raster::AlphaType::Premul));
    target->EraseColor(0xFF00FF00u);
    target = ImageDecoder::CopyRegion(*src, {0, 0, 4, 4}, std::move(target), {0, 0, 2, 2}, 0u);
    EXPECT_EQ(target->GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(target->GetPixel(5, 5), 0xFF00FF00u);  // background 0 clears nothing
    // With no target to draw on, a new bitmap is made in the size of the destination, 3 by 5.
    auto fresh = ImageDecoder::CopyRegion(*src, {0, 0, 4, 4}, nullptr, {0, 0, 3, 5}, std::nullopt);
    EXPECT_EQ(fresh->Width(), 3);
    EXPECT_EQ(fresh->Height(), 5);

    EXPECT_EQ(ImageDecoder::FormatName(8), u"Tiff");
    EXPECT_THROW(ImageDecoder::FormatName(43), ArgumentException);
    EXPECT_EQ(ImageDecoder::ColorTypeForPixelFormat(137224), raster::ColorType::Rgb565);
    EXPECT_EQ(ImageFormatSniffer::PlaceholderBytes(), PlaceholderPicture::Bytes());
}

// Loading must end in an image or a library failure, never a crash.
void LoadQuietly(const Bytes& bytes) {
    try {
        auto image = BitmapImage::FromStream(StreamOf(bytes));
        // Reads the far corner, so a bitmap whose pixels fall short of its stated size has a
        // chance to show it. Exceptions that are not library errors leave this function and fail
        // the test.
        if (image->GetBitmap() != nullptr) (void)image->GetPixel(image->GetWidth() - 1, image->GetHeight() - 1);
    } catch (const Error&) {
    }
}

TEST(PictureRobustness, TruncationsAndMutationsOfTheCorpus) {
    const auto& corpus = PictureCorpus::Get();
    ASSERT_TRUE(corpus.ok);
    // Points into the corpus map, which lives until the program ends, so the bytes need no copy
    // until a run alters them.
    std::vector<const Bytes*> files;
    for (const auto& [name, bytes] : corpus.files) {
        if (name.ends_with(".rgba") || name == "src.png") continue;
        files.push_back(&bytes);
        // Cuts each file at every multiple of 64 below its length, beginning with an empty one.
        for (size_t n = 0; n < bytes.size(); n += 64) LoadQuietly(Bytes(bytes.begin(), bytes.begin() + n));
    }
    // A fixed seed gives the same run of changes each time; only the point where the deadline cuts
    // it off can differ.
    std::mt19937 rng(20261215);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int runs = 0;
    for (; runs < 3000 && std::chrono::steady_clock::now() < deadline; ++runs) {
        Bytes b = *files[rng() % files.size()];
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % b.size();
            // Three kinds of damage: a random byte, one flipped bit, or an extreme value such as
            // may turn a length or count into 0 or its largest.
            switch (rng() % 3) {
                case 0: b[at] = static_cast<uint8_t>(rng()); break;
                case 1: b[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
                default: b[at] = (rng() & 1) ? 0xFF : 0x00; break;
            }
        }
        LoadQuietly(b);
    }
    // Keeps the test from passing when the deadline came before a useful number of runs was done.
    EXPECT_GT(runs, 200);
}

}  // namespace
}  // namespace zelkar::graphics
