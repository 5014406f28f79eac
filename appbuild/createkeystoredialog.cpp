// The key store dialog and the key tool's run.
#include "appbuild/createkeystoredialog.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include "appbuild/androidescapes.h"
#include "appbuild/ilogger.h"
#include "appbuild/runprocess.h"
#include "base/qt/idedialogs.h"
#include "base/qt/messagebox.h"
#include "ui_createkeystoredialog.h"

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

bool CreateKeystoreDialog::validate() {
    const QString password = filePassword();
    if (password.isEmpty()) return refuse(ui->filePasswordEdit, "Please enter password for the key file");
    if (characterCount(password) < minimumPasswordLength)
        return refuse(ui->filePasswordEdit, "File password must be at least 6 characters long");
    if (ui->confirmFilePasswordEdit->text() != password)
        return refuse(ui->confirmFilePasswordEdit, "File passwords do not match");
    if (keyName().isEmpty()) return refuse(ui->keyNameEdit, "Please enter a name for the key");
    if (!isSeparateKeyPassword()) return true;
    const QString key = keyPassword();
    if (key.isEmpty()) return refuse(ui->keyPasswordEdit, "Please enter a password for the key");
    if (characterCount(key) < minimumPasswordLength)
        return refuse(ui->keyPasswordEdit, "Key password must be at least 6 characters long");
    if (ui->confirmKeyPasswordEdit->text() != key)
        return refuse(ui->confirmKeyPasswordEdit, "Key passwords do not match");
    return true;
}

bool CreateKeystoreDialog::createKeystore(const QString& keyTool, const QString& suggestedPath,
                                          const QString& suggestedName, ILogger& logger) {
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

    QProcessEnvironment passwords;
    passwords.insert(storePasswordVariable, filePassword());
    passwords.insert(keyPasswordVariable, isSeparateKeyPassword() ? keyPassword() : filePassword());
    const QString name = keyName();
    const QStringList arguments = {
        "-genkey", "-v", "-keystore", keystore.fileName(), "-alias", name,
        "-keyalg", "RSA", "-keysize", "2048", "-validity", "10000",
        "-storepass:env", storePasswordVariable, "-keypass:env", keyPasswordVariable,
        "-dname", "CN=" + distinguishedNameEscaped(name),
    };
    try {
        runProcess(keyTool, keystore.absolutePath(), arguments, logger, keyToolTimeoutMs, passwords);
    } catch (const std::exception& e) {
        showMessageBox(e.what());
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
