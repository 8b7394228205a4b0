#pragma once
// One decoded symbol as the readers report it, the votes between texts read
// for one symbol, the result list of a scan, the polygon measures of the
// merging passes and the failure types of the recognition core.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/errors.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

// A scan that cannot give a result; carries a fixed message.
class ScanFailedException : public ScanException {
public:
    ScanFailedException() : ScanException("The scan found no readable text.") {}
    const char* Kind() const noexcept override { return "ScanFailedException"; }
};

// Votes between texts read for one symbol: counts in insertion order.
class TextVote {
public:
    void Add(const std::u16string& text);
    // The text must have a count already; a weight of 0 or less counts as 1.
    void AddWeighted(const std::u16string& text, int32_t weight);
    // The text with the highest count, the earlier one on a tie; no texts:
    // ScanFailedException.
    const std::u16string& GetWinner();
    int32_t BestCount() const { return bestCount_; }

private:
    std::vector<std::pair<std::u16string, int32_t>> counts_;
    std::u16string winner_;
    int32_t bestCount_ = -1;
    bool dirty_ = true;  // no winner computed yet
};

class DecodedResult {
public:
    DecodedResult(const std::u16string& codeUnits, int32_t firstElement, int32_t lastElement, int16_t startValue,
                  int16_t stopValue, uint64_t readType);
    static std::shared_ptr<DecodedResult> FromText(std::u16string text, uint64_t readType);
    static std::shared_ptr<DecodedResult> FromTextAndPoints(std::u16string text, uint64_t readType,
                                                            std::vector<Point> corners);
    static std::shared_ptr<DecodedResult> FromChars(const std::u16string& codeUnits, uint64_t readType);

    // The vote winner when there is a vote, else the text.
    std::u16string GetText();
    std::vector<Point>& GetPoints() { return corners_; }
    const std::vector<Point>& Points() const { return corners_; }
    void SetAngle(float degrees) { Angle = degrees; }
    // (x, y, width, height) of the corners; (0, 0, 0, 0) without corners.
    Rectangle GetBoundingBox() const;
    bool SpansOverlap(const DecodedResult& other) const;
    void UniteAlignedBox(const DecodedResult& other);
    void ExtendBoxWith(const DecodedResult& other);
    void SetRectangleCorners(PointF origin, float width, float height);
    std::u16string ToString();

    std::u16string Text;
    std::optional<std::u16string> CheckText;
    std::optional<std::vector<int32_t>> RawData;
    std::unique_ptr<TextVote> Vote;
    uint64_t ReadType = 0;
    float Angle = 0;
    int32_t FirstElement = 0;
    int32_t LastElement = 0;
    int32_t MacroPdf417[3] = {-1, -1, -1};
    int32_t StructuredAppend[3] = {-1, -1, -1};  // QR Code: symbol count, sequence index, parity
    int32_t RowNumber = -1;
    int32_t GroupNumber = -1;
    float Quality = 0;
    float Height = 0;
    int16_t StartValue = 0;
    int16_t StopValue = 0;
    bool Clean = true;
    bool Located = false;
    Point Origin;

private:
    DecodedResult() = default;
    std::vector<Point> corners_;
};

// The ordered results of one scan.
using ResultLog = std::vector<std::shared_ptr<DecodedResult>>;

struct PolygonOps {
    static double Area(const std::vector<Point>& points);
    static bool PointInPolygon(Point p, const std::vector<Point>& points);
    static bool AnyCornerInside(const DecodedResult& result, const DecodedResult& other);
    static double OverlapMeasure(const DecodedResult& a, const DecodedResult& b);
};

}  // namespace zelkar::recognition
