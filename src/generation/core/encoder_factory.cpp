#include "generation/core/encoder_factory.hpp"

#include <memory>
#include <unordered_map>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/linear_gs1_postal/code128_encoder.hpp"
#include "generation/linear_gs1_postal/code16k_encoder.hpp"
#include "generation/linear_gs1_postal/ean128_encoder.hpp"
#include "generation/linear_gs1_postal/gs1_code128_encoder.hpp"
#include "generation/linear_gs1_postal/parcel_encoders.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

using Creator = std::shared_ptr<BarcodeRenderer> (*)(GeneratorEngine&);

template <class Encoder>
std::shared_ptr<BarcodeRenderer> Make(GeneratorEngine& engine) {
    return std::make_shared<Encoder>(engine);
}

// An encoder with the data length that its FilterInput pads and cuts to.
template <class Encoder, int32_t Length>
std::shared_ptr<BarcodeRenderer> MakeWithLength(GeneratorEngine& engine) {
    auto encoder = std::make_shared<Encoder>(engine);
    encoder->DataLength = Length;
    return encoder;
}

std::shared_ptr<BarcodeRenderer> MakeCode16K(GeneratorEngine& engine) {
    Code16KEncoder::Characters();  // the static tables first
    return std::make_shared<Code16KEncoder>(engine);
}

// One row per symbology with an encoder; each encoder adds its row here.
const std::unordered_map<int64_t, Creator>& Rows() {
    static const std::unordered_map<int64_t, Creator> rows = {
        {ToBits(SymbologyType::Code128), &Make<Code128Encoder>},
        {ToBits(SymbologyType::EAN128), &Make<Ean128Encoder>},
        {ToBits(SymbologyType::GS1Code128), &Make<Gs1Code128Encoder>},
        {ToBits(SymbologyType::EAN14), &MakeWithLength<Ean14Encoder, 13>},
        {ToBits(SymbologyType::SCC14), &MakeWithLength<Scc14Encoder, 13>},
        {ToBits(SymbologyType::SSCC18), &MakeWithLength<Sscc18Encoder, 19>},
        {ToBits(SymbologyType::SwissPostParcel), &Make<SwissPostParcelEncoder>},
        {ToBits(SymbologyType::AustralianPosteParcel), &Make<AustralianPosteParcelEncoder>},
        {ToBits(SymbologyType::Code16K), &MakeCode16K},
    };
    return rows;
}

}  // namespace

bool EncoderFactory::HasEncoder(SymbologyType flag) { return Rows().count(ToBits(flag)) != 0; }

std::shared_ptr<BarcodeRenderer> EncoderFactory::Create(SymbologyType flag, GeneratorEngine& engine) {
    const auto& rows = Rows();
    const auto it = rows.find(ToBits(flag));
    if (it == rows.end()) {
        throw BarcodeException("No encoder exists for the symbology " + SymbologyTypeName(flag) + ".");
    }
    return it->second(engine);
}

}  // namespace zelkar::generation
