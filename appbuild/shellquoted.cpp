// One single-quoted shell word.
#include "appbuild/shellquoted.h"

QString shellQuoted(const QString& text) {
    QString quoted = text;
    quoted.replace("'", "'\\''");
    return "'" + quoted + "'";
}
