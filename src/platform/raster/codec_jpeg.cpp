// JPEG through libjpeg-turbo. Library errors longjmp back to the setjmp in
// the calling function; the state with destructors lives outside it.

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "platform/raster/codec.hpp"
#include "platform/raster/codec_internal.hpp"
#include "util/limits.hpp"

namespace zelkar::raster {

namespace {

// Extends libjpeg's error manager. pub must stay the first member: the handlers get only a
// jpeg_error_mgr pointer and cast it back to this type.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool sawEnd = false;  // the data ended before the picture did
};

// libjpeg requires error_exit not to return. The jump skips destructors of the frames in between,
// so jump must have been set by a setjmp whose function is still running.
void ExitByJump(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    longjmp(err->jump, 1);
}
void NoMessage(j_common_ptr, int) {}
// Negative levels are warnings, others trace output. The memory source raises JWRN_JPEG_EOF when
// it runs out of bytes and then supplies an end marker, so decoding goes on and only this flag
// tells of the cut.
void NoteWarning(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ErrorManager*>(cinfo->err)->sawEnd = true;
}
void NoOutput(j_common_ptr) {}

// Bounds the work of progressive pictures with absurd scan counts.
constexpr int kMaxScans = 1000;
// Working memory of one decode (coefficient buffers of progressive pictures).
constexpr long kMaxWorkMemory = 512L << 20;

struct ProgressGuard {
    jpeg_progress_mgr pub;
};
// Called by libjpeg while it works, also inside jpeg_start_decompress, where the scans of a
// progressive picture are absorbed before any row comes out. Scan 1001 ends the decode like a
// library error.
void CheckProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > kMaxScans) ExitByJump(cinfo);
    }
}

struct JpegReadState {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    ProgressGuard progress{};
    bool created = false;
    std::unique_ptr<Bitmap> bitmap;
    std::vector<uint8_t> cmykRow;
    // Rows fully converted; DecodeJpeg reads it after a jump to tell a partial picture from none.
    volatile int rowsDone = 0;
    ~JpegReadState() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// The handlers, limits and source of a decode; called inside the jump region.
template <class State>
void BeginRead(State& s, std::span<const uint8_t> data) {
    // Creation clears the struct except for err and client_data, so the error handlers must be set
    // before it, and the memory limit and progress hook after it.
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    s.cinfo.mem->max_memory_to_use = kMaxWorkMemory;
    s.progress.pub.progress_monitor = CheckProgress;
    s.cinfo.progress = &s.progress.pub;
    // The source reads the bytes in place, so data must outlive the decode.
    jpeg_mem_src(&s.cinfo, data.data(), static_cast<unsigned long>(data.size()));
}

template <class State>
void SetHandlers(State& s) {
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = ExitByJump;
    s.err.pub.emit_message = NoteWarning;
    s.err.pub.output_message = NoOutput;
}

bool ReadJpeg(JpegReadState& s, std::span<const uint8_t> data) {
    SetHandlers(s);
    // Returns 0 on the first pass and 1 when ExitByJump lands here; bitmap and rowsDone survive in
    // s for the caller.
    if (setjmp(s.err.jump)) return false;
    BeginRead(s, data);
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK) return false;
    // Checked before the bitmap and the library's own buffers are allocated from these header
    // values.
    if (!limits::DecodeSizeAllowed(s.cinfo.image_width, s.cinfo.image_height)) return false;
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but neither into RGB, so those rows take a detour through
    // cmykRow. Others are written straight into the bitmap as B, G, R, A bytes.
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    s.cinfo.dct_method = JDCT_ISLOW;
    s.bitmap = detail::NewDecodeTarget(s.cinfo.image_width, s.cinfo.image_height, false);
    if (!s.bitmap) return false;
    if (cmyk) s.cmykRow.resize(size_t(s.cinfo.image_width) * 4);
    jpeg_start_decompress(&s.cinfo);
    // The bitmap and cmykRow were sized from the image dimensions, while the library writes
    // output_width pixels a row; a difference would overrun them.
    if (s.cinfo.output_width != s.cinfo.image_width || s.cinfo.output_height != s.cinfo.image_height) return false;
    // Adobe pictures store CMYK inverted.
    const bool inverted = s.cinfo.saw_Adobe_marker;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        const int32_t y = static_cast<int32_t>(s.cinfo.output_scanline);
        uint32_t* row = s.bitmap->Row(y);
        JSAMPROW target = cmyk ? s.cmykRow.data() : reinterpret_cast<JSAMPROW>(row);
        if (jpeg_read_scanlines(&s.cinfo, &target, 1) != 1) return false;
        if (cmyk) {
            for (uint32_t x = 0; x < s.cinfo.output_width; ++x) {
                uint32_t c = s.cmykRow[x * 4], m = s.cmykRow[x * 4 + 1], yy = s.cmykRow[x * 4 + 2], k = s.cmykRow[x * 4 + 3];
                if (!inverted) {
                    c = 255 - c; m = 255 - m; yy = 255 - yy; k = 255 - k;
                }
                // Here 255 means no ink, so each channel is colour times k over 255, and adding
                // 127 rounds to nearest: c = 10, k = 100 gives 1127 / 255 = 4, where plain
                // division would give 3.
                row[x] = 0xFF000000u | (((c * k + 127) / 255) << 16) | (((m * k + 127) / 255) << 8) | ((yy * k + 127) / 255);
            }
        } else {
            for (uint32_t x = 0; x < s.cinfo.output_width; ++x) row[x] |= 0xFF000000u;
        }
        s.rowsDone = s.rowsDone + 1;
        // A sequential picture whose data ended: the rest would be filler.
        if (s.err.sawEnd && !s.cinfo.progressive_mode) return false;
    }
    // An error while reading up to the end marker still jumps and returns false, although every
    // row is done; the caller then keeps the bitmap.
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

}  // namespace

std::unique_ptr<Bitmap> detail::DecodeJpeg(std::span<const uint8_t> data) {
    if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8) return nullptr;
    JpegReadState s;
    const bool complete = ReadJpeg(s, data);
    // A failed read still yields a picture if at least one row was finished.
    if (!s.bitmap || (!complete && s.rowsDone == 0)) return nullptr;
    if (!complete) s.bitmap->SetAlphaType(AlphaType::Premul);  // rows never decoded are transparent
    s.bitmap->NotifyPixelsChanged();
    return std::move(s.bitmap);
}

namespace {

// Like JpegReadState but without a row count, since a partial gray picture is never returned.
struct JpegGrayState {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    ProgressGuard progress{};
    bool created = false;
    GrayPixels gray;
    std::vector<uint8_t> row;
    ~JpegGrayState() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// The whole picture or nothing: a picture cut short, or one in CMYK, is left
// to the colour decoder.
bool ReadJpegGray(JpegGrayState& s, std::span<const uint8_t> data) {
    SetHandlers(s);
    if (setjmp(s.err.jump)) return false;
    BeginRead(s, data);
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK) return false;
    if (!limits::DecodeSizeAllowed(s.cinfo.image_width, s.cinfo.image_height)) return false;
    if (s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK) return false;
    // One channel as it is: its colour output repeats the level three times.
    const bool oneChannel = s.cinfo.jpeg_color_space == JCS_GRAYSCALE;
    s.cinfo.out_color_space = oneChannel ? JCS_GRAYSCALE : JCS_RGB;
    s.cinfo.dct_method = JDCT_ISLOW;
    const size_t w = s.cinfo.image_width, h = s.cinfo.image_height;
    s.gray.Width = static_cast<int32_t>(w);
    s.gray.Height = static_cast<int32_t>(h);
    // May throw bad_alloc, which DecodeJpegGray catches.
    s.gray.Pixels.resize(w * h);
    if (!oneChannel) s.row.resize(w * 3);
    jpeg_start_decompress(&s.cinfo);
    if (s.cinfo.output_width != w || s.cinfo.output_height != h) return false;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        // A one-channel row is decoded directly into its place in Pixels; the offset is computed
        // in size_t so that large pictures don't wrap at 32 bits.
        uint8_t* out = s.gray.Pixels.data() + size_t{s.cinfo.output_scanline} * w;
        JSAMPROW target = oneChannel ? out : s.row.data();
        if (jpeg_read_scanlines(&s.cinfo, &target, 1) != 1) return false;
        if (!oneChannel) {
            // (r + g + b) / 3 as n * 43691 >> 17, exact below 98,304.
            const uint8_t* rgb = s.row.data();
            // For example 10, 20, 31 sum to 61, and 61 * 43691 >> 17 is 20; white, 765, gives 255.
            for (size_t x = 0; x < w; ++x, rgb += 3)
                out[x] = static_cast<uint8_t>((uint32_t{rgb[0]} + rgb[1] + rgb[2]) * 43691u >> 17);
        }
        if (s.err.sawEnd) return false;
    }
    jpeg_finish_decompress(&s.cinfo);
    // Finishing can also run into the end of the data, so the flag is tested once more.
    return !s.err.sawEnd;
}

}  // namespace

std::optional<GrayPixels> detail::DecodeJpegGray(std::span<const uint8_t> data) {
    if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
    // The state lives inside the try block, so its destructor frees the decompressor on an
    // exception too.
    try {
        JpegGrayState s;
        if (!ReadJpegGray(s, data)) return std::nullopt;
        return std::move(s.gray);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

namespace {

struct JpegWriteState {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    bool created = false;
    // Null with size 0 makes jpeg_mem_dest allocate the output; destroying the compressor doesn't
    // free it, so this state does.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row;
    ~JpegWriteState() {
        if (created) jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

// The caller must have sized s.row to three bytes a pixel; it is filled here without a check.
bool WriteJpeg(JpegWriteState& s, const Bitmap& bitmap, int quality) {
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = ExitByJump;
    s.err.pub.emit_message = NoMessage;
    s.err.pub.output_message = NoOutput;
    if (setjmp(s.err.jump)) return false;
    jpeg_create_compress(&s.cinfo);
    s.created = true;
    jpeg_mem_dest(&s.cinfo, &s.buffer, &s.size);
    s.cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
    s.cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space set first, and resets tables and sampling, so quality and sampling
    // factors must follow it.
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality, TRUE);
    if (quality >= 90) {
        // High qualities keep full colour resolution (4:4:4).
        for (int i = 0; i < s.cinfo.num_components; ++i) {
            s.cinfo.comp_info[i].h_samp_factor = 1;
            s.cinfo.comp_info[i].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&s.cinfo, TRUE);
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        const uint32_t* in = bitmap.Row(static_cast<int32_t>(s.cinfo.next_scanline));
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            // Stored colours are premultiplied: alpha drops as if over black.
            uint32_t v = in[x];
            // Rgb565 words are converted first, because the shifts below expect 8-bit channels:
            // 0xFF336699 gives 0x33, 0x66, 0x99.
            if (bitmap.GetColorType() == ColorType::Rgb565) v = bitmap.FromStored(v);
            s.row[size_t(x) * 3] = static_cast<uint8_t>(v >> 16);
            s.row[size_t(x) * 3 + 1] = static_cast<uint8_t>(v >> 8);
            s.row[size_t(x) * 3 + 2] = static_cast<uint8_t>(v);
        }
        JSAMPROW r = s.row.data();
        jpeg_write_scanlines(&s.cinfo, &r, 1);
    }
    jpeg_finish_compress(&s.cinfo);
    return true;
}

}  // namespace

namespace detail {
// The qualified definition below needs an earlier declaration in the namespace, and
// codec_internal.hpp has none.
bool EncodeJpeg(const Bitmap& bitmap, int quality, MemoryStream& out);
}

bool detail::EncodeJpeg(const Bitmap& bitmap, int quality, MemoryStream& out) {
    JpegWriteState s;
    s.row.resize(size_t(bitmap.Width()) * 3);
    // The stream is written only after compression has succeeded, so a failed one adds nothing to
    // it.
    if (!WriteJpeg(s, bitmap, quality)) return false;
    out.Write(std::span<const uint8_t>(s.buffer, s.size));
    return true;
}

}  // namespace zelkar::raster
