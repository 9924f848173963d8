// The version resource of Horalux.dll, read back the way Windows reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "tests/windows/process.h"

namespace {

// Each test reads the whole version resource of the built DLL afresh, so every query works on a
// block that GetFileVersionInfoW has filled.
class VersionResource : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring path = e2e::BinDirectory() + L"\\plugins\\Horalux.dll";
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
        // A size of 0 means that the file has no version resource or cannot be read, and the test
        // stops before the buffer is sized.
        ASSERT_GT(size, 0u);
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data_.data()));
    }

    std::string Text(const std::wstring& item) {
        void* value = nullptr;
        UINT length = 0;
        const std::wstring query = L"\\StringFileInfo\\040904B0\\" + item;
        // "(missing)" turns an absent item into a readable mismatch in EXPECT_EQ instead of a null
        // read.
        if (!VerQueryValueW(data_.data(), query.c_str(), &value, &length)) return "(missing)";
        return e2e::Utf8(static_cast<const wchar_t*>(value));
    }

    std::vector<char> data_;
};

TEST_F(VersionResource, FixedPartNamesADllOfVersion0_90_21_1) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data_.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two 16-bit parts, the higher one first: 0.90 gives 90, and 21.1 gives
    // 21*65536+1 = 1376257.
    EXPECT_EQ(fixed->dwFileVersionMS, (0u << 16) | 90u);
    EXPECT_EQ(fixed->dwFileVersionLS, (21u << 16) | 1u);
    EXPECT_EQ(fixed->dwProductVersionMS, (0u << 16) | 90u);
    EXPECT_EQ(fixed->dwProductVersionLS, (21u << 16) | 1u);
    // The flags are compared whole, not through dwFileFlagsMask, so every flag must be clear.
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, DWORD(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));
}

TEST_F(VersionResource, StringsAreTheProductsOwn) {
    const std::pair<const wchar_t*, const char*> items[] = {
        {L"FileDescription", "Horalux plugin for Take Command"},
        {L"FileVersion", "0.90.21.1"},
        {L"CompanyName", "The Horalux developers"},
        {L"InternalName", "Horalux"},
        {L"LegalCopyright", "Copyright (C) 2026 The Horalux developers. MIT License."},
        {L"OriginalFilename", "Horalux.dll"},
        {L"ProductName", "Horalux plugin"},
        {L"ProductVersion", "0.90.21.1  (x64)"},
        {L"Built On", HORALUX_EXPECTED_BUILT_ON},
    };
    for (const auto& item : items) {
        // The trace names the item in any failure.
        SCOPED_TRACE(e2e::Utf8(item.first));
        EXPECT_EQ(Text(item.first), item.second);
    }
    // The value of Build changes from build to build, so only its shape, a date and a time to the
    // second, is checked.
    EXPECT_TRUE(std::regex_match(Text(L"Build"), std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << Text(L"Build");
}

TEST_F(VersionResource, TranslationIsEnglishUnitedStatesUnicode) {
    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    // Four bytes hold exactly one pair of WORDs, language then code page, so exactly one
    // translation is listed.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);
}

}  // namespace
