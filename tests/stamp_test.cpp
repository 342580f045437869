// Zaltostamp loaded as a host loads it: both exports report 35, after every load and from any
// thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
using TGetZaltober = int32_t(__attribute__((stdcall)) *)(int32_t, int32_t, int32_t);
#else
using TGetZaltober = int32_t (*)(int32_t, int32_t, int32_t);
#endif
using TGetZalto = int32_t (*)();

// Owns one load of ZALTOSTAMP_LIBRARY, freed when destroyed; a failed load leaves the handle null,
// which Loaded reports and the destructor skips.
class TStampLibrary {
public:
  TStampLibrary() {
#if defined(_WIN32)
    FHandle = LoadLibraryA(ZALTOSTAMP_LIBRARY);
#else
    // RTLD_NOW resolves every symbol at load; RTLD_LOCAL keeps this library's symbols out of
    // lookups for other libraries.
    FHandle = dlopen(ZALTOSTAMP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
#endif
  }
  ~TStampLibrary() {
    if (FHandle == nullptr) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(FHandle));
#else
    dlclose(FHandle);
#endif
  }
  // Copying is deleted so the handle is freed only once.
  TStampLibrary(const TStampLibrary&) = delete;
  TStampLibrary& operator=(const TStampLibrary&) = delete;
  bool Loaded() const { return FHandle != nullptr; }
  void* Symbol(const char* name) const {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(FHandle), name));
#else
    return dlsym(FHandle, name);
#endif
  }
  // Each call looks the symbol up again; the pointer is valid only while this object keeps the
  // library loaded.
  TGetZaltober GetZaltober() const { return reinterpret_cast<TGetZaltober>(Symbol("GetZaltober")); }
  TGetZalto GetZalto() const { return reinterpret_cast<TGetZalto>(Symbol("GetZalto")); }

private:
  void* FHandle = nullptr;
};

}  // namespace

TEST(Stamp, BothExportsReport35WhateverTheArguments) {
  TStampLibrary library;
  ASSERT_TRUE(library.Loaded());
  ASSERT_NE(library.GetZaltober(), nullptr);
  ASSERT_NE(library.GetZalto(), nullptr);
  const int32_t args[][3] = {{0, 0, 0}, {1, 2, 3}, {-1, INT32_MIN, INT32_MAX}};
  for (const auto& a : args) EXPECT_EQ(library.GetZaltober()(a[0], a[1], a[2]), 35);
  EXPECT_EQ(library.GetZalto()(), 35);
}

TEST(Stamp, OnlyTheTwoExportsAreVisible) {
  TStampLibrary library;
  ASSERT_TRUE(library.Loaded());
  // Internal names, some in their C++ mangled form, must not be found by name.
  for (const char* hidden : {"GetStampHolder", "g_stampHolder", "_Z14GetStampHolderv",
                             "_ZN12CStampHolderC1Ev", "DllMain"})
    EXPECT_EQ(library.Symbol(hidden), nullptr) << hidden;
}

TEST(Stamp, LoadUnloadLoadAgain) {
  for (int round = 0; round < 2; ++round) {
    // Each round's library is destroyed at the end of the round, so the second round checks a load
    // after an unload.
    TStampLibrary library;
    ASSERT_TRUE(library.Loaded());
    EXPECT_EQ(library.GetZalto()(), 35) << round;
    EXPECT_EQ(library.GetZaltober()(7, 8, 9), 35) << round;
  }
}

TEST(Stamp, ThreadStartedAfterTheLoad) {
  TStampLibrary library;
  ASSERT_TRUE(library.Loaded());
  int32_t fromZaltober = 0, fromZalto = 0;
  std::thread worker([&] {
    fromZaltober = library.GetZaltober()(1, 2, 3);
    fromZalto = library.GetZalto()();
  });
  // Joining before the checks makes the worker's writes visible and keeps the library loaded while
  // it runs.
  worker.join();
  EXPECT_EQ(fromZaltober, 35);
  EXPECT_EQ(fromZalto, 35);
}
