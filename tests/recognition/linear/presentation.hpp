#pragma once
// How the other readers present EAN/UPC content, for the comparisons.

#include <string>

namespace zelkar::testing {

// The 13-digit GTIN of an 8-digit UPC-E (number system, six digits, check),
// as zbar and the samples write UPC-E.
inline std::string UpceGtin(const std::string& e) {
    if (e.size() != 8) return e;
    const std::string d = e.substr(1, 6);
    std::string a;
    switch (d[5]) {
        case '0': case '1': case '2': a = d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3); break;
        case '3': a = d.substr(0, 3) + "00000" + d.substr(3, 2); break;
        case '4': a = d.substr(0, 4) + "00000" + d[4]; break;
        default: a = d.substr(0, 5) + "0000" + d[5]; break;
    }
    return "0" + e.substr(0, 1) + a + e.substr(7);
}

}  // namespace zelkar::testing
