// The find dialog's two modes: each names the dialog, clears the button box and fills it with
// its own buttons.
#include "ide/finddialog.h"

#include <QPushButton>

#include "ui_finddialog.h"

// The generated form is allocated here and deleted in the destructor; setupUi builds every widget
// into this dialog.
FindDialog::FindDialog(QWidget* parent) : QDialog(parent), ui(new Ui_FindDialog) {
    ui->setupUi(this);
}

FindDialog::~FindDialog() { delete ui; }

bool FindDialog::setFindMode() {
    setWindowTitle("Find");
    ui->replaceLabel->hide();
    ui->replaceEdit->hide();
    // Clearing deletes the previous mode's buttons and their connections, so each call starts from
    // an empty box and the replace buttons never show up in find mode.
    ui->buttonBox->clear();
    ui->buttonBox->addButton("Find", QDialogButtonBox::AcceptRole);
    ui->buttonBox->addButton("Cancel", QDialogButtonBox::RejectRole);
    return exec() == QDialog::Accepted;
}

bool FindDialog::setReplaceMode() {
    setWindowTitle("Replace");
    ui->replaceLabel->show();
    ui->replaceEdit->show();
    ui->buttonBox->clear();
    // Fresh buttons are made on every call and the box takes them over in addButton; setDefault
    // makes Return press Replace rather than Replace all.
    auto* replace = new QPushButton("Replace");
    replace->setDefault(true);
    auto* replaceAllButton = new QPushButton("Replace all");
    ui->buttonBox->addButton(replace, QDialogButtonBox::AcceptRole);
    ui->buttonBox->addButton(replaceAllButton, QDialogButtonBox::AcceptRole);
    ui->buttonBox->addButton("Cancel", QDialogButtonBox::RejectRole);
    // The box accepts first (it connected at addButton); these still run before exec returns.
    connect(replace, &QPushButton::clicked, this, &FindDialog::ReplaceClicked);
    connect(replaceAllButton, &QPushButton::clicked, this, &FindDialog::ReplaceAllClicked);
    // replaceAll is left as it was on Cancel, so it means something only when this returns true.
    return exec() == QDialog::Accepted;
}

QString FindDialog::searchText() const { return ui->findEdit->text(); }

QString FindDialog::replaceText() const { return ui->replaceEdit->text(); }

bool FindDialog::matchCase() const { return ui->matchCaseCheckbox->isChecked(); }

bool FindDialog::wholeWordsOnly() const { return ui->wholeWordsCheckbox->isChecked(); }

void FindDialog::ReplaceClicked() { replaceAll = false; }

void FindDialog::ReplaceAllClicked() { replaceAll = true; }
