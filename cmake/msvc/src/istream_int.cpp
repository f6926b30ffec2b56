// Stands in for msvcp140.dll's basic_istream<char>::operator>>(int&) under
// Wine. C++ asks that a failed extraction store 0 and an out-of-range one the
// nearest limit, and Microsoft's DLL, built from the STL's own headers
// (num_get::do_get and the int overload in <istream>), does so; Wine's
// reimplementation leaves the variable as it was in both cases. A module
// calls it through its import slot, __imp_??5..., which this file defines,
// so the slot leads here instead of into the DLL (as copy_file2.cpp does).
// Decimal, as the stream reads by default; for hexadecimal, octal or a base
// taken from the text, the DLL's own function reads.
#include <climits>
#include <istream>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

#define KESTRUNE_EXTRACT_INT "??5?$basic_istream@DU?$char_traits@D@std@@@std@@QEAAAEAV01@AEAH@Z"

using Extract = std::istream& (*)(std::istream*, int&);

std::istream& extractInt(std::istream* in, int& value)
{
    if ((in->flags() & std::ios_base::basefield) != std::ios_base::dec) {
        const auto dll = reinterpret_cast<Extract>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"msvcp140.dll"), KESTRUNE_EXTRACT_INT)));
        return dll(in, value);
    }
    std::ios_base::iostate state = std::ios_base::goodbit;
    const std::istream::sentry ready(*in);
    if (ready) {
        std::streambuf* const buffer = in->rdbuf();
        bool negative = false;
        bool digits = false;
        unsigned long long magnitude = 0;  // held at most one past INT_MAX + 1
        int c = buffer->sgetc();
        if (c == '+' || c == '-') {
            negative = c == '-';
            c = buffer->snextc();
        }
        for (; c != EOF && c >= '0' && c <= '9'; c = buffer->snextc()) {
            digits = true;
            if (magnitude <= 2147483648ull)
                magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        }
        if (c == EOF)
            state |= std::ios_base::eofbit;
        const unsigned long long limit = negative ? 2147483648ull : 2147483647ull;
        if (!digits) {
            value = 0;
            state |= std::ios_base::failbit;
        } else if (magnitude > limit) {
            value = negative ? INT_MIN : INT_MAX;
            state |= std::ios_base::failbit;
        } else {
            value = negative ? static_cast<int>(-static_cast<long long>(magnitude)) : static_cast<int>(magnitude);
        }
    }
    in->setstate(state);
    return *in;
}

}  // namespace

extern "C" Extract kestrune_extract_int_slot __asm__("__imp_" KESTRUNE_EXTRACT_INT);
extern "C" Extract kestrune_extract_int_slot = &extractInt;
