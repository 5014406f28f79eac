// The main form built on a bare main window: actions, menus, tool bars, central area and the
// slots joined by name.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui_vornicmobileeditor.h"

namespace {

// Filled by captureMessages while setupUi runs and cleared by each FormWindow, so it holds only
// the messages of the latest form built; SlotsAreJoinedByName reads it.
QStringList capturedWarnings;

// Keeps the text of every message whatever its type or context, so debug and info output counts
// too, not only warnings.
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text) {
    capturedWarnings << text;
}

// Records every slot the form reaches by name, as the main window will have them.
class FormWindow : public QMainWindow {
    Q_OBJECT
public:
    // The form's widgets and actions; setupUi makes them children of this window, which the tests
    // then search with findChild and findChildren.
    Ui_VornicMobileEditor ui;
    // Names of the slots reached, in the order they were reached; the Debug Mode slot adds its
    // checked state as " 1" or " 0".
    QStringList called;

    // The handler is installed only around setupUi, because setupUi also joins the on_ slots by
    // name and reports any slot it cannot match as a message. The previous handler is restored
    // afterwards, so later messages go where they went before.
    FormWindow() {
        capturedWarnings.clear();
        QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        ui.setupUi(this);
        qInstallMessageHandler(previous);
    }

private Q_SLOTS:
    // Each slot's name follows the on_<object>_<signal> pattern that joining by name relies on,
    // and it records the action's object name; a misspelt object or signal leaves the slot
    // unjoined and produces a message.
    void on_actionOpen_Program_triggered() { called << "actionOpen_Program"; }
    void on_actionNew_Program_triggered() { called << "actionNew_Program"; }
    void on_actionSave_triggered() { called << "actionSave"; }
    void on_actionSave_As_triggered() { called << "actionSave_As"; }
    void on_actionRun_triggered() { called << "actionRun"; }
    void on_actionSave_All_triggered() { called << "actionSave_All"; }
    void on_actionToggle_Breakpoint_triggered() { called << "actionToggle_Breakpoint"; }
    void on_actionPause_triggered() { called << "actionPause"; }
    void on_actionStep_Into_triggered() { called << "actionStep_Into"; }
    void on_actionStep_Over_triggered() { called << "actionStep_Over"; }
    void on_actionStep_Out_Of_triggered() { called << "actionStep_Out_Of"; }
    // toggled passes the new checked state, and the bool reaches arg as an integer, so a check
    // records "actionDebug_Mode 1" and an uncheck records "actionDebug_Mode 0".
    void on_actionDebug_Mode_toggled(bool on) { called << QString("actionDebug_Mode %1").arg(on); }
    void on_actionCreate_Edit_watch_triggered() { called << "actionCreate_Edit_watch"; }
    void on_actionDelete_watch_triggered() { called << "actionDelete_watch"; }
    void on_actionAdd_watch_at_cursor_triggered() { called << "actionAdd_watch_at_cursor"; }
    void on_actionShow_Gosub_Function_call_triggered() { called << "actionShow_Gosub_Function_call"; }
    void on_actionBASIC_runtime_settings_triggered() { called << "actionBASIC_runtime_settings"; }
    void on_actionGetting_started_triggered() { called << "actionGetting_started"; }
    void on_actionProgrammer_s_guide_triggered() { called << "actionProgrammer_s_guide"; }
    void on_actionLanguage_guide_triggered() { called << "actionLanguage_guide"; }
    void on_actionSymbolic_debugger_triggered() { called << "actionSymbolic_debugger"; }
    void on_actionSprite_library_guide_triggered() { called << "actionSprite_library_guide"; }
    void on_actionAbout_triggered() { called << "actionAbout"; }
    void on_actionFind_triggered() { called << "actionFind"; }
    void on_actionReplace_triggered() { called << "actionReplace"; }
    void on_actionFind_next_triggered() { called << "actionFind_next"; }
    void on_actionCut_triggered() { called << "actionCut"; }
    void on_actionCopy_triggered() { called << "actionCopy"; }
    void on_actionPaste_triggered() { called << "actionPaste"; }
    void on_action_Compile_for_Mobile_triggered() { called << "action_Compile_for_Mobile"; }
    void on_actionMobile_device_commands_triggered() { called << "actionMobile_device_commands"; }
    void on_actionAndroidApp_triggered() { called << "actionAndroidApp"; }
    void on_actionAndroid_App_triggered() { called << "actionAndroid_App"; }
    void on_actionWebAssemblyApp_triggered() { called << "actionWebAssemblyApp"; }
    void on_actionWebAssembly_Web_App_triggered() { called << "actionWebAssembly_Web_App"; }
    void on_actionRecreate_OpenGL_window_triggered() { called << "actionRecreate_OpenGL_window"; }
    void on_actionOpenGL_guide_triggered() { called << "actionOpenGL_guide"; }
    void on_actionWindowsApp_triggered() { called << "actionWindowsApp"; }
    void on_actionWindows_Application_triggered() { called << "actionWindows_Application"; }
};

// One action as the form is expected to create it; the tests compare each field with the live
// action.
struct ActionRow {
    const char* name;
    const char* text;
    const char* shortcut;  // "" when none
    const char* icon;      // file under :/icons/Images/, "" when none
    const char* toolTip;   // "" when the action shows its text
};

// In the order the form creates them.
const ActionRow actionTable[] = {
    {"actionOpen_Program", "&Open...", "Ctrl+O", "ImgOpen.png", ""},
    {"actionNew_Program", "&New", "Ctrl+N", "ImgNew.png", ""},
    {"actionSave", "&Save", "Ctrl+S", "ImgSave.png", ""},
    {"actionSave_As", "Save &As...", "", "", ""},
    {"actionRun", "&Run!", "F5", "Go.png", ""},
    {"actionSave_All", "Save A&ll", "Ctrl+Shift+S", "ImgSaveAll.png", ""},
    {"actionToggle_Breakpoint", "Toggle &Breakpoint", "F9", "BreakPt.png", ""},
    {"actionPause", "&Pause", "", "Pause.png", ""},
    {"actionStep_Into", "Step &Into", "F11", "StepInto2.png", ""},
    {"actionStep_Over", "Step O&ver", "F10", "StepOver2.png", ""},
    {"actionStep_Out_Of", "Step &Out Of", "Shift+F11", "StepOutOf2.png", ""},
    {"actionDebug_Mode", "&Debug Mode", "Ctrl+D", "Bug.png", ""},
    {"actionCreate_Edit_watch", "Create/Edit watch", "Return", "", "Create or edit watch"},
    {"actionDelete_watch", "Delete watch", "Del", "", "Delete watch"},
    {"actionAdd_watch_at_cursor", "Add watch", "Ctrl+F5", "", ""},
    {"actionShow_Gosub_Function_call", "Show Gosub/Function call", "Return", "", ""},
    {"actionBASIC_runtime_settings", "BASIC runtime &settings...", "", "", "BASIC runtime settings"},
    {"actionGetting_started", "&Getting started", "", "", ""},
    {"actionProgrammer_s_guide", "&Programmer's guide", "", "", ""},
    {"actionLanguage_guide", "&Language guide", "", "", ""},
    {"actionSymbolic_debugger", "Symbolic &debugger", "", "", ""},
    {"actionSprite_library_guide", "&Sprite library guide", "", "", ""},
    {"actionAbout", "&About...", "", "", ""},
    {"actionFind", "Find...", "Ctrl+F", "", ""},
    {"actionReplace", "Replace...", "Ctrl+H", "", ""},
    {"actionFind_next", "Find next", "F3", "", ""},
    {"actionCut", "Cut", "", "", ""},
    {"actionCopy", "Copy", "", "", ""},
    {"actionPaste", "Paste", "", "", ""},
    {"action_Compile_for_Mobile", "&Compile for Mobile...", "", "", ""},
    {"actionMobile_device_commands", "Mobile device commands", "", "", ""},
    {"actionAndroidApp", "Android...", "", "", "Create Android App"},
    {"actionAndroid_App", "Android App", "", "", ""},
    {"actionWebAssemblyApp", "WebAssembly...", "", "", "Create WebAssembly App"},
    {"actionWebAssembly_Web_App", "WebAssembly Web App", "", "", "WebAssembly Web App"},
    {"actionRecreate_OpenGL_window", "Recreate OpenGL window", "", "", ""},
    {"actionOpenGL_guide", "OpenGL guide", "", "", ""},
    {"actionWindowsApp", "Windows...", "", "", ""},
    {"actionWindows_Application", "Windows Application", "", "", ""},
};

// The tool tip Qt derives from an action's text when none is set.
QString derivedToolTip(QString text) {
    // Qt drops the ellipsis and the mnemonic ampersand, so "Save &As..." gives "Save As" and
    // "&Run!" gives "Run!".
    text.remove("...");
    text.remove('&');
    return text;
}

// Whether an icon shows the picture in the given resource file.
bool showsPicture(const QIcon& icon, const QString& file) {
    // Both icons are rendered at 32 by 32 and compared pixel by pixel. A missing resource gives a
    // null expected image, which returns false rather than letting two empty pictures match.
    QImage expected = QIcon(file).pixmap(32, 32).toImage();
    return !expected.isNull() && icon.pixmap(32, 32).toImage() == expected;
}

// One entry of a menu or tool bar: "-" for a separator, the menu's name for a sub-menu.
QStringList entries(const QWidget* widget) {
    // Walks the actions in the widget's own order, so the resulting list is order-sensitive and
    // includes separators and sub-menus in place.
    QStringList names;
    for (QAction* action : widget->actions()) {
        if (action->isSeparator())
            names << "-";
        else if (action->menu())
            names << action->menu()->objectName();
        else
            names << action->objectName();
    }
    return names;
}

}  // namespace

// Every direct child action must match the table row at the same index, so both the count and the
// creation order are checked.
TEST(MainForm, WindowAndEveryActionAsCreated) {
    FormWindow window;
    EXPECT_EQ(window.objectName(), "VornicMobileEditor");
    EXPECT_EQ(window.size(), QSize(920, 700));
    EXPECT_TRUE(showsPicture(window.windowIcon(), ":/icons/Images/Icon.png"));

    // Direct children only, so that menus' own actions are left out; the list follows child
    // creation order, which is why the table is kept in the form's order.
    QList<QAction*> actions = window.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    // Asserted first so that indexing actionTable by the actions' positions stays within bounds.
    ASSERT_EQ(actions.size(), int(std::size(actionTable)));
    for (int i = 0; i < actions.size(); ++i) {
        const ActionRow& row = actionTable[i];
        QAction* action = actions[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(action->objectName(), row.name);
        EXPECT_EQ(action->text(), row.text);
        EXPECT_EQ(action->shortcut(), QKeySequence(row.shortcut));
        // Debug Mode is the only checkable action; every other action must report false.
        EXPECT_EQ(action->isCheckable(), action->objectName() == "actionDebug_Mode");
        // An empty tool tip in the table means Qt should derive one, e.g. "&Open..." becomes
        // "Open"; a non-empty one must match exactly, e.g. "Create Android App".
        EXPECT_EQ(action->toolTip(), *row.toolTip ? QString(row.toolTip) : derivedToolTip(row.text));
        // Actions bound to Return are limited to the widget holding them and its children; every
        // other action applies to the whole window.
        bool listShortcut = QString(row.shortcut) == "Return";
        EXPECT_EQ(action->shortcutContext(),
                  listShortcut ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
        if (*row.icon)
            EXPECT_TRUE(showsPicture(action->icon(), QString(":/icons/Images/") + row.icon)) << row.icon;
        else
            EXPECT_TRUE(action->icon().isNull());
    }
}

TEST(MainForm, MenusInOrder) {
    FormWindow window;
    EXPECT_EQ(window.menuBar(), window.ui.menuBar);
    EXPECT_EQ(entries(window.ui.menuBar),
              QStringList({"menuFile", "menuProgram", "menuDebug", "menuSettings", "menuHelp"}));
    struct MenuRow {
        QMenu* menu;
        const char* title;
        QStringList entries;
    };
    const Ui_VornicMobileEditor& ui = window.ui;
    // A sub-menu shows up in its parent's entries under the sub-menu's object name, and "-" marks
    // a separator; the Program menu is expected to begin with a separator.
    const MenuRow menus[] = {
        {ui.menuFile, "&File",
         {"actionNew_Program", "actionOpen_Program", "-", "actionSave", "actionSave_As",
          "actionSave_All", "-", "action_Compile_for_Mobile", "menuCreate_App"}},
        {ui.menuCreate_App, "Create App", {"actionAndroidApp", "actionWebAssemblyApp", "actionWindowsApp"}},
        {ui.menuProgram, "&Program", {"-", "actionRun"}},
        {ui.menuDebug, "&Debug",
         {"actionDebug_Mode", "-", "actionPause", "actionStep_Into", "actionStep_Over",
          "actionStep_Out_Of", "-", "actionToggle_Breakpoint", "-", "menuAdvanced"}},
        {ui.menuAdvanced, "Advanced", {"actionRecreate_OpenGL_window"}},
        {ui.menuSettings, "&Settings", {"actionBASIC_runtime_settings"}},
        {ui.menuHelp, "&Help",
         {"actionGetting_started", "actionProgrammer_s_guide", "actionLanguage_guide",
          "actionSprite_library_guide", "actionOpenGL_guide", "actionMobile_device_commands",
          "actionSymbolic_debugger", "menuCreate_standalone_App", "-", "actionAbout"}},
        {ui.menuCreate_standalone_App, "Create standalone App",
         {"actionAndroid_App", "actionWebAssembly_Web_App", "actionWindows_Application"}},
    };
    // The title keeps its mnemonic ampersand, since title() returns the raw text.
    for (const MenuRow& row : menus) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(row.menu->title(), row.title);
        EXPECT_EQ(entries(row.menu), row.entries);
    }
}

TEST(MainForm, ToolBarsCentralAreaAndStatusBar) {
    FormWindow window;
    const Ui_VornicMobileEditor& ui = window.ui;
    EXPECT_EQ(ui.mainToolBar->windowTitle(), "Main");
    EXPECT_EQ(entries(ui.mainToolBar),
              QStringList({"actionNew_Program", "actionOpen_Program", "actionSave", "-", "actionRun",
                           "-", "actionDebug_Mode"}));
    EXPECT_EQ(ui.debugToolbar->windowTitle(), "Debugging");
    EXPECT_EQ(entries(ui.debugToolbar),
              QStringList({"actionPause", "actionStep_Over", "actionStep_Into", "actionStep_Out_Of"}));
    // Both tool bars must share 32 by 32 icons and sit in the top area.
    for (QToolBar* bar : {ui.mainToolBar, ui.debugToolbar}) {
        EXPECT_EQ(bar->iconSize(), QSize(32, 32));
        EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
    }
    EXPECT_EQ(window.statusBar(), ui.statusBar);
    EXPECT_EQ(ui.statusBar->objectName(), "statusBar");

    // Asserted so that the layout lookup below acts on the form's own central widget.
    ASSERT_EQ(window.centralWidget(), ui.centralWidget);
    auto* layout = qobject_cast<QVBoxLayout*>(ui.centralWidget->layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->spacing(), 6);
    EXPECT_EQ(layout->contentsMargins(), QMargins(11, 11, 11, 11));
    EXPECT_EQ(layout->itemAt(0)->widget(), ui.sourceCodeSplitter);

    EXPECT_EQ(ui.sourceCodeSplitter->orientation(), Qt::Vertical);
    EXPECT_FALSE(ui.sourceCodeSplitter->childrenCollapsible());
    // Asserted before widget(0) and widget(1) are read, so that a splitter with fewer children
    // fails here instead.
    ASSERT_EQ(ui.sourceCodeSplitter->count(), 2);
    EXPECT_EQ(ui.sourceCodeSplitter->widget(0), ui.sourceTabs);
    EXPECT_EQ(ui.sourceCodeSplitter->widget(1), ui.debugSplitter);

    EXPECT_TRUE(ui.sourceTabs->tabsClosable());
    // The form starts with a single placeholder tab, "Tab 1".
    ASSERT_EQ(ui.sourceTabs->count(), 1);
    EXPECT_EQ(ui.sourceTabs->tabText(0), "Tab 1");
    EXPECT_EQ(ui.sourceTabs->widget(0), ui.tab);
    EXPECT_EQ(ui.tab->objectName(), "tab");
    EXPECT_EQ(ui.sourceTabs->currentIndex(), 0);
    ASSERT_NE(ui.tab->layout(), nullptr);
    EXPECT_EQ(ui.tab->layout()->spacing(), 6);
    EXPECT_EQ(ui.tab->layout()->contentsMargins(), QMargins(11, 11, 11, 11));

    EXPECT_EQ(ui.debugSplitter->orientation(), Qt::Horizontal);
    EXPECT_FALSE(ui.debugSplitter->childrenCollapsible());
    ASSERT_EQ(ui.debugSplitter->count(), 2);
    EXPECT_EQ(ui.debugSplitter->widget(0), ui.watchList);
    EXPECT_EQ(ui.debugSplitter->widget(1), ui.stackList);
    EXPECT_EQ(ui.watchList->objectName(), "watchList");
    EXPECT_EQ(ui.stackList->objectName(), "stackList");
    // ActionsContextMenu makes each list's context menu show the actions added to that list.
    for (QListWidget* list : {ui.watchList, ui.stackList})
        EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
}

TEST(MainForm, SlotsAreJoinedByName) {
    FormWindow window;
    // Each message is first checked for the "No matching signal" text, so a failure names the
    // unjoined slot. Then no message of any kind is allowed.
    for (const QString& warning : capturedWarnings)
        EXPECT_FALSE(warning.contains("No matching signal")) << warning.toStdString();
    EXPECT_TRUE(capturedWarnings.isEmpty()) << capturedWarnings.join('\n').toStdString();

    QStringList expected;
    for (const ActionRow& row : actionTable) {
        QAction* action = window.findChild<QAction*>(row.name);
        ASSERT_NE(action, nullptr) << row.name;
        // Triggering Debug Mode checks it and emits toggled(true); the window has no triggered
        // slot for it, so only the toggled entry is recorded.
        action->trigger();
        expected << (action == window.ui.actionDebug_Mode ? QString("actionDebug_Mode 1") : QString(row.name));
    }
    EXPECT_EQ(window.called, expected);
    // A second trigger unchecks the action, so the last entry must now carry 0.
    window.ui.actionDebug_Mode->trigger();
    EXPECT_EQ(window.called.last(), "actionDebug_Mode 0");
}

// Texts, a shortcut, a tool tip, a menu title, a tool bar title and a tab label are changed, then
// retranslateUi is expected to restore each of them from the form.
TEST(MainForm, RetranslateRestoresEveryText) {
    FormWindow window;
    Ui_VornicMobileEditor& ui = window.ui;
    ui.actionRun->setText("Stop");
    ui.actionRun->setShortcut(QKeySequence("Shift+F5"));
    ui.actionAndroidApp->setToolTip("");
    ui.menuHelp->setTitle("");
    ui.debugToolbar->setWindowTitle("");
    ui.sourceTabs->setTabText(0, "");
    ui.retranslateUi(&window);
    EXPECT_EQ(ui.actionRun->text(), "&Run!");
    EXPECT_EQ(ui.actionRun->shortcut(), QKeySequence("F5"));
    EXPECT_EQ(ui.actionAndroidApp->toolTip(), "Create Android App");
    EXPECT_EQ(ui.menuHelp->title(), "&Help");
    EXPECT_EQ(ui.debugToolbar->windowTitle(), "Debugging");
    EXPECT_EQ(ui.sourceTabs->tabText(0), "Tab 1");
}

// Both list actions answer Return; each only where its list has the focus, so neither makes
// the other ambiguous while both lists are shown.
TEST(MainForm, ReturnServesTheFocusedList) {
    FormWindow window;
    Ui_VornicMobileEditor& ui = window.ui;
    // These shortcuts fire only when focus is inside the widget that holds the action, so each
    // action is added to its own list before Return is sent.
    ui.watchList->addAction(ui.actionCreate_Edit_watch);
    ui.watchList->addAction(ui.actionDelete_watch);
    ui.stackList->addAction(ui.actionShow_Gosub_Function_call);
    ui.watchList->addItem("");
    ui.stackList->addItem("main");
    // Shortcuts are dispatched only to the active window, so the test waits until the window
    // manager has activated it.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case {
        QListWidget* list;
        const char* slot;
    };
    for (const Case& c : {Case{ui.watchList, "actionCreate_Edit_watch"},
                          Case{ui.stackList, "actionShow_Gosub_Function_call"}}) {
        window.called.clear();
        c.list->setFocus();
        // Focus changes arrive through events, so QTRY_VERIFY keeps polling until the list really
        // has focus before the key is sent.
        QTRY_VERIFY(c.list->hasFocus());
        // Both actions use Return, but each is scoped to its own list, so only the focused list's
        // action may run, with no ambiguity.
        QTest::keyClick(c.list, Qt::Key_Return);
        EXPECT_EQ(window.called, QStringList({c.slot}));
    }
    window.called.clear();
    ui.watchList->setFocus();
    // Delete is bound only to actionDelete_watch, so with focus in the watch list it reaches that
    // slot alone.
    QTest::keyClick(ui.watchList, Qt::Key_Delete);
    EXPECT_EQ(window.called, QStringList({"actionDelete_watch"}));
}

#include "mainform_test.moc"
