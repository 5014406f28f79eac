// The Windows dialog's options, widgets, option rules and buttons.
#include "appbuild/windowsappdialog.h"

#include <QFileInfo>

#include "appbuild/assetlist.h"
#include "appbuild/ilogger.h"
#include "appbuild/optionfile.h"
#include "appbuild/projectfolders.h"
#include "appbuild/toolsearch.h"
#include "appbuild/windowsbuild.h"
#include "appbuild/windowsnames.h"
#include "base/debuglog.h"
#include "base/qt/messagebox.h"
#include "base/qt/qtstrings.h"
#include "base/qt/screenresolutions.h"
#include "base/qt/shellopener.h"
#include "ui_windowsappdialog.h"

namespace {

// The search for Wine goes to the debug log, not the dialog's.
class DebugLogLogger final : public ILogger {
public:
    void info(const std::string& text) override { debugOutput(text); }
    void warn(const std::string& text) override { debugOutput(text); }
    void error(const std::string& text) override { debugOutputError(text); }
};

}  // namespace

WindowsAppDialog::WindowsAppDialog(QWidget* parent)
    : AppDialogBase(parent), ui(std::make_unique<Ui::WindowsAppDialog>()) {
    ui->setupUi(this);
    ui->resCombo->addItem("Use desktop resolution");
    fillResolutionCombo(ui->resCombo);
    // The stencil buffer and the start-up choice are kept only through the option file.
    ui->advancedGroupBox->hide();
    ui->startupGroupBox->hide();
}

WindowsAppDialog::~WindowsAppDialog() = default;

QTextEdit* WindowsAppDialog::logWidget() { return ui->logTextEdit; }

QString WindowsAppDialog::optionFile() const { return optionFilePath(".windowsoptions"); }

// ---- the options ----

bool WindowsAppDialog::loadOptions() { return options.load(optionFile()); }

void WindowsAppDialog::setDefaultOptions() {
    options = WindowsAppSettings();
    options.outputFolder = defaultBuildFolder();
    options.title = programBaseName();
    options.fileName = programBaseName();
    addReferencedAssets(options.assetFiles);
}

void WindowsAppDialog::saveOptions() {
    if (!isUnnamedProgram()) reportOptionFileSave(optionFile(), options.save(optionFile()));
}

void WindowsAppDialog::optionsToWidgets() {
    ui->titleEdit->setText(options.title);
    ui->filenameEdit->setText(options.fileName);
    ui->outputFolderEdit->setText(options.outputFolder);
    // Each group's buttons exclude each other: checking the one that matches clears the rest.
    const std::pair<QRadioButton*, bool> choices[] = {
        {ui->finishCloseBtn, options.finishMode == WindowsAppSettings::FINISH_CLOSE},
        {ui->finishWaitKeyBtn, options.finishMode == WindowsAppSettings::FINISH_WAIT_KEY},
        {ui->finishWaitCloseBtn, options.finishMode == WindowsAppSettings::FINISH_WAIT_CLOSE},
        {ui->errorCloseBtn, options.errorMode == WindowsAppSettings::ERROR_JUST_CLOSE},
        {ui->errorGeneralBtn, options.errorMode == WindowsAppSettings::ERROR_GENERAL_MESSAGE},
        {ui->errorSpecificBtn, options.errorMode == WindowsAppSettings::ERROR_WITH_LINE},
        {ui->depthDesktopBtn, options.colourDepth == WindowsAppSettings::DEPTH_DESKTOP},
        {ui->depth16Btn, options.colourDepth == WindowsAppSettings::DEPTH_16},
        {ui->depth32Btn, options.colourDepth == WindowsAppSettings::DEPTH_32},
        {ui->createWindowBtn, options.createWindowAtStart},
        {ui->dontCreateWindowBtn, !options.createWindowAtStart},
    };
    for (const auto& choice : choices)
        if (choice.second) choice.first->setChecked(true);
    ui->escQuitCheck->setChecked(options.escQuits);
    ui->portraitCheck->setChecked(options.portrait);
    ui->stencilCheck->setChecked(options.stencil);
    ui->fullScreenCheck->setChecked(options.fullScreen);
    ui->borderCheck->setChecked(options.border);
    ui->resizeCheck->setChecked(options.allowResizing);
    ui->resCombo->setCurrentIndex(options.resolutionIndex);
    ui->assetList_2->clear();
    ui->assetList_2->addItems(options.assetFiles);
    ui->assetList_2->sortItems(Qt::AscendingOrder);
    enableOutputButtons(true);
    applyOptionRules();
}

void WindowsAppDialog::widgetsToOptions() {
    options.title = ui->titleEdit->text();
    options.outputFolder = ui->outputFolderEdit->text();
    options.fileName = ui->filenameEdit->text();
    options.finishMode = ui->finishCloseBtn->isChecked()     ? WindowsAppSettings::FINISH_CLOSE
                         : ui->finishWaitKeyBtn->isChecked() ? WindowsAppSettings::FINISH_WAIT_KEY
                                                             : WindowsAppSettings::FINISH_WAIT_CLOSE;
    options.errorMode = ui->errorCloseBtn->isChecked()     ? WindowsAppSettings::ERROR_JUST_CLOSE
                        : ui->errorGeneralBtn->isChecked() ? WindowsAppSettings::ERROR_GENERAL_MESSAGE
                                                           : WindowsAppSettings::ERROR_WITH_LINE;
    options.escQuits = ui->escQuitCheck->isChecked();
    options.resolutionIndex = ui->resCombo->currentIndex();
    options.portrait = ui->portraitCheck->isChecked();
    options.colourDepth = ui->depthDesktopBtn->isChecked() ? WindowsAppSettings::DEPTH_DESKTOP
                          : ui->depth16Btn->isChecked()    ? WindowsAppSettings::DEPTH_16
                                                           : WindowsAppSettings::DEPTH_32;
    options.stencil = ui->stencilCheck->isChecked();
    options.fullScreen = ui->fullScreenCheck->isChecked();
    options.border = ui->borderCheck->isChecked();
    options.allowResizing = ui->resizeCheck->isChecked();
    options.createWindowAtStart = ui->createWindowBtn->isChecked();
    options.assetFiles.clear();
    for (int row = 0; row < ui->assetList_2->count(); ++row) options.assetFiles << ui->assetList_2->item(row)->text();
}

// A full-screen program has no portrait swap, no resizing and a chosen colour depth; a
// windowed one uses the desktop's depth and may resize only with a border.
void WindowsAppDialog::applyOptionRules() {
    const bool fullScreen = ui->fullScreenCheck->isChecked();
    const bool border = ui->borderCheck->isChecked();
    ui->colourGroupBox->setEnabled(fullScreen);
    ui->borderCheck->setEnabled(!fullScreen);
    ui->resizeCheck->setEnabled(!fullScreen && border);
    ui->portraitCheck->setEnabled(!fullScreen);
    if (fullScreen) {
        ui->resizeCheck->setChecked(false);
        ui->portraitCheck->setChecked(false);
    } else {
        ui->depthDesktopBtn->setChecked(true);
    }
    if (!border) ui->resizeCheck->setChecked(false);
}

bool WindowsAppDialog::refuse(QWidget* field, const QString& message) {
    ui->tabWidget->setCurrentWidget(field == ui->assetList_2 ? ui->assetsTab : ui->programTab);
    field->setFocus();
    showMessageBox(toStdStringLatin1(message));
    return false;
}

bool WindowsAppDialog::validateOptions() {
    // Each value is one line of the option file: a line break would move the fields after it.
    const QString title = ui->titleEdit->text();
    if (title.isEmpty()) return refuse(ui->titleEdit, "Please enter a title");
    if (holdsLineBreak(title)) return refuse(ui->titleEdit, "Please enter a title without line breaks");
    const QString outputFolder = ui->outputFolderEdit->text();
    if (outputFolder.isEmpty())
        return refuse(ui->outputFolderEdit, "Please select an output folder to create the Windows build project");
    if (holdsLineBreak(outputFolder))
        return refuse(ui->outputFolderEdit, "Please enter an output folder without line breaks");
    const QString fileName = ui->filenameEdit->text();
    if (fileName.isEmpty()) return refuse(ui->filenameEdit, "Please enter a file name");
    if (holdsLineBreak(fileName)) return refuse(ui->filenameEdit, "Please enter a file name without line breaks");
    if (!isWindowsFileName(fileName))
        return refuse(ui->filenameEdit, "Please enter a file name without a folder or any of \\ / : * ? \" < > |");
    // makensis keeps a "$$" in a File or OutFile path as it stands and reads a "$" elsewhere
    // as a variable, and a template may use the name in both (through one !define too): no
    // spelling of a '$' is right in every place.
    if (fileName.contains('$'))
        return refuse(ui->filenameEdit,
                      "Please enter a file name without $ (the installer script would read it as a variable)");
    const QString programFileWhy = whyWindowsCannotHold(QFileInfo(fileName).completeBaseName() + ".exe");
    if (!programFileWhy.isEmpty()) return refuse(ui->filenameEdit, "Please enter another file name: " + programFileWhy);
    // The installer puts each asset on Windows under its own name, where the program looks.
    for (int row = 0; row < ui->assetList_2->count(); ++row) {
        QListWidgetItem* item = ui->assetList_2->item(row);
        const QString why = whyWindowsCannotHoldPath(item->text());
        if (why.isEmpty()) continue;
        ui->assetList_2->setCurrentItem(item);
        return refuse(ui->assetList_2, "Please rename the asset " + item->text() + ": " + why);
    }
    return true;
}

void WindowsAppDialog::setControlsEnabled(bool on) {
    ui->tabWidget->setEnabled(on);
    ui->createAppBtn->setEnabled(on);
    enableOutputButtons(on);
}

void WindowsAppDialog::enableOutputButtons(bool on) {
    // A recorded program that is not there (removed, or a build before this one was cut short)
    // gives nothing to show or run.
    const bool built = !options.exeFile.isEmpty() && QFileInfo(options.exeFile).isFile();
    ui->showFilesBtn->setEnabled(on && built);
    ui->runBtn->setEnabled(on && built);
}

// ---- the build ----

QString WindowsAppDialog::projectFolder() { return windowsProjectFolder(options.outputFolder); }

void WindowsAppDialog::recordBuildOutput() { options.exeFile = options.builtProgramFile(); }

void WindowsAppDialog::clearBuildOutput() { options.exeFile.clear(); }

void WindowsAppDialog::checkBuild(ILogger& logger) { checkWindowsBuild(options, logger); }

void WindowsAppDialog::runBuild(ILogger& logger) { buildWindowsProject(options, *vm, *compiler, logger); }

// ---- the buttons ----

void WindowsAppDialog::on_createAppBtn_clicked() { build(); }

void WindowsAppDialog::on_outputFolderButton_clicked() { chooseOutputFolder(ui->outputFolderEdit); }

void WindowsAppDialog::on_fullScreenCheck_clicked() { applyOptionRules(); }

void WindowsAppDialog::on_borderCheck_clicked() { applyOptionRules(); }

void WindowsAppDialog::on_showFilesBtn_clicked() {
    if (QFileInfo::exists(options.exeFile))
        showInExplorer(options.exeFile);
    else
        showMessageBox(toStdStringLatin1(options.exeFile));
}

// Starts only the program these options build (an option file could name any other as the
// last build), through Wine. Without Wine or the program nothing starts.
void WindowsAppDialog::on_runBtn_clicked() {
    const QString program = options.builtProgramFile();
    if (options.exeFile != program || !QFileInfo::exists(program)) {
        debugOutput("Run: no built program at " + options.exeFile);
        return;
    }
    DebugLogLogger debugLog;
    const std::string wine = findInPath("wine", debugLog);
    if (!wine.empty()) startDetached(fromStdStringPath(wine), QFileInfo(program).absolutePath(), {program});
}

void WindowsAppDialog::on_assetRemoveBtn_2_clicked() { removeSelectedAssets(ui->assetList_2); }

void WindowsAppDialog::on_assetAddBtn_2_clicked() { addChosenAssets(this, ui->assetList_2); }
