#pragma once
// What the connection status panel reads of the connected tool: its name and
// its identity lines. The tool object implements it.
#include <string>
#include <vector>

class IToolInfo {
public:
    explicit IToolInfo(std::string name) : Name(std::move(name)) {}
    virtual ~IToolInfo() = default;
    IToolInfo(const IToolInfo&) = delete;
    IToolInfo& operator=(const IToolInfo&) = delete;

    // Forget what is known of the connected tool.
    virtual void ResetInfo() = 0;
    // Replaces the list with the tool's identity lines.
    virtual void WriteIdentity(std::vector<std::string>& lines) = 0;
    // True once the tool's identity is complete.
    virtual bool IsInfoValid() = 0;

    const std::string& GetName() const { return Name; }

private:
    std::string Name;
};
