// The Windows builder's dialog: the program's title, file name and output folder, how it
// ends and handles errors, its screen mode and its assets; it builds the program, shows it
// in the file manager and runs it through Wine.
#pragma once

#include <memory>

#include "appbuild/appdialogbase.h"
#include "appbuild/windowsappsettings.h"

namespace Ui {
class WindowsAppDialog;
}

class WindowsAppDialog : public AppDialogBase {
    Q_OBJECT

public:
    explicit WindowsAppDialog(QWidget* parent = nullptr);
    ~WindowsAppDialog() override;

protected:
    QTextEdit* logWidget() override;
    bool loadOptions() override;
    void setDefaultOptions() override;
    void optionsToWidgets() override;
    void setControlsEnabled(bool on) override;
    bool validateOptions() override;
    void widgetsToOptions() override;
    void saveOptions() override;
    void checkBuild(ILogger& logger) override;
    QString projectFolder() override;
    void recordBuildOutput() override;
    void clearBuildOutput() override;
    void runBuild(ILogger& logger) override;

private Q_SLOTS:
    void on_createAppBtn_clicked();
    void on_outputFolderButton_clicked();
    void on_fullScreenCheck_clicked();
    void on_borderCheck_clicked();
    void on_showFilesBtn_clicked();
    void on_runBtn_clicked();
    void on_assetRemoveBtn_2_clicked();
    void on_assetAddBtn_2_clicked();

private:
    QString optionFile() const;
    // Full screen and the border decide which of the other screen options apply.
    void applyOptionRules();
    // The first problem: the field's page shown, the field focused, the message, false.
    bool refuse(QWidget* field, const QString& message);
    // Show Files and Run: only with a built program to show.
    void enableOutputButtons(bool on);

    std::unique_ptr<Ui::WindowsAppDialog> ui;
    WindowsAppSettings options;
};
