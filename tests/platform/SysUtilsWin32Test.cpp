// File names on Windows: our names are UTF-8 with '/', whatever form the system's own takes.
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {
struct TExpandCase {
  const char* Name;
  const char* Expanded;
};
void PrintTo(const TExpandCase& C, std::ostream* Os) { *Os << C.Name; }

class ExpandFileNameWin32 : public testing::TestWithParam<TExpandCase> {};

// A network share or a named pipe keeps its double-slash root: the error box must name the
// file the user picked, not one on the current drive.
TEST_P(ExpandFileNameWin32, KeepsTheRootOfTheName) { EXPECT_EQ(ExpandFileName(GetParam().Name), GetParam().Expanded); }

INSTANTIATE_TEST_SUITE_P(Drives, ExpandFileNameWin32,
                         testing::Values(TExpandCase{"C:\\pics\\..\\猛虎.jpg", "C:/猛虎.jpg"},
                                         TExpandCase{"C:/pics/./a b.bmp", "C:/pics/a b.bmp"}));

INSTANTIATE_TEST_SUITE_P(Shares, ExpandFileNameWin32,
                         testing::Values(TExpandCase{"\\\\server\\share\\pics\\a.jpg", "//server/share/pics/a.jpg"},
                                         TExpandCase{"//server/share/a.jpg", "//server/share/a.jpg"},
                                         TExpandCase{"//./pipe/u830", "//./pipe/u830"}));
}  // namespace
