// The runtime settings dialog and the about box, driven while they run modally: the forms
// as designed, Cancel leaving the record alone, OK writing it, values outside the lists, and
// the page that stays current between uses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <functional>

#include "ide/aboutdialog.h"
#include "ide/appsettings.h"
#include "ide/mobileoptionsdialog.h"
#include "tests/ide/modaldialog.h"

namespace {

// Turns a label's rich text into plain text so that it can be compared with the expected wording
// without its markup.
QString plainText(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// What the record holds, field by field.
struct Values {
    int screenMode;
    bool isPortrait;
    int defaultSyntax;
    bool isSandboxMode, createProgramVmOnSave, isAutocompleteEnabled, isFunctionSignatureEnabled;
    // Compares every field, so a Values mismatch names the whole record in the failure output.
    bool operator==(const Values& o) const {
        return screenMode == o.screenMode && isPortrait == o.isPortrait &&
               defaultSyntax == o.defaultSyntax && isSandboxMode == o.isSandboxMode &&
               createProgramVmOnSave == o.createProgramVmOnSave &&
               isAutocompleteEnabled == o.isAutocompleteEnabled &&
               isFunctionSignatureEnabled == o.isFunctionSignatureEnabled;
    }
};

// Lets gtest print both records when an equality expectation fails.
std::ostream& operator<<(std::ostream& out, const Values& v) {
    return out << "{" << v.screenMode << ", " << v.isPortrait << ", " << v.defaultSyntax << ", "
               << v.isSandboxMode << ", " << v.createProgramVmOnSave << ", "
               << v.isAutocompleteEnabled << ", " << v.isFunctionSignatureEnabled << "}";
}

class OptionsDialogTest : public testing::Test {
protected:
    // The record saves itself when it goes, into the tests' own settings store.
    AppSettings settings;
    // Declared after settings, so it is destroyed before the record saves itself.
    MobileOptionsDialog dialog;

    template <typename T>
    T* child(const char* name) {
        T* found = dialog.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The record's fields in Values order, so it can be compared directly with what the widgets
    // show.
    Values record() const {
        return {settings.window.screenMode,           settings.window.isPortrait,
                settings.defaultSyntax,               settings.isSandboxMode,
                settings.createProgramVmOnSave,       settings.editor.isAutocompleteEnabled,
                settings.editor.isFunctionSignatureEnabled};
    }

    // Reads the widgets by object name. The combo indexes stand for the stored numbers directly,
    // so screen mode 5 shows as index 5.
    Values shown() {
        return {child<QComboBox>("resCombo")->currentIndex(),
                child<QCheckBox>("portraitCheck")->isChecked(),
                child<QComboBox>("languageCombo")->currentIndex(),
                child<QCheckBox>("safeModeCheck")->isChecked(),
                child<QCheckBox>("createProgramVmOnCompileCheck")->isChecked(),
                child<QCheckBox>("autoCompleteCheck")->isChecked(),
                child<QCheckBox>("functionSignatureCheck")->isChecked()};
    }

    // What a user does: picks items and clicks check boxes.
    void changeEveryWidget() {
        // Index 10 and 0 are both within the lists and match what OkWritesEveryWidgetIntoTheRecord
        // expects back.
        child<QComboBox>("resCombo")->setCurrentIndex(10);
        child<QComboBox>("languageCombo")->setCurrentIndex(0);
        for (const char* name : {"portraitCheck", "safeModeCheck", "createProgramVmOnCompileCheck",
                                 "autoCompleteCheck", "functionSignatureCheck"}) {
            QCheckBox* box = child<QCheckBox>(name);
            // Every box is toggled, so each one ends up different from how it opened, whatever the
            // record held.
            box->setChecked(!box->isChecked());
        }
    }

    void press(QDialogButtonBox::StandardButton which) {
        // A real mouse click on the box's standard button, so the dialog ends through its own
        // button handling.
        QTest::mouseClick(child<QDialogButtonBox>("buttonBox")->button(which), Qt::LeftButton);
    }

    bool edit(const std::function<void()>& user) {
        // Returns editSettings' answer: true after OK, false after Cancel or Escape.
        return whileShown(dialog, user, [&] { return dialog.editSettings(settings); });
    }
};

TEST_F(OptionsDialogTest, FormAsDesigned) {
    EXPECT_EQ(dialog.objectName(), "MobileOptionsDialog");
    EXPECT_EQ(dialog.windowTitle(), "BASIC runtime settings");
    // The form's 569 by 314, taller where the fonts need it for the notes.
    EXPECT_EQ(dialog.width(), 569);
    EXPECT_GE(dialog.height(), 314);
    // The title bar carries no context help button.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);

    auto* pages = child<QTabWidget>("tabWidget");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), "Settings");
    EXPECT_EQ(pages->tabText(1), "Safe mode");
    EXPECT_EQ(pages->tabText(2), "Editor");
    EXPECT_EQ(pages->currentIndex(), 0);

    auto* resolutions = child<QComboBox>("resCombo");
    // The sixteen entries are indexes 0 to 15, the range used by
    // ValuesOutsideTheListsShowAndLeaveAsTheDefaults.
    ASSERT_EQ(resolutions->count(), 16);
    EXPECT_EQ(resolutions->itemText(0), "640x480 (4:3)");
    EXPECT_EQ(resolutions->itemText(6), "1366x768 (683:384)");
    EXPECT_EQ(resolutions->itemText(15), "2560x1600 (16:10)");
    QStringList languages;
    for (int i = 0; i < child<QComboBox>("languageCombo")->count(); ++i)
        languages << child<QComboBox>("languageCombo")->itemText(i);
    EXPECT_EQ(languages, (QStringList{"Traditional", "Vornic", "Traditional PRINT only",
                                      "Traditional including variable suffixes"}));

    const struct {
        const char* name;
        const char* text;
    } checks[] = {
        {"portraitCheck", "Portrait mode (swap width and height)"},
        {"createProgramVmOnCompileCheck", "Create program.vm on compile"},
        {"safeModeCheck", "Enable safe mode"},
        {"autoCompleteCheck", "Auto-complete function names"},
        {"functionSignatureCheck", "Show function signatures"},
    };
    for (const auto& c : checks) EXPECT_EQ(child<QCheckBox>(c.name)->text(), c.text) << c.name;

    const struct {
        const char* name;
        const char* text;
    } notes[] = {
        {"programVmNote",
         "This will write program.vm in the same folder as the BASIC program every time the "
         "program is run.\nIf program.vm already exists it will be rewritten without prompting."},
        {"safeModeNote",
         "Safe mode stops Vornic programs from deleting files, and reading or writing files outside "
         "of the folder the program is running in.\n"
         "When safe mode is switched on, programs cannot delete important system files, write a "
         "virus to your Start Menu, or scan through your \"My Documents\" folder and transmit your "
         "personal files to a file server on the Internet somewhere.\n"
         "If safe mode is switched off, then you are responsible for making sure that any program "
         "you run will not damage your computer.\n"
         "I strongly recommend leaving safe mode ON, unless you have a really good reason."},
        {"autoCompleteNote",
         "Displays a drop-down list of matching BASIC function names as you type.\n"
         "Alternatively you can press Ctrl+Space to bring this up."},
        {"functionSignatureNote",
         "Displays a popup hint showing the current function parameter types and return type.\n"
         "Alternatively you can press Ctrl+Shift+Space to bring this up."},
    };
    for (const auto& n : notes) {
        QLabel* note = child<QLabel>(n.name);
        // Line breaks may come out as QChar::LineSeparator, so they are mapped to '\n' to match
        // the expected text.
        EXPECT_EQ(plainText(note->text()).replace(QChar::LineSeparator, '\n').toStdString(), n.text);
        EXPECT_TRUE(note->wordWrap()) << n.name;
    }
    // The longest note is shown whole.
    child<QTabWidget>("tabWidget")->setCurrentIndex(1);
    // The dialog is shown on the safe mode page so the label gets laid out at its real width. A
    // height of at least heightForWidth means no line is cut off.
    dialog.show();
    QLabel* longest = child<QLabel>("safeModeNote");
    EXPECT_GE(longest->height(), longest->heightForWidth(longest->width()));
    // Hiding the dialog and going back to page 0 leaves it as it started for the checks after
    // this.
    dialog.hide();
    child<QTabWidget>("tabWidget")->setCurrentIndex(0);

    // Bold markup is stripped by plainText, so it is checked on the raw label text.
    EXPECT_TRUE(child<QLabel>("safeModeNote")->text().contains("<b>on</b>"));
    EXPECT_TRUE(child<QLabel>("safeModeNote")->text().contains("<b>off</b>"));
    EXPECT_TRUE(child<QLabel>("autoCompleteNote")->text().contains("<b>Ctrl+Space</b>"));
}

TEST_F(OptionsDialogTest, CancelLeavesTheRecordAndTheNextOpeningShowsItAgain) {
    settings.window.screenMode = 5;
    settings.defaultSyntax = 1;
    const Values before = record();
    Values seen{};
    // The first opening is ended with Cancel and the second with Escape; both must return false
    // and leave the record unchanged.
    EXPECT_FALSE(edit([&] {
        seen = shown();
        changeEveryWidget();
        press(QDialogButtonBox::Cancel);
    }));
    // The dialog opened showing the record's values, including screen mode 5 and syntax 1.
    EXPECT_EQ(seen, before);
    EXPECT_EQ(record(), before);
    EXPECT_FALSE(edit([&] {
        seen = shown();
        changeEveryWidget();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }));
    EXPECT_EQ(seen, before);  // not the abandoned values
    EXPECT_EQ(record(), before);
}

TEST_F(OptionsDialogTest, OkWritesEveryWidgetIntoTheRecord) {
    const Values before = record();
    EXPECT_TRUE(edit([&] {
        changeEveryWidget();
        press(QDialogButtonBox::Ok);
    }));
    // Index 10 and syntax 0 come from changeEveryWidget, and every check box holds the opposite of
    // its starting value.
    EXPECT_EQ(record(), (Values{10, !before.isPortrait, 0, !before.isSandboxMode,
                                !before.createProgramVmOnSave, !before.isAutocompleteEnabled,
                                !before.isFunctionSignatureEnabled}));
}

TEST_F(OptionsDialogTest, ValuesOutsideTheListsShowAndLeaveAsTheDefaults) {
    const struct {
        int screenMode, defaultSyntax;
        int shownMode, shownSyntax;
    } cases[] = {{16, 4, 3, 2}, {-1, -1, 3, 2}, {15, 3, 15, 3}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        settings.window.screenMode = c.screenMode;
        settings.defaultSyntax = c.defaultSyntax;
        int mode = -2, syntax = -2;
        EXPECT_TRUE(edit([&] {
            mode = child<QComboBox>("resCombo")->currentIndex();
            syntax = child<QComboBox>("languageCombo")->currentIndex();
            press(QDialogButtonBox::Ok);
        }));
        EXPECT_EQ(mode, c.shownMode) << c.screenMode;
        EXPECT_EQ(syntax, c.shownSyntax) << c.defaultSyntax;
        // Pressing OK writes the shown default back, so an out-of-range value does not survive an
        // editing pass.
        EXPECT_EQ(settings.window.screenMode, c.shownMode);
        EXPECT_EQ(settings.defaultSyntax, c.shownSyntax);
    }
}

TEST_F(OptionsDialogTest, ItReopensOnThePageLastShown) {
    auto* pages = child<QTabWidget>("tabWidget");
    int opened = -1;
    edit([&] {
        opened = pages->currentIndex();
        // The page chosen before Cancel is still current at the next opening, so the page is kept
        // on both Cancel and OK.
        pages->setCurrentIndex(2);
        press(QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(opened, 0);
    edit([&] {
        opened = pages->currentIndex();
        pages->setCurrentIndex(1);
        press(QDialogButtonBox::Ok);
    });
    EXPECT_EQ(opened, 2);
    edit([&] {
        opened = pages->currentIndex();
        press(QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(opened, 1);
    // A dialog built afresh starts on the first page.
    MobileOptionsDialog fresh;
    EXPECT_EQ(fresh.findChild<QTabWidget*>("tabWidget")->currentIndex(), 0);
}

TEST(AboutDialogTest, LogoVersionAndAFixedSize) {
    AboutDialog about;
    EXPECT_EQ(about.objectName(), "AboutDialog");
    EXPECT_EQ(about.windowTitle(), "About Vornic Mobile");
    // Equal minimum and maximum sizes fix the about box at 583 by 510.
    EXPECT_EQ(about.minimumSize(), QSize(583, 510));
    EXPECT_EQ(about.maximumSize(), QSize(583, 510));
    EXPECT_FALSE(about.windowFlags() & Qt::WindowContextHelpButtonHint);
    auto* version = about.findChild<QLabel*>("versionLabel");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "v1.3.4");

    // The logo is an image of the resources, shown at the top left.
    const QString logo = ":/icons/Images/LogoMobile.png";
    EXPECT_FALSE(QPixmap(logo).isNull());
    bool logoShown = false;
    for (QLabel* label : about.findChildren<QLabel*>())
        logoShown |= label->text().contains(logo);
    EXPECT_TRUE(logoShown);

    // Close ends it.
    auto* box = about.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->button(QDialogButtonBox::Close), nullptr);
    // The Close button ends exec with QDialog::Rejected.
    int result = whileShown(about, [&] {
        QTest::mouseClick(box->button(QDialogButtonBox::Close), Qt::LeftButton);
    }, [&] { return about.exec(); });
    EXPECT_EQ(result, QDialog::Rejected);
}

}  // namespace
