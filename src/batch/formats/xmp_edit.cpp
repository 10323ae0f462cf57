// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/xmp_edit.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

// Cuts chosen properties out of a packet by the byte ranges its scan recorded, and writes the
// opening of a new description. The ranges are offsets into exactly the text that was scanned, so
// a changed packet needs a new scan. The drop callback is asked twice about a property and must
// answer the same both times.
std::string xmp_without_properties(const std::string& packet, const XmpScan& scan,
                                   const std::function<bool(const XmpProperty&)>& drop,
                                   size_t* mark) {
  std::map<size_t, size_t> dropped, kept;  // properties of each description
  for (const XmpProperty& property : scan.properties)
    ++(drop(property) ? dropped : kept)[property.description];
  std::vector<std::pair<size_t, size_t>> ranges;
  for (const auto& [index, count] : dropped) {
    const XmpDescription& description = scan.descriptions[index];
    if (description.only_properties && kept[index] == 0)
      ranges.push_back({description.begin, description.end});
  }
  for (const XmpProperty& property : scan.properties) {
    if (!drop(property)) continue;
    // A description that goes whole takes its properties along; ranges of their own would cut
    // those bytes twice.
    const bool inside_removed = std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
      return property.begin >= range.first && property.end <= range.second;
    });
    if (!inside_removed) ranges.push_back({property.begin, property.end});
  }
  // Cut from the back, so that offsets nearer the front stay valid: of 10-20 and 40-50, 40-50 goes
  // first.
  std::sort(ranges.rbegin(), ranges.rend());
  std::string out = packet;
  for (const auto& [begin, end] : ranges) {
    out.erase(begin, end - begin);
    if (mark && end <= *mark) *mark -= end - begin;
  }
  return out;
}

std::string xmp_description_start(const XmpScan& scan) {
  const std::string p = (scan.rdf_prefix.empty() ? "rdf" : scan.rdf_prefix) + ":";
  // An attribute does not take the default namespace, so rdf:about needs a declared prefix.
  const std::string declaration =
      scan.rdf_prefix.empty() ? std::string(" xmlns:rdf=\"") + RDF_NAMESPACE + "\"" : std::string();
  return "<" + p + "Description" + declaration + " " + p + "about=\"\"";
}
