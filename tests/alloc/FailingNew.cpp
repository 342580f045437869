// The global allocation functions of this test program: malloc and free, with one allocation
// made to fail on request. Every plain and array form, with and without nothrow, is replaced,
// so that each memory block is released by the family that made it (the address sanitizer
// checks that).
#include "tests/alloc/FailingNew.h"

#include <cstdlib>
#include <new>

namespace {

// Allocations left before the one that fails; negative: none fails.
thread_local int tAllocationsLeft = -1;

void* Allocate(std::size_t size) noexcept {
  if (tAllocationsLeft == 0) {
    tAllocationsLeft = -1;
    return nullptr;
  }
  if (tAllocationsLeft > 0) --tAllocationsLeft;
  return std::malloc(size != 0 ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
  void* p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace zalto::test {

void FailAllocationAfter(int skipped) { tAllocationsLeft = skipped; }
void CancelAllocationFailure() { tAllocationsLeft = -1; }

}  // namespace zalto::test

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
