#include "large_memory.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vok::detail {

#ifdef __linux__

namespace {
// Below this a block is not worth a mapping of its own.
constexpr std::size_t MappedThreshold = std::size_t{1} << 20;
} // namespace

void* AllocateLarge(std::size_t Size) noexcept {
    if (Size == 0)
        return nullptr;
    if (Size < MappedThreshold)
        return std::malloc(Size);
    void* Block = ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Block == MAP_FAILED)
        return nullptr;
    ::madvise(Block, Size, MADV_HUGEPAGE);
    return Block;
}

void FreeLarge(void* Block, std::size_t Size) noexcept {
    if (!Block)
        return;
    if (Size < MappedThreshold)
        std::free(Block);
    else
        ::munmap(Block, Size);
}

#else

void* AllocateLarge(std::size_t Size) noexcept { return Size == 0 ? nullptr : std::malloc(Size); }
void FreeLarge(void* Block, std::size_t) noexcept { std::free(Block); }

#endif

} // namespace vok::detail
