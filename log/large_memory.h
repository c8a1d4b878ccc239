#pragma once
// Memory for the big blocks of a loaded list (the file's bytes, the record chunks).
//
// Fresh memory is paid for page by page when first touched; with 4 KiB pages a 1 GiB file costs
// a quarter of a million page faults, which on some virtual machines take longer than reading
// the file. Where the system offers huge pages on request, the blocks ask for them.

#include <cstddef>

namespace vok::detail {

// Uninitialised memory of Size bytes, or null when there is not enough. Size 0 gives null.
void* AllocateLarge(std::size_t Size) noexcept;
// Frees what AllocateLarge gave, with the same size.
void FreeLarge(void* Block, std::size_t Size) noexcept;

} // namespace vok::detail
