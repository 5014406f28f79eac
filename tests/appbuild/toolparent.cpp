// vornic-tool-parent PROGRAM [ARGS...]: starts the program as the IDE starts its tools and
// waits to be killed; the test of a tool that ends with the process that started it.
#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include "appbuild/toolprocess.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) return 64;
    ToolProcess tool;
    tool.start(arguments.takeFirst(), arguments);
    if (!tool.waitForStarted()) return 1;
    QThread::sleep(60);
    return 0;
}
