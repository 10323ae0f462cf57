// SPDX-License-Identifier: GPL-3.0-or-later
// Changes to an XMP packet that touch only what they name: properties taken
// out by the bytes the scan found them in, and the start of a description
// written in the packet's own prefix for RDF.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "batch/formats/xmp_scan.h"

// `packet` (scanned as `scan`) without the properties `drop` picks; a
// description left with nothing else is taken out whole. *mark, a place in
// the packet (its rdf:RDF end, say), moves with what is taken out before it.
std::string xmp_without_properties(const std::string& packet, const XmpScan& scan,
                                   const std::function<bool(const XmpProperty&)>& drop,
                                   size_t* mark);

// The start of a description in the packet's own prefix for RDF (with a
// declaration of its own where the packet has RDF as its default
// namespace), up to and with its rdf:about: attributes and "/>" follow.
std::string xmp_description_start(const XmpScan& scan);
