// The find and replace dialog: it only collects what to look for. One lives as long as the
// main window, so the texts and options stay from one use to the next.
#pragma once

#include <QDialog>
#include <QString>

class Ui_FindDialog;

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);
    ~FindDialog() override;

    // Shown modally with "Find" and "Cancel"; true when the user pressed Find.
    bool setFindMode();
    // Shown modally with the replacement and "Replace" (Return's button), "Replace all" and
    // "Cancel"; true for either replace button, with replaceAll telling which.
    bool setReplaceMode();

    QString searchText() const;
    QString replaceText() const;
    bool matchCase() const;
    bool wholeWordsOnly() const;

    bool replaceAll = false;  // which replace button closed the dialog last

public Q_SLOTS:
    void ReplaceClicked();
    void ReplaceAllClicked();

private:
    Ui_FindDialog* ui;
};
