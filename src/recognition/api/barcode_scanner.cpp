#include "recognition/api/barcode_scanner.hpp"

#include <array>
#include <string_view>

#include "recognition/core/scan_session.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {

namespace {

// The names of the read-type flags, by bit.
constexpr std::array<std::string_view, 54> kReadTypeNames = {
    "Codabar",        "Code11",
    "Code39Standard", "Code39Extended",
    "Code93Standard", "Code93Extended",
    "Code128",        "GS1Code128",
    "EAN8",           "EAN13",
    "EAN14",          "SCC14",
    "SSCC18",         "UPCA",
    "UPCE",           "ISBN",
    "Standard2of5",   "Interleaved2of5",
    "Matrix2of5",     "ItalianPost25",
    "IATA2of5",       "ITF14",
    "ITF6",           "MSI",
    "VIN",            "DeutschePostIdentcode",
    "DeutschePostLeitcode", "OPC",
    "PZN",            "Pharmacode",
    "DataMatrix",     "GS1DataMatrix",
    "QR",             "Aztec",
    "Pdf417",         "MacroPdf417",
    "MicroPdf417",    "AustraliaPost",
    "Postnet",        "Planet",
    "OneCode",        "RM4SCC",
    "DatabarOmniDirectional", "DatabarTruncated",
    "DatabarLimited", "DatabarExpanded",
    "PatchCode",      "ISSN",
    "ISMN",           "Supplement",
    "AustralianPosteParcel", "SwissPostParcel",
    "Code16K",        "MicroQR",
};

std::string ReadTypeName(int64_t value) {
    if (value > 0 && (value & (value - 1)) == 0) {
        int bit = 0;
        while ((int64_t{1} << bit) != value) ++bit;
        if (bit < 54) return std::string(kReadTypeNames[static_cast<size_t>(bit)]);
    }
    if (value == (int64_t{1} << 53) - 1) return "AllSupportedTypes";
    return std::to_string(value);
}

std::unique_ptr<ImageScanner> ScannerFor(const std::u16string& path, std::optional<int32_t> type) {
    if (!type) return std::make_unique<ImageScanner>(path);
    return ImageScanner::ForTypes(path, BarcodeScanner::ToReadType(*type));
}

std::unique_ptr<ImageScanner> ScannerFor(const std::shared_ptr<Stream>& stream, std::optional<int32_t> type) {
    if (!type) return std::make_unique<ImageScanner>(stream);
    return ImageScanner::FromStreamForTypes(stream, BarcodeScanner::ToReadType(*type));
}

std::vector<std::u16string> Texts(ImageScanner& scanner, bool includeCheck, bool firstOnly) {
    std::vector<std::u16string> texts;
    ScanSession& session = scanner.Session();
    while (session.MoveNext()) {
        std::u16string text = session.GetCurrentText();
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
    info->CheckSum = result.CheckText.value_or(u"");
    info->BarCodeReadType = static_cast<int64_t>(result.ReadType);
    info->Corners = result.Corners;
    return info;
}

std::optional<std::vector<Point>> BarcodeInfo::Vertexes() {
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
    static constexpr std::array<int8_t, 41> kBits = {
        -1, 0,  1,  16, 17, 2,  3,  4,  5,  6,  8,  9,  -1, 10, 11, 12, 21, 22, 13, 14, 38,
        39, 23, 30, 32, 34, 35, 42, 43, 44, 45, 40, 51, 28, 27, 25, 26, 41, -1, 33, 53,
    };
    if (type < 1 || type > 40 || kBits[static_cast<size_t>(type)] < 0)
        throw ScanException("The symbology " + std::to_string(type) + " cannot be read.");
    return uint64_t{1} << kBits[static_cast<size_t>(type)];
}

std::vector<std::u16string> BarcodeScanner::Scan(const std::u16string& path, std::optional<int32_t> type,
                                                 bool includeCheck) {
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
    auto scanner = type == 0 ? std::make_unique<ImageScanner>(path) : ImageScanner::ForTypes(path, ToReadType(type));
    ScanSession& session = scanner->Session();
    if (!session.MoveNext()) return {};
    return scanner->GetResults();
}

}  // namespace zelkar::recognition
