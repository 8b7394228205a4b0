#pragma once
// Cultures: ICU's locale data behind the culture objects of the C interface,
// the calling thread's current cultures and the process-wide stores.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "util/date_time.hpp"
#include "util/object.hpp"

namespace zelkar {

// Kept beside the thread's current culture name (util/current_culture.cpp):
// the process-wide default for threads that set none, and a fresh reading of
// the machine's default culture.
void SetDefaultThreadCultureName(std::optional<std::u16string> name);
void RefreshDefaultCultureName();

}  // namespace zelkar

namespace zelkar::interop {

// Culture-kind flags.
enum CultureTypes : int32_t {
    kNeutralCultures = 1,
    kSpecificCultures = 2,
    kInstalledWin32Cultures = 4,
    kUserCustomCulture = 8,
    kReplacementCultures = 16,
    kWindowsOnlyCultures = 32,
    kFrameworkCultures = 64,
};

inline constexpr int32_t kInvariantLcid = 0x007F;
inline constexpr int32_t kCustomLcid = 0x1000;  // no identifier of its own
inline constexpr int32_t kCustomDefaultLcid = 0x0C00;

class NumberFormatInfo final : public Object {
public:
    std::u16string decimalSeparator = u".", groupSeparator = u",";
    std::u16string currencySymbol = u"\u00A4", currencyDecimalSeparator = u".", currencyGroupSeparator = u",";
    std::u16string percentSymbol = u"%", perMilleSymbol = u"\u2030";
    std::u16string positiveSign = u"+", negativeSign = u"-";
    std::u16string nanSymbol = u"NaN", positiveInfinitySymbol = u"Infinity", negativeInfinitySymbol = u"-Infinity";
    std::vector<int32_t> numberGroupSizes{3};
    int32_t numberDecimalDigits = 2, currencyDecimalDigits = 2;
    bool isReadOnly = false;

    static std::shared_ptr<NumberFormatInfo> ForLocale(const std::string& icuLocale);  // "" invariant
    std::shared_ptr<NumberFormatInfo> Clone(bool readOnly) const;
};

class DateTimeFormatInfo final : public Object {
public:
    explicit DateTimeFormatInfo(std::shared_ptr<const datetime::DateTimeFormatData> data) : data(std::move(data)) {}
    std::shared_ptr<const datetime::DateTimeFormatData> data;
    bool isReadOnly = false;
    std::shared_ptr<DateTimeFormatInfo> Clone(bool readOnly) const;
};

// String comparison by the collation rules of one culture.
class CompareInfo final : public Object {
public:
    enum Options : int32_t {
        kNone = 0,
        kIgnoreCase = 1,
        kIgnoreNonSpace = 2,
        kIgnoreSymbols = 4,
        kIgnoreKanaType = 8,
        kIgnoreWidth = 16,
        kOrdinalIgnoreCase = 0x10000000,
        kStringSort = 0x20000000,
        kOrdinal = 0x40000000,
    };
    CompareInfo(std::u16string name, std::string icuLocale);
    ~CompareInfo() override;
    const std::u16string& Name() const { return name_; }
    int32_t Compare(std::u16string_view a, std::u16string_view b, int32_t options = kNone) const;

private:
    std::u16string name_;
    std::string icuLocale_;
};

// Casing and writing-system facts of one culture.
class TextInfo final : public Object {
public:
    std::u16string cultureName;
    std::string icuLocale;
    std::u16string listSeparator = u",";
    bool isRightToLeft = false;
    bool isReadOnly = false;
    int32_t ansiCodePage = 1252, oemCodePage = 437, macCodePage = 10000, ebcdicCodePage = 37;

    std::u16string ToUpper(std::u16string_view text) const;
    std::u16string ToLower(std::u16string_view text) const;
    std::u16string ToTitleCase(std::u16string_view text) const;
};

class CultureInfo final : public Object {
public:
    // ---- Finding cultures (failures as the culture exports give them)
    static std::shared_ptr<CultureInfo> GetCultureInfo(int32_t lcid);
    static std::shared_ptr<CultureInfo> GetCultureInfo(std::u16string_view name);
    static std::shared_ptr<CultureInfo> GetCultureInfo(std::u16string_view name, std::u16string_view altName);
    static std::shared_ptr<CultureInfo> GetCultureInfoByIetfLanguageTag(std::u16string_view name);
    static std::shared_ptr<CultureInfo> CreateSpecificCulture(std::u16string_view name);
    static std::vector<std::shared_ptr<CultureInfo>> GetCultures(int32_t types);
    static std::shared_ptr<CultureInfo> Invariant();
    static std::shared_ptr<CultureInfo> InstalledUICulture();

    // ---- Current and default cultures
    static std::shared_ptr<CultureInfo> Current();
    static void SetCurrent(std::shared_ptr<CultureInfo> culture);
    static std::shared_ptr<CultureInfo> CurrentUI();
    static void SetCurrentUI(std::shared_ptr<CultureInfo> culture);
    static std::shared_ptr<CultureInfo> DefaultThreadCurrent();
    static void SetDefaultThreadCurrent(std::shared_ptr<CultureInfo> culture);
    static std::shared_ptr<CultureInfo> DefaultThreadCurrentUI();
    static void SetDefaultThreadCurrentUI(std::shared_ptr<CultureInfo> culture);
    // Drops the stored cultures, the machine defaults and the local zone.
    static void ClearCachedData();

    // ---- Reading
    const std::u16string& Name() const { return name_; }
    std::u16string DisplayName() const;
    std::u16string NativeName() const;
    std::u16string EnglishName() const;
    std::u16string TwoLetterISOLanguageName() const;
    std::u16string ThreeLetterISOLanguageName() const;
    std::u16string ThreeLetterWindowsLanguageName() const;
    std::u16string IetfLanguageTag() const;
    int32_t LCID() const { return lcid_; }
    int32_t KeyboardLayoutId() const { return lcid_; }
    std::shared_ptr<CultureInfo> Parent() const;
    bool IsNeutralCulture() const { return neutral_; }
    int32_t CultureTypes() const;
    bool UseUserOverride() const { return useUserOverride_; }
    bool IsReadOnly() const { return readOnly_; }
    bool Equals(const std::shared_ptr<Object>& other) const;
    int32_t GetHashCode() const;
    std::shared_ptr<CultureInfo> GetConsoleFallbackUICulture();
    const std::string& IcuLocale() const { return icuLocale_; }

    // ---- Companion objects and copies
    std::shared_ptr<NumberFormatInfo> NumberFormat();
    void SetNumberFormat(std::shared_ptr<NumberFormatInfo> format);
    std::shared_ptr<DateTimeFormatInfo> DateTimeFormat();
    void SetDateTimeFormat(std::shared_ptr<DateTimeFormatInfo> format);
    std::shared_ptr<CompareInfo> GetCompareInfo();
    std::shared_ptr<TextInfo> GetTextInfo();
    // The number format for a number-format object, the date-time format for
    // a date-time-format object, else none.
    std::shared_ptr<Object> GetFormat(const std::shared_ptr<Object>& type);
    std::shared_ptr<CultureInfo> Clone();
    static std::shared_ptr<CultureInfo> ReadOnly(const std::shared_ptr<CultureInfo>& culture);

    // Resolved culture data; public for make_shared.
    struct Data {
        std::u16string name;    // "en-US"; "" for the invariant culture
        std::string icuLocale;  // "en_US"
        bool neutral = false;
        int32_t lcid = kInvariantLcid;
    };
    CultureInfo(Data data, std::u16string sortName, std::string sortLocale, bool readOnly, bool useUserOverride);

private:
    std::shared_ptr<CultureInfo> Copy(bool readOnly);

    std::u16string name_;
    std::string icuLocale_;
    std::u16string sortName_;
    std::string sortLocale_;
    bool neutral_;
    int32_t lcid_;
    bool readOnly_;
    bool useUserOverride_;

    std::mutex mutex_;
    std::shared_ptr<NumberFormatInfo> numberFormat_;
    std::shared_ptr<DateTimeFormatInfo> dateTimeFormat_;
    std::shared_ptr<CompareInfo> compareInfo_;
    std::shared_ptr<TextInfo> textInfo_;
    std::shared_ptr<CultureInfo> consoleFallback_;
};

// The date-time texts of the calling thread's current culture.
std::shared_ptr<const datetime::DateTimeFormatData> CurrentDateTimeFormatData();

}  // namespace zelkar::interop
