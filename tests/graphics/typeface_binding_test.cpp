/*
 * Checks how a Font becomes a typeface of the raster layer. TypefaceRequest splits the face's full
 * name into family, weight, width and slant; TypefaceBinding looks up a typeface for the font,
 * caches it, and goes to the face's own file when the name is unknown. The tests rename faces to
 * steer that choice, so they load private copies with OwnFace and use Installed where the name
 * stays as it is.
 */
#include <gtest/gtest.h>

#include "fonts/font_collection.hpp"
#include "fonts/sfnt_font_reader.hpp"
#include "graphics/typeface_binding.hpp"
#include "util/stream.hpp"
#include "util/text.hpp"

namespace zelkar::graphics {
namespace {

// The face comes from the thread's collection, so renaming it would show up in other tests that
// ask for it.
std::shared_ptr<fonts::FontFace> Installed(const std::u16string& family, int32_t style) {
    return fonts::FontCollection::GetThreadInstance().GetFont(family, style);
}

// A face of its own (not the registry's), so that its names may be changed.
std::shared_ptr<fonts::FontFace> OwnFace(const std::string& path, int32_t member = 0) {
    fonts::SfntFontReader reader;
    std::vector<fonts::FontFaceDescriptor> found;
    fonts::FontFileEntry entry;
    entry.path = path;
    reader.EnumerateFaces(found, entry, 0);
    // Too few faces give null instead of an index past the end; the callers check for it before
    // use.
    if (found.size() <= static_cast<size_t>(member)) return nullptr;
    return reader.LoadFace(found[static_cast<size_t>(member)], found[static_cast<size_t>(member)].fullName.value_or(u""));
}

TEST(TypefaceRequest, StyleWordsOfTheFullNameSetTheStyle) {
    auto face = Installed(u"Liberation Sans", 3);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->fullName, u"Liberation Sans Bold Italic");
    Font font(face, 3, 12);
    TypefaceRequest request(font);
    // "Bold" and "Italic" leave the family name and become weight 700 and slant 1. No word speaks
    // of width, so it keeps the default 5.
    EXPECT_EQ(request.family, u"Liberation Sans");
    EXPECT_EQ(request.weight, 700);
    EXPECT_EQ(request.slant, 1);
    EXPECT_EQ(request.width, 5);

    TypefaceBinding binding;
    auto typeface = binding.GetTypeface(font);
    ASSERT_NE(typeface, nullptr);
    EXPECT_EQ(typeface->FamilyName(), "Liberation Sans");
    EXPECT_EQ(typeface->Style().weight, 700);
    EXPECT_EQ(typeface->Style().slant, 1);
    // Asked again: the cached typeface.
    EXPECT_EQ(binding.GetTypeface(font), typeface);
    EXPECT_EQ(binding.CachedCount(), 1u);
}

TEST(TypefaceRequest, WordsAndSpacesOfOtherNames) {
    auto face = OwnFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_NE(face, nullptr);
    struct Case {
        const char16_t* fullName;
        const char16_t* family;
        int32_t weight, width, slant;
    };
    // Style words match whole and in any letter case, several may follow each other, and the rest
    // is joined by single spaces. "Bolder" and "Book" therefore stay in the family, while "Demi
    // Black" ends up as 900. Arial is special: "Medium" is removed but the weight remains 400.
    const Case cases[] = {
        {u"DejaVu  Sans Bold", u"DejaVu Sans", 700, 5, 0},
        {u"Face Cond Narrow", u"Face", 400, 3, 0},
        {u"Face Demi Black", u"Face", 900, 5, 0},
        {u"Face Light", u"Face", 300, 5, 0},
        {u"Face HEAVY italic", u"Face", 900, 5, 1},
        {u"Face Book Medium", u"Face Book", 500, 5, 0},
        {u"Arial Medium", u"Arial", 400, 5, 0},
        {u"Face Bolder  ", u"Face Bolder", 400, 5, 0},
    };
    for (const Case& c : cases) {
        // The request reads the name when it is constructed, so one face can serve all cases if it
        // is renamed first.
        face->fullName = c.fullName;
        TypefaceRequest request(Font(face, 0, 10));
        EXPECT_EQ(request.family, c.family) << Utf16ToUtf8(c.fullName);
        EXPECT_EQ(request.weight, c.weight) << Utf16ToUtf8(c.fullName);
        EXPECT_EQ(request.width, c.width) << Utf16ToUtf8(c.fullName);
        EXPECT_EQ(request.slant, c.slant) << Utf16ToUtf8(c.fullName);
    }
}

TEST(TypefaceBinding, SyntheticBoldAsksTheRegularWeightAndEmboldens) {
    auto face = Installed(u"DejaVu Sans", 0);
    ASSERT_NE(face, nullptr);
    Font bold(face, 1, 14);
    ASSERT_TRUE(bold.NeedsSyntheticBold());
    // The request describes the regular face, and Embolden adds the thickness afterwards. Asking
    // for 700 could bring a real bold, which would then be thickened a second time.
    EXPECT_EQ(TypefaceRequest(bold).weight, 400);
    TypefaceBinding binding;
    raster::Font font = binding.CreateSkiaFont(bold);
    EXPECT_TRUE(font.Embolden());
    EXPECT_EQ(font.Size(), 14);
    ASSERT_NE(font.GetTypeface(), nullptr);
    EXPECT_EQ(font.GetTypeface()->Style().weight, 400);
}

TEST(TypefaceBinding, UnknownFamiliesLoadTheFaceFromItsFile) {
    // A single-file face under a name the raster layer does not know.
    auto single = OwnFace("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    ASSERT_NE(single, nullptr);
    single->fullName = u"Zelkar Unknown Serif";
    TypefaceBinding binding;
    auto fromFile = binding.GetTypeface(Font(single, 0, 10));
    ASSERT_NE(fromFile, nullptr);
    // The real family name, despite the invented full name, shows that the typeface was read from
    // the file and is no substitute.
    EXPECT_EQ(fromFile->FamilyName(), "DejaVu Serif");

    // A collection member comes from its own place in the collection.
    auto member = OwnFace("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 1);
    if (member == nullptr) GTEST_SKIP() << "no font collection installed";
    ASSERT_TRUE(member->collectionMember);
    // Kept as the expected answer: only the full name is changed, and the typeface must still
    // report the member's own family.
    const std::u16string family = member->familyName;
    member->fullName = u"Zelkar Unknown Member";
    auto fromMember = binding.GetTypeface(Font(member, 0, 10));
    ASSERT_NE(fromMember, nullptr);
    EXPECT_EQ(fromMember->FamilyName(), Utf16ToUtf8(family));

    // A face without file under an unknown name gives none.
    auto bytes = ReadAllBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Loaded from memory, the face has no path to fall back on, so an unknown name must end in
    // null and not in some default typeface.
    auto loose = fonts::SfntFontReader().LoadFaceFromStream(std::make_shared<MemoryStream>(bytes, false, false), u"");
    ASSERT_NE(loose, nullptr);
    loose->fullName = u"Zelkar Nowhere";
    EXPECT_EQ(binding.GetTypeface(Font(loose, 0, 10)), nullptr);
    binding.Dispose();
    EXPECT_EQ(binding.CachedCount(), 0u);
}

}  // namespace
}  // namespace zelkar::graphics
