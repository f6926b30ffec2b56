// Stands in for the parts of type_info that Microsoft's runtime links into
// each module (msvcrt.lib): its destructor, its vftable (the compiler's RTTI
// records point at ??_7type_info@@6B@, and a vftable is emitted only where an
// object is constructed, which no other file does) and the head of the list
// of names that type_info::name() makes.
#define KESTRUNE_MSVC_TYPE_INFO_VFTABLE
#include <vcruntime_typeinfo.h>

extern "C" {
// An SLIST_HEADER: 16 bytes, 16-aligned, empty.
struct alignas(16) __type_info_node {
    unsigned long long header[2];
};
__type_info_node __type_info_root_node = {};
}

type_info::~type_info() noexcept {}

struct type_info_vftable {
    static type_info* make() { return new type_info(); }
};

// Referenced, so that the constructor and with it the vftable are emitted.
extern "C" type_info* (*const kestrune_type_info_vftable)() = &type_info_vftable::make;
