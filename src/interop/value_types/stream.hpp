#pragma once
// The stream family of the C interface: copying with its checks, taking all
// bytes out, saving to a file, and the operation objects of the asynchronous
// copies and flushes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/object.hpp"
#include "util/stream.hpp"

namespace zelkar::interop {

// A cancellation request that an operation looks at before it starts.
class CancellationToken final : public Object {
public:
    void Cancel() { cancelled_ = true; }
    bool IsCancellationRequested() const { return cancelled_; }

private:
    std::atomic<bool> cancelled_{false};
};

// An asynchronous stream operation. Operations run to their end on the
// caller's thread before the export returns, so the object only records how
// it ended.
class StreamOperation final : public Object {
public:
    enum class Kind { Copy, Flush };
    enum class Status { RanToCompletion, Canceled, Faulted };

    StreamOperation(Kind kind, Status status, std::string message = {})
        : kind_(kind), status_(status), message_(std::move(message)) {}

    Kind GetKind() const { return kind_; }
    Status GetStatus() const { return status_; }
    // The failure's text when faulted.
    const std::string& Message() const { return message_; }

private:
    Kind kind_;
    Status status_;
    std::string message_;
};

inline constexpr int32_t kDefaultCopyBufferSize = 81920;

// The copy buffer size taken from a source: 81920 when it cannot seek, else
// the bytes left (at least 1, at most 81920).
int32_t DefaultCopyBufferSize(Stream& source);

// Fails unless a copy could start: a destination, a positive buffer size, a
// writable destination and a readable source (a closed stream fails as
// closed, an open one as not supported). The null stream as source passes.
void CheckCopy(Stream& source, Stream* destination, int32_t bufferSize);

// Copies from the source's position to its end into the destination at its
// position, after CheckCopy. A memory stream gives its remaining bytes in one
// write; a null-stream source copies nothing.
void CopyStream(Stream& source, Stream* destination, int32_t bufferSize);

// The asynchronous copy: CheckCopy fails at once; the copy then runs unless
// the token asks for cancellation, and its failure goes to the operation.
std::shared_ptr<StreamOperation> CopyStreamAsync(Stream& source, Stream* destination, int32_t bufferSize,
                                                 const CancellationToken* cancellation);

// The asynchronous flush; a failing flush fails at once.
std::shared_ptr<StreamOperation> FlushStreamAsync(Stream& stream, const CancellationToken* cancellation);

// Ends an asynchronous read; no operation of this library is one, so every
// operation is refused (and a missing one fails as null).
int32_t EndRead(Stream& stream, const StreamOperation* operation);

// Closes the stream; a file stream first writes its buffer out, and is closed
// even when that fails.
void CloseStream(Stream& stream);

// All bytes from position 0, rewound afterwards; at most 2^31 - 1 bytes.
std::vector<uint8_t> StreamToArray(Stream& stream);

// Opens (or creates) the file at the path for reading and writing; the path
// is used as given, without any expansion.
std::shared_ptr<FileStream> OpenFileStream(const std::u16string& path);

// Writes the whole stream into the file at the path: the file is opened
// first, then a missing stream fails; the stream is rewound and copied, and
// the file is cut to the bytes written.
void SaveStreamToFile(const std::shared_ptr<Stream>& stream, const std::u16string& path);

}  // namespace zelkar::interop
