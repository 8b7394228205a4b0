#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "interop/handle_table.hpp"
#include "interop/value_types/culture.hpp"
#include "interop/value_types/scoped_locale.hpp"
#include "util/current_culture.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;

namespace {

std::string Take(char* block) {
    std::string s = block ? block : "<null>";
    Zelkar_FreeHGlobal(block);
    return s;
}

struct Slot {
    char* text = nullptr;
    char** operator&() { return &text; }
    bool Failed() {
        const bool failed = text != nullptr;
        Zelkar_FreeHGlobal(text);
        text = nullptr;
        return failed;
    }
    std::string Message() {
        std::string m = text ? text : "";
        Zelkar_FreeHGlobal(text);
        text = nullptr;
        return m;
    }
};

std::shared_ptr<CultureInfo> Culture(ZelkarHandle h) { return PtrToObject<CultureInfo>(h); }

}  // namespace

TEST(CultureProbe, Print) {
    Slot e;
    for (const char* name : {"", "en-US", "de", "fr-CA", "zh-Hans-CN", "zh-CHT", "sr-Latn-RS", "ar-SA"}) {
        const ZelkarHandle c = CultureInfo_GetCultureInfoN(name, &e);
        std::printf("[%s] name=%s native=%s english=%s two=%s three=%s win=%s lcid=%x parent=%s types=%d neutral=%d\n", name,
                    Take(CultureInfo_get_Name(c, &e)).c_str(), Take(CultureInfo_get_NativeName(c, &e)).c_str(),
                    Take(CultureInfo_get_EnglishName(c, &e)).c_str(),
                    Take(CultureInfo_get_TwoLetterISOLanguageName(c, &e)).c_str(),
                    Take(CultureInfo_get_ThreeLetterISOLanguageName(c, &e)).c_str(),
                    Take(CultureInfo_get_ThreeLetterWindowsLanguageName(c, &e)).c_str(), CultureInfo_get_LCID(c, &e),
                    Take(CultureInfo_get_Name(CultureInfo_get_Parent(c, &e), &e)).c_str(), CultureInfo_get_CultureTypes(c, &e),
                    CultureInfo_get_IsNeutralCulture(c, &e));
        std::printf("   error: %s\n", e.Message().c_str());
    }
    const IntPtrArray all = CultureInfo_GetCultures(7, &e);
    std::printf("all=%d\n", all.count);
    const IntPtrArray neutral = CultureInfo_GetCultures(1, &e);
    std::printf("neutral=%d\n", neutral.count);
    const ZelkarHandle sp = CultureInfo_CreateSpecificCulture("zh-Hant", &e);
    std::printf("specific zh-Hant=%s\n", Take(CultureInfo_get_Name(sp, &e)).c_str());
    const ZelkarHandle sp2 = CultureInfo_CreateSpecificCulture("en", &e);
    std::printf("specific en=%s\n", Take(CultureInfo_get_Name(sp2, &e)).c_str());
    const ZelkarHandle l = CultureInfo_GetCultureInfo(0x0407, &e);
    std::printf("0x407=%s %s\n", Take(CultureInfo_get_Name(l, &e)).c_str(), e.Message().c_str());
    CultureInfo_GetCultureInfoN("xx-YY", &e);
    std::printf("xx-YY: %s\n", e.Message().c_str());
    CultureInfo_GetCultureInfo(0x1000, &e);
    std::printf("0x1000: %s\n", e.Message().c_str());
}
