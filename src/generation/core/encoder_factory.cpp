/*
 * Maps a symbology flag to a function that builds its encoder, and hands the encoder out as a
 * BarcodeRenderer. Create and HasEncoder read the same table, so a flag that HasEncoder accepts is
 * one that Create can serve. Rows differ only in the creator: most use the plain template, some
 * also set a data length, and one prepares static tables first. Supporting another symbology takes
 * one more row, plus a creator of its own if construction needs extra steps.
 */
#include "generation/core/encoder_factory.hpp"

#include <memory>
#include <unordered_map>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/linear/codabar_code11_encoders.hpp"
#include "generation/linear/code39_encoders.hpp"
#include "generation/linear/code93_encoders.hpp"
#include "generation/linear/ean_upc_encoders.hpp"
#include "generation/linear/msi_pharmacode_encoders.hpp"
#include "generation/linear/two_of_five_encoders.hpp"
#include "generation/linear_gs1_postal/code128_encoder.hpp"
#include "generation/matrix/datamatrix_encoder.hpp"
#include "generation/matrix/qr_code_encoder.hpp"
#include "generation/matrix/aztec_encoder.hpp"
#include "generation/matrix/pdf417_encoder.hpp"
#include "generation/linear_gs1_postal/australia_post_encoder.hpp"
#include "generation/linear_gs1_postal/databar_encoders.hpp"
#include "generation/linear_gs1_postal/databar_expanded_encoder.hpp"
#include "generation/linear_gs1_postal/code128_encoder.hpp"
#include "generation/linear_gs1_postal/postnet_encoder.hpp"
#include "generation/linear_gs1_postal/royal_mail_encoder.hpp"
#include "generation/linear_gs1_postal/singapore_post_encoder.hpp"
#include "generation/linear_gs1_postal/usps_encoder.hpp"
#include "generation/linear_gs1_postal/code16k_encoder.hpp"
#include "generation/linear_gs1_postal/ean128_encoder.hpp"
#include "generation/linear_gs1_postal/gs1_code128_encoder.hpp"
#include "generation/linear_gs1_postal/parcel_encoders.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

using Creator = std::shared_ptr<BarcodeRenderer> (*)(GeneratorEngine&);

// Each instantiation is an ordinary function with the Creator signature, so its address can stand
// in the table. Encoder must derive from BarcodeRenderer and be constructible from the engine,
// otherwise the row does not compile.
template <class Encoder>
std::shared_ptr<BarcodeRenderer> Make(GeneratorEngine& engine) {
    return std::make_shared<Encoder>(engine);
}

// An encoder with the data length that its FilterInput pads and cuts to.
template <class Encoder, int32_t Length>
std::shared_ptr<BarcodeRenderer> MakeWithLength(GeneratorEngine& engine) {
    // Length is a template argument because a Creator is a bare function pointer and has no place
    // to carry a value; a lambda capturing the length would not convert to it.
    auto encoder = std::make_shared<Encoder>(engine);
    // Set before the encoder is handed out, so a caller of Create does not see it without its
    // length: 13 for EAN14 and SCC14, 19 for SSCC18.
    encoder->DataLength = Length;
    return encoder;
}

// Has its own creator because the call to Characters must come before the constructor; a plain
// Make row would lose that order.
std::shared_ptr<BarcodeRenderer> MakeCode16K(GeneratorEngine& engine) {
    // The result is dropped on purpose; the call is made for its effect alone.
    Code16KEncoder::Characters();  // the static tables first
    return std::make_shared<Code16KEncoder>(engine);
}

// One row per symbology with an encoder; each encoder adds its row here.
const std::unordered_map<int64_t, Creator>& Rows() {
    // Built on the first lookup and constant afterwards; the language runs this initialisation
    // once even if several threads arrive together. Keys are the flag's integer bits and must be
    // unique: of two rows with the same key only one would be kept, without any error.
    static const std::unordered_map<int64_t, Creator> rows = {
        {ToBits(SymbologyType::Codabar), &Make<CodabarEncoder>},
        {ToBits(SymbologyType::Code11), &Make<Code11Encoder>},
        {ToBits(SymbologyType::Code39Standard), &Make<Code39Encoder>},
        {ToBits(SymbologyType::Code39Extended), &Make<Code39ExtendedEncoder>},
        {ToBits(SymbologyType::Code93Standard), &Make<Code93Encoder>},
        {ToBits(SymbologyType::Code93Extended), &Make<Code93ExtendedEncoder>},
        {ToBits(SymbologyType::Code128), &Make<Code128Encoder>},
        {ToBits(SymbologyType::QR), &Make<QrCodeEncoder>},
        {ToBits(SymbologyType::DataMatrix), &Make<DataMatrixEncoder>},
        {ToBits(SymbologyType::GS1DataMatrix), &Make<Gs1DataMatrixEncoder>},
        {ToBits(SymbologyType::EAN8), &Make<Ean8Encoder>},
        {ToBits(SymbologyType::EAN13), &Make<Ean13Encoder>},
        {ToBits(SymbologyType::UPCA), &Make<UpcaEncoder>},
        {ToBits(SymbologyType::UPCE), &Make<UpceEncoder>},
        {ToBits(SymbologyType::ISBN), &Make<IsbnEncoder>},
        {ToBits(SymbologyType::ISSN), &Make<IssnEncoder>},
        {ToBits(SymbologyType::ISMN), &Make<IsmnEncoder>},
        {ToBits(SymbologyType::Standard2of5), &Make<Code25Encoder>},
        {ToBits(SymbologyType::Interleaved2of5), &Make<Interleaved25Encoder>},
        {ToBits(SymbologyType::Matrix2of5), &Make<Matrix2of5Encoder>},
        {ToBits(SymbologyType::ItalianPost25), &Make<ItalianPost25Encoder>},
        {ToBits(SymbologyType::IATA2of5), &Make<Iata2of5Encoder>},
        {ToBits(SymbologyType::ITF14), &Make<Itf14Encoder>},
        {ToBits(SymbologyType::ITF6), &Make<Itf6Encoder>},
        {ToBits(SymbologyType::MSI), &Make<MsiEncoder>},
        {ToBits(SymbologyType::VIN), &Make<VinEncoder>},
        {ToBits(SymbologyType::DeutschePostIdentcode), &Make<IdentcodeEncoder>},
        {ToBits(SymbologyType::DeutschePostLeitcode), &Make<LeitcodeEncoder>},
        {ToBits(SymbologyType::OPC), &Make<OpcEncoder>},
        {ToBits(SymbologyType::PZN), &Make<PznEncoder>},
        {ToBits(SymbologyType::Pharmacode), &Make<PharmacodeEncoder>},
        {ToBits(SymbologyType::Pdf417), &Make<Pdf417Encoder>},
        {ToBits(SymbologyType::MacroPdf417), &Make<MacroPdf417Encoder>},
        {ToBits(SymbologyType::Aztec), &Make<AztecEncoder>},
        {ToBits(SymbologyType::Postnet), &Make<PostNetEncoder>},
        {ToBits(SymbologyType::Planet), &Make<PlanetEncoder>},
        {ToBits(SymbologyType::OneCode), &Make<UspsEncoder>},
        {ToBits(SymbologyType::AustraliaPost), &Make<AustraliaPostEncoder>},
        {ToBits(SymbologyType::RM4SCC), &Make<RoyalMail4StateEncoder>},
        {ToBits(SymbologyType::SingaporePost), &Make<SingaporePost4StateEncoder>},
        {ToBits(SymbologyType::DatabarOmniDirectional), &Make<Rss14Encoder>},
        {ToBits(SymbologyType::DatabarTruncated), &Make<Rss14TruncatedEncoder>},
        {ToBits(SymbologyType::DatabarLimited), &Make<RssLimitedEncoder>},
        {ToBits(SymbologyType::DatabarExpanded), &Make<RssExpandedEncoder>},
        {ToBits(SymbologyType::EAN128), &Make<Ean128Encoder>},
        {ToBits(SymbologyType::GS1Code128), &Make<Gs1Code128Encoder>},
        {ToBits(SymbologyType::EAN14), &MakeWithLength<Ean14Encoder, 13>},
        {ToBits(SymbologyType::SCC14), &MakeWithLength<Scc14Encoder, 13>},
        {ToBits(SymbologyType::SSCC18), &MakeWithLength<Sscc18Encoder, 19>},
        {ToBits(SymbologyType::SwissPostParcel), &Make<SwissPostParcelEncoder>},
        {ToBits(SymbologyType::AustralianPosteParcel), &Make<AustralianPosteParcelEncoder>},
        {ToBits(SymbologyType::Code16K), &MakeCode16K},
    };
    // The reference stays valid after the return because the map is static, so lookups do not copy
    // the table.
    return rows;
}

}  // namespace

// Looks the flag up without building an encoder, so it needs no engine and does not throw for an
// unknown flag, unlike Create.
bool EncoderFactory::HasEncoder(SymbologyType flag) { return Rows().count(ToBits(flag)) != 0; }

// Builds a new encoder on every call and shares none between calls. The engine is passed by
// reference through the creator to the encoder's constructor.
std::shared_ptr<BarcodeRenderer> EncoderFactory::Create(SymbologyType flag, GeneratorEngine& engine) {
    const auto& rows = Rows();
    // The flag must match a key exactly; a value combining several flags is not split up and finds
    // a row only if that combined value is itself a key.
    const auto it = rows.find(ToBits(flag));
    if (it == rows.end()) {
        // Thrown before any encoder is built. The message carries the symbology's name, so a
        // caller can tell which one was refused.
        throw BarcodeException("No encoder exists for the symbology " + SymbologyTypeName(flag) + ".");
    }
    return it->second(engine);
}

}  // namespace zelkar::generation
