// The key store dialog and the key tool's run.
#include "appbuild/createkeystoredialog.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "appbuild/androidescapes.h"
#include "appbuild/ilogger.h"
#include "appbuild/runprocess.h"
#include "base/qt/idedialogs.h"
#include "base/qt/messagebox.h"
#include "base/qt/qtstrings.h"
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

// A name in the store's folder that nothing has: the store's own name + ".new", then
// ".new2", ".new3" ...
QString unusedNameBeside(const QFileInfo& store) {
    const QString base = store.fileName() + ".new";
    QString name = base;
    for (int n = 2; QFileInfo::exists(store.absolutePath() + "/" + name) ||
                    QFileInfo(store.absolutePath() + "/" + name).isSymLink();
         ++n)
        name = base + QString::number(n);
    return name;
}

// In one step, so that the path always names a whole store, the old or the new.
void replaceFile(const QString& from, const QString& to) {
    std::error_code failure;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), failure);
    if (failure) throw std::runtime_error(toStdStringLatin1("Could not replace " + to + ": ") + failure.message());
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
    // The chooser asked before replacing a store: the key tool makes the new one beside it,
    // and that takes the old one's place only when it is complete.
    const bool replacing = keystore.exists() || keystore.isSymLink();
    const QString storeName = replacing ? unusedNameBeside(keystore) : keystore.fileName();
    const QString storePath = keystore.absolutePath() + "/" + storeName;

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
        runProcess(keyTool, keystore.absolutePath(), arguments, logger, keyToolTimeoutMs, passwords);
        if (replacing) replaceFile(storePath, keystorePath);
    } catch (const std::exception& e) {
        if (replacing) QFile::remove(storePath);  // whatever the key tool left of it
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
