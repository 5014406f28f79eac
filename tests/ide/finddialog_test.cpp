// The find and replace dialog, driven while it runs modally: each mode's buttons, Return,
// Cancel and Escape, and the values kept from one use to the next.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "ide/finddialog.h"
#include "tests/ide/modaldialog.h"

namespace {

// Each test gets a fresh FindDialog, but within a test the same dialog is shown again and again,
// so text and check boxes carry over from one run to the next.
class FindDialogTest : public testing::Test {
protected:
    FindDialog dialog;

    template <typename T>
    T* child(const char* name) {
        T* found = dialog.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Returns whileShown's answer, which these tests read as true when the dialog was accepted and
    // false on Cancel, Escape or reject; replaceMode picks which setter prepares the dialog.
    bool run(bool replaceMode, const std::function<void()>& user) {
        return whileShown(dialog, user,
                          [&] { return replaceMode ? dialog.setReplaceMode() : dialog.setFindMode(); });
    }

    // The texts come in the button box's own order, which the tests compare against ordered lists.
    QStringList buttons() {
        QStringList texts;
        for (QAbstractButton* b : child<QDialogButtonBox>("buttonBox")->buttons()) texts << b->text();
        return texts;
    }

    // Finds the first button whose text matches exactly; if none does, the failure is recorded and
    // the caller gets null.
    QPushButton* button(const QString& text) {
        for (QAbstractButton* b : child<QDialogButtonBox>("buttonBox")->buttons())
            if (b->text() == text) return qobject_cast<QPushButton*>(b);
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    void type(const char* edit, const QString& text) {
        QLineEdit* line = child<QLineEdit>(edit);
        // Clearing first makes the typed text replace whatever a previous run left in the field.
        line->clear();
        QTest::keyClicks(line, text);
    }
};

TEST_F(FindDialogTest, FormAsDesigned) {
    EXPECT_EQ(dialog.objectName(), "FindDialog");
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    EXPECT_EQ(dialog.size(), QSize(381, 129));
    EXPECT_EQ(child<QCheckBox>("matchCaseCheckbox")->text(), "Match case");
    EXPECT_EQ(child<QCheckBox>("wholeWordsCheckbox")->text(), "Whole words only");
    EXPECT_EQ(child<QLabel>("replaceLabel")->text(), "Replace with");
    EXPECT_EQ(child<QDialogButtonBox>("buttonBox")->orientation(), Qt::Vertical);
    // Before a mode is chosen the box holds no buttons, so the mode setters are what add them.
    EXPECT_TRUE(child<QDialogButtonBox>("buttonBox")->buttons().isEmpty());
}

TEST_F(FindDialogTest, FindModeShowsOnlyTheSearchAndReturnFinds) {
    // This starts opposite to the expected value, so the check below passes only if the user step
    // really ran.
    bool replaceRowShown = true;
    QStringList shownButtons;
    std::string title;
    EXPECT_TRUE(run(false, [&] {
        title = dialog.windowTitle().toStdString();
        replaceRowShown = child<QLineEdit>("replaceEdit")->isVisible() ||
                          child<QLabel>("replaceLabel")->isVisible();
        shownButtons = buttons();
        type("findEdit", "count");
        // Return in the search field accepts the dialog as Find, so run answers true.
        QTest::keyClick(child<QLineEdit>("findEdit"), Qt::Key_Return);
    }));
    EXPECT_EQ(title, "Find");
    EXPECT_FALSE(replaceRowShown);
    EXPECT_EQ(shownButtons, (QStringList{"Find", "Cancel"}));
    EXPECT_EQ(dialog.searchText(), "count");
}

TEST_F(FindDialogTest, ReturnInReplaceModeMeansReplaceAndEachButtonSaysWhich) {
    QStringList shownButtons;
    std::string title;
    bool rowShown = false, replaceIsDefault = false;
    // It is set to true first, so the false expected after Return shows that Return chose plain
    // Replace, the default button.
    dialog.replaceAll = true;
    EXPECT_TRUE(run(true, [&] {
        title = dialog.windowTitle().toStdString();
        shownButtons = buttons();
        rowShown = child<QLineEdit>("replaceEdit")->isVisible();
        replaceIsDefault = button("Replace")->isDefault();
        type("findEdit", "a");
        type("replaceEdit", "b");
        QTest::keyClick(child<QLineEdit>("findEdit"), Qt::Key_Return);
    }));
    EXPECT_EQ(title, "Replace");
    EXPECT_EQ(shownButtons, (QStringList{"Replace", "Replace all", "Cancel"}));
    EXPECT_TRUE(rowShown);
    EXPECT_TRUE(replaceIsDefault);
    EXPECT_FALSE(dialog.replaceAll);
    EXPECT_EQ(dialog.replaceText(), "b");

    // Each button sets replaceAll for that run alone: Replace all makes it true, and the next
    // Replace makes it false again.
    EXPECT_TRUE(run(true, [&] { QTest::mouseClick(button("Replace all"), Qt::LeftButton); }));
    EXPECT_TRUE(dialog.replaceAll);
    EXPECT_TRUE(run(true, [&] { QTest::mouseClick(button("Replace"), Qt::LeftButton); }));
    EXPECT_FALSE(dialog.replaceAll);

    // Find after Replace hides the replacement again.
    bool rowShownInFind = true;
    EXPECT_FALSE(run(false, [&] {
        title = dialog.windowTitle().toStdString();
        rowShownInFind = child<QLineEdit>("replaceEdit")->isVisible();
        shownButtons = buttons();
        // Rejecting answers false, as Cancel does.
        dialog.reject();
    }));
    EXPECT_EQ(title, "Find");
    EXPECT_FALSE(rowShownInFind);
    EXPECT_EQ(shownButtons, (QStringList{"Find", "Cancel"}));
}

TEST_F(FindDialogTest, CancelAndEscapeAnswerFalseAndTheValuesStay) {
    EXPECT_FALSE(run(true, [&] {
        type("findEdit", "total");
        type("replaceEdit", "sum");
        // Match case is clicked once here, and Whole words only once in the next run, so each ends
        // up checked even though neither run was accepted.
        QTest::mouseClick(child<QCheckBox>("matchCaseCheckbox"), Qt::LeftButton);
        QTest::mouseClick(button("Cancel"), Qt::LeftButton);
    }));
    QString seenSearch, seenReplace;
    EXPECT_FALSE(run(false, [&] {
        seenSearch = child<QLineEdit>("findEdit")->text();
        QTest::mouseClick(child<QCheckBox>("wholeWordsCheckbox"), Qt::LeftButton);
        // Escape is sent once to the line edit and, in the next run, once to the dialog itself;
        // both answer false.
        QTest::keyClick(child<QLineEdit>("findEdit"), Qt::Key_Escape);
    }));
    EXPECT_FALSE(run(true, [&] {
        seenReplace = child<QLineEdit>("replaceEdit")->text();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }));
    // The fields still showed the cancelled values when the dialog was shown again.
    EXPECT_EQ(seenSearch, "total");
    EXPECT_EQ(seenReplace, "sum");
    EXPECT_EQ(dialog.searchText(), "total");
    EXPECT_EQ(dialog.replaceText(), "sum");
    EXPECT_TRUE(dialog.matchCase());
    EXPECT_TRUE(dialog.wholeWordsOnly());
}

}  // namespace
