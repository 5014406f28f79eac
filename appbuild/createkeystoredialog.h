// The key store dialog: asks for the passwords and the key's name of a new key store, checks
// them, asks where to save it and runs the key tool to make a 2048-bit RSA key in it. The
// passwords stay in the widgets; they reach the key tool through its environment only.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class ILogger;
class QLineEdit;
struct PasswordTexts;
class Ui_CreateKeystoreDialog;
class WaitedForTool;

class CreateKeystoreDialog : public QDialog {
    Q_OBJECT

public:
    explicit CreateKeystoreDialog(QWidget* parent = nullptr);
    ~CreateKeystoreDialog() override;

    // The whole dialog and the key generation; true when a key store was made. The key tool
    // runs through toolWait (the window keeps painting, and the builder's Close ends it, as a
    // quit signal does); its output goes to the logger, a failure into a message box, a stop
    // into the log. A store chosen to be replaced is replaced only by a complete new one,
    // written as a save writes a file over: it keeps its mode, owner and group, a link to it
    // stays a link, and a failure leaves it as it was. A new store is readable by its owner
    // alone. The key tool writes it in a private folder beside the chosen file; such folders
    // that a creation cut short left there are removed first.
    bool createKeystore(const QString& keyTool, const QString& suggestedPath, const QString& suggestedName,
                        ILogger& logger, WaitedForTool& toolWait);

    // What was typed, for the builder to sign with after a true result.
    QString filePassword() const;
    QString keyName() const;
    // False also when the store made cannot hold a key password of its own.
    bool isSeparateKeyPassword() const;
    QString keyPassword() const;
    QString createdKeystorePath() const { return keystorePath; }

    // On the first problem: the field focused, its message shown, and false.
    bool validate();

private Q_SLOTS:
    void on_separateKeyPasswordCheck_clicked();

private:
    bool refuse(QWidget* field, const char* message);
    bool validPassword(QLineEdit* password, QLineEdit* confirmation, const PasswordTexts& texts);
    void keepOnlyFilePassword(ILogger& logger);

    std::unique_ptr<Ui_CreateKeystoreDialog> ui;
    QString keystorePath;  // the key store last created, or chosen for it
};
