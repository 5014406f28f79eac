// The quit signals' pipe: the process's own SIGTERM, SIGHUP and SIGINT arrive on it, one sent to
// a child of the process before that child's exec ends the child, reaching no pipe, and one
// the process was started with ignored stays ignored.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linuxquitsignals.h"

namespace {

const int quitSignals[] = {SIGTERM, SIGHUP, SIGINT};

TEST(QuitSignals, TheProcessHearsItsOwnAndAChildBeforeItsExecEndsByItsOwn) {
    // As an interactive shell starts a program, whatever started this test.
    for (int signal : quitSignals) ::signal(signal, SIG_DFL);
    const int readEnd = platform::watchQuitSignals();
    ASSERT_GE(readEnd, 0);
    EXPECT_EQ(platform::watchQuitSignals(), readEnd);
    for (int signal : quitSignals) {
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

// Started as a script's background job (SIGINT ignored) under nohup (SIGHUP ignored): those two
// pass the IDE by, SIGTERM still reaches the pipe. In a fresh process, whose watch has not begun.
TEST(QuitSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::signal(SIGINT, SIG_IGN);
            ::signal(SIGHUP, SIG_IGN);
            ::signal(SIGTERM, SIG_DFL);
            const int readEnd = platform::watchQuitSignals();
            raise(SIGINT);
            raise(SIGHUP);
            const bool passedBy = readEnd >= 0 && !platform::takeQuitSignals(readEnd);
            struct sigaction interrupt = {};
            sigaction(SIGINT, nullptr, &interrupt);
            raise(SIGTERM);
            _exit(passedBy && interrupt.sa_handler == SIG_IGN && platform::takeQuitSignals(readEnd) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
