/*
 * Answers which symbols a formula depends on, and keeps the memo that the walkers share. The
 * public calls end in FormulaDependency_get_dependencies_by_type, which takes the memo from the
 * symbol table and starts formula_dependency_dispatch at time -2. Dispatch finds the walker for
 * the node, and that walker comes back here for operands it does not handle, for memo lookups and
 * stores, and for the markers of DEFINEs under evaluation. The Formula_ and Formulae_ functions
 * look the service up in the symbol table's environment, where it must be registered under
 * ENV_DEPENDENCY.
 */
#include "core/compile/dependency/FormulaDependency.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/dependency/DependencyBase_private.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node.h"
#include "core/utils/entry_points.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object_private.h"
#include "core/utils/parser_line.h"
#include "core/utils/tuple.h"
#include "quarl/mm.h"

#include <cstdio>
#include <initializer_list>

typedef struct FormulaDependency_TAG {
    MasterNodeWalker __parent__;
} FormulaDependency;

namespace {

const char* const MEMO_KEY = "fdh";

// Memo values that are not sets: an empty result, and a DEFINE under evaluation.
node_rec no_dependencies_record;
node_rec in_progress_record;
// Both markers are told apart by address; their contents are not read. The empty result needs a
// non-null value of its own because the lookup takes null to mean that the key is absent.
node_ptr const NO_DEPENDENCIES = &no_dependencies_record;
node_ptr const IN_PROGRESS = &in_progress_record;

// The numbers are packed as node pointers to fit the tuple. Two requests share a result only if
// all five parts agree, so x under VFT_CURRENT and x under VFT_INPUT are separate entries.
void make_key(Tuple5* key, node_ptr expr, node_ptr context, int filter, bool preserve_time,
              int time) {
    Tuple5_init(key, expr, context, NODE_FROM_INT(filter), NODE_FROM_INT(preserve_time ? 1 : 0),
                NODE_FROM_INT(time));
}

// Adds a stored copy of a key known to be absent, with its value.
void add_new(hash_ptr memo, const Tuple5* key, node_ptr value) {
    // The key passed in lives on a caller's stack, so the hash gets a heap copy, which it holds
    // until free_memo_entry or formula_dependency_forget destroys it.
    Tuple5_ptr stored = Tuple5_create(key->first, key->second, key->third, key->forth, key->fifth);
    Tuple5_freeze(stored);
    // st_add_direct does not look for an existing key, so the caller must have searched first;
    // otherwise the key would be in the hash twice.
    if (st_add_direct(memo, stored, value) == ST_NO_MEMORY) {
        Tuple5_destroy(stored);
        std::fprintf(stderr, "formula dependency memo: Out of Memory\n");
        error_unreachable_code();
    }
}

// Puts the value under the key, making a stored copy of the key when it is new.
void put(hash_ptr memo, Tuple5* key, node_ptr value) {
    void** slot = nullptr;
    // An old value is overwritten without being released, so it must not be a set. Request::define
    // keeps to this by marking only after a lookup found nothing.
    if (st_find(memo, key, &slot) == 1) {
        *slot = value;
        return;
    }
    add_new(memo, key, value);
}

enum StVisitResult free_memo_entry(void* key, void* value, void* arg) {
    (void)arg;
    Tuple5_destroy((Tuple5_ptr)key);
    // The two markers are static records, not sets, and must not be released.
    if (value != NO_DEPENDENCIES && value != IN_PROGRESS) {
        Set_ReleaseSet((Set_t)value);
    }
    return ST_DELETE;
}

void formula_dependency_finalize(Object_ptr object, void* arg) {
    (void)arg;
    master_node_walker_deinit(MASTER_NODE_WALKER(object));
    MMfree(object);
}

FormulaDependency_ptr service(SymbTable_ptr symb_table) {
    return (FormulaDependency_ptr)BrannocEnv_get_value(
        EnvObject_get_environment(ENV_OBJECT(symb_table)), ENV_DEPENDENCY);
}

} // namespace

// The memo.

hash_ptr formula_dependency_memo(SymbTable_ptr symb_table) {
    // Comparing and hashing by the tuple's contents lets a key built on the stack find the stored
    // heap copy.
    return SymbTable_get_handled_hash_ptr(symb_table, MEMO_KEY, Tuple5_compare, Tuple5_hash,
                                          free_memo_entry, nullptr,
                                          SymbTable_clear_handled_remove_action_hash, nullptr);
}

Set_t formula_dependency_lookup(hash_ptr memo, node_ptr expr, node_ptr context, int filter,
                                bool preserve_time, int time, bool* found) {
    Tuple5 key;
    make_key(&key, expr, context, filter, preserve_time, time);
    node_ptr value = find_assoc(memo, (node_ptr)&key);
    *found = value != nullptr && value != IN_PROGRESS;
    // A marker and a missing key both give the empty set with found false; NO_DEPENDENCIES gives
    // it with found true, so callers must test found and not the set.
    if (value == nullptr || value == IN_PROGRESS || value == NO_DEPENDENCIES) {
        return Set_MakeEmpty();
    }
    return Set_Copy((Set_t)value);
}

// The result itself is frozen and shared with the memo: the caller's unions then share it too
// instead of copying it, as long as they add nothing to it.
void formula_dependency_store(hash_ptr memo, node_ptr expr, node_ptr context, int filter,
                              bool preserve_time, int time, Set_t result) {
    Tuple5 key;
    make_key(&key, expr, context, filter, preserve_time, time);
    void** slot = nullptr;
    bool present = st_find(memo, &key, &slot) == 1;
    // A finished entry stays. This happens when the expression is already a DEFINE's resolved name
    // with a null context: define stores the result under that key, and the dispatch step around
    // it then stores the same key again.
    if (present && *slot != nullptr && *slot != IN_PROGRESS) {
        return;
    }
    node_ptr value = NO_DEPENDENCIES;
    if (!Set_IsEmpty(result)) {
        value = (node_ptr)Set_Copy(Set_Freeze(result));
    }
    // Here the slot holds the in-progress marker or null, so nothing needs releasing before it is
    // replaced.
    if (present) {
        *slot = value;
        return;
    }
    add_new(memo, &key, value);
}

bool formula_dependency_is_in_progress(hash_ptr memo, node_ptr name, int filter, bool preserve_time,
                                       int time) {
    Tuple5 key;
    // The null context matches the key under which define stores its result, so marker and result
    // share one entry.
    make_key(&key, name, nullptr, filter, preserve_time, time);
    return find_assoc(memo, (node_ptr)&key) == IN_PROGRESS;
}

void formula_dependency_mark_in_progress(hash_ptr memo, node_ptr name, int filter,
                                         bool preserve_time, int time) {
    Tuple5 key;
    make_key(&key, name, nullptr, filter, preserve_time, time);
    put(memo, &key, IN_PROGRESS);
}

void formula_dependency_forget(hash_ptr memo, node_ptr name, int filter, bool preserve_time,
                               int time) {
    Tuple5 key;
    make_key(&key, name, nullptr, filter, preserve_time, time);
    // A finished result must survive, so nothing but the marker is removed.
    if (find_assoc(memo, (node_ptr)&key) != IN_PROGRESS) {
        return;
    }
    void* stored = &key;
    void* value = nullptr;
    // st_delete writes the stored key's address back into stored, so the heap tuple is destroyed
    // and not the stack key. The value is the marker and needs no release.
    if (st_delete(memo, &stored, &value) == 1) {
        Tuple5_destroy((Tuple5_ptr)stored);
    }
}

Set_t formula_dependency_dispatch(FormulaDependency_ptr self, SymbTable_ptr symb_table,
                                  node_ptr expr, node_ptr context, int filter, bool preserve_time,
                                  int time, hash_ptr memo) {
    NodeWalker_ptr walker = master_node_walker_find_handler(MASTER_NODE_WALKER(self), expr);
    // Without a handler the result is the empty set, and no memo entry is made.
    if (walker == nullptr) {
        return Set_MakeEmpty();
    }
    bool found = false;
    Set_t known =
        formula_dependency_lookup(memo, expr, context, filter, preserve_time, time, &found);
    if (found) {
        return known;
    }
    // The cast is unchecked, so each walker registered with this master must be a DependencyBase.
    Set_t result = DependencyBase_get_dependencies(DEPENDENCY_BASE(walker), symb_table, expr,
                                                   context, filter, preserve_time, time, memo);
    formula_dependency_store(memo, expr, context, filter, preserve_time, time, result);
    return result;
}

// The service.

FormulaDependency_ptr FormulaDependency_create(BrannocEnv_ptr env) {
    auto self = (FormulaDependency_ptr)MMalloc(sizeof(FormulaDependency));
    master_node_walker_init(MASTER_NODE_WALKER(self), env);
    OBJECT(self)->finalize = formula_dependency_finalize;
    return self;
}

void FormulaDependency_destroy(FormulaDependency_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

Set_t FormulaDependency_get_dependencies_by_type(FormulaDependency_ptr self,
                                                 SymbTable_ptr symb_table, node_ptr formula,
                                                 node_ptr context, int filter, bool preserve_time) {
    // Tested first because the next step reads the line number from the formula.
    if (formula == nullptr) {
        return Set_MakeEmpty();
    }
    ParserLineScope line(node_get_lineno(formula));
    return formula_dependency_dispatch(self, symb_table, formula, context, filter, preserve_time,
                                       -2, formula_dependency_memo(symb_table));
}

Set_t FormulaDependency_get_dependencies(FormulaDependency_ptr self, SymbTable_ptr symb_table,
                                         node_ptr formula, node_ptr context) {
    return FormulaDependency_get_dependencies_by_type(self, symb_table, formula, context, VFT_CNIF,
                                                      false);
}

Set_t FormulaDependency_formulae_get_dependencies_by_type(FormulaDependency_ptr self,
                                                          SymbTable_ptr symb_table,
                                                          node_ptr formula1, node_ptr formula2,
                                                          node_ptr formula3, int filter,
                                                          bool preserve_time) {
    // The three formulas are read in the null context, and a null formula adds nothing. The return
    // value of Set_Union replaces result, while part still belongs to this loop and must be
    // released.
    Set_t result = Set_MakeEmpty();
    for (node_ptr formula : {formula1, formula2, formula3}) {
        Set_t part = FormulaDependency_get_dependencies_by_type(self, symb_table, formula, nullptr,
                                                                filter, preserve_time);
        result = Set_Union(result, part);
        Set_ReleaseSet(part);
    }
    return result;
}

Set_t FormulaDependency_formulae_get_dependencies(FormulaDependency_ptr self,
                                                  SymbTable_ptr symb_table, node_ptr formula1,
                                                  node_ptr formula2, node_ptr formula3) {
    return FormulaDependency_formulae_get_dependencies_by_type(self, symb_table, formula1, formula2,
                                                               formula3, VFT_CNIF, false);
}

Set_t Formula_GetDependencies(SymbTable_ptr symb_table, node_ptr formula, node_ptr context) {
    return FormulaDependency_get_dependencies_by_type(service(symb_table), symb_table, formula,
                                                      context, VFT_CNIF, false);
}

Set_t Formula_GetDependenciesByType(SymbTable_ptr symb_table, node_ptr formula, node_ptr context,
                                    int filter, bool preserve_time) {
    return FormulaDependency_get_dependencies_by_type(service(symb_table), symb_table, formula,
                                                      context, filter, preserve_time);
}

Set_t Formulae_GetDependencies(SymbTable_ptr symb_table, node_ptr formula1, node_ptr formula2,
                               node_ptr formula3) {
    return FormulaDependency_formulae_get_dependencies(service(symb_table), symb_table, formula1,
                                                       formula2, formula3);
}

Set_t Formulae_GetDependenciesByType(SymbTable_ptr symb_table, node_ptr formula1, node_ptr formula2,
                                     node_ptr formula3, int filter, bool preserve_time) {
    return FormulaDependency_formulae_get_dependencies_by_type(
        service(symb_table), symb_table, formula1, formula2, formula3, filter, preserve_time);
}
