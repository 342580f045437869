// The export tables of both DLLs, read from the loaded images.
#include <gtest/gtest.h>

#include "tests/win/WinHost.h"

using namespace zalto::wintest;

TEST(Exports, TablesNameExactlyTheContract) {
  const struct {
    const char* File;
    std::map<std::string, DWORD> Ordinals;
  } cases[] = {
      {"Zalto.dll", {{"CreateData", 1}}},
      {"Zaltostamp.dll", {{"GetZaltober", 1}, {"GetZalto", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TModule module(c.File);
    ASSERT_NE(module.Handle(), nullptr);
    const TExportTable table = ReadExports(module.Handle());
    EXPECT_EQ(table.ModuleName, "Zalto.dll");  // both tables name the module so
    EXPECT_EQ(table.OrdinalBase, 1u);
    EXPECT_EQ(table.FunctionCount, c.Ordinals.size());  // nothing exported by ordinal alone
    EXPECT_EQ(table.Ordinals, c.Ordinals);              // undecorated names, nothing extra
    for (const auto& [name, ordinal] : c.Ordinals) {
      void* byName = module.Proc<void*>(name.c_str());
      EXPECT_NE(byName, nullptr) << name;
      EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(
                    module.Handle(), reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)))),
                byName)
          << name;
    }
  }
}
