// Work done in a forked child that may not do what the test process may (which runs as root
// in CI): as a user of the test's choosing or one no account has, or in a mount namespace of
// its own with a folder read-only or a file bound over another. The answer comes back
// through a pipe within a time-out; the child ends without running the test program's exit code.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct ChildAnswer {
    bool ran = false;    // the restriction was set up and the work begun
    std::string whyNot;  // when not: the restriction or the step that failed, for the test's skip
    std::string text;    // what the work answered, or that it did not end in time or ended the child
};

// Who a child becomes; no account needs to exist for the ids.
struct Identity {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;  // supplementary; none when empty
};

// The groups set (root's own all dropped), then the group id, then the user id.
ChildAnswer runAs(const Identity& who, const std::function<std::string()>& work);

// As a user and group that no account uses, without supplementary groups: the child reads
// what others may read and writes nowhere that others may not.
ChildAnswer runAsUnusedUser(const std::function<std::string()>& work);

// folder bound read-only onto itself in the child's own mount namespace: writing below it
// fails with "Read-only file system", also for root.
ChildAnswer runWithReadOnlyFolder(const std::string& folder, const std::function<std::string()>& work);

// file bound over onto in the child's own mount namespace, as containers mount single files.
ChildAnswer runWithFileBound(const std::string& file, const std::string& onto, const std::function<std::string()>& work);
