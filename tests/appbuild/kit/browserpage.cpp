// Serving a folder with emrun and reading the pages back from one headless Chromium.
#include "tests/appbuild/kit/browserpage.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include "tests/appbuild/kit/buildlog.h"
#include "tests/appbuild/kit/devtoolsbrowser.h"
#include "tests/installedtools.h"

namespace {

constexpr int serverStartMs = 30000;
// A page's time in its tab, from the tab's opening to its document read back.
constexpr int pageMs = 120000;
// Pages load side by side, each in a tab of one browser: a browser's start for each page,
// one after another, took longer than the suite's time-out on a busy machine.
constexpr int tabsAtOnce = 6;
// How long one wait for the browser lasts before the tabs' time-outs are looked at.
constexpr int answerWaitMs = 200;

// The document as the browser serializes it.
const char* const documentText = "document.documentElement.outerHTML";

// Loads pages, tabsAtOnce at a time: each tab is opened, attached to, told to send its page
// events, sent to its page, given virtualTimeMs of the page's time once the page has loaded,
// and its document read back; then it is closed. The tabs share the browser's profile.
class TabbedLoad {
public:
    TabbedLoad(DevToolsBrowser& browser, const QStringList& urls, int virtualTimeMs)
        : browser(browser), urls(urls), virtualTimeMs(virtualTimeMs), tabs(urls.size()), loaded(urls.size()) {}

    QVector<LoadedPage> run() {
        while (finished < urls.size()) {
            while (opened < urls.size() && opened - finished < tabsAtOnce) open(opened++);
            if (!browser.answering()) {
                const QString said = QString::fromLocal8Bit(browser.readAllStandardError());
                for (int page = 0; page < urls.size(); ++page) finish(page, "Chromium ended: " + said);
                break;
            }
            const QJsonObject message = browser.next(answerWaitMs);
            if (!message.isEmpty()) take(message);
            for (int page = 0; page < opened; ++page)
                if (!tabs[page].done && tabs[page].deadline.hasExpired()) finish(page, "Chromium did not finish the page");
        }
        return loaded;
    }

private:
    struct Tab {
        QString target, session;
        QDeadlineTimer deadline;
        bool done = false;
    };
    enum class Step { Open, Attach, Enable, Navigate, Read };
    struct Awaited {
        Step step;
        int page;
    };

    void open(int page) {
        tabs[page].deadline = QDeadlineTimer(pageMs);
        await(Step::Open, page, browser.send("Target.createTarget", {{"url", "about:blank"}}));
    }
    void await(Step step, int page, int id) { awaited.insert(id, {step, page}); }

    void take(const QJsonObject& message) {
        if (message.contains("id")) {
            const auto found = awaited.find(message.value("id").toInt());
            if (found == awaited.end()) return;
            const Awaited answered = *found;
            awaited.erase(found);
            if (!tabs[answered.page].done) answer(answered, message);
            return;
        }
        const int page = bySession.value(message.value("sessionId").toString(), -1);
        if (page < 0 || tabs[page].done) return;
        const QString method = message.value("method").toString();
        if (method == "Page.loadEventFired") {
            browser.send("Emulation.setVirtualTimePolicy",
                         {{"policy", "pauseIfNetworkFetchesPending"}, {"budget", virtualTimeMs}}, tabs[page].session);
        } else if (method == "Emulation.virtualTimeBudgetExpired") {
            await(Step::Read, page,
                  browser.send("Runtime.evaluate", {{"expression", documentText}, {"returnByValue", true}},
                               tabs[page].session));
        }
    }

    void answer(const Awaited& answered, const QJsonObject& message) {
        Tab& tab = tabs[answered.page];
        const QJsonObject result = message.value("result").toObject();
        const QString error = message.value("error").toObject().value("message").toString();
        if (!error.isEmpty()) return finish(answered.page, "Chromium refused a step: " + error);
        switch (answered.step) {
        case Step::Open:
            tab.target = result.value("targetId").toString();
            await(Step::Attach, answered.page,
                  browser.send("Target.attachToTarget", {{"targetId", tab.target}, {"flatten", true}}));
            break;
        case Step::Attach:
            tab.session = result.value("sessionId").toString();
            bySession.insert(tab.session, answered.page);
            await(Step::Enable, answered.page, browser.send("Page.enable", {}, tab.session));
            break;
        case Step::Enable:
            // Only now: a navigation sent along with the enabling was seen to stop unloaded.
            await(Step::Navigate, answered.page, browser.send("Page.navigate", {{"url", urls[answered.page]}}, tab.session));
            break;
        case Step::Navigate:
            if (result.contains("errorText"))
                finish(answered.page, "Chromium could not load the page: " + result.value("errorText").toString());
            break;
        case Step::Read:
            if (result.contains("exceptionDetails"))
                finish(answered.page, "Chromium could not read the page: " +
                                          result.value("exceptionDetails").toObject().value("text").toString());
            else
                finish(answered.page, QString(), result.value("result").toObject().value("value").toString());
            break;
        }
    }

    void finish(int page, const QString& problem, const QString& dom = QString()) {
        Tab& tab = tabs[page];
        if (tab.done) return;
        tab.done = true;
        ++finished;
        loaded[page] = {problem, dom};
        if (loaded[page].problem.isEmpty() && dom.isEmpty()) loaded[page].problem = "Chromium showed nothing";
        if (!tab.target.isEmpty() && browser.answering()) browser.send("Target.closeTarget", {{"targetId", tab.target}});
        bySession.remove(tab.session);
    }

    DevToolsBrowser& browser;
    const QStringList urls;
    const int virtualTimeMs;
    QVector<Tab> tabs;
    QVector<LoadedPage> loaded;
    QHash<int, Awaited> awaited;  // by the command's id
    QHash<QString, int> bySession;
    int opened = 0, finished = 0;
};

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

    QStringList urls;
    for (const QString& page : pages)
        urls << "http://127.0.0.1:" + QString::number(port) + "/" + QUrl::toPercentEncoding(page);
    QVector<LoadedPage> loadedPages;
    {
        QTemporaryDir profile;
        DevToolsBrowser chromium(browser, environment, profile.path());
        loadedPages = chromium.whyNotStarted().isEmpty()
                          ? TabbedLoad(chromium, urls, virtualTimeMs).run()
                          : QVector<LoadedPage>(pages.size(), {"Chromium did not start: " + chromium.whyNotStarted(), QString()});
    }
    serving.kill();
    serving.waitForFinished();
    return loadedPages;
}
