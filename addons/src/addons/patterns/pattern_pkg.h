#ifndef ADDONS_SRC_ADDONS_PATTERNS_PATTERN_PKG_H
#define ADDONS_SRC_ADDONS_PATTERNS_PATTERN_PKG_H

// Start and stop of the property-patterns add-on.

#include "core/utils/handles.h"

void PatternPkg_init(BrannocEnv_ptr env);
void PatternPkg_quit(BrannocEnv_ptr env);

#endif
