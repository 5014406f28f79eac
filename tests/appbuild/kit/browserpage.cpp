// Serving a folder with emrun and reading the page back from headless Chromium.
#include "tests/appbuild/kit/browserpage.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <vector>

#include "tests/appbuild/kit/buildlog.h"
#include "tests/installedtools.h"

namespace {

constexpr int serverStartMs = 30000;
constexpr int browserMs = 120000;

// Pages load side by side, each in a browser of its own: a page's time is mostly its browser's
// start, one after another well over the suite's time-out on a busy machine.
constexpr int browsersAtOnce = 6;
// How often the browsers that load are looked at when none has ended.
constexpr int loadingPollMs = 200;

// One page in the browser that loads it, with a profile of its own.
struct Loading {
    explicit Loading(int page) : page(page) {}
    const int page;
    QTemporaryDir profile;
    QProcess process;
    QDeadlineTimer deadline{browserMs};
};

void startLoading(Loading& loading, const QString& browser, const QProcessEnvironment& environment,
                  const QString& url, int virtualTimeMs) {
    loading.process.setProcessEnvironment(environment);
    loading.process.start(browser, {"--headless", "--disable-gpu", "--no-sandbox",
                                    "--user-data-dir=" + loading.profile.path(),
                                    "--virtual-time-budget=" + QString::number(virtualTimeMs), "--dump-dom", url});
}

// Until one of the browsers ends, or a moment: their output is read meanwhile.
void waitForAnEnd(const std::vector<std::unique_ptr<Loading>>& running) {
    QEventLoop wake;
    for (const auto& loading : running)
        QObject::connect(&loading->process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &wake,
                         &QEventLoop::quit);
    QTimer::singleShot(loadingPollMs, &wake, &QEventLoop::quit);
    wake.exec();
}

// The page of a browser that ended, or was ended at its time-out.
LoadedPage finishLoading(Loading& loading) {
    LoadedPage loaded;
    if (loading.process.state() != QProcess::NotRunning) {
        loading.process.kill();
        loaded.problem = "Chromium did not finish";
    }
    loading.process.waitForFinished();
    loaded.dom = QString::fromUtf8(loading.process.readAllStandardOutput());
    if (loaded.problem.isEmpty() && loaded.dom.isEmpty())
        loaded.problem = "Chromium showed nothing: " + QString::fromLocal8Bit(loading.process.readAllStandardError());
    return loaded;
}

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

    const QString site = "http://127.0.0.1:" + QString::number(port) + "/";
    QVector<LoadedPage> loadedPages(pages.size());
    std::vector<std::unique_ptr<Loading>> running;
    int next = 0;
    while (next < pages.size() || !running.empty()) {
        while (next < pages.size() && int(running.size()) < browsersAtOnce) {
            running.push_back(std::make_unique<Loading>(next));
            startLoading(*running.back(), browser, environment, site + QUrl::toPercentEncoding(pages[next]),
                         virtualTimeMs);
            ++next;
        }
        waitForAnEnd(running);
        for (auto loading = running.begin(); loading != running.end();) {
            if ((*loading)->process.state() != QProcess::NotRunning && !(*loading)->deadline.hasExpired()) {
                ++loading;
                continue;
            }
            loadedPages[(*loading)->page] = finishLoading(**loading);
            loading = running.erase(loading);
        }
    }
    serving.kill();
    serving.waitForFinished();
    return loadedPages;
}
