#pragma once
// The public reading API: texts and records of the symbols found in a
// picture file or stream, optionally of one symbology.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "util/object.hpp"
#include "util/stream.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

class ScanResultData;
class PointArray;

// One decoded symbol as the host sees it.
class BarcodeInfo : public Object {
public:
    static std::shared_ptr<BarcodeInfo> FromResult(const ScanResultData& result);

    std::u16string DataString;
    std::u16string CheckSum;
    int64_t BarCodeReadType = 0;
    std::shared_ptr<const PointArray> Corners;

    // Every corner of the result, however many, kept as the vertex cache;
    // without corners the cache as it is (none unless set before).
    std::optional<std::vector<Point>> Vertexes();
    std::u16string ToString() const;

private:
    std::optional<std::vector<Point>> vertexCache_;
};

class BarcodeScanner {
public:
    // The reader flag of a generator symbology number; 12, 38 and numbers
    // outside 1..40 fail.
    static uint64_t ToReadType(int32_t barCodeType);

    static std::vector<std::u16string> Scan(const std::u16string& path, std::optional<int32_t> type = std::nullopt,
                                            bool includeCheck = false);
    static std::vector<std::u16string> Scan(const std::shared_ptr<Stream>& stream,
                                            std::optional<int32_t> type = std::nullopt, bool includeCheck = false);
    static std::u16string ScanOne(const std::u16string& path, std::optional<int32_t> type = std::nullopt,
                                  bool includeCheck = false);
    static std::u16string ScanOne(const std::shared_ptr<Stream>& stream, std::optional<int32_t> type = std::nullopt,
                                  bool includeCheck = false);
    // 0: all symbologies.
    static std::vector<std::shared_ptr<BarcodeInfo>> ScanInfo(const std::u16string& path, int32_t type);
};

}  // namespace zelkar::recognition
