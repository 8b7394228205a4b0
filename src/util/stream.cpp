#include "util/stream.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "util/errors.hpp"

namespace zelkar {

// ---- Stream ---------------------------------------------------------------

int Stream::ReadByte() {
    uint8_t b = 0;
    return Read(std::span<uint8_t>(&b, 1)) == 1 ? b : -1;
}

void Stream::WriteByte(uint8_t value) { Write(std::span<const uint8_t>(&value, 1)); }

size_t Stream::ReadFully(std::span<uint8_t> buffer) {
    size_t total = 0;
    while (total < buffer.size()) {
        const size_t n = Read(buffer.subspan(total));
        if (n == 0) break;
        total += n;
    }
    return total;
}

void Stream::ReadExactly(std::span<uint8_t> buffer) {
    if (ReadFully(buffer) != buffer.size()) throw EndOfDataException();
}

std::vector<uint8_t> Stream::ReadToEnd() {
    std::vector<uint8_t> out;
    if (CanSeek()) {
        const int64_t left = Length() - Position();
        if (left > 0) out.reserve(static_cast<size_t>(left));
    }
    uint8_t chunk[8192];
    for (;;) {
        const size_t n = Read(std::span<uint8_t>(chunk, sizeof chunk));
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    return out;
}

void Stream::CopyTo(Stream& destination, size_t bufferSize) {
    std::vector<uint8_t> chunk(std::max<size_t>(bufferSize, 1));
    for (;;) {
        const size_t n = Read(chunk);
        if (n == 0) break;
        destination.Write(std::span<const uint8_t>(chunk.data(), n));
    }
}

namespace {
[[noreturn]] void ThrowNoTimeouts() { throw NotSupportedException("Timeouts are not supported on this stream."); }
}  // namespace

int32_t Stream::ReadTimeout() const { ThrowNoTimeouts(); }
void Stream::SetReadTimeout(int32_t) { ThrowNoTimeouts(); }
int32_t Stream::WriteTimeout() const { ThrowNoTimeouts(); }
void Stream::SetWriteTimeout(int32_t) { ThrowNoTimeouts(); }

// ---- MemoryStream ---------------------------------------------------------

namespace {
constexpr int64_t kMaxMemoryStreamLength = std::numeric_limits<int32_t>::max();
}

MemoryStream::MemoryStream() = default;

MemoryStream::MemoryStream(std::vector<uint8_t> bytes, bool writable, bool growable)
    : buffer_(std::move(bytes)), writable_(writable), growable_(growable) {
    length_ = static_cast<int64_t>(buffer_.size());
}

std::shared_ptr<MemoryStream> MemoryStream::Fixed(std::span<const uint8_t> bytes, bool writable) {
    return std::make_shared<MemoryStream>(std::vector<uint8_t>(bytes.begin(), bytes.end()), writable, false);
}

MemoryStream MemoryStream::WithCapacity(int32_t capacity) {
    if (capacity < 0) ThrowArgumentOutOfRange("capacity", "A capacity cannot be negative.");
    MemoryStream s(std::vector<uint8_t>(static_cast<size_t>(capacity), 0));
    s.length_ = 0;
    return s;
}

void MemoryStream::CheckArguments(const void* data, size_t size, int32_t offset, int32_t count) {
    if (data == nullptr) ThrowArgumentNull("buffer");
    if (offset < 0) ThrowArgumentOutOfRange("offset", "The offset cannot be negative.");
    if (count < 0) ThrowArgumentOutOfRange("count", "The count cannot be negative.");
    if (static_cast<int64_t>(size) - offset < count) {
        ThrowArgument("count", "The offset and count reach past the end of the buffer.");
    }
}

void MemoryStream::CheckOpen() const {
    if (closed_) throw ObjectDisposedException("Cannot access a closed Stream.");
}

int64_t MemoryStream::Length() const {
    CheckOpen();
    return length_;
}

int64_t MemoryStream::Position() const {
    CheckOpen();
    return position_;
}

void MemoryStream::SetPosition(int64_t position) {
    CheckOpen();
    if (position < 0) ThrowArgumentOutOfRange("value", "Non-negative number required.");
    if (position > kMaxMemoryStreamLength) ThrowArgumentOutOfRange("value", "Stream length must be non-negative and less than 2^31 - 1.");
    position_ = position;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    CheckOpen();
    int64_t base = 0;
    switch (origin) {
        case SeekOrigin::Begin: base = 0; break;
        case SeekOrigin::Current: base = position_; break;
        case SeekOrigin::End: base = length_; break;
        default: ThrowArgument("origin", "Invalid seek origin.");
    }
    if ((offset > 0 && base > kMaxMemoryStreamLength - offset)) {
        ThrowArgumentOutOfRange("offset", "Stream length must be non-negative and less than 2^31 - 1.");
    }
    const int64_t target = base + offset;
    if (target < 0) throw IOException("An attempt was made to move the position before the beginning of the stream.");
    position_ = target;
    return position_;
}

void MemoryStream::SetLength(int64_t length) {
    if (!CanWrite()) throw NotSupportedException("Stream does not support writing.");
    if (length < 0 || length > kMaxMemoryStreamLength) ThrowArgumentOutOfRange("value", "Stream length must be non-negative and less than 2^31 - 1.");
    if (!growable_ && length > static_cast<int64_t>(buffer_.size())) {
        throw NotSupportedException("Memory stream is not expandable.");
    }
    EnsureCapacity(length);
    if (length > length_) std::fill(buffer_.begin() + length_, buffer_.begin() + length, uint8_t{0});
    length_ = length;
    if (position_ > length_) position_ = length_;
}

size_t MemoryStream::Read(std::span<uint8_t> buffer) {
    CheckOpen();
    if (position_ >= length_ || buffer.empty()) return 0;
    const size_t n = static_cast<size_t>(std::min<int64_t>(length_ - position_, static_cast<int64_t>(buffer.size())));
    std::memcpy(buffer.data(), buffer_.data() + position_, n);
    position_ += static_cast<int64_t>(n);
    return n;
}

void MemoryStream::Write(std::span<const uint8_t> buffer) {
    CheckOpen();
    if (!writable_) throw NotSupportedException("Stream does not support writing.");
    if (buffer.empty()) return;
    if (static_cast<int64_t>(buffer.size()) > kMaxMemoryStreamLength - position_) {
        throw IOException("Stream was too long.");
    }
    const int64_t end = position_ + static_cast<int64_t>(buffer.size());
    if (end > static_cast<int64_t>(buffer_.size())) {
        if (!growable_) throw NotSupportedException("Memory stream is not expandable.");
        EnsureCapacity(end);
    }
    if (position_ > length_) std::fill(buffer_.begin() + length_, buffer_.begin() + position_, uint8_t{0});
    std::memcpy(buffer_.data() + position_, buffer.data(), buffer.size());
    position_ = end;
    if (end > length_) length_ = end;
}

int32_t MemoryStream::Read(std::span<uint8_t> buffer, int32_t offset, int32_t count) {
    CheckOpen();
    CheckArguments(buffer.data(), buffer.size(), offset, count);
    return static_cast<int32_t>(Read(buffer.subspan(static_cast<size_t>(offset), static_cast<size_t>(count))));
}

void MemoryStream::Write(std::span<const uint8_t> buffer, int32_t offset, int32_t count) {
    CheckOpen();
    if (!writable_) throw NotSupportedException("Stream does not support writing.");
    CheckArguments(buffer.data(), buffer.size(), offset, count);
    if (int64_t{position_} + count > kMaxMemoryStreamLength) throw IOException("Stream was too long.");
    Write(buffer.subspan(static_cast<size_t>(offset), static_cast<size_t>(count)));
}

void MemoryStream::SetCapacity(int32_t capacity) {
    CheckOpen();
    if (capacity != Capacity() && !growable_) throw NotSupportedException("Memory stream is not expandable.");
    if (capacity < length_) ThrowArgumentOutOfRange("capacity", "The capacity is below the length.");
    if (capacity == Capacity()) return;
    std::vector<uint8_t> fresh(static_cast<size_t>(capacity), 0);
    std::copy(buffer_.begin(), buffer_.begin() + length_, fresh.begin());
    buffer_ = std::move(fresh);
}

bool MemoryStream::EnsureCapacity(int64_t needed) {
    if (needed < 0 || needed > kMaxMemoryStreamLength) throw IOException("Stream was too long.");
    if (needed <= Capacity()) return false;
    const int64_t doubled = 2 * static_cast<int64_t>(Capacity());
    SetCapacity(static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>({needed, 256, doubled}), kMaxMemoryStreamLength)));
    return true;
}

std::vector<uint8_t> MemoryStream::ToArray() const {
    return std::vector<uint8_t>(buffer_.begin(), buffer_.begin() + length_);
}

std::span<const uint8_t> MemoryStream::View() const {
    return std::span<const uint8_t>(buffer_.data(), static_cast<size_t>(length_));
}

// ---- FileStream -----------------------------------------------------------

FileStream::FileStream(const std::string& utf8Path, FileMode mode, FileAccess access)
    : path_(utf8Path), access_(access) {
    if (utf8Path.empty()) ThrowArgument("path", "The path is empty.");
    const bool canRead = access == FileAccess::Read || access == FileAccess::ReadWrite;
    const bool canWrite = access == FileAccess::Write || access == FileAccess::ReadWrite;
    if (!canRead && !canWrite) ThrowArgumentOutOfRange("access");
    std::error_code ec;
    const bool exists = std::filesystem::exists(utf8Path, ec);
    if (std::filesystem::is_directory(utf8Path, ec)) throw IOException("Access to the path '" + utf8Path + "' is denied.");
    const char* fmode = nullptr;
    switch (mode) {
        case FileMode::Open:
            if (!exists) throw IOException("Could not find file '" + utf8Path + "'.");
            fmode = canWrite ? "r+b" : "rb";
            break;
        case FileMode::CreateNew:
            if (exists) throw IOException("The file '" + utf8Path + "' already exists.");
            if (!canWrite) ThrowArgument("access", "Combining FileMode CreateNew with Read access is invalid.");
            fmode = canRead ? "w+b" : "wb";
            break;
        case FileMode::Create:
        case FileMode::Truncate:
            if (mode == FileMode::Truncate && !exists) throw IOException("Could not find file '" + utf8Path + "'.");
            if (!canWrite) ThrowArgument("access", "Combining this FileMode with Read access is invalid.");
            fmode = canRead ? "w+b" : "wb";
            break;
        case FileMode::OpenOrCreate:
            if (exists) {
                fmode = canWrite ? "r+b" : "rb";
            } else {
                if (!canWrite) throw IOException("Could not find file '" + utf8Path + "'.");
                fmode = canRead ? "w+b" : "wb";
            }
            break;
        case FileMode::Append:
            if (canRead) ThrowArgument("access", "Append access can be requested only in write-only mode.");
            fmode = exists ? "r+b" : "wb";
            appendOnly_ = true;
            break;
        default:
            ThrowArgumentOutOfRange("mode");
    }
    file_ = std::fopen(utf8Path.c_str(), fmode);
    if (!file_) {
        throw IOException("Could not open file '" + utf8Path + "': " + std::strerror(errno));
    }
    buffer_ = std::make_unique<char[]>(kBufferSize);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
    if (appendOnly_) {
        std::fseek(file_, 0, SEEK_END);
        appendStart_ = std::ftell(file_);
    }
    if (!canWrite) {
        // Asking the file system on every call would flush the read buffer.
        const auto size = std::filesystem::file_size(utf8Path, ec);
        if (ec) throw IOException("Could not get the length of '" + utf8Path + "'.");
        readOnlyLength_ = static_cast<int64_t>(size);
    }
}

FileStream::~FileStream() {
    if (file_) std::fclose(file_);
}

std::shared_ptr<FileStream> FileStream::OpenRead(const std::string& utf8Path) {
    return std::make_shared<FileStream>(utf8Path, FileMode::Open, FileAccess::Read);
}

void FileStream::CheckOpen() const {
    if (!file_) throw ObjectDisposedException("Cannot access a closed file.");
}

void FileStream::SwitchTo(bool writing) {
    // C streams need a positioning call between reads and writes.
    if (writing != lastWasWrite_) {
        std::fseek(file_, 0, SEEK_CUR);
        lastWasWrite_ = writing;
    }
}

int64_t FileStream::Length() const {
    CheckOpen();
    if (readOnlyLength_ >= 0) return readOnlyLength_;
    std::fflush(file_);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    if (ec) throw IOException("Could not get the length of '" + path_ + "'.");
    return static_cast<int64_t>(size);
}

int64_t FileStream::Position() const {
    CheckOpen();
    return static_cast<int64_t>(std::ftell(file_));
}

void FileStream::SetPosition(int64_t position) {
    if (position < 0) ThrowArgumentOutOfRange("value", "Non-negative number required.");
    Seek(position, SeekOrigin::Begin);
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
    CheckOpen();
    int whence = SEEK_SET;
    int64_t base = 0;
    switch (origin) {
        case SeekOrigin::Begin: whence = SEEK_SET; base = 0; break;
        case SeekOrigin::Current: whence = SEEK_CUR; base = Position(); break;
        case SeekOrigin::End: whence = SEEK_END; base = Length(); break;
        default: ThrowArgument("origin", "Invalid seek origin.");
    }
    if (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) {
        ThrowArgumentOutOfRange("offset", "The position would be too large.");
    }
    if (base + offset < 0) throw IOException("An attempt was made to move the position before the beginning of the stream.");
    if (appendOnly_ && base + offset < appendStart_) {
        throw IOException("Unable seek backward to overwrite data that previously existed in a file opened in Append mode.");
    }
    if (std::fseek(file_, static_cast<long>(offset), whence) != 0) throw IOException("Seek failed on '" + path_ + "'.");
    lastWasWrite_ = false;
    return Position();
}

void FileStream::SetLength(int64_t length) {
    CheckOpen();
    if (!CanWrite()) throw NotSupportedException("Stream does not support writing.");
    if (length < 0) ThrowArgumentOutOfRange("value", "Non-negative number required.");
    const int64_t position = Position();
    std::fflush(file_);
    std::error_code ec;
    std::filesystem::resize_file(path_, static_cast<uintmax_t>(length), ec);
    if (ec) throw IOException("Could not set the length of '" + path_ + "'.");
    std::fseek(file_, static_cast<long>(std::min(position, length)), SEEK_SET);
    lastWasWrite_ = false;
}

size_t FileStream::Read(std::span<uint8_t> buffer) {
    CheckOpen();
    if (!CanRead()) throw NotSupportedException("Stream does not support reading.");
    if (buffer.empty()) return 0;
    SwitchTo(false);
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
    if (n == 0 && std::ferror(file_)) {
        std::clearerr(file_);
        throw IOException("Read failed on '" + path_ + "'.");
    }
    return n;
}

void FileStream::Write(std::span<const uint8_t> buffer) {
    CheckOpen();
    if (!CanWrite()) throw NotSupportedException("Stream does not support writing.");
    if (buffer.empty()) return;
    SwitchTo(true);
    if (std::fwrite(buffer.data(), 1, buffer.size(), file_) != buffer.size()) {
        std::clearerr(file_);
        throw IOException("Write failed on '" + path_ + "'.");
    }
}

void FileStream::Flush() {
    CheckOpen();
    if (std::fflush(file_) != 0) {
        const int code = errno;
        std::clearerr(file_);
        throw IOException("Could not write to '" + path_ + "': " + std::strerror(code));
    }
}

void FileStream::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

// ---- NullStream -----------------------------------------------------------

const std::shared_ptr<NullStream>& NullStream::Instance() {
    static const std::shared_ptr<NullStream> instance = std::make_shared<NullStream>();
    return instance;
}

std::vector<uint8_t> ReadAllBytes(const std::string& utf8Path) {
    FileStream stream(utf8Path, FileMode::Open, FileAccess::Read);
    return stream.ReadToEnd();
}

}  // namespace zelkar
