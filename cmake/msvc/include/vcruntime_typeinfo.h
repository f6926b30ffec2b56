// Stands in for vcruntime_typeinfo.h: type_info as the Visual C++ runtime
// lays it out (a vftable, then the cached undecorated name), with its name,
// comparison and hash answered by vcruntime140.dll. The RTTI records the
// compiler emits point at type_info's vftable, which the runtime's static
// part defines in each module; here that is cmake/msvc/src/type_info.cpp.
#pragma once
#include <vcruntime_exception.h>

#pragma pack(push, 8)
extern "C" {
struct __std_type_info_data {
    const char* _UndecoratedName;
    const char _DecoratedName[1];
#ifdef KESTRUNE_MSVC_TYPE_INFO_VFTABLE
    __std_type_info_data() : _UndecoratedName(), _DecoratedName() {}
#else
    __std_type_info_data() = delete;
#endif
    __std_type_info_data(const __std_type_info_data&) = delete;
    __std_type_info_data& operator=(const __std_type_info_data&) = delete;
};
// The list of names that type_info::name() has made, freed when the module
// goes (cmake/msvc/src/type_info.cpp).
struct __type_info_node;
extern __type_info_node __type_info_root_node;
_VCRTIMP int __cdecl __std_type_info_compare(const __std_type_info_data* _Lhs, const __std_type_info_data* _Rhs);
_VCRTIMP size_t __cdecl __std_type_info_hash(const __std_type_info_data* _Data);
_VCRTIMP const char* __cdecl __std_type_info_name(__std_type_info_data* _Data, __type_info_node* _RootNode);
_VCRTIMP void __cdecl __std_type_info_destroy_list(__type_info_node* _RootNode);
}

extern "C++" class type_info {
public:
    type_info(const type_info&) = delete;
    type_info& operator=(const type_info&) = delete;

    [[nodiscard]] size_t hash_code() const noexcept { return __std_type_info_hash(&_Data); }
    [[nodiscard]] bool operator==(const type_info& _Other) const noexcept
    {
        return __std_type_info_compare(&_Data, &_Other._Data) == 0;
    }
    [[nodiscard]] bool before(const type_info& _Other) const noexcept
    {
        return __std_type_info_compare(&_Data, &_Other._Data) < 0;
    }
    [[nodiscard]] const char* name() const noexcept
    {
        return __std_type_info_name(&_Data, &__type_info_root_node);
    }
    [[nodiscard]] const char* raw_name() const noexcept { return _Data._DecoratedName; }

    virtual ~type_info() noexcept;

private:
#ifdef KESTRUNE_MSVC_TYPE_INFO_VFTABLE
    friend struct type_info_vftable;  // the one file that makes the vftable constructs one
    type_info() noexcept : _Data() {}
#endif
    mutable __std_type_info_data _Data;
};

namespace std {
using ::type_info;

class bad_cast : public exception {
public:
    bad_cast() noexcept : exception("bad cast", 1) {}
    static bad_cast __construct_from_string_literal(const char* const _Message) noexcept { return bad_cast(_Message, 1); }

private:
    bad_cast(const char* const _Message, int) noexcept : exception(_Message, 1) {}
};

class bad_typeid : public exception {
public:
    bad_typeid() noexcept : exception("bad typeid", 1) {}
    static bad_typeid __construct_from_string_literal(const char* const _Message) noexcept { return bad_typeid(_Message, 1); }

private:
    friend class __non_rtti_object;
    bad_typeid(const char* const _Message, int) noexcept : exception(_Message, 1) {}
};

class __non_rtti_object : public bad_typeid {
public:
    static __non_rtti_object __construct_from_string_literal(const char* const _Message) noexcept
    {
        return __non_rtti_object(_Message, 1);
    }

private:
    __non_rtti_object(const char* const _Message, int) noexcept : bad_typeid(_Message, 1) {}
};
}  // namespace std
#pragma pack(pop)
