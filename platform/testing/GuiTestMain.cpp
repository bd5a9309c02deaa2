// Main of the test programs of libraries without widgets: the same offscreen run and sandboxes,
// on an application that brings in no widget library.
#include "SandboxPerTest.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SandboxPerTest(QProcessEnvironment::systemEnvironment()));
    return RUN_ALL_TESTS();
}
