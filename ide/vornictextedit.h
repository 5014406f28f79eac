// The source editor of a program tab: a plain-text editor with a margin of line numbers,
// breakpoint and execution-line marks, highlighted breakpoint and cursor lines, value hints,
// completion, function-signature tips and include lines that open their file. Everything
// beyond the text it asks of its tab through ITextEditHost.
#pragma once

#include <QPixmap>
#include <QPlainTextEdit>
#include <optional>
#include <utility>

class ITextEditHost;
class QCompleter;
class VornicSyntaxHighlighter;
class VornicTextEdit;

// The margin beside the text; it paints and takes clicks through its editor.
class LineNumberArea : public QWidget {
    Q_OBJECT
public:
    explicit LineNumberArea(VornicTextEdit* editor);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    VornicTextEdit* editor;
};

class VornicTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    ITextEditHost* host = nullptr;  // set by the tab form
    // Its lines that wait for being shown are coloured before each paint; set by the tab form.
    VornicSyntaxHighlighter* highlighter = nullptr;

    explicit VornicTextEdit(QWidget* parent = nullptr);

    // One completer serves every tab; the editor does not own it.
    void setCompleter(QCompleter* completer);
    QCompleter* completer() const { return wordCompleter; }

    // As wide as a number of nines with the larger of 3 and the line count's digits, and room
    // for a mark.
    int lineNumberAreaWidth() const;
    // The margin and the line backgrounds again, after breakpoints or the execution line moved.
    void repaintMarks();
    // Whether the block lies in the view: its lines from the top, at least a page of them.
    bool isShown(const QTextBlock& block) const;

    void lineNumberAreaPaintEvent(QPaintEvent* event);
    void lineNumberAreaClicked(QMouseEvent* event);

    // ---- text functions, on one line and a column (0-based, the cursor's place in it) ----
    // The name characters just before column, lower-cased.
    static QString wordBeforeCursor(const QString& line, int column);
    // The function whose argument list holds column and the argument's index from 0.
    static std::optional<std::pair<QString, int>> functionCallAtCursor(const QString& line,
                                                                       int column);
    // A name with its member accesses and bracketed indexes to the left ("a.b(i + 1).c" on
    // the c, "a" on the a); empty on a space or outside the line.
    static QString expressionAt(const QString& line, int column);
    // The file an "<keyword> " line names, when column lies on that name; else empty.
    static QString includeFileAt(const QString& line, const QString& keyword, int column);

public Q_SLOTS:
    void updateLineNumberAreaWidth(int newBlockCount);
    void updateLineNumberArea(const QRect& rect, int dy);
    // Breakpoint lines first, then the cursor line.
    void HighlightLines();
    void insertCompletion(const QString& completion);

protected:
    bool event(QEvent* event) override;  // value hints as tool tips
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int shownLineCount() const;
    void completionPopup(QKeyEvent* event, bool forced);
    void signatureTip(QKeyEvent* event, bool forced);
    // The word before the cursor is the list's current entry, ignoring case.
    bool wordIsCurrentCompletion() const;
    // The line under a point of the viewport and the column of the character there.
    std::pair<QString, int> textAt(const QPoint& viewportPoint) const;
    static QString includeFileOnLine(const QString& line, int column);

    QPixmap breakpointIcon, currentLineIcon;
    LineNumberArea* lineNumberArea;
    QCompleter* wordCompleter = nullptr;
    // The cursor moved while the editor was hidden, and so had no size of its own to scroll in.
    bool cursorMovedWhileHidden = false;
};
