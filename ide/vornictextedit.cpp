// The source editor: its margin, the line backgrounds, value hints under the mouse,
// include lines, completion, signature tips and the text functions behind them.
#include "ide/vornictextedit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolTip>
#include <algorithm>

#include "ide/itextedithost.h"
#include "ide/vornicsyntaxhighlighter.h"

namespace {

const QColor marginBackground(0xF0, 0xF0, 0xF0);
const QColor marginSeparator(0x80, 0x80, 0x80);
const QColor lineNumberColour(0x99, 0xC8, 0xE6);
const QColor breakpointLineBackground(255, 215, 215);
const QColor cursorLineBackground(255, 255, 215);

constexpr int minimumNumberDigits = 3;
constexpr int marginMarkRoom = 23;  // pixels right of the numbers: the mark and the separator
constexpr int markSize = 16;
constexpr int markInset = 19;  // the mark's left edge, from the margin's right edge
constexpr int numberLeft = 2, numberRightInset = 21;
constexpr int numberEvery = 5;  // only every fifth line shows its number

// Lines that count as shown from the top of the view when it holds fewer: a tab that has no
// size yet (not shown so far) starts with its first page coloured.
constexpr int minimumShownLines = 100;

constexpr int completionThreshold = 3;  // characters typed before the list opens by itself
const QString endOfWordCharacters = "~!@#$%^&*()+{}|:\"<>?,./;'[]\\-=";

// The signature tip's height above the cursor: a base and each of its lines.
constexpr int tipBaseHeight = 25, tipLineHeight = 30;
constexpr int signatureTipMs = 60000;

bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '#' || c == '$'; }

// What a completion word or a function name is made of.
bool isWordCharacter(QChar c) { return isNameCharacter(c) || c == '%'; }

QTextEdit::ExtraSelection lineSelection(const QTextCursor& at, const QColor& colour) {
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(colour);
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = at;
    selection.cursor.clearSelection();
    return selection;
}

bool plainOrShifted(const QKeyEvent* event) {
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
}

}  // namespace

// ---- the margin ----

LineNumberArea::LineNumberArea(VornicTextEdit* editor) : QWidget(editor), editor(editor) {}

QSize LineNumberArea::sizeHint() const { return QSize(editor->lineNumberAreaWidth(), 0); }

void LineNumberArea::paintEvent(QPaintEvent* event) { editor->lineNumberAreaPaintEvent(event); }

void LineNumberArea::mouseReleaseEvent(QMouseEvent* event) {
    editor->lineNumberAreaClicked(event);
    event->accept();
}

VornicTextEdit::VornicTextEdit(QWidget* parent)
    : QPlainTextEdit(parent),
      breakpointIcon(QPixmap(":/icons/Images/BreakPt.png")
                         .scaled(markSize, markSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)),
      currentLineIcon(QPixmap(":/icons/Images/Hand.png")
                          .scaled(markSize, markSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)),
      lineNumberArea(new LineNumberArea(this)) {
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            &VornicTextEdit::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &VornicTextEdit::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &VornicTextEdit::HighlightLines);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!isVisible()) cursorMovedWhileHidden = true;
    });
    updateLineNumberAreaWidth(0);
    HighlightLines();
    // The pointer changes over include lines without a button held.
    viewport()->setMouseTracking(true);
}

int VornicTextEdit::lineNumberAreaWidth() const {
    int digits = QString::number(std::max(1, blockCount())).size();
    // The advance of the whole number, not digits times one "9": a digit's width is rarely a
    // whole number of pixels, and the rounding adds up to cut the last digit off.
    return fontMetrics().horizontalAdvance(QString(std::max(digits, minimumNumberDigits), '9')) +
           marginMarkRoom;
}

void VornicTextEdit::updateLineNumberAreaWidth(int) {
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void VornicTextEdit::updateLineNumberArea(const QRect& rect, int dy) {
    if (dy != 0)
        lineNumberArea->scroll(0, dy);
    else
        lineNumberArea->update(0, rect.y(), lineNumberArea->width(), rect.height());
    if (rect.contains(viewport()->rect())) updateLineNumberAreaWidth(0);
}

void VornicTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    QRect contents = contentsRect();
    lineNumberArea->setGeometry(
        QRect(contents.left(), contents.top(), lineNumberAreaWidth(), contents.height()));
}

// ---- colouring what is shown ----

int VornicTextEdit::shownLineCount() const {
    return std::max(minimumShownLines, viewport()->height() / std::max(1, fontMetrics().height()) + 2);
}

bool VornicTextEdit::isShown(const QTextBlock& block) const {
    const int top = firstVisibleBlock().blockNumber();
    const int line = block.blockNumber();
    return line >= top && line < top + shownLineCount();
}

void VornicTextEdit::paintEvent(QPaintEvent* event) {
    if (highlighter) {
        const QTextBlock first = firstVisibleBlock();
        QTextBlock last = document()->findBlockByNumber(first.blockNumber() + shownLineCount() - 1);
        highlighter->colourWaiting(first, last.isValid() ? last : document()->lastBlock());
    }
    QPlainTextEdit::paintEvent(event);
}

void VornicTextEdit::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    // A hidden editor (the IDE started with -r) scrolls its cursor into a view of a few pixels,
    // which leaves the line's start far out of view: shown, it scrolls again from the top-left,
    // as an editor shown all along does. Only once its tab widget has laid it out, after this.
    if (!cursorMovedWhileHidden) return;
    cursorMovedWhileHidden = false;
    QMetaObject::invokeMethod(this, [this] {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
        ensureCursorVisible();
    }, Qt::QueuedConnection);
}

void VornicTextEdit::lineNumberAreaPaintEvent(QPaintEvent* event) {
    QPainter painter(lineNumberArea);
    const QRect area = event->rect();
    painter.fillRect(area, marginBackground);
    painter.setPen(marginSeparator);
    painter.drawLine(area.right() - 1, area.top(), area.right() - 1, area.bottom());

    const int width = lineNumberArea->width();
    const int lineHeight = fontMetrics().height();
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    while (block.isValid() && top <= area.bottom()) {
        if (block.isVisible() && bottom >= area.top()) {
            const int line = block.blockNumber();
            if ((line + 1) % numberEvery == 0) {
                painter.setPen(lineNumberColour);
                painter.drawText(numberLeft, top, width - numberRightInset - numberLeft, lineHeight,
                                 Qt::AlignLeft, QString::number(line + 1));
            }
            const QRect mark(width - markInset, (top + bottom - markSize) / 2, markSize, markSize);
            if (host && host->isBreakpoint(line)) painter.drawPixmap(mark, breakpointIcon);
            if (host && host->isCurrentExecutionLine(line)) painter.drawPixmap(mark, currentLineIcon);
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
}

void VornicTextEdit::lineNumberAreaClicked(QMouseEvent* event) {
    if (!host) return;
    host->toggleBreakpoint(cursorForPosition(QPoint(0, event->pos().y())).blockNumber());
    repaintMarks();
}

void VornicTextEdit::repaintMarks() {
    lineNumberArea->update();
    HighlightLines();
}

void VornicTextEdit::HighlightLines() {
    QList<QTextEdit::ExtraSelection> selections;
    if (host) {
        // From the breakpoints, not from every line: this runs at each cursor move.
        std::vector<int> lines = host->breakpointLines();
        std::sort(lines.begin(), lines.end());
        for (int line : lines)
            if (line >= 0 && line < blockCount())
                selections.append(lineSelection(QTextCursor(document()->findBlockByNumber(line)),
                                                breakpointLineBackground));
    }
    selections.append(lineSelection(textCursor(), cursorLineBackground));
    setExtraSelections(selections);
}

// ---- the mouse: value hints and include lines ----

std::pair<QString, int> VornicTextEdit::textAt(const QPoint& viewportPoint) const {
    QTextCursor cursor = cursorForPosition(viewportPoint);
    int column = cursor.positionInBlock();
    // The cursor lands between characters: the one under the mouse may be to its left.
    if (column > 0 && cursorRect(cursor).left() > viewportPoint.x()) --column;
    return {cursor.block().text(), column};
}

QString VornicTextEdit::includeFileOnLine(const QString& line, int column) {
    QString file = includeFileAt(line, "include", column);
    return file.isEmpty() ? includeFileAt(line, "includeblock", column) : file;
}

bool VornicTextEdit::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QPlainTextEdit::event(event);
    // The viewport ignores tool-tip events: they come here in the editor's coordinates.
    auto* help = static_cast<QHelpEvent*>(event);
    if (!host || host->isRunning()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    auto [line, column] = textAt(viewport()->mapFrom(this, help->pos()));
    QString expression = expressionAt(line, column);
    if (expression.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QString value = host->evaluateMouseHint(expression, false);
    // The expression may hold "<" or "&" inside brackets: both parts are escaped.
    QToolTip::showText(help->globalPos(), "<p>" + (expression + ": " + value).toHtmlEscaped() + "</p>",
                       this);
    return true;
}

void VornicTextEdit::mouseMoveEvent(QMouseEvent* event) {
    auto [line, column] = textAt(event->pos());
    viewport()->setCursor(includeFileOnLine(line, column).isEmpty() ? Qt::IBeamCursor
                                                                    : Qt::PointingHandCursor);
    QPlainTextEdit::mouseMoveEvent(event);
}

void VornicTextEdit::mousePressEvent(QMouseEvent* event) {
    QPlainTextEdit::mousePressEvent(event);
    // The right button opens the context menu, whose actions work on the current tab.
    if (event->button() != Qt::LeftButton || !host) return;
    auto [line, column] = textAt(event->pos());
    QString file = includeFileOnLine(line, column);
    if (!file.isEmpty()) host->openOrSelectFile(file);
}

// ---- keys: completion and signature tips ----

void VornicTextEdit::keyPressEvent(QKeyEvent* event) {
    if (wordCompleter && wordCompleter->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A word that is already complete ends its line: "cls" then Return is a new line,
            // not nothing.
            if (wordIsCurrentCompletion()) {
                wordCompleter->popup()->hide();
                break;
            }
            [[fallthrough]];
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            event->ignore();  // the list takes them
            return;
        default: break;
        }
    }
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->key() == Qt::Key_Space && control) {
        if (shift)
            signatureTip(event, true);
        else
            completionPopup(event, true);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    completionPopup(event, false);
    signatureTip(event, false);
}

void VornicTextEdit::completionPopup(QKeyEvent* event, bool forced) {
    if (!wordCompleter) return;
    QAbstractItemView* list = wordCompleter->popup();
    QTextCursor cursor = textCursor();
    const QString prefix = wordBeforeCursor(cursor.block().text(), cursor.positionInBlock());
    const QString typed = event->text();
    // Escape's text is a control character, but it closed the list and must not reopen it.
    const bool typedWordCharacter = host && host->isAutocompleteEnabled() &&
                                    plainOrShifted(event) && !typed.isEmpty() &&
                                    !endOfWordCharacters.contains(typed.back()) &&
                                    event->key() != Qt::Key_Escape;
    if (prefix.isEmpty() ||
        !(forced || ((typedWordCharacter || list->isVisible()) && prefix.size() >= completionThreshold))) {
        list->hide();
        return;
    }
    if (prefix != wordCompleter->completionPrefix()) {
        wordCompleter->setCompletionPrefix(prefix);
        list->setCurrentIndex(wordCompleter->completionModel()->index(0, 0));
    }
    // The cursor's rectangle is the viewport's; the completer places the list in ours.
    QRect under = cursorRect().translated(viewport()->pos());
    under.setWidth(list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width());
    wordCompleter->complete(under);
}

bool VornicTextEdit::wordIsCurrentCompletion() const {
    const QModelIndex current = wordCompleter->popup()->currentIndex();
    if (!current.isValid()) return false;
    const QTextCursor cursor = textCursor();
    const QString word = wordBeforeCursor(cursor.block().text(), cursor.positionInBlock());
    const QString entry = current.data(wordCompleter->completionRole()).toString();
    return !word.isEmpty() && word.compare(entry, Qt::CaseInsensitive) == 0;
}

void VornicTextEdit::insertCompletion(const QString& completion) {
    // One completer serves every tab: only the editor it works for takes the word.
    if (!wordCompleter || wordCompleter->widget() != this) return;
    QTextCursor cursor = textCursor();
    const QString line = cursor.block().text();
    int end = cursor.positionInBlock();
    while (end < line.size() && isWordCharacter(line[end])) ++end;
    cursor.setPosition(cursor.block().position() + end, QTextCursor::KeepAnchor);
    cursor.insertText(completion.right(completion.size() - wordCompleter->completionPrefix().size()));
    setTextCursor(cursor);
}

void VornicTextEdit::signatureTip(QKeyEvent* event, bool forced) {
    const bool typedCharacter = host && host->isFunctionSignatureEnabled() &&
                                plainOrShifted(event) && !event->text().isEmpty();
    QString html;
    if ((forced || typedCharacter || QToolTip::isVisible()) && event->key() != Qt::Key_Escape &&
        host) {
        QTextCursor cursor = textCursor();
        if (auto call = functionCallAtCursor(cursor.block().text(), cursor.positionInBlock()))
            html = host->functionSignatureHtml(call->first, call->second);
    }
    if (html.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    const QRect at = cursorRect();
    const int lines = html.count('\n') + 1;
    QPoint place = viewport()->mapToGlobal(
        QPoint(at.left(), at.top() - (tipBaseHeight + tipLineHeight * lines)));
    QScreen* shown = screen();
    if (shown && place.y() < shown->geometry().top())
        place = viewport()->mapToGlobal(at.bottomLeft());
    QToolTip::showText(place, html, this, QRect(), signatureTipMs);
}

void VornicTextEdit::focusInEvent(QFocusEvent* event) {
    if (wordCompleter) wordCompleter->setWidget(this);
    QPlainTextEdit::focusInEvent(event);
}

void VornicTextEdit::setCompleter(QCompleter* completer) {
    // Only this editor's own connections: the shared completer keeps those of other tabs.
    if (wordCompleter) disconnect(wordCompleter, nullptr, this, nullptr);
    wordCompleter = completer;
    if (!completer) return;
    completer->setWidget(this);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
            &VornicTextEdit::insertCompletion);
}

// ---- text functions ----

QString VornicTextEdit::wordBeforeCursor(const QString& line, int column) {
    column = std::min(column, int(line.size()));
    int start = column;
    while (start > 0 && isWordCharacter(line[start - 1])) --start;
    return line.mid(start, column - start).toLower();
}

std::optional<std::pair<QString, int>> VornicTextEdit::functionCallAtCursor(const QString& line,
                                                                           int column) {
    int depth = 1, argument = 0;
    int pos = std::min(column, int(line.size())) - 1;
    for (; pos >= 0; --pos) {
        const QChar c = line[pos];
        if (c == ')') {
            ++depth;
        } else if (c == '(') {
            if (--depth == 0) break;
        } else if (c == ',' && depth == 1) {
            ++argument;
        }
    }
    if (pos < 0) return std::nullopt;
    int end = pos;
    while (end > 0 && line[end - 1] == ' ') --end;
    int start = end;
    while (start > 0 && isWordCharacter(line[start - 1])) --start;
    if (start == end) return std::nullopt;
    return std::make_pair(line.mid(start, end - start).toLower(), argument);
}

QString VornicTextEdit::expressionAt(const QString& line, int column) {
    if (column < 0 || column >= line.size() || line[column] == ' ') return QString();
    int end = column + 1;
    while (end < line.size() && isNameCharacter(line[end])) ++end;
    int pos = column;
    while (pos >= 0) {
        QChar c = line[pos];
        if (isNameCharacter(c) || c == '.') {
            --pos;
        } else if (c == ')') {
            // Back over the bracketed group and any spaces before it.
            int depth = 0, open = pos;
            for (; open >= 0; --open) {
                if (line[open] == ')') ++depth;
                else if (line[open] == '(' && --depth == 0) break;
            }
            if (open < 0) break;
            pos = open - 1;
            while (pos >= 0 && line[pos] == ' ') --pos;
        } else {
            break;
        }
    }
    int start = pos + 1;
    while (start < end && line[start].unicode() <= 32) ++start;
    return line.mid(start, end - start);
}

QString VornicTextEdit::includeFileAt(const QString& line, const QString& keyword, int column) {
    const QString prefix = keyword + " ";
    if (line.left(prefix.size()).toLower() != prefix || column < prefix.size() ||
        column >= line.size())
        return QString();
    // Trailing blanks are not part of the name, as the preprocessor reads it.
    int end = line.size();
    while (end > prefix.size() && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    return line.mid(prefix.size(), end - prefix.size());
}
