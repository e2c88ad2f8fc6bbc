#ifndef TESTS_ADDONS_HRC_LOCALIZED_TEXT_H
#define TESTS_ADDONS_HRC_LOCALIZED_TEXT_H

// A localised hierarchy flattened into a symbol table of its own, written as a flat model.

#include "core/compile/FlatHierarchy.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/hrc/HrcFlattener.h"
#include "tests/support/captured_file.h"

#include <string>

inline std::string localized_flat_text(BrannocEnv_ptr env, HrcNode_ptr h) {
    SymbTable_ptr table = SymbTable_create(env);
    HrcFlattener_ptr flattener = HrcFlattener_create(env, h, table, nullptr);
    HrcFlattener_flatten_hierarchy(flattener);
    test_support::CapturedFile file;
    HrcFlattener_write_flatten_model(flattener, file.get());
    FlatHierarchy_destroy(HrcFlattener_get_flat_hierarchy(flattener));
    HrcFlattener_destroy(flattener);
    SymbTable_destroy(table);
    return file.text();
}

#endif
