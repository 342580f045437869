// The bytes that the process's allocator holds for live allocations, for tests that bound what
// the library keeps between calls. Natively glibc's count (or the address sanitizer's, whose
// allocator replaces glibc's); on Windows the C runtime heap's used blocks, which the library
// and the test program share.
#pragma once

#include <cstddef>

#if defined(_WIN32)
#include <malloc.h>
#elif defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace zalto::test {

inline size_t HeapBytesInUse() {
#if defined(_WIN32)
  size_t used = 0;
  _HEAPINFO info{};
  info._pentry = nullptr;
  while (_heapwalk(&info) == _HEAPOK)
    if (info._useflag == _USEDENTRY) used += info._size;
  return used;
#elif defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;  // small blocks, and the large ones mapped apart
#endif
}

}  // namespace zalto::test
