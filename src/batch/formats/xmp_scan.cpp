// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/xmp_scan.h"

#include <cstdint>
#include <map>

namespace {

// Reads an XMP packet in one forward pass and lists its RDF descriptions and their properties with
// the bytes they take. A step consumes one piece of markup or one run of text; a start tag pushes
// an element with its namespace scope, and closing that element fills in the end offset and the
// text value, unknown until then. Anything that cannot be read gives up the whole scan, so the
// caller gets a complete result or an empty, unreadable one.
constexpr char XML_NAMESPACE[] = "http://www.w3.org/XML/1998/namespace";
constexpr char XMLNS_NAMESPACE[] = "http://www.w3.org/2000/xmlns/";
// Deeper than this is not an XMP packet but a way to exhaust the stack of
// open elements.
constexpr size_t DEEPEST = 256;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The colon counts as a name character, so a qualified name such as xmp:Rating is read whole and
// split later by resolve().
bool is_name_char(char c) {
  return !is_space(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'';
}

// Appends `code` as UTF-8; false for a value no character has.
bool append_utf8(uint32_t code, std::string* out) {
  // NUL is no XML character, and surrogates have no UTF-8 form of their own.
  if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code < 0xe000)) return false;
  // The size of the code decides the number of bytes: 0xe9 takes two, 0xc0 | 3 and 0x80 | 0x29,
  // which is C3 A9.
  if (code < 0x80) {
    *out += char(code);
  } else if (code < 0x800) {
    *out += char(0xc0 | code >> 6);
    *out += char(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    *out += char(0xe0 | code >> 12);
    *out += char(0x80 | ((code >> 6) & 0x3f));
    *out += char(0x80 | (code & 0x3f));
  } else {
    *out += char(0xf0 | code >> 18);
    *out += char(0x80 | ((code >> 12) & 0x3f));
    *out += char(0x80 | ((code >> 6) & 0x3f));
    *out += char(0x80 | (code & 0x3f));
  }
  return true;
}

// Text with its entity and character references resolved.
bool resolved(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      *out += text[i];
      continue;
    }
    const size_t semicolon = text.find(';', i);
    // At most eleven characters may stand between & and ; while the highest code point,
    // &#x10FFFF;, needs eight. The limit also keeps a stray & from pairing with a distant
    // semicolon.
    if (semicolon == std::string::npos || semicolon - i > 12) return false;
    const std::string name = text.substr(i + 1, semicolon - i - 1);
    // The five names XML predefines. Others would need a DOCTYPE, which step() refuses.
    static const std::map<std::string, char> named = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    if (const auto found = named.find(name); found != named.end()) {
      *out += found->second;
    } else if (name.size() > 1 && name[0] == '#') {
      // Only a small x marks hexadecimal, as in XML; in #X41 the X then fails as a digit.
      const bool hex = name[1] == 'x';
      const std::string digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) return false;
      uint32_t code = 0;
      for (const char c : digits) {
        const int digit = c >= '0' && c <= '9'          ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        // Checked before the multiplication: code is at most 0x10ffff here, and sixteen times that
        // plus 15 still fits in 32 bits. A last digit that goes past the limit is caught by
        // append_utf8.
        if (digit < 0 || code > 0x10ffff) return false;
        code = code * (hex ? 16 : 10) + uint32_t(digit);
      }
      if (!append_utf8(code, out)) return false;
    } else {
      return false;
    }
    i = semicolon;
  }
  return true;
}

struct Attribute {
  std::string name, value;
  size_t begin = 0, end = 0;  // with the space before it
};

// An element whose end has not been reached. It refers to its entries in the scan by index, since
// the vectors that hold them move as they grow.
struct Element {
  std::string name;                             // as written, for the end tag
  std::map<std::string, std::string> prefixes;  // in scope: prefix ("" default) -> URI
  std::string uri, local;
  size_t begin = 0;
  long description = -1;  // its index when it is an rdf:Description
  long property = -1;     // its index when it is a property element
  bool has_children = false;
  std::string text;
};

// Keeps a reference to the packet, which must outlive the scanner. at_ only moves forward, and
// open_ runs from the outermost open element to the innermost.
class Scanner {
 public:
  explicit Scanner(const std::string& packet) : p_(packet) {}

  XmpScan run() {
    while (at_ < p_.size()) {
      if (!step()) return XmpScan();
    }
    // Elements still open here mean that the packet was cut short.
    if (!open_.empty()) return XmpScan();
    scan_.readable = true;
    return scan_;
  }

 private:
  const std::string& p_;
  size_t at_ = 0;
  std::vector<Element> open_;
  XmpScan scan_;

  // Leaves at_ unmoved when `end` is not found.
  bool skip_past(const char* end) {
    const size_t found = p_.find(end, at_);
    if (found == std::string::npos) return false;
    at_ = found + std::char_traits<char>::length(end);
    return true;
  }

  bool step() {
    if (p_[at_] != '<') return text();
    if (p_.compare(at_, 2, "<?") == 0) return skip_past("?>");
    if (p_.compare(at_, 4, "<!--") == 0) return skip_past("-->");
    if (p_.compare(at_, 9, "<![CDATA[") == 0) {
      const size_t start = at_ + 9;
      if (!skip_past("]]>")) return false;
      // CDATA is taken as it stands, with no references resolved. at_ is already past the closing
      // ]]>, hence the 3.
      if (!open_.empty()) open_.back().text += p_.substr(start, at_ - 3 - start);
      return true;
    }
    if (p_.compare(at_, 2, "<!") == 0) return false;  // a DOCTYPE: no XMP has one
    if (p_.compare(at_, 2, "</") == 0) return end_tag();
    return start_tag();
  }

  bool text() {
    const size_t next = p_.find('<', at_);
    const size_t end = next == std::string::npos ? p_.size() : next;
    std::string value;
    // References are checked even in text outside an element, which is then dropped.
    if (!resolved(p_.substr(at_, end - at_), &value)) return false;
    if (!open_.empty()) open_.back().text += value;
    at_ = end;
    return true;
  }

  bool name(std::string* out) {
    const size_t start = at_;
    while (at_ < p_.size() && is_name_char(p_[at_])) ++at_;
    *out = p_.substr(start, at_ - start);
    return !out->empty();
  }

  void skip_space() {
    while (at_ < p_.size() && is_space(p_[at_])) ++at_;
  }

  // On failure at_ stays part way through the attribute, which does not matter because the scan
  // ends there.
  bool attribute(Attribute* out) {
    out->begin = at_;
    skip_space();
    if (!name(&out->name)) return false;
    skip_space();
    if (at_ >= p_.size() || p_[at_] != '=') return false;
    ++at_;
    skip_space();
    if (at_ >= p_.size() || (p_[at_] != '"' && p_[at_] != '\'')) return false;
    // The value runs to the same kind of quote that opened it, so the other kind may stand inside.
    const size_t close = p_.find(p_[at_], at_ + 1);
    if (close == std::string::npos) return false;
    if (!resolved(p_.substr(at_ + 1, close - at_ - 1), &out->value)) return false;
    at_ = close + 1;
    out->end = at_;
    return true;
  }

  // The URI and local part of a qualified name in an element's scope.
  static bool resolve(const Element& scope, const std::string& qualified, bool is_attribute,
                      std::string* uri, std::string* local) {
    const size_t colon = qualified.find(':');
    const std::string prefix = colon == std::string::npos ? "" : qualified.substr(0, colon);
    *local = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
    // The name a:b:c leaves b:c as its local part and is refused, as is a name that ends at its
    // colon.
    if (local->empty() || local->find(':') != std::string::npos) return false;
    // XML binds these two prefixes itself, so they need no declaration.
    if (prefix == "xml" || prefix == "xmlns") {
      *uri = prefix == "xml" ? XML_NAMESPACE : XMLNS_NAMESPACE;
      return true;
    }
    // The default namespace applies to elements, not to attributes.
    if (prefix.empty() && is_attribute) {
      uri->clear();
      return true;
    }
    const auto found = scope.prefixes.find(prefix);
    // Without a default namespace an unprefixed element is in none, but an undeclared prefix fails
    // the scan.
    if (found == scope.prefixes.end()) return prefix.empty() ? (uri->clear(), true) : false;
    *uri = found->second;
    return true;
  }

  bool start_tag() {
    Element element;
    element.begin = at_;
    ++at_;
    if (!name(&element.name) || open_.size() >= DEEPEST) return false;
    // A copy, so that what this tag declares ends with its element and is not seen by its
    // siblings.
    if (!open_.empty()) element.prefixes = open_.back().prefixes;
    std::vector<Attribute> attributes;
    bool empty = false;
    while (true) {
      skip_space();
      if (at_ >= p_.size()) return false;
      if (p_.compare(at_, 2, "/>") == 0) {
        at_ += 2;
        empty = true;
        break;
      }
      if (p_[at_] == '>') {
        ++at_;
        break;
      }
      Attribute read;
      if (!is_space(p_[at_ - 1]) || !attribute(&read)) return false;
      // Takes in the space before the name, so that cutting the attribute leaves no gap: in <a
      // b="1"  c="2"> c starts at 10, the last non-space before it is at 7, and begin becomes 8.
      read.begin = p_.find_last_not_of(" \t\r\n", read.begin - 1) + 1;
      attributes.push_back(read);
    }
    // All declarations go first, because the element's own name and attributes written earlier in
    // the tag may use them.
    for (const Attribute& a : attributes) {
      if (a.name == "xmlns") element.prefixes[""] = a.value;
      if (a.name.compare(0, 6, "xmlns:") == 0) element.prefixes[a.name.substr(6)] = a.value;
    }
    if (!resolve(element, element.name, false, &element.uri, &element.local)) return false;
    // This points into open_ and must not be used after the push_back below, which may move the
    // elements.
    Element* parent = open_.empty() ? nullptr : &open_.back();
    if (parent) parent->has_children = true;
    if (parent && parent->description >= 0) {
      // An element inside a description is one of its properties.
      XmpProperty property;
      property.uri = element.uri;
      property.local = element.local;
      property.begin = element.begin;
      property.description = size_t(parent->description);
      element.property = long(scan_.properties.size());
      scan_.properties.push_back(property);
    } else if (parent && parent->property >= 0) {
      // A direct child is enough to make a property structured; close_element then leaves its
      // value empty.
      scan_.properties[size_t(parent->property)].simple = false;
    }
    if (element.uri == RDF_NAMESPACE && element.local == "Description") {
      element.description = long(scan_.descriptions.size());
      XmpDescription description;
      description.begin = element.begin;
      scan_.descriptions.push_back(description);
      for (const Attribute& a : attributes) {
        std::string uri, local;
        if (!resolve(element, a.name, true, &uri, &local)) return false;
        if (a.name == "xmlns" || a.name.compare(0, 6, "xmlns:") == 0) continue;
        if (uri == RDF_NAMESPACE && local == "about") continue;
        // Attributes such as rdf:ID or xml:lang are not listed as properties, so they must keep
        // the description from being taken out whole.
        if (uri == RDF_NAMESPACE || uri == XML_NAMESPACE || uri.empty() || uri == XMLNS_NAMESPACE) {
          scan_.descriptions.back().only_properties = false;
          continue;
        }
        XmpProperty property;
        property.uri = uri;
        property.local = local;
        property.value = a.value;
        property.begin = a.begin;
        property.end = a.end;
        property.description = size_t(element.description);
        scan_.properties.push_back(property);
      }
    } else {
      for (const Attribute& a : attributes) {
        std::string uri, local;
        // Resolved only to refuse an unbound prefix; the results are not kept.
        if (!resolve(element, a.name, true, &uri, &local)) return false;
      }
    }
    // An empty tag is pushed too, so that close_element finishes both forms of element.
    open_.push_back(element);
    if (empty) close_element(at_);
    return true;
  }

  bool end_tag() {
    const size_t begin = at_;
    at_ += 2;
    std::string closing;
    if (!name(&closing)) return false;
    skip_space();
    // Names are compared as written: another prefix for the same URI does not close the element.
    if (at_ >= p_.size() || p_[at_] != '>' || open_.empty() || open_.back().name != closing)
      return false;
    ++at_;
    // The insertion point is the start of the end tag. An rdf:RDF written as a single empty tag
    // does not pass here and leaves has_rdf false; of several, the last one closed counts.
    if (open_.back().uri == RDF_NAMESPACE && open_.back().local == "RDF") {
      scan_.rdf_end = begin;
      scan_.has_rdf = true;
      const size_t colon = closing.find(':');
      scan_.rdf_prefix = colon == std::string::npos ? "" : closing.substr(0, colon);
    }
    close_element(at_);
    return true;
  }

  // Takes the innermost element off the stack and completes its entries; `end` is the offset just
  // past its last byte.
  void close_element(size_t end) {
    Element element = open_.back();
    open_.pop_back();
    if (element.property >= 0) {
      XmpProperty& property = scan_.properties[size_t(element.property)];
      property.end = end;
      if (property.simple) property.value = element.text;
    }
    if (element.description >= 0) {
      XmpDescription& description = scan_.descriptions[size_t(element.description)];
      description.end = end;
      // Text directly inside a description belongs to no property and would be lost if the
      // description went whole.
      if (element.text.find_first_not_of(" \t\r\n") != std::string::npos)
        description.only_properties = false;
    }
  }
};

}  // namespace

XmpScan scan_xmp(const std::string& packet) { return Scanner(packet).run(); }

// Properties stand in the order their attributes or start tags were read, so a description's
// attributes come before its elements. An empty result may also be a property whose value is
// empty.
std::string xmp_property_value(const XmpScan& scan, const std::string& uri,
                               const std::string& local) {
  for (const XmpProperty& property : scan.properties)
    if (property.simple && property.uri == uri && property.local == local) return property.value;
  return "";
}
