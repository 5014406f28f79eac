// A save of a file in place (it has a second link) killed by SIGXFSZ once a file of the save
// reaches limit bytes, in a child of its own, as a crash or a kill -9 cuts it: the file is
// torn, its old text kept in a backup.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linuxfilewrite.h"

// cacheHome, when given, is the child's XDG_CACHE_HOME (where the backup may go).
inline bool killedSave(const QString& file, rlim_t limit, const QByteArray& bytes,
                       const QString& cacheHome = QString()) {
    const std::string osPath = QFile::encodeName(file).toStdString();
    const QByteArray cache = QFile::encodeName(cacheHome);
    const pid_t child = fork();
    if (child == 0) {
        if (!cacheHome.isEmpty()) setenv("XDG_CACHE_HOME", cache.constData(), 1);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit lowered{limit, limit};
        setrlimit(RLIMIT_FSIZE, &lowered);
        platform::writeFileReplacing(osPath, bytes.constData(), std::size_t(bytes.size()));
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}
