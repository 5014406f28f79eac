// The WebAssembly dialog's options, widgets and buttons.
#include "appbuild/webassemblyappdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "appbuild/assetlist.h"
#include "appbuild/buildfiles.h"
#include "appbuild/localwebserver.h"
#include "appbuild/optionfile.h"
#include "appbuild/webassemblybuild.h"
#include "appbuild/webassemblyscripts.h"
#include "base/qt/idedialogs.h"
#include "base/qt/messagebox.h"
#include "base/qt/qtstrings.h"
#include "base/qt/screenresolutions.h"
#include "base/qt/shellopener.h"
#include "ui_webassemblyappdialog.h"

namespace {

// The tabs' pages.
constexpr int appPage = 0;
constexpr int buildToolsPage = 2;

}  // namespace

WebAssemblyAppDialog::WebAssemblyAppDialog(QWidget* parent)
    : AppDialogBase(parent), ui(std::make_unique<Ui::WebAssemblyAppDialog>()),
      server(std::make_unique<LocalWebServer>()) {
    ui->setupUi(this);
    fillResolutionCombo(ui->resCombo);
}

// The server goes first, while the log it writes to is still there.
WebAssemblyAppDialog::~WebAssemblyAppDialog() { server.reset(); }

QTextEdit* WebAssemblyAppDialog::logWidget() { return ui->logTextEdit; }

QString WebAssemblyAppDialog::optionFile() const { return optionFilePath(".webassemblyoptions"); }

// ---- the options ----

void WebAssemblyAppDialog::loadToolPaths() {
    toolPaths = WebAssemblyToolPaths();  // as the store has it now
    toolPaths.autoSearch(*this);
}

bool WebAssemblyAppDialog::loadOptions() { return options.load(optionFile()); }

void WebAssemblyAppDialog::setDefaultOptions() {
    options = WebAssemblyAppSettings();
    options.outputFolder = defaultBuildFolder();
    options.title = programBaseName();
    options.fileName = programBaseName();
    addReferencedAssets(options.assetFiles);
}

void WebAssemblyAppDialog::saveOptions() {
    if (!isUnnamedProgram()) reportOptionFileSave(optionFile(), options.save(optionFile()));
}

void WebAssemblyAppDialog::optionsToWidgets() {
    ui->emsdkPathEdit->setText(toolPaths.emsdkPath);
    ui->titleEdit->setText(options.title);
    ui->outputFolderEdit->setText(options.outputFolder);
    ui->filenameEdit->setText(options.fileName);
    // The buttons exclude each other: checking one clears the others; another value keeps them.
    if (options.displayMode == DISPLAY_FIXED) ui->modeFixedBtn->setChecked(true);
    if (options.displayMode == DISPLAY_STRETCH) ui->modeStretchBtn->setChecked(true);
    if (options.displayMode == DISPLAY_SCALE) ui->modeScaleBtn->setChecked(true);
    ui->resCombo->setCurrentIndex(options.resolutionIndex);
    ui->fullscreenAllowedCheck->setChecked(options.fullscreenAllowed);
    ui->fullscreenResizeCheck->setChecked(options.fullscreenResize);
    ui->fullscreenHideCursorCheck->setChecked(options.fullscreenHideCursor);
    ui->assetList->clear();
    ui->assetList->addItems(options.assetFiles);
    ui->assetList->sortItems(Qt::AscendingOrder);
    enableOutputButtons(true);
}

void WebAssemblyAppDialog::widgetsToOptions() {
    toolPaths.emsdkPath = ui->emsdkPathEdit->text();
    options.title = ui->titleEdit->text();
    options.outputFolder = ui->outputFolderEdit->text();
    options.fileName = ui->filenameEdit->text();
    options.displayMode = ui->modeFixedBtn->isChecked()     ? DISPLAY_FIXED
                          : ui->modeStretchBtn->isChecked() ? DISPLAY_STRETCH
                                                            : DISPLAY_SCALE;
    options.resolutionIndex = ui->resCombo->currentIndex();
    options.fullscreenAllowed = ui->fullscreenAllowedCheck->isChecked();
    options.fullscreenResize = ui->fullscreenResizeCheck->isChecked();
    options.fullscreenHideCursor = ui->fullscreenHideCursorCheck->isChecked();
    options.assetFiles.clear();
    for (int row = 0; row < ui->assetList->count(); ++row) options.assetFiles << ui->assetList->item(row)->text();
}

bool WebAssemblyAppDialog::refuse(int page, QWidget* field, const char* message) {
    ui->tabs->setCurrentIndex(page);
    field->setFocus();
    showMessageBox(message);
    return false;
}

bool WebAssemblyAppDialog::validateOptions() {
    // Each value is one line of the option file: a line break would move the fields after it.
    const QString title = ui->titleEdit->text();
    if (title.isEmpty()) return refuse(appPage, ui->titleEdit, "Please enter a title");
    if (holdsLineBreak(title)) return refuse(appPage, ui->titleEdit, "Please enter a title without line breaks");
    const QString outputFolder = ui->outputFolderEdit->text();
    if (outputFolder.isEmpty())
        return refuse(appPage, ui->outputFolderEdit,
                      "Please select an output folder to create the WebAssembly build project");
    if (holdsLineBreak(outputFolder))
        return refuse(appPage, ui->outputFolderEdit, "Please enter an output folder without line breaks");
    // The name ends up in the page's file names and on the compiler's command line.
    const QString fileName = ui->filenameEdit->text();
    if (holdsLineBreak(fileName))
        return refuse(appPage, ui->filenameEdit, "Please enter a file name without line breaks");
    if (!isPlainFileName(fileName)) return refuse(appPage, ui->filenameEdit, "Please enter a file name (no folders)");
    // The compiler's script fetches the page's files by the bare name, read as a URL: these
    // would start its query, its fragment or an escape.
    if (fileName.contains(QRegularExpression("[#?%]")))
        return refuse(appPage, ui->filenameEdit,
                      "Please enter a file name without any of # ? % (the page loads its files by this name)");
    // A URL loses a leading space; the compiler refuses a name that starts with '-'.
    if (fileName.startsWith(' ') || fileName.startsWith('-'))
        return refuse(appPage, ui->filenameEdit, "Please enter a file name that starts with neither a space nor -");
    if (ui->emsdkPathEdit->text().isEmpty())
        return refuse(buildToolsPage, ui->emsdkPathEdit, "Please enter the path to 'Emscripten SDK folder'");
    return true;
}

void WebAssemblyAppDialog::setControlsEnabled(bool on) {
    ui->tabs->setEnabled(on);
    ui->createAppBtn->setEnabled(on);
    enableOutputButtons(on);
}

void WebAssemblyAppDialog::enableOutputButtons(bool on) {
    // A recorded page that is not there (removed, or a build before this one was cut short)
    // gives nothing to show or serve.
    const bool built =
        !options.builtProjectFolder.isEmpty() && QFileInfo(options.builtProjectFolder + "distributed/index.html").isFile();
    ui->showFilesBtn->setEnabled(on && built);
    ui->runBtn->setEnabled(on && built);
}

// ---- the build ----

void WebAssemblyAppDialog::checkBuild(ILogger& logger) { checkWebAssemblyBuild(options, toolPaths, logger); }

QString WebAssemblyAppDialog::projectFolder() { return webAssemblyBuildFolder(options); }

// A server left on the folder would serve a page that is gone, and then a half-built one. The
// two are compared as the file system finds them (links followed, "." and ".." gone), so any
// path to the served folder, or to a folder it lies in, ends the server.
void WebAssemblyAppDialog::releaseProjectFolder() {
    const QString served = server->folder();
    if (served.isEmpty()) return;
    const QString servedFolder = QFileInfo(served).canonicalFilePath();
    const QString replaced = QFileInfo(projectFolder()).canonicalFilePath();
    if (servedFolder.isEmpty() || replaced.isEmpty() ||
        (servedFolder != replaced && !servedFolder.startsWith(withTrailingSeparator(replaced))))
        return;
    info(toStdStringLatin1("Stopping the web server, which serves the folder this build replaces: " + served));
    server->stop();
}

void WebAssemblyAppDialog::recordBuildOutput() { options.builtProjectFolder = projectFolder(); }

void WebAssemblyAppDialog::clearBuildOutput() { options.builtProjectFolder.clear(); }

void WebAssemblyAppDialog::runBuild(ILogger& logger) {
    buildWebAssemblyProject(options, toolPaths, *vm, *compiler, logger);
}

// ---- the buttons ----

void WebAssemblyAppDialog::on_assetAddBtn_clicked() { addChosenAssets(this, ui->assetList); }

void WebAssemblyAppDialog::on_assetRemoveBtn_clicked() { removeSelectedAssets(ui->assetList); }

void WebAssemblyAppDialog::on_outputFolderButton_clicked() { chooseOutputFolder(ui->outputFolderEdit); }

void WebAssemblyAppDialog::on_emsdkPathButton_clicked() {
    QString folder = chooseFolder(this, tr("Select directory"), ui->emsdkPathEdit->text(), false);
    if (!folder.isEmpty()) ui->emsdkPathEdit->setText(folder);
}

// Searches for the stored folder, not the typed one, and shows the stored one again.
void WebAssemblyAppDialog::on_autoSearchButton_clicked() {
    toolPaths.autoSearch(*this);
    ui->emsdkPathEdit->setText(toolPaths.emsdkPath);
}

void WebAssemblyAppDialog::on_createAppBtn_clicked() { build(); }

void WebAssemblyAppDialog::on_showFilesBtn_clicked() {
    QString page = options.builtProjectFolder + "distributed/index.html";
    if (QFileInfo::exists(page))
        showInExplorer(page);
    else
        showMessageBox(toStdStringLatin1(page));
}

// Runs nothing from the recorded folder, which an option file can name: only the page
// served there is its choice. The server started before is ended first; why the SDK's server
// cannot be started, and what the server says, go to the log; the desktop's browser opens the
// page once the server answers.
void WebAssemblyAppDialog::on_runBtn_clicked() {
    WebAssemblyToolPaths stored;
    ServerCommand command = webAssemblyRunCommand(stored.emsdkPath, options.builtProjectFolder);
    server->start(command.server, command.program, command.arguments, options.builtProjectFolder, webServerAddress,
                  webServerPort(), webServerPage, *this);
}
