#pragma once

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Gives every test case a fresh sandbox (HOME and the XDG folders in a temporary folder), the
// environment the program started with and a default device profile, and settles the case's
// notifications while its folders still exist.
class SandboxPerTest : public ::testing::EmptyTestEventListener {
public:
    // The environment the program started with; every case starts from it again, whatever an
    // earlier case in this process set.
    explicit SandboxPerTest(QProcessEnvironment initial);

    void OnTestStart(const ::testing::TestInfo&) override;
    void OnTestEnd(const ::testing::TestInfo&) override;

private:
    void restoreEnvironment() const;

    const QProcessEnvironment m_initial;
    std::unique_ptr<QTemporaryDir> m_dir;
};
