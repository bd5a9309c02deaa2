// Main of the test programs that show widgets: an offscreen application, and a fresh sandbox for
// every test case so that no test reads or writes the real user's files or another test's.
#include "SandboxPerTest.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SandboxPerTest(QProcessEnvironment::systemEnvironment()));
    return RUN_ALL_TESTS();
}
