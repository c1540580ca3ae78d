#include "TestFilter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace TestFilter {

namespace {

const char kFlag[] = "--kelmora_file=";

// A test's file as the compiler named it (absolute, or relative to the build folder under a
// compiler cache) ends with "/<folder>/<Unit>_test.cpp".
bool SameFile(const char *file, const std::string &wanted)
{
    std::string f = file ? file : "";
    for (char &c : f) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (f == wanted) {
        return true;
    }
    return f.size() > wanted.size() && f.compare(f.size() - wanted.size(), wanted.size(), wanted) == 0 &&
           f[f.size() - wanted.size() - 1] == '/';
}

} // namespace

bool SelectFile(int &argc, char **argv)
{
    std::string wanted;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0) {
            wanted = argv[i] + sizeof kFlag - 1;
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    argv[argc] = nullptr;
    if (wanted.empty()) {
        return true;
    }
    std::string filter;
    int found = 0;
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo &info = *suite.GetTestInfo(t);
            if (SameFile(info.file(), wanted)) {
                if (!filter.empty()) {
                    filter += ':';
                }
                filter += std::string(info.test_suite_name()) + '.' + info.name();
                ++found;
            }
        }
    }
    if (found == 0) {
        std::fprintf(stderr, "%s holds no test of %s: is the file built into this program?\n", argv[0],
                     wanted.c_str());
        return false;
    }
    // A filter given besides (by hand, to run one case of the file) is kept as it is.
    const std::string given = GTEST_FLAG_GET(filter);
    if (!given.empty() && given != "*") {
        return true;
    }
    GTEST_FLAG_SET(filter, filter);
    return true;
}

} // namespace TestFilter
