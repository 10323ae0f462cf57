// SPDX-License-Identifier: GPL-3.0-or-later
// An XMP packet's XML read with its namespaces resolved: the properties of
// its rdf:Description elements, each with the namespace URI it is in (not
// the prefix a tool happened to choose) and the bytes it takes, so that a
// property can be found by its namespace and taken out of the packet
// without touching anything else.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr char RDF_NAMESPACE[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// A property: an attribute of a description, or an element inside one.
struct XmpProperty {
  std::string uri, local;
  std::string value;       // the attribute's value, or the element's text, entities resolved
  bool simple = true;      // false for an element that holds elements (a structure, an array)
  size_t begin = 0;        // the bytes that make it: an attribute with the space before
  size_t end = 0;          // it, or the whole element
  size_t description = 0;  // which of the descriptions it belongs to
};

struct XmpDescription {
  size_t begin = 0, end = 0;  // the whole element
  // Nothing in it but namespace declarations, rdf:about, the properties
  // listed and space: taking every property out may take it out whole.
  bool only_properties = true;
};

struct XmpScan {
  bool readable = false;  // well-formed, with every prefix bound
  size_t rdf_end = 0;     // where the rdf:RDF element's end tag starts
  bool has_rdf = false;
  std::string rdf_prefix;  // the prefix the rdf:RDF element is written with ("" for none)
  std::vector<XmpDescription> descriptions;
  std::vector<XmpProperty> properties;
};

XmpScan scan_xmp(const std::string& packet);

// The value of the first simple property `local` in namespace `uri`, or "".
std::string xmp_property_value(const XmpScan& scan, const std::string& uri,
                               const std::string& local);
