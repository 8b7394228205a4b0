/*
 * Checks the culture exports from the caller's side: handles go in, and handles, numbers or heap
 * texts come out, with failures reported through an error pointer. Handles are turned back into
 * shared objects, so a test can tell a new handle from a new object. Stored cultures are shared
 * and read-only, while created and cloned ones are writable, and much of the code depends on which
 * kind it holds. The current and default cultures outlast a single call, so the order of the set
 * calls matters to the date and display texts read after them.
 */
#include "interop/value_types/culture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include <thread>

#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "support/scoped_locale.hpp"
#include "util/current_culture.hpp"
#include "util/date_time.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"
#include "support/export_results.hpp"

using namespace zelkar;
using namespace zelkar::interop;
using zelkar::testing::ScopedCultureName;
using zelkar::testing::ScopedTimeZone;

namespace {

using zelkar::testing::Take;

// Holds the error text of an export call. Reading it consumes it: both Failed and Message free the
// text and reset the pointer, so a test can use one or the other for a given failure, not both.
struct Slot {
    char* text = nullptr;
    // Lets a test write &e as it would for a plain char*, handing the export the address of the
    // inner pointer. The address of the Slot itself is then only reachable through std::addressof.
    char** operator&() { return &text; }
    bool Failed() { return !Message().empty(); }
    // The text is copied before it is freed, and the pointer goes back to null so that the next
    // call starts without an old message. No error reads as an empty string.
    std::string Message() {
        std::string m = text ? text : "";
        Zelkar_FreeHGlobal(text);
        text = nullptr;
        return m;
    }
};

// Comparing the returned pointers tests identity of the object behind the handles, which comparing
// the handles cannot do.
std::shared_ptr<CultureInfo> Culture(ZelkarHandle h) { return PtrToObject<CultureInfo>(h); }

// Uses an error pointer of its own, so a failure in here does not reach the caller's Slot; it
// shows only as an unexpected name.
std::string NameOf(ZelkarHandle culture) {
    char* error = nullptr;
    return Take(CultureInfo_get_Name(culture, &error));
}

}  // namespace

TEST(CultureExports, LookupsShareOneStoredReadOnlyCulture) {
    Slot e;
    const ZelkarHandle a = CultureInfo_GetCultureInfoN("en-US", &e);
    const ZelkarHandle b = CultureInfo_GetCultureInfoN("EN-us", &e);
    const ZelkarHandle c = CultureInfo_GetCultureInfoN("en_US", &e);
    ASSERT_FALSE(e.Failed());
    // Each lookup hands out its own handle, even though all three lead to one stored object. Case
    // and an underscore in place of the hyphen make no difference to which culture is found.
    EXPECT_NE(a, b);
    EXPECT_EQ(Culture(a), Culture(b));
    EXPECT_EQ(Culture(a), Culture(c));
    EXPECT_EQ(NameOf(b), "en-US");
    EXPECT_EQ(CultureInfo_get_IsReadOnly(a, &e), 1);
    EXPECT_EQ(CultureInfo_get_UseUserOverride(a, &e), 0);
    EXPECT_EQ(CultureInfo_get_LCID(a, &e), 0x0409);
    EXPECT_EQ(CultureInfo_get_KeyboardLayoutId(a, &e), 0x0409);
    const ZelkarHandle byId = CultureInfo_GetCultureInfo(0x0409, &e);
    EXPECT_EQ(NameOf(byId), "en-US");
    EXPECT_EQ(Culture(byId), Culture(CultureInfo_GetCultureInfo(0x0409, &e)));
    const ZelkarHandle inv1 = CultureInfo_get_InvariantCulture(&e);
    const ZelkarHandle inv2 = CultureInfo_get_InvariantCulture(&e);
    EXPECT_NE(inv1, inv2);
    EXPECT_EQ(Culture(inv1), Culture(inv2));
    EXPECT_EQ(Culture(inv1), Culture(CultureInfo_GetCultureInfoN(nullptr, &e)));  // null: the empty name
    // 0x7F is the identifier of the invariant culture, so the lookup by number has to end at the
    // same object as the lookup by the empty name.
    EXPECT_EQ(Culture(inv1), Culture(CultureInfo_GetCultureInfo(0x7F, &e)));
    EXPECT_FALSE(e.Failed());

    // The names fail in different ways: an unknown language, an unknown region, text that is no
    // tag, an empty part between two hyphens, and a well-formed tag whose collation extension is
    // not accepted.
    struct Bad {
        const char* name;
    } bad[] = {{"xx-YY"}, {"en-ZZ"}, {"not a culture"}, {"en--US"}, {"en-US-u-co-phonebk"}};
    for (const auto& b2 : bad) {
        SCOPED_TRACE(b2.name);
        EXPECT_EQ(CultureInfo_GetCultureInfoN(b2.name, &e), 0);
        EXPECT_NE(e.Message().find("Culture is not supported"), std::string::npos);
    }
    for (int32_t id : {0, -5}) {
        EXPECT_EQ(CultureInfo_GetCultureInfo(id, &e), 0);
        EXPECT_NE(e.Message().find("culture"), std::string::npos);
    }
    // A positive identifier passes the sign check that stops 0 and -5, yet still has to fail when
    // no culture belongs to it. Only the failure is checked here, not its wording.
    EXPECT_EQ(CultureInfo_GetCultureInfo(0x1000, &e), 0);
    EXPECT_TRUE(e.Failed());
}

TEST(CultureExports, NamesKindsAndParents) {
    Slot e;
    // One row per culture. The types value is 1 for a neutral culture and 2 for a specific one, so
    // it has to agree with the neutral flag. An empty parent means the invariant culture:
    // zh-Hans-CN leads to zh-Hans, while de leads straight to "".
    struct Case {
        const char* name;
        const char* english;
        const char* two;
        const char* three;
        const char* windows;
        const char* parent;
        int32_t types;
        bool neutral;
    } cases[] = {
        {"", "Invariant Language (Invariant Country)", "iv", "ivl", "IVL", "", 2, false},
        {"en-US", "English (United States)", "en", "eng", "ENU", "en", 2, false},
        {"de", "German", "de", "deu", "DEU", "", 1, true},
        {"fr-CA", "French (Canada)", "fr", "fra", "FRC", "fr", 2, false},
        {"zh-Hans-CN", "Chinese (Simplified, China)", "zh", "zho", "CHS", "zh-Hans", 2, false},
        {"zh-CHT", "Chinese (Traditional)", "zh", "zho", "CHT", "zh", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZelkarHandle h = CultureInfo_GetCultureInfoN(c.name, &e);
        EXPECT_EQ(Take(CultureInfo_get_EnglishName(h, &e)), c.english);
        EXPECT_EQ(Take(CultureInfo_get_TwoLetterISOLanguageName(h, &e)), c.two);
        EXPECT_EQ(Take(CultureInfo_get_ThreeLetterISOLanguageName(h, &e)), c.three);
        EXPECT_EQ(Take(CultureInfo_get_ThreeLetterWindowsLanguageName(h, &e)), c.windows);
        EXPECT_EQ(NameOf(CultureInfo_get_Parent(h, &e)), c.parent);
        EXPECT_EQ(CultureInfo_get_CultureTypes(h, &e), c.types);
        EXPECT_EQ(CultureInfo_get_IsNeutralCulture(h, &e), c.neutral ? 1 : 0);
        EXPECT_EQ(Take(CultureInfo_ToString(h, &e)), c.name);
        EXPECT_FALSE(e.Failed());
    }
    EXPECT_EQ(Take(CultureInfo_get_NativeName(CultureInfo_GetCultureInfoN("de-DE", &e), &e)), "Deutsch (Deutschland)");
    // A culture found by its old Chinese name keeps that name in ToString, as the table above
    // shows, but its IETF tag is the modern zh-Hant.
    const ZelkarHandle cht = CultureInfo_GetCultureInfoN("zh-CHT", &e);
    EXPECT_EQ(Take(CultureInfo_get_IetfLanguageTag(cht, &e)), "zh-Hant");
    // The invariant culture is its own parent.
    EXPECT_EQ(Culture(CultureInfo_get_Parent(CultureInfo_get_InvariantCulture(&e), &e)), CultureInfo::Invariant());

    // The IETF lookup refuses the old Chinese names before any lookup.
    EXPECT_EQ(CultureInfo_GetCultureInfoByIetfLanguageTag("zh-CHT", &e), 0);
    EXPECT_TRUE(e.Failed());
    // The modern tag is accepted, so the refusal above concerns the old spelling and not the
    // culture.
    EXPECT_EQ(NameOf(CultureInfo_GetCultureInfoByIetfLanguageTag("zh-Hant", &e)), "zh-Hant");
    EXPECT_FALSE(e.Failed());
}

TEST(CultureExports, SpecificCulturesAndTheCultureList) {
    Slot e;
    const ZelkarHandle de = CultureInfo_CreateSpecificCulture("de", &e);
    // A neutral name is completed with its default region, so de becomes de-DE. Unlike the stored
    // cultures, the result is writable and has the user override set.
    EXPECT_EQ(NameOf(de), "de-DE");
    EXPECT_EQ(CultureInfo_get_IsReadOnly(de, &e), 0);
    EXPECT_EQ(CultureInfo_get_UseUserOverride(de, &e), 1);
    EXPECT_EQ(CultureInfo_get_IsNeutralCulture(de, &e), 0);
    EXPECT_NE(Culture(de), Culture(CultureInfo_CreateSpecificCulture("de", &e)));  // a new culture each time
    // The script in zh-Hant is replaced by a region, giving zh-TW. A name that is already
    // specific, such as fr-CA, comes back unchanged.
    EXPECT_EQ(NameOf(CultureInfo_CreateSpecificCulture("zh-Hant", &e)), "zh-TW");
    EXPECT_EQ(NameOf(CultureInfo_CreateSpecificCulture("fr-CA", &e)), "fr-CA");
    EXPECT_FALSE(e.Failed());

    // Collects the names for one types mask and releases all that the export handed over. Each
    // name has to be read before its handle is freed.
    auto names = [&](int32_t types) {
        const IntPtrArray list = CultureInfo_GetCultures(types, &e);
        std::vector<std::string> out;
        // Up to ten handles sit in the slots of the returned struct. From eleven on, slot 0
        // instead holds the address of a heap array with all the handles. Exactly 10 therefore
        // still reads from the slots.
        const int64_t* handles = list.count > 10 ? reinterpret_cast<const int64_t*>(GetSlot(list, 0)) : nullptr;
        for (int32_t i = 0; i < list.count; ++i) {
            int64_t h = handles ? handles[i] : GetSlot(list, i);
            out.push_back(NameOf(h));
            Zelkar_FreeHandle(h);
        }
        // Only the array form has a block to free, and the handles in it were already freed one by
        // one in the loop.
        if (handles) Zelkar_FreeHGlobal(const_cast<int64_t*>(handles));
        return out;
    };
    auto has = [](const std::vector<std::string>& list, const char* name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    const auto all = names(7), neutral = names(1), specific = names(2);
    EXPECT_FALSE(e.Failed());
    EXPECT_GT(all.size(), 300u);
    // The mask 7 is 1 + 2 + 4. The total equals neutral plus specific, so the bit 4 adds no
    // entries of its own.
    EXPECT_EQ(all.size(), neutral.size() + specific.size());
    // The invariant culture is listed among the neutral ones, although its own CultureTypes is 2
    // and its neutral flag is 0. Code that filters the list by those two members would get a
    // different result.
    EXPECT_TRUE(has(neutral, "") && has(neutral, "en") && !has(neutral, "en-US"));
    EXPECT_TRUE(has(specific, "en-US") && has(specific, "de-CH") && !has(specific, "de"));
    EXPECT_EQ(names(32).size(), 0u);  // Windows-only cultures: dropped
    for (int32_t bad : {0, 128, -1}) {
        const IntPtrArray list = CultureInfo_GetCultures(bad, &e);
        EXPECT_TRUE(e.Failed());
        EXPECT_EQ(list.count, 0);
        // After a failure the slots are all 0 as well as the count, so a caller that skips the
        // error check finds no handle to use or free.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(GetSlot(list, i), 0);
    }
}

TEST(CultureExports, FormatObjectsCopiesAndReadOnlyRules) {
    Slot e;
    const ZelkarHandle invariant = CultureInfo_get_InvariantCulture(&e);
    const ZelkarHandle writable = CultureInfo_CreateSpecificCulture("de-DE", &e);
    const ZelkarHandle numbers = CultureInfo_get_NumberFormat(writable, &e);
    // Keeps the object itself at hand, so later checks can tell whether an export returned this
    // very format or a copy.
    const auto nf = PtrToObject<NumberFormatInfo>(numbers);
    ASSERT_TRUE(nf);
    EXPECT_EQ(Utf16ToUtf8(nf->decimalSeparator), ",");
    EXPECT_FALSE(nf->isReadOnly);
    EXPECT_TRUE(PtrToObject<NumberFormatInfo>(CultureInfo_get_NumberFormat(invariant, &e))->isReadOnly);
    EXPECT_FALSE(e.Failed());

    // Replacing the formats of a read-only culture fails; a null format fails first.
    CultureInfo_set_NumberFormat(invariant, numbers, &e);
    // The format passed was valid, so the read-only culture is the only ground for refusal.
    EXPECT_NE(e.Message().find("read-only"), std::string::npos);
    CultureInfo_set_NumberFormat(writable, 0, &e);
    EXPECT_NE(e.Message().find("null"), std::string::npos);
    CultureInfo_set_DateTimeFormat(writable, numbers, &e);  // wrong type
    EXPECT_TRUE(e.Failed());
    const ZelkarHandle usDates = CultureInfo_get_DateTimeFormat(CultureInfo_GetCultureInfoN("en-US", &e), &e);
    CultureInfo_set_DateTimeFormat(writable, usDates, &e);
    EXPECT_FALSE(e.Failed());
    // The same object comes back, so the setter stores the format it was given and not a copy. A
    // read-only format may be placed in a writable culture.
    EXPECT_EQ(PtrToObject<DateTimeFormatInfo>(CultureInfo_get_DateTimeFormat(writable, &e)),
              PtrToObject<DateTimeFormatInfo>(usDates));

    // GetFormat picks by the type of the object passed.
    EXPECT_EQ(CultureInfo_GetFormat(writable, 0, &e), 0);
    EXPECT_FALSE(e.Failed());
    // The object passed serves only to name the wanted type; the answer is the culture's own
    // format. It equals nf because writable still holds the number format it was created with.
    EXPECT_EQ(PtrToObject<NumberFormatInfo>(CultureInfo_GetFormat(writable, numbers, &e)), nf);
    EXPECT_EQ(PtrToObject<DateTimeFormatInfo>(CultureInfo_GetFormat(writable, usDates, &e)),
              PtrToObject<DateTimeFormatInfo>(usDates));
    EXPECT_EQ(CultureInfo_GetFormat(writable, writable, &e), 0);

    // Copies.
    const ZelkarHandle clone = CultureInfo_Clone(invariant, &e);
    // A clone is equal to its source and has the same hash, but is writable. Its number format is
    // a separate writable object, so changing it cannot reach the shared invariant culture.
    EXPECT_EQ(CultureInfo_get_IsReadOnly(clone, &e), 0);
    EXPECT_EQ(CultureInfo_Equals(clone, invariant, &e), 1);
    EXPECT_EQ(CultureInfo_GetHashCode(clone, &e), CultureInfo_GetHashCode(invariant, &e));
    EXPECT_NE(PtrToObject<NumberFormatInfo>(CultureInfo_get_NumberFormat(clone, &e)),
              PtrToObject<NumberFormatInfo>(CultureInfo_get_NumberFormat(invariant, &e)));
    EXPECT_FALSE(PtrToObject<NumberFormatInfo>(CultureInfo_get_NumberFormat(clone, &e))->isReadOnly);
    const ZelkarHandle same = CultureInfo_ReadOnly(invariant, &e);
    EXPECT_NE(same, invariant);
    // A culture that is already read-only needs no copy: the same object returns under a new
    // handle. A writable one is copied, and the copy's formats are read-only too.
    EXPECT_EQ(Culture(same), Culture(invariant));
    const ZelkarHandle frozen = CultureInfo_ReadOnly(writable, &e);
    EXPECT_NE(Culture(frozen), Culture(writable));
    EXPECT_EQ(CultureInfo_get_IsReadOnly(frozen, &e), 1);
    EXPECT_TRUE(PtrToObject<NumberFormatInfo>(CultureInfo_get_NumberFormat(frozen, &e))->isReadOnly);
    EXPECT_FALSE(nf->isReadOnly);  // the original stays writable
    EXPECT_EQ(CultureInfo_ReadOnly(0, &e), 0);
    EXPECT_TRUE(e.Failed());

    // Equality: name and comparison rules; anything else is unequal.
    EXPECT_EQ(CultureInfo_Equals(writable, CultureInfo_GetCultureInfoN("de-DE", &e), &e), 1);
    // The first name supplies the culture and the second the comparison rules. Both cultures are
    // called de-DE, but one sorts by Swedish rules, and that alone makes them unequal.
    EXPECT_EQ(CultureInfo_Equals(writable, CultureInfo_GetCultureInfoNA("de-DE", "sv-SE", &e), &e), 0);
    EXPECT_EQ(CultureInfo_Equals(writable, numbers, &e), 0);
    EXPECT_EQ(CultureInfo_Equals(writable, 0, &e), 0);
    EXPECT_FALSE(e.Failed());
    const ZelkarHandle mixed = CultureInfo_GetCultureInfoNA("de-DE", "sv-SE", &e);
    // Cultures with a separate sort name are stored as well, under both names and without regard
    // to case, so the second lookup finds the first one's object.
    EXPECT_EQ(Culture(mixed), Culture(CultureInfo_GetCultureInfoNA("DE-de", "sv-se", &e)));
    EXPECT_EQ(Utf16ToUtf8(PtrToObject<CompareInfo>(CultureInfo_get_CompareInfo(mixed, &e))->Name()), "sv-SE");
    EXPECT_EQ(NameOf(mixed), "de-DE");

    // An instance of 0 is a null-object failure, also for ClearCachedData.
    EXPECT_EQ(Take(CultureInfo_get_Name(0, &e)), "<null>");
    EXPECT_NE(e.Message().find("Object reference"), std::string::npos);
    CultureInfo_ClearCachedData(0, &e);
    EXPECT_TRUE(e.Failed());
    CultureInfo_get_LCID(numbers, &e);  // a handle of another type
    EXPECT_TRUE(e.Failed());
}

TEST(CultureExports, CompareAndTextInformation) {
    Slot e;
    const auto en = PtrToObject<CompareInfo>(CultureInfo_get_CompareInfo(CultureInfo_GetCultureInfoN("en-US", &e), &e));
    EXPECT_LT(en->Compare(u"apple", u"Banana"), 0);
    // Ordinal comparison goes by code unit: a is 97 and B is 66, so apple comes after Banana. The
    // culture's order puts apple first, as the check above shows.
    EXPECT_GT(en->Compare(u"apple", u"Banana", CompareInfo::kOrdinal), 0);
    EXPECT_EQ(en->Compare(u"Größe", u"gRÖSSE", CompareInfo::kIgnoreCase), 1);  // ß and ss differ
    EXPECT_EQ(en->Compare(u"Größe", u"gRÖßE", CompareInfo::kIgnoreCase), 0);
    EXPECT_NE(en->Compare(u"Größe", u"gRÖßE"), 0);
    EXPECT_EQ(en->Compare(u"résumé", u"resume", CompareInfo::kIgnoreNonSpace), 0);
    EXPECT_EQ(en->Compare(u"ABC", u"abc", CompareInfo::kOrdinalIgnoreCase), 0);
    // Swedish sorts ä after z.
    const auto sv = PtrToObject<CompareInfo>(CultureInfo_get_CompareInfo(CultureInfo_GetCultureInfoN("sv-SE", &e), &e));
    // The same pair gives opposite signs in two cultures, so a result kept from one must not be
    // reused for the other.
    EXPECT_GT(sv->Compare(u"ä", u"z"), 0);
    EXPECT_LT(en->Compare(u"ä", u"z"), 0);

    const auto tr = PtrToObject<TextInfo>(CultureInfo_get_TextInfo(CultureInfo_GetCultureInfoN("tr-TR", &e), &e));
    EXPECT_EQ(Utf16ToUtf8(tr->ToUpper(u"istanbul")), "İSTANBUL");
    // 1254 is the Windows code page for Turkish.
    EXPECT_EQ(tr->ansiCodePage, 1254);
    const auto ar = PtrToObject<TextInfo>(CultureInfo_get_TextInfo(CultureInfo_GetCultureInfoN("ar-SA", &e), &e));
    EXPECT_TRUE(ar->isRightToLeft);
    const auto de = PtrToObject<TextInfo>(CultureInfo_get_TextInfo(CultureInfo_GetCultureInfoN("de-DE", &e), &e));
    EXPECT_EQ(Utf16ToUtf8(de->listSeparator), ";");
    EXPECT_EQ(Utf16ToUtf8(de->ToTitleCase(u"hallo welt")), "Hallo Welt");
    EXPECT_FALSE(e.Failed());

    const ZelkarHandle arabic = CultureInfo_GetCultureInfoN("ar-SA", &e);
    const ZelkarHandle console = CultureInfo_GetConsoleFallbackUICulture(arabic, &e);
    // Arabic falls back to en-US for console text, and repeated calls share one stored object. For
    // the neutral de the answer is the specific de-DE.
    EXPECT_EQ(NameOf(console), "en-US");
    EXPECT_EQ(Culture(console), Culture(CultureInfo_GetConsoleFallbackUICulture(arabic, &e)));
    EXPECT_EQ(NameOf(CultureInfo_GetConsoleFallbackUICulture(CultureInfo_GetCultureInfoN("de", &e), &e)), "de-DE");
}

TEST(CultureExports, CurrentCulturesBelongToTheThread) {
    Slot e;
    ScopedCultureName restore(u"");
    // The display-name check near the end needs this: with the invariant user-interface culture,
    // names come out in English.
    CultureInfo_set_CurrentUICulture(CultureInfo_get_InvariantCulture(&e), &e);
    const ZelkarHandle fr = CultureInfo_GetCultureInfoN("fr-FR", &e);
    CultureInfo_set_CurrentCulture(fr, &e);
    EXPECT_EQ(Culture(CultureInfo_get_CurrentCulture(&e)), Culture(fr));
    // The export and the internal CurrentCultureName read the same state, so a culture set by a
    // caller also governs code that asks by name.
    EXPECT_EQ(Utf16ToUtf8(CurrentCultureName()), "fr-FR");
    CultureInfo_set_CurrentCulture(0, &e);  // refused, nothing changes
    EXPECT_NE(e.Message().find("null"), std::string::npos);
    EXPECT_EQ(NameOf(CultureInfo_get_CurrentCulture(&e)), "fr-FR");

    std::string other;
    // The lambda uses its own error pointer and writes only to other. The join comes before the
    // main thread reads that string, so no lock is needed.
    std::thread([&] {
        char* error = nullptr;
        ScopedCultureName inner(u"ja-JP");
        CultureInfo_set_CurrentCulture(CultureInfo_GetCultureInfoN("ja-JP", &error), &error);
        other = NameOf(CultureInfo_get_CurrentCulture(&error));
    }).join();
    EXPECT_EQ(other, "ja-JP");
    EXPECT_EQ(NameOf(CultureInfo_get_CurrentCulture(&e)), "fr-FR");

    // The default for threads reaches threads that set none.
    EXPECT_EQ(CultureInfo_get_DefaultThreadCurrentCulture(&e), 0);
    EXPECT_EQ(CultureInfo_get_DefaultThreadCurrentUICulture(&e), 0);
    const ZelkarHandle it = CultureInfo_GetCultureInfoN("it-IT", &e);
    // These defaults reach beyond this thread. They are cleared again below, or threads started by
    // later tests would begin with Italian.
    CultureInfo_set_DefaultThreadCurrentCulture(it, &e);
    CultureInfo_set_DefaultThreadCurrentUICulture(it, &e);
    EXPECT_EQ(Culture(CultureInfo_get_DefaultThreadCurrentCulture(&e)), Culture(it));
    std::string fresh, freshUI;
    std::thread([&] {
        char* error = nullptr;
        fresh = NameOf(CultureInfo_get_CurrentCulture(&error));
        freshUI = NameOf(CultureInfo_get_CurrentUICulture(&error));
    }).join();
    EXPECT_EQ(fresh, "it-IT");
    EXPECT_EQ(freshUI, "it-IT");
    EXPECT_EQ(NameOf(CultureInfo_get_CurrentCulture(&e)), "fr-FR");  // this thread set its own
    // Here 0 is a valid value that removes the default, whereas set_CurrentCulture refuses 0 as
    // null.
    CultureInfo_set_DefaultThreadCurrentCulture(0, &e);
    CultureInfo_set_DefaultThreadCurrentUICulture(0, &e);
    EXPECT_EQ(CultureInfo_get_DefaultThreadCurrentCulture(&e), 0);
    EXPECT_FALSE(e.Failed());

    // The display name follows the user-interface culture.
    const ZelkarHandle german = CultureInfo_GetCultureInfoN("de-DE", &e);
    // The current culture is still fr-FR at this point, yet the name is English, so only the
    // user-interface culture decides the language.
    EXPECT_EQ(Take(CultureInfo_get_DisplayName(german, &e)), "German (Germany)");
    CultureInfo_set_CurrentUICulture(fr, &e);
    EXPECT_EQ(Take(CultureInfo_get_DisplayName(german, &e)), "allemand (Allemagne)");
    // Puts the user-interface culture back, so that French display names do not carry over to
    // later tests on this thread.
    CultureInfo_set_CurrentUICulture(CultureInfo_get_InvariantCulture(&e), &e);
}

TEST(CultureExports, DateTextsFollowTheCurrentCulture) {
    Slot e;
    ScopedTimeZone zone("UTC");
    ScopedCultureName restore(u"");
    const ZelkarHandle date = ValueToPtr(datetime::Create(2024, 3, 1, 15, 4, 5, 0));
    CultureInfo_set_CurrentCulture(CultureInfo_GetCultureInfoN("de-DE", &e), &e);
    EXPECT_EQ(Take(DateTime_ToShortDateString(date, &e)), "01.03.2024");
    EXPECT_EQ(Take(DateTime_ToLongDateString(date, &e)), "Freitag, 1. März 2024");
    EXPECT_EQ(Take(DateTime_ToString(date, &e)), "01.03.2024 15:04:05");
    EXPECT_EQ(Take(DateTime_ToStringF(date, "dddd", &e)), "Freitag");
    // German order reads the day first, so 01.03.2024 is 1 March and not 3 January. The explicit
    // pattern further down puts the month first and does not depend on that order.
    EXPECT_EQ(datetime::Create(2024, 3, 1, 0, 0, 0, 0).Ticks,
              PtrToValue<DateTime>(DateTime_Parse("01.03.2024", &e)).Ticks);
    CultureInfo_set_CurrentCulture(CultureInfo_GetCultureInfoN("en-US", &e), &e);
    EXPECT_EQ(Take(DateTime_ToShortTimeString(date, &e)), "3:04 PM");
    EXPECT_EQ(Take(DateTime_ToLongTimeString(date, &e)), "3:04:05 PM");
    EXPECT_EQ(PtrToValue<DateTime>(DateTime_ParseExactSF("03/01/2024 15:04", "MM/dd/yyyy HH:mm", &e)).Ticks,
              datetime::Create(2024, 3, 1, 15, 4, 0, 0).Ticks);
    // A writable culture carrying another culture's date formats.
    const ZelkarHandle custom = CultureInfo_CreateSpecificCulture("en-US", &e);
    CultureInfo_set_DateTimeFormat(custom, CultureInfo_get_DateTimeFormat(CultureInfo_GetCultureInfoN("ja-JP", &e), &e),
                                   &e);
    CultureInfo_set_CurrentCulture(custom, &e);
    // The name is still en-US, but the date formats taken from ja-JP decide the text, giving the
    // year first.
    EXPECT_EQ(Take(DateTime_ToShortDateString(date, &e)), "2024/03/01");
    EXPECT_FALSE(e.Failed());

    const IntPtrArray all = DateTime_GetDateTimeFormats(date, &e);
    // The next lines read a heap array. With 19 texts, more than ten, slot 0 holds its address, so
    // another count has to stop the test before that read.
    ASSERT_EQ(all.count, 19);
    char** texts = reinterpret_cast<char**>(GetSlot(all, 0));
    EXPECT_STREQ(texts[0], "2024/03/01");
    EXPECT_STREQ(texts[12], "2024-03-01T15:04:05");
    // The caller owns both levels: each text is freed first, and then the array that held their
    // addresses.
    for (int i = 0; i < all.count; ++i) Zelkar_FreeHGlobal(texts[i]);
    Zelkar_FreeHGlobal(texts);

    // A lone % announces a format character that never follows, so the format is refused and the
    // text is null.
    EXPECT_EQ(Take(DateTime_ToStringF(date, "%", &e)), "<null>");
    EXPECT_TRUE(e.Failed());
    EXPECT_EQ(DateTime_Parse("no date", &e), 0);
    EXPECT_NE(e.Message().find("not recognized"), std::string::npos);
    EXPECT_EQ(DateTime_ParseExactSF("2024-03-01", "dd.MM.yyyy", &e), 0);
    EXPECT_TRUE(e.Failed());
    // A null text is treated as empty and fails. The handle is then 0, which reads as ticks 0.
    EXPECT_EQ(PtrToValue<DateTime>(DateTime_Parse(nullptr, &e)).Ticks, 0);  // the empty text does not parse
    EXPECT_TRUE(e.Failed());
}

// A culture's own date texts parse back: every standard form it formats, and
// its long date also written without the day name.
TEST(CultureExports, DateTextsOfACultureParseBack) {
    Slot e;
    ScopedTimeZone zone("UTC");
    ScopedCultureName restore(u"");
    struct Case {
        const char* culture;
        std::vector<const char*> longDates;  // each 2 January 2024
    };
    const Case cases[] = {
        {"de-DE", {"2. Januar 2024", "Dienstag, 2. Januar 2024"}},
        {"ja-JP", {"2024\xE5\xB9\xB4" "1\xE6\x9C\x88" "2\xE6\x97\xA5"}},
        {"zh-CN", {"2024\xE5\xB9\xB4" "1\xE6\x9C\x88" "2\xE6\x97\xA5"}},
        {"ko-KR", {"2024\xEB\x85\x84 1\xEC\x9B\x94 2\xEC\x9D\xBC"}},
        {"ru-RU", {"2 \xD1\x8F\xD0\xBD\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8F 2024 \xD0\xB3."}},
        {"es-ES", {"2 de enero de 2024"}},
        {"fr-FR", {"2 janvier 2024"}},
        {"pl-PL", {"2 stycznia 2024"}},
        {"en-US", {"January 2, 2024"}},
    };
    // With 2 January, a day and month read in the wrong order would give 1 February. The hour 13
    // also tests the 12-hour cultures: if PM were lost, 1:05 PM would return as 1:05 AM.
    const ZelkarHandle date = ValueToPtr(datetime::Create(2024, 1, 2, 13, 5, 7, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.culture);
        CultureInfo_set_CurrentCulture(CultureInfo_GetCultureInfoN(c.culture, &e), &e);
        for (const char* text : c.longDates) {
            EXPECT_EQ(PtrToValue<DateTime>(DateTime_Parse(text, &e)).Ticks, datetime::Create(2024, 1, 2, 0, 0, 0, 0).Ticks)
                << text;
            EXPECT_EQ(e.Message(), "") << text;
        }
        // The empty entry stands for DateTime_ToString without a format.
        for (const char* format : {"", "d", "D", "f", "F", "g", "G", "M", "Y", "t", "T"}) {
            const std::string text = Take(*format ? DateTime_ToStringF(date, format, &e) : DateTime_ToString(date, &e));
            const ZelkarHandle back = DateTime_Parse(text.c_str(), &e);
            EXPECT_EQ(e.Message(), "") << format << " " << text;
            // Compares texts and not ticks, because a format can leave parts out: "Y" has no day
            // and "t" has no date. What the format does show must survive the round trip.
            EXPECT_EQ(Take(*format ? DateTime_ToStringF(back, format, &e) : DateTime_ToString(back, &e)), text) << format;
        }
    }
    EXPECT_FALSE(e.Failed());
}

TEST(CultureExports, ClearingCachedDataMakesNewCultures) {
    Slot e;
    const ZelkarHandle before = CultureInfo_GetCultureInfoN("nl-NL", &e);
    CultureInfo_ClearCachedData(before, &e);
    EXPECT_FALSE(e.Failed());
    const ZelkarHandle after = CultureInfo_GetCultureInfoN("nl-NL", &e);
    // After the clear, the next lookup builds a new object. The old handle still keeps its own
    // object alive, and the two compare equal because equality goes by name and comparison rules,
    // not identity.
    EXPECT_NE(Culture(before), Culture(after));
    EXPECT_EQ(CultureInfo_Equals(before, after, &e), 1);
    EXPECT_EQ(NameOf(before), "nl-NL");  // old handles keep working
}
