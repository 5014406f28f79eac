// Work done in a forked child that may not write where the test process may (which runs as
// root in CI): as a user of its own, or with a folder mounted read-only for it alone. The
// child's answer comes back through a pipe; the child ends without running any of the test
// program's exit code.
#pragma once

#include <QString>
#include <functional>
#include <string>

struct ChildAnswer {
    bool ran = false;
    std::string whyNot;  // when it could not run: the restriction that could not be set up
    std::string text;    // what the work answered
};

// Groups dropped, then group and user ids that no account uses (no account is needed): the
// child reads what others may read and writes nowhere that others may not.
ChildAnswer runAsUnusedUser(const std::function<std::string()>& work);

// folder bound read-only onto itself in a mount namespace of the child's own: writing below
// it fails with "Read-only file system", also for root.
ChildAnswer runWithReadOnlyFolder(const QString& folder, const std::function<std::string()>& work);
