// The key store dialog and the key tool's run.
#include "appbuild/createkeystoredialog.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <stdexcept>

#include "appbuild/androidescapes.h"
#include "appbuild/buildfiles.h"
#include "appbuild/ilogger.h"
#include "appbuild/runprocess.h"
#include "appbuild/waitedfortool.h"
#include "base/qt/filereplacing.h"
#include "base/qt/idedialogs.h"
#include "base/qt/messagebox.h"
#include "base/qt/qtstrings.h"
#include "platform/linuxfilewrite.h"
#include "platform/linuxprogramstart.h"
#include "platform/linuxtoolfolders.h"
#include "ui_createkeystoredialog.h"

// A password's checks, in order, and their messages.
struct PasswordTexts {
    const char* empty;
    const char* tooShort;
    const char* control;
    const char* notAscii;  // the key tool refuses the password otherwise
    const char* differs;
};

namespace {

constexpr int keyToolTimeoutMs = 300000;
constexpr int minimumPasswordLength = 6;  // characters

// The key tool reads both passwords from these, so they never stand on its command line.
const char* const storePasswordVariable = "VORNIC_STOREPASS";
const char* const keyPasswordVariable = "VORNIC_KEYPASS";

// Characters, not UTF-16 units.
int characterCount(const QString& text) { return text.toUcs4().size(); }

// A JKS store starts with these bytes; the PKCS12 stores that newer key tools write by
// default keep every key under the store's password.
bool isJksStore(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\xFE\xED\xFE\xED", 4);
}

bool isAsciiText(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// The key tool, and Ant's signing after it, would read such a name as an option.
const char* const keyNameOptionText =
    "Please enter a key name that does not start with \"-\" (the key tool and Ant would take it for an option)";

// The key tool reads its command line as the system's locale says, Ant's signing reads the
// name from "ant.properties" as typed: outside ASCII the two may differ.
const char* const keyNameAsciiText = "Key name must be ASCII only (the key tool may read other characters otherwise)";

const PasswordTexts filePasswordTexts = {
    "Please enter password for the key file", "File password must be at least 6 characters long",
    "Please enter a file password without control characters (such as line breaks)",
    "File password must be ASCII only (the key tool refuses other characters)", "File passwords do not match"};
const PasswordTexts keyPasswordTexts = {
    "Please enter a password for the key", "Key password must be at least 6 characters long",
    "Please enter a key password without control characters (such as line breaks)",
    "Key password must be ASCII only (the key tool refuses other characters)", "Key passwords do not match"};

// Through the one writer, so that the path always names a whole store, the old or the new,
// a link stays a link and a replaced store keeps its owner, group and ACL.
void replaceFile(const QString& from, const QString& to) {
    const platform::FileWrite copy =
        platform::copyFileReplacing(toStdStringPath(from), toStdStringPath(to));
    if (!copy.written())
        throw std::runtime_error(toStdStringLatin1("Could not save the new key store to " + to + ": " +
                                                   fileWriteReason(copy)));
}

}  // namespace

CreateKeystoreDialog::CreateKeystoreDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui_CreateKeystoreDialog>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

CreateKeystoreDialog::~CreateKeystoreDialog() = default;

QString CreateKeystoreDialog::filePassword() const { return ui->filePasswordEdit->text(); }
QString CreateKeystoreDialog::keyName() const { return ui->keyNameEdit->text(); }
bool CreateKeystoreDialog::isSeparateKeyPassword() const { return ui->separateKeyPasswordCheck->isChecked(); }
QString CreateKeystoreDialog::keyPassword() const { return ui->keyPasswordEdit->text(); }

void CreateKeystoreDialog::on_separateKeyPasswordCheck_clicked() {
    bool separate = ui->separateKeyPasswordCheck->isChecked();
    for (QWidget* row : std::initializer_list<QWidget*>{ui->keyPasswordLabel, ui->keyPasswordEdit,
                                                        ui->confirmKeyPasswordLabel, ui->confirmKeyPasswordEdit})
        row->setVisible(separate);
}

bool CreateKeystoreDialog::refuse(QWidget* field, const char* message) {
    field->setFocus();
    showMessageBox(message);
    return false;
}

bool CreateKeystoreDialog::validPassword(QLineEdit* password, QLineEdit* confirmation, const PasswordTexts& texts) {
    const QString text = password->text();
    if (text.isEmpty()) return refuse(password, texts.empty);
    if (characterCount(text) < minimumPasswordLength) return refuse(password, texts.tooShort);
    if (containsControlCharacter(text)) return refuse(password, texts.control);
    if (!isAsciiText(text)) return refuse(password, texts.notAscii);
    if (confirmation->text() != text) return refuse(confirmation, texts.differs);
    return true;
}

bool CreateKeystoreDialog::validate() {
    if (!validPassword(ui->filePasswordEdit, ui->confirmFilePasswordEdit, filePasswordTexts)) return false;
    if (keyName().isEmpty()) return refuse(ui->keyNameEdit, "Please enter a name for the key");
    // The name becomes the key's alias and its certificate's name, each one line.
    if (containsControlCharacter(keyName()))
        return refuse(ui->keyNameEdit, "Please enter a key name without control characters (such as line breaks)");
    if (keyName().startsWith('-')) return refuse(ui->keyNameEdit, keyNameOptionText);
    if (!isAsciiText(keyName())) return refuse(ui->keyNameEdit, keyNameAsciiText);
    return !isSeparateKeyPassword() || validPassword(ui->keyPasswordEdit, ui->confirmKeyPasswordEdit, keyPasswordTexts);
}

bool CreateKeystoreDialog::createKeystore(const QString& keyTool, const QString& suggestedPath,
                                          const QString& suggestedName, ILogger& logger, WaitedForTool& toolWait) {
    ui->keyNameEdit->setText(suggestedName);
    for (QLineEdit* edit : {ui->filePasswordEdit, ui->confirmFilePasswordEdit, ui->keyPasswordEdit,
                            ui->confirmKeyPasswordEdit})
        edit->clear();
    ui->separateKeyPasswordCheck->setChecked(false);
    on_separateKeyPasswordCheck_clicked();
    ui->filePasswordEdit->setFocus();
    do {
        if (exec() != QDialog::Accepted) return false;
    } while (!validate());

    const QString chosen = chooseSaveFile(this, "Save keystore as", suggestedPath,
                                          "Keystore files (*.keystore);;All files (*)");
    if (chosen.isEmpty()) return false;
    const QFileInfo keystore(chosen);
    keystorePath = keystore.absoluteFilePath();
    // What a creation cut short left here (the IDE killed while the key tool ran) goes first: it
    // may hold a key nobody knows of.
    for (const std::string& left : platform::removeLeftToolFolders(toStdStringPath(keystore.absolutePath())))
        logger.info(toStdStringLatin1("Removed " + fromStdStringPath(left) +
                                      ", left by a key store creation that did not finish"));
    // The key tool makes the store in a folder of the user's alone beside the chosen file, so
    // that nobody else can read the key while it is written. The store takes the chosen file's
    // place only when it is complete (the chooser asked before replacing one), as a save
    // writes a file over: a replaced store keeps its own mode, a new one is its owner's alone.
    const platform::ToolFolder privateFolder(toStdStringPath(keystorePath));
    if (privateFolder.path().empty()) {
        showMessageBox(toStdStringLatin1("Could not create a folder beside " + keystorePath + ": " +
                                         QString::fromLocal8Bit(platform::systemReason(privateFolder.error()).c_str())));
        return false;
    }
    const QString folderPath = fromStdStringPath(privateFolder.path());
    const QString storeName = QFileInfo(folderPath).fileName() + "/" + keystore.fileName();
    const QString storePath = folderPath + "/" + keystore.fileName();

    QProcessEnvironment passwords;
    passwords.insert(storePasswordVariable, filePassword());
    passwords.insert(keyPasswordVariable, isSeparateKeyPassword() ? keyPassword() : filePassword());
    const QString name = keyName();
    const QStringList arguments = {
        "-genkey", "-v", "-keystore", storeName, "-alias", name,
        "-keyalg", "RSA", "-keysize", "2048", "-validity", "10000",
        "-storepass:env", storePasswordVariable, "-keypass:env", keyPasswordVariable,
        "-dname", "CN=" + distinguishedNameEscaped(name),
    };
    try {
        const QString folder = keystore.absolutePath();
        toolWait.run(
            [&](ILogger& log, const ToolStop& stop) {
                runProcess(keyTool, folder, arguments, log, keyToolTimeoutMs, passwords, &stop);
            },
            logger);
        if (!QFile::setPermissions(storePath, QFile::ReadOwner | QFile::WriteOwner))
            throw std::runtime_error(toStdStringLatin1("Could not set the permissions of " + storePath));
        replaceFile(storePath, keystorePath);
    } catch (const ToolStopped& e) {
        logger.warn(toStdStringLatin1(stoppedToolLine(e)));
        return false;
    } catch (const std::exception& e) {
        showMessageBox(e.what());  // whatever the key tool left goes with its folder
        return false;
    }
    if (isSeparateKeyPassword() && !isJksStore(keystorePath)) keepOnlyFilePassword(logger);
    return true;
}

// The key tool made the key with the file password: the builder must sign with that one.
void CreateKeystoreDialog::keepOnlyFilePassword(ILogger& logger) {
    logger.warn("Separate key password not supported by this key store type; the key uses the file password");
    ui->separateKeyPasswordCheck->setChecked(false);
    ui->keyPasswordEdit->clear();
    ui->confirmKeyPasswordEdit->clear();
    on_separateKeyPasswordCheck_clicked();
}
