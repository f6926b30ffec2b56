// Stands in for the Universal CRT's crtdbg.h over Wine's, for what a release
// build of code written for Visual C++ (GoogleTest) calls: with the debug
// heap and its reports absent, _CrtSetReportFile does nothing, as in the
// real header without _DEBUG.
#pragma once
#include_next <crtdbg.h>

typedef void* _HFILE;
#ifndef _CrtSetReportFile
#define _CrtSetReportFile(t, f) ((_HFILE)0)
#endif
#ifndef _CRTDBG_MODE_FILE
#define _CRTDBG_MODE_FILE 0x1
#define _CRTDBG_MODE_DEBUG 0x2
#define _CRTDBG_MODE_WNDW 0x4
#endif
#ifndef _CRTDBG_FILE_STDERR
#define _CRTDBG_FILE_STDOUT ((_HFILE)(__int64)-4)
#define _CRTDBG_FILE_STDERR ((_HFILE)(__int64)-5)
#endif
