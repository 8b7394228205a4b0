#pragma once
// Byte streams: one interface for in-memory and file streams, since hosts
// pass streams as handles and parsers read from either.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "util/object.hpp"

namespace zelkar {

enum class SeekOrigin : int32_t { Begin = 0, Current = 1, End = 2 };

class Stream : public Object {
public:
    ~Stream() override = default;

    virtual bool CanRead() const = 0;
    virtual bool CanSeek() const = 0;
    virtual bool CanWrite() const = 0;
    virtual int64_t Length() const = 0;
    virtual int64_t Position() const = 0;
    virtual void SetPosition(int64_t position) = 0;
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual void SetLength(int64_t length) = 0;
    // Reads up to buffer.size() bytes; returns the count read, 0 at the end.
    virtual size_t Read(std::span<uint8_t> buffer) = 0;
    virtual void Write(std::span<const uint8_t> buffer) = 0;
    virtual void Flush() {}
    // Releases the stream's resources; later use fails. Closing twice is harmless.
    virtual void Close() = 0;
    virtual bool IsClosed() const = 0;
    // Timeouts: no stream here has one; reading or setting them is not supported.
    virtual bool CanTimeout() const { return false; }
    virtual int32_t ReadTimeout() const;
    virtual void SetReadTimeout(int32_t milliseconds);
    virtual int32_t WriteTimeout() const;
    virtual void SetWriteTimeout(int32_t milliseconds);

    // One byte, or -1 at the end.
    int ReadByte();
    void WriteByte(uint8_t value);
    // Reads until the buffer is full or the stream ends; returns the count read.
    size_t ReadFully(std::span<uint8_t> buffer);
    // Reads exactly buffer.size() bytes or fails with EndOfDataException.
    void ReadExactly(std::span<uint8_t> buffer);
    // All bytes from the current position to the end.
    std::vector<uint8_t> ReadToEnd();
    void CopyTo(Stream& destination, size_t bufferSize = 81920);
};

// An in-memory stream with 32-bit positions. Growable streams own a buffer
// that grows geometrically (at least doubling, never below 256 bytes);
// fixed streams cover a buffer whose length cannot grow. A position beyond
// the length leaves a zero-filled gap when written.
class MemoryStream final : public Stream {
public:
    // Empty, growable, writable.
    MemoryStream();
    // Growable over a copy of the bytes, positioned at 0.
    explicit MemoryStream(std::vector<uint8_t> bytes, bool writable = true, bool growable = true);
    // Fixed-size over a copy of the bytes.
    static std::shared_ptr<MemoryStream> Fixed(std::span<const uint8_t> bytes, bool writable);
    // Empty and growable with a buffer of the capacity; ArgumentOutOfRangeException
    // for a negative capacity.
    static MemoryStream WithCapacity(int32_t capacity);

    bool CanRead() const override { return !closed_; }
    bool CanSeek() const override { return !closed_; }
    bool CanWrite() const override { return !closed_ && writable_; }
    int64_t Length() const override;
    int64_t Position() const override;
    void SetPosition(int64_t position) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    size_t Read(std::span<uint8_t> buffer) override;
    void Write(std::span<const uint8_t> buffer) override;
    void Close() override { closed_ = true; }
    bool IsClosed() const override { return closed_; }

    // NotSupportedException unless writable (a closed stream is not);
    // ArgumentOutOfRangeException outside 0 .. 2^31 - 1.
    void SetLength(int64_t length) override;

    // buffer.data() null: ArgumentNullException; negative offset or count:
    // ArgumentOutOfRangeException; fewer than count bytes after offset:
    // ArgumentException.
    int32_t Read(std::span<uint8_t> buffer, int32_t offset, int32_t count);
    void Write(std::span<const uint8_t> buffer, int32_t offset, int32_t count);

    bool IsGrowable() const { return growable_; }
    int32_t Capacity() const { return static_cast<int32_t>(buffer_.size()); }
    // NotSupportedException when fixed and the capacity differs;
    // ArgumentOutOfRangeException below the length.
    void SetCapacity(int32_t capacity);
    // Grows the buffer to hold needed bytes; true when it grew. IOException
    // for a need outside 0 .. 2^31 - 1.
    bool EnsureCapacity(int64_t needed);
    // A copy of the whole contents (allowed after Close).
    std::vector<uint8_t> ToArray() const;
    // The contents without a copy (valid until the next write).
    std::span<const uint8_t> View() const;

private:
    void CheckOpen() const;
    static void CheckArguments(const void* data, size_t size, int32_t offset, int32_t count);
    std::vector<uint8_t> buffer_;
    int64_t length_ = 0;
    int64_t position_ = 0;
    bool writable_ = true;
    bool growable_ = true;
    bool closed_ = false;
};

enum class FileMode : int32_t { CreateNew = 1, Create = 2, Open = 3, OpenOrCreate = 4, Truncate = 5, Append = 6 };
enum class FileAccess : int32_t { Read = 1, Write = 2, ReadWrite = 3 };

// A file stream with a 4096-byte buffer; files opened for reading are shared.
class FileStream final : public Stream {
public:
    static constexpr size_t kBufferSize = 4096;
    FileStream(const std::string& utf8Path, FileMode mode, FileAccess access);
    ~FileStream() override;
    // Opens an existing file for shared reading.
    static std::shared_ptr<FileStream> OpenRead(const std::string& utf8Path);

    bool CanRead() const override { return file_ && (access_ == FileAccess::Read || access_ == FileAccess::ReadWrite); }
    bool CanSeek() const override { return file_ != nullptr; }
    bool CanWrite() const override { return file_ && (access_ == FileAccess::Write || access_ == FileAccess::ReadWrite); }
    int64_t Length() const override;
    int64_t Position() const override;
    void SetPosition(int64_t position) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t length) override;
    size_t Read(std::span<uint8_t> buffer) override;
    void Write(std::span<const uint8_t> buffer) override;
    void Flush() override;
    void Close() override;
    bool IsClosed() const override { return file_ == nullptr; }
    const std::string& Path() const { return path_; }

private:
    void CheckOpen() const;
    void SwitchTo(bool writing);
    std::FILE* file_ = nullptr;
    std::string path_;
    FileAccess access_;
    bool lastWasWrite_ = false;
    bool appendOnly_ = false;
    int64_t appendStart_ = 0;
    int64_t readOnlyLength_ = -1;  // length of a read-only file, taken once at open
    std::unique_ptr<char[]> buffer_;
};

// The process-wide stream that holds nothing: reads give nothing; writes,
// positioning, length changes, flushing and closing do nothing.
class NullStream final : public Stream {
public:
    static const std::shared_ptr<NullStream>& Instance();

    bool CanRead() const override { return true; }
    bool CanSeek() const override { return true; }
    bool CanWrite() const override { return true; }
    int64_t Length() const override { return 0; }
    int64_t Position() const override { return 0; }
    void SetPosition(int64_t) override {}
    int64_t Seek(int64_t, SeekOrigin) override { return 0; }
    void SetLength(int64_t) override {}
    size_t Read(std::span<uint8_t>) override { return 0; }
    void Write(std::span<const uint8_t>) override {}
    void Close() override {}
    bool IsClosed() const override { return false; }
};

// Reads a whole file into memory.
std::vector<uint8_t> ReadAllBytes(const std::string& utf8Path);

// Closes a stream when leaving a scope, also on failure.
struct StreamCloser {
    std::shared_ptr<Stream> stream;
    ~StreamCloser() {
        if (stream) stream->Close();
    }
};

}  // namespace zelkar
