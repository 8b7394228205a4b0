/*
 * Copies, saves, drains and closes streams through the abstract Stream type, using dynamic casts
 * where a null, memory or file stream needs its own path. CopyStream is the centre: it validates
 * with CheckCopy, then either writes a memory stream's remaining view at once or loops over a
 * bounded buffer. CopyStreamAsync and SaveStreamToFile both build on it. Failures travel as
 * exceptions, except that an asynchronous copy which has passed its checks turns them into a
 * faulted operation.
 */
#include "interop/value_types/stream.hpp"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>
#include <span>

#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::interop {

namespace {

// Tests the dynamic type, so a class derived from NullStream would count as well.
bool IsNull(const Stream& s) { return dynamic_cast<const NullStream*>(&s) != nullptr; }

[[noreturn]] void ThrowClosed() { throw ObjectDisposedException("Cannot access a closed Stream."); }

// Rethrows the exception being handled to learn its type. Call it only inside a catch block: a
// bare throw with no active exception terminates the program.
std::string CurrentMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unknown failure occurred.";
    }
}

}  // namespace

int32_t DefaultCopyBufferSize(Stream& source) {
    // Length and Position are asked only of a seekable source.
    if (!source.CanSeek()) return kDefaultCopyBufferSize;
    const int64_t remaining = source.Length() - source.Position();
    // At or past the end the answer is 1, not 0, because CheckCopy refuses a size that is not
    // positive and an empty copy must still succeed. With length 100 and position 40 the result is
    // 60; with 200000 bytes left it is 81920.
    if (remaining <= 0) return 1;
    return static_cast<int32_t>(std::min<int64_t>(remaining, kDefaultCopyBufferSize));
}

// The order of the tests decides which error a caller sees when several apply. A null-stream
// source returns first, so it passes even with no destination or a buffer size of 0.
void CheckCopy(Stream& source, Stream* destination, int32_t bufferSize) {
    if (IsNull(source)) return;
    if (!destination) ThrowArgumentNull("destination");
    if (bufferSize <= 0) ThrowArgumentOutOfRange("bufferSize", "Positive number required.");
    if (!destination->CanWrite()) {
        if (destination->IsClosed()) ThrowClosed();
        throw NotSupportedException("Stream does not support writing.");
    }
    if (!source.CanRead()) {
        if (source.IsClosed()) ThrowClosed();
        throw NotSupportedException("Stream does not support reading.");
    }
}

void CopyStream(Stream& source, Stream* destination, int32_t bufferSize) {
    CheckCopy(source, destination, bufferSize);
    // CheckCopy also returns normally for a null-stream source whose destination is missing, so
    // going on would dereference a null pointer.
    if (IsNull(source)) return;
    if (auto* memory = dynamic_cast<MemoryStream*>(&source)) {
        const int64_t position = memory->Position();
        const int64_t length = memory->Length();
        // Besides saving an empty write, this keeps the subspan offset in range, as a position may
        // lie beyond the length.
        if (position >= length) return;
        // The view dies with the next write to the source, which may be the
        // destination itself: write from a copy then (the bytes are appended).
        const std::span<const uint8_t> left = memory->View().subspan(static_cast<size_t>(position));
        // The source moves to its end before the write, so a stream copied into itself is appended
        // to. With 10 bytes and position 4, the last 6 bytes are written from position 10 and the
        // length becomes 16.
        memory->SetPosition(length);
        if (destination == memory) {
            const std::vector<uint8_t> copy(left.begin(), left.end());
            destination->Write(copy);
        } else {
            destination->Write(left);
        }
        return;
    }
    // A file source copies the bytes it had when the copy began, so a copy
    // into the same file (or into itself) cannot run on forever.
    int64_t limit = std::numeric_limits<int64_t>::max();
    size_t chunk = static_cast<size_t>(bufferSize);
    if (source.CanSeek()) {
        const int64_t remaining = std::max<int64_t>(source.Length() - source.Position(), 0);
        // Other seekable sources keep the open limit and are read until Read returns 0.
        if (dynamic_cast<FileStream*>(&source)) limit = remaining;
        // The buffer never exceeds what is left but holds at least one byte, so a non-file source
        // that reports nothing left is still asked once.
        chunk = static_cast<size_t>(std::min<int64_t>(bufferSize, std::max<int64_t>(remaining, 1)));
    }
    std::vector<uint8_t> buffer(chunk);
    while (limit > 0) {
        // Caps the last read at the limit: with 100 bytes left in a file and a buffer of 64, full
        // reads take 64 and then 36.
        const size_t want = static_cast<size_t>(std::min<int64_t>(limit, static_cast<int64_t>(buffer.size())));
        const size_t n = source.Read(std::span<uint8_t>(buffer.data(), want));
        // Only a read of 0 ends the copy early; a short read just goes round again.
        if (n == 0) break;
        destination->Write(std::span<const uint8_t>(buffer.data(), n));
        limit -= static_cast<int64_t>(n);
    }
}

std::shared_ptr<StreamOperation> CopyStreamAsync(Stream& source, Stream* destination, int32_t bufferSize,
                                                 const CancellationToken* cancellation) {
    using Status = StreamOperation::Status;
    constexpr auto kCopy = StreamOperation::Kind::Copy;
    // Stands outside the try block, so bad arguments throw to the caller, even when the token is
    // already cancelled.
    CheckCopy(source, destination, bufferSize);
    if (cancellation && cancellation->IsCancellationRequested()) {
        return std::make_shared<StreamOperation>(kCopy, Status::Canceled);
    }
    try {
        CopyStream(source, destination, bufferSize);
    } catch (...) {
        // Bytes written before the failure stay in the destination; the operation carries only the
        // message.
        return std::make_shared<StreamOperation>(kCopy, Status::Faulted, CurrentMessage());
    }
    return std::make_shared<StreamOperation>(kCopy, Status::RanToCompletion);
}

std::shared_ptr<StreamOperation> FlushStreamAsync(Stream& stream, const CancellationToken* cancellation) {
    using Status = StreamOperation::Status;
    constexpr auto kFlush = StreamOperation::Kind::Flush;
    // A cancelled request returns before the stream is touched.
    if (cancellation && cancellation->IsCancellationRequested()) {
        return std::make_shared<StreamOperation>(kFlush, Status::Canceled);
    }
    stream.Flush();
    return std::make_shared<StreamOperation>(kFlush, Status::RanToCompletion);
}

int32_t EndRead(Stream&, const StreamOperation* operation) {
    if (!operation) ThrowArgumentNull("asyncResult");
    ThrowArgument("asyncResult", "The operation is not a read of this stream.");
}

void CloseStream(Stream& stream) {
    // A file that is already closed skips the flush, so closing twice does not try to write to it.
    if (auto* file = dynamic_cast<FileStream*>(&stream); file && !file->IsClosed()) {
        try {
            file->Flush();
        } catch (...) {
            // Closes before rethrowing, so the file is not left open and the caller still gets the
            // flush's error.
            file->Close();
            throw;
        }
    }
    stream.Close();
}

std::vector<uint8_t> StreamToArray(Stream& stream) {
    stream.Seek(0, SeekOrigin::Begin);
    const int64_t length = stream.Length();
    // Tested before the allocation, so an oversized stream fails without reserving memory for it.
    if (length > std::numeric_limits<int32_t>::max()) throw IOException("Stream was too long.");
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(length, 0)), 0);
    // One read request; bytes it does not deliver stay 0.
    if (!bytes.empty()) stream.Read(bytes);
    stream.Seek(0, SeekOrigin::Begin);
    return bytes;
}

std::shared_ptr<FileStream> OpenFileStream(const std::u16string& path) {
    if (path.empty()) ThrowArgument("path", "Empty path name is not legal.");
    if (path.find(u'\0') != std::u16string::npos) ThrowArgument("path", "Null character in path.");
    // OpenOrCreate keeps the contents of an existing file, which is why SaveStreamToFile has to
    // cut the tail itself.
    return std::make_shared<FileStream>(Utf16ToUtf8(path), FileMode::OpenOrCreate, FileAccess::ReadWrite);
}

void SaveStreamToFile(const std::shared_ptr<Stream>& stream, const std::u16string& path) {
    const std::shared_ptr<FileStream> file = OpenFileStream(path);
    // Closes the file on every way out, including exceptions from the copy.
    struct Closer {
        FileStream& f;
        ~Closer() { f.Close(); }
    } closer{*file};
    // Tested after the open, so a bad path is reported ahead of a missing stream.
    if (!stream) throw NullReferenceException();
    stream->SetPosition(0);
    // The buffer size is measured after the rewind and therefore covers the whole stream.
    CopyStream(*stream, file.get(), DefaultCopyBufferSize(*stream));
    // An older, longer file keeps no bytes beyond the stream's (devices
    // have no length to cut).
    std::error_code ec;
    // The error_code overload answers false instead of throwing. When 30 bytes are saved over a
    // file of 100, the position is 30 and the file is cut to 30.
    if (std::filesystem::is_regular_file(file->Path(), ec) && file->Length() > file->Position()) {
        file->SetLength(file->Position());
    }
    // Closing here, not just through the guard, flushes first and lets a failed flush reach the
    // caller.
    CloseStream(*file);
}

}  // namespace zelkar::interop
