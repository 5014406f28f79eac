// The settings the running system reads back from the IDE, without knowing its record.
#pragma once

class IAppSettings {
public:
    virtual bool isSandboxMode() const = 0;
    virtual int defaultSyntax() const = 0;

protected:
    ~IAppSettings() = default;
};
