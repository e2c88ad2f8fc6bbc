// Variable order groups from an order file's list of names.

#include "core/enc/OrdGroups.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/parser/parser_ord.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"

#include <cstdio>

namespace {

// Turns an ordered list of names into ordering groups. The file entry point opens and parses the
// order file, then hands the parsed names to the group builder, which walks them in sequence and
// creates groups as it goes, so group creation follows the order of the list. A Boolean variable
// gets a group of its own, while a scalar one is expanded into its bits. The resulting groups are
// handed over to the caller.
ErrorMgr_ptr error_manager(BrannocEnv_ptr env) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
}

// Puts the bits of a scalar variable into groups: one shared new group when none of them has a
// group yet, else a new group each. A bit the list names itself is left for its own place.
void add_scalar_bits(OrdGroups_ptr groups, NodeList_ptr bits, NodeList_ptr names) {
    // This has to be settled before any bit is placed, since the first addition below would
    // otherwise make the remaining bits look already grouped.
    bool some_grouped = false;
    for (ListIter_ptr iter = NodeList_get_first_iter(bits); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        some_grouped =
            some_grouped || OrdGroups_get_var_group(groups, NodeList_get_elem_at(bits, iter)) >= 0;
    }
    int group = -1;
    for (ListIter_ptr iter = NodeList_get_first_iter(bits); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr bit = NodeList_get_elem_at(bits, iter);
        // With three ungrouped bits, only the first pass creates a group and all three share it.
        // If one of them was grouped earlier, each pass creates a new group, so the bits still to
        // be placed end up apart.
        if (some_grouped || group < 0) {
            group = OrdGroups_create_group(groups);
        }
        // A bit keeps the first group it received, so naming the same scalar variable again moves
        // nothing.
        if (OrdGroups_get_var_group(groups, bit) < 0 && !NodeList_belongs_to(names, bit)) {
            OrdGroups_add_variable(groups, bit, group);
        }
    }
}

} // namespace

OrdGroups_ptr enc_utils_create_vars_ord_groups(BoolEnc_ptr bool_enc, NodeList_ptr vars) {
    SymbTable_ptr table = BaseEnc_get_symb_table(BASE_ENC(bool_enc));
    ErrorMgr_ptr errors = error_manager(EnvObject_get_environment(ENV_OBJECT(bool_enc)));
    OrdGroups_ptr groups = OrdGroups_create();
    for (ListIter_ptr iter = NodeList_get_first_iter(vars); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr name = NodeList_get_elem_at(vars, iter);
        // An undeclared name costs only a warning; the rest of the list is still processed.
        if (!SymbTable_is_symbol_var(table, name)) {
            ErrorMgr_warning_variable_not_declared(errors, name);
        } else if (SymbTable_is_symbol_bool_var(table, name)) {
            if (OrdGroups_get_var_group(groups, name) < 0) {
                OrdGroups_add_variable(groups, name, OrdGroups_create_group(groups));
            } else {
                // The first occurrence decides the position; later ones are reported and ignored.
                ErrorMgr_warning_var_appear_twice_in_order_file(errors, name);
            }
        } else {
            NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, name);
            add_scalar_bits(groups, bits, vars);
            // The encoding returns a new list on each call, so it is released here, once its bits
            // are in groups.
            NodeList_destroy(bits);
        }
    }
    return groups;
}

OrdGroups_ptr enc_utils_parse_ordering_file(BrannocEnv_ptr env, const char* file_name,
                                            BoolEnc_ptr bool_enc) {
    // No file name means no ordering wishes: the caller gets empty groups, not an error.
    if (file_name == nullptr || file_name[0] == '\0') {
        return OrdGroups_create();
    }
    ParserOrd_ptr parser = ParserOrd_create(env);
    FILE* file = std::fopen(file_name, "r");
    if (file == nullptr) {
        // The parser goes first because the error call leaves this function; the code below relies
        // on that, as it would otherwise read from a null file.
        ParserOrd_destroy(parser);
        ErrorMgr_error_file_not_found(error_manager(env), file_name);
    }
    OrdGroups_ptr groups;
    try {
        ParserOrd_parse_from_file(parser, file);
        // The names are obtained from the parser, so the groups are built before it is destroyed.
        // A failure in parsing or building closes the file and frees the parser before the error
        // travels on.
        groups = enc_utils_create_vars_ord_groups(bool_enc, ParserOrd_get_vars_list(parser));
    } catch (const BrannocError&) {
        std::fclose(file);
        ParserOrd_destroy(parser);
        throw;
    }
    std::fclose(file);
    ParserOrd_destroy(parser);
    return groups;
}
