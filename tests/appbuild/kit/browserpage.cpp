// Serving a folder with emrun and reading the page back from headless Chromium.
#include "tests/appbuild/kit/browserpage.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include "tests/appbuild/kit/buildlog.h"
#include "tests/installedtools.h"

namespace {

constexpr int serverStartMs = 30000;
constexpr int browserMs = 120000;

int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

}  // namespace

QString chromiumPath() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const std::string path = installedTool(name);
        if (!path.empty()) return QString::fromStdString(path);
    }
    return QString();
}

LoadedPage loadServedPage(const QString& server, const QString& folder, const QString& page, int virtualTimeMs) {
    return loadServedPages(server, folder, {page}, virtualTimeMs).first();
}

QVector<LoadedPage> loadServedPages(const QString& server, const QString& folder, const QStringList& pages,
                                    int virtualTimeMs) {
    const QString browser = chromiumPath();
    if (browser.isEmpty()) return QVector<LoadedPage>(pages.size(), {"no Chromium here", QString()});
    const int port = freePort();
    // The server and the browser are the machine's, with the commands they run.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QString::fromStdString(installedToolsPath()));
    QProcess serving;
    serving.setProcessEnvironment(environment);
    serving.setWorkingDirectory(folder);
    serving.setProcessChannelMode(QProcess::MergedChannels);
    serving.start(server, {"--no_browser", "--hostname=127.0.0.1", "--port=" + QString::number(port), pages.first()});
    QString said;
    const bool listening = waitUntil([&] {
        said += QString::fromLocal8Bit(serving.readAll());
        return said.contains("Now listening at") || serving.state() == QProcess::NotRunning;
    }, serverStartMs);
    if (!listening || !said.contains("Now listening at")) {
        serving.kill();
        serving.waitForFinished();
        return QVector<LoadedPage>(pages.size(), {"the server did not start: " + said, QString()});
    }

    QVector<LoadedPage> loadedPages;
    for (const QString& page : pages) {
        QTemporaryDir profile;
        QProcess loading;
        loading.setProcessEnvironment(environment);
        loading.start(browser, {"--headless", "--disable-gpu", "--no-sandbox", "--user-data-dir=" + profile.path(),
                                "--virtual-time-budget=" + QString::number(virtualTimeMs), "--dump-dom",
                                "http://127.0.0.1:" + QString::number(port) + "/" + QUrl::toPercentEncoding(page)});
        LoadedPage loaded;
        if (!waitUntil([&] { return loading.state() == QProcess::NotRunning; }, browserMs)) {
            loading.kill();
            loaded.problem = "Chromium did not finish";
        }
        loading.waitForFinished();
        loaded.dom = QString::fromUtf8(loading.readAllStandardOutput());
        if (loaded.problem.isEmpty() && loaded.dom.isEmpty())
            loaded.problem = "Chromium showed nothing: " + QString::fromLocal8Bit(loading.readAllStandardError());
        loadedPages.append(loaded);
    }
    serving.kill();
    serving.waitForFinished();
    return loadedPages;
}
