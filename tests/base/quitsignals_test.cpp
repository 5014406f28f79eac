// The quit signals' pipe: the process's own SIGTERM and SIGHUP arrive on it, and one sent to a
// child of the process before that child's exec ends the child, reaching no pipe.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linuxquitsignals.h"

namespace {

TEST(QuitSignals, TheProcessHearsItsOwnAndAChildBeforeItsExecEndsByItsOwn) {
    const int readEnd = platform::watchQuitSignals();
    ASSERT_GE(readEnd, 0);
    EXPECT_EQ(platform::watchQuitSignals(), readEnd);
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // As a child between fork and exec, which still has the process's handlers.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            raise(signal);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "child status " << status;
        EXPECT_FALSE(platform::takeQuitSignals(readEnd));

        raise(signal);
        EXPECT_TRUE(platform::takeQuitSignals(readEnd));
        EXPECT_FALSE(platform::takeQuitSignals(readEnd));
    }
}

}  // namespace
