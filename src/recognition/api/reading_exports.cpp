// The C exports of the reading API: scans of a picture file or stream and the
// fields of the result records. Each is one call under Guard.

#include <memory>
#include <optional>
#include <vector>

#include "interop/export_frame.hpp"
#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;
using zelkar::recognition::BarcodeInfo;
using zelkar::recognition::BarcodeScanner;

namespace {

// Resolves a record handle for the field exports below. A handle that gives no object raises
// NullReferenceException before the dereference; the exports call this inside their Guard lambda,
// so the failure is raised under Guard.
BarcodeInfo& InfoOf(ZelkarHandle handle) {
    auto info = PtrToObject<BarcodeInfo>(handle);
    if (!info) throw NullReferenceException();
    return *info;
}

// Unlike InfoOf, this makes no null test: an empty pointer goes on to the BarcodeScanner call.
std::shared_ptr<Stream> StreamOf(ZelkarHandle handle) { return PtrToObject<Stream>(handle); }

// Takes the texts by const reference so that an export can pass Scan's temporary vector straight
// in; the temporary lives until the end of the calling expression, which covers the conversion.
IntPtrArray TextsOut(const std::vector<std::u16string>& texts) { return GetIntPtrArray(&texts); }

}  // namespace

extern "C" {

ZELKAR_API IntPtrArray BarcodeScanner_ScanInfo(const char* path, char** error) {
    // __func__ is evaluated out here, not in the lambda, where it would name the lambda's call
    // operator instead of the export.
    return Guard(__func__, error, [&] {
        // Passes type 0 explicitly, whereas BarcodeScanner_ScanF leaves its type argument out. The
        // result needs a named local because GetIntPtrArray takes an address, which a temporary
        // does not have.
        const auto infos = BarcodeScanner::ScanInfo(PtrToString(path), 0);
        return GetIntPtrArray(&infos);
    });
}
ZELKAR_API IntPtrArray BarcodeScanner_ScanInfoFB(const char* path, int32_t type, char** error) {
    return Guard(__func__, error, [&] {
        // The caller's type is handed over unchanged, so a type of 0 here makes the same call as
        // BarcodeScanner_ScanInfo.
        const auto infos = BarcodeScanner::ScanInfo(PtrToString(path), type);
        return GetIntPtrArray(&infos);
    });
}
ZELKAR_API IntPtrArray BarcodeScanner_Scan(const char* path, int32_t type, char** error) {
    // The path is converted inside the lambda, so a failure of PtrToString is also raised under
    // Guard.
    return Guard(__func__, error, [&] { return TextsOut(BarcodeScanner::Scan(PtrToString(path), type)); });
}
ZELKAR_API IntPtrArray BarcodeScanner_ScanF(const char* path, char** error) {
    return Guard(__func__, error, [&] { return TextsOut(BarcodeScanner::Scan(PtrToString(path))); });
}
ZELKAR_API IntPtrArray BarcodeScanner_ScanFI(const char* path, ZelkarBool include, char** error) {
    // The include flag comes after the type in the argument list, so std::nullopt fills the type's
    // place and keeps it unset. Any nonzero flag counts as true: 1 and -1 act alike.
    return Guard(__func__, error,
                 [&] { return TextsOut(BarcodeScanner::Scan(PtrToString(path), std::nullopt, include != 0)); });
}
ZELKAR_API IntPtrArray BarcodeScanner_ScanFBI(const char* path, int32_t type, ZelkarBool include, char** error) {
    return Guard(__func__, error,
                 [&] { return TextsOut(BarcodeScanner::Scan(PtrToString(path), type, include != 0)); });
}
ZELKAR_API char* BarcodeScanner_ScanOne(const char* path, char** error) {
    // The single-text exports return one converted string through StringToPtr instead of an array.
    return Guard(__func__, error, [&] { return StringToPtr(BarcodeScanner::ScanOne(PtrToString(path))); });
}
ZELKAR_API char* BarcodeScanner_ScanOneFI(const char* path, ZelkarBool include, char** error) {
    return Guard(__func__, error, [&] {
        return StringToPtr(BarcodeScanner::ScanOne(PtrToString(path), std::nullopt, include != 0));
    });
}
ZELKAR_API char* BarcodeScanner_ScanOneFBI(const char* path, int32_t type, ZelkarBool include, char** error) {
    return Guard(__func__, error,
                 [&] { return StringToPtr(BarcodeScanner::ScanOne(PtrToString(path), type, include != 0)); });
}
ZELKAR_API IntPtrArray BarcodeScanner_ScanS(ZelkarHandle stream, char** error) {
    // The stream is resolved under Guard too, and the choice of overload follows from the
    // shared_ptr argument.
    return Guard(__func__, error, [&] { return TextsOut(BarcodeScanner::Scan(StreamOf(stream))); });
}
ZELKAR_API IntPtrArray BarcodeScanner_ScanSI(ZelkarHandle stream, ZelkarBool include, char** error) {
    return Guard(__func__, error,
                 [&] { return TextsOut(BarcodeScanner::Scan(StreamOf(stream), std::nullopt, include != 0)); });
}
ZELKAR_API IntPtrArray BarcodeScanner_ScanSBI(ZelkarHandle stream, int32_t type, ZelkarBool include, char** error) {
    // Type and flag are both given here, so neither falls back to a default of
    // BarcodeScanner::Scan.
    return Guard(__func__, error,
                 [&] { return TextsOut(BarcodeScanner::Scan(StreamOf(stream), type, include != 0)); });
}
ZELKAR_API char* BarcodeScanner_ScanOneS(ZelkarHandle stream, char** error) {
    return Guard(__func__, error, [&] { return StringToPtr(BarcodeScanner::ScanOne(StreamOf(stream))); });
}
ZELKAR_API char* BarcodeScanner_ScanOneSI(ZelkarHandle stream, ZelkarBool include, char** error) {
    return Guard(__func__, error, [&] {
        // As in the path form, std::nullopt stands for a type the caller did not give, which
        // differs from passing 0.
        return StringToPtr(BarcodeScanner::ScanOne(StreamOf(stream), std::nullopt, include != 0));
    });
}
ZELKAR_API char* BarcodeScanner_ScanOneSBI(ZelkarHandle stream, int32_t type, ZelkarBool include, char** error) {
    return Guard(__func__, error,
                 [&] { return StringToPtr(BarcodeScanner::ScanOne(StreamOf(stream), type, include != 0)); });
}

ZELKAR_API int64_t BarcodeInfo_get_BarCodeReadType(ZelkarHandle info, char** error) {
    return Guard(__func__, error, [&] { return InfoOf(info).BarCodeReadType; });
}
ZELKAR_API void BarcodeInfo_set_BarCodeReadType(ZelkarHandle info, int64_t value, char** error) {
    // The value is stored as given, with no check against the known read types; the lambda returns
    // nothing, and neither does the export.
    Guard(__func__, error, [&] { InfoOf(info).BarCodeReadType = value; });
}
ZELKAR_API IntPtrArray BarcodeInfo_get_Vertexes(ZelkarHandle info, char** error) {
    return Guard(__func__, error, [&] {
        const auto points = InfoOf(info).Vertexes();
        // A record without vertexes gives an empty array, so the missing value is never
        // dereferenced and a caller can loop over the result without a special case.
        return points ? GetIntPtrArrayOfValues(*points) : EmptyIntPtrArray();
    });
}
ZELKAR_API char* BarcodeInfo_get_DataString(ZelkarHandle info, char** error) {
    return Guard(__func__, error, [&] { return StringToPtr(InfoOf(info).DataString); });
}
ZELKAR_API void BarcodeInfo_set_DataString(ZelkarHandle info, const char* value, char** error) {
    // InfoOf and PtrToString both run before the assignment, so if either throws, the record keeps
    // its old text.
    Guard(__func__, error, [&] { InfoOf(info).DataString = PtrToString(value); });
}
ZELKAR_API char* BarcodeInfo_ToString(ZelkarHandle info, char** error) {
    return Guard(__func__, error, [&] { return StringToPtr(InfoOf(info).ToString()); });
}
ZELKAR_API char* BarcodeInfo_checkSum(ZelkarHandle info, char** error) {
    return Guard(__func__, error, [&] { return StringToPtr(InfoOf(info).CheckSum); });
}

}  // extern "C"
