// The Android builder dialog: the app's settings, assets, signing and build tools of one
// program, kept in its ".androidoptions" file (the tool paths in the settings store); the
// build of its Android project; and showing, installing and starting the package built.
#pragma once

#include <QString>
#include <memory>

#include "appbuild/androidappsettings.h"
#include "appbuild/androidtoolpaths.h"
#include "appbuild/appdialogbase.h"

class CreateKeystoreDialog;
class QLineEdit;
class Ui_AndroidAppDialog;

class AndroidAppDialog : public AppDialogBase {
    Q_OBJECT

public:
    explicit AndroidAppDialog(QWidget* parent = nullptr);
    // Writes the tool paths once more.
    ~AndroidAppDialog() override;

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
    void recordBuildOutput() override;
    void clearBuildOutput() override;
    void runBuild(ILogger& logger) override;

private Q_SLOTS:
    void on_createAppButton_clicked();
    void on_outputFolderButton_clicked();
    void on_chooseImageButton_clicked();
    void on_assetAddBtn_clicked();
    void on_assetRemoveBtn_clicked();
    void on_releaseBuildRadio_clicked();
    void on_debugBuildRadio_clicked();
    void on_separateKeyPasswordCheck2_clicked();
    void on_keyFilenameButton_clicked();
    void on_createKeyFileButton_clicked();
    void on_androidPathButton_clicked();
    void on_adbPathButton_clicked();
    void on_antPathButton_clicked();
    void on_keyToolPathButton_clicked();
    void on_autoSearchButton_clicked();
    void on_showApkButton_clicked();
    void on_installAndRunButton_clicked();

private:
    // The tool paths into their fields, and from there into the settings store.
    void toolPathsToWidgets();
    void widgetsToToolPaths();
    void showIcon();
    void updateSigningVisibility();
    void updatePackageButtons(bool on);
    void browseForFile(QLineEdit* field, const QString& name, const QString& filter);
    // Selects the tab, focuses the field, shows the message; false.
    bool refuse(QWidget* tab, QWidget* field, const char* message);
    // The package path is set and its file exists; else a message says why not.
    bool packageBuilt();

    std::unique_ptr<Ui_AndroidAppDialog> ui;
    CreateKeystoreDialog* keystoreDialog;  // a child of the dialog
    AndroidToolPaths toolPaths;
    AndroidAppSettings options;
    bool deviceQuestion = true;  // asked until one install and start has succeeded
};
