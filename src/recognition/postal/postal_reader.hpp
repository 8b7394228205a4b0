#pragma once
// The postal reader: POSTNET and PLANET (two bar heights), Intelligent Mail,
// RM4SCC and Australia Post (four bar states). It lays its own scan lines
// over the gray image in four directions, walks across the first symbol of
// each line and decodes the bars it met.

#include <cstdint>

#include "recognition/core/decoded_result.hpp"
#include "recognition/pipeline/scan_context.hpp"

namespace zelkar::recognition::PostalReader {

// The read types of the postal stage (bits 37 to 41).
uint64_t ReadTypes();

// Every postal symbol of the gray image whose type the context asks for,
// each text once, with corners, angle (degrees) and quality. Check
// characters are validated unless checkMode is 2.
ResultLog DecodeAll(ScanContext& context, int32_t checkMode = 0);

}  // namespace zelkar::recognition::PostalReader
