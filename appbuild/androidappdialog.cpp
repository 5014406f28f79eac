// The Android builder dialog: options, form, validation, browsing and the package buttons.
#include "appbuild/androidappdialog.h"

#include <QFileInfo>
#include <QPixmap>

#include "appbuild/androidprojectbuild.h"
#include "appbuild/assetlist.h"
#include "appbuild/buildfiles.h"
#include "appbuild/createkeystoredialog.h"
#include "appbuild/optionfile.h"
#include "appbuild/projectfolders.h"
#include "appbuild/runprocess.h"
#include "base/qt/idedialogs.h"
#include "base/qt/messagebox.h"
#include "base/qt/qtstrings.h"
#include "base/qt/shellopener.h"
#include "ui_androidappdialog.h"

namespace {

const char* const packageNameLikeText = "Please enter a package name like: com.company.product";
// The tools have no extension here, and "*.*" would hide files without one.
const char* const toolFilter = "All files (*)";
const char* const keystoreFilter = "Keystore files (*.keystore);;All files (*)";
// The preview keeps the dialog's layout whatever the icon's size.
constexpr int iconPreviewSize = 64;

}  // namespace

// The key store dialog is made a child of this one, so Qt deletes it with the dialog; the tool
// paths are read from the settings store here and written back by the destructor.
AndroidAppDialog::AndroidAppDialog(QWidget* parent)
    : AppDialogBase(parent), ui(std::make_unique<Ui_AndroidAppDialog>()) {
    ui->setupUi(this);
    keystoreDialog = new CreateKeystoreDialog(this);
    toolPaths.load();
}

// This keeps paths taken from the fields by widgetsToToolPaths, such as an adb path typed before
// an install, which may not have been saved since.
AndroidAppDialog::~AndroidAppDialog() { toolPaths.save(); }

QTextEdit* AndroidAppDialog::logWidget() { return ui->logTextEdit; }

// ---- options ----

void AndroidAppDialog::loadToolPaths() {
    // A fresh value, so a key never stored gives an empty path that the search then fills.
    AndroidToolPaths stored;
    stored.load();
    // Every path the dialog held is replaced, so each load starts from the store rather than from
    // what the fields showed.
    toolPaths = stored;
    toolPaths.save();
    // The search fills only the paths still empty; what it finds reaches the store when
    // toolPathsToWidgets or the destructor saves.
    toolPaths.autoSearch(*this);
}

bool AndroidAppDialog::loadOptions() {
    // False, with the record left as it was, when the file cannot be opened or holds a format
    // version other than 5 or 6.
    return readAndroidOptionFile(optionFilePath(".androidoptions"), options);
}

// The icon, the orientation and the package path stay from the program before.
void AndroidAppDialog::setDefaultOptions() {
    // With a base name of ball and the program in /games, this gives the package name
    // com.mycompany.ball and the key store /games/ball.keystore.
    const QString base = programBaseName();
    const QString folder = QFileInfo(programPath).absolutePath();
    options.title = base;
    // The base name goes in as it is: one holding a space or starting with a digit gives a name
    // that validateOptions refuses until it is edited.
    options.packageName = "com.mycompany." + base;
    options.outputFolder = defaultBuildFolder();
    options.versionCode = 1;
    options.autoIncrement = true;
    options.versionName = "1.0";
    options.releaseBuild = false;
    options.keyName = base;
    options.keyStoreFile = folder + "/" + base + ".keystore";
    // The passwords and the key password's switch are cleared, so none carries over from the
    // program before.
    options.keyStorePassword.clear();
    options.keyPassword.clear();
    options.separateKeyPassword = false;
    addReferencedAssets(options.assetFiles);
}

void AndroidAppDialog::saveOptions() {
    if (isUnnamedProgram()) return;
    const QString path = optionFilePath(".androidoptions");
    // writeAndroidOptionFile answers empty when written and with the reason otherwise; that answer
    // goes to reportOptionFileSave along with the path.
    reportOptionFileSave(path, writeAndroidOptionFile(path, options));
}

QString AndroidAppDialog::projectFolder() { return androidProjectFolder(options.outputFolder); }

void AndroidAppDialog::recordBuildOutput() {
    // The path is taken before the version code is raised, so it comes from the options the build
    // just used.
    options.apkFile = androidPackagePath(options);
    // With autoIncrement on, a build at version code 7 leaves 8 for the next one; at the largest
    // 32-bit value it stays put.
    if (options.autoIncrement) options.raiseVersionCode();
}

// An empty path turns off the package buttons at their next update and makes packageBuilt ask for
// a build first.
void AndroidAppDialog::clearBuildOutput() { options.apkFile.clear(); }

void AndroidAppDialog::checkBuild(ILogger& logger) { checkAndroidBuild(options, toolPaths, logger); }

void AndroidAppDialog::runBuild(ILogger& logger) {
    // vm and compiler are dereferenced here, so both must be set before a build runs.
    buildAndroidProject(options, toolPaths, *vm, *compiler, logger);
}

// ---- the form ----

void AndroidAppDialog::toolPathsToWidgets() {
    ui->androidPathEdit->setText(toolPaths.androidPath);
    ui->adbPathEdit->setText(toolPaths.adbPath);
    ui->antPathEdit->setText(toolPaths.antPath);
    ui->keyToolPathEdit->setText(toolPaths.keyToolPath);
    // Saving here means a search's results reach the store as soon as they are shown.
    toolPaths.save();
}

void AndroidAppDialog::widgetsToToolPaths() {
    // This only copies the fields into memory; the store is written by the next toolPathsToWidgets
    // or by the destructor.
    toolPaths.androidPath = ui->androidPathEdit->text();
    toolPaths.adbPath = ui->adbPathEdit->text();
    toolPaths.antPath = ui->antPathEdit->text();
    toolPaths.keyToolPath = ui->keyToolPathEdit->text();
}

void AndroidAppDialog::optionsToWidgets() {
    toolPathsToWidgets();
    ui->titleEdit->setText(options.title);
    ui->packageNameEdit->setText(options.packageName);
    ui->outputFolderEdit->setText(options.outputFolder);
    ui->versionCodeEdit->setText(QString::number(options.versionCode));
    ui->versionNameEdit->setText(options.versionName);
    ui->keyFilenameEdit->setText(options.keyStoreFile);
    ui->keyNameEdit->setText(options.keyName);
    ui->keyFilePasswordEdit->setText(options.keyStorePassword);
    ui->keyNamePasswordEdit->setText(options.keyPassword);
    ui->autoIncCheck->setChecked(options.autoIncrement);
    ui->separateKeyPasswordCheck2->setChecked(options.separateKeyPassword);
    (options.releaseBuild ? ui->releaseBuildRadio : ui->debugBuildRadio)->setChecked(true);
    // Another value leaves the radios as they are.
    switch (options.orientation) {
    case AndroidAppSettings::ORIENTATION_LANDSCAPE: ui->orientationLandscapeRadio->setChecked(true); break;
    case AndroidAppSettings::ORIENTATION_PORTRAIT: ui->orientationPortraitRadio->setChecked(true); break;
    case AndroidAppSettings::ORIENTATION_BOTH: ui->orientationBothRadio->setChecked(true); break;
    default: break;
    }
    ui->assetList->clear();
    ui->assetList->addItems(options.assetFiles);
    // Sorting here also sets the order in which widgetsToOptions reads the rows back.
    ui->assetList->sortItems(Qt::AscendingOrder);
    // This must come after the release radio is set above, since it reads that radio and the
    // separate key password box.
    updateSigningVisibility();
    updatePackageButtons(true);
    showIcon();
}

// iconFile and apkFile have no field: the icon chooser and the build set them in the record
// directly, so they pass through here unchanged.
void AndroidAppDialog::widgetsToOptions() {
    widgetsToToolPaths();
    options.title = ui->titleEdit->text();
    options.packageName = ui->packageNameEdit->text();
    options.outputFolder = ui->outputFolderEdit->text();
    options.versionCode = ui->versionCodeEdit->text().toInt();  // 0 when unreadable
    options.versionName = ui->versionNameEdit->text();
    options.keyStoreFile = ui->keyFilenameEdit->text();
    options.keyName = ui->keyNameEdit->text();
    options.keyStorePassword = ui->keyFilePasswordEdit->text();
    options.autoIncrement = ui->autoIncCheck->isChecked();
    options.separateKeyPassword = ui->separateKeyPasswordCheck2->isChecked();
    // With the box unchecked the hidden field's text is dropped, so a key password is kept only
    // when it is used.
    options.keyPassword = options.separateKeyPassword ? ui->keyNamePasswordEdit->text() : QString();
    options.releaseBuild = ui->releaseBuildRadio->isChecked();
    // When neither landscape nor portrait is checked, including when no radio is, the value
    // becomes ORIENTATION_BOTH.
    options.orientation = ui->orientationLandscapeRadio->isChecked() ? AndroidAppSettings::ORIENTATION_LANDSCAPE
                          : ui->orientationPortraitRadio->isChecked() ? AndroidAppSettings::ORIENTATION_PORTRAIT
                                                                      : AndroidAppSettings::ORIENTATION_BOTH;
    options.assetFiles.clear();
    for (int row = 0; row < ui->assetList->count(); ++row) options.assetFiles << ui->assetList->item(row)->text();
}

void AndroidAppDialog::setControlsEnabled(bool on) {
    // The tab pages and the build button follow on directly; the package buttons also need a
    // package file on disk.
    ui->tabs->setEnabled(on);
    ui->createAppButton->setEnabled(on);
    updatePackageButtons(on);
}

void AndroidAppDialog::updatePackageButtons(bool on) {
    // A recorded package that is not there (removed, or a build before this one was cut short)
    // gives nothing to show or install.
    bool built = on && !options.apkFile.isEmpty() && QFileInfo(options.apkFile).isFile();
    ui->showApkButton->setEnabled(built);
    ui->installAndRunButton->setEnabled(built);
}

void AndroidAppDialog::showIcon() {
    // The template's icon where the build looks for it, so the line names the path tried.
    QString path = options.iconFile.isEmpty() ? androidDefaultIconPath() : options.iconFile;
    // Only a regular file is opened: a FIFO would hold the dialog before it shows.
    const QFileInfo file(path);
    if (file.exists() && !file.isFile()) {
        ui->iconImageLabel->hide();
        error(toStdStringLatin1("Icon file is not a regular file: " + path));
        return;
    }
    // A null pixmap covers both a missing file and one Qt cannot read as an image.
    QPixmap icon(path);
    if (icon.isNull()) {
        ui->iconImageLabel->hide();
        error(toStdStringLatin1("Icon file not found: " + path));
        return;
    }
    // Only a larger icon is scaled, and its shape is kept: 128 by 96 becomes 64 by 48, while 48 by
    // 48 is shown as it is.
    if (icon.width() > iconPreviewSize || icon.height() > iconPreviewSize)
        icon = icon.scaled(iconPreviewSize, iconPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ui->iconImageLabel->setPixmap(icon);
    ui->iconImageLabel->show();
}

void AndroidAppDialog::updateSigningVisibility() {
    bool release = ui->releaseBuildRadio->isChecked();
    for (QWidget* row : std::initializer_list<QWidget*>{
             ui->keyFilenameLabel, ui->keyFilenameEdit, ui->keyFilenameButton, ui->keyFilePasswordLabel,
             ui->keyFilePasswordEdit, ui->keyNameLabel, ui->keyNameEdit, ui->separateKeyPasswordCheck2,
             ui->createKeyFileButton})
        row->setVisible(release);
    // The key password row needs both a release build and the separate password box, so it stays
    // hidden for a debug build even with the box checked.
    bool keyPassword = release && ui->separateKeyPasswordCheck2->isChecked();
    ui->keyNamePasswordLabel->setVisible(keyPassword);
    ui->keyNamePasswordEdit->setVisible(keyPassword);
}

// ---- validation ----

bool AndroidAppDialog::refuse(QWidget* tab, QWidget* field, const char* message) {
    // The tab is brought forward before the focus is set, so the field that failed is on screen
    // when the message appears.
    ui->tabs->setCurrentWidget(tab);
    field->setFocus();
    showMessageBox(message);
    return false;
}

// This reads the fields as typed rather than the record, except for the icon, which has no field;
// it stops at the first fault, going through the app, signing and build tools tabs in that order.
bool AndroidAppDialog::validateOptions() {
    // Each value is one line of the option file: a line break would move the fields after it.
    QWidget* app = ui->appTab;
    const QString title = ui->titleEdit->text();
    if (title.isEmpty()) return refuse(app, ui->titleEdit, "Please enter a title");
    if (holdsLineBreak(title)) return refuse(app, ui->titleEdit, "Please enter a title without line breaks");
    const QString packageName = ui->packageNameEdit->text();
    if (packageName.isEmpty()) return refuse(app, ui->packageNameEdit, "Please enter a package name");
    // Also refuses what is no Java package name: it goes into the manifest and adb's commands.
    if (!isJavaPackageName(packageName)) return refuse(app, ui->packageNameEdit, packageNameLikeText);
    const QString outputFolder = ui->outputFolderEdit->text();
    if (outputFolder.isEmpty())
        return refuse(app, ui->outputFolderEdit, "Please select an output folder to create the Android build project");
    if (holdsLineBreak(outputFolder))
        return refuse(app, ui->outputFolderEdit, "Please enter an output folder without line breaks");
    bool number = false;
    // Base 10 with a success flag: "12" passes, "0" and "-3" fail the sign test, and "abc" or
    // "2147483648", which does not fit an int, fail the flag.
    int versionCode = ui->versionCodeEdit->text().toInt(&number, 10);
    if (!number || versionCode <= 0)
        return refuse(app, ui->versionCodeEdit,
                      "Please enter an internal version #.\nThis must be a number greater than 0.");
    const QString versionName = ui->versionNameEdit->text();
    if (versionName.isEmpty()) return refuse(app, ui->versionNameEdit, "Please enter a display version");
    if (holdsLineBreak(versionName))
        return refuse(app, ui->versionNameEdit, "Please enter a display version without line breaks");
    // The chooser gives any name the file system holds.
    if (holdsLineBreak(options.iconFile))
        return refuse(app, ui->chooseImageButton, "Please choose an icon whose file name holds no line break");

    QWidget* signing = ui->signingTab;
    // The key store, its password and the key name are required only for a release build.
    if (ui->releaseBuildRadio->isChecked()) {
        if (ui->keyFilenameEdit->text().isEmpty())
            return refuse(signing, ui->keyFilenameEdit,
                          "Please browse to the code signing keyfile. Or click 'Create Key File...' to create a new one.");
        // Both go into "ant.properties", where a line break would start another property.
        if (containsControlCharacter(ui->keyFilenameEdit->text()))
            return refuse(signing, ui->keyFilenameEdit,
                          "Please enter a key store file name without control characters (such as line breaks)");
        if (ui->keyFilePasswordEdit->text().isEmpty())
            return refuse(signing, ui->keyFilePasswordEdit, "Please enter the password to the code signing keyfile");
        if (ui->keyNameEdit->text().isEmpty())
            return refuse(signing, ui->keyNameEdit, "Please enter the code signing key name");
        if (containsControlCharacter(ui->keyNameEdit->text()))
            return refuse(signing, ui->keyNameEdit,
                          "Please enter a code signing key name without control characters (such as line breaks)");
        // Ant's signing would read it as an option.
        if (ui->keyNameEdit->text().startsWith('-'))
            return refuse(signing, ui->keyNameEdit,
                          "Please enter a code signing key name that does not start with \"-\" (Ant would take it for an option)");
        if (ui->separateKeyPasswordCheck2->isChecked() && ui->keyNamePasswordEdit->text().isEmpty())
            return refuse(signing, ui->keyNamePasswordEdit, "Please enter the password for the code signing key");
    }
    // Kept in the option file for a debug build too.
    if (holdsLineBreak(ui->keyFilenameEdit->text()))
        return refuse(signing, ui->keyFilenameEdit, "Please enter a key store file name without line breaks");
    if (holdsLineBreak(ui->keyNameEdit->text()))
        return refuse(signing, ui->keyNameEdit, "Please enter a code signing key name without line breaks");
    // adb and keytool are not required here: the install button and the key file button check them
    // when they are used.
    QWidget* tools = ui->buildToolsTab;
    if (ui->androidPathEdit->text().isEmpty())
        return refuse(tools, ui->androidPathEdit, "Please enter the path to 'android.bat'");
    if (ui->antPathEdit->text().isEmpty()) return refuse(tools, ui->antPathEdit, "Please enter the path to 'ant.bat'");
    return true;
}

// ---- buttons ----

void AndroidAppDialog::on_createAppButton_clicked() { build(); }

// The chooser opens in the folder of the path already in the field; a cancelled choice comes back
// empty and leaves the field as it was.
void AndroidAppDialog::browseForFile(QLineEdit* field, const QString& name, const QString& filter) {
    QString file = chooseOpenFile(this, "Please browse to " + name, parentFolder(field->text()), filter);
    if (!file.isEmpty()) field->setText(file);
}

void AndroidAppDialog::on_androidPathButton_clicked() { browseForFile(ui->androidPathEdit, "android.bat", toolFilter); }
void AndroidAppDialog::on_antPathButton_clicked() { browseForFile(ui->antPathEdit, "ant.bat", toolFilter); }
void AndroidAppDialog::on_adbPathButton_clicked() { browseForFile(ui->adbPathEdit, "adb.exe", toolFilter); }
void AndroidAppDialog::on_keyToolPathButton_clicked() { browseForFile(ui->keyToolPathEdit, "keytool.exe", toolFilter); }
void AndroidAppDialog::on_keyFilenameButton_clicked() {
    browseForFile(ui->keyFilenameEdit, "key store file", keystoreFilter);
}

void AndroidAppDialog::on_outputFolderButton_clicked() { chooseOutputFolder(ui->outputFolderEdit); }

void AndroidAppDialog::on_chooseImageButton_clicked() {
    QString file = chooseOpenFile(this, "Icon image", QString(), "PNG Image (*.png)");
    if (file.isEmpty()) return;
    // This is set in the record directly, as the icon has no field; validateOptions later checks
    // the name for line breaks.
    options.iconFile = file;
    showIcon();
}

void AndroidAppDialog::on_assetAddBtn_clicked() { addChosenAssets(this, ui->assetList); }
void AndroidAppDialog::on_assetRemoveBtn_clicked() { removeSelectedAssets(ui->assetList); }

// clicked fires only on the radio the user clicks, so each radio needs its own handler to refresh
// the signing rows.
void AndroidAppDialog::on_releaseBuildRadio_clicked() { updateSigningVisibility(); }
void AndroidAppDialog::on_debugBuildRadio_clicked() { updateSigningVisibility(); }
void AndroidAppDialog::on_separateKeyPasswordCheck2_clicked() { updateSigningVisibility(); }

// The search fills only the paths empty when last taken from the fields or the store.
void AndroidAppDialog::on_autoSearchButton_clicked() {
    toolPaths.autoSearch(*this);
    // Shows the results in the fields and writes them to the settings store.
    toolPathsToWidgets();
}

void AndroidAppDialog::on_createKeyFileButton_clicked() {
    // keytool is needed only here, so it is checked here rather than in validateOptions.
    if (ui->keyToolPathEdit->text().isEmpty()) {
        refuse(ui->buildToolsTab, ui->keyToolPathEdit, "Please enter the path to 'keytool.exe'");
        return;
    }
    const QString base = programBaseName();
    QString suggested = ui->keyFilenameEdit->text();
    // With both fields empty and the program ball in /games, the dialog suggests
    // /games/ball.keystore and the key name ball.
    if (suggested.isEmpty()) suggested = QFileInfo(programPath).absolutePath() + "/" + base + ".keystore";
    QString name = ui->keyNameEdit->text();
    if (name.isEmpty()) name = base;
    // False when no key store was made; the fields are then left as they were.
    if (!keystoreDialog->createKeystore(ui->keyToolPathEdit->text(), suggested, name, *this, toolWait())) return;
    bool separate = keystoreDialog->isSeparateKeyPassword();
    ui->keyFilenameEdit->setText(keystoreDialog->createdKeystorePath());
    ui->keyFilePasswordEdit->setText(keystoreDialog->filePassword());
    ui->keyNameEdit->setText(keystoreDialog->keyName());
    ui->separateKeyPasswordCheck2->setChecked(separate);
    // The key password is copied only when it is a separate one, matching what widgetsToOptions
    // keeps.
    ui->keyNamePasswordEdit->setText(separate ? keystoreDialog->keyPassword() : QString());
    updateSigningVisibility();
}

// ---- the package ----

bool AndroidAppDialog::packageBuilt() {
    if (options.apkFile.isEmpty()) {
        showMessageBox("Please build App first");
        return false;
    }
    if (!QFileInfo::exists(options.apkFile)) {
        showMessageBox(toStdStringLatin1("APK file not found: " + options.apkFile));
        return false;
    }
    return true;
}

void AndroidAppDialog::on_showApkButton_clicked() {
    if (packageBuilt()) showInExplorer(options.apkFile);
}

// adb runs on a thread of its own: the dialog keeps painting, and its Close ends adb.
void AndroidAppDialog::on_installAndRunButton_clicked() {
    if (!packageBuilt()) return;
    // This takes an adb path typed in the field since the last save; the destructor later writes
    // it to the store.
    widgetsToToolPaths();
    if (toolPaths.adbPath.isEmpty()) {
        refuse(ui->buildToolsTab, ui->adbPathEdit, "Please enter path to adb.exe");
        return;
    }
    // adb hands the start command to the device's shell as one line.
    if (!isJavaPackageName(options.packageName)) {
        // The check runs on the record rather than the field, since the package built used the
        // record's name.
        showMessageBox(packageNameLikeText);
        return;
    }
    // The question is asked before each install until one succeeds; Cancel returns without
    // starting adb.
    if (deviceQuestion &&
        !askOkCancel(this, "Android device required",
                     "Please ensure you have an Android phone/tablet connected via USB cable with USB debugging "
                     "enabled. (Otherwise Vornic Mobile may lockup for a few seconds.)\n\nContinue?"))
        return;
    try {
        // These are copied into locals so the lambda, capturing by value, carries its own strings
        // to adb's thread instead of reading the dialog's members.
        const QString adb = toolPaths.adbPath, apk = options.apkFile, package = options.packageName;
        toolWait().run([=](ILogger& log, const ToolStop& stop) { installAndStartPackage(adb, apk, package, log, &stop); },
                       *this);
    } catch (const ToolStopped& e) {
        // A stop, as from Close, is logged as a warning rather than shown as a failure.
        warn(toStdStringLatin1(stoppedToolLine(e)));
        return;
    } catch (const std::exception& e) {
        showMessageBox(e.what());
        return;
    }
    // This is reached only when adb's run returned without throwing, so a failed or stopped
    // install keeps the device question.
    deviceQuestion = false;
}
