// The C exports of the generation API: settings properties, the settings and
// generator constructors, the pictures and the settings copy. Each is one call under Guard.

#include <memory>
#include <vector>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "generation/api/settings_properties.hpp"
#include "generation/core/barcode_renderer.hpp"
#include "generation/core/default_fonts.hpp"
#include "graphics/image.hpp"
#include "interop/export_frame.hpp"
#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;
using zelkar::generation::BarCodeGenerator;
using zelkar::generation::BarcodeSettings;

namespace {

// The settings under the handle; a missing one is a null reference.
BarcodeSettings& SettingsOf(ZelkarHandle handle) {
    // The reference owns nothing and must not be kept beyond the export that asked for it. The
    // exports call this inside the lambda given to Guard, so the exception starts under it.
    auto settings = PtrToObject<BarcodeSettings>(handle);
    if (!settings) throw NullReferenceException();
    return *settings;
}

// The generator under the handle; a missing one is a null reference.
BarCodeGenerator& GeneratorOf(ZelkarHandle handle) {
    auto generator = PtrToObject<BarCodeGenerator>(handle);
    if (!generator) throw NullReferenceException();
    return *generator;
}

}  // namespace

// Property kinds: C type, conversion out, conversion in.
#define ZELKAR_OUT_FLOAT(v) (v)
#define ZELKAR_IN_FLOAT(v) (v)
#define ZELKAR_OUT_INT(v) (v)
#define ZELKAR_IN_INT(v) (v)
#define ZELKAR_OUT_BOOL(v) static_cast<ZelkarBool>((v) ? 1 : 0)
// Any nonzero value counts as true, while reading gives just 1 or 0: a 2 written by the host reads
// back as 1.
#define ZELKAR_IN_BOOL(v) ((v) != 0)
#define ZELKAR_OUT_CHAR(v) static_cast<uint16_t>(v)
// A character crosses as its UTF-16 code unit, so 'A' is 65 in both directions.
#define ZELKAR_IN_CHAR(v) static_cast<char16_t>(v)
#define ZELKAR_OUT_TEXT(v) StringToPtr(v)
#define ZELKAR_IN_TEXT(v) PtrToString(v)
#define ZELKAR_OUT_COLOR(v) ValueToPtr(v)
#define ZELKAR_IN_COLOR(v) PtrToValue<Color>(v)

// Name is pasted into both function names and used as the field, and Kind picks the pair of
// conversions: X of kind FLOAT gives BarcodeSettings_get_X and BarcodeSettings_set_X. __func__ is
// evaluated outside the lambda, so Guard receives the export's name and not the lambda's.
#define ZELKAR_SETTINGS_PROPERTY(Name, GetType, SetType, Kind)                                          \
    ZELKAR_API GetType BarcodeSettings_get_##Name(ZelkarHandle settings, char** error) {                \
        return Guard(__func__, error, [&] { return ZELKAR_OUT_##Kind(SettingsOf(settings).Name); });   \
    }                                                                                                   \
    ZELKAR_API void BarcodeSettings_set_##Name(ZelkarHandle settings, SetType value, char** error) {    \
        Guard(__func__, error, [&] { SettingsOf(settings).Name = ZELKAR_IN_##Kind(value); });          \
    }

#define ZELKAR_FLOAT(Name) ZELKAR_SETTINGS_PROPERTY(Name, float, float, FLOAT)
#define ZELKAR_INT(Name) ZELKAR_SETTINGS_PROPERTY(Name, int32_t, int32_t, INT)
#define ZELKAR_BOOL(Name) ZELKAR_SETTINGS_PROPERTY(Name, ZelkarBool, ZelkarBool, BOOL)
#define ZELKAR_CHAR(Name) ZELKAR_SETTINGS_PROPERTY(Name, uint16_t, uint16_t, CHAR)
// The two types differ for text: a getter hands out a writable char*, a setter takes a const
// char*.
#define ZELKAR_TEXT(Name) ZELKAR_SETTINGS_PROPERTY(Name, char*, const char*, TEXT)
#define ZELKAR_COLOR(Name) ZELKAR_SETTINGS_PROPERTY(Name, ZelkarHandle, ZelkarHandle, COLOR)

extern "C" {

ZELKAR_API ZelkarHandle BarcodeSettings_CreateBarcodeSettings(char** error) {
    return Guard(__func__, error, [&] { return ObjectToPtr(std::make_shared<BarcodeSettings>()); });
}

// An empty result for the handle is passed on to the constructor and fails there as an
// argument-null error, not as a null reference. The generator shares the settings object, so
// properties set later through the settings handle count at the next generate call.
ZELKAR_API ZelkarHandle BarCodeGenerator_CreateBarCodeGeneratorS(ZelkarHandle settings, char** error) {
    return Guard(__func__, error, [&] {
        return ObjectToPtr(std::make_shared<BarCodeGenerator>(PtrToObject<BarcodeSettings>(settings)));
    });
}

ZELKAR_API IntPtrArray BarCodeGenerator_GenerateImageBytes(ZelkarHandle generator, char** error) {
    return Guard(__func__, error, [&] {
        const std::vector<uint8_t> png = GeneratorOf(generator).GenerateImageBytes();
        return GetIntPtrArray(&png);
    });
}

// Uses GeneratePixelPicture instead of GenerateImageBytes(Size), which saves an intermediate
// vector. The limit of 2147483647 bytes is checked in there, before a block is requested here.
ZELKAR_API IntPtrArray BarCodeGenerator_GenerateImageBytesB(ZelkarHandle generator, ZelkarHandle size, char** error) {
    return Guard(__func__, error, [&] {
        // The pixels are written straight into the host's block.
        const auto picture = GeneratorOf(generator).GeneratePixelPicture(PtrToValue<Size>(size));
        return GetIntPtrArray(picture.ByteCount(), [&](uint8_t* out) { picture.WriteBytes(out); });
    });
}

// The generator handle is unnamed and not looked at, so the copy depends on the two settings
// handles alone; the destination comes before the source.
ZELKAR_API void BarCodeGenerator_CopySettings(ZelkarHandle, ZelkarHandle destination, ZelkarHandle source,
                                              char** error) {
    Guard(__func__, error, [&] { BarCodeGenerator::CopySettings(SettingsOf(destination), SettingsOf(source)); });
}

// Fonts from the calling thread's registry; logos from a file or a stream.
ZELKAR_API void BarcodeSettings_SetTextFont(ZelkarHandle settings, const char* family, int32_t style, float size,
                                            char** error) {
    Guard(__func__, error, [&] {
        // The font is made before the assignment, so when making it fails the old font stays.
        SettingsOf(settings).TextFont = generation::MakeRegistryFont(PtrToString(family), style, size);
    });
}
ZELKAR_API void BarcodeSettings_SetTopTextFont(ZelkarHandle settings, const char* family, int32_t style, float size,
                                               char** error) {
    Guard(__func__, error, [&] {
        SettingsOf(settings).TopTextFont = generation::MakeRegistryFont(PtrToString(family), style, size);
    });
}
ZELKAR_API void BarcodeSettings_SetBottomTextFont(ZelkarHandle settings, const char* family, int32_t style,
                                                  float size, char** error) {
    Guard(__func__, error, [&] {
        SettingsOf(settings).BottomTextFont = generation::MakeRegistryFont(PtrToString(family), style, size);
    });
}
ZELKAR_API void BarcodeSettings_SetQRCodeLogoImage(ZelkarHandle settings, const char* path, char** error) {
    Guard(__func__, error, [&] {
        // The settings are resolved first, so a missing handle fails before the file is opened; a
        // load that throws leaves the old logo in place.
        BarcodeSettings& s = SettingsOf(settings);
        s.QRCodeLogoImage = graphics::ImageBase::FromFile(Utf16ToUtf8(PtrToString(path)));
    });
}
ZELKAR_API void BarcodeSettings_SetQRCodeLogoImageI(ZelkarHandle settings, ZelkarHandle stream, char** error) {
    Guard(__func__, error, [&] {
        // Same order as for a path: settings first, then loading, then the assignment.
        BarcodeSettings& s = SettingsOf(settings);
        s.QRCodeLogoImage = graphics::ImageBase::FromStream(PtrToObject<Stream>(stream));
    });
}

// Type: an int at the boundary, sign-extended in, low 32 bits out.
ZELKAR_API int32_t BarcodeSettings_get_Type(ZelkarHandle settings, char** error) {
    return Guard(__func__, error, [&] { return static_cast<int32_t>(SettingsOf(settings).Type); });
}
ZELKAR_API void BarcodeSettings_set_Type(ZelkarHandle settings, int32_t value, char** error) {
    Guard(__func__, error, [&] { SettingsOf(settings).Type = value; });
}

// Data and Data2D read through their getters, which fall back to each other.
ZELKAR_API char* BarcodeSettings_get_Data(ZelkarHandle settings, char** error) {
    // With Data empty and "ABC" in Data2D this returns "ABC", so the host cannot tell from the
    // result which of the two was set.
    return Guard(__func__, error, [&] { return StringToPtr(SettingsOf(settings).GetData()); });
}
ZELKAR_API void BarcodeSettings_set_Data(ZelkarHandle settings, const char* value, char** error) {
    // Stores into Data alone; an empty text brings the fallback to Data2D back.
    Guard(__func__, error, [&] { SettingsOf(settings).SetData(PtrToString(value)); });
}
ZELKAR_API char* BarcodeSettings_get_Data2D(ZelkarHandle settings, char** error) {
    return Guard(__func__, error, [&] { return StringToPtr(SettingsOf(settings).GetData2D()); });
}
ZELKAR_API void BarcodeSettings_set_Data2D(ZelkarHandle settings, const char* value, char** error) {
    Guard(__func__, error, [&] { SettingsOf(settings).SetData2D(PtrToString(value)); });
}

// Expands to a get and a set export for each listed property. It stands inside the extern "C"
// block to keep the names unmangled, and each listed name must be a BarcodeSettings field that
// suits its kind. The same list feeds the member registration, so an entry added to it appears in
// both.
ZELKAR_SETTINGS_PROPERTIES(ZELKAR_FLOAT, ZELKAR_INT, ZELKAR_BOOL, ZELKAR_CHAR, ZELKAR_TEXT, ZELKAR_COLOR)

}  // extern "C"
