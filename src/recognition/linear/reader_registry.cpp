#include "recognition/linear/reader_registry.hpp"

#include <array>
#include <typeinfo>
#include <unordered_map>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/databar/databar_readers.hpp"
#include "recognition/linear/codabar_code11_msi_readers.hpp"
#include "recognition/linear/code128_reader.hpp"
#include "recognition/linear/code16k_reader.hpp"
#include "recognition/linear/code39_readers.hpp"
#include "recognition/linear/code93_readers.hpp"
#include "recognition/linear/ean_upc_readers.hpp"
#include "recognition/linear/patch_code_reader.hpp"
#include "recognition/linear/pharmacode_reader.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/linear/two_of_five_readers.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

using R = BarCodeReadType;
constexpr uint64_t F(R t) { return static_cast<uint64_t>(ToBits(t)); }

// Registration order: the order in which the readers see every line.
const std::array<LinearReaderRegistry::Row, 41> kRows = {{
    {F(R::ISBN), "IsbnReader", &IsbnReader::Read},
    {F(R::Codabar), "CodabarReader", &CodabarReader::Read},
    {F(R::Code11), "Code11Reader", &Code11Reader::Read},
    {F(R::Code128), "Code128Reader", &Code128Reader::Read},
    {F(R::GS1Code128), "Gs1Code128Reader", &Gs1Code128Reader::Read},
    {F(R::Code39Extended), "Code39ExtendedReader", &Code39ExtendedReader::Read},
    {F(R::Code39Standard), "Code39Reader", &Code39Reader::Read},
    {F(R::Code93Extended), "Code93ExtendedReader", &Code93ExtendedReader::Read},
    {F(R::Code93Standard), "Code93Reader", &Code93Reader::Read},
    {F(R::ISSN), "IssnReader", &IssnReader::Read},
    {F(R::ISMN), "IsmnReader", &IsmnReader::Read},
    {F(R::EAN13), "Ean13Reader", &Ean13Reader::Read},
    {F(R::EAN14), "Gs1Code128Reader", &Gs1Code128Reader::Read},
    {F(R::SCC14), "Gs1Code128Reader", &Gs1Code128Reader::Read},
    {F(R::SSCC18), "Gs1Code128Reader", &Gs1Code128Reader::Read},
    {F(R::EAN8), "Ean8Reader", &Ean8Reader::Read},
    {F(R::Interleaved2of5), "Interleaved2of5Reader", &Interleaved2of5Reader::Read},
    {F(R::ITF14), "Itf14Reader", &Itf14Reader::Read},
    {F(R::MSI), "MsiReader", &MsiReader::Read},
    {F(R::PatchCode), "PatchCodeReader", &PatchCodeReader::Read},
    {F(R::Standard2of5), "Standard2of5Reader", &Standard2of5Reader::Read},
    {F(R::UPCA), "UpcaReader", &UpcaReader::Read},
    {F(R::UPCE), "UpceReader", &UpceReader::Read},
    {F(R::Supplement), "SupplementReader", &SupplementReader::Read},
    {F(R::Matrix2of5), "Matrix2of5Reader", &Matrix2of5Reader::Read},
    {F(R::DeutschePostIdentcode), "IdentcodeReader", &IdentcodeReader::Read},
    {F(R::PZN), "PznReader", &PznReader::Read},
    {F(R::ItalianPost25), "ItalianPost25Reader", &ItalianPost25Reader::Read},
    {F(R::IATA2of5), "Iata2of5Reader", &Iata2of5Reader::Read},
    {F(R::VIN), "VinReader", &VinReader::Read},
    {F(R::DeutschePostLeitcode), "LeitcodeReader", &LeitcodeReader::Read},
    {F(R::OPC), "OpcReader", &OpcReader::Read},
    {F(R::ITF6), "Itf6Reader", &Itf6Reader::Read},
    {F(R::Pharmacode), "PharmacodeReader", &PharmacodeReader::Read},
    {F(R::DatabarOmniDirectional), "DataBarOmniReader", &databar::ReadOmni},
    {F(R::DatabarTruncated), "DataBarOmniReader", &databar::ReadTruncated},
    {F(R::DatabarLimited), "DataBarLimitedReader", &databar::ReadLimited},
    {F(R::DatabarExpanded), "DataBarExpandedReader", &databar::ReadExpanded},
    {F(R::SwissPostParcel), "SwissPostParcelReader", &SwissPostParcelReader::Read},
    {F(R::AustralianPosteParcel), "AustralianPosteParcelReader", &AustralianPosteParcelReader::Read},
    {F(R::Code16K), "Code16KReader", &Code16KReader::Read},
}};

// The symbology groups whose checked readings settle what a region holds:
// a reading that passed check characters or its reading check, guards and
// quiet zones (its row's own, or the agreeing candidates of the second pass)
// covers the region's bars between its quiet zones, so the region's later
// lines are read by its group alone (the group's readers keep sharing their
// decodes and start lists, and the row log still gets every row through
// them). EAN-13 and UPC-A (with their book and serial numbers, and the add-on
// beside them) check a mandatory modulo 10 digit and the guards; Code 128 and
// its GS1 forms a modulo 103 character; Code 93 two check characters;
// DataBar its check character; ITF-14 a mandatory modulo 10 digit and the
// narrow/wide separation of every character pair (plain Interleaved 2 of 5,
// whose check digit is optional, settles nothing). What this could lose: a symbol of another symbology inside the
// same located region, read only on lines after the first such reading; the
// locator splits regions at quiet zones, so such a symbol lies in the bars of
// the read one.
constexpr uint64_t kEanUpcGroup =
    ReadFlags({R::ISBN, R::ISSN, R::ISMN, R::EAN13, R::EAN8, R::UPCA, R::UPCE, R::Supplement});
constexpr uint64_t kCode128Group = ReadFlags({R::Code128, R::GS1Code128, R::EAN14, R::SCC14, R::SSCC18,
                                              R::SwissPostParcel, R::AustralianPosteParcel});
constexpr uint64_t kTwoOfFiveGroup =
    ReadFlags({R::Standard2of5, R::IATA2of5, R::Matrix2of5, R::Interleaved2of5, R::ItalianPost25, R::ITF14, R::ITF6,
               R::DeutschePostIdentcode, R::DeutschePostLeitcode, R::OPC});
constexpr uint64_t kCode93Group = ReadFlags({R::Code93Standard, R::Code93Extended});
constexpr uint64_t kDataBarGroup = ReadFlags(
    {R::DatabarOmniDirectional, R::DatabarTruncated, R::DatabarLimited, R::DatabarExpanded});
constexpr uint64_t kEanUpcSettles = ReadFlags({R::ISBN, R::ISSN, R::ISMN, R::EAN13, R::UPCA});
constexpr uint64_t kCode128Settles = ReadFlags({R::Code128, R::GS1Code128, R::EAN14, R::SCC14, R::SSCC18});
constexpr uint64_t kTwoOfFiveSettles = ReadFlags({R::ITF14});

// The group a reading of the type settles its region for, or 0.
uint64_t ReadGroupOf(uint64_t readType) {
    if ((readType & kEanUpcSettles) != 0) return kEanUpcGroup;
    if ((readType & kCode128Settles) != 0) return kCode128Group;
    if ((readType & kTwoOfFiveSettles) != 0) return kTwoOfFiveGroup;
    if ((readType & kCode93Group) != 0) return kCode93Group;
    if ((readType & kDataBarGroup) != 0) return kDataBarGroup;
    return 0;
}

// One adapter per flag, built once.
struct Registry {
    std::unordered_map<uint64_t, ReaderAdapter> adapters;

    Registry() {
        for (const auto& row : kRows) {
            if (!row.Entry) continue;
            if (!adapters.emplace(row.ReadType, ReaderAdapter(row.ReadType, row.Entry)).second)
                throw InvalidOperationException("A read type is registered twice.");
        }
    }
};

const Registry& TheRegistry() {
    static const Registry registry;
    return registry;
}

}  // namespace

// ---- Composite and host ------------------------------------------------------------

void ReaderComposite::Add(std::shared_ptr<ReaderPlugin> plugin) {
    if (!plugin) ThrowArgumentNull("plugin");
    if (walking_) throw InvalidOperationException("The readers changed while a line was being read.");
    const auto* adapter = dynamic_cast<const ReaderAdapter*>(plugin.get());
    types_.push_back(adapter ? adapter->ReadType() : ~uint64_t{0});
    plugins_.push_back(std::move(plugin));
}

uint64_t ReaderComposite::NeededOn(const ScanLine& line) const {
    if (readRegions_.empty() || typeid(line) != typeid(LocatedScanLine)) return ~uint64_t{0};
    for (const ReadRegion& region : readRegions_)
        if (region.Family == line.Index) return region.Needed;
    return ~uint64_t{0};
}

void ReaderComposite::NoteReadings(const ScanLine& line, uint64_t needed) {
    if (typeid(line) != typeid(LocatedScanLine) || needed != ~uint64_t{0}) return;
    // Every group read on the line stays (a line that read two symbologies
    // keeps both).
    uint64_t read = 0;
    for (const auto& result : line.Results())
        if (result && !result->Text.empty()) read |= ReadGroupOf(result->ReadType);
    if (read != 0) readRegions_.push_back({line.Index, read});
}

void ReaderComposite::DecodeAll(ReaderJob& job) {
    walking_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{walking_};
    const uint64_t needed = NeededOn(job.Line);
    for (size_t i = 0; i < plugins_.size(); ++i) {
        if ((types_[i] & needed) == 0) continue;
        try {
            plugins_[i]->Decode(job);
        } catch (const std::exception&) {
            // Picture data drove the reader out of its tables or its memory:
            // that reader's attempt on this line ends, the scan goes on.
        }
    }
    NoteReadings(job.Line, needed);
    job.Line.EndVisit();
}

int32_t ReaderComposite::Decode(ReaderJob& job) {
    DecodeAll(job);
    return 0;
}

void ReaderHost::DecodeLine(ScanLine& line) {
    ReaderJob job{*this, line};
    composite_.DecodeAll(job);
}

// ---- Adapters ----------------------------------------------------------------------

int32_t ReaderAdapter::Decode(ReaderJob& job) { return entry_(job.Line, job.Host.Settings); }

void ReaderAdapter::Register(ReaderHost& host) const {
    host.Composite().Add(std::make_shared<ReaderAdapter>(readType_, entry_));
}

// ---- Registry ----------------------------------------------------------------------

std::span<const LinearReaderRegistry::Row> LinearReaderRegistry::Table() { return kRows; }

const ReaderAdapter* LinearReaderRegistry::Find(uint64_t readType) {
    const auto& adapters = TheRegistry().adapters;
    const auto it = adapters.find(readType);
    return it == adapters.end() ? nullptr : &it->second;
}

std::shared_ptr<ReaderHost> LinearReaderRegistry::CreateComposite(uint64_t mask, ScanContext& context) {
    auto host = std::make_shared<ReaderHost>(context);
    for (const auto& row : kRows) {
        if ((mask & row.ReadType) == 0) continue;
        if (const ReaderAdapter* adapter = Find(row.ReadType)) adapter->Register(*host);
    }
    return host;
}

}  // namespace zelkar::recognition
