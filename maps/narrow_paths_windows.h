// Narrow paths on Windows: the code page the file APIs use for them, the
// conversion the scan writes a row's path with, and the UTF-8 the page
// draws names in. Included only by the Windows halves.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The active ANSI code page, unless the process switched the file APIs to OEM.
inline UINT fileCodePage() { return AreFileApisANSI() ? GetACP() : GetOEMCP(); }

// The narrow form in that code page; false when a character has no exact
// form there, since a lookalike would name another file.
inline bool toNarrow(std::wstring_view wide, std::string& narrow)
{
    narrow.clear();
    if (wide.empty())
        return true;
    const UINT codePage = fileCodePage();
    const bool utf8 = codePage == CP_UTF8;
    // UTF-8 refuses the best-fit flag and the used-default report; it fails
    // outright on unpaired surrogates instead.
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int wideLength = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, nullptr, 0,
                                           nullptr, usedDefaultOut);
    if (length <= 0 || usedDefault)
        return false;
    narrow.resize(static_cast<std::size_t>(length));
    const int written = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, narrow.data(),
                                            length, nullptr, usedDefaultOut);
    return written == length && !usedDefault;
}

// A name as the page draws it. Every name has one: an unpaired surrogate,
// which no UTF-8 holds, shows as U+FFFD.
inline void toUtf8(std::wstring_view wide, std::string& text)
{
    text.clear();
    if (wide.empty())
        return;
    const int wideLength = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return;
    text.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, text.data(), length, nullptr, nullptr);
}
