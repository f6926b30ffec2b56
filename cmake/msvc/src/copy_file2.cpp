// Stands in for kernel32's CopyFile2 (Windows 8), which the STL's
// std::filesystem::copy_file calls and Wine 8's kernel32.dll does not export:
// a module importing it would not load. The STL sets only the flag "fail if
// the target exists", which CopyFileExW takes as it is; the result is the
// HRESULT CopyFile2 gives. The STL's call goes through the import slot
// __imp_CopyFile2, defined here.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

HRESULT WINAPI copyFile2(PCWSTR source, PCWSTR target, COPYFILE2_EXTENDED_PARAMETERS* parameters)
{
    const DWORD flags = parameters ? (parameters->dwCopyFlags & COPY_FILE_FAIL_IF_EXISTS) : 0;
    if (CopyFileExW(source, target, nullptr, nullptr, nullptr, flags))
        return S_OK;
    return HRESULT_FROM_WIN32(GetLastError());
}

}  // namespace

extern "C" HRESULT(WINAPI* __imp_CopyFile2)(PCWSTR, PCWSTR, COPYFILE2_EXTENDED_PARAMETERS*) = &copyFile2;
