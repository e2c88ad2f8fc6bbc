#ifndef CORE_HRC_DUMPERS_HRCDUMPERXML_H
#define CORE_HRC_DUMPERS_HRCDUMPERXML_H

// The dumper that writes the hierarchy as one XML element tree: modules with their parameters,
// instances, symbols, assignments, constraints, fairness and properties, then the syntax errors
// of the last parse. Every text inside an element is escaped.

#include "core/hrc/dumpers/HrcDumper.h"

typedef struct HrcDumperXml_TAG* HrcDumperXml_ptr;

#define HRC_DUMPER_XML(x) ((HrcDumperXml_ptr)(x))

// The namespace of the root element.
#define HRC_DUMPER_XML_NAMESPACE "urn:tarnwick:module-hierarchy:1"

HrcDumperXml_ptr HrcDumperXml_create(BrannocEnv_ptr env, FILE* output);

#endif
