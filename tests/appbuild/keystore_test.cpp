// The key store dialog: its checks in order through its modal loop, the key tool's arguments,
// folder and password variables with a stand-in, the Android dialog's signing fields filled
// from it, failures, and a key store made by the real key tool without a password showing.
#include "tests/appbuild/androidfixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include "appbuild/createkeystoredialog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class KeyStore : public AndroidFixture {
protected:
    QString keyTool;

    // A key tool that records its call and writes the store it was asked for, starting with
    // the given bytes (a JKS store's magic number, or not).
    void standInKeyTool(const QByteArray& storeStart, int exitCode = 0, const QByteArray& standardError = {}) {
        StandInBehaviour tool;
        tool.exitCode = exitCode;
        tool.standardError = standardError;
        tool.recordedVariables = QStringList({"VORNIC_STOREPASS", "VORNIC_KEYPASS"});
        if (exitCode == 0) tool.script = "printf '" + QString::fromLatin1(storeStart) + "' >\"$4\"";
        keyTool = standIns.tools.add("keytool", tool, "jdk/bin");
    }
    CreateKeystoreDialog* keystoreDialog() const { return dialog->findChild<CreateKeystoreDialog*>(); }
    QLineEdit* keystoreEdit(const char* name) const { return keystoreDialog()->findChild<QLineEdit*>(name); }
    QCheckBox* separateCheck() const { return keystoreDialog()->findChild<QCheckBox*>("separateKeyPasswordCheck"); }

    // Once the key store dialog shows: fill it and press OK.
    void fillWhenShown(const QString& password, bool separate = false, const QString& keyPassword = QString(),
                       const QString& name = QString()) {
        QTimer::singleShot(0, dialog.get(), [=] {
            EXPECT_TRUE(keystoreDialog()->isVisible());
            keystoreEdit("filePasswordEdit")->setText(password);
            keystoreEdit("confirmFilePasswordEdit")->setText(password);
            if (!name.isEmpty()) keystoreEdit("keyNameEdit")->setText(name);
            if (separate) separateCheck()->click();
            keystoreEdit("keyPasswordEdit")->setText(keyPassword);
            keystoreEdit("confirmKeyPasswordEdit")->setText(keyPassword);
            keystoreDialog()->accept();
        });
    }
    // In a fresh dialog: a release build's "Create key store file..." makes the store at file.
    void createReleaseStore(const QString& file) {
        openAnd([&] {
            edit("keyToolPathEdit")->setText(keyTool);
            find<QRadioButton>("releaseBuildRadio")->click();
            fillWhenShown("file-secret");
            dialogs.answers = {file};
            button("createKeyFileButton")->click();
        });
    }
    void expectSigningFields(const QString& store, const QString& password, const QString& name, bool separate,
                             const QString& keyPassword) {
        EXPECT_EQ(edit("keyFilenameEdit")->text(), store);
        EXPECT_EQ(edit("keyFilePasswordEdit")->text(), password);
        EXPECT_EQ(edit("keyNameEdit")->text(), name);
        EXPECT_EQ(find<QCheckBox>("separateKeyPasswordCheck2")->isChecked(), separate);
        EXPECT_EQ(edit("keyNamePasswordEdit")->text(), keyPassword);
        EXPECT_EQ(!find<QWidget>("keyNamePasswordEdit")->isHidden(), separate);
    }
};

QStringList keyToolArguments(const QString& file, const QString& alias, const QString& commonName) {
    return {"-genkey", "-v", "-keystore", file, "-alias", alias, "-keyalg", "RSA", "-keysize", "2048",
            "-validity", "10000", "-storepass:env", "VORNIC_STOREPASS", "-keypass:env", "VORNIC_KEYPASS",
            "-dname", "CN=" + commonName};
}

// The key tool writes the store into a folder of the user's alone beside the chosen file:
// "." + the file's name + ".new-" and six characters, then the file's name.
QString privateStore(const QStringList& arguments) { return arguments.value(3); }
bool isPrivateStoreOf(const QString& argument, const QString& fileName) {
    return QRegularExpression("^\\." + QRegularExpression::escape(fileName) + "\\.new-[^/]{6}/" +
                              QRegularExpression::escape(fileName) + "$")
        .match(argument)
        .hasMatch();
}
QStringList withStore(QStringList arguments, const QString& store) {
    arguments[3] = store;
    return arguments;
}

const QByteArray jksStart = "\\376\\355\\376\\355", pkcs12Start = "0\\202";

TEST_F(KeyStore, TheChecksComeInOrderAndTheDialogReturnsUntilValidOrCancelled) {
    struct Step {
        QString password, confirm, name;
        bool separate;
        QString keyPassword, keyConfirm;
        const char* message;  // the answer to these values
        const char* focus;
    };
    const QString fiveEmoji = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    const std::vector<Step> steps = {
        {"", "", "Ball", false, "", "", "Please enter password for the key file", "filePasswordEdit"},
        {"12345", "12345", "Ball", false, "", "", "File password must be at least 6 characters long", "filePasswordEdit"},
        {fiveEmoji, fiveEmoji, "Ball", false, "", "", "File password must be at least 6 characters long",
         "filePasswordEdit"},
        {"123456", "12345x", "Ball", false, "", "", "File passwords do not match", "confirmFilePasswordEdit"},
        // The key tool takes neither control characters nor characters outside ASCII.
        {"abc\ndef", "abc\ndef", "Ball", false, "", "",
         "Please enter a file password without control characters (such as line breaks)", "filePasswordEdit"},
        {QString::fromUtf8("p\xc3\xa4sswort"), QString::fromUtf8("p\xc3\xa4sswort"), "Ball", false, "", "",
         "File password must be ASCII only (the key tool refuses other characters)", "filePasswordEdit"},
        {"123456", "123456", "", false, "", "", "Please enter a name for the key", "keyNameEdit"},
        {"123456", "123456", "evil\nkey.alias=x", false, "", "",
         "Please enter a key name without control characters (such as line breaks)", "keyNameEdit"},
        {"123456", "123456", "tab\tname", false, "", "",
         "Please enter a key name without control characters (such as line breaks)", "keyNameEdit"},
        // Read as an option by the key tool ("-v" is one of its own) and by Ant's signing.
        {"123456", "123456", "-v", false, "", "",
         "Please enter a key name that does not start with \"-\" (the key tool and Ant would take it for an option)",
         "keyNameEdit"},
        // Outside ASCII the key tool reads its command line by the locale while Ant reads the name
        // as typed.
        {"123456", "123456", QString::fromUtf8("K\xc3\xbcnstler ~ 1"), false, "", "",
         "Key name must be ASCII only (the key tool may read other characters otherwise)", "keyNameEdit"},
        {"123456", "123456", "k", true, "", "", "Please enter a password for the key", "keyPasswordEdit"},
        {"123456", "123456", "k", true, "abcde", "abcde", "Key password must be at least 6 characters long",
         "keyPasswordEdit"},
        {"123456", "123456", "k", true, "abcdef", "abcdeg", "Key passwords do not match", "confirmKeyPasswordEdit"},
        {"123456", "123456", "k", true, "abc\tdef", "abc\tdef",
         "Please enter a key password without control characters (such as line breaks)", "keyPasswordEdit"},
        {"123456", "123456", "k", true, QString::fromUtf8("k\xe2\x82\xacy-pass"), QString::fromUtf8("k\xe2\x82\xacy-pass"),
         "Key password must be ASCII only (the key tool refuses other characters)", "keyPasswordEdit"},
        // Spaces at the ends are kept: both tools read them as typed.
        {"123456", "123456", " Kunstler ~ 1 ", true, "abc def!", "abc def!", nullptr, nullptr},
    };
    standInKeyTool(jksStart);
    size_t next = 0;
    std::function<void()> answer = [&] {
        ASSERT_LT(next, steps.size());
        const Step& step = steps[next];
        CreateKeystoreDialog* keystore = keystoreDialog();
        EXPECT_TRUE(keystore->isVisible());
        if (next > 0) {
            EXPECT_EQ(keystore->focusWidget()->objectName(), steps[next - 1].focus) << steps[next - 1].message;
        }
        keystoreEdit("filePasswordEdit")->setText(step.password);
        keystoreEdit("confirmFilePasswordEdit")->setText(step.confirm);
        keystoreEdit("keyNameEdit")->setText(step.name);
        if (separateCheck()->isChecked() != step.separate) separateCheck()->click();
        EXPECT_EQ(keystoreEdit("keyPasswordEdit")->isVisible(), step.separate);
        EXPECT_EQ(keystoreEdit("confirmKeyPasswordEdit")->isVisible(), step.separate);
        keystoreEdit("keyPasswordEdit")->setText(step.keyPassword);
        keystoreEdit("confirmKeyPasswordEdit")->setText(step.keyConfirm);
        ++next;
        keystore->accept();
    };
    dialogs.onMessage = [&](const std::string&) { QTimer::singleShot(0, dialog.get(), answer); };
    openAnd([&] {
        edit("keyToolPathEdit")->setText(keyTool);
        edit("keyFilenameEdit")->clear();
        QTimer::singleShot(0, dialog.get(), answer);
        dialogs.answers = {QString()};  // the file chooser is cancelled
        button("createKeyFileButton")->click();
        EXPECT_EQ(next, steps.size());
        expectSigningFields(QString(), QString(), "Ball", false, QString());
    });
    std::vector<std::string> expected;
    for (const Step& step : steps)
        if (step.message) expected.push_back(step.message);
    EXPECT_EQ(dialogs.messages, expected);
    ASSERT_EQ(dialogs.dialogs.size(), 1u);
    EXPECT_EQ(dialogs.dialogs[0].kind, IdeDialogKind::SaveFile);
    EXPECT_EQ(dialogs.dialogs[0].title, "Save keystore as");
    EXPECT_EQ(dialogs.dialogs[0].text, program.path("Ball.keystore"));
    EXPECT_EQ(dialogs.dialogs[0].filter, "Keystore files (*.keystore);;All files (*)");
    EXPECT_TRUE(standIns.tools.calls().empty());
}

TEST_F(KeyStore, TheKeyToolGetsItsArgumentsInOrderAndThePasswordsOnlyInItsEnvironment) {
    TestFolder elsewhere;
    standInKeyTool(jksStart);
    openAnd([&] {
        edit("keyToolPathEdit")->setText(keyTool);
        find<QRadioButton>("releaseBuildRadio")->click();

        // Without a separate password the key gets the file's.
        fillWhenShown("file-secret", false, QString(), "My Key");
        dialogs.answers = {program.path("Ball.keystore")};
        button("createKeyFileButton")->click();
        expectSigningFields(program.path("Ball.keystore"), "file-secret", "My Key", false, QString());

        // Another folder; a name the distinguished name must escape; a JKS store keeps the
        // separate password. The dialog opens with the name passed in and no passwords.
        QTimer::singleShot(0, dialog.get(), [&] {
            EXPECT_EQ(keystoreEdit("keyNameEdit")->text(), "My Key");
            for (const char* name : {"filePasswordEdit", "confirmFilePasswordEdit", "keyPasswordEdit",
                                     "confirmKeyPasswordEdit"})
                EXPECT_EQ(keystoreEdit(name)->text(), QString()) << name;
            EXPECT_FALSE(separateCheck()->isChecked());
            EXPECT_FALSE(keystoreEdit("keyPasswordEdit")->isVisible());
        });
        fillWhenShown("file-secret2", true, "key-secret2", "Smith, John");
        dialogs.answers = {elsewhere.path("release.keystore")};
        button("createKeyFileButton")->click();
        expectSigningFields(elsewhere.path("release.keystore"), "file-secret2", "Smith, John", true, "key-secret2");
    });
    std::vector<StandInCall> calls = standIns.tools.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].folder, program.path());
    EXPECT_TRUE(isPrivateStoreOf(privateStore(calls[0].arguments), "Ball.keystore"))
        << privateStore(calls[0].arguments).toStdString();
    EXPECT_EQ(calls[0].arguments, withStore(keyToolArguments("Ball.keystore", "My Key", "My Key"),
                                            privateStore(calls[0].arguments)));
    EXPECT_EQ(calls[0].environment.value("VORNIC_STOREPASS"), "file-secret");
    EXPECT_EQ(calls[0].environment.value("VORNIC_KEYPASS"), "file-secret");
    EXPECT_EQ(calls[1].folder, elsewhere.path());
    EXPECT_TRUE(isPrivateStoreOf(privateStore(calls[1].arguments), "release.keystore"));
    EXPECT_EQ(calls[1].arguments, withStore(keyToolArguments("release.keystore", "Smith, John", "Smith\\, John"),
                                            privateStore(calls[1].arguments)));
    EXPECT_EQ(calls[1].environment.value("VORNIC_STOREPASS"), "file-secret2");
    EXPECT_EQ(calls[1].environment.value("VORNIC_KEYPASS"), "key-secret2");
    // The passwords are in this process's environment never, and in the log never.
    EXPECT_FALSE(qEnvironmentVariableIsSet("VORNIC_STOREPASS"));
    for (const char* secret : {"file-secret", "key-secret2"}) EXPECT_FALSE(shownText(log()).contains(secret));
    EXPECT_EQ(shownText(log()), "Running: " + keyTool + "\nRunning: " + keyTool);
}

// A new store is readable by its owner alone, also while the key tool writes it (in a
// folder of the user's alone); a store it replaces hands on its mode.
TEST_F(KeyStore, ANewStoreIsItsOwnersAloneAndAReplacedOneKeepsItsMode) {
    StandInBehaviour tool;
    tool.script = "printf '" + QString::fromLatin1(jksStart) + "' >\"$4\"; stat -c %a \"$(dirname \"$4\")\" >>" +
                  shellQuoted(standIns.tools.path("folder-modes"));
    keyTool = standIns.tools.add("keytool", tool, "jdk/bin");
    const QString store = program.path("Ball.keystore");
    auto mode = [&] {
        struct stat status;
        return ::stat(QFile::encodeName(store).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    };
    openAnd([&] {
        edit("keyToolPathEdit")->setText(keyTool);
        find<QRadioButton>("releaseBuildRadio")->click();
        const struct {
            int before;  // the mode the existing store is set to; 0: no store yet
            int after;
        } cases[] = {{0, 0600}, {0640, 0640}, {0600, 0600}, {0604, 0604}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.before);
            if (c.before) {
                ASSERT_EQ(chmod(QFile::encodeName(store).constData(), mode_t(c.before)), 0);
            }
            fillWhenShown("file-secret");
            dialogs.answers = {store};
            button("createKeyFileButton")->click();
            EXPECT_EQ(mode(), c.after);
        }
    });
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(standIns.tools.read("folder-modes"), "700\n700\n700\n700\n");
}

// A store chosen through a link: the link stays, the store it leads to is replaced and keeps
// its owner, group and mode.
TEST_F(KeyStore, AReplacedStoreBehindALinkKeepsTheLinkItsOwnerAndItsGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "runs as root, to make a store of another user's";
    standInKeyTool(jksStart);
    QDir().mkpath(program.path("keys"));
    const QString real = program.path("keys/Ball.keystore"), link = program.path("Ball.keystore");
    {
        QFile old(real);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old store");
    }
    ASSERT_EQ(chown(QFile::encodeName(real).constData(), 47101, 47110), 0);
    ASSERT_EQ(chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link("keys/Ball.keystore", link));
    createReleaseStore(link);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(program.read("keys/Ball.keystore").startsWith("\xFE\xED\xFE\xED"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, 47101u);
    EXPECT_EQ(status.st_gid, 47110u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(KeyStore, AStoreWithoutKeyPasswordsOfItsOwnSignsWithTheFilePassword) {
    standInKeyTool(pkcs12Start);
    openAnd([&] {
        edit("keyToolPathEdit")->setText(keyTool);
        find<QRadioButton>("releaseBuildRadio")->click();
        fillWhenShown("file-secret", true, "key-secret");
        dialogs.answers = {program.path("Ball.keystore")};
        button("createKeyFileButton")->click();
        expectSigningFields(program.path("Ball.keystore"), "file-secret", "Ball", false, QString());
        std::vector<ShownLine> lines = shownLines(log());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().text,
                  "Separate key password not supported by this key store type; the key uses the file password");
        EXPECT_EQ(lines.back().colour, QColor(Qt::darkYellow));
        buildAndWait();
    });
    EXPECT_TRUE(standIns.antSaw().contains("key.store.password=file-secret\nkey.alias.password=file-secret\n"));
}

TEST_F(KeyStore, AFailingKeyToolOrNoneChangesNothing) {
    standInKeyTool(QByteArray(), 1, "keytool error: java.lang.Exception: bad\n");
    openAnd([&] {
        find<QRadioButton>("releaseBuildRadio")->click();
        edit("keyToolPathEdit")->clear();
        tabs()->setCurrentIndex(0);
        button("createKeyFileButton")->click();
        EXPECT_EQ(currentTab(), "buildToolsTab");
        EXPECT_EQ(focused(), "keyToolPathEdit");

        edit("keyToolPathEdit")->setText(keyTool);
        fillWhenShown("file-secret");
        dialogs.answers = {program.path("Ball.keystore")};
        button("createKeyFileButton")->click();
        expectSigningFields(program.path("Ball.keystore"), QString(), "Ball", false, QString());
        EXPECT_EQ(shownText(log()), "Running: " + keyTool + "\nkeytool error: java.lang.Exception: bad\n");
        EXPECT_EQ(shownLines(log())[1].colour, QColor(Qt::darkRed));

        // Cancelled: nothing runs.
        QTimer::singleShot(0, dialog.get(), [&] { keystoreDialog()->reject(); });
        button("createKeyFileButton")->click();
    });
    EXPECT_EQ(dialogs.messages, std::vector<std::string>({"Please enter the path to 'keytool.exe'",
                                                          (keyTool + " failed.\nExit code: 1").toStdString()}));
    EXPECT_EQ(standIns.tools.calls().size(), 1u);
}

TEST_F(KeyStore, TheRealKeyToolMakesAStoreAndNoPasswordShowsAnywhere) {
    const QString realKeyTool = QString::fromStdString(installedTool("keytool"));
    if (realKeyTool.isEmpty()) GTEST_SKIP() << "no keytool here (openjdk-17-jdk-headless brings it)";
    // Through a wrapper that records what it is given, then runs the real tool.
    StandInBehaviour wrapper;
    wrapper.script = "exec " + shellQuoted(realKeyTool) + " \"$@\"";
    keyTool = standIns.tools.add("keytool", wrapper, "jdk/bin");
    setRunProcessTimeoutLimit(0);
    const QString password = "pa$$ w0rd\\x", keyPassword = "k3y pa$$";
    openAnd([&] {
        edit("keyToolPathEdit")->setText(keyTool);
        find<QRadioButton>("releaseBuildRadio")->click();
        fillWhenShown(password, true, keyPassword, "Smith, John");
        dialogs.answers = {program.path("Ball.keystore")};
        button("createKeyFileButton")->click();
        // The default store type (PKCS12) keeps the key under the file password.
        expectSigningFields(program.path("Ball.keystore"), password, "Smith, John", false, QString());
        buildAndWait();
    });
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
    ASSERT_TRUE(program.exists("Ball.keystore"));
    EXPECT_EQ(QFileInfo(program.path("Ball.keystore")).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    QProcess list;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LIST_PASSWORD", password);
    list.setProcessEnvironment(environment);
    list.start(realKeyTool, {"-list", "-v", "-keystore", program.path("Ball.keystore"), "-storepass:env", "LIST_PASSWORD"});
    ASSERT_TRUE(list.waitForFinished(120000));
    QString listed = QString::fromLocal8Bit(list.readAllStandardOutput());
    EXPECT_EQ(list.exitCode(), 0) << listed.toStdString();
    EXPECT_TRUE(listed.contains("Alias name: smith, john")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("Owner: CN=\"Smith, John\"")) << listed.toStdString();

    for (const QString& secret : {password, keyPassword}) {
        EXPECT_FALSE(shownText(log()).contains(secret));
        for (const QString& folder : {program.path(), app.path(), QDir::homePath()})
            EXPECT_EQ(filesHolding(folder, secret), QStringList()) << secret.toStdString();
        for (const StandInCall& call : standIns.tools.calls()) EXPECT_FALSE(call.arguments.join(' ').contains(secret));
    }
    // The release build signed with it through "ant.properties", which is gone again.
    EXPECT_TRUE(standIns.antSaw().contains("key.store.password=pa$$$$ w0rd\\\\x\n"
                                           "key.alias.password=pa$$$$ w0rd\\\\x\n"));
    EXPECT_FALSE(QFileInfo::exists(projectFolder() + "ant.properties"));
}

// Replacing a store the chooser asked about: the real key tool writes a new store beside
// it, which takes its place only when complete; a failure leaves the old one byte for byte.
TEST_F(KeyStore, ReplacingAStoreMakesANewOneAndAFailureLeavesTheOldAsItWas) {
    const QString realKeyTool = QString::fromStdString(installedTool("keytool"));
    if (realKeyTool.isEmpty()) GTEST_SKIP() << "no keytool here (openjdk-17-jdk-headless brings it)";
    setRunProcessTimeoutLimit(0);
    const QString store = program.path("ball.keystore");
    auto useKeyTool = [&](const QString& script) {
        StandInBehaviour wrapper;
        wrapper.script = script;
        keyTool = standIns.tools.add("keytool", wrapper, "jdk/bin");
    };
    auto entries = [&](const QString& password) -> QString {
        QProcess list;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LIST_PASSWORD", password);
        list.setProcessEnvironment(environment);
        list.start(realKeyTool, {"-list", "-keystore", store, "-storepass:env", "LIST_PASSWORD"});
        EXPECT_TRUE(list.waitForFinished(120000));
        const QString listed = QString::fromLocal8Bit(list.readAllStandardOutput());
        if (list.exitCode() != 0) return "refused";
        const int at = listed.indexOf("Your keystore contains ");
        return at < 0 ? listed : listed.mid(at).section('\n', 0, 0);
    };
    auto create = [&](const QString& password, const QString& name) {
        fillWhenShown(password, false, QString(), name);
        dialogs.answers = {store};  // an existing file: the chooser asked, the user said Yes
        button("createKeyFileButton")->click();
    };
    auto filesBeside = [&] {
        QStringList files = QDir(program.path()).entryList({"*ball.keystore*"}, QDir::AllEntries | QDir::Hidden);
        files.sort();
        return files;
    };
    const QString realRun = "exec " + shellQuoted(realKeyTool) + " \"$@\"";
    useKeyTool(realRun);
    openAnd([&] {
        edit("keyToolPathEdit")->setText(keyTool);
        find<QRadioButton>("releaseBuildRadio")->click();
        create("first-secret", "first");
        ASSERT_EQ(entries("first-secret"), "Your keystore contains 1 entry");

        // Another password: the new store replaces the old one.
        create("second-secret", "second");
        EXPECT_EQ(entries("second-secret"), "Your keystore contains 1 entry");
        EXPECT_EQ(entries("first-secret"), "refused");
        // The same password: still one key, the new one.
        create("second-secret", "third");
        EXPECT_EQ(entries("second-secret"), "Your keystore contains 1 entry");
        EXPECT_EQ(filesBeside(), QStringList({"ball.keystore"}));
        expectSigningFields(store, "second-secret", "third", false, QString());

        // A key tool that fails after writing its store, and one that fails before: the old
        // store stays as it was and nothing is left beside it.
        const QByteArray before = program.read("ball.keystore");
        for (const QString& failing : {QString(realRun).replace("exec ", "") + "; exit 1", QString("exit 1")}) {
            useKeyTool(failing);
            edit("keyToolPathEdit")->setText(keyTool);
            create("fourth-secret", "fourth");
            EXPECT_EQ(program.read("ball.keystore"), before) << failing.toStdString();
            EXPECT_EQ(filesBeside(), QStringList({"ball.keystore"})) << failing.toStdString();
        }
        expectSigningFields(store, "second-secret", "third", false, QString());
    });
    EXPECT_EQ(dialogs.messages, std::vector<std::string>(2, (keyTool + " failed.\nExit code: 1").toStdString()));
    // Each store, the new one and every replacement, was made in a folder of its own.
    std::vector<StandInCall> calls = standIns.tools.calls();
    ASSERT_EQ(calls.size(), 5u);
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_TRUE(isPrivateStoreOf(privateStore(calls[i].arguments), "ball.keystore"))
            << privateStore(calls[i].arguments).toStdString();
}

// The key tool hanging: the builder goes on painting while it waits (its timers run, its controls
// are off), and its Close, or a quit signal, ends the key tool with its group within two seconds
// and closes it; no store is made, the signing fields stay, no box is shown and nothing is left
// beside the file. A quit signal answered Cancel ends the key tool too, and the builder stays,
// its log telling that the key tool was stopped for a quit that was cancelled.
TEST_F(KeyStore, CloseOrAQuitSignalEndsAHangingKeyToolAndLeavesNothing) {
    StandInBehaviour hangs;
    hangs.script = "printf '" + QString::fromLatin1(jksStart) + "' >\"$4\"";
    hangs.sleepSeconds = 60;
    keyTool = standIns.tools.add("keytool", hangs, "jdk/bin");
    for (ToolEnding ending : {ToolEnding::ByClose, ToolEnding::ByQuit, ToolEnding::ByCancelledQuit}) {
        SCOPED_TRACE(toolEndingName(ending));
        QFile::remove(standIns.tools.path("keytool.pids"));
        std::vector<long> pids;
        bool controlsOff = false;
        QElapsedTimer sinceEnd;
        openAnd([&] {
            edit("keyToolPathEdit")->setText(keyTool);
            find<QRadioButton>("releaseBuildRadio")->click();
            QTimer watch;
            watch.setInterval(20);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!pids.empty() || standIns.tools.pids("keytool").size() != 2) return;
                pids = standIns.tools.pids("keytool");
                controlsOff = !button("createAppButton")->isEnabled() && !tabs()->isEnabled();
                sinceEnd.start();
                endWaitedForTool(ending, dialog.get(), pids);
            });
            watch.start();
            fillWhenShown("file-secret");
            dialogs.answers = {program.path("Ball.keystore")};
            button("createKeyFileButton")->click();
            expectSigningFields(program.path("Ball.keystore"), QString(), "Ball", false, QString());
            EXPECT_EQ(dialog->isVisible(), ending == ToolEnding::ByCancelledQuit);
        });
        ASSERT_EQ(pids.size(), 2u) << "the key tool never ran";
        EXPECT_TRUE(waitUntil([&] { return !processAlive(pids[0]) && !processAlive(pids[1]); },
                              int(std::max<qint64>(0, 2000 - sinceEnd.elapsed()))))
            << "the key tool ran on";
        EXPECT_TRUE(controlsOff);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
        EXPECT_EQ(shownLines(log()).back().text, stoppedToolLineFor(keyTool, ending));
        EXPECT_EQ(QDir(program.path()).entryList({"*Ball.keystore*"}, QDir::AllEntries | QDir::Hidden), QStringList());
        if (ending == ToolEnding::ByQuit) {
            allowToolsAgain();
            // One application loop clears the quit, so the loops that follow run again.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
        }
    }
}

// What a key store creation cut short left beside the file (the IDE killed while the key tool
// ran: its folder, empty or holding the new store, key and all) goes at the next creation in
// that folder, with a line in the log; a folder that is not the creation's own, or holds more
// than its output, or is in use, stays as it is.
TEST_F(KeyStore, TheNextCreationRemovesTheFoldersACreationCutShortLeft) {
    standInKeyTool(jksStart);
    struct Left {
        const char* name;
        int mode;
        QStringList files;  // inside, each a regular file
        bool removed;
    };
    const Left cases[] = {
        {".Ball.keystore.new-Ab12Cd", 0700, {}, true},
        {".Ball.keystore.new-Ef34Gh", 0700, {"Ball.keystore"}, true},
        {".other.keystore.new-Ij56Kl", 0700, {"other.keystore"}, true},
        {".Ball.keystore.new-Mn78Op", 0700, {"Ball.keystore", "notes.txt"}, false},
        {".Ball.keystore.new-Qr90St", 0700, {"other.keystore"}, false},
        {".Ball.keystore.new-Uv12Wx", 0755, {}, false},
        {".Ball.keystore.new-short", 0700, {}, false},
        {".Ball.keystore.old-Yz34Ab", 0700, {}, false},
    };
    for (const Left& left : cases) {
        QDir().mkpath(program.path(left.name));
        for (const QString& file : left.files) program.write(QString(left.name) + "/" + file, "key bytes");
        ASSERT_EQ(chmod(QFile::encodeName(program.path(left.name)).constData(), mode_t(left.mode)), 0);
    }
    // A link named as a left folder, to a folder holding the output: neither goes.
    program.write("elsewhere/Ball.keystore", "key bytes");
    ASSERT_EQ(chmod(QFile::encodeName(program.path("elsewhere")).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(program.path("elsewhere"), program.path(".Ball.keystore.new-Cd56Ef")));
    // A folder whose store is a link to a file elsewhere.
    QDir().mkpath(program.path(".Ball.keystore.new-Gh78Ij"));
    ASSERT_EQ(chmod(QFile::encodeName(program.path(".Ball.keystore.new-Gh78Ij")).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(program.path("elsewhere/Ball.keystore"), program.path(".Ball.keystore.new-Gh78Ij/Ball.keystore")));
    // One in use: another creation holds its lock.
    const QString inUse = program.path(".Ball.keystore.new-Kl90Mn");
    QDir().mkpath(inUse);
    ASSERT_EQ(chmod(QFile::encodeName(inUse).constData(), 0700), 0);
    const int lock = open(QFile::encodeName(inUse).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);

    createReleaseStore(program.path("Ball.keystore"));
    close(lock);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
    QStringList told;
    for (const Left& left : cases) {
        EXPECT_EQ(QFileInfo::exists(program.path(left.name)), !left.removed) << left.name;
        if (left.removed) {
            told << "Removed " + program.path(left.name) + ", left by a key store creation that did not finish";
            continue;
        }
        for (const QString& file : left.files) EXPECT_EQ(program.read(QString(left.name) + "/" + file), "key bytes");
    }
    EXPECT_TRUE(QFileInfo(program.path(".Ball.keystore.new-Cd56Ef")).isSymLink());
    EXPECT_EQ(program.read("elsewhere/Ball.keystore"), "key bytes");
    EXPECT_TRUE(QFileInfo(program.path(".Ball.keystore.new-Gh78Ij/Ball.keystore")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(inUse));
    QStringList logged;
    for (const ShownLine& line : shownLines(log()))
        if (line.text.startsWith("Removed ")) logged << line.text;
    logged.sort();
    told.sort();
    EXPECT_EQ(logged, told);
    EXPECT_TRUE(program.read("Ball.keystore").startsWith("\xFE\xED\xFE\xED"));
}

// Another user's folder of that form is not the creation's to remove, whatever it holds.
TEST_F(KeyStore, AnotherUsersLeftFolderStays) {
    if (geteuid() != 0) GTEST_SKIP() << "runs as root, to make a folder of another user's";
    standInKeyTool(jksStart);
    const QString left = program.path(".Ball.keystore.new-Op12Qr");
    QDir().mkpath(left);
    ASSERT_EQ(chmod(QFile::encodeName(left).constData(), 0700), 0);
    ASSERT_EQ(chown(QFile::encodeName(left).constData(), 47101, 47110), 0);
    createReleaseStore(program.path("Ball.keystore"));
    EXPECT_TRUE(QFileInfo(left).isDir());
    EXPECT_TRUE(program.read("Ball.keystore").startsWith("\xFE\xED\xFE\xED"));
}

}  // namespace
