#include "generation/core/encoder_factory.hpp"

#include <memory>
#include <unordered_map>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/linear_gs1_postal/australia_post_encoder.hpp"
#include "generation/linear_gs1_postal/code128_encoder.hpp"
#include "generation/linear_gs1_postal/postnet_encoder.hpp"
#include "generation/linear_gs1_postal/royal_mail_encoder.hpp"
#include "generation/linear_gs1_postal/singapore_post_encoder.hpp"
#include "generation/linear_gs1_postal/usps_encoder.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

using Creator = std::shared_ptr<BarcodeRenderer> (*)(GeneratorEngine&);

template <class Encoder>
std::shared_ptr<BarcodeRenderer> Make(GeneratorEngine& engine) {
    return std::make_shared<Encoder>(engine);
}

// One row per symbology with an encoder; each encoder adds its row here.
const std::unordered_map<int64_t, Creator>& Rows() {
    static const std::unordered_map<int64_t, Creator> rows = {
        {ToBits(SymbologyType::Code128), &Make<Code128Encoder>},
        {ToBits(SymbologyType::Postnet), &Make<PostNetEncoder>},
        {ToBits(SymbologyType::Planet), &Make<PlanetEncoder>},
        {ToBits(SymbologyType::OneCode), &Make<UspsEncoder>},
        {ToBits(SymbologyType::AustraliaPost), &Make<AustraliaPostEncoder>},
        {ToBits(SymbologyType::RM4SCC), &Make<RoyalMail4StateEncoder>},
        {ToBits(SymbologyType::SingaporePost), &Make<SingaporePost4StateEncoder>},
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
