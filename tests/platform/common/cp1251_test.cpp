#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <string>

#include "platform/common/cp1251.h"
#include "platform/common/native_path.h"

namespace {

TEST(Cp1251, EveryByteRoundTripsThroughUtf8) {
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string back = cp1251::from_utf8(cp1251::to_utf8(one));
        if (b == 0x98)  // the one unassigned byte has no character to come back from
            EXPECT_EQ(back, "?");
        else
            EXPECT_EQ(back, one) << "byte " << b;
        EXPECT_EQ(cp1251::to_utf32(one), std::u32string(1, cp1251::to_unicode(b)));
    }
}

TEST(Cp1251, KnownCharacters) {
    EXPECT_EQ(cp1251::to_utf8("Ёж, №5 — €"), reinterpret_cast<const char*>(u8"Ёж, №5 — €"));
    EXPECT_EQ(cp1251::to_unicode(0xC0), U'А');
    EXPECT_EQ(cp1251::to_unicode(0xFF), U'я');
    EXPECT_EQ(cp1251::from_unicode(U'ё'), '\xB8');
    EXPECT_EQ(cp1251::from_unicode(char32_t{0x65E5}), '?');  // a kanji
}

TEST(Cp1251, MalformedUtf8BecomesQuestionMarks) {
    struct Row {
        std::string utf8;
        std::string expected;
    } rows[] = {
        {"a\x80z", "a?z"},             // stray continuation byte
        {"a\xC3", "a?"},               // truncated at the end
        {"\xD0\x90\xD0", "\xC0?"},     // "А" then a truncated sequence
        {"\xC0\xAF", "??"},            // overlong '/'
        {"\xE0\x80\xAF", "???"},       // overlong, three bytes
        {"\xED\xA0\x80", "???"},       // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
        {"\xFF\xFE", "??"},            // bytes that never occur in UTF-8
        {"\xE2\x82", "??"},            // truncated three-byte sequence
        {"\xF0\x9F\x98\x80!", "?!"},   // a valid emoji the code page lacks
    };
    for (const Row& r : rows) EXPECT_EQ(cp1251::from_utf8(r.utf8), r.expected);
}

TEST(Cp1251, CaseFollowsUnicodeForEveryByte) {
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        char32_t cp = cp1251::to_unicode(byte);
        auto lower = static_cast<char32_t>(std::towlower(static_cast<wint_t>(cp)));
        auto upper = static_cast<char32_t>(std::towupper(static_cast<wint_t>(cp)));
        // A case partner outside the code page leaves the byte unchanged.
        char32_t want_lower = cp1251::from_unicode(lower) == '?' && lower != U'?' ? cp : lower;
        char32_t want_upper = cp1251::from_unicode(upper) == '?' && upper != U'?' ? cp : upper;
        EXPECT_EQ(cp1251::to_unicode(cp1251::to_lower(byte)), want_lower) << "byte " << b;
        EXPECT_EQ(cp1251::to_unicode(cp1251::to_upper(byte)), want_upper) << "byte " << b;
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST(NativePath, ConvertsSeparatorsAndText) {
    EXPECT_EQ(rt::native_path("dir\\sub/Радио.ini"),
              reinterpret_cast<const char*>(u8"dir/sub/Радио.ini"));
    std::string kanji = "\xE6\x97\xA5\xE6\x9C\xAC";  // two characters in UTF-8
    EXPECT_EQ(rt::cp1251_name(reinterpret_cast<const char*>(u8"Ёлка-") + kanji), "Ёлка-??");
}

}  // namespace
