// The WebAssembly builder's dialog: the page's title, output folder, file name, display and
// full-screen options, the assets and the Emscripten SDK folder; it builds the page, shows
// it in the file manager and serves it locally, one server at a time.
#pragma once

#include <memory>

#include "appbuild/appdialogbase.h"
#include "appbuild/webassemblyappsettings.h"
#include "appbuild/webassemblytoolpaths.h"

class LocalWebServer;

namespace Ui {
class WebAssemblyAppDialog;
}

class WebAssemblyAppDialog : public AppDialogBase {
    Q_OBJECT

public:
    explicit WebAssemblyAppDialog(QWidget* parent = nullptr);
    ~WebAssemblyAppDialog() override;

protected:
    QTextEdit* logWidget() override;
    void loadToolPaths() override;
    bool loadOptions() override;
    void setDefaultOptions() override;
    void optionsToWidgets() override;
    void setControlsEnabled(bool on) override;
    bool validateOptions() override;
    void widgetsToOptions() override;
    void saveOptions() override;
    void checkBuild(ILogger& logger) override;
    QString projectFolder() override;
    void releaseProjectFolder() override;
    void recordBuildOutput() override;
    void clearBuildOutput() override;
    void runBuild(ILogger& logger) override;

private Q_SLOTS:
    void on_assetAddBtn_clicked();
    void on_assetRemoveBtn_clicked();
    void on_outputFolderButton_clicked();
    void on_emsdkPathButton_clicked();
    void on_autoSearchButton_clicked();
    void on_createAppBtn_clicked();
    void on_showFilesBtn_clicked();
    void on_runBtn_clicked();

private:
    QString optionFile() const;
    // The first problem: its page shown, its field focused, the message, false.
    bool refuse(int page, QWidget* field, const char* message);
    // Show Web Files and Run: only with a built page to show.
    void enableOutputButtons(bool on);

    std::unique_ptr<Ui::WebAssemblyAppDialog> ui;
    WebAssemblyToolPaths toolPaths;      // saved when the dialog goes
    WebAssemblyAppSettings options;
    std::unique_ptr<LocalWebServer> server;  // Run's; ended with the dialog, that is with the IDE
};
