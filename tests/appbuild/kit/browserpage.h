// A built page as a browser shows it: the folder served on the loopback address by the SDK's
// own server (emrun), the page loaded by headless Chromium, and the document it holds once
// its scripts ran. For tests that need the real tools; each says when one is missing.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

struct LoadedPage {
    QString problem;  // why nothing was loaded; "" when dom holds the page
    QString dom;      // the document as Chromium serializes it
};

// The machine's Chromium (installedTool), or "" when it is not installed.
QString chromiumPath();

// Serves folder with server (an emrun) and loads page from it in Chromium, letting its
// scripts run for up to virtualTimeMs of the page's time once it has loaded.
LoadedPage loadServedPage(const QString& server, const QString& folder, const QString& page,
                          int virtualTimeMs = 10000);
// The same for each of pages, from one server, in tabs of one browser, several loading at
// once; a problem of the server's or the browser's is every page's.
QVector<LoadedPage> loadServedPages(const QString& server, const QString& folder, const QStringList& pages,
                                    int virtualTimeMs = 10000);
