// The stand-in tools' scripts and their call log.
#include "tests/appbuild/kit/standintools.h"

#include <QFile>
#include <QTextStream>
#include <signal.h>

QString StandInTools::add(const QString& name, const StandInBehaviour& behaviour,
                          const QString& subFolder) const {
    // subFolder may be empty, giving just name; otherwise the script goes to subFolder/name, and
    // write creates the folders.
    QString relative = subFolder.isEmpty() ? name : subFolder + "/" + name;
    QString log = shellQuoted(callLog());
    QString s = "#!/bin/sh\n";
    // The log's quoted path is set in the script itself, so lines in behaviour.script can append
    // to the same log through VORNIC_CALL_LOG.
    s += "VORNIC_CALL_LOG=" + log + "\n";
    // One record per call, appended in a single redirect. For `adb install x.apk` it is "call
    // adb", "cwd /real/folder", "arg install", "arg x.apk", then "end".
    s += "{\n  printf 'call %s\\n' " + shellQuoted(name) + "\n";
    s += "  printf 'cwd %s\\n' \"$(pwd -P)\"\n";
    s += "  for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done\n";
    // The `${V+set}` test records a variable that is set but empty, as "env V=", and skips one
    // that is unset.
    for (const QString& variable : behaviour.recordedVariables)
        s += "  [ \"${" + variable + "+set}\" = set ] && printf 'env %s=%s\\n' " + variable + " \"$" +
             variable + "\"\n";
    s += "  printf 'end\\n'\n} >>\"$VORNIC_CALL_LOG\"\n";
    if (!behaviour.script.isEmpty()) s += behaviour.script + "\n";
    // printf '%s' writes the bytes as given, with no trailing newline and no handling of % or
    // backslashes.
    if (!behaviour.standardOutput.isEmpty())
        s += "printf '%s' " + shellQuoted(QString::fromUtf8(behaviour.standardOutput)) + "\n";
    if (!behaviour.standardError.isEmpty())
        s += "printf '%s' " + shellQuoted(QString::fromUtf8(behaviour.standardError)) + " >&2\n";
    if (behaviour.sleepSeconds > 0) {
        s += "sleep " + QString::number(behaviour.sleepSeconds) + " &\n";
        // The pids file is written with `>`, after sleep has started, so it holds this call's "$$
        // $!" and the last sleeping call overwrites earlier ones.
        s += "echo \"$$ $!\" >" + shellQuoted(path(name + ".pids")) + "\nwait\n";
    }
    s += "exit " + QString::number(behaviour.exitCode) + "\n";
    write(relative, s.toUtf8(), 0755);
    return path(relative);
}

std::vector<StandInCall> StandInTools::calls() const {
    std::vector<StandInCall> calls;
    QString* last = nullptr;  // a value a line break in it continues
    // Each line in the log is one record line. A value holding a line break continues on lines
    // with no prefix: "arg a", then "b", gives the argument "a\nb".
    for (const QString& line : QString::fromUtf8(read("calls.log")).split('\n')) {
        if (line.startsWith("call ")) {
            calls.push_back({line.mid(5), QString(), QStringList(), {}});
            last = &calls.back().tool;
        } else if (calls.empty()) {
            // Lines before the first "call" belong to no call and are skipped.
            continue;
        } else if (line.startsWith("cwd ")) {
            calls.back().folder = line.mid(4);
            last = &calls.back().folder;
        } else if (line.startsWith("arg ")) {
            calls.back().arguments << line.mid(4);
            last = &calls.back().arguments.last();
        } else if (line.startsWith("env ")) {
            // The name runs up to the first '=', so "env A=b=c" records A as "b=c".
            int equals = line.indexOf('=');
            QString& value = calls.back().environment[line.mid(4, equals - 4)];
            value = line.mid(equals + 1);
            last = &value;
        } else if (line == "end") {
            last = nullptr;
        } else if (last) {
            *last += "\n" + line;
        }
    }
    return calls;
}

void StandInTools::clearCalls() const { QFile::remove(callLog()); }

std::vector<long> StandInTools::pids(const QString& name) const {
    std::vector<long> pids;
    // The file holds "pid pid\n". trimmed drops the newline from the second word.
    for (const QString& word : QString::fromUtf8(read(name + ".pids")).split(' ', Qt::SkipEmptyParts))
        pids.push_back(word.trimmed().toLong());
    return pids;
}

bool processAlive(long pid) {
    // Signal 0 only tests that the pid exists. A zombie still passes that test, so its state is
    // read from /proc.
    if (pid <= 0 || kill(pid_t(pid), 0) != 0) return false;
    QFile status(QString("/proc/%1/stat").arg(pid));
    // If the stat file cannot be opened, the process counts as gone.
    if (!status.open(QIODevice::ReadOnly)) return false;
    // The state follows the parenthesised command name.
    QByteArray stat = status.readAll();
    // The last ')' is used because the command name may itself hold ')'. The state letter follows
    // ") ".
    int close = stat.lastIndexOf(')');
    return close < 0 || stat.mid(close + 2, 1) != "Z";
}
