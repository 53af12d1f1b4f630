#pragma once
#include <string>
#include <utility>
#include <vector>

// One XML element: tag, text content, ordered attributes and ordered children. A cheap,
// copyable value; every getter takes a fallback or returns empty instead of throwing.
class XmlObject {
public:
    using Attribute = std::pair<std::string, std::string>;
    using Objects = std::vector<XmlObject>;

    XmlObject() = default;
    // Parses the root element of `text`; raises VokError naming the offset when it is not well-formed XML.
    explicit XmlObject(const std::string& text);

    // Serialises compactly with & < > " ' escaped; carriage returns, tabs and line ends inside
    // attribute values and content of nothing but blanks are written as character references,
    // so the text reads back as it was. An empty tag writes only the children.
    std::string GetXmlString() const;

    const std::string& GetTag() const { return tag; }
    void SetTag(const std::string& newTag) { tag = newTag; }
    const std::string& GetContent() const { return content; }
    void SetContent(const std::string& text) { content = text; }

    Objects::const_iterator BeginObjects() const { return children.begin(); }
    Objects::const_iterator EndObjects() const { return children.end(); }
    Objects::iterator BeginObjects() { return children.begin(); }
    Objects::iterator EndObjects() { return children.end(); }
    const Objects& GetObjects() const { return children; }
    // Appends a copy of `child`.
    void AddObject(const XmlObject& child) { children.push_back(child); }
    // Appends `child` itself, leaving it empty: no copy of its subtree.
    void AddObject(XmlObject&& child) { children.push_back(std::move(child)); }
    // Makes room for `count` children in all, so that appending them moves none of the earlier.
    void ReserveObjects(std::size_t count) { children.reserve(count); }

    const std::vector<Attribute>& GetAttributes() const { return attributes; }
    // The attribute's value, or `fallback` when the element has no such attribute.
    std::string GetAttributeValue(const std::string& name, const std::string& fallback = "") const;
    // Replaces the value in place when the attribute exists, else appends it.
    // Both texts are taken by value and moved in, so a temporary is never copied again.
    void SetAttribute(std::string name, std::string text);
    void SetAttribute(std::string name, const char* text) {
        SetAttribute(std::move(name), std::string(text ? text : ""));
    }
    // Integers are written in base 10.
    void SetAttribute(std::string name, int number);
    void SetAttribute(std::string name, unsigned int number);
    void SetAttribute(std::string name, long number);
    void SetAttribute(std::string name, unsigned long number);
    // Appends without looking for an attribute of that name, for elements being built from
    // names they cannot have yet; a name given twice would be written twice.
    void AddAttribute(std::string name, std::string text);
    void AddAttribute(std::string name, const char* text) {
        AddAttribute(std::move(name), std::string(text ? text : ""));
    }
    // False when absent.
    bool FindAttribute(const std::string& name) const;
    // Removes the attribute; no effect when absent.
    void RemoveAttribute(const std::string& name);

    // Copies of the direct children with that tag, in order; empty when there are none.
    Objects FindObjects(const std::string& childTag) const;
    // The first element of the tree (this one included, depth first) with that tag and, when
    // `text` is not empty, that content; null when there is none.
    const XmlObject* FindFirstMatch(const std::string& matchTag, const std::string& text) const;

    // Appends a property child (category 0, or xafTechnical for technicians' facts).
    void AddProperty(const std::string& name, const std::string& caption, const std::string& value, int category);
    void AddProperty(const std::string& name, const std::string& caption, int value, int category);

private:
    class TextWriter;
    void Write(TextWriter& out) const;
    // About the length Write gives: escapes make the text longer, elements without content or
    // children shorter.
    std::size_t PlainLength() const;

    std::string tag;
    std::string content;
    std::vector<Attribute> attributes;
    Objects children;
};
