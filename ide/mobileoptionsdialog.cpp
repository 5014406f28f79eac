// The runtime settings dialog's combo boxes and the round trip of the record's fields.
#include "ide/mobileoptionsdialog.h"

#include <algorithm>

#include "ide/appsettings.h"
#include "base/qt/screenresolutions.h"
#include "ui_mobileoptionsdialog.h"

namespace {

// A value from a hand-edited store that names no item shows, and is kept as, the default.
int itemOrDefault(int index, const QComboBox* combo, int fallback) {
    return index >= 0 && index < combo->count() ? index : fallback;
}

}  // namespace

MobileOptionsDialog::MobileOptionsDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui_MobileOptionsDialog) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    fillResolutionCombo(ui->resCombo);
    // The notes wrap: where the fonts are larger than the form's, the height grows to show them.
    resize(width(), std::max(height(), heightForWidth(width())));
}

MobileOptionsDialog::~MobileOptionsDialog() { delete ui; }

bool MobileOptionsDialog::editSettings(AppSettings& settings) {
    ui->resCombo->setCurrentIndex(
        itemOrDefault(settings.window.screenMode, ui->resCombo, defaultScreenMode));
    ui->portraitCheck->setChecked(settings.window.isPortrait);
    ui->languageCombo->setCurrentIndex(
        itemOrDefault(settings.defaultSyntax, ui->languageCombo, defaultSyntaxMode));
    ui->safeModeCheck->setChecked(settings.isSandboxMode);
    ui->createProgramVmOnCompileCheck->setChecked(settings.createProgramVmOnSave);
    ui->autoCompleteCheck->setChecked(settings.editor.isAutocompleteEnabled);
    ui->functionSignatureCheck->setChecked(settings.editor.isFunctionSignatureEnabled);

    if (exec() != QDialog::Accepted) return false;

    settings.window.screenMode = ui->resCombo->currentIndex();
    settings.window.isPortrait = ui->portraitCheck->isChecked();
    settings.defaultSyntax = ui->languageCombo->currentIndex();
    settings.isSandboxMode = ui->safeModeCheck->isChecked();
    settings.createProgramVmOnSave = ui->createProgramVmOnCompileCheck->isChecked();
    settings.editor.isAutocompleteEnabled = ui->autoCompleteCheck->isChecked();
    settings.editor.isFunctionSignatureEnabled = ui->functionSignatureCheck->isChecked();
    return true;
}
