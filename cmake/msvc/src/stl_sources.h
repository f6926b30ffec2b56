// Included before each of the STL's own sources that this layer builds
// (filesystem.cpp, for std::filesystem): the Windows 8 to 11 declarations
// they use that Wine 8's headers lack, as the Windows SDK declares them.
// kernel32.dll under Wine has CreateFile2; GetTempPath2W is looked up at run
// time by the STL itself, which falls back to GetTempPathW.
//
// And one mend: Wine 8's CreateSymbolicLinkW reports success but makes
// nothing, so std::filesystem::create_symlink and create_directory_symlink
// said they had made a link that is not there. The STL's calls go through a
// check that the link exists, and fail as Windows fails where links cannot
// be made.
#pragma once
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" {

typedef struct _CREATEFILE2_EXTENDED_PARAMETERS {
    DWORD dwSize;
    DWORD dwFileAttributes;
    DWORD dwFileFlags;
    DWORD dwSecurityQosFlags;
    LPSECURITY_ATTRIBUTES lpSecurityAttributes;
    HANDLE hTemplateFile;
} CREATEFILE2_EXTENDED_PARAMETERS;
WINBASEAPI HANDLE WINAPI CreateFile2(LPCWSTR, DWORD, DWORD, DWORD, CREATEFILE2_EXTENDED_PARAMETERS*);
WINBASEAPI DWORD WINAPI GetTempPath2W(DWORD, LPWSTR);

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

#ifndef __WINE_WINTERNL_H
typedef struct _FILE_ID_128 {
    UCHAR Identifier[16];
} FILE_ID_128;
#endif
typedef struct _FILE_ID_INFO {
    ULONGLONG VolumeSerialNumber;
    FILE_ID_128 FileId;
} FILE_ID_INFO;

typedef struct _FILE_DISPOSITION_INFO_EX {
    DWORD Flags;
} FILE_DISPOSITION_INFO_EX;
#define FILE_DISPOSITION_FLAG_DELETE 0x00000001
#define FILE_DISPOSITION_FLAG_POSIX_SEMANTICS 0x00000002
#define FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE 0x00000010

_ACRTIMP int __cdecl ___lc_codepage_func(void);
}

static BOOLEAN WINAPI kestrune_CreateSymbolicLinkW(LPCWSTR link, LPCWSTR target, DWORD flags)
{
    if (!CreateSymbolicLinkW(link, target, flags))
        return FALSE;
    if (GetFileAttributesW(link) != INVALID_FILE_ATTRIBUTES)
        return TRUE;
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
}
#define CreateSymbolicLinkW kestrune_CreateSymbolicLinkW
