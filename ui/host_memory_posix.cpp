// The POSIX half of ui/host_memory.h: Linux's process_vm_readv on this very
// process, which copies through the kernel and reports EFAULT for memory that
// is not there.
#include "ui/host_memory.h"

#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

bool readHostMemory(const void* address, void* out, std::size_t size)
{
    if (size == 0)
        return true;
    iovec local{out, size};
    iovec remote{const_cast<void*>(address), size};
    // Reading one's own process needs no permission beyond being it.
    const ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    return got == static_cast<ssize_t>(size);
}
