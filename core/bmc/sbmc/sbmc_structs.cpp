/*
 * Stores the data that one encoding of LTL with past operators builds up and hands on between its
 * steps. A state-variable record collects the variables of the whole encoding, while a node-info
 * record holds what was made for one subformula and is reached through a pointer-keyed table.
 * Generated getters and setters hand out and replace the stored pointers without copying, so a
 * list or array fetched from a record stays the record's property. Destroying a record frees its
 * containers but not the formula nodes in them.
 */
#include "core/bmc/sbmc/sbmc_structs.h"

#include "core/bmc/sbmc/sbmc_util.h"
#include "core/cinit/brannoc_env.h"
#include "core/node/printers/master_printer.h"

#include <initializer_list>

// The record owns its seven lists and borrows the environment and all nodes. The three single
// variables stay null until a setter fills them.
struct sbmc_state_vars_TAG {
    BrannocEnv_ptr env;
    NodeList_ptr trans_state_vars;
    NodeList_ptr translation_vars_pd0;
    NodeList_ptr translation_vars_pdx;
    NodeList_ptr translation_vars_aux;
    node_ptr l_var;
    node_ptr LoopExists_var;
    node_ptr LastState_var;
    NodeList_ptr formula_state_vars;
    NodeList_ptr formula_input_vars;
    NodeList_ptr simple_path_system_vars;
};

sbmc_state_vars_ptr sbmc_state_vars_create(BrannocEnv_ptr env) {
    // Initialisation is positional: environment, four lists, three null variables, three lists.
    // Moving or adding a field in the struct means changing this sequence in step.
    auto svs = new sbmc_state_vars_TAG{env,
                                       NodeList_create(),
                                       NodeList_create(),
                                       NodeList_create(),
                                       NodeList_create(),
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       NodeList_create(),
                                       NodeList_create(),
                                       NodeList_create()};
    // New variable names carry the identifier as prefix, so raising it here keeps the names of
    // this encoding apart from those of an earlier one even when the variable index starts again
    // at 0.
    sbmc_increment_unique_id(env);
    return svs;
}

// A list that a setter replaced is not reachable from here, so whoever replaces it must free the
// old one. The seven fields must hold different lists, or one would be destroyed twice.
void sbmc_state_vars_destroy(sbmc_state_vars_ptr svs) {
    for (NodeList_ptr list :
         {svs->trans_state_vars, svs->translation_vars_pd0, svs->translation_vars_pdx,
          svs->translation_vars_aux, svs->formula_state_vars, svs->formula_input_vars,
          svs->simple_path_system_vars}) {
        if (list != nullptr) {
            NodeList_destroy(list);
        }
    }
    delete svs;
}

void sbmc_state_vars_print(sbmc_state_vars_ptr svs, FILE* out) {
    BrannocEnv_ptr env = svs->env;
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    auto single = [&](const char* head, node_ptr var) {
        std::fprintf(out, "%s", head);
        print_node(printer, out, var);
        std::fprintf(out, "\n");
    };
    // The list printer puts commas between elements and writes no line end, so it is added here;
    // an empty list gives an empty line.
    auto list = [&](NodeList_ptr l) {
        sbmc_print_node_list(env, out, l);
        std::fprintf(out, "\n");
    };
    std::fprintf(out, "The %d state variables in transition relation are: ",
                 NodeList_get_length(svs->trans_state_vars));
    list(svs->trans_state_vars);
    single("The l variable is: ", svs->l_var);
    single("The LoopExists variable is: ", svs->LoopExists_var);
    single("The LastState variable is: ", svs->LastState_var);
    std::fprintf(out, "Translation state variables at depth 0 are: ");
    list(svs->translation_vars_pd0);
    std::fprintf(out, "Translation state variables at depth d>0 are: ");
    list(svs->translation_vars_pdx);
    std::fprintf(out, "Translation state variables for aux translation are: ");
    list(svs->translation_vars_aux);
    std::fprintf(out, "State variables in formula are: ");
    list(svs->formula_state_vars);
    std::fprintf(out, "Input variables in formula are: ");
    list(svs->formula_input_vars);
    std::fprintf(out, "The %d system variables in the simple path constraint are: ",
                 NodeList_get_length(svs->simple_path_system_vars));
    list(svs->simple_path_system_vars);
}

// Token pasting builds both function names from the field name, so renaming a struct field also
// renames its accessors and must be matched in the header.
#define SBMC_SVS_FIELD(type, field)                                                                \
    type sbmc_state_vars_get_##field(sbmc_state_vars_ptr svs) { return svs->field; }               \
    void sbmc_state_vars_set_##field(sbmc_state_vars_ptr svs, type value) { svs->field = value; }

SBMC_SVS_FIELD(NodeList_ptr, trans_state_vars)
SBMC_SVS_FIELD(NodeList_ptr, translation_vars_pd0)
SBMC_SVS_FIELD(NodeList_ptr, translation_vars_pdx)
SBMC_SVS_FIELD(NodeList_ptr, translation_vars_aux)
SBMC_SVS_FIELD(node_ptr, l_var)
SBMC_SVS_FIELD(node_ptr, LoopExists_var)
SBMC_SVS_FIELD(node_ptr, LastState_var)
SBMC_SVS_FIELD(NodeList_ptr, formula_state_vars)
SBMC_SVS_FIELD(NodeList_ptr, formula_input_vars)
SBMC_SVS_FIELD(NodeList_ptr, simple_path_system_vars)

#undef SBMC_SVS_FIELD

struct sbmc_node_info_TAG {
    // Bounds the array trans_vars: it holds past_depth + 1 variables, one for each depth from 0 to
    // past_depth. No separate length is stored, so the two fields must be changed together.
    unsigned past_depth;
    node_ptr* trans_vars;
    array_t* trans_bes;
    node_ptr aux_F_node;
    array_t* aux_F_trans;
    node_ptr aux_G_node;
    array_t* aux_G_trans;
};

sbmc_node_info_ptr sbmc_alloc_node_info(void) {
    // The outer array starts with one element, a null inner array for index 0. Code that walks
    // trans_bes therefore has to expect null entries, as the freeing function does.
    array_t* bes = array_alloc(array_t*, 1);
    array_insert(array_t*, bes, 0, (array_t*)nullptr);
    return new sbmc_node_info_TAG{0, nullptr, bes, nullptr, nullptr, nullptr, nullptr};
}

// Frees the containers and leaves the nodes alone. The variable array is released with delete[],
// so it must come from new[], as sbmc_n_fresh_state_vars provides it; a null one is harmless.
void sbmc_node_info_free(sbmc_node_info_ptr info) {
    delete[] info->trans_vars;
    if (info->trans_bes != nullptr) {
        // Inner arrays go before the outer one, since the outer array is the sole way to find them
        // here.
        for (int i = 0; i < array_n(info->trans_bes); ++i) {
            array_t* inner = array_fetch(array_t*, info->trans_bes, i);
            if (inner != nullptr) {
                array_free(inner);
            }
        }
        array_free(info->trans_bes);
    }
    // The two aux fields must not share one array, because each non-null pointer is freed
    // separately.
    for (array_t* trans : {info->aux_F_trans, info->aux_G_trans}) {
        if (trans != nullptr) {
            array_free(trans);
        }
    }
    delete info;
}

enum StVisitResult sbmc_node_info_free_func(void* key, void* data, void* arg) {
    (void)key;
    (void)arg;
    if (data != nullptr) {
        sbmc_node_info_free((sbmc_node_info_ptr)data);
    }
    // Asks the table walk to drop the entry, whose record has just been freed and must not be
    // found again.
    return ST_DELETE;
}

#define SBMC_INFO_GET(type, field)                                                                 \
    type sbmc_node_info_get_##field(sbmc_node_info_ptr info) { return info->field; }
// The setter's name is a separate parameter because one setter, for trans_vars, is called
// past_trans_vars.
#define SBMC_INFO_SET(name, type, field)                                                           \
    void sbmc_node_info_set_##name(sbmc_node_info_ptr info, type value) { info->field = value; }

SBMC_INFO_GET(unsigned, past_depth)
SBMC_INFO_GET(node_ptr*, trans_vars)
SBMC_INFO_GET(array_t*, trans_bes)
SBMC_INFO_GET(node_ptr, aux_F_node)
SBMC_INFO_GET(array_t*, aux_F_trans)
SBMC_INFO_GET(node_ptr, aux_G_node)
SBMC_INFO_GET(array_t*, aux_G_trans)
SBMC_INFO_SET(past_depth, unsigned, past_depth)
SBMC_INFO_SET(past_trans_vars, node_ptr*, trans_vars)
SBMC_INFO_SET(trans_bes, array_t*, trans_bes)
SBMC_INFO_SET(aux_F_node, node_ptr, aux_F_node)
SBMC_INFO_SET(aux_F_trans, array_t*, aux_F_trans)
SBMC_INFO_SET(aux_G_node, node_ptr, aux_G_node)
SBMC_INFO_SET(aux_G_trans, array_t*, aux_G_trans)

#undef SBMC_INFO_GET
#undef SBMC_INFO_SET

hash_ptr sbmc_node_info_assoc_create(void) {
    return new_assoc();
}

// Entries are cleared first, through the callback that frees the records, and then the table
// itself. Pointers to records obtained earlier from the find function are dangling afterwards.
void sbmc_node_info_assoc_free(hash_ptr* hash_ptr_addr) {
    clear_assoc_and_free_entries(*hash_ptr_addr, sbmc_node_info_free_func);
    free_assoc(*hash_ptr_addr);
    *hash_ptr_addr = nullptr;
}

void sbmc_node_info_assoc_insert(hash_ptr hash, node_ptr node, sbmc_node_info_ptr info) {
    insert_assoc(hash, node, (node_ptr)info);
}

// Lookup goes by node address, so an equal formula is found only when it is the same shared node.
sbmc_node_info_ptr sbmc_node_info_assoc_find(hash_ptr hash, node_ptr node) {
    return (sbmc_node_info_ptr)find_assoc(hash, node);
}

hash_ptr sbmc_set_create(void) {
    return new_assoc();
}

void sbmc_set_destroy(hash_ptr hash) {
    if (hash != nullptr) {
        free_assoc(hash);
    }
}

// Membership is stored as the value 1 under the element's address. Inserting an element again
// leaves the set as it was.
void sbmc_set_insert(hash_ptr hash, node_ptr bexp) {
    insert_assoc(hash, bexp, (node_ptr)1);
}

// Comparing with the marker 1 makes an absent element answer false; the set must not be filled in
// another way than by sbmc_set_insert.
bool sbmc_set_is_in(hash_ptr hash, node_ptr bexp) {
    return find_assoc(hash, bexp) == (node_ptr)1;
}
