// The BASIC runtime settings dialog: the output window's resolution and orientation, the
// default language syntax, program.vm on every run, safe mode and the editor's two pop-ups,
// edited on the main window's settings record.
#pragma once

#include <QDialog>

class AppSettings;
class Ui_MobileOptionsDialog;

class MobileOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit MobileOptionsDialog(QWidget* parent = nullptr);
    ~MobileOptionsDialog() override;

    // Shows the record and runs modally. OK writes the widgets back and answers true;
    // Cancel or Escape leaves the record as it was. The page last shown stays current.
    bool editSettings(AppSettings& settings);

private:
    Ui_MobileOptionsDialog* ui;
};
