#pragma once
#include <string>

#include "common/Persistent.h"
#include "common/XmlObject.h"

// Base of a test's settings: a name, a caption and a description for the operator, a type,
// a default and a current value that the host sets from text.
class Parameter : public Persistent {
public:
    Parameter() = default;
    Parameter(const std::string& name, const std::string& caption, const std::string& description);
    Parameter(const Parameter& other) = default;
    Parameter& operator=(const Parameter& other) = default;
    ~Parameter() override = default;

    // The three texts; no class of its own to read or write.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

    // The catalog element: name, caption, description, type and default; never the current value.
    virtual XmlObject ToXml();
    // Takes the host's text; the empty text restores the default. Raises FrontendError on refusal.
    virtual void SetValue(std::string text) = 0;
    virtual void Set(std::string name, std::string caption, std::string description);
    virtual std::string GetDefaultValue() = 0;
    virtual std::string GetType() = 0;

    std::string GetName() const { return name; }
    std::string GetCaption() const { return caption; }
    std::string GetDescription() const { return description; }
    void SetName(const std::string& text) { name = text; }
    void SetCaption(const std::string& text) { caption = text; }
    void SetDescription(const std::string& text) { description = text; }

private:
    std::string name;
    std::string caption;
    std::string description;
};

// First text of every refusal of a parameter value.
inline constexpr char parameterRangeCaption[] = "Parameter outside acceptable range";
