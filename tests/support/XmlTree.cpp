// SPDX-License-Identifier: MIT
#include "support/XmlTree.h"

#include <expat.h>

#include <cstdlib>

namespace pursekin::test {

namespace {

// Builds an owned element tree from a document by letting expat call back into a Builder as it
// parses. startElement creates each element, makes the first one the root, attaches each later one
// to the innermost open element, and pushes it on the open stack. endElement pops that stack, and
// character data is appended to whichever element is innermost. Query helpers then walk the
// finished tree.
struct Builder
{
    std::unique_ptr<XmlElement> root;
    std::vector<XmlElement*> open;
};

void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& b = *static_cast<Builder*>(data);
    auto element = std::make_unique<XmlElement>();
    element->name = name;
    // expat passes attributes as a null-terminated array of alternating names and values, so each
    // pair takes two slots.
    for (int i = 0; attributes[i]; i += 2) {
        element->attributes[attributes[i]] = attributes[i + 1];
    }
    // The raw pointer is taken before ownership moves to the parent or root; it stays valid
    // because the element object itself never moves.
    XmlElement* raw = element.get();
    if (b.open.empty()) {
        b.root = std::move(element);
    } else {
        b.open.back()->children.push_back(std::move(element));
    }
    b.open.push_back(raw);
}

void XMLCALL endElement(void* data, const XML_Char*)
{
    static_cast<Builder*>(data)->open.pop_back();
}

void XMLCALL characters(void* data, const XML_Char* s, int len)
{
    auto& b = *static_cast<Builder*>(data);
    if (!b.open.empty()) {
        // expat may deliver one run of text in several pieces, so pieces are appended. Text split
        // by child elements is also joined into the parent's text.
        b.open.back()->text.append(s, static_cast<std::size_t>(len));
    }
}

void collect(const XmlElement& e, const std::string& name, std::vector<const XmlElement*>& out)
{
    for (const auto& child : e.children) {
        if (child->name == name) {
            out.push_back(child.get());
        }
        collect(*child, name, out);
    }
}

} // namespace

std::string XmlElement::attr(const std::string& key) const
{
    const auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
}

double XmlElement::number(const std::string& key) const
{
    // A missing or non-numeric attribute gives 0, since strtod returns 0 when no conversion is
    // done.
    return std::strtod(attr(key).c_str(), nullptr);
}

std::vector<const XmlElement*> XmlElement::all(const std::string& elementName) const
{
    std::vector<const XmlElement*> out;
    collect(*this, elementName, out);
    return out;
}

std::string XmlElement::childText(const std::string& elementName) const
{
    for (const auto& child : children) {
        if (child->name == elementName) {
            return child->text;
        }
    }
    return {};
}

std::unique_ptr<XmlElement> parseXml(const std::string& document, std::string& error)
{
    Builder builder;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &builder);
    XML_SetElementHandler(parser, startElement, endElement);
    XML_SetCharacterDataHandler(parser, characters);
    // The final flag 1 marks this as the whole document, so unclosed elements are reported as
    // errors.
    const bool ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    if (!ok) {
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    return ok ? std::move(builder.root) : nullptr;
}

} // namespace pursekin::test
