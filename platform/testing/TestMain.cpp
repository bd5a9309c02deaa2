// Main of every test program: an offscreen application, and a fresh sandbox for every test case
// so that no test reads or writes the real user's files or another test's.
#include "platform/Device.h"
#include "platform/MediaTime.h"
#include "platform/Notify.h"
#include "platform/ProcessCached.h"

#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SandboxPerTest : public ::testing::EmptyTestEventListener {
public:
    // The environment the program started with; every case starts from it again, whatever an
    // earlier case in this process set.
    explicit SandboxPerTest(QProcessEnvironment initial)
        : m_initial(std::move(initial))
    {
    }

    void OnTestStart(const ::testing::TestInfo&) override
    {
        restoreEnvironment();
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/vivra-test-XXXXXX");
        const QString root = m_dir->path();
        for (const char* sub : {"home", "config", "data", "cache", "runtime"})
            QDir(root).mkpath(sub);
        QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("VIVRA_TEST_SANDBOX", root.toUtf8());
        qputenv("HOME", (root + "/home").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
        platform::Device::setCurrent(platform::Device{});
        // What the process worked out from the last case's folders and profile is worked out again.
        platform::resetProcessCachesForTesting();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Posts of this case are handled now, while its folders exist, and not in the next case.
        platform::settleNotificationsForTesting();
        platform::setTimeSource(nullptr);
        m_dir.reset();
    }

private:
    void restoreEnvironment() const
    {
        const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
        for (const QString& name : now.keys()) {
            if (!m_initial.contains(name))
                qunsetenv(qPrintable(name));
        }
        for (const QString& name : m_initial.keys()) {
            const QString value = m_initial.value(name);
            if (!now.contains(name) || now.value(name) != value)
                qputenv(qPrintable(name), value.toLocal8Bit());
        }
    }

    const QProcessEnvironment m_initial;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SandboxPerTest(QProcessEnvironment::systemEnvironment()));
    return RUN_ALL_TESTS();
}
