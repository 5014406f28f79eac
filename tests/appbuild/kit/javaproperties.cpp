// The properties reader: Java prints each key and value as hexadecimal code units, so that
// line breaks and control characters come back exactly.
#include "tests/appbuild/kit/javaproperties.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/installedtools.h"

namespace {

// Java's reader, run as a single source file: it loads the file given as its first argument and
// prints one line per property, sorted by key, as the key's hex, a space, and the value's hex,
// four digits per UTF-16 code unit.
const char* const readerSource = R"(import java.io.*;
import java.util.*;

public class ReadProperties {
    static String hex(String s) {
        StringBuilder b = new StringBuilder();
        for (char c : s.toCharArray()) b.append(String.format("%04x", (int) c));
        return b.toString();
    }
    public static void main(String[] args) throws Exception {
        Properties properties = new Properties();
        try (InputStream in = new FileInputStream(args[0])) { properties.load(in); }
        for (String key : new TreeSet<>(properties.stringPropertyNames()))
            System.out.println(hex(key) + " " + hex(properties.getProperty(key)));
    }
}
)";

// Turns each group of four hex digits back into one code unit, so "0041" becomes 'A'; a shorter
// tail is dropped, and a group that does not parse gives the code unit 0.
QString fromHex(const QString& hex) {
    QString text;
    for (int i = 0; i + 4 <= hex.size(); i += 4) text += QChar(ushort(hex.mid(i, 4).toUInt(nullptr, 16)));
    return text;
}

}  // namespace

// toolMissing is set only when no java is found; any later failure leaves read false with a reason
// in whyNot.
JavaProperties readPropertiesWithJava(const QString& file) {
    JavaProperties result;
    const QString java = QString::fromStdString(installedTool("java"));
    if (java.isEmpty()) {
        result.whyNot = "no java here (openjdk-17-jdk-headless brings it)";
        result.toolMissing = true;
        return result;
    }
    QTemporaryDir folder;
    QFile source(folder.filePath("ReadProperties.java"));
    if (!source.open(QIODevice::WriteOnly) || source.write(readerSource) < 0) {
        result.whyNot = "cannot write the reader";
        return result;
    }
    source.close();
    QProcess process;
    // The JDK launcher compiles and runs the source file itself, so no class file or classpath is
    // needed.
    process.start(java, {source.fileName(), file});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.whyNot = "java failed: " + QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }
    // Latin-1 is enough, since the output is only hex digits and spaces; trimming drops a '\r'
    // that Windows line ends would leave.
    for (const QString& line : QString::fromLatin1(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.trimmed().split(' ');
        // An empty value prints as nothing after the space, so the trimmed line has one word and
        // words.value(1) gives "", which reads back as an empty value.
        result.values.insert(fromHex(words.value(0)), fromHex(words.value(1)));
    }
    result.read = true;
    return result;
}

JavaProperties readPropertiesWithAnt(const QString& file, const QStringList& names) {
    JavaProperties result;
    const QString ant = QString::fromStdString(installedTool("ant"));
    if (ant.isEmpty()) {
        result.whyNot = "no ant here (Debian's ant brings it)";
        result.toolMissing = true;
        return result;
    }
    QTemporaryDir folder;
    QString references;
    // Each name becomes a propertyref, so echoproperties writes out only the properties asked for.
    for (const QString& name : names) references += "<propertyref name=\"" + name + "\"/>";
    // The path is made absolute here because Ant runs with the temporary folder as its working
    // directory.
    const QByteArray build = ("<project name=\"read\" default=\"read\">\n"
                              "  <property file=\"" + QDir(file).absolutePath() + "\"/>\n"
                              "  <target name=\"read\">\n"
                              "    <echoproperties destfile=\"seen.properties\"><propertyset>" + references +
                              "</propertyset></echoproperties>\n"
                              "  </target>\n</project>\n").toUtf8();
    QFile buildFile(folder.filePath("build.xml"));
    if (!buildFile.open(QIODevice::WriteOnly) || buildFile.write(build) != build.size()) {
        result.whyNot = "cannot write the build file";
        return result;
    }
    buildFile.close();
    QProcess process;
    // Ant's launcher looks for java in the machine's PATH, which the tests' own replaces.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QString::fromStdString(installedToolsPath()));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ant, {"-noinput", "-q", "-buildfile", buildFile.fileName()});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The channels are merged, so the reason holds both Ant's output and its errors.
        result.whyNot = "ant failed: " + QString::fromLocal8Bit(process.readAll());
        return result;
    }
    // seen.properties lies in the working directory; the folder still exists while Java reads it,
    // since locals outlive the return expression.
    return readPropertiesWithJava(folder.filePath("seen.properties"));
}
