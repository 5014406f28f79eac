// The tool runner's texts, and the start's check.
#include "appbuild/toolfailures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "base/qt/qtstrings.h"
#include "platform/linuxchildsignals.h"
#include "platform/linuxprogramstart.h"

namespace {

int whyNotExecutable(const QString& path) { return platform::whyNotExecutable(toStdStringPath(path)); }

QString reasonOf(int error) { return QString::fromLocal8Bit(platform::systemReason(error).c_str()); }

// Maps an errno to the shell's code. ENOENT or ENOTDIR (nothing there, or a part of the path is
// not a folder) gives 127, and any other error gives 126. An error of 0 gives the empty problem,
// with exit code 0, meaning the program can be started.
ToolStartProblem problemOf(int error) {
    if (error == 0) return {};
    const int code = error == ENOENT || error == ENOTDIR ? toolNotFoundCode : toolNotExecutableCode;
    return {code, reasonOf(error)};
}

// An executable file: a script whose "#!" line names an interpreter that cannot be executed
// cannot be started either, as a shell says ("bad interpreter").
ToolStartProblem interpreterProblem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray start = file.read(256);
    if (!start.startsWith("#!")) return {};
    // The interpreter is the first word of the "#!" line, taken from the first 256 bytes only: "#!
    // /bin/sh -e" is trimmed to "/bin/sh -e", then cut at the first space or tab, giving
    // "/bin/sh".
    const QByteArray interpreter = start.mid(2).split('\n').value(0).trimmed().split(' ').value(0).split('\t').value(0);
    // An empty interpreter is taken as no problem here.
    const int error = interpreter.isEmpty() ? 0 : platform::whyNotExecutable(interpreter.toStdString());
    if (error == 0) return {};
    return {toolNotExecutableCode, "bad interpreter " + QFile::decodeName(interpreter) + ": " + reasonOf(error)};
}

ToolStartProblem problemOfFile(const QString& path) {
    const int error = whyNotExecutable(path);
    // The file's own check comes first, and only a file that can be executed has its "#!" line
    // read.
    return error != 0 ? problemOf(error) : interpreterProblem(path);
}

}  // namespace

ToolStartProblem toolStartProblem(const QString& program, const QString& workingFolder) {
    // An empty program is told as not found, code 127.
    if (program.isEmpty()) return problemOf(ENOENT);
    if (program.contains('/')) {
        // A relative path with no working folder is checked as given, that is, from the current
        // folder.
        const QString path = QFileInfo(program).isAbsolute() || workingFolder.isEmpty()
                                 ? program
                                 : QDir(workingFolder).filePath(program);
        return problemOfFile(path);
    }
    // As a shell looks: the first that can be executed is taken; one found that cannot is the
    // reason when no other can.
    int error = ENOENT;
    for (const QString& folder : qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts)) {
        // Relative PATH entries are skipped, so a program found here never comes from the current
        // folder.
        if (QFileInfo(folder).isRelative()) continue;
        const int why = whyNotExecutable(folder + "/" + program);
        // The first match that can be executed ends the search, and only its interpreter is still
        // checked.
        if (why == 0) return interpreterProblem(folder + "/" + program);
        // A match that cannot be executed (EACCES, say) becomes the reason, but a later folder
        // holding one that can still wins. With several such matches, the last one's error is
        // told.
        if (why != ENOENT && why != ENOTDIR) error = why;
    }
    return problemOf(error);
}

// Where the check finds nothing, the reason is the start's text after its last ": ", with code
// 126.
ToolStartProblem failedStartProblem(const QString& program, const QString& workingFolder, const QString& startError) {
    const ToolStartProblem found = toolStartProblem(program, workingFolder);
    // The start's text leads with the call that failed ("execvp: Exec format error").
    return found.exitCode != 0 ? found : ToolStartProblem{toolNotExecutableCode, startError.section(": ", -1)};
}

QString toolStartFailedText(const QString& program, const ToolStartProblem& problem) {
    return "Could not start " + program + ": " + problem.reason + "\nExit code: " + QString::number(problem.exitCode);
}

QString toolExitFailedText(const QString& program, int exitCode) {
    return program + " failed.\nExit code: " + QString::number(exitCode);
}

QString toolSignalledText(const QString& program, int signal) {
    return program + " failed.\nEnded by signal " + QString::number(signal) + " (" +
           QString::fromLocal8Bit(platform::signalName(signal).c_str()) + ")";
}

QString toolTimedOutText(const QString& program, int timeoutMs) {
    // Seconds round up: 1500 ms gives 2 seconds, 1000 ms gives "1 second", 0 gives "0 seconds".
    const int seconds = (timeoutMs + 999) / 1000;
    return program + " was stopped: it did not finish within " + QString::number(seconds) +
           (seconds == 1 ? " second" : " seconds");
}

QString toolStoppedText(const QString& program, bool quitting) {
    return program + (quitting ? " was stopped: Vornic Mobile was asked to quit" : " was stopped");
}

QString toolStoppedForCancelledQuitText(const QString& program) {
    return program + " was stopped when Vornic Mobile was asked to quit; the quit was cancelled";
}

// The text is stored as Latin-1, and what() returns it.
ToolFailed::ToolFailed(const QString& text) : std::runtime_error(toStdStringLatin1(text)) {}

// The program and the quitting flag are kept so that stoppedToolLine can swap this text for the
// cancelled-quit one.
ToolStopped::ToolStopped(const QString& program, bool quitting)
    : ToolFailed(toolStoppedText(program, quitting)), tool(program), quitting(quitting) {}
