// Environment variables set or removed for one test and put back as they were afterwards
// (PATH, android_sdk, JAVA_HOME, EMSDK ...).
#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <string>

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    // Each name saved before its first change is put back: a variable that was set gets its old
    // bytes again, one that was unset is removed. An empty but set variable counts as set, so it
    // comes back as set and empty.
    ~ScopedEnvironment() {
        for (const auto& [name, before] : saved) {
            if (before.set)
                qputenv(name.c_str(), before.value);
            else
                qunsetenv(name.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const char* name, const QString& value) {
        save(name);
        qputenv(name, value.toLocal8Bit());
    }
    void unset(const char* name) {
        save(name);
        qunsetenv(name);
    }

private:
    struct Before {
        bool set;
        QByteArray value;
    };
    // Only the first change of a name is saved. set("PATH", "a") then set("PATH", "b") still
    // restores the PATH from before "a", not "a".
    void save(const char* name) {
        if (!saved.count(name)) saved[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
    }
    std::map<std::string, Before> saved;
};
