#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace platform::testing {

// A test case run again in a new copy of its test program as another user, for what holds only
// for a user other than the folder's or the file's owner (root passes every permission check).
class OtherUserRun {
public:
    // The user the copy runs as (MultiUserBus::kOtherUserId), and a third user's id for files that
    // belong to neither.
    static constexpr unsigned kOtherUserId = 65534;
    static constexpr unsigned kThirdUserId = 65533;

    struct Result {
        int exitCode = -1; // -1: the copy did not end normally, or not within a minute
        QString output;    // stdout and stderr together

        // The copy ran the case, and it passed.
        bool passed() const { return exitCode == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test.")); }
    };

    OtherUserRun() = delete;

    // Whether this process is such a copy.
    static bool isCopy();

    // Runs the current test case alone in a copy of this program as kOtherUserId, with `added`
    // in its environment and without this user's bus (which would refuse it). The copy makes its
    // own sandbox. Only root can start it: cannotSwitchUser says why otherwise.
    static Result runCurrentTestAsOtherUser(const QProcessEnvironment& added);

    // Lets every user enter each folder from the root down to folder (adds o+x where missing),
    // so that the copy reaches what the test prepared in its sandbox.
    static bool letEveryoneReach(const QString& folder);
};

} // namespace platform::testing
