// A stand-in browser for the tests of Run's web server, with the stand-ins around it: a
// desktop opener ("xdg-open") that hands the URL to it, and the lines of a stand-in SDK
// server that listens on its port and, unless told "--no_browser", starts the browser as its
// own child the way the SDK's server does. Header only: the IDE's tests use it too.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <signal.h>
#include <vector>

#include "appbuild/shellquoted.h"

// In a folder of its own: "browser" notes its pid and URL in "browser.log" and, when asked to
// end (SIGTERM), notes its pid in "browser.ended" and takes 300 ms to save its session, as a
// browser does; "bin/xdg-open" notes its URL in "opener.log" and becomes the browser. Every
// browser still running is ended when this goes.
class StandInBrowser {
public:
    explicit StandInBrowser(const QString& folder) : folder(folder) {
        QDir().mkpath(folder + "/bin");
        write("browser", "#!/bin/bash\n"
                         "echo \"$$ $1\" >>" + quoted("browser.log") + "\n"
                         "trap 'echo $$ >>" + quoted("browser.ended") + "; sleep 0.3; exit 0' TERM\n"
                         "while :; do sleep 0.05; done\n");
        write("bin/xdg-open", "#!/bin/sh\n"
                              "echo \"$*\" >>" + quoted("opener.log") + "\n"
                              "exec " + quoted("browser") + " \"$1\"\n");
    }
    ~StandInBrowser() {
        for (long pid : pids()) kill(pid_t(pid), SIGKILL);
    }
    StandInBrowser(const StandInBrowser&) = delete;
    StandInBrowser& operator=(const StandInBrowser&) = delete;

    QString browser() const { return folder + "/browser"; }
    QString openerFolder() const { return folder + "/bin"; }  // for PATH
    // The browsers started so far and their URLs, in order; the URLs the opener was given; the
    // browsers that were asked to end.
    std::vector<long> pids() const { return column(read("browser.log"), 0); }
    QStringList urls() const {
        QStringList urls;
        for (const QString& line : lines(read("browser.log"))) urls << line.section(' ', 1);
        return urls;
    }
    QStringList opened() const { return lines(read("opener.log")); }
    std::vector<long> ended() const { return column(read("browser.ended"), 0); }

    // The lines of a stand-in SDK server (after its call is recorded): it adds its pid and a
    // space to pidFile, starts the browser at its page unless told "--no_browser", and listens on the
    // port of its "--port=N" argument with python, saying so as the SDK's server does.
    QString serverScript(const QString& python, const QString& pidFile) const {
        return "printf '%s ' $$ >>" + shellQuoted(pidFile) + "\n"
               "for a; do case $a in --port=*) port=${a#--port=};; esac; done\n"
               "case \" $* \" in *' --no_browser '*) ;; *) " + quoted("browser") +
               " \"http://127.0.0.1:$port/index.html\" & ;; esac\n"
               "exec " + shellQuoted(python) + " -c " + shellQuoted(listener) + " \"$port\"";
    }

private:
    static constexpr const char* listener =
        "import socket, sys\n"
        "port = int(sys.argv[1])\n"
        "s = socket.socket()\n"
        "s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
        "s.bind(('127.0.0.1', port))\n"
        "s.listen(8)\n"
        "print('Now listening at http://127.0.0.1:%d/' % port, flush=True)\n"
        "while True:\n"
        "    c, _ = s.accept()\n"
        "    c.close()\n";

    QString quoted(const QString& name) const { return shellQuoted(folder + "/" + name); }
    void write(const QString& name, const QString& text) const {
        QFile file(folder + "/" + name);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray read(const QString& name) const {
        QFile file(folder + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList lines(const QByteArray& text) { return QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts); }
    static std::vector<long> column(const QByteArray& text, int index) {
        std::vector<long> values;
        for (const QString& line : lines(text)) values.push_back(line.section(' ', index, index).toLong());
        return values;
    }

    QString folder;
};
