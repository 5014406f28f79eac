// The about box: the logo and the version.
#pragma once

#include <QDialog>

class Ui_AboutDialog;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

private:
    Ui_AboutDialog* ui;
};
