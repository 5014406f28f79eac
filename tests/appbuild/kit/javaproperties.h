// Java's own reading of a properties file, the reader Ant uses: a tiny program run by the
// JDK's source launcher ("java ReadProperties.java file"), which prints every property read.
#pragma once

#include <QMap>
#include <QString>

struct JavaProperties {
    bool read = false;
    QString whyNot;  // when not read: no JDK on this machine, or the program failed
    QMap<QString, QString> values;
};

JavaProperties readPropertiesWithJava(const QString& file);
