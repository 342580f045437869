// Zaltostamp's calling conventions, checked on the stack pointer around raw calls.
#include <gtest/gtest.h>

#include "tests/win/WinHost.h"

using namespace zalto::wintest;

namespace {

struct TRawCall {
  int32_t Result;
  uintptr_t StackBefore;  // before the arguments were pushed
  uintptr_t StackAfter;   // right after the call returned
};

// Pushes three 32-bit arguments and calls Fn without cleaning up after it.
TRawCall CallPushingThree(void* fn, int32_t a, int32_t b, int32_t c) {
  const int32_t args[3] = {a, b, c};
  TRawCall call;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "pushl 8(%%eax)\n\t"
      "pushl 4(%%eax)\n\t"
      "pushl (%%eax)\n\t"
      "call *%%ebx\n\t"
      "movl %%esp, %%edi\n\t"
      "movl %%esi, %%esp\n\t"
      : "=a"(call.Result), "=&S"(call.StackBefore), "=&D"(call.StackAfter)
      : "a"(args), "b"(fn)
      : "ecx", "edx", "memory", "cc");
  return call;
}

// Calls Fn with no arguments.
TRawCall CallPushingNone(void* fn) {
  TRawCall call;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "call *%%ebx\n\t"
      "movl %%esp, %%edi\n\t"
      "movl %%esi, %%esp\n\t"
      : "=a"(call.Result), "=&S"(call.StackBefore), "=&D"(call.StackAfter)
      : "b"(fn)
      : "ecx", "edx", "memory", "cc");
  return call;
}

}  // namespace

TEST(StampConventions, GetZaltoberRemovesTwelveBytesGetZaltoNone) {
  TModule stamp("Zaltostamp.dll");
  ASSERT_NE(stamp.Handle(), nullptr);
  void* getZaltober = stamp.Proc<void*>("GetZaltober");
  void* getZalto = stamp.Proc<void*>("GetZalto");
  ASSERT_NE(getZaltober, nullptr);
  ASSERT_NE(getZalto, nullptr);

  const int32_t args[][3] = {{0, 0, 0}, {1, 2, 3}, {-1, INT32_MIN, INT32_MAX}};
  for (const auto& a : args) {
    const TRawCall call = CallPushingThree(getZaltober, a[0], a[1], a[2]);
    EXPECT_EQ(call.Result, 35);
    EXPECT_EQ(call.StackAfter, call.StackBefore);  // the callee removed all 12 bytes
  }
  const TRawCall call = CallPushingNone(getZalto);
  EXPECT_EQ(call.Result, 35);
  EXPECT_EQ(call.StackAfter, call.StackBefore);  // nothing removed
}
