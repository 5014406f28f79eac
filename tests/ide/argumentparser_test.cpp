// The command line as a table: arguments in, command, program file and error text out.
#include <gtest/gtest.h>

#include <QDir>

#include "ide/argumentparser.h"

namespace {

struct Case {
    QStringList arguments;  // after the program path
    int command;
    QString file;           // "" when none
    std::string error;      // "" when none
};

}  // namespace

TEST(ArgumentParser, Table) {
    const QString here = QDir::currentPath();
    const Case cases[] = {
        {{}, 0, "", ""},
        {{"-d"}, 0, "", ""},
        {{"-D", "-d"}, 0, "", ""},
        {{"-e"}, 1, "", "Missing program name"},
        {{"-r"}, 2, "", "Missing program name"},
        {{"-d", "-R"}, 2, "", "Missing program name"},
        {{"/p/game.vrnm"}, 2, "/p/game.vrnm", ""},
        {{"-e", "/p/game.vrnm"}, 1, "/p/game.vrnm", ""},
        {{"-E", "/p/game.vrnm"}, 1, "/p/game.vrnm", ""},
        {{"-r", "/p/game.vrnm"}, 2, "/p/game.vrnm", ""},
        {{"-d", "-e", "/p/game.vrnm"}, 1, "/p/game.vrnm", ""},
        {{"-e", "-r", "/p/game.vrnm"}, 2, "/p/game.vrnm", ""},
        {{"-r", "-e", "/p/game.vrnm"}, 1, "/p/game.vrnm", ""},
        // Words after the file belong to the program, options or not.
        {{"/p/game.vrnm", "-e", "x"}, 2, "/p/game.vrnm", ""},
        {{"-e", "/p/game.vrnm", "-x", "-r"}, 1, "/p/game.vrnm", ""},
        {{"-x"}, 0, "", "Unknown option: -x"},
        {{"-X", "/p/game.vrnm"}, 0, "", "Unknown option: -x"},
        {{"-e", "-Quiet", "/p/game.vrnm"}, 1, "", "Unknown option: -quiet"},
        {{"--help"}, 0, "", "Unknown option: --help"},
        {{"-"}, 0, "", "Unknown option: -"},
        // A relative name is taken against the folder the command started in.
        {{"game.vrnm"}, 2, here + "/game.vrnm", ""},
        {{"-e", "sub/../Progs/Game.VRNM"}, 1, here + "/Progs/Game.VRNM", ""},
        {{"-r", "./game.vrnm"}, 2, here + "/game.vrnm", ""},
    };
    for (const Case& c : cases) {
        QStringList arguments = QStringList{"/usr/bin/vornicmobile"} + c.arguments;
        ArgumentParser parser(arguments);
        std::string label = arguments.join(' ').toStdString();
        EXPECT_EQ(parser.command, c.command) << label;
        EXPECT_EQ(parser.filename(), c.file) << label;
        EXPECT_EQ(parser.error, !c.error.empty()) << label;
        EXPECT_EQ(parser.getError(), c.error) << label;
    }
}

TEST(ArgumentParser, EmptyListShowsTheIde) {
    ArgumentParser parser(QStringList{});
    EXPECT_EQ(parser.command, 0);
    EXPECT_FALSE(parser.error);
}
