// Metafiles made by other writers (tests/data/metafile/README), played and
// drawn, read back by zxing-cpp to the text they were made with.

#include <gtest/gtest.h>

#include "metafile_fixture_play.hpp"
#include "wmf_player_harness.hpp"

namespace zelkar::graphics::metafile {
namespace {

using testing::Case;
using testing::ExpectDecodes;
using testing::Fixture;
using testing::Play;

TEST(MetafileFixtures, EmfDecodesToItsText) {
    const Case cases[] = {
        {"code128.emf", "Code128", "ZELKAR-128"},
        {"qr.emf", "QRCode", "Zelkar QR 41"},
        {"datamatrix.emf", "DataMatrix", "Zelkar DataMatrix"},
        {"pdf417.emf", "PDF417", "Zelkar PDF417 metafile"},
        {"libreoffice-code128.emf", "Code128", "ZELKAR-128"},
        {"libreoffice-qr.emf", "QRCode", "Zelkar QR 41"},
    };
    for (const Case& c : cases) ExpectDecodes(Play(Fixture(c.file)), c, "");
}

using WmfFixtures = testing::WithWmfPlayers;

TEST_F(WmfFixtures, DecodeToTheirTextFromTheirRecordsAndFromTheEmfTheyCarry) {
    const Case cases[] = {
        {"libreoffice-code128-plain.wmf", "Code128", "ZELKAR-128"},
        {"libreoffice-qr-plain.wmf", "QRCode", "Zelkar QR 41"},
        {"libreoffice-datamatrix-plain.wmf", "DataMatrix", "Zelkar DataMatrix"},
        // Its clip cuts the outer rows, which zxing-cpp reads at LibreOffice's
        // own size (about 240 pixels) but not at twice that.
        {"libreoffice-pdf417-plain.wmf", "PDF417", "Zelkar PDF417 metafile", 300},
        {"libreoffice-code128.wmf", "Code128", "ZELKAR-128"},
        {"libreoffice-qr.wmf", "QRCode", "Zelkar QR 41"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Fixture(c.file);
        ExpectDecodes(Play(bytes, false, c.width), c, " (WMF records)");
        ExpectDecodes(Play(bytes, true, c.width), c, " (preferring an embedded EMF)");
        // Without its placeable header the picture takes its bounds from the
        // window extent its records set.
        const std::vector<uint8_t> bare(bytes.begin() + 22, bytes.end());
        ExpectDecodes(Play(bare, false, c.width), c, " (no placeable header)");
    }
}

}  // namespace
}  // namespace zelkar::graphics::metafile
