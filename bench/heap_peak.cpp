// Counts the heap by standing in for malloc and its kin: each call goes on to
// glibc's own and adds or takes the block's usable size. The program's own
// definitions come before the C library's for every library it loads.
#include "heap_peak.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <malloc.h>
#include <unistd.h>

extern "C" {
// glibc's own entry points under their internal names. The definitions below must call these, as
// calling malloc or free by its plain name would come back here and recurse.
void* __libc_malloc(size_t size);
void __libc_free(void* block);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// Signed, because a counted thread may free a block that a left-out thread allocated, which takes
// away bytes that were never added.
std::atomic<std::int64_t> g_held{0};
std::atomic<std::int64_t> g_peak{0};
thread_local bool t_leftOut = false;

void note(std::int64_t change) {
    if (t_leftOut || change == 0) {
        return;
    }
    const std::int64_t held = g_held.fetch_add(change, std::memory_order_relaxed) + change;
    std::int64_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this thread has stored its figure or
    // another has stored one at least as high. With held at 120 and peak at 100, a rival's 130
    // stops it.
    while (held > peak && !g_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
    }
}

// The usable size can exceed the size asked for, but it reads the same when the block is freed, so
// the two entries cancel out.
std::int64_t sizeOf(void* block) {
    return block ? std::int64_t(malloc_usable_size(block)) : 0;
}

void* counted(void* block) {
    note(sizeOf(block));
    return block;
}

void* aligned(size_t alignment, size_t size) {
    return counted(__libc_memalign(alignment, size));
}

constexpr double kMiB = 1024.0 * 1024.0;

}  // namespace

extern "C" {

void* malloc(size_t size) {
    return counted(__libc_malloc(size));
}

void free(void* block) {
    // The size has to be read before the block is given back.
    note(-sizeOf(block));
    __libc_free(block);
}

void* calloc(size_t count, size_t size) {
    return counted(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size) {
    // Taken first, since the block may be gone after the call. Only the difference is noted:
    // growing from 104 to 312 usable bytes adds 208.
    const std::int64_t before = sizeOf(block);
    void* moved = __libc_realloc(block, size);
    // A failed realloc leaves the block as it was; realloc(block, 0) frees it.
    if (moved || (block && size == 0)) {
        note(sizeOf(moved) - before);
    }
    return moved;
}

void* reallocarray(void* block, size_t count, size_t size) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    // Goes through the realloc above, which does the counting.
    return realloc(block, bytes);
}

void* memalign(size_t alignment, size_t size) {
    return aligned(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    return aligned(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    // The alignment must be a multiple of the pointer size and a power of two: 24 passes the first
    // test with 8-byte pointers but fails the second, as 24 & 23 is 16.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    void* block = aligned(alignment, size);
    if (!block) {
        return ENOMEM;
    }
    *out = block;
    return 0;
}

void* valloc(size_t size) {
    return aligned(size_t(sysconf(_SC_PAGESIZE)), size);
}

void* pvalloc(size_t size) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192.
    return aligned(page, (size + page - 1) / page * page);
}

}  // extern "C"

namespace bench::heap {

double nowMiB() {
    return double(g_held.load(std::memory_order_relaxed)) / kMiB;
}

double peakMiB() {
    return double(g_peak.load(std::memory_order_relaxed)) / kMiB;
}

void resetPeak() {
    g_peak.store(g_held.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

// Nothing sets the flag back. Blocks the thread allocated before this call stay in the held figure
// even if it frees them later, so call it early in the thread's life.
void leaveOutThisThread() {
    t_leftOut = true;
}

}  // namespace bench::heap
