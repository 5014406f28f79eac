// One program tab: the source editor with its file name, as the main window holds it in
// its tab list. The editor's questions go to the main window with this tab's file name.
#pragma once

#include <QString>
#include <QTextDocument>
#include <QWidget>
#include <vector>

#include "ide/itextedithost.h"
#include "platform/linuxfiles.h"
#include "platform/linuxinplacewrite.h"

class ISourceFileFormHost;
class QAction;
class Ui_MobileSourceFileForm;
class VornicSyntaxHighlighter;
class VornicTextEdit;

class MobileSourceFileForm : public QWidget, public ITextEditHost {
    Q_OBJECT
public:
    MobileSourceFileForm(ISourceFileFormHost* host, bool isMainProgram, const QString& fileName,
                         const QString& text, QWidget* parent = nullptr);
    ~MobileSourceFileForm() override;

    // "unnamed", or the file key; "*" appended while modified.
    QString title() const;
    QString text() const;
    bool isModified() const;
    int currentLine() const;  // block number of the text cursor
    // The editor takes the focus; the cursor goes down line blocks, then right column characters.
    void gotoLine(int line, int column);
    void setReadOnly(bool readOnly);
    // The text, the margin and the line backgrounds, after breakpoints or the run state changed.
    void repaint();
    // What a save came to; a failed one has the path it wrote to and the reason, a saved one
    // what the file could not keep (mode bits the system would not put back), if anything.
    struct SaveOutcome {
        enum Result { Saved, Declined, Failed } result;
        QString path;
        QString reason;
        QString notKept;
    };

    // Writes the text (UTF-8, lines ending in LF) to diskPath (base/qt/filereplacing.h); when
    // it cannot be written, the file stays as it was, an error box names the reason and
    // false, and the tab stays modified. A saved file that lost mode bits gets a warning box.
    // When something else has written the file since this tab read or saved it, asks first;
    // No writes nothing.
    bool save();
    // Asks for a name first; false when none is chosen. The tab takes the new name only
    // once the file is written there.
    bool saveAs();
    bool saveOrSaveAs();
    // saveOrSaveAs without the error box, for a caller that tells of several tabs at once.
    SaveOutcome saveOrSaveAsUntold();
    // True when the tab may go: unmodified, saved, or the user declined to save.
    bool confirmClose();

    // Searches forward from the cursor, then once more from the start; a match is selected.
    // When nothing is found the cursor stays where it was.
    bool find(const QString& text, bool matchCase, bool wholeWords);
    bool findWithWrap(const QString& text, QTextDocument::FindFlags flags);
    // One undo step. Replace changes the selection when it is a match and selects the next
    // match; otherwise it changes the next match. Replace-all is one pass from the start that goes on after each
    // replacement, so a replacement that contains the search text is not replaced again.
    // Nothing happens while the editor is read-only.
    void findAndReplace(const QString& search, const QString& replacement, bool replaceAll,
                        bool matchCase, bool wholeWords);

    // The expression at the text cursor, for the watch list.
    QString addWatchAtCursor() const;

    // Into the editor's context menu.
    void addAction(QAction* action);

    VornicTextEdit* editor() const;

    const bool isMainProgram;
    QString fileName;  // as opened or saved, the tab's identity; empty for an unnamed program
    // The file on disk the text was read from and is saved to. A key that differs in letter
    // case from the file's name still writes that file.
    QString diskPath;
    // diskPath as this tab last read or wrote it; "does not exist" for a new file.
    platform::FileStamp diskStamp;
    // The whole backups of diskPath that earlier saves which did not finish left, as the box
    // at opening named them; the main window removes them once the file is saved whole.
    std::vector<platform::KeptBackup> keptBackups;

    // ITextEditHost: the main window answers, given this tab's file name.
    void openOrSelectFile(QString path) override;
    bool isBreakpoint(int line) override;
    std::vector<int> breakpointLines() override;
    void toggleBreakpoint(int line) override;
    bool isCurrentExecutionLine(int line) override;
    QString evaluateMouseHint(QString expression, bool canCallFunctions) override;
    bool isRunning() override;
    QString functionSignatureHtml(QString name, int parameterIndex) override;
    bool isAutocompleteEnabled() override;
    bool isFunctionSignatureEnabled() override;

Q_SIGNALS:
    // The text was written whole to path (diskPath, or the name Save As chose).
    void saved(const QString& path);

private Q_SLOTS:
    void on_sourceTextEdit_textChanged();

private:
    SaveOutcome saveUntold();
    SaveOutcome saveAsUntold();
    // The text written to path.
    SaveOutcome writeTo(const QString& path);
    // The error box of a failed outcome, the warning of a saved one that lost mode bits;
    // true when saved.
    bool told(const SaveOutcome& outcome);
    bool changedOnDisk() const;

    Ui_MobileSourceFileForm* ui;
    ISourceFileFormHost* host;
    VornicSyntaxHighlighter* highlighter;
    bool notifyChanges = false;  // off while the form is built and torn down

    // The selection is exactly a match of search under flags (its case, whole words).
    bool selectionIsMatch(const QString& search, QTextDocument::FindFlags flags) const;
};
