// Chromium over its DevTools pipe: each message one JSON text, ending in a NUL byte.
#include "tests/appbuild/kit/devtoolsbrowser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int browserStartMs = 30000;
constexpr int browserCloseMs = 10000;
// How long one look at the pipe waits before the GUI thread's events run again.
constexpr int lookMs = 50;
// The child's ends are kept above its fds 3 and 4, so that moving one onto its place never
// covers the other.
constexpr int childEndsFrom = 10;

// The end moved up (close-on-exec), or -1.
int movedUp(int fd) {
    if (fd < 0) return -1;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, childEndsFrom);
    close(fd);
    return moved;
}

// A browser that went away makes the write fail with EPIPE rather than end the test program.
bool writeAll(int fd, const QByteArray& bytes) {
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
        } else if (errno != EINTR) {
            break;
        }
    }
    if (written < bytes.size() && errno == EPIPE) {
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);  // the pending SIGPIPE goes
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return written == bytes.size();
}

}  // namespace

DevToolsBrowser::DevToolsBrowser(const QString& browser, const QProcessEnvironment& environment,
                                 const QString& profile) {
    int commands[2] = {-1, -1}, answers[2] = {-1, -1};
    if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0) notStarted = std::strerror(errno);
    toBrowser = commands[1];
    fromBrowser = answers[0];
    childCommands = movedUp(commands[0]);
    childAnswers = movedUp(answers[1]);
    if (!notStarted.isEmpty() || childCommands < 0 || childAnswers < 0) {
        if (notStarted.isEmpty()) notStarted = "no pipe for the browser";
        closeChildEnds();
        return;
    }
    setProcessEnvironment(environment);
    start(browser, {"--headless", "--disable-gpu", "--no-sandbox", "--user-data-dir=" + profile,
                    "--remote-debugging-pipe", "about:blank"});
    const bool started = waitForStarted(browserStartMs);
    closeChildEnds();  // the pipe ends when the browser does
    if (!started) notStarted = errorString();
}

DevToolsBrowser::~DevToolsBrowser() {
    if (answering()) {
        send("Browser.close");
        waitForFinished(browserCloseMs);
    }
    if (state() != QProcess::NotRunning) {
        kill();
        waitForFinished();
    }
    for (int fd : {toBrowser, fromBrowser})
        if (fd >= 0) ::close(fd);
}

void DevToolsBrowser::setupChildProcess() {
    dup2(childCommands, 3);
    dup2(childAnswers, 4);
}

void DevToolsBrowser::closeChildEnds() {
    for (int* fd : {&childCommands, &childAnswers}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

int DevToolsBrowser::send(const QString& method, const QJsonObject& params, const QString& session) {
    QJsonObject message{{"id", ++lastId}, {"method", method}, {"params", params}};
    if (!session.isEmpty()) message.insert("sessionId", session);
    if (toBrowser >= 0) writeAll(toBrowser, QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0');
    return lastId;
}

QJsonObject DevToolsBrowser::next(int ms) {
    const QDeadlineTimer until(ms);
    for (;;) {
        const int end = received.indexOf('\0');
        if (end >= 0) {
            const QByteArray message = received.left(end);
            received.remove(0, end + 1);
            return QJsonDocument::fromJson(message).object();
        }
        if (fromBrowser < 0 || until.hasExpired()) return QJsonObject();
        pollfd look{fromBrowser, POLLIN, 0};
        const int ready = poll(&look, 1, int(std::min<qint64>(lookMs, until.remainingTime())));
        QCoreApplication::processEvents();
        if (ready <= 0) continue;
        char chunk[65536];
        const ssize_t got = ::read(fromBrowser, chunk, sizeof chunk);
        if (got > 0) {
            received.append(chunk, int(got));
        } else if (got == 0 || errno != EINTR) {
            ::close(fromBrowser);
            fromBrowser = -1;
        }
    }
}
