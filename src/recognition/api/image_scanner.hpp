#pragma once
// A picture source made ready for a scan: a file or a stream decoded into
// the picture of one scan session, and the records of its results.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recognition/pipeline/scan_session.hpp"
#include "util/stream.hpp"

namespace zelkar::recognition {

class BarcodeInfo;

class ImageScanner {
public:
    // An empty path or no file there: an argument failure.
    explicit ImageScanner(const std::u16string& path);
    static std::unique_ptr<ImageScanner> ForTypes(const std::u16string& path, uint64_t mask);
    // No stream: an argument-null failure. The all-types form reads from the
    // stream's start, the mask form from its current position.
    explicit ImageScanner(const std::shared_ptr<Stream>& stream);
    static std::unique_ptr<ImageScanner> FromStreamForTypes(const std::shared_ptr<Stream>& stream, uint64_t mask);

    // A new record per result of the session.
    std::vector<std::shared_ptr<BarcodeInfo>> GetResults();
    ScanSession& Session() { return session_; }

private:
    ImageScanner() = default;
    void Open(const std::u16string& path, std::optional<uint64_t> mask);
    void Open(const std::shared_ptr<Stream>& stream, std::optional<uint64_t> mask);
    ScanSession session_;
};

}  // namespace zelkar::recognition
