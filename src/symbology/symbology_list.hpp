#pragma once
// The one list of symbologies. The generator's flags (SymbologyType), the
// public numbers (BarCodeType), the reader's flags (BarCodeReadType), their
// names, the mappings between them, the read stage of each reader flag and
// the group masks all come from it.
//
// ZELKAR_SYMBOLOGIES(X) calls
//   X(Name, Number, NumberName, GeneratorBit, ReaderBit, Stage, Groups)
// once per symbology:
//   Name          the member of SymbologyType and BarCodeReadType, and their name
//   Number        the public number 1..40 (BarCodeType), or none
//   NumberName    the BarCodeType member and name (none without a number)
//   GeneratorBit  the bit of the SymbologyType flag, or none (never drawn)
//   ReaderBit     the bit of the BarCodeReadType flag, or none (never read)
//   Stage         the read stage that a mask with this flag selects (a row of
//                 ZELKAR_READ_STAGES below); None: a mask of such flags alone
//                 selects every read stage
//   Groups        symbology::kMatrix ... below, or 0

#include <cstdint>
#include <string_view>

// clang-format off
#define ZELKAR_SYMBOLOGIES(X)                                                                              \
    /* Name                    Number NumberName             Gen   Reader Stage          Groups */             \
    X(Codabar,                 1,   Codabar,                0,    0,    Linear,        0)                      \
    X(Code11,                  2,   Code11,                 1,    1,    Linear,        kDoubtful)              \
    X(Standard2of5,            3,   Code25,                 18,   16,   Linear,        kAddOnBase | kDoubtful | kTakesSupplement) \
    X(Interleaved2of5,         4,   Interleaved25,          19,   17,   Linear,        kAddOnBase | kTakesSupplement) \
    X(Code39Standard,          5,   Code39,                 2,    2,    Linear,        0)                      \
    X(Code39Extended,          6,   Code39Extended,         3,    3,    Linear,        0)                      \
    X(Code93Standard,          7,   Code93,                 4,    4,    Linear,        0)                      \
    X(Code93Extended,          8,   Code93Extended,         5,    5,    Linear,        0)                      \
    X(Code128,                 9,   Code128,                6,    6,    Linear,        0)                      \
    X(EAN8,                    10,  EAN8,                   8,    8,    Linear,        kAddOnBase | kTakesSupplement) \
    X(EAN13,                   11,  EAN13,                  9,    9,    Linear,        kAddOnBase | kTakesSupplement) \
    X(EAN128,                  12,  EAN128,                 52,   none, None,          0)                      \
    X(EAN14,                   13,  EAN14,                  10,   10,   Linear,        0)                      \
    X(SCC14,                   14,  SCC14,                  11,   11,   Linear,        0)                      \
    X(SSCC18,                  15,  SSCC18,                 12,   12,   Linear,        0)                      \
    X(ITF14,                   16,  ITF14,                  23,   21,   Linear,        0)                      \
    X(ITF6,                    17,  ITF6,                   24,   22,   Linear,        0)                      \
    X(UPCA,                    18,  UPCA,                   13,   13,   Linear,        kAddOnBase | kTakesSupplement) \
    X(UPCE,                    19,  UPCE,                   14,   14,   Linear,        kAddOnBase | kTakesSupplement) \
    X(Postnet,                 20,  PostNet,                39,   38,   Postal,        0)                      \
    X(Planet,                  21,  Planet,                 40,   39,   Postal,        0)                      \
    X(MSI,                     22,  MSI,                    25,   23,   Linear,        kDoubtful)              \
    X(DataMatrix,              23,  DataMatrix,             33,   30,   DataMatrix,    kMatrix | kTwoDimensional | kErrorCorrected) \
    X(QR,                      24,  QRCode,                 34,   32,   Qr,            kMatrix | kTwoDimensional | kErrorCorrected) \
    X(Pdf417,                  25,  Pdf417,                 36,   34,   Pdf417,        kMatrix | kTwoDimensional | kPdf417 | kErrorCorrected) \
    X(MacroPdf417,             26,  Pdf417Macro,            37,   35,   Pdf417,        kMatrix | kTwoDimensional | kPdf417 | kErrorCorrected) \
    X(DatabarOmniDirectional,  27,  RSS14,                  43,   42,   Linear,        0)                      \
    X(DatabarTruncated,        28,  RSS14Truncated,         44,   43,   Linear,        0)                      \
    X(DatabarLimited,          29,  RSSLimited,             45,   44,   Linear,        0)                      \
    X(DatabarExpanded,         30,  RSSExpanded,            46,   45,   Linear,        0)                      \
    X(OneCode,                 31,  USPS,                   41,   40,   Postal,        0)                      \
    X(SwissPostParcel,         32,  SwissPostParcel,        50,   51,   Linear,        0)                      \
    X(PZN,                     33,  PZN,                    30,   28,   Linear,        0)                      \
    X(OPC,                     34,  OPC,                    29,   27,   Linear,        0)                      \
    X(DeutschePostIdentcode,   35,  DeutschePostIdentcode,  27,   25,   Linear,        0)                      \
    X(DeutschePostLeitcode,    36,  DeutschePostLeitcode,   28,   26,   Linear,        0)                      \
    X(RM4SCC,                  37,  RoyalMail4State,        42,   41,   Postal,        kDoubtful)              \
    X(SingaporePost,           38,  SingaporePost4State,    47,   none, None,          0)                      \
    X(Aztec,                   39,  Aztec,                  35,   33,   Aztec,         kMatrix | kTwoDimensional | kErrorCorrected) \
    X(MicroQR,                 40,  MicroQR,                53,   53,   Qr,            kErrorCorrected)                      \
    X(GS1Code128,              none, none,                  7,    7,    Linear,        0)                      \
    X(ISBN,                    none, none,                  15,   15,   Linear,        kTakesSupplement)       \
    X(ISSN,                    none, none,                  16,   47,   Linear,        0)                      \
    X(ISMN,                    none, none,                  17,   48,   Linear,        0)                      \
    X(Matrix2of5,              none, none,                  20,   18,   Linear,        kDoubtful)              \
    X(ItalianPost25,           none, none,                  21,   19,   Linear,        0)                      \
    X(IATA2of5,                none, none,                  22,   20,   Linear,        kDoubtful)              \
    X(VIN,                     none, none,                  26,   24,   Linear,        0)                      \
    X(Code16K,                 none, none,                  31,   52,   Linear,        0)                      \
    X(Pharmacode,              none, none,                  32,   29,   Linear,        0)                      \
    X(AustraliaPost,           none, none,                  38,   37,   Postal,        0)                      \
    X(GS1DataMatrix,           none, none,                  48,   31,   Gs1DataMatrix, kMatrix | kErrorCorrected)                \
    X(AustralianPosteParcel,   none, none,                  49,   50,   Linear,        0)                      \
    X(MicroPdf417,             none, none,                  none, 36,   MicroPdf417,   kMatrix | kErrorCorrected)                \
    X(PatchCode,               none, none,                  none, 46,   Linear,        0)                      \
    X(Supplement,              none, none,                  none, 49,   Linear,        0)

// ZELKAR_READ_STAGES(X) calls X(Stage, EveryTypePlace, Built) once per read
// stage, in the order in which a mask adds them:
//   Stage           the ReadStage member that rows of the list name; its folder
//                   defines recognition::Create<Stage>ReadStage()
//   EveryTypePlace  its place in a scan for every type (1 first), or none
//   Built           yes once the folder defines the factory, none before
// A new reader family is one row here, named in the Stage column of its
// flags' rows, and one folder under src/recognition/.
#define ZELKAR_READ_STAGES(X)                 \
    /* Stage         EveryTypePlace Built */  \
    X(Linear,        1,             yes)      \
    X(Postal,        3,             yes)      \
    X(DataMatrix,    2,             yes)      \
    X(Gs1DataMatrix, none,          yes)      \
    X(Qr,            5,             yes)      \
    X(Pdf417,        4,             yes)      \
    X(MicroPdf417,   6,             yes)      \
    X(Aztec,         7,             yes)
// clang-format on

// ZELKAR_SYMBOLOGY_WHEN(column)(tokens) gives the tokens unless the column is
// `none`; ZELKAR_SYMBOLOGY_UNLESS(column)(tokens) only when it is.
#define ZELKAR_SYMBOLOGY_PROBE_none ~, 1
#define ZELKAR_SYMBOLOGY_SECOND(a, b, ...) b
#define ZELKAR_SYMBOLOGY_SECOND_OF(...) ZELKAR_SYMBOLOGY_SECOND(__VA_ARGS__)
#define ZELKAR_SYMBOLOGY_IS_NONE(x) ZELKAR_SYMBOLOGY_SECOND_OF(ZELKAR_SYMBOLOGY_PROBE_##x, 0, ~)
#define ZELKAR_SYMBOLOGY_CAT(a, b) ZELKAR_SYMBOLOGY_CAT_(a, b)
#define ZELKAR_SYMBOLOGY_CAT_(a, b) a##b
#define ZELKAR_SYMBOLOGY_WHEN(x) ZELKAR_SYMBOLOGY_CAT(ZELKAR_SYMBOLOGY_WHEN_, ZELKAR_SYMBOLOGY_IS_NONE(x))
#define ZELKAR_SYMBOLOGY_UNLESS(x) ZELKAR_SYMBOLOGY_CAT(ZELKAR_SYMBOLOGY_UNLESS_, ZELKAR_SYMBOLOGY_IS_NONE(x))
#define ZELKAR_SYMBOLOGY_WHEN_0(...) __VA_ARGS__
#define ZELKAR_SYMBOLOGY_WHEN_1(...)
#define ZELKAR_SYMBOLOGY_UNLESS_0(...)
#define ZELKAR_SYMBOLOGY_UNLESS_1(...) __VA_ARGS__

namespace zelkar {

// The read stage that a reader flag selects.
#define ZELKAR_READ_STAGE_MEMBER(Stage, Place, Built) Stage,
enum class ReadStage : uint8_t { None, ZELKAR_READ_STAGES(ZELKAR_READ_STAGE_MEMBER) };
#undef ZELKAR_READ_STAGE_MEMBER

namespace symbology {

// Groups of the final result stage (reading).
inline constexpr uint32_t kMatrix = 1u << 0;     // two-dimensional: kept whole, never merged by text
inline constexpr uint32_t kAddOnBase = 1u << 1;  // an add-on reading beside it is kept
inline constexpr uint32_t kDoubtful = 1u << 2;   // short readings of it are doubted
inline constexpr uint32_t kErrorCorrected = 1u << 6;  // read only once its error correction succeeded
// Groups of the generator.
inline constexpr uint32_t kTwoDimensional = 1u << 3;   // drawn from the 2-D data, no byte splitting
inline constexpr uint32_t kPdf417 = 1u << 4;           // PDF417 and Macro PDF417
inline constexpr uint32_t kTakesSupplement = 1u << 5;  // an add-on is drawn beside it

// One row of the list; 0, -1 and an empty name stand for none.
struct SymbologyRow {
    std::string_view Name;
    int32_t Number;
    std::string_view NumberName;
    int32_t GeneratorBit;
    int32_t ReaderBit;
    ReadStage Stage;
    uint32_t Groups;
};

#define ZELKAR_SYMBOLOGY_ROW(Name, Number, NumberName, Gen, Read, Stage, Groups)                         \
    SymbologyRow{#Name,                                                                                  \
                 ZELKAR_SYMBOLOGY_WHEN(Number)(Number) ZELKAR_SYMBOLOGY_UNLESS(Number)(0),               \
                 ZELKAR_SYMBOLOGY_WHEN(Number)(#NumberName) ZELKAR_SYMBOLOGY_UNLESS(Number)(""),         \
                 ZELKAR_SYMBOLOGY_WHEN(Gen)(Gen) ZELKAR_SYMBOLOGY_UNLESS(Gen)(-1),                       \
                 ZELKAR_SYMBOLOGY_WHEN(Read)(Read) ZELKAR_SYMBOLOGY_UNLESS(Read)(-1),                    \
                 ReadStage::Stage,                                                                       \
                 Groups},
inline constexpr SymbologyRow kRows[] = {ZELKAR_SYMBOLOGIES(ZELKAR_SYMBOLOGY_ROW)};
#undef ZELKAR_SYMBOLOGY_ROW

// One read stage; a place of 0 stands for none.
struct ReadStageRow {
    ReadStage Stage;
    int32_t EveryTypePlace;
    bool Built;
};

#define ZELKAR_READ_STAGE_ROW(Stage, Place, Built)                                        \
    ReadStageRow{ReadStage::Stage, ZELKAR_SYMBOLOGY_WHEN(Place)(Place) ZELKAR_SYMBOLOGY_UNLESS(Place)(0), \
                 ZELKAR_SYMBOLOGY_WHEN(Built)(true) ZELKAR_SYMBOLOGY_UNLESS(Built)(false)},
inline constexpr ReadStageRow kReadStages[] = {ZELKAR_READ_STAGES(ZELKAR_READ_STAGE_ROW)};
#undef ZELKAR_READ_STAGE_ROW

// The highest public number and the number of reader bits (0 .. kReaderBits - 1).
inline constexpr int32_t kHighestNumber = 40;
inline constexpr int32_t kReaderBits = 54;

// The row of a public number, generator bit or reader bit; null for none.
constexpr const SymbologyRow* RowOfNumber(int64_t number) {
    for (const SymbologyRow& row : kRows)
        if (row.Number != 0 && row.Number == number) return &row;
    return nullptr;
}
constexpr const SymbologyRow* RowOfGeneratorBit(int32_t bit) {
    for (const SymbologyRow& row : kRows)
        if (row.GeneratorBit >= 0 && row.GeneratorBit == bit) return &row;
    return nullptr;
}
constexpr const SymbologyRow* RowOfReaderBit(int32_t bit) {
    for (const SymbologyRow& row : kRows)
        if (row.ReaderBit >= 0 && row.ReaderBit == bit) return &row;
    return nullptr;
}

// The flags (reader or generator bits) of the rows a test keeps.
template <class Keep>
constexpr uint64_t FlagsOf(bool reader, Keep keep) {
    uint64_t mask = 0;
    for (const SymbologyRow& row : kRows) {
        const int32_t bit = reader ? row.ReaderBit : row.GeneratorBit;
        if (bit >= 0 && keep(row)) mask |= uint64_t{1} << bit;
    }
    return mask;
}
// The reader flags of the rows in a group, or read by a stage.
constexpr uint64_t ReaderMask(uint32_t group) {
    return FlagsOf(true, [group](const SymbologyRow& row) { return (row.Groups & group) != 0; });
}
constexpr uint64_t ReaderMask(ReadStage stage) {
    return FlagsOf(true, [stage](const SymbologyRow& row) { return row.Stage == stage; });
}
// The generator flags of the rows in a group.
constexpr uint64_t GeneratorMask(uint32_t group) {
    return FlagsOf(false, [group](const SymbologyRow& row) { return (row.Groups & group) != 0; });
}

// The list names every public number once and every bit at most once.
constexpr bool ListIsConsistent() {
    for (int32_t n = 1; n <= kHighestNumber; ++n) {
        int32_t count = 0;
        for (const SymbologyRow& row : kRows) count += row.Number == n;
        if (count != 1) return false;
    }
    for (int32_t bit = 0; bit < 64; ++bit) {
        int32_t generator = 0, reader = 0;
        for (const SymbologyRow& row : kRows) {
            generator += row.GeneratorBit == bit;
            reader += row.ReaderBit == bit;
        }
        if (generator > 1 || reader > 1 || (reader == 1 && bit >= kReaderBits)) return false;
    }
    for (const SymbologyRow& row : kRows)
        if (row.Number > kHighestNumber || (row.ReaderBit < 0 && row.Stage != ReadStage::None)) return false;
    return true;
}
static_assert(ListIsConsistent(), "a public number or a flag bit is missing or taken twice");

// The places of a scan for every type run 1, 2, ... without a gap.
constexpr bool EveryTypePlacesAreConsistent() {
    int32_t placed = 0;
    for (const ReadStageRow& row : kReadStages) placed += row.EveryTypePlace > 0;
    for (int32_t place = 1; place <= placed; ++place) {
        int32_t count = 0;
        for (const ReadStageRow& row : kReadStages) count += row.EveryTypePlace == place;
        if (count != 1) return false;
    }
    return true;
}
static_assert(EveryTypePlacesAreConsistent(), "a place of the every-type scan is missing or taken twice");

}  // namespace symbology
}  // namespace zelkar
