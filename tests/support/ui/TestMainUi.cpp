// main() of every screen test program: a QApplication on the offscreen platform (screens are
// tested without a display), the Qt dialogs and status windows as the program's start installs
// them, and the per-program test database.
#include "core/ui/UMensagensQt.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "TestFilter.h"

namespace TestDb {
void RegisterEnvironment();
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    InstallQtPresenters();
    ::testing::InitGoogleTest(&argc, argv);
    if (!TestFilter::SelectFile(argc, argv)) {
        return 1;
    }
    TestDb::RegisterEnvironment();
    return RUN_ALL_TESTS();
}
