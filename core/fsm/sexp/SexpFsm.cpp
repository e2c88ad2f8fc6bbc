/*
 * Gathers the constraints and assignments of each variable into an (init, invar, trans) triple,
 * adds one triple for constraints filed under no variable, and writes the conjunction of
 * everything into the machine's own copy of the hierarchy. Whole-machine getters read that
 * hierarchy; per-variable getters read the triples. Copies form a family: each has its own hash
 * table, but the tables point at the same triples, and a shared counter decides who frees them. A
 * product makes new triples and so takes its machine out of the family.
 */
#include "core/fsm/sexp/SexpFsm_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbCache.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/sexp/SexpInliner.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "core/utils/parser_line.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <vector>

namespace {

NodeMgr_ptr node_manager(const SexpFsm_ptr self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(sexp_fsm_environment(self), ENV_NODE_MGR);
}

ExprMgr_ptr expr_manager(const SexpFsm_ptr self) {
    return (ExprMgr_ptr)BrannocEnv_get_value(sexp_fsm_environment(self), ENV_EXPR_MANAGER);
}

// Packs three formulas into two cells, as (init . (invar . trans)). The last cdr is a formula and
// not a null end, so a triple must not be treated as a list.
node_ptr make_triple(NodeMgr_ptr nodes, node_ptr init, node_ptr invar, node_ptr trans) {
    return NodeMgr_cons(nodes, init, NodeMgr_cons(nodes, invar, trans));
}

// The inner cell goes first because it is reached through the outer one. The three formulas are
// not freed.
void free_triple(NodeMgr_ptr nodes, node_ptr triple) {
    NodeMgr_free_node(nodes, cdr(triple));
    NodeMgr_free_node(nodes, triple);
}

node_ptr triple_init(node_ptr triple) {
    return car(triple);
}
node_ptr triple_invar(node_ptr triple) {
    return car(cdr(triple));
}
node_ptr triple_trans(node_ptr triple) {
    return cdr(cdr(triple));
}

// Frees the cells of one entry but leaves the entry in place, so the table has to be freed
// separately and not be read in between.
enum StVisitResult free_triple_entry(void* key, void* value, void* nodes) {
    (void)key;
    free_triple((NodeMgr_ptr)nodes, (node_ptr)value);
    return ST_CONTINUE;
}

// Drops every conjunct that was met last in the same kind of constraint: the scratch table
// records, for each expression visited, the kind of its most recent visit.
class ConjunctFilter {
public:
    ConjunctFilter(ExprMgr_ptr exprs) : exprs_(exprs), seen_(new_assoc()) {}
    ~ConjunctFilter() { free_assoc(seen_); }
    ConjunctFilter(const ConjunctFilter&) = delete;
    ConjunctFilter& operator=(const ConjunctFilter&) = delete;

    // Returns the expression with already met conjuncts replaced by true. After simplify(a,
    // INVAR), a call with a & b and INVAR finds a in the table and joins true with b. Under TRANS
    // the same a would be kept, and the table would then hold TRANS for it, so the next INVAR
    // visit would keep it again.
    node_ptr simplify(node_ptr expr, int kind) {
        if (expr == nullptr) {
            return ExprMgr_true(exprs_);
        }
        node_ptr result;
        if (find_assoc(seen_, expr) == NODE_FROM_INT(kind)) {
            result = ExprMgr_true(exprs_);
        } else if (node_get_type(expr) == AND) {
            // The left side is done first, in its own statement, because each visit changes the
            // table. In a & a the first a is kept and the second becomes true, whatever order a
            // compiler picks for call arguments.
            node_ptr left = simplify(car(expr), kind);
            result = ExprMgr_and(exprs_, left, simplify(cdr(expr), kind));
        } else {
            result = expr;
        }
        // An AND node is recorded as well as its conjuncts, so a repeat of the whole conjunction
        // is dropped with one lookup.
        insert_assoc(seen_, expr, NODE_FROM_INT(kind));
        return result;
    }

private:
    ExprMgr_ptr exprs_;
    hash_ptr seen_;
};

// The collected constraints of the key and, when the key is assigned, the equation of the
// assignment, made at the line of the assigned expression.
node_ptr variable_part(SexpFsm_ptr self, node_ptr key, bool shared_equation) {
    ExprMgr_ptr exprs = expr_manager(self);
    node_ptr part = ExprMgr_true(exprs);
    node_ptr constraints = FlatHierarchy_lookup_constrains(self->hierarchy, key);
    if (constraints != nullptr) {
        part = ExprMgr_and(exprs, part, constraints);
    }
    node_ptr assigned = FlatHierarchy_lookup_assign(self->hierarchy, key);
    if (assigned != nullptr) {
        EntryPoints_set_yylineno(node_get_lineno(assigned));
        NodeMgr_ptr nodes = node_manager(self);
        // find_node gives the one shared node for these children, while new_node makes a separate
        // node for each equation. build asks for the shared form only for init keys.
        node_ptr equation = shared_equation ? NodeMgr_find_node(nodes, EQDEF, key, assigned)
                                            : NodeMgr_new_node(nodes, EQDEF, key, assigned);
        part = ExprMgr_and(exprs, part, equation);
    }
    return part;
}

// Facts drawn from INVAR hold in every state and may be used to rewrite TRANS; facts drawn from
// INIT hold only at the start. If INIT says x = 0, putting 0 for x in TRANS would be wrong after
// the first step.
void inline_constraints(SexpFsm_ptr self) {
    SexpInliner_ptr inliner = SexpInliner_create(self->symb_table, 0);
    InlineRes_ptr invar =
        SexpInliner_inline(inliner, FlatHierarchy_get_invar(self->hierarchy), nullptr);
    InlineRes_ptr init =
        SexpInliner_inline(inliner, FlatHierarchy_get_init(self->hierarchy), nullptr);
    // Empties what the inliner has gathered from both formulas, then puts back only what came from
    // INVAR. The results must therefore stay alive until this is done.
    SexpInliner_clear_equivalences(inliner);
    SexpInliner_clear_invariants(inliner);
    SexpInliner_force_equivalences(inliner, InlineRes_get_equivalences(invar));
    SexpInliner_force_invariants(inliner, InlineRes_get_invariants(invar));
    InlineRes_ptr trans =
        SexpInliner_inline(inliner, FlatHierarchy_get_trans(self->hierarchy), nullptr);
    // The hierarchy is updated only after all three formulas have been inlined, and before the
    // results that hold the new formulas are destroyed.
    FlatHierarchy_set_invar(self->hierarchy, InlineRes_get_result(invar));
    FlatHierarchy_set_init(self->hierarchy, InlineRes_get_result(init));
    FlatHierarchy_set_trans(self->hierarchy, InlineRes_get_result(trans));
    InlineRes_destroy(trans);
    InlineRes_destroy(init);
    InlineRes_destroy(invar);
    SexpInliner_destroy(inliner);
}

// Works in a strict order with one filter for everything: variables, constant constraints, the
// hierarchy's own formulas, the final conjunction and then inlining. The filter remembers earlier
// visits, so changing the order changes which part a repeated conjunct ends up in.
void build(SexpFsm_ptr self) {
    ExprMgr_ptr exprs = expr_manager(self);
    NodeMgr_ptr nodes = node_manager(self);
    ConjunctFilter filter(exprs);

    std::vector<node_ptr> vars;
    for (Set_Iterator_t it = Set_GetFirstIter(self->vars_set); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        vars.push_back(Set_GetMember(self->vars_set, it));
    }
    for (node_ptr var : vars) {
        // variable_part may change the global line number, so each variable gets a scope that
        // starts from the current one.
        ParserLineScope line(EntryPoints_get_yylineno());
        // The three parts are looked up under three keys: init(x), x and next(x). With init(x) :=
        // 0 and next(x) := y and nothing else, the triple holds init(x) = 0, true, and next(x) =
        // y.
        node_ptr init_key = NodeMgr_find_node(nodes, SMALLINIT, var, nullptr);
        node_ptr next_key = ExprMgr_next(exprs, var, self->symb_table);
        node_ptr init = filter.simplify(variable_part(self, init_key, true), INIT);
        node_ptr invar = filter.simplify(variable_part(self, var, false), INVAR);
        node_ptr trans = filter.simplify(variable_part(self, next_key, false), TRANS);
        insert_assoc(self->hash_var_fsm, var, make_triple(nodes, init, invar, trans));
    }

    node_ptr const_invar =
        filter.simplify(FlatHierarchy_lookup_constant_constrains(self->hierarchy, INVAR), INVAR);
    node_ptr const_trans =
        filter.simplify(FlatHierarchy_lookup_constant_constrains(self->hierarchy, TRANS), TRANS);
    node_ptr const_init =
        filter.simplify(FlatHierarchy_lookup_constant_constrains(self->hierarchy, INIT), INIT);
    // The cells of this triple belong to one machine alone, even after a copy, unlike the triples
    // in the hash table.
    self->const_var_fsm = make_triple(nodes, const_init, const_invar, const_trans);

    // Conjuncts that the triples already contain become true here and return through the
    // conjunctions below. Were these formulas filtered first, the triples would lose those
    // conjuncts and the per-variable getters would miss them.
    node_ptr init = filter.simplify(FlatHierarchy_get_init(self->hierarchy), INIT);
    node_ptr invar = filter.simplify(FlatHierarchy_get_invar(self->hierarchy), INVAR);
    node_ptr trans = filter.simplify(FlatHierarchy_get_trans(self->hierarchy), TRANS);
    init = ExprMgr_and_nil(exprs, init, const_init);
    invar = ExprMgr_and_nil(exprs, invar, const_invar);
    trans = ExprMgr_and_nil(exprs, trans, const_trans);
    for (node_ptr var : vars) {
        node_ptr triple = find_assoc(self->hash_var_fsm, var);
        init = ExprMgr_and_nil(exprs, init, triple_init(triple));
        invar = ExprMgr_and_nil(exprs, invar, triple_invar(triple));
        trans = ExprMgr_and_nil(exprs, trans, triple_trans(triple));
    }
    FlatHierarchy_set_init(self->hierarchy, init);
    FlatHierarchy_set_invar(self->hierarchy, invar);
    FlatHierarchy_set_trans(self->hierarchy, trans);

    // Comes last because it works on the finished formulas in the hierarchy. The per-variable
    // triples keep their text from before inlining.
    if (self->inlining) {
        inline_constraints(self);
    }
}

// Parts of two machines conjoined; a missing triple contributes nothing.
node_ptr triple_product(ExprMgr_ptr exprs, NodeMgr_ptr nodes, node_ptr a, node_ptr b) {
    if (a != nullptr && b != nullptr) {
        return make_triple(nodes, ExprMgr_and_nil(exprs, triple_init(a), triple_init(b)),
                           ExprMgr_and_nil(exprs, triple_invar(a), triple_invar(b)),
                           ExprMgr_and_nil(exprs, triple_trans(a), triple_trans(b)));
    }
    if (a != nullptr || b != nullptr) {
        node_ptr one = a != nullptr ? a : b;
        // Makes new cells even when there is just one operand, so a product shares no cells with
        // its inputs and either side can be freed alone.
        return make_triple(nodes, triple_init(one), triple_invar(one), triple_trans(one));
    }
    node_ptr yes = ExprMgr_true(exprs);
    return make_triple(nodes, yes, yes, yes);
}

void sexp_fsm_finalize(Object_ptr object, void* arg) {
    (void)arg;
    sexp_fsm_deinit(SEXP_FSM(object));
    MMfree(object);
}

Object_ptr sexp_fsm_copy(const Object_ptr object) {
    auto copy = (SexpFsm_ptr)MMalloc(sizeof(SexpFsm));
    sexp_fsm_copy_aux(SEXP_FSM(object), copy);
    return OBJECT(copy);
}

// Looks at the top node only: a formula that is true in meaning but written otherwise is not
// recognised.
bool is_absent_or_true(node_ptr expr) {
    return expr == nullptr || node_get_type(expr) == TRUE;
}

} // namespace

BrannocEnv_ptr sexp_fsm_environment(const SexpFsm_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self->symb_table));
}

void sexp_fsm_init(SexpFsm_ptr self, const FlatHierarchy_ptr hierarchy, const Set_t vars) {
    object_init(OBJECT(self));
    OBJECT(self)->finalize = sexp_fsm_finalize;
    OBJECT(self)->copy = sexp_fsm_copy;
    // Set before the options are read and build runs, as the environment, and with it each
    // manager, is reached through the symbol table.
    self->symb_table = FlatHierarchy_get_symb_table(hierarchy);
    // A private copy, because build replaces its INIT, INVAR and TRANS.
    self->hierarchy = FlatHierarchy_copy(hierarchy);
    self->vars_set = Set_Copy(vars);
    self->symbols = nullptr;
    self->hash_var_fsm = new_assoc();
    self->const_var_fsm = nullptr;
    // Lives on the heap so that copies can point at the same number. One means that no other
    // machine uses the triples.
    self->family_counter = (int*)MMalloc(sizeof(int));
    *self->family_counter = 1;
    self->inlining = opt_symb_inlining(
        (OptsHandler_ptr)BrannocEnv_get_value(sexp_fsm_environment(self), ENV_OPTS_HANDLER));
    self->is_boolean = false;
    build(self);
}

void sexp_fsm_deinit(SexpFsm_ptr self) {
    NodeMgr_ptr nodes = node_manager(self);
    *self->family_counter -= 1;
    free_triple(nodes, self->const_var_fsm);
    // Only the last member of a family frees the triples. With a machine and one copy the counter
    // is 2: the first destruction takes it to 1 and leaves them, the second takes it to 0 and
    // frees them and the counter.
    if (*self->family_counter == 0) {
        assoc_foreach(self->hash_var_fsm, free_triple_entry, nodes);
        MMfree(self->family_counter);
    }
    self->family_counter = nullptr;
    // Each machine has its own table, so this happens whatever the counter says, but after the
    // loop that needs the entries.
    free_assoc(self->hash_var_fsm);
    FlatHierarchy_destroy(self->hierarchy);
    Set_ReleaseSet(self->vars_set);
    if (self->symbols != nullptr) {
        NodeList_destroy(self->symbols);
    }
    object_deinit(OBJECT(self));
}

void sexp_fsm_copy_aux(const SexpFsm_ptr self, SexpFsm_ptr copy) {
    object_copy_aux(OBJECT(self), OBJECT(copy));
    copy->symb_table = self->symb_table;
    copy->vars_set = Set_Copy(self->vars_set);
    copy->hierarchy = FlatHierarchy_copy(self->hierarchy);
    // Copies the table but not the triples it points at, which is why the family counter goes up
    // at the end.
    copy->hash_var_fsm = copy_assoc(self->hash_var_fsm);
    node_ptr constants = self->const_var_fsm;
    copy->const_var_fsm = make_triple(node_manager(self), triple_init(constants),
                                      triple_invar(constants), triple_trans(constants));
    // The symbol list is not shared; the copy builds its own on first request.
    copy->symbols = nullptr;
    copy->inlining = self->inlining;
    copy->is_boolean = self->is_boolean;
    copy->family_counter = self->family_counter;
    *copy->family_counter += 1;
}

SexpFsm_ptr SexpFsm_create(const FlatHierarchy_ptr hierarchy, const Set_t vars) {
    auto self = (SexpFsm_ptr)MMalloc(sizeof(SexpFsm));
    sexp_fsm_init(self, hierarchy, vars);
    return self;
}

SexpFsm_ptr SexpFsm_copy(const SexpFsm_ptr self) {
    return SEXP_FSM(Object_copy(OBJECT(self)));
}

void SexpFsm_destroy(SexpFsm_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Rewrites six formulas in the copy's hierarchy. The per-variable parts stay as they are, since
// the copy shares those triples with self.
SexpFsm_ptr SexpFsm_create_predicate_normalised_copy(const SexpFsm_ptr self,
                                                     PredicateNormaliser_ptr normaliser) {
    SexpFsm_ptr copy = SexpFsm_copy(self);
    FlatHierarchy_ptr h = copy->hierarchy;
    FlatHierarchy_set_init(
        h, PredicateNormaliser_normalise_expr(normaliser, FlatHierarchy_get_init(h)));
    FlatHierarchy_set_invar(
        h, PredicateNormaliser_normalise_expr(normaliser, FlatHierarchy_get_invar(h)));
    FlatHierarchy_set_trans(
        h, PredicateNormaliser_normalise_expr(normaliser, FlatHierarchy_get_trans(h)));
    FlatHierarchy_set_input(
        h, PredicateNormaliser_normalise_expr(normaliser, FlatHierarchy_get_input(h)));
    FlatHierarchy_set_justice(
        h, PredicateNormaliser_normalise_expr(normaliser, FlatHierarchy_get_justice(h)));
    FlatHierarchy_set_compassion(
        h, PredicateNormaliser_normalise_expr(normaliser, FlatHierarchy_get_compassion(h)));
    return copy;
}

bool SexpFsm_is_boolean(const SexpFsm_ptr self) {
    return self->is_boolean;
}

SymbTable_ptr SexpFsm_get_symb_table(const SexpFsm_ptr self) {
    return self->symb_table;
}

FlatHierarchy_ptr SexpFsm_get_hierarchy(const SexpFsm_ptr self) {
    return self->hierarchy;
}

node_ptr SexpFsm_get_init(const SexpFsm_ptr self) {
    return FlatHierarchy_get_init(self->hierarchy);
}

node_ptr SexpFsm_get_invar(const SexpFsm_ptr self) {
    return FlatHierarchy_get_invar(self->hierarchy);
}

node_ptr SexpFsm_get_trans(const SexpFsm_ptr self) {
    return FlatHierarchy_get_trans(self->hierarchy);
}

node_ptr SexpFsm_get_input(const SexpFsm_ptr self) {
    return FlatHierarchy_get_input(self->hierarchy);
}

node_ptr SexpFsm_get_justice(const SexpFsm_ptr self) {
    return FlatHierarchy_get_justice(self->hierarchy);
}

node_ptr SexpFsm_get_compassion(const SexpFsm_ptr self) {
    return FlatHierarchy_get_compassion(self->hierarchy);
}

Set_t SexpFsm_get_vars(const SexpFsm_ptr self) {
    return self->vars_set;
}

NodeList_ptr SexpFsm_get_vars_list(const SexpFsm_ptr self) {
    // The caller gets a list of its own, unlike SexpFsm_get_symbols_list, which returns the
    // machine's cached one.
    return NodeList_copy(Set_Set2List(self->vars_set));
}

// Built on the first call, variables first and then the defines of the symbol table, and kept from
// then on. The machine owns the list: a product or the destruction of the machine frees it, so
// callers should not hold on to it across either.
NodeList_ptr SexpFsm_get_symbols_list(const SexpFsm_ptr self) {
    if (self->symbols == nullptr) {
        self->symbols = NodeList_copy(Set_Set2List(self->vars_set));
        SymbTableIter iter;
        for (SymbTable_gen_iter(self->symb_table, &iter, STT_DEFINE);
             !SymbTable_iter_is_end(self->symb_table, &iter);
             SymbTable_iter_next(self->symb_table, &iter)) {
            NodeList_append(self->symbols, SymbTable_iter_get_symbol(self->symb_table, &iter));
        }
    }
    return self->symbols;
}

node_ptr SexpFsm_get_var_init(const SexpFsm_ptr self, node_ptr var) {
    // The variable must belong to the machine, for otherwise there is no triple to take apart. The
    // same holds for the two getters below.
    return triple_init(find_assoc(self->hash_var_fsm, var));
}

node_ptr SexpFsm_get_var_invar(const SexpFsm_ptr self, node_ptr var) {
    return triple_invar(find_assoc(self->hash_var_fsm, var));
}

node_ptr SexpFsm_get_var_trans(const SexpFsm_ptr self, node_ptr var) {
    return triple_trans(find_assoc(self->hash_var_fsm, var));
}

// Triples have no slot for input constraints, so the answer is true whatever the variable.
node_ptr SexpFsm_get_var_input(const SexpFsm_ptr self, node_ptr var) {
    (void)var;
    return ExprMgr_true(expr_manager(self));
}

void SexpFsm_apply_synchronous_product(SexpFsm_ptr self, const SexpFsm_ptr other) {
    ExprMgr_ptr exprs = expr_manager(self);
    NodeMgr_ptr nodes = node_manager(self);
    // While other machines use the same triples, the old cells must be left to them; the loop
    // below frees a replaced triple only if this is false.
    bool shared = *self->family_counter > 1;
    self->vars_set = Set_Union(self->vars_set, other->vars_set);
    // The cached list covers the old variables only; dropping it makes the next request build it
    // from the union.
    if (self->symbols != nullptr) {
        NodeList_destroy(self->symbols);
        self->symbols = nullptr;
    }
    node_ptr constants = triple_product(exprs, nodes, self->const_var_fsm, other->const_var_fsm);
    free_triple(nodes, self->const_var_fsm);
    self->const_var_fsm = constants;
    // Walks the union of both sets. With self over x, y and other over y, z, the part of x is
    // copied from self, that of z from other, and that of y is the conjunction of both.
    for (Set_Iterator_t it = Set_GetFirstIter(self->vars_set); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr var = Set_GetMember(self->vars_set, it);
        node_ptr mine = find_assoc(self->hash_var_fsm, var);
        node_ptr product = triple_product(exprs, nodes, mine, find_assoc(other->hash_var_fsm, var));
        if (mine != nullptr && !shared) {
            free_triple(nodes, mine);
        }
        insert_assoc(self->hash_var_fsm, var, product);
    }
    // The whole-machine formulas are merged separately here; they are not rebuilt from the new
    // triples.
    FlatHierarchy_mergeinto(self->hierarchy, other->hierarchy);
    if (shared) {
        // The new triples are this machine's alone: it leaves the family.
        *self->family_counter -= 1;
        // The old counter stays with the remaining members, who will free the old triples; this
        // machine frees the new ones.
        self->family_counter = (int*)MMalloc(sizeof(int));
        *self->family_counter = 1;
    }
}

// The formulas may be absent or literally true, but the two fairness lists have to be null, so
// even a list whose only element is true makes the answer false.
bool SexpFsm_is_syntactically_universal(const SexpFsm_ptr self) {
    return is_absent_or_true(SexpFsm_get_init(self)) &&
           is_absent_or_true(SexpFsm_get_invar(self)) &&
           is_absent_or_true(SexpFsm_get_trans(self)) &&
           is_absent_or_true(SexpFsm_get_input(self)) && SexpFsm_get_justice(self) == nullptr &&
           SexpFsm_get_compassion(self) == nullptr;
}

void SexpFsm_self_check(const SexpFsm_ptr self) {
    FlatHierarchy_self_check(self->hierarchy);
    // The hierarchy's variables must all be in the machine's set; the set may hold more than
    // those.
    if (!Set_Contains(self->vars_set, FlatHierarchy_get_vars(self->hierarchy))) {
        ErrorMgr_internal_error(
            (ErrorMgr_ptr)BrannocEnv_get_value(sexp_fsm_environment(self), ENV_ERROR_MANAGER),
            "SexpFsm failed self-check.");
    }
}
