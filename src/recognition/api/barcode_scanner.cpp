/*
 * Reads the symbols in a picture file or stream and returns their texts or their full records. A
 * symbology number, when given, is first turned into a reader flag, which selects how the
 * ImageScanner is made; without one the scanner is made from the source alone. The text calls then
 * step the scanner's session symbol by symbol, stopping after the first when a single text is
 * wanted. The record call advances the session once and then takes the results from the scanner.
 * An unknown symbology number ends a call with a ScanException.
 */
#include "recognition/api/barcode_scanner.hpp"

#include <string>

#include "recognition/api/image_scanner.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {

namespace {

std::unique_ptr<ImageScanner> ScannerFor(const std::u16string& path, std::optional<int32_t> type) {
    // Only an absent type means no restriction. A 0 goes to ToReadType like any other number,
    // unlike in ScanInfo.
    if (!type) return std::make_unique<ImageScanner>(path);
    return ImageScanner::ForTypes(path, BarcodeScanner::ToReadType(*type));
}

std::unique_ptr<ImageScanner> ScannerFor(const std::shared_ptr<Stream>& stream, std::optional<int32_t> type) {
    if (!type) return std::make_unique<ImageScanner>(stream);
    return ImageScanner::FromStreamForTypes(stream, BarcodeScanner::ToReadType(*type));
}

std::vector<std::u16string> Texts(ImageScanner& scanner, bool includeCheck, bool firstOnly) {
    std::vector<std::u16string> texts;
    // The session is reached through the scanner by reference, so the callers keep the scanner
    // alive until the texts are collected.
    ScanSession& session = scanner.Session();
    while (session.MoveNext()) {
        std::u16string text = session.GetCurrentText();
        // A symbol without check text adds nothing; text 1234 with check text 5 gives 12345.
        if (includeCheck) text += session.GetCurrentCheckText().value_or(u"");
        texts.push_back(std::move(text));
        if (firstOnly) break;
    }
    return texts;
}

}  // namespace

// ---- BarcodeInfo --------------------------------------------------------------

std::shared_ptr<BarcodeInfo> BarcodeInfo::FromResult(const ScanResultData& result) {
    auto info = std::make_shared<BarcodeInfo>();
    info->DataString = result.Text;
    // Absent and empty check text both become an empty string and cannot be told apart afterwards.
    info->CheckSum = result.CheckText.value_or(u"");
    info->BarCodeReadType = static_cast<int64_t>(result.ReadType);
    info->Corners = result.Corners;
    return info;
}

std::optional<std::vector<Point>> BarcodeInfo::Vertexes() {
    // With corners present the cache is refilled on every call, so replacing Corners shows at the
    // next one; clearing Corners leaves the last vertices in place.
    if (!Corners) return vertexCache_;
    // Every corner the reader gave, however many.
    vertexCache_ = Corners->Points();
    return vertexCache_;
}

std::u16string BarcodeInfo::ToString() const {
    std::string out = "BarcodeInfo { DataString = ";
    out += Utf16ToUtf8(DataString);
    out += ", BarCodeReadType = " + ReadTypeName(BarCodeReadType) + ", Vertexes = ";
    static const std::vector<Point> kNone;
    // Corners are read directly, not through Vertexes, so printing leaves the cache untouched. Two
    // corners print as {X=1,Y=2}, {X=5,Y=2}, and without corners nothing follows the equals sign.
    const auto& c = Corners ? Corners->Points() : kNone;
    for (size_t i = 0; i < c.size(); ++i) {
        if (i > 0) out += ", ";
        out += "{X=" + std::to_string(c[i].X) + ",Y=" + std::to_string(c[i].Y) + "}";
    }
    out += " }";
    return Utf8ToUtf16(out);
}

// ---- BarcodeScanner -----------------------------------------------------------

uint64_t BarcodeScanner::ToReadType(int32_t type) {
    if (const std::optional<uint64_t> flag = ReadTypeOfNumber(type)) return *flag;
    throw ScanException("The symbology " + std::to_string(type) + " cannot be read.");
}

std::vector<std::u16string> BarcodeScanner::Scan(const std::u16string& path, std::optional<int32_t> type,
                                                 bool includeCheck) {
    // Called only for its exception: a number that cannot be read fails before a scanner is made.
    // ScannerFor works out the flag again for its own use.
    if (type) ToReadType(*type);
    auto scanner = ScannerFor(path, type);
    return Texts(*scanner, includeCheck, false);
}

std::vector<std::u16string> BarcodeScanner::Scan(const std::shared_ptr<Stream>& stream, std::optional<int32_t> type,
                                                 bool includeCheck) {
    if (type) ToReadType(*type);
    auto scanner = ScannerFor(stream, type);
    return Texts(*scanner, includeCheck, false);
}

std::u16string BarcodeScanner::ScanOne(const std::u16string& path, std::optional<int32_t> type, bool includeCheck) {
    if (type) ToReadType(*type);
    auto scanner = ScannerFor(path, type);
    auto texts = Texts(*scanner, includeCheck, true);
    // An empty string means either that no symbol was found or that the first one has empty text.
    return texts.empty() ? std::u16string() : texts[0];
}

std::u16string BarcodeScanner::ScanOne(const std::shared_ptr<Stream>& stream, std::optional<int32_t> type,
                                       bool includeCheck) {
    if (type) ToReadType(*type);
    auto scanner = ScannerFor(stream, type);
    auto texts = Texts(*scanner, includeCheck, true);
    return texts.empty() ? std::u16string() : texts[0];
}

std::vector<std::shared_ptr<BarcodeInfo>> BarcodeScanner::ScanInfo(const std::u16string& path, int32_t type) {
    // Here 0 stands for all symbologies, so it must be tested before ToReadType, which would
    // reject it.
    auto scanner = type == 0 ? std::make_unique<ImageScanner>(path) : ImageScanner::ForTypes(path, ToReadType(type));
    ScanSession& session = scanner->Session();
    // Results are asked for only after one successful advance; a picture without symbols gives an
    // empty list.
    if (!session.MoveNext()) return {};
    return scanner->GetResults();
}

}  // namespace zelkar::recognition
