// Java's own reading of a properties file, the reader Ant uses: a tiny program run by the
// JDK's source launcher ("java ReadProperties.java file"), which prints every property read;
// and Ant's reading of one, which expands "${name}" and "$$" on top of Java's.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

struct JavaProperties {
    bool read = false;
    QString whyNot;  // when not read: no JDK on this machine, or the program failed
    bool toolMissing = false;  // not read for want of the tool itself: a test skips
    QMap<QString, QString> values;
};

JavaProperties readPropertiesWithJava(const QString& file);

// The named properties as Ant's <property file="..."/> reads them from file: the real Ant
// writes them out with its echoproperties task, and Java's reader above reads that back.
JavaProperties readPropertiesWithAnt(const QString& file, const QStringList& names);
