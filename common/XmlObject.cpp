#include "common/XmlObject.h"

#include <pugixml.hpp>

#include "common/VokError.h"
#include "common/xmldef.h"

namespace {

// A reader turns raw tabs and line ends inside an attribute value into blanks, and a raw
// carriage return anywhere into a line end; written as references they read back unchanged.
enum class EscapeFor { Content, Attribute };

const char* Escape(char c, EscapeFor place) {
    const bool attribute = place == EscapeFor::Attribute;
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    case '\r': return "&#13;";
    case '\n': return attribute ? "&#10;" : "\n";
    case '\t': return attribute ? "&#9;" : "\t";
    }
    return nullptr;
}

// Most texts have nothing to escape: the characters between two escapes go out as one run.
void AppendEscaped(std::string& out, const std::string& text, EscapeFor place) {
    const char* const special = place == EscapeFor::Attribute ? "&<>\"'\r\n\t" : "&<>\"'\r";
    std::string::size_type start = 0;
    for (std::string::size_type at = text.find_first_of(special); at != std::string::npos;
         at = text.find_first_of(special, start)) {
        out.append(text, start, at - start);
        out += Escape(text[at], place);
        start = at + 1;
    }
    out.append(text, start, std::string::npos);
}

// A reader drops text that is nothing but blanks and line ends; written as references, such
// text is kept.
void AppendContent(std::string& out, const std::string& text) {
    if (text.find_first_not_of(" \t\n\r") != std::string::npos) return AppendEscaped(out, text, EscapeFor::Content);
    for (char c : text) out += "&#" + std::to_string(static_cast<int>(c)) + ";";
}

// Commands and replies nest a few levels; a limit keeps hostile input from exhausting the stack.
constexpr int maximumDepth = 200;

XmlObject FromNode(const pugi::xml_node& node, int depth) {
    if (depth > maximumDepth)
        throw VokError("Invalid XML", "elements nested deeper than " + std::to_string(maximumDepth), "");
    XmlObject element;
    element.SetTag(node.name());
    for (const pugi::xml_attribute& attribute : node.attributes())
        element.SetAttribute(attribute.name(), std::string(attribute.value()));
    std::string content;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element)
            element.AddObject(FromNode(child, depth + 1));
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            content += child.value();
    }
    element.SetContent(content);
    return element;
}

}  // namespace

XmlObject::XmlObject(const std::string& text) {
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        throw VokError("Invalid XML", std::string(result.description()) + " at offset " + std::to_string(result.offset), "");
    pugi::xml_node root = document.document_element();
    if (!root)
        throw VokError("Invalid XML", "no element found", "");
    for (pugi::xml_node next = root.next_sibling(); next; next = next.next_sibling())
        if (next.type() == pugi::node_element) throw VokError("Invalid XML", "more than one root element", "");
    *this = FromNode(root, 0);
}

std::string XmlObject::GetXmlString() const {
    std::string out;
    Write(out);
    return out;
}

void XmlObject::Write(std::string& out) const {
    if (tag.empty()) {
        for (const XmlObject& child : children) child.Write(out);
        return;
    }
    out += '<';
    out += tag;
    for (const Attribute& attribute : attributes) {
        out += ' ';
        out += attribute.first;
        out += "=\"";
        AppendEscaped(out, attribute.second, EscapeFor::Attribute);
        out += '"';
    }
    if (content.empty() && children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    AppendContent(out, content);
    for (const XmlObject& child : children) child.Write(out);
    out += "</";
    out += tag;
    out += '>';
}

std::string XmlObject::GetAttributeValue(const std::string& name, const std::string& fallback) const {
    for (const Attribute& attribute : attributes)
        if (attribute.first == name) return attribute.second;
    return fallback;
}

void XmlObject::SetAttribute(const std::string& name, const std::string& text) {
    for (Attribute& attribute : attributes) {
        if (attribute.first == name) {
            attribute.second = text;
            return;
        }
    }
    attributes.emplace_back(name, text);
}

void XmlObject::SetAttribute(const std::string& name, int number) { SetAttribute(name, std::to_string(number)); }
void XmlObject::SetAttribute(const std::string& name, unsigned int number) { SetAttribute(name, std::to_string(number)); }
void XmlObject::SetAttribute(const std::string& name, long number) { SetAttribute(name, std::to_string(number)); }
void XmlObject::SetAttribute(const std::string& name, unsigned long number) { SetAttribute(name, std::to_string(number)); }

bool XmlObject::FindAttribute(const std::string& name) const {
    for (const Attribute& attribute : attributes)
        if (attribute.first == name) return true;
    return false;
}

void XmlObject::RemoveAttribute(const std::string& name) {
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        if (it->first == name) {
            attributes.erase(it);
            return;
        }
    }
}

XmlObject::Objects XmlObject::FindObjects(const std::string& childTag) const {
    Objects found;
    for (const XmlObject& child : children)
        if (child.tag == childTag) found.push_back(child);
    return found;
}

const XmlObject* XmlObject::FindFirstMatch(const std::string& matchTag, const std::string& text) const {
    if (tag == matchTag && (text.empty() || content == text)) return this;
    for (const XmlObject& child : children)
        if (const XmlObject* match = child.FindFirstMatch(matchTag, text)) return match;
    return nullptr;
}

void XmlObject::AddProperty(const std::string& name, const std::string& caption, const std::string& value, int category) {
    XmlObject property;
    property.SetTag(xmldef::property);
    property.SetAttribute(xmldef::name, name);
    property.SetAttribute(xmldef::caption, caption);
    property.SetAttribute(xmldef::value, value);
    property.SetAttribute(xmldef::category, category);
    AddObject(std::move(property));
}

void XmlObject::AddProperty(const std::string& name, const std::string& caption, int value, int category) {
    AddProperty(name, caption, std::to_string(value), category);
}
