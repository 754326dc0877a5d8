// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pursekin::test {

/// An element read back by a real XML parser (expat): its name, attributes, character data and child elements.
struct XmlElement
{
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text; ///< the character data directly inside, entities resolved
    std::vector<std::unique_ptr<XmlElement>> children;

    std::string attr(const std::string& key) const;
    double number(const std::string& key) const;
    /// Every element below this one (depth first, in document order) with that name.
    std::vector<const XmlElement*> all(const std::string& elementName) const;
    /// The text of the first child element with that name; empty when there is none.
    std::string childText(const std::string& elementName) const;
};

/// Parses a whole document; nothing when it is not well-formed XML (`error` then says where and why).
std::unique_ptr<XmlElement> parseXml(const std::string& document, std::string& error);

} // namespace pursekin::test
