// The window tests' main. Under ctest the tests run on the private X server
// of the fixture (tests/helpers/xvfb_fixture.sh), whose name ctest passes
// through the file VELUTRA_TEST_DISPLAY_FILE names; run by hand, they use
// DISPLAY as it is set (xvfb-run -a build/tests/gui_tests). Either way
// they run in the C.UTF-8 locale, as do the programs they start.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  setenv("LC_ALL", "C.UTF-8", 1);
  ::testing::InitGoogleTest(&argc, argv);
  if (const char* file = std::getenv("VELUTRA_TEST_DISPLAY_FILE")) {
    std::ifstream in(file);
    std::string display;
    std::getline(in, display);
    if (display.empty()) {
      std::fprintf(stderr, "the test X server did not start: %s names no display\n", file);
      return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    // The fixture's server has no access control: the user's cookie file
    // has nothing to say about it.
    unsetenv("XAUTHORITY");
  }
  return RUN_ALL_TESTS();
}
