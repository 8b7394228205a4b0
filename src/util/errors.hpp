#pragma once
// The failure hierarchy of the whole library. Every failure carries a UTF-8
// message; the C boundary turns it into the error text.

#include <stdexcept>
#include <string>

namespace zelkar {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    // Short kind name, used in traces and tests.
    virtual const char* Kind() const noexcept { return "Error"; }
};

#define ZELKAR_DECLARE_ERROR(Name, Base, DefaultMessage)                       \
    class Name : public Base {                                                 \
    public:                                                                    \
        Name() : Base(DefaultMessage) {}                                       \
        explicit Name(const std::string& message) : Base(message) {}           \
        const char* Kind() const noexcept override { return #Name; }           \
    };

ZELKAR_DECLARE_ERROR(ArgumentException, Error, "Value does not fall within the expected range.")
ZELKAR_DECLARE_ERROR(ArgumentNullException, ArgumentException, "Value cannot be null.")
ZELKAR_DECLARE_ERROR(ArgumentOutOfRangeException, ArgumentException, "Specified argument was out of the range of valid values.")
ZELKAR_DECLARE_ERROR(InvalidOperationException, Error, "Operation is not valid due to the current state of the object.")
ZELKAR_DECLARE_ERROR(ObjectDisposedException, InvalidOperationException, "Cannot access a disposed object.")
ZELKAR_DECLARE_ERROR(InvalidCastException, Error, "Specified cast is not valid.")
ZELKAR_DECLARE_ERROR(IndexOutOfRangeException, Error, "Index was outside the bounds of the array.")
ZELKAR_DECLARE_ERROR(EndOfDataException, Error, "Unable to read beyond the end of the data.")
ZELKAR_DECLARE_ERROR(FormatException, Error, "Input was not in a correct format.")
ZELKAR_DECLARE_ERROR(NotSupportedException, Error, "Specified method is not supported.")
ZELKAR_DECLARE_ERROR(NullReferenceException, Error, "Object reference not set to an instance of an object.")
ZELKAR_DECLARE_ERROR(IOException, Error, "I/O error occurred.")
// Failure of the encoders and the encoder factory.
ZELKAR_DECLARE_ERROR(BarcodeException, Error, "Barcode generation failed.")
// Failure of a scan (the readers).
ZELKAR_DECLARE_ERROR(ScanException, Error, "Barcode scan failed.")

#undef ZELKAR_DECLARE_ERROR

// Helpers for argument checks with the parameter named in the message.
[[noreturn]] void ThrowArgumentNull(const char* parameter);
[[noreturn]] void ThrowArgumentOutOfRange(const char* parameter, const std::string& detail = {});
[[noreturn]] void ThrowArgument(const char* parameter, const std::string& detail);

}  // namespace zelkar
