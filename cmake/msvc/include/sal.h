// Stands in for sal.h, the source-code annotation language of Microsoft's
// headers. The STL and the C runtime write annotations such as _In_ and
// _Out_writes_(n) on their declarations; they mean nothing to the compiler
// here, so every one used is defined to nothing.
#pragma once
// Turns annotations on parameters, return values, fields and locks into empty macros, so a
// declaration that carries them reaches the compiler as plain C++. Names used bare are object-like
// macros; names that take arguments are function-like, and the preprocessor drops the arguments
// with the name. Form and parameter count must match the use: a name left undefined would stay in
// the declaration as an unknown identifier, and a bare macro followed by parentheses would leave
// those parentheses behind.
#define _SAL_VERSION 20

#define _In_
#define _In_opt_
#define _In_z_
#define _In_opt_z_
// For example, _In_reads_(count) const int* p becomes const int* p. The argument is discarded as
// tokens, so it may name a parameter that is declared later in the list.
#define _In_reads_(n)
#define _In_reads_opt_(n)
#define _In_reads_bytes_(n)
#define _In_reads_bytes_opt_(n)
#define _In_reads_z_(n)
#define _In_range_(a, b)
#define _Inout_
#define _Inout_opt_
#define _Inout_z_
#define _Inout_updates_(n)
#define _Inout_updates_z_(n)
#define _Inout_updates_bytes_(n)
#define _Out_
#define _Out_opt_
#define _Out_writes_(n)
#define _Out_writes_opt_(n)
#define _Out_writes_z_(n)
#define _Out_writes_bytes_(n)
// Takes two arguments, split at the top-level comma; a comma inside nested parentheses does not
// split them.
#define _Out_writes_to_(n, m)
#define _Out_writes_to_opt_(n, m)
#define _Out_writes_bytes_to_(n, m)
#define _Out_writes_all_(n)
#define _Outptr_
#define _Outptr_result_maybenull_
#define _Ret_
#define _Ret_z_
#define _Ret_maybenull_
#define _Ret_notnull_
#define _Ret_opt_
#define _Ret_range_(a, b)
#define _Ret_writes_(n)
#define _Ret_writes_bytes_(n)
#define _Ret_writes_bytes_maybenull_(n)
#define _Ret_writes_maybenull_(n)
#define _Ret_maybenull_z_
#define _Pre_
#define _Pre_z_
#define _Pre_maybenull_
#define _Pre_notnull_
#define _Pre_valid_
#define _Post_
#define _Post_z_
#define _Post_invalid_
#define _Post_writable_byte_size_(n)
#define _Post_satisfies_(e)
#define _Post_readable_size_(n)
#define _Post_readable_byte_size_(n)
#define _Post_equal_to_(e)
#define _Deref_pre_z_
#define _Deref_post_z_
#define _Deref_out_z_
#define _Deref_ret_z_
#define _Check_return_
#define _Must_inspect_result_
#define _Use_decl_annotations_
// The argument can even be written as return != 0, which is no valid expression, because it never
// reaches the compiler.
#define _Success_(e)
#define _Printf_format_string_
#define _Scanf_format_string_
#define _Scanf_s_format_string_
#define _Printf_format_string_params_(n)
#define _Scanf_format_string_params_(n)
#define _Scanf_s_format_string_params_(n)
#define _Null_terminated_
#define _NullNull_terminated_
// The expression is not evaluated, so a side effect placed in it is lost; used as a statement,
// only the semicolon remains.
#define _Analysis_assume_(e)
#define _Analysis_noreturn_
// An annotation nested as the second argument vanishes too: _When_(n > 0, _Out_writes_(n)) leaves
// nothing.
#define _When_(c, a)
#define _At_(t, a)
#define _Field_size_(n)
#define _Field_size_opt_(n)
#define _Field_size_bytes_(n)
#define _Field_size_part_(n, m)
#define _Field_z_
#define _Field_range_(a, b)
#define _Maybenull_
#define _Notnull_
#define _Frees_ptr_
#define _Frees_ptr_opt_
#define _Literal_
#define _Always_(a)
#define _Const_
#define _Reserved_
#define _Result_nullonfailure_
#define _Result_zeroonfailure_
#define _Readable_bytes_(n)
#define _Writable_bytes_(n)
#define _Writable_elements_(n)
#define _Valid_
#define _Notvalid_
#define _Points_to_data_
#define _Kernel_float_used_
// The lock annotations generate no code: they neither take, release nor check a lock.
#define _Acquires_lock_(l)
#define _Releases_lock_(l)
#define _Requires_lock_held_(l)
#define _Requires_lock_not_held_(l)
#define _Guarded_by_(l)
#define _Interlocked_operand_
#define _Acquires_exclusive_lock_(l)
#define _Releases_exclusive_lock_(l)
#define _Acquires_shared_lock_(l)
#define _Releases_shared_lock_(l)
#define _Requires_exclusive_lock_held_(l)
#define _Requires_shared_lock_held_(l)
#define _Post_same_lock_(a, b)
#define _Lock_level_order_(a, b)
#define _Create_lock_level_(l)
#define _Has_lock_kind_(k)
#define _Has_lock_level_(l)
#define _Benign_race_begin_
#define _Benign_race_end_
#define _No_competing_thread_begin_
#define _No_competing_thread_end_
#define _Strict_type_match_
#define _Unchanged_(e)
#define _Pre_satisfies_(e)
#define __inner_checkReturn
#define _Ret_notnull_
#define _In_count_(n)
#define _Out_cap_(n)
#define _Deref_out_
#define _Deref_post_opt_valid_
#define _Deref_post_valid_
