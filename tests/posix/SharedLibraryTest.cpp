/*
 * Checks how UseLibrary shares one run-time load among its users and when the library leaves the
 * process. The helper structs resolve a function in their constructors, and the tests compare the
 * handles given out with the process's own memory map. Both tests end by expecting libXft
 * unmapped, so no handle may outlive its scope.
 */
#include "SharedLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Whether a file of that name is mapped into this process now.
bool Mapped(const std::string& file) {
  // The slash anchors the start of the file name but its end stays open, so "libXft.so.2" also
  // matches a mapped "libXft.so.2.3".
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/" + file) != std::string::npos) return true;
  return false;
}

// Xft is linked into no test: whether it is mapped says whether the helper holds it.
int XftLoads = 0;
struct TXftOnly {
  TXftOnly() {
    ++XftLoads;
    FLibrary.Resolve("XftFontOpenName", FontOpenName);
  }
  bool Loaded() const { return FLibrary.Loaded(); }
  plat::TSharedLibrary FLibrary{"libXft.so.2"};
  void* (*FontOpenName)(void*, int, const char*) = nullptr;
};

struct TMissingFunction {
  TMissingFunction() { FLibrary.Resolve("XftNoSuchFunction", Function); }
  bool Loaded() const { return FLibrary.Loaded(); }
  plat::TSharedLibrary FLibrary{"libXft.so.2"};
  void (*Function)() = nullptr;
};

TEST(SharedLibraryTest, UsersShareOneLoadAndTheLastToGoUnmapsIt) {
  ASSERT_FALSE(Mapped("libXft.so.2"));
  XftLoads = 0;
  {
    auto first = plat::UseLibrary<TXftOnly>();
    ASSERT_TRUE(first);
    EXPECT_NE(first->FontOpenName, nullptr);
    auto second = plat::UseLibrary<TXftOnly>();
    EXPECT_EQ(first, second);
    EXPECT_EQ(XftLoads, 1);
    first.reset();
    EXPECT_TRUE(Mapped("libXft.so.2"));
  }
  EXPECT_FALSE(Mapped("libXft.so.2"));
  // A later use loads it again.
  EXPECT_TRUE(plat::UseLibrary<TXftOnly>());
  EXPECT_EQ(XftLoads, 2);
  // The handle above was a temporary that died with its statement.
  EXPECT_FALSE(Mapped("libXft.so.2"));
}

TEST(SharedLibraryTest, AMissingLibraryOrFunctionIsNamedAndNothingIsHandedOut) {
  const plat::TSharedLibrary missing("libpulsegrid-none.so.9");
  EXPECT_FALSE(missing.Loaded());
  EXPECT_NE(missing.Error().find("libpulsegrid-none.so.9"), std::string::npos) << missing.Error();

  {
    const TMissingFunction lacking;
    EXPECT_FALSE(lacking.Loaded());
    EXPECT_EQ(lacking.Function, nullptr);
    EXPECT_EQ(lacking.FLibrary.Error(), "libXft.so.2 has no XftNoSuchFunction");
  }
  // The library is there, but one unresolved function makes Loaded() false, so the handle comes
  // back empty and the library is unmapped.
  EXPECT_FALSE(plat::UseLibrary<TMissingFunction>());
  EXPECT_FALSE(Mapped("libXft.so.2"));
}

}  // namespace
