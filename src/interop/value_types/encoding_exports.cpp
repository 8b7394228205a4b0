// The Encoding_ exports: finding encodings, reading their names and flags,
// text to bytes and back, conversion, fallbacks and decoders.

#include "interop/value_types/encoding.hpp"
#include "interop/value_types/value_export.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;

namespace {

// Makes encodings usable from C, where encodings, fallbacks and decoders are passed as handles.
// Each export gives its own name, the error slot and a lambda to Export or Guard, and handles,
// text and raw bytes are turned into C++ values inside that lambda. A bad argument is therefore
// raised within the wrapped call, just as a failed operation is. Encodings are held by shared_ptr
// while in use, so they stay alive for the call. The two conversions share one helper, while the
// other exports each call a single Encoding method.
std::shared_ptr<Encoding> Self(ZelkarHandle encoding) { return InstanceArg<Encoding>(encoding); }

// The converted bytes as a bare block (null when empty); the host knows
// their length by other means.
uint8_t* ConvertToBlock(ZelkarHandle source, ZelkarHandle destination, const uint8_t* bytes, int32_t length,
                        const int32_t* index, const int32_t* count) {
    // Read before the handles, so trouble with bytes or length comes up ahead of trouble with
    // either encoding.
    const auto data = BytesArg(bytes, length, "bytes");
    const auto src = ObjectArg<Encoding>(source);
    const auto dst = ObjectArg<Encoding>(destination);
    // index alone selects the overload, and count is then read without a test, so the two pointers
    // must be given together or both left null.
    const auto out = index ? Encoding::Convert(src.get(), dst.get(), data, *index, *count)
                           : Encoding::Convert(src.get(), dst.get(), data);
    // out ends with this function, so its own data pointer must not be returned.
    return static_cast<uint8_t*>(ByteArrayToPtr(&out));
}

}  // namespace

extern "C" {

// ---- Finding encodings ----

ZELKAR_API ZelkarHandle Encoding_GetEncoding(int32_t codepage, char** error) {
    return Export(__func__, error, [&] { return Encoding::GetEncoding(codepage); });
}

// C linkage allows no overloads, so lookup by name needs an export name of its own.
ZELKAR_API ZelkarHandle Encoding_GetEncodingN(const char* name, char** error) {
    return Export(__func__, error, [&] { return Encoding::GetEncoding(TextArg(name)); });
}

ZELKAR_API ZelkarHandle Encoding_get_Default(char** error) {
    return Export(__func__, error, [&] { return Encoding::Default(); });
}

ZELKAR_API ZelkarHandle Encoding_get_ASCII(char** error) {
    return Export(__func__, error, [&] { return Encoding::ASCII(); });
}

ZELKAR_API ZelkarHandle Encoding_get_UTF8(char** error) {
    return Export(__func__, error, [&] { return Encoding::UTF8(); });
}

ZELKAR_API ZelkarHandle Encoding_get_Unicode(char** error) {
    return Export(__func__, error, [&] { return Encoding::Unicode(); });
}

ZELKAR_API ZelkarHandle Encoding_get_BigEndianUnicode(char** error) {
    return Export(__func__, error, [&] { return Encoding::BigEndianUnicode(); });
}

ZELKAR_API ZelkarHandle Encoding_get_UTF32(char** error) {
    return Export(__func__, error, [&] { return Encoding::UTF32(); });
}

ZELKAR_API ZelkarHandle Encoding_get_UTF7(char** error) {
    return Export(__func__, error, [&] { return Encoding::UTF7(); });
}

ZELKAR_API ZelkarHandle Encoding_Clone(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->Clone(); });
}

// ---- Reading an encoding ----

ZELKAR_API int32_t Encoding_get_CodePage(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->CodePage(); });
}

// The related Windows page can differ from the page itself: 28592 gives 1250 and 20127 gives 1252.
ZELKAR_API int32_t Encoding_get_WindowsCodePage(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->WindowsCodePage(); });
}

// Not a key back to the same encoding: page 1251 has the body name koi8-r, which the name map
// gives to page 20866.
ZELKAR_API char* Encoding_get_BodyName(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->BodyName(); });
}

ZELKAR_API char* Encoding_get_HeaderName(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->HeaderName(); });
}

ZELKAR_API char* Encoding_get_WebName(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->WebName(); });
}

ZELKAR_API char* Encoding_get_EncodingName(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->EncodingName(); });
}

ZELKAR_API ZelkarBool Encoding_get_IsBrowserDisplay(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->IsBrowserDisplay(); });
}

// Saving and display are separate flags: page 1200 has kBrowserSave alone, so this is true while
// Encoding_get_IsBrowserDisplay is false.
ZELKAR_API ZelkarBool Encoding_get_IsBrowserSave(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->IsBrowserSave(); });
}

ZELKAR_API ZelkarBool Encoding_get_IsMailNewsDisplay(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->IsMailNewsDisplay(); });
}

ZELKAR_API ZelkarBool Encoding_get_IsMailNewsSave(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->IsMailNewsSave(); });
}

ZELKAR_API ZelkarBool Encoding_get_IsSingleByte(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->IsSingleByte(); });
}

// Worth asking before setting a fallback, since both setters throw on a read-only encoding.
ZELKAR_API ZelkarBool Encoding_get_IsReadOnly(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->IsReadOnly(); });
}

ZELKAR_API ZelkarBool Encoding_IsAlwaysNormalized(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->IsAlwaysNormalized(); });
}

// form isn't checked: a number that Encoding doesn't test for gives false, not an error.
ZELKAR_API ZelkarBool Encoding_IsAlwaysNormalizedF(ZelkarHandle encoding, int32_t form, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->IsAlwaysNormalized(form); });
}

ZELKAR_API ZelkarBool Encoding_Equals(ZelkarHandle encoding, ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] {
        const auto self = Self(encoding);
        // The value may be an object of another type, for which Equals answers false, so it isn't
        // required to be an Encoding. The temporary from AnyArg lives to the end of the statement,
        // so the raw pointer stays valid during the comparison.
        return self->Equals(AnyArg(value).get());
    });
}

ZELKAR_API int32_t Encoding_GetHashCode(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->GetHashCode(); });
}

// ---- Text and bytes ----

ZELKAR_API int32_t Encoding_GetByteCountS(ZelkarHandle encoding, const char* s, char** error) {
    return Export(__func__, error, [&] {
        // Resolved in a statement of its own, so a failure over the encoding handle comes before
        // one over the text.
        const auto self = Self(encoding);
        return self->GetByteCount(TextArg(s));
    });
}

// A caller that needs the bytes anyway can skip Encoding_GetByteCountS, which encodes the whole
// text just to count it.
ZELKAR_API IntPtrArray Encoding_GetBytesS(ZelkarHandle encoding, const char* s, char** error) {
    return Export(__func__, error, [&] {
        const auto self = Self(encoding);
        return self->GetBytes(TextArg(s));
    });
}

ZELKAR_API char* Encoding_GetString(ZelkarHandle encoding, const uint8_t* bytes, int32_t length, char** error) {
    return Export(__func__, error, [&] {
        const auto self = Self(encoding);
        return self->GetString(BytesArg(bytes, length, "bytes"));
    });
}

// Needs no text, just a length: page 28591 with a one-character fallback gives 11 for 10
// characters.
ZELKAR_API int32_t Encoding_GetMaxByteCount(ZelkarHandle encoding, int32_t charCount, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->GetMaxByteCount(charCount); });
}

ZELKAR_API int32_t Encoding_GetMaxCharCount(ZelkarHandle encoding, int32_t byteCount, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->GetMaxCharCount(byteCount); });
}

ZELKAR_API uint8_t* Encoding_Convert(ZelkarHandle srcEncoding, ZelkarHandle dstEncoding, const uint8_t* bytes,
                                     int32_t length, char** error) {
    return Guard(__func__, error, [&] { return ConvertToBlock(srcEncoding, dstEncoding, bytes, length, nullptr, nullptr); });
}

ZELKAR_API uint8_t* Encoding_ConvertSDBIC(ZelkarHandle srcEncoding, ZelkarHandle dstEncoding, const uint8_t* bytes,
                                          int32_t length, int32_t index, int32_t count, char** error) {
    // The pointers refer to this function's own parameters, which outlast the call. The range is
    // measured against length: with 10 bytes, index 4 and count 7 reach 11 and throw.
    return Guard(__func__, error, [&] { return ConvertToBlock(srcEncoding, dstEncoding, bytes, length, &index, &count); });
}

// ---- Fallbacks and decoder ----

ZELKAR_API ZelkarHandle Encoding_get_EncoderFallback(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->GetEncoderFallback(); });
}

// Returns nothing, so a refusal, such as for a read-only encoding, can show only through error.
ZELKAR_API void Encoding_set_EncoderFallback(ZelkarHandle encoding, ZelkarHandle value, char** error) {
    Export(__func__, error, [&] {
        const auto self = Self(encoding);
        self->SetEncoderFallback(ObjectArg<EncoderFallback>(value));
    });
}

ZELKAR_API ZelkarHandle Encoding_get_DecoderFallback(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->GetDecoderFallback(); });
}

// Set this before Encoding_GetDecoder: a decoder takes the fallback at its creation and doesn't
// follow later changes to the encoding.
ZELKAR_API void Encoding_set_DecoderFallback(ZelkarHandle encoding, ZelkarHandle value, char** error) {
    Export(__func__, error, [&] {
        const auto self = Self(encoding);
        self->SetDecoderFallback(ObjectArg<DecoderFallback>(value));
    });
}

// For bytes that arrive in pieces: the decoder carries state from call to call, while each
// Encoding_GetString call stands alone.
ZELKAR_API ZelkarHandle Encoding_GetDecoder(ZelkarHandle encoding, char** error) {
    return Export(__func__, error, [&] { return Self(encoding)->GetDecoder(); });
}

}  // extern "C"
