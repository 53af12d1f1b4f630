#include "common/XmlObject.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

#include "common/VokError.h"
#include "common/xmldef.h"

// Collects written text in a string grown ahead of need: a catalog is thousands of short
// pieces, and each is then one copy instead of a call into the string's own append.
class XmlObject::TextWriter {
public:
    // `expected`: the length the text is likely to reach, allocated at once.
    TextWriter(std::string& text, std::size_t expected) : out(text), used(text.size()) { out.resize(used + expected); }
    // Cuts the string to what was written.
    ~TextWriter() { out.resize(used); }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    void Put(const char* text, std::size_t length) {
        // Most pieces are a few bytes: copied here they spare the call into memcpy.
        if (length <= 16) return PutShort(text, length);
        if (out.size() - used < length) Grow(length);
        std::memcpy(&out[used], text, length);
        used += length;
    }
    void Put(const std::string& text) { Put(text.data(), text.size()); }
    // Markup and escapes, a few bytes each.
    void PutShort(const char* text, std::size_t length) {
        if (out.size() - used < length) Grow(length);
        char* const to = &out[used];
        for (std::size_t i = 0; i < length; ++i) to[i] = text[i];
        used += length;
    }
    void PutShort(const char* text) { PutShort(text, std::strlen(text)); }
    void Put(char c) { PutShort(&c, 1); }

private:
    void Grow(std::size_t length) { out.resize(std::max(2 * out.size(), used + length + 4096)); }

    std::string& out;
    std::size_t used;
};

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

// The characters Escape rewrites, by place: a table, as the test runs for every byte written.
class EscapeTable {
public:
    explicit EscapeTable(EscapeFor place) {
        for (int c = 0; c < 256; ++c) special[c] = Escape(static_cast<char>(c), place) != nullptr;
        if (place == EscapeFor::Content)
            special[static_cast<unsigned char>('\n')] = special[static_cast<unsigned char>('\t')] = false;
    }
    bool IsSpecial(char c) const { return special[static_cast<unsigned char>(c)]; }

private:
    bool special[256];
};

// Most texts have nothing to escape: the characters between two escapes go out as one run.
// (A template only because the writer is XmlObject's own.)
template <class Writer>
void AppendEscaped(Writer& out, const std::string& text, EscapeFor place) {
    static const EscapeTable attributeTable(EscapeFor::Attribute);
    static const EscapeTable contentTable(EscapeFor::Content);
    const EscapeTable& table = place == EscapeFor::Attribute ? attributeTable : contentTable;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* run = begin;
    for (const char* at = begin; at != end; ++at) {
        if (!table.IsSpecial(*at)) continue;
        out.Put(run, static_cast<std::size_t>(at - run));
        out.PutShort(Escape(*at, place));
        run = at + 1;
    }
    out.Put(run, static_cast<std::size_t>(end - run));
}

// A reader drops text that is nothing but blanks and line ends; written as references, such
// text is kept.
template <class Writer>
void AppendContent(Writer& out, const std::string& text) {
    if (text.find_first_not_of(" \t\n\r") != std::string::npos) return AppendEscaped(out, text, EscapeFor::Content);
    for (char c : text) out.Put("&#" + std::to_string(static_cast<int>(c)) + ";");
}

// Elements carry a handful of attributes, a test's catalog element fourteen: room for eight at
// first and fifteen next spares moving them at every doubling, and keeps the block under the
// 1 KiB from which glibc's allocator first merges all its freed small blocks, which a catalog
// would otherwise have it do once for every test.
std::size_t AttributeRoom(std::size_t count) {
    if (count < 8) return 8;
    if (count < 15) return 15;
    return 2 * count;
}

// Commands and replies nest a few levels; a limit keeps hostile input from exhausting the stack.
constexpr int maximumDepth = 200;

XmlObject FromNode(const pugi::xml_node& node, int depth) {
    if (depth > maximumDepth)
        throw VokError("Invalid XML", "elements nested deeper than " + std::to_string(maximumDepth), "");
    XmlObject element;
    element.SetTag(node.name());
    for (const pugi::xml_attribute& attribute : node.attributes())
        element.SetAttribute(attribute.name(), attribute.value());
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
    pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        throw VokError("Invalid XML", std::string(result.description()) + " at offset " + std::to_string(result.offset),
                       "");
    pugi::xml_node root = document.document_element();
    if (!root) throw VokError("Invalid XML", "no element found", "");
    for (pugi::xml_node next = root.next_sibling(); next; next = next.next_sibling())
        if (next.type() == pugi::node_element) throw VokError("Invalid XML", "more than one root element", "");
    *this = FromNode(root, 0);
}

std::string XmlObject::GetXmlString() const {
    std::string text;
    {
        // Growing a catalog's text step by step would copy it several times over.
        TextWriter out(text, PlainLength() + 64);
        Write(out);
    }
    return text;
}

std::size_t XmlObject::PlainLength() const {
    std::size_t length = 0;
    if (!tag.empty()) {
        length = 2 * tag.size() + 5 + content.size();  // "<tag>" and "</tag>"
        for (const Attribute& attribute : attributes) length += attribute.first.size() + attribute.second.size() + 4;
    }
    for (const XmlObject& child : children) length += child.PlainLength();
    return length;
}

void XmlObject::Write(TextWriter& out) const {
    if (tag.empty()) {
        for (const XmlObject& child : children) child.Write(out);
        return;
    }
    out.Put('<');
    out.Put(tag);
    for (const Attribute& attribute : attributes) {
        out.Put(' ');
        out.Put(attribute.first);
        out.PutShort("=\"", 2);
        AppendEscaped(out, attribute.second, EscapeFor::Attribute);
        out.Put('"');
    }
    if (content.empty() && children.empty()) {
        out.PutShort("/>", 2);
        return;
    }
    out.Put('>');
    AppendContent(out, content);
    for (const XmlObject& child : children) child.Write(out);
    out.PutShort("</", 2);
    out.Put(tag);
    out.Put('>');
}

std::string XmlObject::GetAttributeValue(const std::string& name, const std::string& fallback) const {
    for (const Attribute& attribute : attributes)
        if (attribute.first == name) return attribute.second;
    return fallback;
}

void XmlObject::SetAttribute(std::string name, std::string text) {
    for (Attribute& attribute : attributes) {
        if (attribute.first == name) {
            attribute.second = std::move(text);
            return;
        }
    }
    AddAttribute(std::move(name), std::move(text));
}

void XmlObject::AddAttribute(std::string name, std::string text) {
    if (attributes.size() == attributes.capacity()) attributes.reserve(AttributeRoom(attributes.size()));
    attributes.emplace_back(std::move(name), std::move(text));
}

void XmlObject::SetAttribute(std::string name, int number) { SetAttribute(std::move(name), std::to_string(number)); }
void XmlObject::SetAttribute(std::string name, unsigned int number) {
    SetAttribute(std::move(name), std::to_string(number));
}
void XmlObject::SetAttribute(std::string name, long number) { SetAttribute(std::move(name), std::to_string(number)); }
void XmlObject::SetAttribute(std::string name, unsigned long number) {
    SetAttribute(std::move(name), std::to_string(number));
}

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

void XmlObject::AddProperty(const std::string& name, const std::string& caption, const std::string& value,
                            int category) {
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
