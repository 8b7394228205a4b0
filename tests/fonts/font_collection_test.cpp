/*
 * Checks font lookup from the folders on disk up to the choice of a face for one character, using
 * the fonts installed on the machine. Folder listing yields file entries, the sfnt reader turns
 * them into face descriptors, the collection resolves a family name and style to a shared face,
 * and the fallback picks a face for a code point through a provider. Most collection tests use the
 * current thread's instance, which has a last-resort step that a separately made collection lacks.
 * The expected names hold only where families such as DejaVu Sans, Liberation and WenQuanYi Zen
 * Hei are installed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "fonts/font_collection.hpp"
#include "fonts/font_fallback.hpp"
#include "fonts/sfnt_font_reader.hpp"
#include "util/errors.hpp"

namespace zelkar::fonts {
namespace {

// Turns a null face into a readable mismatch instead of a crash.
std::u16string FamilyOf(const std::shared_ptr<FontFace>& face) { return face ? face->familyName : u"<none>"; }

TEST(FontCollection, NamesResolveThroughTheSteps) {
    auto& registry = FontCollection::GetThreadInstance();
    struct Case {
        std::u16string asked;
        int32_t style;
        std::u16string family;
    } cases[] = {
        {u" @DejaVu Sans ", 0, u"DejaVu Sans"},
        {u"@@Liberation Serif", 0, u"Liberation Serif"},
        {u"Arial", 0, u"Liberation Sans"},  // metric-compatible substitutes
        {u"Times New Roman", 1, u"Liberation Serif"},
        {u"Courier New", 0, u"Liberation Mono"},
        {u"Liberation Sans Foo", 0, u"Liberation Sans"},  // the word before the last space
        {u"Segoe UI Symbol", 0, u"DejaVu Sans"},          // fixed rename, not "Segoe UI"
        {u"No Such Family At All", 0, u"DejaVu Sans"},    // last resort
    };
    for (const auto& c : cases) {
        auto face = registry.FindFont(c.asked, c.style);
        EXPECT_EQ(FamilyOf(face), c.family) << std::string(c.asked.begin(), c.asked.end());
    }
    // A name that is empty, null or made up of spaces and @ signs gives null; it does not reach
    // the last resort that answers unknown names.
    EXPECT_EQ(registry.FindFont(u"", 0), nullptr);
    EXPECT_EQ(registry.FindFont(nullptr, 0), nullptr);
    EXPECT_EQ(registry.FindFont(u"  @ ", 0), nullptr);
}

TEST(FontCollection, StylesFallBackWithinTheFamily) {
    auto& registry = FontCollection::GetThreadInstance();
    auto boldItalic = registry.FindFont(u"Liberation Sans", kStyleBold | kStyleItalic);
    ASSERT_NE(boldItalic, nullptr);
    EXPECT_EQ(boldItalic->styleBits & 3, 3);
    EXPECT_EQ(registry.FindFont(u"Liberation Sans", kStyleBold)->styleBits & 3, kStyleBold);
    // A family with a regular face only answers every style with it.
    auto zen = registry.FindFont(u"WenQuanYi Zen Hei", kStyleBold | kStyleItalic);
    ASSERT_NE(zen, nullptr);
    EXPECT_EQ(zen->familyName, u"WenQuanYi Zen Hei");
    // The face reports its own style and not the one asked for, so a caller can tell that bold and
    // italic are missing.
    EXPECT_EQ(zen->styleBits & 3, 0);
    // A full name alone finds its face.
    auto byFull = registry.FindFont(u"DejaVu Sans Bold", 1);
    ASSERT_NE(byFull, nullptr);
    EXPECT_EQ(byFull->fullName, u"DejaVu Sans Bold");
    // The same name twice: the same face object.
    EXPECT_EQ(registry.FindFont(u"Arial", 0), registry.FindFont(u"arial", 0));
}

TEST(FontCollection, GetFontNeverFailsAndTheLastResortIsPerThread) {
    auto& registry = FontCollection::GetThreadInstance();
    EXPECT_EQ(FamilyOf(registry.GetFont(u"Zzz Unknown", 0)), u"DejaVu Sans");
    // Starts out non-null, so the null check after the join proves that the thread stored a
    // result.
    std::shared_ptr<FontFace> other = std::make_shared<FontFace>();
    std::thread([&] {
        FontCollection shared;  // made by other code: no last-resort step on this thread
        other = shared.FindFont(u"Zzz Unknown", 0);
        EXPECT_EQ(FamilyOf(shared.GetFont(u"Zzz Unknown", 0)), u"DejaVu Sans");  // the default family
    }).join();
    EXPECT_EQ(other, nullptr);
    EXPECT_THROW(FontCollection(static_cast<const std::vector<FontFolderSet>*>(nullptr)), ArgumentNullException);
}

TEST(FontCollection, WordsAndDuplicates) {
    // The text before the last space comes back only if both sides of that space are non-empty and
    // the last word is not a kept one.
    EXPECT_EQ(FontCollection::StripLastWord(u"Foo Bar"), std::optional<std::u16string>(u"Foo"));
    EXPECT_EQ(FontCollection::StripLastWord(u"Foo Sans"), std::nullopt);  // kept word
    EXPECT_EQ(FontCollection::StripLastWord(u"Foo "), std::nullopt);
    EXPECT_EQ(FontCollection::StripLastWord(u" Foo"), std::nullopt);
    // The size is pinned, so adding or removing a substitute means changing this number too.
    EXPECT_EQ(FontCollection::RegistrySubstituteCount(), 58u);

    auto make = [](int32_t priority, bool member, bool table) {
        FontFaceDescriptor d;
        d.priority = priority;
        d.collectionMember = member;
        d.hasOptionalTable = table;
        return d;
    };
    const FontFaceDescriptor hi = make(1, false, true), lo = make(0, true, false);
    // The result refers to one of the arguments, so addresses are compared and both descriptors
    // must outlive it. A tie returns the first argument; each expected winner is therefore passed
    // second, where a tie would fail the check. Here priority outweighs the other two fields.
    EXPECT_EQ(&FontCollection::ChooseDescriptor(lo, hi), &hi);
    const FontFaceDescriptor member = make(0, true, true), single = make(0, false, false);
    // The member also has the optional table, which counts against it in the next check, and still
    // wins: membership comes before the table.
    EXPECT_EQ(&FontCollection::ChooseDescriptor(single, member), &member);
    const FontFaceDescriptor plain = make(0, false, false), withTable = make(0, false, true);
    EXPECT_EQ(&FontCollection::ChooseDescriptor(withTable, plain), &plain);
    const FontFaceDescriptor a = make(0, false, false), b = make(0, false, false);
    EXPECT_EQ(&FontCollection::ChooseDescriptor(a, b), &a);  // the later one
}

// The sfnt files the scan finds under a folder are the ones fontconfig lists there.
TEST(FontFolders, ListingMatchesFontconfig) {
    const std::string folder = "/usr/share/fonts";
    std::set<std::string> ours;
    SfntFontReader reader;
    // The empty entry must do no harm, and the nested folder only repeats files its parent already
    // gives.
    for (const auto& entry : FontFolderSet::ListFontFilesIn({"", folder, folder + "/truetype"})) {
        std::vector<FontFaceDescriptor> faces;
        reader.EnumerateFaces(faces, entry, 0);
        if (!faces.empty()) ours.insert(*entry.path);
    }
    std::set<std::string> theirs;
    FILE* p = popen("fc-list --format '%{fontformat}|%{file}\\n' 2>/dev/null", "r");
    ASSERT_NE(p, nullptr);
    char line[4096];
    while (fgets(line, sizeof line, p) != nullptr) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        const auto bar = s.find('|');
        // Without a bar, npos + 1 wraps to 0 and the whole line lands in both parts, where it
        // matches neither format name below.
        const std::string format = s.substr(0, bar), file = s.substr(bar + 1);
        if (file.rfind(folder + "/", 0) != 0) continue;
        if (format == "TrueType" || format == "CFF") theirs.insert(file);
    }
    pclose(p);
    // Two empty sets would compare equal, for example with no fonts and no fc-list, so this has to
    // be checked as well.
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, theirs);
}

// Files before subfolders, linked folders not entered, one path per file,
// unreadable subfolders skipped alone; the content decides what is a font.
TEST(FontFolders, ListingWalksTheTree) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart, and remove_all clears leftovers under the same
    // name.
    const fs::path root = fs::temp_directory_path() / ("zelkar_fonts_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sub" / "deeper");
    fs::create_directories(root / "locked");
    fs::copy_file("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", root / "sub" / "collection.dat");
    { std::ofstream(root / "fake.ttf") << "not a font"; }
    { std::ofstream(root / "sub" / "deeper" / "x.txt") << "x"; }
    { std::ofstream(root / "locked" / "hidden.ttf") << "x"; }
    // The link leads back into sub, so entering it would reach the same files under a second path.
    fs::create_directory_symlink(root / "sub", root / "link");
    fs::permissions(root / "locked", fs::perms::none);

    // Files in sub are reached through root and through sub's own entry, yet each may be listed
    // once only.
    const auto files = FontFolderSet::ListFontFilesIn({(root).string(), (root / "sub").string()});
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(fs::path(*f.path).lexically_relative(root).string());
    EXPECT_EQ(names.front(), "fake.ttf");
    EXPECT_EQ(std::count(names.begin(), names.end(), "sub/collection.dat"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "sub/deeper/x.txt"), 1);
    for (const auto& n : names) EXPECT_NE(n.rfind("link", 0), 0u) << n;
    // Root can read the folder whatever its permission bits say, so the check does not apply to
    // uid 0.
    if (::geteuid() != 0) {
        EXPECT_EQ(std::count(names.begin(), names.end(), "locked/hidden.ttf"), 0);
    }

    SfntFontReader reader;
    std::vector<FontFaceDescriptor> faces;
    for (const auto& f : files) reader.EnumerateFaces(faces, f, 0);
    ASSERT_EQ(faces.size(), 3u);  // the three members of the collection, whatever its name
    EXPECT_TRUE(faces[0].collectionMember);
    // The permissions must come back first, or an ordinary user's remove_all could not open the
    // folder to empty it.
    fs::permissions(root / "locked", fs::perms::owner_all);
    fs::remove_all(root);
}

// Answers from the current thread's collection and records the requested families in order.
// GetTypeface goes through FindTypeface, so its requests are recorded too and it can return null
// in the same cases.
class FixedProvider final : public FontProvider {
public:
    std::shared_ptr<FontFace> FindTypeface(const std::u16string& family, int32_t style) override {
        asked.push_back(family);
        return FontCollection::GetThreadInstance().FindFont(family, style);
    }
    std::shared_ptr<FontFace> GetTypeface(const std::u16string& family, int32_t style) override {
        return FindTypeface(family, style);
    }
    std::vector<std::u16string> asked;
};

TEST(FontFallback, CandidatesByBlock) {
    const std::u16string lr = FontFallback::LastResortFamily();
    auto lists = [](int32_t c, const FontFace* run = nullptr) { return FontFallback::GetCandidateFamilies(run, c); };
    EXPECT_EQ(lists(0x41).size(), 2u);
    EXPECT_EQ(lists(0x0416).size(), 3u);
    // A code point without a list of its own gets the last-resort family alone. The same goes for
    // -5 below, which is no code point at all but raises no error.
    EXPECT_EQ(lists(0x0370), std::vector<std::u16string>{lr});
    EXPECT_EQ(lists(0x0590), std::vector<std::u16string>{lr});
    EXPECT_EQ(lists(0x1F700), std::vector<std::u16string>{lr});
    EXPECT_EQ(lists(-5), std::vector<std::u16string>{lr});
    EXPECT_EQ(lists(0x265A).size(), 2u);
    EXPECT_EQ(lists(0x2600).size(), 3u);
    EXPECT_EQ(lists(0x1F600), lists(0x2600));
    // The chess king 0x265A lies in the block that starts at 0x2600 but has a shorter list, which
    // begins with the second family of the block's list.
    EXPECT_EQ(lists(0x265A)[0], lists(0x2600)[1]);
    FontFace preferring;
    preferring.familyName = u"wenquanyi zen hei";
    const auto han = lists(0x4E00), hanPreferring = lists(0x4E00, &preferring);
    EXPECT_EQ(han.size(), 4u);
    EXPECT_EQ(han[0], u"WenQuanYi Zen Hei");
    EXPECT_EQ(hanPreferring[0], han[0]);
    // The run's family, matched without regard to case, changes what follows the first entry,
    // while the last resort stays at the end.
    EXPECT_NE(hanPreferring[1], han[1]);
    EXPECT_EQ(hanPreferring.back(), lr);

    FixedProvider provider;
    FontFallback fallback(&provider);
    auto result = fallback.FindFaceForCodePoint(nullptr, 0x4E2D);
    ASSERT_NE(result.face, nullptr);
    EXPECT_EQ(result.face->familyName, u"WenQuanYi Zen Hei");
    EXPECT_NE(result.glyph, nullptr);
    // 0x10FFFD is a private-use code point that the installed fonts are expected to lack. When no
    // candidate has a glyph the face is null, not the last-resort face without one.
    EXPECT_EQ(fallback.FindFaceForCodePoint(nullptr, 0x10FFFD).face, nullptr);
}

}  // namespace
}  // namespace zelkar::fonts
