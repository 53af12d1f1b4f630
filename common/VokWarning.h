#pragma once
#include <stdexcept>
#include <string>

// A condition worth reporting that does not make a result fail; base of every error of ours.
class VokWarning : public std::exception {
public:
    VokWarning(const std::string& caption, const std::string& description);
    ~VokWarning() override = default;

    // The element's tag: "warning" here, "error" for VokError.
    virtual std::string GetTagName() const;
    // The XML text of the warning or error.
    virtual std::string GetXml() const;
    const char* what() const noexcept override { return caption.c_str(); }

    const std::string& GetCaption() const { return caption; }
    const std::string& GetDescription() const { return description; }

protected:
    std::string caption;
    std::string description;
};
