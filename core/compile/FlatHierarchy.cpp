/*
 * Holds a flattened model as expression nodes and property lists, with a lazily built index from
 * variables to the constraints that mention them. Changing the init, invar or trans member marks
 * the index stale; the next constraint lookup rebuilds it by splitting these members into
 * conjuncts and filing each under the variables it depends on. Assignments share the index cells,
 * but are inserted by callers and survive a rebuild. Managers for options, logging and errors are
 * found through the symbol table's environment. The ordering function reads the association table
 * as it stands, while the checks work on the members themselves.
 */
#include "core/compile/FlatHierarchy.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_coi.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <unordered_set>
#include <utility>
#include <vector>

// Ownership is split: the hierarchy owns the variable set, the three tables and the CONS cells of
// var_expr_associations, while expression and list nodes belong to the node manager and may be
// shared with copies of the hierarchy.
typedef struct FlatHierarchy_TAG {
    SymbTable_ptr symb_table;
    // True while the constraint halves of var_expr_associations and the content of
    // constants_associations match init, invar and trans. It says nothing about assignments.
    bool index_valid;
    NodeMgr_ptr nodes;
    node_ptr init;
    node_ptr invar;
    node_ptr trans;
    node_ptr input;
    node_ptr assign;
    node_ptr justice;
    node_ptr compassion;
    node_ptr spec;
    node_ptr ltlspec;
    node_ptr invarspec;
    node_ptr pslspec;
    node_ptr compute;
    node_ptr preds;
    node_ptr mirrors;
    node_ptr property_patterns;
    Set_t vars;
    hash_ptr var_expr_associations;  // key -> CONS(assignment, constraints), cells owned
    hash_ptr constants_associations; // TRANS, INIT or INVAR -> conjunction
    hash_ptr property_names;         // name -> 1
} FlatHierarchy;

namespace {

BrannocEnv_ptr environment(const FlatHierarchy_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self->symb_table));
}

ExprMgr_ptr expr_manager(const FlatHierarchy_ptr self) {
    return (ExprMgr_ptr)BrannocEnv_get_value(environment(self), ENV_EXPR_MANAGER);
}

OptsHandler_ptr options(const FlatHierarchy_ptr self) {
    return (OptsHandler_ptr)BrannocEnv_get_value(environment(self), ENV_OPTS_HANDLER);
}

Logger_ptr logger(const FlatHierarchy_ptr self) {
    return (Logger_ptr)BrannocEnv_get_value(environment(self), ENV_LOGGER);
}

MasterPrinter_ptr wff_printer(const FlatHierarchy_ptr self) {
    return (MasterPrinter_ptr)BrannocEnv_get_value(environment(self), ENV_WFF_PRINTER);
}

ErrorMgr_ptr error_manager(const FlatHierarchy_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(environment(self), ENV_ERROR_MANAGER);
}

// A member changed by a setter or an adder keeps the index valid only when it stays the same node.
void replace_member(FlatHierarchy_ptr self, node_ptr* member, node_ptr value) {
    // The comparison has to come before the assignment. A stale index stays stale even if the
    // value is unchanged, and adding a conjunct that leaves the same node costs no rebuild.
    self->index_valid = self->index_valid && value == *member;
    *member = value;
}

node_ptr cell_of(FlatHierarchy_ptr self, node_ptr key) {
    node_ptr cell = find_assoc(self->var_expr_associations, key);
    if (cell == nullptr) {
        // A fresh node, not one from NodeMgr_find_node: cells are changed in place with setcar and
        // setcdr and freed one by one, which must not touch a node shared with an expression.
        cell = NodeMgr_new_node(self->nodes, CONS, nullptr, nullptr);
        insert_assoc(self->var_expr_associations, key, cell);
    }
    return cell;
}

// Called by the constraint lookups. The functions that fill the index must not call it:
// index_valid turns true at the end of the calculation, so a call from within would start it again
// without end.
void ensure_index(FlatHierarchy_ptr self) {
    if (self->index_valid) {
        return;
    }
    if (opt_verbose_level_gt(options(self), 1)) {
        Logger_log(logger(self), "Triggering postponed calculation of vars constrains\n");
    }
    FlatHierarchy_calculate_vars_constrains(self);
}

enum StVisitResult free_cell(void* key, void* value, void* arg) {
    (void)key;
    NodeMgr_free_node((NodeMgr_ptr)arg, (node_ptr)value);
    return ST_CONTINUE;
}

// The copy gets a cell of its own, while the two expressions inside are shared. A later setcar or
// setcdr on the cell of one hierarchy thus leaves the other's untouched.
enum StVisitResult copy_cell(void* key, void* value, void* arg) {
    auto copy = (FlatHierarchy_ptr)arg;
    auto cell = (node_ptr)value;
    insert_assoc(copy->var_expr_associations, (node_ptr)key,
                 NodeMgr_new_node(copy->nodes, CONS, car(cell), cdr(cell)));
    return ST_CONTINUE;
}

enum StVisitResult clear_constraints(void* key, void* value, void* arg) {
    (void)key;
    (void)arg;
    // The assignment in car stays, and so does the cell itself; its key has null constraints until
    // some are added again.
    setcdr((node_ptr)value, nullptr);
    return ST_CONTINUE;
}

const char* kind_name(int kind) {
    switch (kind) {
    case INIT:
        return "INIT";
    case INVAR:
        return "INVAR";
    default:
        return "TRANS";
    }
}

// One conjunct of INIT, INVAR or TRANS: indexed under each variable it depends on (init(v), v or
// next(v)), or kept as a constant constraint when it depends on none.
void index_conjunct(FlatHierarchy_ptr self, node_ptr conjunct, int kind) {
    // The global line number is moved to the conjunct's own line while it is handled, so that
    // messages can point there, and is put back at the end.
    int saved_line = EntryPoints_get_yylineno();
    EntryPoints_set_yylineno(node_get_lineno(conjunct));
    Set_t deps = Formula_GetDependencies(self->symb_table, conjunct, nullptr);
    if (Set_IsEmpty(deps)) {
        bool verbose = opt_verbose_level_gt(options(self), 1);
        bool is_true = ExprMgr_is_true(expr_manager(self), conjunct);
        if (verbose) {
            Logger_log(logger(self), "Constant expression found in a %s statement in",
                       kind_name(kind));
            ErrorMgr_start_parsing_err(error_manager(self));
            Logger_nlog(logger(self), wff_printer(self), " The expression is \"%N\"", conjunct);
            Logger_log(logger(self), is_true ? " (Skipped)\n" : "\n");
        }
        // A true constant adds nothing and is dropped. Another one, such as false, has to be kept
        // apart, since no variable key would lead to it and the contradiction would be lost.
        if (!is_true) {
            FlatHierarchy_add_constant_constrains(self, conjunct, kind);
        }
    }
    // The whole conjunct is filed under each variable. A TRANS conjunct that depends on x and y is
    // reached from next(x) and next(y); in INIT it would go under init(x) and init(y), and in
    // INVAR under x and y themselves.
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        node_ptr var = Set_GetMember(deps, it);
        node_ptr key = var;
        if (kind == INIT) {
            key = NodeMgr_find_node(self->nodes, SMALLINIT, var, nullptr);
        } else if (kind == TRANS) {
            key = NodeMgr_find_node(self->nodes, NEXT, var, nullptr);
        }
        FlatHierarchy_add_constrains(self, key, conjunct);
    }
    Set_ReleaseSet(deps);
    EntryPoints_set_yylineno(saved_line);
}

// Goes down through the AND nodes, so that a variable is linked to the conjuncts that mention it
// and not to the whole member: AND(AND(a, b), c) is indexed as a, b and c. A null member adds
// nothing.
void index_member(FlatHierarchy_ptr self, node_ptr member, int kind) {
    if (member == nullptr) {
        return;
    }
    if (node_get_type(member) == AND) {
        index_member(self, car(member), kind);
        index_member(self, cdr(member), kind);
        return;
    }
    index_conjunct(self, member, kind);
}

} // namespace

// Creation and destruction.

FlatHierarchy_ptr FlatHierarchy_create(SymbTable_ptr symb_table) {
    // The memory is not assumed to be cleared: every field gets a value below, and a new field
    // needs one too. The index starts out stale, so the first constraint lookup computes it.
    auto self = (FlatHierarchy_ptr)MMalloc(sizeof(FlatHierarchy));
    self->symb_table = symb_table;
    self->index_valid = false;
    self->nodes = (NodeMgr_ptr)BrannocEnv_get_value(
        EnvObject_get_environment(ENV_OBJECT(symb_table)), ENV_NODE_MGR);
    self->init = nullptr;
    self->invar = nullptr;
    self->trans = nullptr;
    self->input = nullptr;
    self->assign = nullptr;
    self->justice = nullptr;
    self->compassion = nullptr;
    self->spec = nullptr;
    self->ltlspec = nullptr;
    self->invarspec = nullptr;
    self->pslspec = nullptr;
    self->compute = nullptr;
    self->preds = nullptr;
    self->mirrors = nullptr;
    self->property_patterns = nullptr;
    self->vars = Set_MakeEmpty();
    self->var_expr_associations = new_assoc();
    self->constants_associations = new_assoc();
    self->property_names = new_assoc();
    return self;
}

// The setters just record the members; dependencies are computed when a constraint lookup first
// asks for them. The variable set stays empty and is left to the caller to fill.
FlatHierarchy_ptr FlatHierarchy_create_from_members(SymbTable_ptr symb_table, node_ptr init,
                                                    node_ptr invar, node_ptr trans, node_ptr input,
                                                    node_ptr justice, node_ptr compassion) {
    FlatHierarchy_ptr self = FlatHierarchy_create(symb_table);
    FlatHierarchy_set_init(self, init);
    FlatHierarchy_set_invar(self, invar);
    FlatHierarchy_set_trans(self, trans);
    FlatHierarchy_set_input(self, input);
    FlatHierarchy_set_justice(self, justice);
    FlatHierarchy_set_compassion(self, compassion);
    return self;
}

void FlatHierarchy_destroy(FlatHierarchy_ptr self) {
    // A hierarchy made later at the same address must not be taken for this one.
    Compile_coi_forget_hierarchy(environment(self), self);
    Set_ReleaseSet(self->vars);
    // The cells go before their table, since the walk needs it. The assignment and constraint
    // nodes they point to are left to the node manager.
    assoc_foreach(self->var_expr_associations, free_cell, self->nodes);
    free_assoc(self->var_expr_associations);
    free_assoc(self->constants_associations);
    free_assoc(self->property_names);
    MMfree(self);
}

// Sets, tables and index cells are duplicated, so setters, adders and index changes on one
// hierarchy do not reach the other. The expression and list nodes are shared, so a change made
// inside such a node shows in both. Copying index_valid along with the tables spares a rebuild.
FlatHierarchy_ptr FlatHierarchy_copy(const FlatHierarchy_ptr self) {
    FlatHierarchy_ptr copy = FlatHierarchy_create(self->symb_table);
    copy->index_valid = self->index_valid;
    copy->init = self->init;
    copy->invar = self->invar;
    copy->trans = self->trans;
    copy->input = self->input;
    copy->assign = self->assign;
    copy->justice = self->justice;
    copy->compassion = self->compassion;
    copy->spec = self->spec;
    copy->ltlspec = self->ltlspec;
    copy->invarspec = self->invarspec;
    copy->pslspec = self->pslspec;
    copy->compute = self->compute;
    copy->preds = self->preds;
    copy->mirrors = self->mirrors;
    copy->property_patterns = self->property_patterns;
    // FlatHierarchy_create has already made an empty set, which is released before its
    // replacement; the same goes for the two tables below.
    Set_ReleaseSet(copy->vars);
    copy->vars = Set_Copy(self->vars);
    assoc_foreach(self->var_expr_associations, copy_cell, copy);
    free_assoc(copy->constants_associations);
    copy->constants_associations = copy_assoc(self->constants_associations);
    free_assoc(copy->property_names);
    copy->property_names = copy_assoc(self->property_names);
    return copy;
}

// Constraints are conjoined, property lists appended, variables and names united, and index
// entries carried over key by key. Reading the constraints of other may first compute its index,
// so other can change in that respect.
void FlatHierarchy_mergeinto(FlatHierarchy_ptr self, const FlatHierarchy_ptr other) {
    ExprMgr_ptr exprs = expr_manager(self);
    // Written directly and not through replace_member, so index_valid keeps its value. If the
    // index of self was valid, the constraints of other are added to it below; if it was stale, it
    // is recomputed from the merged members at the next lookup.
    self->init = ExprMgr_and_nil(exprs, self->init, other->init);
    self->invar = ExprMgr_and_nil(exprs, self->invar, other->invar);
    self->trans = ExprMgr_and_nil(exprs, self->trans, other->trans);
    self->input = ExprMgr_and_nil(exprs, self->input, other->input);

    // Assignments, by process name: the pairs of self take the other's assignments of the same
    // process; processes only in other come first, in the order other lists them.
    std::vector<std::pair<node_ptr, node_ptr>> incoming;
    for (node_ptr list = other->assign; list != nullptr; list = cdr(list)) {
        node_ptr pair = car(list);
        node_ptr expr = cdr(pair);
        // Empty and true assignments add nothing. Skipping them also leaves null free to mark an
        // entry as used up further down.
        if (expr == nullptr || ExprMgr_is_true(exprs, expr)) {
            continue;
        }
        bool merged = false;
        for (auto& known : incoming) {
            if (known.first == car(pair)) {
                known.second = ExprMgr_and_nil(exprs, known.second, expr);
                merged = true;
            }
        }
        if (!merged) {
            incoming.push_back({car(pair), expr});
        }
    }
    // Say self holds (p, a) and other lists (q, b), (p, c), (q, d). By now incoming is (q, b and
    // d), (p, c). This loop turns the pair of p into (p, a and c) and clears its entry; the last
    // loop puts (q, b and d) at the head of the list.
    for (node_ptr list = self->assign; list != nullptr; list = cdr(list)) {
        node_ptr pair = car(list);
        for (auto& known : incoming) {
            if (known.first == car(pair) && known.second != nullptr) {
                setcdr(pair, ExprMgr_and_nil(exprs, cdr(pair), known.second));
                // Null marks the entry as taken, so it is neither joined to a second pair of the
                // same name nor added as a new process.
                known.second = nullptr;
            }
        }
    }
    for (const auto& known : incoming) {
        if (known.second != nullptr) {
            self->assign = NodeMgr_cons(
                self->nodes, NodeMgr_cons(self->nodes, known.first, known.second), self->assign);
        }
    }

    for (int kind : {INIT, INVAR, TRANS}) {
        FlatHierarchy_add_constant_constrains(
            self, FlatHierarchy_lookup_constant_constrains(other, kind), kind);
    }

    self->justice = append_ns(self->nodes, self->justice, other->justice);
    self->compassion = append_ns(self->nodes, self->compassion, other->compassion);
    self->spec = append_ns(self->nodes, self->spec, other->spec);
    self->ltlspec = append_ns(self->nodes, self->ltlspec, other->ltlspec);
    self->invarspec = append_ns(self->nodes, self->invarspec, other->invarspec);
    self->pslspec = append_ns(self->nodes, self->pslspec, other->pslspec);
    self->compute = append_ns(self->nodes, self->compute, other->compute);
    self->preds = append_ns(self->nodes, self->preds, other->preds);
    self->mirrors = append_ns(self->nodes, self->mirrors, other->mirrors);
    self->property_patterns =
        append_ns(self->nodes, self->property_patterns, other->property_patterns);

    self->vars = Set_Union(self->vars, other->vars);

    for (Set_Iterator_t it = Set_GetFirstIter(other->vars); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr var = Set_GetMember(other->vars, it);
        // An entry can sit under the variable, its init form or its next form, so the three keys
        // are tried in turn. The walk covers the variables in other's set.
        node_ptr keys[] = {var, NodeMgr_find_node(self->nodes, SMALLINIT, var, nullptr),
                           NodeMgr_find_node(self->nodes, NEXT, var, nullptr)};
        for (node_ptr key : keys) {
            node_ptr assignment = FlatHierarchy_lookup_assign(other, key);
            if (assignment != nullptr) {
                // An assignment from other takes the place of one that self already has for the
                // key, whereas constraints are conjoined.
                FlatHierarchy_insert_assign(self, key, assignment);
            }
            node_ptr constraints = FlatHierarchy_lookup_constrains(other, key);
            if (constraints != nullptr) {
                FlatHierarchy_add_constrains(self, key, constraints);
            }
        }
    }

    // Copied first: adding to self while walking other would change nothing here, but keeps the
    // two tables apart.
    node_ptr names = assoc_get_keys(other->property_names, self->nodes, false);
    for (node_ptr list = names; list != nullptr; list = cdr(list)) {
        FlatHierarchy_add_property_name(self, car(list));
    }
    free_list(self->nodes, names);
}

// Accessors.

BrannocEnv_ptr FlatHierarchy_get_environment(const FlatHierarchy_ptr self) {
    return environment(self);
}

SymbTable_ptr FlatHierarchy_get_symb_table(const FlatHierarchy_ptr self) {
    return self->symb_table;
}

void FlatHierarchy_set_symb_table(const FlatHierarchy_ptr self, SymbTable_ptr symb_table) {
    self->symb_table = symb_table;
}

node_ptr FlatHierarchy_get_init(const FlatHierarchy_ptr self) {
    return self->init;
}

void FlatHierarchy_set_init(FlatHierarchy_ptr self, node_ptr expr) {
    replace_member(self, &self->init, expr);
}

// The new conjunct is not added to the index by itself: a changed node makes the index stale, and
// the next lookup recomputes all of it. A series of adds without lookups in between therefore
// costs one rebuild. The adders for invar and trans work alike.
void FlatHierarchy_add_init(FlatHierarchy_ptr self, node_ptr expr) {
    replace_member(self, &self->init, ExprMgr_and_nil(expr_manager(self), self->init, expr));
}

node_ptr FlatHierarchy_get_invar(const FlatHierarchy_ptr self) {
    return self->invar;
}

void FlatHierarchy_set_invar(FlatHierarchy_ptr self, node_ptr expr) {
    replace_member(self, &self->invar, expr);
}

void FlatHierarchy_add_invar(FlatHierarchy_ptr self, node_ptr expr) {
    replace_member(self, &self->invar, ExprMgr_and_nil(expr_manager(self), self->invar, expr));
}

node_ptr FlatHierarchy_get_trans(const FlatHierarchy_ptr self) {
    return self->trans;
}

void FlatHierarchy_set_trans(FlatHierarchy_ptr self, node_ptr expr) {
    replace_member(self, &self->trans, expr);
}

void FlatHierarchy_add_trans(FlatHierarchy_ptr self, node_ptr expr) {
    replace_member(self, &self->trans, ExprMgr_and_nil(expr_manager(self), self->trans, expr));
}

// The setters generated here leave index_valid alone, as the index is computed from init, invar
// and trans and from no other member. A member that comes to feed the index has to go through
// replace_member instead.
#define FLAT_HIERARCHY_MEMBER(getter, setter, member)                                              \
    node_ptr getter(const FlatHierarchy_ptr self) {                                                \
        return self->member;                                                                       \
    }                                                                                              \
    void setter(FlatHierarchy_ptr self, node_ptr value) {                                          \
        self->member = value;                                                                      \
    }

FLAT_HIERARCHY_MEMBER(FlatHierarchy_get_input, FlatHierarchy_set_input, input)
FLAT_HIERARCHY_MEMBER(FlatHierarchy_get_assign, FlatHierarchy_set_assign, assign)
FLAT_HIERARCHY_MEMBER(FlatHierarchy_get_justice, FlatHierarchy_set_justice, justice)
FLAT_HIERARCHY_MEMBER(FlatHierarchy_get_compassion, FlatHierarchy_set_compassion, compassion)
FLAT_HIERARCHY_MEMBER(FlatHierarchy_get_spec, FlatHierarchy_set_spec, spec)
FLAT_HIERARCHY_MEMBER(FlatHierarchy_get_ltlspec, FlatHierarchy_set_ltlspec, ltlspec)
FLAT_HIERARCHY_MEMBER(FlatHierarchy_get_invarspec, FlatHierarchy_set_invarspec, invarspec)
FLAT_HIERARCHY_MEMBER(FlatHierarchy_get_pslspec, FlatHierarchy_set_pslspec, pslspec)
FLAT_HIERARCHY_MEMBER(FlatHierarchy_get_compute, FlatHierarchy_set_compute, compute)
FLAT_HIERARCHY_MEMBER(FlatHierarchy_get_preds, FlatHierarchy_set_pred, preds)
FLAT_HIERARCHY_MEMBER(FlatHierarchy_get_mirrors, FlatHierarchy_set_mirror, mirrors)
FLAT_HIERARCHY_MEMBER(FlatHierarchy_get_property_patterns, FlatHierarchy_set_property_patterns,
                      property_patterns)

#undef FLAT_HIERARCHY_MEMBER

void FlatHierarchy_add_pred(FlatHierarchy_ptr self, node_ptr pred) {
    self->preds = NodeMgr_cons(self->nodes, pred, self->preds);
}

void FlatHierarchy_add_mirror(FlatHierarchy_ptr self, node_ptr mirror) {
    self->mirrors = NodeMgr_cons(self->nodes, mirror, self->mirrors);
}

void FlatHierarchy_add_property_pattern(FlatHierarchy_ptr self, node_ptr pattern) {
    self->property_patterns = NodeMgr_cons(self->nodes, pattern, self->property_patterns);
}

Set_t FlatHierarchy_get_vars(const FlatHierarchy_ptr self) {
    // This is the set the hierarchy holds, not a copy: the caller must not release it, and should
    // fetch it again after variables are added or removed.
    return self->vars;
}

void FlatHierarchy_add_var(FlatHierarchy_ptr self, node_ptr name) {
    self->vars = Set_AddMember(self->vars, name);
}

void FlatHierarchy_remove_var(FlatHierarchy_ptr self, node_ptr name) {
    self->vars = Set_RemoveMember(self->vars, name);
}

bool FlatHierarchy_add_property_name(FlatHierarchy_ptr self, node_ptr name) {
    // Names are stored with the value 1 because find_assoc gives null for an absent key; with a
    // null value a known name would look new. A duplicate gives false and leaves the table as it
    // was.
    if (find_assoc(self->property_names, name) != nullptr) {
        return false;
    }
    insert_assoc(self->property_names, name, NODE_FROM_INT(1));
    return true;
}

// Hands out the table without triggering a calculation: a caller that reads the constraint halves
// needs a current index, whereas assignments are there as soon as they are inserted.
hash_ptr FlatHierarchy_get_var_expr_associations(const FlatHierarchy_ptr self) {
    return self->var_expr_associations;
}

// Destroying the hierarchy later frees this table and its cells, so the values have to be CONS
// cells that nothing else owns. The table held before is not released here.
void FlatHierarchy_set_var_expr_associations(FlatHierarchy_ptr self, hash_ptr associations) {
    self->var_expr_associations = associations;
}

void FlatHierarchy_clear_var_expr_associations(FlatHierarchy_ptr self) {
    clear_assoc(self->var_expr_associations);
}

hash_ptr FlatHierarchy_get_constants_associations(const FlatHierarchy_ptr self) {
    return self->constants_associations;
}

void FlatHierarchy_set_constants_associations(FlatHierarchy_ptr self, hash_ptr associations) {
    self->constants_associations = associations;
}

void FlatHierarchy_clear_constants_associations(FlatHierarchy_ptr self) {
    clear_assoc(self->constants_associations);
}

// The index.

node_ptr FlatHierarchy_lookup_assign(FlatHierarchy_ptr self, node_ptr key) {
    // Strips init or next to test the variable itself, so an assignment to a selected bit is
    // reported in each of the three forms. The lookup then uses the full key, since x, init(x) and
    // next(x) have separate entries.
    node_ptr target = key;
    if (target != nullptr &&
        (node_get_type(target) == SMALLINIT || node_get_type(target) == NEXT)) {
        target = car(target);
    }
    if (target != nullptr && node_get_type(target) == BIT_SELECTION) {
        error_bit_selection_assignment_not_supported(environment(self), key);
    }
    // No ensure_index is needed, because assignments are put in by callers and not derived from
    // the members. Null means either no cell or a cell with constraints alone.
    node_ptr cell = find_assoc(self->var_expr_associations, key);
    return cell != nullptr ? car(cell) : nullptr;
}

void FlatHierarchy_insert_assign(FlatHierarchy_ptr self, node_ptr key, node_ptr expr) {
    setcar(cell_of(self, key), expr);
}

// Conjoins without looking for duplicates, so adding the same expression twice gives AND(expr,
// expr). Whatever is added here is wiped by the next calculation; a constraint that must last
// belongs in init, invar or trans.
void FlatHierarchy_add_constrains(FlatHierarchy_ptr self, node_ptr key, node_ptr expr) {
    node_ptr cell = cell_of(self, key);
    node_ptr constraints = cdr(cell);
    setcdr(cell,
           constraints == nullptr ? expr : NodeMgr_find_node(self->nodes, AND, constraints, expr));
}

node_ptr FlatHierarchy_lookup_constrains(FlatHierarchy_ptr self, node_ptr key) {
    ensure_index(self);
    node_ptr cell = find_assoc(self->var_expr_associations, key);
    return cell != nullptr ? cdr(cell) : nullptr;
}

void FlatHierarchy_add_constant_constrains(FlatHierarchy_ptr self, node_ptr expr, int kind) {
    node_ptr key = NODE_FROM_INT(kind);
    void* old = nullptr;
    if (st_lookup(self->constants_associations, key, &old) == 1) {
        insert_assoc(self->constants_associations, key,
                     ExprMgr_and(expr_manager(self), (node_ptr)old, expr));
    } else {
        insert_assoc(self->constants_associations, key, expr);
    }
}

node_ptr FlatHierarchy_lookup_constant_constrains(FlatHierarchy_ptr self, int kind) {
    ensure_index(self);
    return find_assoc(self->constants_associations, NODE_FROM_INT(kind));
}

void FlatHierarchy_calculate_vars_constrains(FlatHierarchy_ptr self) {
    bool verbose = opt_verbose_level_gt(options(self), 1);
    if (verbose) {
        Logger_log(logger(self), "FlatHierarchy: calculating vars constrains...\n");
    }
    // Built anew from the current members: constraints of replaced members must not survive, nor
    // be conjoined twice. Assignments are not computed from the members and stay.
    assoc_foreach(self->var_expr_associations, clear_constraints, nullptr);
    clear_assoc(self->constants_associations);
    // The three kinds end up under different keys, init(v), v and next(v), so the key of an entry
    // tells which member its constraints come from.
    index_member(self, self->init, INIT);
    index_member(self, self->invar, INVAR);
    index_member(self, self->trans, TRANS);
    self->index_valid = true;
    if (verbose) {
        Logger_log(logger(self), "FlatHierarchy: vars constrains calculated\n");
    }
}

// Analyses.

namespace {

// The graph that FlatHierarchy_get_ordered_vars walks. Edges lead from a node to the nodes that
// depend on it; seen gathers the nodes met, as key or as dependency, and provides the starting
// points of the walk.
struct OrderBuilder {
    FlatHierarchy_ptr self;
    hash_ptr dependents; // node -> Set of the nodes that depend on it
    Set_t seen = Set_MakeEmpty();

    void add_dependent(node_ptr on, node_ptr dependent) {
        auto set = (Set_t)find_assoc(dependents, on);
        insert_assoc(dependents, on, (node_ptr)Set_AddMember(set, dependent));
    }
    void meet(node_ptr node) {
        void* ignored = nullptr;
        // A node without dependents so far gets an entry holding null; a set already stored must
        // not be overwritten.
        if (st_lookup(dependents, node, &ignored) == 0) {
            insert_assoc(dependents, node, nullptr);
        }
        seen = Set_AddMember(seen, node);
    }
};

enum StVisitResult collect_entry(void* key_ptr, void* value, void* arg) {
    auto builder = (OrderBuilder*)arg;
    FlatHierarchy_ptr self = builder->self;
    auto key = (node_ptr)key_ptr;
    auto cell = (node_ptr)value;
    BrannocEnv_ptr env = environment(self);
    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
    // The whole cell is normalized and searched, so dependencies of the assignment and of the
    // constraints count together.
    node_ptr normal = MasterNormalizer_normalize_node(normalizer, cell);
    Set_t deps = Formula_GetDependenciesByType(self->symb_table, normal, nullptr, VFT_CNIF, true);
    std::vector<node_ptr> heads;
    // The heads are the nodes this entry speaks for: init(x) counts for x, next(x) for itself, and
    // a plain x for both x and next(x). If the entry of x mentions y, then x and next(x) both
    // become dependents of y.
    if (node_get_type(key) == SMALLINIT) {
        heads.push_back(car(key));
    } else if (node_get_type(key) == NEXT) {
        heads.push_back(key);
    } else {
        heads.push_back(key);
        heads.push_back(NodeMgr_find_node(self->nodes, NEXT, key, nullptr));
    }
    for (node_ptr head : heads) {
        builder->seen = Set_AddMember(builder->seen, head);
    }
    // A plain key and its next form are both excluded when the key depends on itself.
    node_ptr excluded = heads[0];
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        node_ptr dep = Set_GetMember(deps, it);
        builder->meet(dep);
        if (dep != excluded) {
            for (node_ptr head : heads) {
                builder->add_dependent(dep, head);
            }
        }
    }
    Set_ReleaseSet(deps);
    return ST_CONTINUE;
}

enum StVisitResult release_dependents(void* key, void* value, void* arg) {
    (void)key;
    (void)arg;
    Set_ReleaseSet((Set_t)value);
    return ST_CONTINUE;
}

} // namespace

// Cycles apart, a node comes before those that depend on it. Constraints count only if the index
// has been computed before, as no calculation is triggered here. With map_out, the dependents
// table and its sets pass to the caller; without it they are released. The returned list belongs
// to the caller either way.
NodeList_ptr FlatHierarchy_get_ordered_vars(const FlatHierarchy_ptr self, hash_ptr* map_out) {
    OrderBuilder builder{self, new_assoc()};
    assoc_foreach(self->var_expr_associations, collect_entry, &builder);

    NodeList_ptr result = NodeList_create();
    std::unordered_set<node_ptr> visited;
    // Depth first over the dependents; a node goes to the head of the result once all its
    // dependents are placed, so it comes before each of them. A cycle is cut where the walk meets
    // a visited node.
    struct Frame {
        node_ptr node;
        Set_Iterator_t next;
    };
    for (Set_Iterator_t start = Set_GetFirstIter(builder.seen); !Set_IsEndIter(start);
         start = Set_GetNextIter(start)) {
        node_ptr root = Set_GetMember(builder.seen, start);
        if (!visited.insert(root).second) {
            continue;
        }
        // With edges from a to b and from b to c, starting at a stacks a, b and c; c is placed
        // first, then b and a go in front of it, giving a, b, c. Had the walk begun at c, a and b
        // would still land before it. The explicit stack spares the call stack on long chains.
        std::vector<Frame> stack;
        stack.push_back({root, Set_GetFirstIter((Set_t)find_assoc(builder.dependents, root))});
        while (!stack.empty()) {
            Frame& top = stack.back();
            auto deps = (Set_t)find_assoc(builder.dependents, top.node);
            if (Set_IsEndIter(top.next)) {
                NodeList_prepend(result, top.node);
                stack.pop_back();
                continue;
            }
            node_ptr dependent = Set_GetMember(deps, top.next);
            // Advanced before the push below: push_back may move the frames and leave top
            // dangling, so top is not used after it.
            top.next = Set_GetNextIter(top.next);
            // Marked when pushed and not when placed, so a node reached again by another path or
            // through a cycle is not stacked twice.
            if (visited.insert(dependent).second) {
                stack.push_back({dependent, Set_GetFirstIter(
                                                (Set_t)find_assoc(builder.dependents, dependent))});
            }
        }
    }
    Set_ReleaseSet(builder.seen);
    if (map_out != nullptr) {
        *map_out = builder.dependents;
    } else {
        assoc_foreach(builder.dependents, release_dependents, nullptr);
        free_assoc(builder.dependents);
    }
    return result;
}

namespace {

// The dependencies a member of the hierarchy mentions; for the assignment list those of the
// assigned expressions, for property lists those of the formulas.
Set_t member_dependencies(FlatHierarchy_ptr self, node_ptr member, bool is_list_of_pairs) {
    if (!is_list_of_pairs) {
        return Formula_GetDependencies(self->symb_table, member, nullptr);
    }
    Set_t result = Set_MakeEmpty();
    for (node_ptr list = member; list != nullptr; list = cdr(list)) {
        node_ptr element = car(list);
        // An assignment pair is CONS(process, expression) and gives its cdr; a property node of
        // another type gives the formula in its car.
        node_ptr expr =
            element != nullptr && node_get_type(element) == CONS ? cdr(element) : car(element);
        Set_t deps = Formula_GetDependencies(self->symb_table, expr, nullptr);
        result = Set_Union(result, deps);
        Set_ReleaseSet(deps);
    }
    return result;
}

} // namespace

// The variable set has to be filled before this is called, since each member's dependencies must
// be contained in it. The first member that fails is printed with its dependencies and the set,
// and then raised as an internal error.
void FlatHierarchy_self_check(const FlatHierarchy_ptr self) {
    const struct {
        node_ptr member;
        bool is_list_of_pairs;
    } members[] = {{self->init, false},       {self->invar, false}, {self->trans, false},
                   {self->input, false},      {self->assign, true}, {self->justice, false},
                   {self->compassion, false}, {self->spec, true},   {self->ltlspec, true},
                   {self->invarspec, true},   {self->compute, true}};
    for (const auto& entry : members) {
        Set_t deps = member_dependencies(self, entry.member, entry.is_list_of_pairs);
        bool contained = Set_Contains(self->vars, deps);
        if (!contained) {
            BrannocEnv_ptr env = environment(self);
            StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
            FILE* file = StreamMgr_get_error_stream(streams);
            StreamMgr_nprint_error(streams, wff_printer(self), "The dependency set of expr\n%N\n",
                                   entry.member);
            Set_PrintSet(wff_printer(self), file, deps, nullptr, nullptr);
            StreamMgr_print_error(streams,
                                  "\nis not cointained in the set of vars of the flat hierarchy\n");
            Set_PrintSet(wff_printer(self), file, self->vars, nullptr, nullptr);
            StreamMgr_print_error(streams, "\n");
            // Released ahead of the error call, which must not return: the release after this
            // block would otherwise act on the same set again.
            Set_ReleaseSet(deps);
            ErrorMgr_internal_error(error_manager(self), "FlatHierachy failed self-check.");
        }
        Set_ReleaseSet(deps);
    }
}

// Symbol layers are checked first, and the constraints only if the layers passed. The first bad
// layer ends the loop, and a failure in either part leads to the same error at the end.
void FlatHierarchy_type_check(const FlatHierarchy_ptr self) {
    TypeChecker_ptr checker = SymbTable_get_type_checker(self->symb_table);
    NodeList_ptr layers = SymbTable_get_layers(self->symb_table);
    bool well_typed = true;
    for (ListIter_ptr it = NodeList_get_first_iter(layers); well_typed && !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        well_typed =
            TypeChecker_check_layer(checker, (SymbLayer_ptr)NodeList_get_elem_at(layers, it));
    }
    if (well_typed) {
        node_ptr assignments = nullptr;
        for (node_ptr list = self->assign; list != nullptr; list = cdr(list)) {
            // The process names are dropped, as the checker gets just the expressions. Adding at
            // the head turns the order round, hence the reversal after the loop.
            assignments = NodeMgr_cons(self->nodes, cdr(car(list)), assignments);
        }
        assignments = reverse(assignments);
        // The checker reads each argument as a list: a member that is a single constraint (not a
        // conjunction) goes in a list of its own, or its operands would be taken for constraints.
        node_ptr init = NodeMgr_cons(self->nodes, self->init, nullptr);
        node_ptr trans = NodeMgr_cons(self->nodes, self->trans, nullptr);
        node_ptr invar = NodeMgr_cons(self->nodes, self->invar, nullptr);
        well_typed = TypeChecker_check_constrains(checker, init, trans, invar, assignments,
                                                  self->justice, self->compassion);
        // These lists were built for this call, so their cells are freed while the expressions in
        // them stay with the hierarchy. The justice and compassion members were passed directly
        // and must not be freed.
        free_list(self->nodes, init);
        free_list(self->nodes, trans);
        free_list(self->nodes, invar);
        free_list(self->nodes, assignments);
    }
    if (!well_typed) {
        ErrorMgr_error_type_system_violation(error_manager(self));
    }
}
