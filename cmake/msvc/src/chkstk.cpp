// __chkstk, the stack probe the compiler calls in the prologue of a function
// whose frame is a page (4 KB) or more, with the frame's size in rax. Windows
// grows a thread's stack one guard page at a time, so the pages below the
// stack pointer must be touched in order, top down, before the frame is
// used. Microsoft's tools link it into each module from their static
// runtime: Windows' own DLLs do not export it. (Wine's kernel32.dll forwards
// one to ntdll, so an import library made from Wine would send the module to
// a kernel32 export that Windows does not have, and Windows would refuse to
// load it.)
//
// The x64 contract: only r10, r11 and the flags change; rsp stays as it is
// (the caller then lowers it by rax itself). r10 walks down from the
// caller's stack pointer a page at a time, touching each, to r11, the
// frame's lowest byte; a frame larger than the stack's address is clamped
// to 0, so that the walk faults as a stack overflow. Dear ImGui's drawing
// calls it for its alloca buffers, every frame.
//
// In Intel syntax: the assembler's own for this target.
__asm__(
    ".text\n"
    ".globl __chkstk\n"
    ".def __chkstk; .scl 2; .type 32; .endef\n"
    ".p2align 4\n"
    "__chkstk:\n"
    "    lea r10, [rsp + 8]\n"         // the caller's stack pointer, above our return address
    "    mov r11, r10\n"
    "    sub r11, rax\n"               // the frame's lowest byte
    "    jae .Lkestrune_chkstk_walk\n"
    "    xor r11d, r11d\n"
    ".Lkestrune_chkstk_walk:\n"
    "    sub r10, 0x1000\n"            // the next page down
    "    cmp r10, r11\n"
    "    jbe .Lkestrune_chkstk_last\n"
    "    test byte ptr [r10], al\n"    // touch it: a read is enough for the guard page
    "    jmp .Lkestrune_chkstk_walk\n"
    ".Lkestrune_chkstk_last:\n"
    "    test byte ptr [r11], al\n"    // and the page of the frame's lowest byte
    "    ret\n");
