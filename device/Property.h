#pragma once
#include <string>

// A fact a device reports in its element: name, caption and value.
class Property {
public:
    Property(const std::string& name, const std::string& caption, const std::string& value)
        : name(name), caption(caption), value(value) {}
    virtual ~Property() = default;

    std::string GetName() const { return name; }
    std::string GetCaption() const { return caption; }
    std::string GetValue() const { return value; }

private:
    std::string name;
    std::string caption;
    std::string value;
};
