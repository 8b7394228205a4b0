#pragma once
// Text encodings as shared objects for the host: lookup by code page and by
// name, the standard encodings, names and flags of each code page, encoder
// and decoder fallbacks, and stateful decoders.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/encoding.hpp"
#include "util/object.hpp"

namespace zelkar {

// ---- Fallbacks ----------------------------------------------------------------

class EncoderFallback : public Object, public EncoderFallbackHandler {
public:
    // Most characters that one replacement can give.
    virtual int32_t MaxCharCount() const = 0;
    virtual bool Equals(const Object* other) const = 0;
    virtual int32_t GetHashCode() const = 0;

    // "?" replacement and the exception fallback, shared.
    static const std::shared_ptr<EncoderFallback>& ReplacementFallback();
    static const std::shared_ptr<EncoderFallback>& ExceptionFallback();
};

class EncoderReplacementFallback final : public EncoderFallback {
public:
    // A replacement with an unpaired surrogate is an argument failure.
    explicit EncoderReplacementFallback(std::u16string replacement = u"?");
    const std::u16string& DefaultString() const { return replacement_; }
    std::u16string Replace(std::u16string_view unknown, int64_t index) const override;
    int32_t MaxCharCount() const override { return static_cast<int32_t>(replacement_.size()); }
    bool Equals(const Object* other) const override;
    int32_t GetHashCode() const override;

private:
    std::u16string replacement_;
};

class EncoderExceptionFallback final : public EncoderFallback {
public:
    // Fails with EncoderFallbackException.
    std::u16string Replace(std::u16string_view unknown, int64_t index) const override;
    int32_t MaxCharCount() const override { return 0; }
    bool Equals(const Object* other) const override;
    int32_t GetHashCode() const override { return 654; }
};

class DecoderFallback : public Object, public DecoderFallbackHandler {
public:
    virtual int32_t MaxCharCount() const = 0;
    virtual bool Equals(const Object* other) const = 0;
    virtual int32_t GetHashCode() const = 0;

    static const std::shared_ptr<DecoderFallback>& ReplacementFallback();  // "?"
    static const std::shared_ptr<DecoderFallback>& ExceptionFallback();
};

class DecoderReplacementFallback final : public DecoderFallback {
public:
    explicit DecoderReplacementFallback(std::u16string replacement = u"?");
    const std::u16string& DefaultString() const { return replacement_; }
    std::u16string Replace(std::span<const uint8_t> unknown, int64_t index) const override;
    int32_t MaxCharCount() const override { return static_cast<int32_t>(replacement_.size()); }
    bool Equals(const Object* other) const override;
    int32_t GetHashCode() const override;

private:
    std::u16string replacement_;
};

class DecoderExceptionFallback final : public DecoderFallback {
public:
    // Fails with DecoderFallbackException.
    std::u16string Replace(std::span<const uint8_t> unknown, int64_t index) const override;
    int32_t MaxCharCount() const override { return 0; }
    bool Equals(const Object* other) const override;
    int32_t GetHashCode() const override { return 879; }
};

// ---- Decoder ----------------------------------------------------------------------

// A decoder of one encoding; keeps a sequence cut at the end of one call for
// the next. One user at a time.
class Decoder final : public Object {
public:
    Decoder(std::shared_ptr<const TextEncoding> codec, std::shared_ptr<DecoderFallback> fallback);

    // The text of the bytes; without flush a cut sequence waits for more.
    std::u16string GetChars(std::span<const uint8_t> bytes, bool flush = false);
    std::u16string GetChars(std::span<const uint8_t> bytes, int32_t index, int32_t count, bool flush = false);
    // The number of units GetChars would give, leaving the state alone.
    int32_t GetCharCount(std::span<const uint8_t> bytes, bool flush = false) const;
    void Reset();

    std::shared_ptr<DecoderFallback> GetFallback() const;
    void SetFallback(std::shared_ptr<DecoderFallback> fallback);  // none is an argument-null failure

private:
    std::shared_ptr<const TextEncoding> codec_;
    std::unique_ptr<TextDecoder> state_;
    std::shared_ptr<DecoderFallback> fallback_;
};

// ---- Encoding ---------------------------------------------------------------------

struct CodePageData;

class Encoding final : public Object {
public:
    // The encoding of a code page: 0 is the default encoding; see the .cpp
    // for the failures.
    static std::shared_ptr<Encoding> GetEncoding(int32_t codePage);
    // The encoding of a name or alias, compared ignoring case.
    static std::shared_ptr<Encoding> GetEncoding(std::u16string_view name);

    // The shared read-only encodings.
    static const std::shared_ptr<Encoding>& Default();  // UTF-8 without a byte-order mark
    static const std::shared_ptr<Encoding>& ASCII();
    static const std::shared_ptr<Encoding>& UTF8();  // with the byte-order mark as preamble
    static const std::shared_ptr<Encoding>& Unicode();
    static const std::shared_ptr<Encoding>& BigEndianUnicode();
    static const std::shared_ptr<Encoding>& UTF32();
    static const std::shared_ptr<Encoding>& UTF32BigEndian();
    static const std::shared_ptr<Encoding>& UTF7();
    static const std::shared_ptr<Encoding>& Latin1();

    Encoding(const CodePageData& data, std::shared_ptr<const TextEncoding> codec, bool preamble);
    Encoding(const Encoding& other);

    // A writable copy sharing the fallbacks.
    std::shared_ptr<Encoding> Clone() const;

    int32_t CodePage() const;
    int32_t WindowsCodePage() const;
    std::u16string BodyName() const;
    std::u16string HeaderName() const;
    std::u16string WebName() const;
    std::u16string EncodingName() const;
    bool IsBrowserDisplay() const;
    bool IsBrowserSave() const;
    bool IsMailNewsDisplay() const;
    bool IsMailNewsSave() const;
    bool IsSingleByte() const;
    bool IsReadOnly() const { return readOnly_; }
    // Normalization forms: 1 C, 2 D, 5 KC, 6 KD.
    bool IsAlwaysNormalized(int32_t form = 1) const;
    std::vector<uint8_t> GetPreamble() const;

    bool Equals(const Object* other) const;
    int32_t GetHashCode() const;

    int32_t GetByteCount(std::u16string_view text) const;
    std::vector<uint8_t> GetBytes(std::u16string_view text) const;
    std::vector<uint8_t> GetBytes(std::u16string_view text, int32_t index, int32_t count) const;
    int32_t GetCharCount(std::span<const uint8_t> bytes) const;
    std::u16string GetString(std::span<const uint8_t> bytes) const;
    std::u16string GetString(std::span<const uint8_t> bytes, int32_t index, int32_t count) const;
    int32_t GetMaxByteCount(int32_t charCount) const;
    int32_t GetMaxCharCount(int32_t byteCount) const;
    // The bytes decoded with the source and encoded with the destination;
    // either missing is an argument-null failure.
    static std::vector<uint8_t> Convert(const Encoding* source, const Encoding* destination,
                                        std::span<const uint8_t> bytes);
    static std::vector<uint8_t> Convert(const Encoding* source, const Encoding* destination,
                                        std::span<const uint8_t> bytes, int32_t index, int32_t count);

    std::shared_ptr<EncoderFallback> GetEncoderFallback() const;
    // A read-only encoding fails first; none is an argument-null failure.
    void SetEncoderFallback(std::shared_ptr<EncoderFallback> fallback);
    std::shared_ptr<DecoderFallback> GetDecoderFallback() const;
    void SetDecoderFallback(std::shared_ptr<DecoderFallback> fallback);

    std::shared_ptr<Decoder> GetDecoder() const;

private:
    static std::shared_ptr<Encoding> MakeShared(int32_t codePage, bool preamble);

    const CodePageData* data_;
    std::shared_ptr<const TextEncoding> codec_;
    bool preamble_;
    bool readOnly_ = true;
    mutable std::mutex lock_;  // guards the two fallbacks
    std::shared_ptr<EncoderFallback> encoderFallback_;
    std::shared_ptr<DecoderFallback> decoderFallback_;
};

}  // namespace zelkar
