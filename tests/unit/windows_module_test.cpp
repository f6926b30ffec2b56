// Kestrune.dll as Windows sees it: its version resource, and the host's way
// of finding the entry points (GetProcAddress by plain name).
#if defined(_WIN32)

#include "host/plugin.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The tests run from the build folder, where the module lies beside them.
std::filesystem::path besideTests(const wchar_t* name)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path() / name;
}

struct VersionInfo {
    std::vector<char> data;

    explicit VersionInfo(const std::filesystem::path& file)
    {
        DWORD unused = 0;
        const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &unused);
        if (size == 0)
            return;
        data.resize(size);
        if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data()))
            data.clear();
    }

    const VS_FIXEDFILEINFO* fixed()
    {
        void* value = nullptr;
        UINT length = 0;
        if (data.empty() || !VerQueryValueW(data.data(), L"\\", &value, &length) ||
            length < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    // A string of the first language the resource lists; "(none)" when absent.
    std::wstring text(const wchar_t* key)
    {
        void* value = nullptr;
        UINT length = 0;
        if (data.empty() ||
            !VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
            length < 4)
            return L"(none)";
        const WORD* translation = static_cast<const WORD*>(value);
        wchar_t query[128];
        swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], key);
        if (!VerQueryValueW(data.data(), query, &value, &length) || length == 0)
            return L"(none)";
        return static_cast<const wchar_t*>(value);
    }
};

TEST(WindowsModule, VersionResource)
{
    VersionInfo info(besideTests(L"Kestrune.dll"));
    ASSERT_FALSE(info.data.empty()) << "Kestrune.dll has no version resource";

    const VS_FIXEDFILEINFO* fixed = info.fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // 1.0.0.187: major and minor in the high word pair, patch and build in the low.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(187, 0));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(187, 0));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    struct Row {
        const wchar_t* key;
        const wchar_t* want;
    };
    const Row rows[] = {
        {L"InternalName", L"Kestrune.dll"},      // both file-name entries name the module
        {L"OriginalFilename", L"Kestrune.dll"},
        {L"FileVersion", L"1.0.0.187"},          // the same version as the exported record
        {L"ProductVersion", L"1.0.0.187"},
        // the Dear ImGui the build was asked for: the host's, in the host's build
        {L"Comments", L"Built for Dear ImGui " KESTRUNE_IMGUI_EXPECTED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(row.key)));
        EXPECT_EQ(info.text(row.key), row.want);
    }
}

TEST(WindowsModule, HostFindsEntryPointsByPlainName)
{
    const HMODULE module = LoadLibraryW(besideTests(L"Kestrune.dll").c_str());
    ASSERT_NE(module, nullptr) << "LoadLibrary failed: " << GetLastError();

    const auto* record = reinterpret_cast<const BakkesMod::Plugin::PluginDescriptor*>(
        GetProcAddress(module, "exports"));
    const FARPROC create = GetProcAddress(module, "getPlugin");
    const FARPROC release = GetProcAddress(module, "deleteMe");
    ASSERT_NE(record, nullptr);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(release, nullptr);
    // The record points at the very functions exported under those names.
    EXPECT_EQ(reinterpret_cast<void*>(record->createEntry), reinterpret_cast<void*>(create));
    EXPECT_EQ(reinterpret_cast<void*>(record->releaseEntry), reinterpret_cast<void*>(release));
    EXPECT_EQ(record->interfaceRevision, 95u);
    EXPECT_STREQ(record->versionText, "1.0.0.187");

    // The module's object comes and goes through its own entry points.
    auto* slot = record->createEntry();
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(*slot);
    record->releaseEntry();
    EXPECT_FALSE(*slot);
    FreeLibrary(module);
}

}  // namespace

#endif  // _WIN32
