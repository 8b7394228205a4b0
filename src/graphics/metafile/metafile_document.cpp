/*
 * Loads a whole metafile into memory, parses the header that belongs to its kind, and derives the
 * bounds, resolution and starting mapping state that playback needs. The constructor fixes the
 * order: the kind selects the header reader, and the bounds are computed from the parsed header. A
 * WMF without a placeable header states no bounds, so they are measured by an installed function
 * or taken from the default size. The later getters switch on the kind to pick the header they
 * read.
 */
#include "graphics/metafile/metafile_document.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/bmp_headers.hpp"
#include "graphics/metafile/metafile_player_factories.hpp"
#include "util/binary_io.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::graphics::metafile {

namespace {

// Clamps to the 32-bit limits, so an oversized value does not wrap around to the other sign.
int32_t Saturated(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Logical units per inch of a placeable header; none (0 or less) counts as 96.
float PlaceableDpi(const PlaceableWmfHeader& h) { return h.inch > 0 ? static_cast<float>(h.inch) : 96.0f; }

// Pixels per millimetre on one axis; a zero millimetre size counts as 96 dpi.
double PixelsPerMillimetre(int32_t pixels, int32_t millimetres) {
    if (millimetres == 0) return 96.0 / 25.4;
    return static_cast<double>(pixels) / millimetres;
}

Rectangle DeviceRectangle(const EmfHeader& h) {
    const double sx = PixelsPerMillimetre(h.devicePixels.Width, h.deviceMillimetres.Width);
    const double sy = PixelsPerMillimetre(h.devicePixels.Height, h.deviceMillimetres.Height);
    const double fx = h.frame.X, fy = h.frame.Y;
    // ReadEmfHeader stored right minus left with wrap-around; the same wrapping addition restores
    // the edge even if that difference overflowed.
    const double fr = WrappingAdd(h.frame.X, h.frame.Width);  // the frame's right and bottom as read
    const double fb = WrappingAdd(h.frame.Y, h.frame.Height);
    // The frame is in hundredths of a millimetre, hence the division by 100. The 64-bit results
    // keep the subtraction and the + 1 below from overflowing.
    const int64_t x1 = RoundToInt32(sx * (fx / 100));
    const int64_t x2 = RoundToInt32((fr / 100) * sx);
    const int64_t y1 = RoundToInt32(sy * (fy / 100));
    const int64_t y2 = RoundToInt32((fb / 100) * sy);
    // Sorting the edges gives a mirrored frame a positive size. Both edge pixels belong to the
    // rectangle: at 4 pixels per millimetre a frame from 0 to 10000 spans 0 to 400, a width of
    // 401.
    const int64_t x = std::min(x1, x2), y = std::min(y1, y2);
    return Rectangle{Saturated(x), Saturated(y), Saturated(std::max(x1, x2) - x + 1),
                     Saturated(std::max(y1, y2) - y + 1)};
}

WmfHeader ReadWmfHeader(ByteCursor& r) {
    WmfHeader h;
    // Only the object count is kept, but each field must be read, because the cursor's position
    // after these 18 bytes becomes the end of the header.
    r.U16LE();  // Type
    r.U16LE();  // HeaderSize
    r.U16LE();  // Version
    r.U32LE();  // Size
    h.numberOfObjects = r.U16LE();
    r.U32LE();  // MaxRecord
    r.U16LE();  // NumberOfMembers
    return h;
}

PlaceableWmfHeader ReadPlaceableHeader(ByteCursor& r) {
    PlaceableWmfHeader h;
    h.key = r.U32LE();
    h.hWmf = r.I16LE();
    h.left = r.I16LE();
    h.top = r.I16LE();
    h.right = r.I16LE();
    h.bottom = r.I16LE();
    h.inch = r.I16LE();
    h.reserved = r.U32LE();
    h.checksum = r.I16LE();
    // The checksum is the XOR of the ten 16-bit words before it, with the 32-bit fields taken as
    // two halves.
    uint16_t sum = 0;
    sum ^= static_cast<uint16_t>(h.key);
    sum ^= static_cast<uint16_t>(h.key >> 16);
    for (const int16_t v : {h.hWmf, h.left, h.top, h.right, h.bottom, h.inch}) sum ^= static_cast<uint16_t>(v);
    sum ^= static_cast<uint16_t>(h.reserved);
    sum ^= static_cast<uint16_t>(h.reserved >> 16);
    // The checksum was read as signed, so without the cast a value of 0x8000 or more would be
    // negative and never match.
    if (sum != static_cast<uint16_t>(h.checksum)) {
        throw InvalidOperationException("The placeable metafile header checksum does not match.");
    }
    return h;
}

EmfHeader ReadEmfHeader(ByteCursor& r) {
    EmfHeader h;
    r.U32LE();  // Type
    h.size = r.U32LE();
    r.Skip(16);  // rclBounds
    const int32_t left = r.I32LE(), top = r.I32LE(), right = r.I32LE(), bottom = r.I32LE();
    // The edges come straight from the file, so the differences may overflow; the wrapping forms
    // keep that defined, and DeviceRectangle undoes it.
    h.frame = Rectangle{left, top, WrappingSub(right, left), WrappingSub(bottom, top)};
    r.Skip(16);  // Signature, Version, Bytes, Records
    r.Skip(4);   // Handles, Reserved
    r.Skip(12);  // nDescription, offDescription, nPalEntries
    h.devicePixels.Width = r.I32LE();
    h.devicePixels.Height = r.I32LE();
    h.deviceMillimetres.Width = r.I32LE();
    h.deviceMillimetres.Height = r.I32LE();
    // The micrometre fields end at byte 108, so they exist only in a header of at least that size.
    if (h.size > 107) {
        r.Skip(12);  // cbPixelFormat, offPixelFormat, bOpenGL
        h.deviceMicrometres.Width = r.I32LE();
        h.deviceMicrometres.Height = r.I32LE();
    } else {
        // Derived from millimetres, 320 becomes 320000. The two sizes then normally have equal
        // proportions and cancel out in EmfMapModeState::SetIsotropicDefaults.
        h.deviceMicrometres.Width = WrappingMul(h.deviceMillimetres.Width, 1000);
        h.deviceMicrometres.Height = WrappingMul(h.deviceMillimetres.Height, 1000);
    }
    // Must come last, as it uses the frame, pixel and millimetre sizes read above.
    h.deviceRectangle = DeviceRectangle(h);
    return h;
}

}  // namespace

MetafileDocument::MetafileDocument(std::shared_ptr<Stream> stream) : stream_(std::move(stream)) {
    if (!stream_) ThrowArgumentNull("stream");
    kind_ = ImageFormatSniffer::DetectMetafileType(*stream_);
    if (kind_ < MetafileKind::kWmf || kind_ > MetafileKind::kEmfPlusDual) {
        throw InvalidOperationException("The stream holds no metafile.");
    }
    // Detection may have moved the position, and the header readers expect the data to begin with
    // the first byte.
    stream_->SetPosition(0);
    data_ = std::make_shared<const std::vector<uint8_t>>(stream_->ReadToEnd());
    // ComputeBounds dereferences the header that ReadHeader stores, so this order is fixed.
    ReadHeader();
    ComputeBounds();
}

void MetafileDocument::ReadHeader() {
    ByteCursor r(*data_);
    switch (kind_) {
        case MetafileKind::kPlaceableWmf:
            placeable_ = ReadPlaceableHeader(r);
            wmf_ = ReadWmfHeader(r);
            headerEnd_ = r.Position();
            break;
        case MetafileKind::kWmf:
            wmf_ = ReadWmfHeader(r);
            headerEnd_ = r.Position();
            break;
        default:
            emf_ = ReadEmfHeader(r);
            // The size stated in the header is used, not the cursor's position, because the header
            // may be longer than the fields read here.
            headerEnd_ = emf_->size;
            break;
    }
}

Rectangle MetafileDocument::MeasureWmfBounds() {
    const auto measurer = MetafilePlayerFactories::Get().measureWmfBounds;
    // An empty rectangle tells ComputeBounds to use the default size.
    if (!measurer) return Rectangle{};
    // The measurer receives this document while its bounds are still unknown. The provisional
    // value gives CreateMappingState a size to work with if it is called during measuring.
    bounds_ = Rectangle{0, 0, kDefaultSize.Width, kDefaultSize.Height};
    ConversionContext context(MetafileDefaultFont::Instance(), nullptr);
    const RectangleF m = measurer(*this, context);
    // An infinite size has no integer form, so it becomes a rectangle that starts at the lowest
    // coordinate and has the largest size.
    if (std::isinf(m.Width) || std::isinf(m.Height)) {
        return Rectangle{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
                         std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
    }
    return Rectangle{RoundToInt32(m.X), RoundToInt32(m.Y), RoundToInt32(m.Width), RoundToInt32(m.Height)};
}

void MetafileDocument::ComputeBounds() {
    const Rectangle byDefault{0, 0, defaultSize_.Width, defaultSize_.Height};
    switch (kind_) {
        case MetafileKind::kWmf: {
            const Rectangle measured = MeasureWmfBounds();
            bounds_ = measured == Rectangle{} ? byDefault : measured;
            break;
        }
        case MetafileKind::kPlaceableWmf: {
            const PlaceableWmfHeader& p = *placeable_;
            // An empty or inverted box falls back to the default size. The 16-bit edges are
            // widened to int before subtracting, so the differences cannot overflow.
            if (p.left < p.right && p.top < p.bottom) {
                bounds_ = Rectangle{p.left, p.top, p.right - p.left, p.bottom - p.top};
            } else {
                bounds_ = byDefault;
            }
            break;
        }
        default: bounds_ = emf_->deviceRectangle; break;
    }
    // An all-zero rectangle would give a WMF mapping state a zero viewport extent, which
    // PageTransform refuses.
    if (bounds_ == Rectangle{}) bounds_ = Rectangle{0, 0, 1, 1};
}

float MetafileDocument::GetDpiX() const {
    switch (kind_) {
        case MetafileKind::kWmf: return 96.0f;
        case MetafileKind::kPlaceableWmf: return PlaceableDpi(*placeable_);
        case MetafileKind::kEmf:
        case MetafileKind::kEmfPlusOnly:
        case MetafileKind::kEmfPlusDual:
            // Pixels per millimetre times 25.4 gives dots per inch: 1920 pixels over 508 mm come
            // to 96.
            return static_cast<float>(
                PixelsPerMillimetre(emf_->devicePixels.Width, emf_->deviceMillimetres.Width) * 25.4);
        default: throw InvalidOperationException("The document is of no known metafile kind.");
    }
}

float MetafileDocument::GetDpiY() const {
    switch (kind_) {
        case MetafileKind::kWmf: return 96.0f;
        case MetafileKind::kPlaceableWmf: return PlaceableDpi(*placeable_);
        case MetafileKind::kEmf:
        case MetafileKind::kEmfPlusOnly:
        case MetafileKind::kEmfPlusDual:
            return static_cast<float>(
                PixelsPerMillimetre(emf_->devicePixels.Height, emf_->deviceMillimetres.Height) * 25.4);
        default: throw InvalidOperationException("The document is of no known metafile kind.");
    }
}

int32_t MetafileDocument::GetObjectTableSize() const {
    // EMF kinds have no WMF header and report 0.
    return wmf_ ? static_cast<int32_t>(wmf_->numberOfObjects) : 0;
}

std::unique_ptr<MapModeState> MetafileDocument::CreateMappingState() const {
    const PointF size{static_cast<float>(bounds_.Width), static_cast<float>(bounds_.Height)};
    const SizeF frame{static_cast<float>(defaultSize_.Width), static_cast<float>(defaultSize_.Height)};
    switch (kind_) {
        case MetafileKind::kWmf:
            // Window and viewport start out equal, so the page transform is the identity until a
            // record changes one of them.
            return std::make_unique<WmfMapModeState>(PointF{}, size, PointF{}, size, frame, PointF{1, 1});
        case MetafileKind::kPlaceableWmf: {
            const PointF origin{static_cast<float>(bounds_.X), static_cast<float>(bounds_.Y)};
            // The scale is relative to 96 dpi: a header with 1440 units per inch gives 15 on both
            // axes.
            const PointF scale{GetDpiX() / 96.0f, GetDpiY() / 96.0f};
            return std::make_unique<WmfMapModeState>(origin, size, origin, size, frame, scale);
        }
        case MetafileKind::kEmf:
        case MetafileKind::kEmfPlusOnly:
        case MetafileKind::kEmfPlusDual:
            // EMF playback starts in text mode at one unit per pixel, so the document's bounds
            // play no part here.
            return std::make_unique<EmfMapModeState>(emf_->devicePixels, emf_->deviceMillimetres,
                                                     emf_->deviceMicrometres);
        default: throw InvalidOperationException("The document is of no known metafile kind.");
    }
}

}  // namespace zelkar::graphics::metafile
