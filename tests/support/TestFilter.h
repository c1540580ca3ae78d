// The test programs hold every test file of a folder; ctest runs one file's tests at a time.
#pragma once

namespace TestFilter {

// Takes "--kelmora_file=<folder>/<Unit>_test.cpp" out of the arguments and narrows the run to
// the tests defined in that file (GoogleTest's filter, after InitGoogleTest; a --gtest_filter given
// besides is kept). False, with the
// reason printed, when the program holds no test of that file. Without the argument the run is
// left as GoogleTest's own flags say (a child process started with --gtest_filter, say).
bool SelectFile(int &argc, char **argv);

} // namespace TestFilter
