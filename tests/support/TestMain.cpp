// main() of every engine test program: a QCoreApplication (engine code needs no screen) and the
// per-program test database.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "TestFilter.h"

namespace TestDb {
void RegisterEnvironment();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!TestFilter::SelectFile(argc, argv)) {
        return 1;
    }
    TestDb::RegisterEnvironment();
    return RUN_ALL_TESTS();
}
