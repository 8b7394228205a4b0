/*
 * Looks up GS1 application identifiers (AIs) in a constant table of keys and data lengths.
 * FindDefinition expects a complete identifier and nothing more, while FindEntry recognises one at
 * the start of longer text. Both scan the table from the top and return a pointer into it, or null
 * when nothing matches, so the result needs no release and stays valid for the whole run. A family
 * whose fourth digit varies takes a single entry with a three-digit key, and both lookups check
 * that digit separately.
 */
#include "symbology/gs1_ai_table.hpp"

#include <array>

namespace zelkar {

namespace {

// Fixed length within the predefined-length prefixes (no separator).
constexpr Gs1Ai Fixed(std::u16string_view key, int32_t n) { return {key, n, n, false, false}; }
// Fixed length outside them: a separator follows.
constexpr Gs1Ai FixedSep(std::u16string_view key, int32_t n) { return {key, n, n, false, true}; }
// Leaves both flags false, just as Fixed does, so the flags alone do not tell the two apart; the
// lengths do. AI 10 gets 1 to 20, whereas AI 11 gets 6 and 6. Lengths count the data after the
// identifier.
constexpr Gs1Ai Var(std::u16string_view key, int32_t min, int32_t max) { return {key, min, max, false, false}; }
// Four-digit AIs whose last digit varies (key: the first three digits).
constexpr Gs1Ai Measure(std::u16string_view key) { return {key, 6, 6, true, false}; }
// One entry stands for ten identifiers: key 392 covers 3920 to 3929, each with 1 to 15 characters.
constexpr Gs1Ai FourVar(std::u16string_view key, int32_t min, int32_t max) { return {key, min, max, true, false}; }
// Sets both flags: the fourth digit varies and a separator follows the fixed-length data, as for
// 3940 to 3949 with 4 characters.
constexpr Gs1Ai FourFixedSep(std::u16string_view key, int32_t n) { return {key, n, n, true, true}; }

// No key is a prefix of another key (nor of a key with its fourth digit), so
// the order of the entries never decides a lookup.
constexpr auto kTable = std::to_array<Gs1Ai>({
    Fixed(u"00", 18), Fixed(u"01", 14), Fixed(u"02", 14), Fixed(u"03", 14),
    Var(u"10", 1, 20), Fixed(u"11", 6), Fixed(u"12", 6), Fixed(u"13", 6), Fixed(u"15", 6), Fixed(u"16", 6),
    Fixed(u"17", 6), Fixed(u"20", 2), Var(u"21", 1, 20), Var(u"22", 1, 20), Var(u"235", 1, 28),
    Var(u"240", 1, 30), Var(u"241", 1, 30), Var(u"242", 1, 6), Var(u"243", 1, 20), Var(u"250", 1, 30),
    Var(u"251", 1, 30), Var(u"253", 13, 30), Var(u"254", 1, 20), Var(u"255", 13, 25), Var(u"30", 1, 8),
    // Trade measures (kg, m, m2, l, m3, lb, in, ft, yd, ...), N6 each.
    Measure(u"310"), Measure(u"311"), Measure(u"312"), Measure(u"313"), Measure(u"314"), Measure(u"315"),
    Measure(u"316"), Measure(u"320"), Measure(u"321"), Measure(u"322"), Measure(u"323"), Measure(u"324"),
    Measure(u"325"), Measure(u"326"), Measure(u"327"), Measure(u"328"), Measure(u"329"), Measure(u"330"),
    Measure(u"331"), Measure(u"332"), Measure(u"333"), Measure(u"334"), Measure(u"335"), Measure(u"336"),
    Measure(u"337"), Measure(u"340"), Measure(u"341"), Measure(u"342"), Measure(u"343"), Measure(u"344"),
    Measure(u"345"), Measure(u"346"), Measure(u"347"), Measure(u"348"), Measure(u"349"), Measure(u"350"),
    Measure(u"351"), Measure(u"352"), Measure(u"353"), Measure(u"354"), Measure(u"355"), Measure(u"356"),
    Measure(u"357"), Measure(u"360"), Measure(u"361"), Measure(u"362"), Measure(u"363"), Measure(u"364"),
    Measure(u"365"), Measure(u"366"), Measure(u"367"), Measure(u"368"), Measure(u"369"),
    Var(u"37", 1, 8),
    // Amounts and prices: 391x and 393x carry an ISO 4217 currency first.
    FourVar(u"390", 1, 15), FourVar(u"391", 4, 18), FourVar(u"392", 1, 15), FourVar(u"393", 4, 18),
    FourFixedSep(u"394", 4), FourFixedSep(u"395", 6),
    Var(u"400", 1, 30), Var(u"401", 1, 30), FixedSep(u"402", 17), Var(u"403", 1, 30),
    Fixed(u"410", 13), Fixed(u"411", 13), Fixed(u"412", 13), Fixed(u"413", 13), Fixed(u"414", 13),
    Fixed(u"415", 13), Fixed(u"416", 13), Fixed(u"417", 13),
    Var(u"420", 1, 20), Var(u"421", 4, 12), FixedSep(u"422", 3), Var(u"423", 3, 15), FixedSep(u"424", 3),
    Var(u"425", 3, 15), FixedSep(u"426", 3), Var(u"427", 1, 3),
    // Ship-to and return-to addresses.
    Var(u"4300", 1, 35), Var(u"4301", 1, 35), Var(u"4302", 1, 70), Var(u"4303", 1, 70), Var(u"4304", 1, 70),
    Var(u"4305", 1, 70), Var(u"4306", 1, 70), FixedSep(u"4307", 2), Var(u"4308", 1, 30),
    FixedSep(u"4309", 20), Var(u"4310", 1, 35), Var(u"4311", 1, 35), Var(u"4312", 1, 70),
    Var(u"4313", 1, 70), Var(u"4314", 1, 70), Var(u"4315", 1, 70), Var(u"4316", 1, 70),
    FixedSep(u"4317", 2), Var(u"4318", 1, 20), Var(u"4319", 1, 30), Var(u"4320", 1, 35),
    FixedSep(u"4321", 1), FixedSep(u"4322", 1), FixedSep(u"4323", 1), FixedSep(u"4324", 10),
    FixedSep(u"4325", 10), FixedSep(u"4326", 6), Var(u"4330", 6, 7), Var(u"4331", 6, 7), Var(u"4332", 6, 7),
    Var(u"4333", 6, 7),
    FixedSep(u"7001", 13), Var(u"7002", 1, 30), FixedSep(u"7003", 10), Var(u"7004", 1, 4),
    Var(u"7005", 1, 12), FixedSep(u"7006", 6), Var(u"7007", 6, 12), Var(u"7008", 1, 3), Var(u"7009", 1, 10),
    Var(u"7010", 1, 2), Var(u"7011", 4, 10), Var(u"7020", 1, 20), Var(u"7021", 1, 20), Var(u"7022", 1, 20),
    Var(u"7023", 1, 30), FourVar(u"703", 4, 30), FixedSep(u"7040", 4),
    Var(u"710", 1, 20), Var(u"711", 1, 20), Var(u"712", 1, 20), Var(u"713", 1, 20), Var(u"714", 1, 20),
    Var(u"715", 1, 20), Var(u"716", 1, 20), Var(u"717", 1, 20),
    FourVar(u"723", 3, 30), Var(u"7240", 1, 20), FixedSep(u"7241", 2), Var(u"7242", 1, 25),
    FixedSep(u"7250", 8), FixedSep(u"7251", 12), FixedSep(u"7252", 1), Var(u"7253", 1, 40),
    Var(u"7254", 1, 40), Var(u"7255", 1, 10), Var(u"7256", 1, 90), Var(u"7257", 1, 70),
    FixedSep(u"7258", 3), Var(u"7259", 1, 40),
    FixedSep(u"8001", 14), Var(u"8002", 1, 20), Var(u"8003", 14, 30), Var(u"8004", 1, 30),
    FixedSep(u"8005", 6), FixedSep(u"8006", 18), Var(u"8007", 1, 34), Var(u"8008", 8, 12),
    Var(u"8009", 1, 50), Var(u"8010", 1, 30), Var(u"8011", 1, 12), Var(u"8012", 1, 20), Var(u"8013", 1, 25),
    Var(u"8014", 1, 25), FixedSep(u"8017", 18), FixedSep(u"8018", 18), Var(u"8019", 1, 10),
    Var(u"8020", 1, 25), FixedSep(u"8026", 18), Var(u"8030", 1, 90),
    Var(u"8110", 1, 70), FixedSep(u"8111", 4), Var(u"8112", 1, 70), Var(u"8200", 1, 70),
    Var(u"90", 1, 30), Var(u"91", 1, 90), Var(u"92", 1, 90), Var(u"93", 1, 90), Var(u"94", 1, 90),
    Var(u"95", 1, 90), Var(u"96", 1, 90), Var(u"97", 1, 90), Var(u"98", 1, 90), Var(u"99", 1, 90),
});

// Accepts ASCII digits only; other Unicode digits, such as full-width ones, do not match.
constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// A Key is not always a whole identifier: where VariableFourthDigit is set, a fourth digit has to
// be added to it.
std::span<const Gs1Ai> Gs1AiTable::Entries() { return kTable; }

// The whole string must match: "3103" finds key 310, but "310" gives null because its fourth digit
// is absent, and "0112" gives null because the text goes on after 01.
const Gs1Ai* Gs1AiTable::FindDefinition(std::u16string_view ai) {
    for (const Gs1Ai& e : kTable) {
        if (e.VariableFourthDigit) {
            // The length test comes first, so that ai[3] is read only when it exists.
            if (ai.size() == 4 && ai.substr(0, 3) == e.Key && IsDigit(ai[3])) return &e;
        } else if (ai == e.Key) {
            return &e;
        }
    }
    return nullptr;
}

// For text starting "3103001750" the result is the entry with key 310. The identifier itself is
// then four characters long, one more than Key, which a caller must allow for when it skips to the
// data.
const Gs1Ai* Gs1AiTable::FindEntry(std::u16string_view text) {
    for (const Gs1Ai& e : kTable) {
        // substr shortens the piece when the text is shorter than the key, so short or empty text
        // simply fails to match instead of throwing.
        if (text.substr(0, e.Key.size()) != e.Key) continue;
        // "310" alone or "310X" is rejected here. The scan goes on but ends in null, since no
        // other key shares that prefix.
        if (e.VariableFourthDigit && (text.size() < 4 || !IsDigit(text[3]))) continue;
        return &e;
    }
    return nullptr;
}

// Narrower than the table lookups: "3922" gives 2, while "3925" gives -1 although FindDefinition
// finds an entry for it. "3902" also gives -1, because its family is not one of the two handled
// here.
int32_t Gs1AiTable::PriceDecimalDigit(std::u16string_view ai) {
    if (ai.size() != 4 || (ai.substr(0, 3) != u"392" && ai.substr(0, 3) != u"393")) return -1;
    // Safe to index, as the length was tested above; letters and the digits 4 to 9 both end here.
    if (ai[3] < u'0' || ai[3] > u'3') return -1;
    return ai[3] - u'0';
}

}  // namespace zelkar
