// The main of every test binary.

#include <gtest/gtest.h>

#include "allocation_sweep.h"

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // A crash fails the run instead of waiting on a dialog nobody will close.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#endif
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(
      markora_test::newAllocationPointsPrinter());
  return RUN_ALL_TESTS();
}
