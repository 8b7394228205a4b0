// The Stream_ exports: memory, file and null streams shared through handles.

#include "interop/value_types/stream.hpp"
#include "interop/value_types/value_export.hpp"
#include "util/stream.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;

namespace {

// Resolves the stream a call acts on. The exports dereference the result without a test, while
// handles that may be missing go through ObjectArg and are passed on for the callee to check.
std::shared_ptr<Stream> Instance(ZelkarHandle stream) { return InstanceArg<Stream>(stream); }

}  // namespace

extern "C" {

// ---- Making streams and taking their bytes ---------------------------------------

ZELKAR_API ZelkarHandle Stream_Create(char** error) {
    // __func__ is written outside the lambda, where it names the export; inside, it would name the
    // lambda's call operator. The other exports follow the same pattern.
    return Export(__func__, error, [&] { return std::make_shared<MemoryStream>(); });
}

ZELKAR_API ZelkarHandle Stream_CreateByFile(const char* path, char** error) {
    // An existing file is opened with its contents kept, and a missing one is created; empty paths
    // and paths with a null character are refused by OpenFileStream.
    return Export(__func__, error, [&] { return OpenFileStream(TextArg(path)); });
}

ZELKAR_API ZelkarHandle Stream_CreateByBytes(const uint8_t* data, int32_t count, char** error) {
    return Export(__func__, error, [&] {
        // Fixed length over the one copy taken of the bytes.
        return std::make_shared<MemoryStream>(BytesArg(data, count, "buffer"), true, false);
    });
}

ZELKAR_API IntPtrArray Stream_Save(ZelkarHandle stream, char** error) {
    // The temporary shared_ptr lives to the end of the full expression, so the raw pointer stays
    // valid until GetIntPtrArray has returned.
    return Guard(__func__, error, [&] { return GetIntPtrArray(ObjectArg<Stream>(stream).get()); });
}

ZELKAR_API IntPtrArray Stream_ToArray(ZelkarHandle stream, char** error) {
    // Takes the bytes from position 0 whatever the current position is, and leaves the stream at
    // 0, so a caller who needs the old position must save it first.
    return Export(__func__, error, [&] { return StreamToArray(*Instance(stream)); });
}

ZELKAR_API void Stream_SaveToFile(ZelkarHandle stream, const char* path, char** error) {
    Export(__func__, error, [&] {
        // The path is converted in its own statement, so a failure there comes before the stream's
        // handle is looked up.
        const std::u16string file = TextArg(path);
        // ObjectArg is used instead of Instance because SaveStreamToFile makes its own test for a
        // missing stream, after opening the file.
        SaveStreamToFile(ObjectArg<Stream>(stream), file);
    });
}

// ---- Capabilities, length and position ---------------------------------------------

ZELKAR_API ZelkarBool Stream_get_CanRead(ZelkarHandle stream, char** error) {
    return Export(__func__, error, [&] { return Instance(stream)->CanRead(); });
}

ZELKAR_API ZelkarBool Stream_get_CanWrite(ZelkarHandle stream, char** error) {
    return Export(__func__, error, [&] { return Instance(stream)->CanWrite(); });
}

ZELKAR_API ZelkarBool Stream_get_CanSeek(ZelkarHandle stream, char** error) {
    return Export(__func__, error, [&] { return Instance(stream)->CanSeek(); });
}

ZELKAR_API ZelkarBool Stream_get_CanTimeout(ZelkarHandle stream, char** error) {
    return Export(__func__, error, [&] { return Instance(stream)->CanTimeout(); });
}

ZELKAR_API int64_t Stream_get_Length(ZelkarHandle stream, char** error) {
    return Export(__func__, error, [&] { return Instance(stream)->Length(); });
}

ZELKAR_API int64_t Stream_get_Position(ZelkarHandle stream, char** error) {
    return Export(__func__, error, [&] { return Instance(stream)->Position(); });
}

ZELKAR_API void Stream_set_Position(ZelkarHandle stream, int64_t position, char** error) {
    Export(__func__, error, [&] { Instance(stream)->SetPosition(position); });
}

ZELKAR_API int64_t Stream_Seek(ZelkarHandle stream, int64_t offset, int32_t origin, char** error) {
    // The origin is cast as it stands, so the numbers callers pass must match the values of
    // SeekOrigin.
    return Export(__func__, error, [&] { return Instance(stream)->Seek(offset, static_cast<SeekOrigin>(origin)); });
}

ZELKAR_API void Stream_SetLength(ZelkarHandle stream, int64_t length, char** error) {
    Export(__func__, error, [&] { Instance(stream)->SetLength(length); });
}

// ---- Bytes, flushing and closing -----------------------------------------------------

ZELKAR_API int32_t Stream_ReadByte(ZelkarHandle stream, char** error) {
    // The 32-bit result leaves room for values outside the byte range 0 to 255.
    return Export(__func__, error, [&] { return static_cast<int32_t>(Instance(stream)->ReadByte()); });
}

ZELKAR_API void Stream_WriteByte(ZelkarHandle stream, int32_t value, char** error) {
    // The stream is resolved before the value is converted, since C++17 evaluates the object
    // expression ahead of the call's arguments. A bad handle is therefore reported first.
    Export(__func__, error, [&] { Instance(stream)->WriteByte(ByteArg(value)); });
}

ZELKAR_API void Stream_Flush(ZelkarHandle stream, char** error) {
    Export(__func__, error, [&] { Instance(stream)->Flush(); });
}

ZELKAR_API void Stream_Close(ZelkarHandle stream, char** error) {
    // Goes through CloseStream, not the stream's own Close, so that a file's buffered bytes are
    // written and a failure to write them reaches the caller.
    Export(__func__, error, [&] { CloseStream(*Instance(stream)); });
}

ZELKAR_API void Stream_Dispose(ZelkarHandle stream, char** error) {
    // Does the same work as Stream_Close. After an earlier close, a file stream skips the flush
    // and only has Close called again.
    Export(__func__, error, [&] { CloseStream(*Instance(stream)); });
}

// ---- Copies ---------------------------------------------------------------------------

ZELKAR_API void Stream_CopyTo(ZelkarHandle source, ZelkarHandle destination, char** error) {
    Export(__func__, error, [&] {
        // Held in a local so that the size calculation and the copy use one lookup and the stream
        // outlives both.
        const auto from = Instance(source);
        // The buffer size is worked out before CheckCopy runs, so an error from a seekable
        // source's Length or Position comes ahead of the destination checks.
        CopyStream(*from, ObjectArg<Stream>(destination).get(), DefaultCopyBufferSize(*from));
    });
}

ZELKAR_API void Stream_CopyToDB(ZelkarHandle source, ZelkarHandle destination, int32_t bufferSize, char** error) {
    // The caller's size goes to CheckCopy unchanged: 0 or a negative number is refused, unless the
    // source is the null stream.
    Export(__func__, error, [&] { CopyStream(*Instance(source), ObjectArg<Stream>(destination).get(), bufferSize); });
}

// ---- Asynchronous operations ---------------------------------------------------------

ZELKAR_API ZelkarHandle Stream_CopyToAsyncD(ZelkarHandle source, ZelkarHandle destination, char** error) {
    return Export(__func__, error, [&] {
        const auto from = Instance(source);
        // With no token the operation can only end as completed or faulted. The copy is already
        // over when the handle is returned.
        return CopyStreamAsync(*from, ObjectArg<Stream>(destination).get(), DefaultCopyBufferSize(*from), nullptr);
    });
}

ZELKAR_API ZelkarHandle Stream_CopyToAsyncDB(ZelkarHandle source, ZelkarHandle destination, int32_t bufferSize,
                                             char** error) {
    return Export(__func__, error, [&] {
        // A size of 0 or less fails through the error argument and yields no operation, because
        // CheckCopy throws before the part that records faults.
        return CopyStreamAsync(*Instance(source), ObjectArg<Stream>(destination).get(), bufferSize, nullptr);
    });
}

ZELKAR_API ZelkarHandle Stream_CopyToAsync(ZelkarHandle source, ZelkarHandle destination, int32_t bufferSize,
                                           ZelkarHandle cancellation, char** error) {
    return Export(__func__, error, [&] {
        const auto from = Instance(source);
        // Both streams are held in locals, as CopyStreamAsync receives only a reference and a raw
        // pointer and does not extend their lives.
        const auto to = ObjectArg<Stream>(destination);
        // A null token pointer is accepted and means that the copy cannot be cancelled.
        return CopyStreamAsync(*from, to.get(), bufferSize, ObjectArg<CancellationToken>(cancellation).get());
    });
}

ZELKAR_API ZelkarHandle Stream_FlushAsync(ZelkarHandle stream, char** error) {
    // Unlike a failing copy, a failing flush gives no faulted operation; its exception leaves
    // FlushStreamAsync and is handled by Export.
    return Export(__func__, error, [&] { return FlushStreamAsync(*Instance(stream), nullptr); });
}

ZELKAR_API ZelkarHandle Stream_FlushAsyncC(ZelkarHandle stream, ZelkarHandle cancellation, char** error) {
    return Export(__func__, error, [&] {
        const auto s = Instance(stream);
        // The token is looked at once, before the flush; cancelling it later has no effect on the
        // operation returned.
        return FlushStreamAsync(*s, ObjectArg<CancellationToken>(cancellation).get());
    });
}

ZELKAR_API int32_t Stream_EndRead(ZelkarHandle stream, ZelkarHandle operation, char** error) {
    return Export(__func__, error, [&] {
        // EndRead ignores the stream, but resolving it first means a bad stream handle is reported
        // before the operation is examined.
        const auto s = Instance(stream);
        return EndRead(*s, ObjectArg<StreamOperation>(operation).get());
    });
}

// ---- Timeouts ---------------------------------------------------------------------------

ZELKAR_API int32_t Stream_get_ReadTimeout(ZelkarHandle stream, char** error) {
    return Export(__func__, error, [&] { return Instance(stream)->ReadTimeout(); });
}

ZELKAR_API int32_t Stream_get_WriteTimeout(ZelkarHandle stream, char** error) {
    return Export(__func__, error, [&] { return Instance(stream)->WriteTimeout(); });
}

ZELKAR_API void Stream_set_ReadTimeout(ZelkarHandle stream, int32_t milliseconds, char** error) {
    // The number reaches the stream unchanged; no range is applied at this level.
    Export(__func__, error, [&] { Instance(stream)->SetReadTimeout(milliseconds); });
}

ZELKAR_API void Stream_set_WriteTimeout(ZelkarHandle stream, int32_t milliseconds, char** error) {
    Export(__func__, error, [&] { Instance(stream)->SetWriteTimeout(milliseconds); });
}

// ---- The null stream -------------------------------------------------------------------

ZELKAR_API ZelkarHandle Stream_Null(ZelkarHandle stream, char** error) {
    return Export(__func__, error, [&] {
        ObjectArg<Stream>(stream);  // looked up only: a handle of another kind fails
        // The handle passed in has no influence on which stream is returned. The qualified name
        // selects the class's own function, not the Instance helper above.
        return NullStream::Instance();
    });
}

}  // extern "C"
