// The help box as a person meets it: `help @horalux` in the stand-in host opens a
// message box with the help text; pressing OK closes it and the host reports that
// the plug-in showed help. Needs a display (the checks run Wine under Xvfb).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/windows/process.h"

namespace {

constexpr wchar_t Caption[] = L"Horalux Plugin Help";

// The 31 lines of the help text: line 1 ends in CR LF, every other line in LF.
const wchar_t ExpectedText[] =
    L"@HORALUX[datetime,format] \r\n"
    L"\n"
    L"Writes a date and time using a format string.\n"
    L"\n"
    L"datetime\t\tin ISO format, YYYY-MM-DD hh:mm:ss  \n"
    L"format\t\tstring with format specifiers:\n"
    L"\n"
    L"%a\tday of the week name, abbreviated (local)\n"
    L"%A\tday of the week name (local)\n"
    L"%b\tmonth name, abbreviated (local)\n"
    L"%B\tmonth name (local)\n"
    L"%c\tdate and time (local)\n"
    L"%#c\tdate and time, long format (local)\n"
    L"%d\tday of the month (integer)\n"
    L"%D\tdate in MM/DD/YY format\n"
    L"%G\tISO 8601 week-numbering year\n"
    L"%H\thour (24H format)\n"
    L"%I\thour (12H format)\n"
    L"%m\tmonth (integer)\n"
    L"%p\tAM or PM string (local)\n"
    L"%M\tminute (integer)\n"
    L"%S\tsecond (integer)\n"
    L"%T\ttime in HH:MM:SS format\n"
    L"%u\tISO 8601 day of the week, 1: Monday \u2014 7: Sunday\n"
    L"%V\tISO 8601 week number\n"
    L"%w\tday of the week, 0: Sunday \u2014 6: Saturday\n"
    L"%y\tlast two digits of year\n"
    L"%Y\tyear\n"
    L"\n"
    L"Use * for the current date and time.  Case is significant in the\n"
    L"format string.  See the help for a full list of format specifiers.\n";

bool HaveDisplay() { return GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0; }

HWND FindBox(DWORD milliseconds) {
    for (DWORD waited = 0; waited < milliseconds; waited += 20) {
        if (HWND box = FindWindowW(nullptr, Caption)) return box;
        Sleep(20);
    }
    return nullptr;
}

// Saves what the window shows as a 24-bit BMP file.
bool SaveScreenshot(HWND window, const std::wstring& path) {
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const DWORD stride = DWORD((width * 3 + 3) & ~3);
    std::vector<char> pixels(size_t(stride) * size_t(height));
    GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + DWORD(pixels.size());
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(out, &file, sizeof file, &written, nullptr);
    WriteFile(out, &header, sizeof header, &written, nullptr);
    WriteFile(out, pixels.data(), DWORD(pixels.size()), &written, nullptr);
    CloseHandle(out);
    return true;
}

TEST(HelpBox, ShowsTheHelpTextUntilOkIsPressed) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    void* host = e2e::Start(e2e::BinDirectory() + L"\\tchost.exe", {L"help", L"@HORALUX"});
    ASSERT_NE(host, nullptr);
    HWND box = FindBox(10000);
    ASSERT_NE(box, nullptr) << "no window with the caption \"Horalux Plugin Help\"";

    wchar_t className[64] = {};
    GetClassNameW(box, className, 64);
    EXPECT_STREQ(className, L"#32770");
    std::vector<wchar_t> text(8192);
    GetDlgItemTextW(box, 0xFFFF, text.data(), int(text.size()));
    EXPECT_EQ(e2e::Utf8(text.data()), e2e::Utf8(ExpectedText));
    EXPECT_NE(GetDlgItem(box, IDOK), nullptr) << "the box has an OK button";
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr) << "and no other";
    Sleep(200);  // let the box paint before it is photographed
    const std::wstring artifacts = e2e::BinDirectory() + L"\\..\\artifacts";
    CreateDirectoryW(artifacts.c_str(), nullptr);
    EXPECT_TRUE(SaveScreenshot(box, artifacts + L"\\help-box.bmp"));

    // The box stays until OK is pressed.
    EXPECT_EQ(e2e::Wait(host, 300), 0xFFFFFFFFu);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Help returned 1: the host found help for the name and exits 0.
    EXPECT_EQ(e2e::Wait(host, 10000), 0u);
}

}  // namespace
