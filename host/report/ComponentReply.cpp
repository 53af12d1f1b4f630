/*
 * Turns the component's reply text into an XML element and its error elements into readable text.
 * ParseReply reports bad XML as a std::runtime_error that quotes the whole reply.
 */
#include "host/report/ComponentReply.h"

#include <stdexcept>

#include "common/VokError.h"
#include "common/xmldef.h"

XmlObject ParseReply(const std::string& reply) {
    try {
        return XmlObject(reply);
    } catch (const VokError& error) {
        throw std::runtime_error("the component's reply is not XML (" + error.GetText2() + "): " + reply);
    }
}

bool IsErrorReply(const XmlObject& reply) { return reply.GetTag() == xmldef::error; }

std::string DescribeError(const XmlObject& error) {
    std::string text = error.GetAttributeValue(xmldef::description, "");
    std::string detail = ErrorDetail(error);
    if (!detail.empty()) text += ": " + detail;
    return text;
}

// The separator appears only between two texts: content "busy" and detail "code 5" give "busy;
// code 5", while either alone stands without it.
std::string ErrorDetail(const XmlObject& error) {
    std::string detail = error.GetContent();
    std::string further = error.GetAttributeValue(xmldef::detail, "");
    if (!further.empty()) detail += (detail.empty() ? "" : "; ") + further;
    return detail;
}
