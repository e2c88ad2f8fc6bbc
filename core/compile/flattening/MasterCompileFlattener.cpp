/*
 * Turns expressions into flattened ones by handing each to the registered walker that accepts it,
 * and resolves the names met on the way. Walkers get the definition memo and mode passed in, and
 * can come back here for names and subexpressions. The first request for a DEFINE flattens its
 * body in expanding mode and memoises it in the symbol table's hash; later requests reuse it.
 * Array values are nodes pointing at index vectors that stay allocated until the flattener is
 * finalized.
 */
#include "core/compile/flattening/MasterCompileFlattener.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/flattening/FlattenerBase.h"
#include "core/compile/flattening/MasterCompileFlattener_private.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_walker_private.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

typedef struct MasterCompileFlattener_TAG {
    // The base must stay the first member, because the object is cast between this type and its
    // walker and object bases.
    MasterNodeWalker __parent__;

    NodeList_ptr array_values; // the entry vectors of every ARRAY_VALUE made here
} MasterCompileFlattener;

namespace {

const char* const DEF_HASH_KEY = "compile_flatten_def_hash";

// The memo value of a DEFINE whose body is being flattened: not a node.
node_rec body_in_progress_record;
// Only the address matters. It differs from null, which stands for "not memoised", so one lookup
// tells absent, in progress and finished apart.
node_ptr const BODY_IN_PROGRESS = &body_in_progress_record;

// The vector behind an ARRAY_VALUE node. With first = -2 and count = 4 it covers the indices -2 to
// 1 in slots 0 to 3.
struct ArrayEntries {
    int first;
    int count;
    node_ptr* entries;
};

// The right child of an ARRAY_VALUE is this raw record, not a node, so the cast holds for no other
// node kind and generic code must not walk into it.
ArrayEntries* entries_of(node_ptr value) {
    return (ArrayEntries*)cdr(value);
}

// Runs through Object_destroy. The records go before the list that names them, and the object's
// own memory goes last. ARRAY_VALUE nodes made here must not be read afterwards, since their right
// child then points at freed memory.
void master_compile_flattener_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (MasterCompileFlattener_ptr)object;
    for (ListIter_ptr it = NodeList_get_first_iter(self->array_values); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        auto record = (ArrayEntries*)NodeList_get_elem_at(self->array_values, it);
        MMfree(record->entries);
        MMfree(record);
    }
    NodeList_destroy(self->array_values);
    master_node_walker_deinit(MASTER_NODE_WALKER(self));
    MMfree(self);
}

// While a DEFINE's body is flattened: its memo entry holds the marker and its name sits on the
// error manager's stack of definitions. When an error leaves the walk, the marker goes (so that a
// later request is not taken for a circular one) and the name is popped unless the error report
// has printed the stack already.
class BodyInProgress {
public:
    BodyInProgress(hash_ptr def_hash, ErrorMgr_ptr errors, node_ptr name)
        : def_hash_(def_hash), errors_(errors), name_(name) {
        insert_assoc(def_hash_, name_, BODY_IN_PROGRESS);
        ErrorMgr_io_atom_push(errors_, name_);
    }
    // Called once flattening has succeeded. Nested definitions have popped their own names by
    // then, so the pop takes this one. Storing the body overwrites the marker, and the flag turns
    // the destructor into a no-op.
    void done(node_ptr body) {
        ErrorMgr_io_atom_pop(errors_);
        insert_assoc(def_hash_, name_, body);
        finished_ = true;
    }
    ~BodyInProgress() {
        if (finished_) {
            return;
        }
        // Null counts as absent, so the next request flattens the body afresh. If A uses B and B
        // uses A, the error unwinds B's guard first and then A's, and each clears its own marker.
        if (find_assoc(def_hash_, name_) == BODY_IN_PROGRESS) {
            insert_assoc(def_hash_, name_, nullptr);
        }
        // The stack may already be empty after a report, and comparing the head keeps this guard
        // from popping a name that another one pushed.
        if (!ErrorMgr_io_atom_is_empty(errors_) && ErrorMgr_io_atom_head(errors_) == name_) {
            ErrorMgr_io_atom_pop(errors_);
        }
    }
    BodyInProgress(const BodyInProgress&) = delete;
    BodyInProgress& operator=(const BodyInProgress&) = delete;

private:
    hash_ptr def_hash_;
    ErrorMgr_ptr errors_;
    node_ptr name_;
    bool finished_ = false;
};

} // namespace

MasterCompileFlattener_ptr MasterCompileFlattener_create(BrannocEnv_ptr env) {
    auto self = (MasterCompileFlattener_ptr)MMalloc(sizeof(MasterCompileFlattener));
    master_node_walker_init(MASTER_NODE_WALKER(self), env);
    // Set after the base initialisation, so that destruction goes through the finalizer here,
    // which also frees the entry vectors.
    OBJECT(self)->finalize = master_compile_flattener_finalize;
    self->array_values = NodeList_create();
    return self;
}

void MasterCompileFlattener_destroy(MasterCompileFlattener_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

hash_ptr master_compile_flattener_def_hash(SymbTable_ptr symb_table) {
    return SymbTable_get_handled_hash_ptr(symb_table, DEF_HASH_KEY, nullptr, nullptr, nullptr,
                                          nullptr, SymbTable_clear_handled_remove_action_hash,
                                          nullptr);
}

node_ptr master_compile_flattener_flatten(MasterCompileFlattener_ptr self, SymbTable_ptr symb_table,
                                          hash_ptr def_hash, node_ptr expr, node_ptr context,
                                          MasterCompileFlattener_def_mode mode) {
    // The expression alone selects the walker; context, memo and mode are passed through to it
    // unchanged.
    NodeWalker_ptr walker = master_node_walker_find_handler(MASTER_NODE_WALKER(self), expr);
    if (walker == nullptr) {
        return nullptr;
    }
    return FlattenerBase_flatten(FLATTENER_BASE(walker), symb_table, def_hash, expr, context, mode);
}

node_ptr MasterCompileFlattener_flatten(MasterCompileFlattener_ptr self, SymbTable_ptr symb_table,
                                        node_ptr expr, node_ptr context) {
    return master_compile_flattener_flatten(self, symb_table,
                                            master_compile_flattener_def_hash(symb_table), expr,
                                            context, Flattener_Get_Def_Mode);
}

node_ptr MasterCompileFlattener_flatten_expand_define(MasterCompileFlattener_ptr self,
                                                      SymbTable_ptr symb_table, node_ptr expr,
                                                      node_ptr context) {
    return master_compile_flattener_flatten(self, symb_table,
                                            master_compile_flattener_def_hash(symb_table), expr,
                                            context, Flattener_Expand_Def_Mode);
}

node_ptr master_compile_flattener_get_definition(MasterCompileFlattener_ptr self,
                                                 SymbTable_ptr symb_table, hash_ptr def_hash,
                                                 node_ptr name,
                                                 MasterCompileFlattener_def_mode mode) {
    if (SymbTable_is_symbol_var(symb_table, name) ||
        SymbTable_is_symbol_constant(symb_table, name)) {
        return name;
    }
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    if (SymbTable_is_symbol_define(symb_table, name)) {
        node_ptr body = find_assoc(def_hash, name);
        // Meeting the marker means the walk has come back to a DEFINE it is still inside. The
        // report must not return here, because the marker would otherwise be handed out as a node.
        if (body == BODY_IN_PROGRESS) {
            ErrorMgr_error_circular(errors, name);
        }
        if (body == nullptr) {
            BodyInProgress in_progress(def_hash, errors, name);
            // The body is flattened in the DEFINE's own context, not the caller's, and in
            // expanding mode whatever the caller asked for. The memo thus holds a single form that
            // serves both modes.
            body = master_compile_flattener_flatten(
                self, symb_table, def_hash, SymbTable_get_define_body(symb_table, name),
                SymbTable_get_define_context(symb_table, name), Flattener_Expand_Def_Mode);
            in_progress.done(body);
        }
        // In the other mode the body has still been worked out, so circular or undefined names
        // inside it are reported even though just the name is returned.
        return mode == Flattener_Expand_Def_Mode ? body : name;
    }
    // These names stand for themselves in both modes; an array DEFINE is not expanded here.
    if (SymbTable_is_symbol_array_define(symb_table, name) ||
        SymbTable_is_symbol_variable_array(symb_table, name) ||
        SymbTable_is_symbol_function(symb_table, name)) {
        return name;
    }
    ErrorMgr_error_undefined(errors, name);
}

node_ptr MasterCompileFlattener_get_definition(MasterCompileFlattener_ptr self,
                                               SymbTable_ptr symb_table, node_ptr name,
                                               MasterCompileFlattener_def_mode mode) {
    return master_compile_flattener_get_definition(
        self, symb_table, master_compile_flattener_def_hash(symb_table), name, mode);
}

void MasterCompileFlattener_remove_define_info(MasterCompileFlattener_ptr self,
                                               SymbTable_ptr symb_table, node_ptr name) {
    (void)self;
    hash_ptr def_hash = master_compile_flattener_def_hash(symb_table);
    // The test avoids adding an entry for a name that was not memoised. Only this name is
    // forgotten: bodies of other DEFINEs that were memoised with it expanded keep their entries.
    if (find_assoc(def_hash, name) != nullptr) {
        insert_assoc(def_hash, name, nullptr);
    }
}

// Array values.

node_ptr master_compile_flattener_new_array_value(MasterCompileFlattener_ptr self, int first,
                                                  int count) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    auto record = (ArrayEntries*)MMalloc(sizeof(ArrayEntries));
    record->first = first;
    record->count = count;
    // At least one slot is requested, so an empty array still gets a real vector to free.
    record->entries = (node_ptr*)MMalloc(sizeof(node_ptr) * (size_t)(count > 0 ? count : 1));
    for (int i = 0; i < count; ++i) {
        record->entries[i] = nullptr;
    }
    // The list takes node pointers, so the record is cast to fit and cast back in the finalizer.
    // Each record must be added exactly once, or it would leak or be freed twice.
    NodeList_append(self->array_values, (node_ptr)record);
    return NodeMgr_new_node(nodes, ARRAY_VALUE,
                            NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(count), nullptr),
                            (node_ptr)record);
}

node_ptr master_compile_flattener_copy_array_value(MasterCompileFlattener_ptr self,
                                                   node_ptr value) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    // Both nodes point at one record, so an entry set through either shows in the other. The
    // record is not added to the list again, as it already has its one place there.
    return NodeMgr_new_node(nodes, ARRAY_VALUE, car(value), cdr(value));
}

int ArrayValue_get_first(node_ptr value) {
    return entries_of(value)->first;
}

int ArrayValue_get_count(node_ptr value) {
    return entries_of(value)->count;
}

bool ArrayValue_has_index(node_ptr value, long long index) {
    const ArrayEntries* record = entries_of(value);
    // The first test ensures that the offset is not negative. With first = -2 and count = 4, index
    // 1 gives offset 3 and is inside, while index 2 gives 4 and is outside. A count of 0 admits no
    // index.
    return index >= record->first && index - record->first < record->count;
}

node_ptr ArrayValue_get_entry(node_ptr value, long long index) {
    // An index outside the range is treated as a programming error, so callers holding an
    // unchecked index ask ArrayValue_has_index first. The result is null for an entry not set yet.
    if (!ArrayValue_has_index(value, index)) {
        error_unreachable_code();
    }
    ArrayEntries* record = entries_of(value);
    return record->entries[index - record->first];
}

void ArrayValue_set_entry(node_ptr value, long long index, node_ptr entry) {
    if (!ArrayValue_has_index(value, index)) {
        error_unreachable_code();
    }
    ArrayEntries* record = entries_of(value);
    // Replaces whatever the slot held, in the vector shared with copies of the value. With first =
    // -2, index 0 goes to slot 2.
    record->entries[index - record->first] = entry;
}
