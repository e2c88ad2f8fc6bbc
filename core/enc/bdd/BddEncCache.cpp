#include "core/enc/bdd/BddEncCache.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"
#include "quarl/mm.h"

#include <cstdint>
#include <vector>

typedef struct BddEncCache_TAG {
    SymbTable_ptr symb_table; // not owned
    DDMgr_ptr dd;             // not owned
    hash_ptr constants;       // constant -> CONS(use count, leaf ADD)
    hash_ptr vars;            // name or NEXT(name) -> ADD variable
    hash_ptr evaluations;     // key -> AddArray or the mark
} BddEncCache;

namespace {

// Counts the insertion messages of every cache of the process.
unsigned int inserted_evaluations = 0;

BrannocEnv_ptr environment(const BddEncCache_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self->symb_table));
}

template <typename T> T env_value(const BddEncCache_ptr self, const char* key) {
    return (T)BrannocEnv_get_value(environment(self), key);
}

bool logging_above(const BddEncCache_ptr self, int level) {
    return opt_verbose_level_gt(env_value<OptsHandler_ptr>(self, ENV_OPTS_HANDLER), level);
}

unsigned int address_of(const BddEncCache_ptr self) {
    return (unsigned int)(uintptr_t)self;
}

void log_key(const BddEncCache_ptr self, const char* fmt, node_ptr key) {
    Logger_nlog(env_value<Logger_ptr>(self, ENV_LOGGER),
                env_value<MasterPrinter_ptr>(self, ENV_WFF_PRINTER), fmt, address_of(self), key);
}

bool is_array(AddArray_ptr value) {
    return value != nullptr && value != BDD_ENC_EVALUATING_MARK;
}

enum StVisitResult free_constant(void* key, void* value, void* arg) {
    (void)key;
    auto self = (BddEncCache_ptr)arg;
    auto cell = (node_ptr)value;
    add_free(self->dd, (add_ptr)cdr(cell));
    NodeMgr_free_node(env_value<NodeMgr_ptr>(self, ENV_NODE_MGR), cell);
    return ST_DELETE;
}

enum StVisitResult free_var(void* key, void* value, void* arg) {
    (void)key;
    add_free(((BddEncCache_ptr)arg)->dd, (add_ptr)value);
    return ST_DELETE;
}

enum StVisitResult free_evaluation(void* key, void* value, void* arg) {
    (void)key;
    if (is_array((AddArray_ptr)value)) {
        AddArray_destroy(((BddEncCache_ptr)arg)->dd, (AddArray_ptr)value);
    }
    return ST_DELETE;
}

enum StVisitResult collect_key(void* key, void* value, void* arg) {
    (void)value;
    ((std::vector<node_ptr>*)arg)->push_back((node_ptr)key);
    return ST_CONTINUE;
}

std::vector<node_ptr> evaluation_keys(const BddEncCache_ptr self) {
    std::vector<node_ptr> keys;
    assoc_foreach(self->evaluations, collect_key, &keys);
    return keys;
}

// The symbols the key depends on, of every kind; the caller releases the set.
Set_t key_dependencies(const BddEncCache_ptr self, node_ptr key) {
    return Formula_GetDependenciesByType(self->symb_table, key, nullptr,
                                         VFT_CNIF | VFT_DEFINE | VFT_CONSTANTS, false);
}

bool key_is_about(const BddEncCache_ptr self, node_ptr key, NodeList_ptr symbols) {
    Set_t dependencies = key_dependencies(self, key);
    bool about = false;
    if (Set_IsEmpty(dependencies)) {
        about = NodeList_belongs_to(symbols, key) ||
                (node_get_type(key) == CONTEXT && car(key) == nullptr &&
                 NodeList_belongs_to(symbols, cdr(key)));
    } else {
        for (ListIter_ptr iter = NodeList_get_first_iter(symbols); !ListIter_is_end(iter) && !about;
             iter = ListIter_get_next(iter)) {
            about = Set_IsMember(dependencies, NodeList_get_elem_at(symbols, iter));
        }
    }
    Set_ReleaseSet(dependencies);
    return about;
}

void remove_evaluation(BddEncCache_ptr self, node_ptr key, bool logging) {
    if (logging) {
        log_key(self, "BddEncCache %x: removing evaluation of expression: \n--->  '%N'\n", key);
    }
    auto value = (AddArray_ptr)remove_assoc(self->evaluations, key);
    if (is_array(value)) {
        AddArray_destroy(self->dd, value);
    }
}

void log_symbols(const BddEncCache_ptr self, const char* fmt, NodeList_ptr symbols) {
    auto logger = env_value<Logger_ptr>(self, ENV_LOGGER);
    Logger_log(logger, fmt, address_of(self), NodeList_get_length(symbols));
    NodeList_print_nodes(symbols, env_value<MasterPrinter_ptr>(self, ENV_WFF_PRINTER),
                         Logger_get_stream(logger));
    Logger_log(logger, "\n");
}

} // namespace

BddEncCache_ptr BddEncCache_create(SymbTable_ptr symb_table, DDMgr_ptr dd) {
    auto self = (BddEncCache_ptr)MMalloc(sizeof(BddEncCache));
    self->symb_table = symb_table;
    self->dd = dd;
    self->constants = new_assoc();
    self->vars = new_assoc();
    self->evaluations = new_assoc();
    return self;
}

void BddEncCache_destroy(BddEncCache_ptr self) {
    clear_assoc_and_free_entries_arg(self->constants, free_constant, self);
    clear_assoc_and_free_entries_arg(self->vars, free_var, self);
    clear_assoc_and_free_entries_arg(self->evaluations, free_evaluation, self);
    free_assoc(self->constants);
    free_assoc(self->vars);
    free_assoc(self->evaluations);
    MMfree(self);
}

void BddEncCache_new_constant(BddEncCache_ptr self, node_ptr constant, add_ptr leaf) {
    node_ptr cell = find_assoc(self->constants, constant);
    if (cell != nullptr) {
        setcar(cell, NODE_FROM_INT(NODE_TO_INT(car(cell)) + 1));
        return;
    }
    cell = NodeMgr_new_node(env_value<NodeMgr_ptr>(self, ENV_NODE_MGR), CONS, NODE_FROM_INT(1),
                            (node_ptr)add_dup(leaf));
    insert_assoc(self->constants, constant, cell);
}

void BddEncCache_remove_constant(BddEncCache_ptr self, node_ptr constant) {
    node_ptr cell = find_assoc(self->constants, constant);
    if (cell == nullptr) {
        ErrorMgr_internal_error(env_value<ErrorMgr_ptr>(self, ENV_ERROR_MANAGER),
                                "BddEncCache: trying to remove a constant not encoded\n");
    }
    int count = NODE_TO_INT(car(cell));
    if (count > 1) {
        setcar(cell, NODE_FROM_INT(count - 1));
        return;
    }
    remove_assoc(self->constants, constant);
    free_constant(constant, cell, self);
}

bool BddEncCache_is_constant_encoded(const BddEncCache_ptr self, node_ptr constant) {
    node_ptr cell = find_assoc(self->constants, constant);
    return cell != nullptr && NODE_TO_INT(car(cell)) > 0;
}

add_ptr BddEncCache_lookup_constant(const BddEncCache_ptr self, node_ptr constant) {
    if (!BddEncCache_is_constant_encoded(self, constant)) {
        return nullptr;
    }
    return add_dup((add_ptr)cdr(find_assoc(self->constants, constant)));
}

void BddEncCache_new_boolean_var(BddEncCache_ptr self, node_ptr name, add_ptr add) {
    node_ptr var = node_get_type(name) == NEXT ? car(name) : name;
    if (!SymbTable_is_symbol_var(self->symb_table, var)) {
        ErrorMgr_internal_error(
            env_value<ErrorMgr_ptr>(self, ENV_ERROR_MANAGER),
            "BddEncCache: trying to encode a new var not previously declared\n");
    }
    add_ptr old = (add_ptr)find_assoc(self->vars, name);
    insert_assoc(self->vars, name, (node_ptr)add_dup(add));
    if (old != nullptr) {
        add_free(self->dd, old);
    }
}

void BddEncCache_remove_boolean_var(BddEncCache_ptr self, node_ptr name) {
    add_ptr add = (add_ptr)remove_assoc(self->vars, name);
    if (add != nullptr) {
        add_free(self->dd, add);
    }
}

bool BddEncCache_is_boolean_var_encoded(const BddEncCache_ptr self, node_ptr name) {
    return find_assoc(self->vars, name) != nullptr;
}

add_ptr BddEncCache_lookup_boolean_var(const BddEncCache_ptr self, node_ptr name) {
    auto add = (add_ptr)find_assoc(self->vars, name);
    return add != nullptr ? add_dup(add) : nullptr;
}

void BddEncCache_set_evaluation(BddEncCache_ptr self, node_ptr key, AddArray_ptr value) {
    auto old = (AddArray_ptr)find_assoc(self->evaluations, key);
    if (value == BDD_ENC_EVALUATING_MARK) {
        if (is_array(old)) {
            AddArray_destroy(self->dd, old);
        }
        insert_assoc(self->evaluations, key, (node_ptr)value);
        return;
    }
    if (!opt_enable_sexp2bdd_caching(env_value<OptsHandler_ptr>(self, ENV_OPTS_HANDLER))) {
        // Nothing is stored; a mark left by the evaluation that just ended goes.
        if (old == BDD_ENC_EVALUATING_MARK) {
            remove_assoc(self->evaluations, key);
        }
        if (value != nullptr) {
            AddArray_destroy(self->dd, value);
        }
        return;
    }
    if (is_array(old)) {
        AddArray_destroy(self->dd, old);
    }
    if (logging_above(self, 4)) {
        ++inserted_evaluations;
        Logger_nlog(env_value<Logger_ptr>(self, ENV_LOGGER),
                    env_value<MasterPrinter_ptr>(self, ENV_WFF_PRINTER),
                    "BddEncCache %x: (%u) inserting evaluation of expression: \n--->  '%N'\n",
                    address_of(self), inserted_evaluations, key);
    }
    insert_assoc(self->evaluations, key, (node_ptr)value);
}

AddArray_ptr BddEncCache_get_evaluation(BddEncCache_ptr self, node_ptr key) {
    auto value = (AddArray_ptr)find_assoc(self->evaluations, key);
    return is_array(value) ? AddArray_duplicate(value) : value;
}

bool BddEncCache_is_evaluating(const BddEncCache_ptr self, node_ptr key) {
    return (AddArray_ptr)find_assoc(self->evaluations, key) == BDD_ENC_EVALUATING_MARK;
}

void BddEncCache_remove_evaluation(BddEncCache_ptr self, node_ptr key) {
    remove_evaluation(self, key, logging_above(self, 4));
}

void BddEncCache_clean_evaluation(BddEncCache_ptr self) {
    clear_assoc_and_free_entries_arg(self->evaluations, free_evaluation, self);
}

void BddEncCache_clean_evaluation_about(BddEncCache_ptr self, NodeList_ptr symbols) {
    if (logging_above(self, 3)) {
        log_symbols(self, "BddEncCache %x: removing evaluation of symbols (%d):\n", symbols);
    }
    // No key is about the symbols of an empty list.
    if (!NodeList_is_empty(symbols)) {
        std::vector<node_ptr> taken;
        for (node_ptr key : evaluation_keys(self)) {
            if (key_is_about(self, key, symbols)) {
                taken.push_back(key);
            }
        }
        const bool logging = logging_above(self, 4);
        for (node_ptr key : taken) {
            remove_evaluation(self, key, logging);
        }
    }
    if (logging_above(self, 3)) {
        log_symbols(self, "BddEncCache %x: done removal of evaluation of symbols (%d)\n", symbols);
    }
}
