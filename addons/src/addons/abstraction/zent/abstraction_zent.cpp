// The SMT abstraction engine. The abstract variables are declared for the call as Boolean state
// variables of a temporary layer of the concrete table, so one SMT encoder sees the concrete
// model and the predicate equivalences; the result over mirrors and abstract variables is
// ported into the abstract environment.

#include "addons/src/addons/abstraction/zent/abstraction_zent.h"

#include "addons/src/addons/abstraction/AbstractionMgr.h"
#include "addons/src/addons/abstraction/abstraction.h"
#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "addons/src/addons/abstraction/utils/e2e.h"
#include "addons/src/addons/addons_log.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "addons/src/addons/zentrov/models/zent_models.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/bdd/FairnessList.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/printers/master_printer.h"
#include "core/set/set.h"
#include "core/utils/error_mgr.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <string>
#include <vector>

namespace {

// A macro, so that file, line and function are those of the place of use. The call does not
// return, which is why the default branches of the switches below need no result.
#define INVALID_CODE(env) abstraction_invalid_code((env), __FILE__, __LINE__, __func__)

// The engine context of one call; the destructor undoes whatever the set-up got to.
class ZentAbstraction {
public:
    // Looks up services that belong to the concrete environment and acquires nothing, so the
    // destructor releases none of them. Whatever must be undone is acquired in set_up.
    ZentAbstraction(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract, BiMap_ptr predicates,
                    NodeList_ptr mirrors)
        : concrete_(concrete), abstract_(abstract), predicates_(predicates), mirrors_(mirrors) {
        st_ = (SymbTable_ptr)BrannocEnv_get_value(concrete, ENV_SYMB_TABLE);
        bool_enc_ = (BoolEnc_ptr)BrannocEnv_get_value(concrete, ENV_BOOL_ENCODER);
        bdd_enc_ = (BddEnc_ptr)BrannocEnv_get_value(concrete, ENV_BDD_ENCODER);
        exprs_ = (ExprMgr_ptr)BrannocEnv_get_value(concrete, ENV_EXPR_MANAGER);
        nodes_ = (NodeMgr_ptr)BrannocEnv_get_value(concrete, ENV_NODE_MGR);
        normalizer_ = (MasterNormalizer_ptr)BrannocEnv_get_value(concrete, ENV_NODE_NORMALIZER);
    }

    // Called on a constructed object, so that the destructor undoes a partial set-up. The
    // elimination algorithms eliminate words bit by bit, which the encoder then encodes through
    // their bits: the solver's elimination has no bit-vector theory.
    void set_up(int algorithm) {
        enc_ = ZentEnc_create(bdd_enc_, true);
        ZentEnc_stop_at_deadline(enc_);
        // Decided before the first layer is committed, so that it holds for every variable the
        // encoder receives. The enumeration algorithm keeps native words.
        if (algorithm == QE_ZENT_FM || algorithm == QE_ZENT_LW) {
            ZentEnc_set_native_word_support(enc_, false);
        }
        abstraction_commit_layer_class(st_, ABSTRACTION_MODEL_CLASS, BASE_ENC(enc_));
        layer_ = abstraction_create_temporary_layer(st_, ABSTRACTION_ZENT_LAYER, SYMB_LAYER_POS_TOP);
        BiMapIter iter;
        for (BiMap_gen_iter(predicates_, &iter); !BiMap_iter_is_end(predicates_, &iter);
             BiMap_iter_next(&iter)) {
            // The map leads from a concrete predicate to its abstract variable, whose node belongs
            // to the abstract environment. It is ported back so that the concrete table can
            // declare it.
            node_ptr var = ported_var(BiMap_iter_get_codomain_element(predicates_, &iter));
            // A name the layer cannot take, for instance a variable met a second time in the map,
            // is passed over.
            if (SymbLayer_can_declare_var(layer_, var)) {
                SymbLayer_declare_state_var(layer_, var,
                                            SymbType_create(concrete_, SYMB_TYPE_BOOLEAN, nullptr));
            }
        }
        // The BDD encoding builds on the Boolean one, so the Boolean encoder gets the layer first.
        // Each flag is set only after its commit has succeeded, so the destructor removes the
        // layer from exactly those encoders that hold it.
        BaseEnc_commit_layer(BASE_ENC(bool_enc_), ABSTRACTION_ZENT_LAYER);
        in_bool_enc_ = true;
        BaseEnc_commit_layer(BASE_ENC(bdd_enc_), ABSTRACTION_ZENT_LAYER);
        in_bdd_enc_ = true;
        BaseEnc_commit_layer(BASE_ENC(enc_), ABSTRACTION_ZENT_LAYER);
        in_zent_enc_ = true;

        important_ = Set_MakeEmpty();
        important_next_ = Set_MakeEmpty();
        for (ListIter_ptr it = NodeList_get_first_iter(mirrors_); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            node_ptr mirror = NodeList_get_elem_at(mirrors_, it);
            important_ = Set_AddMember(important_, mirror);
            important_next_ = Set_AddMember(important_next_, mirror);
            // For a mirror that is a single bit, the kind is asked of the word variable it belongs
            // to, because the table declares the word and not its bits.
            node_ptr scalar = node_get_type(mirror) == BIT ? car(mirror) : mirror;
            // Input variables have no next-state form, so they get no second entry. With a state
            // variable x and an input i as mirrors, important_ holds x and i, while
            // important_next_ holds x, next(x) and i.
            if (SymbTable_is_symbol_state_var(st_, scalar) ||
                SymbTable_is_symbol_frozen_var(st_, scalar)) {
                important_next_ = Set_AddMember(important_next_, next_of(mirror));
            }
        }
        for (BiMap_gen_iter(predicates_, &iter); !BiMap_iter_is_end(predicates_, &iter);
             BiMap_iter_next(&iter)) {
            node_ptr var = ported_var(BiMap_iter_get_codomain_element(predicates_, &iter));
            // Abstract variables are declared as state variables above, so they have a next form
            // without a further test.
            important_ = Set_AddMember(important_, var);
            important_next_ = Set_AddMember(important_next_, var);
            important_next_ = Set_AddMember(important_next_, next_of(var));
        }
    }

    // Runs backwards through set_up: the layer leaves the encoders in reverse order of the
    // commits, then the symbol table, and the SMT encoder goes last because it is still needed for
    // the removal. Null pointers and unset flags mark the steps that set_up never reached.
    ~ZentAbstraction() {
        if (important_ != nullptr) {
            Set_ReleaseSet(important_);
        }
        if (important_next_ != nullptr) {
            Set_ReleaseSet(important_next_);
        }
        if (in_zent_enc_) {
            BaseEnc_remove_layer(BASE_ENC(enc_), ABSTRACTION_ZENT_LAYER);
        }
        if (in_bdd_enc_) {
            BaseEnc_remove_layer(BASE_ENC(bdd_enc_), ABSTRACTION_ZENT_LAYER);
        }
        if (in_bool_enc_) {
            BaseEnc_remove_layer(BASE_ENC(bool_enc_), ABSTRACTION_ZENT_LAYER);
        }
        if (layer_ != nullptr) {
            SymbTable_remove_layer(st_, layer_);
        }
        if (enc_ != nullptr) {
            ZentEnc_destroy(enc_);
        }
    }
    // A copy would remove the same layer and destroy the same encoder a second time.
    ZentAbstraction(const ZentAbstraction&) = delete;
    ZentAbstraction& operator=(const ZentAbstraction&) = delete;

    ZentEnc_ptr enc() const { return enc_; }
    ExprMgr_ptr exprs() const { return exprs_; }
    SymbTable_ptr st() const { return st_; }
    Set_t important() const { return important_; }
    Set_t important_next() const { return important_next_; }

    // Wraps the expression as a whole and does not push NEXT down to the variables; by_elimination
    // does that itself before it looks for variables.
    node_ptr next_of(node_ptr expr) { return NodeMgr_find_node(nodes_, NEXT, expr, nullptr); }
    node_ptr normalize(node_ptr expr) {
        return MasterNormalizer_normalize_node(normalizer_, expr);
    }
    // Flattened with DEFINEs expanded, then normalised; null stays null.
    node_ptr canonical(node_ptr expr) {
        if (expr == nullptr) {
            return nullptr;
        }
        return normalize(Compile_FlattenSexpExpandDefine(st_, expr, nullptr));
    }
    // The conjunction where an absent part gives the other part.
    node_ptr conj(node_ptr a, node_ptr b) {
        if (a == nullptr) {
            return b;
        }
        if (b == nullptr) {
            return a;
        }
        return ExprMgr_and(exprs_, a, b);
    }

    // The predicate equivalences p <-> a' in map order, each also in next() form.
    std::vector<node_ptr> equivalences() {
        std::vector<node_ptr> result;
        BiMapIter iter;
        for (BiMap_gen_iter(predicates_, &iter); !BiMap_iter_is_end(predicates_, &iter);
             BiMap_iter_next(&iter)) {
            node_ptr pred = BiMap_iter_get_domain_element(predicates_, &iter);
            node_ptr var = ported_var(BiMap_iter_get_codomain_element(predicates_, &iter));
            // Only the current-state form goes into the result. Callers make the next-state form,
            // through conjunction with next set or through next_of.
            result.push_back(ExprMgr_iff(exprs_, pred, var));
        }
        return result;
    }
    // With next set, each part is wrapped on its own, so e1 and e2 give next(e1) & next(e2). Null
    // stands for an empty conjunction, which conj then leaves out.
    node_ptr conjunction(const std::vector<node_ptr>& parts, bool next) {
        node_ptr result = nullptr;
        for (node_ptr part : parts) {
            result = conj(result, next ? next_of(part) : part);
        }
        return result == nullptr ? nullptr : normalize(result);
    }

    // The variables of the formula, scalar finite ones by their encoding bits, minus the set.
    Set_t variables_to_eliminate(node_ptr formula, Set_t keep) {
        // Both this set and the returned one are new; the first is released here, the second
        // belongs to the caller.
        Set_t found = qe_get_variables(concrete_, formula);
        Set_t result = Set_MakeEmpty();
        for (Set_Iterator_t it = Set_GetFirstIter(found); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr var = (node_ptr)Set_GetMember(found, it);
            bool is_next = node_get_type(var) == NEXT;
            // Types and bits are recorded for the plain variable, so NEXT is taken off here and
            // put back on every part below.
            node_ptr base = is_next ? car(var) : var;
            std::vector<node_ptr> parts;
            SymbType_ptr type =
                SymbTable_is_symbol_var(st_, base) ? SymbTable_get_var_type(st_, base) : nullptr;
            // Booleans, infinite-precision variables and nodes that are not declared variables
            // stand for themselves. Every other variable is replaced by its encoding bits. If
            // next(x) is found and x has the bits b0 and b1, the candidates are next(b0) and
            // next(b1).
            if (type == nullptr || SymbType_is_boolean(type) ||
                SymbType_is_infinite_precision(type)) {
                parts.push_back(base);
            } else {
                NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc_, base);
                for (ListIter_ptr b = NodeList_get_first_iter(bits); !ListIter_is_end(b);
                     b = ListIter_get_next(b)) {
                    parts.push_back(NodeList_get_elem_at(bits, b));
                }
                NodeList_destroy(bits);
            }
            for (node_ptr part : parts) {
                node_ptr member = is_next ? next_of(part) : part;
                // Tested with NEXT restored, since the set tells x from next(x): in the initial
                // states only the current form is kept, in the transitions both can be.
                if (!Set_IsMember(keep, member)) {
                    result = Set_AddMember(result, member);
                }
            }
        }
        Set_ReleaseSet(found);
        return result;
    }

    // Existential elimination of everything outside the set.
    node_ptr eliminate(node_ptr formula, Set_t keep, const QeZentOpts& options) {
        // The set is a plain handle without a destructor, hence the release on both the normal
        // path and the exceptional one.
        Set_t vars = variables_to_eliminate(formula, keep);
        node_ptr result = nullptr;
        try {
            result = Qe_Zent_untimed_exist_elim(enc_, formula, vars, options);
        } catch (...) {
            Set_ReleaseSet(vars);
            throw;
        }
        Set_ReleaseSet(vars);
        return drop_finite_leftovers(result, keep);
    }

    // The solver may leave Boolean-encoded variables it could not eliminate in its answer; they
    // are finite, so the BDDs of the concrete encoding quantify them away exactly.
    node_ptr drop_finite_leftovers(node_ptr expr, Set_t keep) {
        // The same computation as before the elimination, now applied to the answer: whatever it
        // finds should have been eliminated and was not.
        Set_t left = variables_to_eliminate(expr, keep);
        Set_t finite = Set_MakeEmpty();
        for (Set_Iterator_t it = Set_GetFirstIter(left); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr var = (node_ptr)Set_GetMember(left, it);
            node_ptr base = node_get_type(var) == NEXT ? car(var) : var;
            SymbType_ptr type =
                SymbTable_is_symbol_var(st_, base) ? SymbTable_get_var_type(st_, base) : nullptr;
            if (type != nullptr && !SymbType_is_infinite_precision(type)) {
                finite = Set_AddMember(finite, var);
            } else if (type != nullptr) {
                // Not even an over-approximation: the answer still depends on the variable.
                Set_ReleaseSet(finite);
                Set_ReleaseSet(left);
                char* name = sprint_node(
                    (MasterPrinter_ptr)BrannocEnv_get_value(concrete_, ENV_WFF_PRINTER), var);
                // The error call leaves the function without returning here, so the sets and the C
                // string are released before it. The name survives in a std::string for the
                // message.
                std::string text = name;
                MMfree(name);
                ErrorMgr_internal_error(
                    (ErrorMgr_ptr)BrannocEnv_get_value(concrete_, ENV_ERROR_MANAGER),
                    "existential elimination left the variable %s in its answer", text.c_str());
            }
        }
        Set_ReleaseSet(left);
        // Nothing to quantify: the answer goes back unchanged and is spared the round trip through
        // a BDD.
        if (Set_IsEmpty(finite)) {
            Set_ReleaseSet(finite);
            return expr;
        }
        auto dd = (DDMgr_ptr)BrannocEnv_get_value(concrete_, ENV_DD_MGR);
        bdd_ptr cube = nullptr;
        bdd_ptr f = nullptr;
        node_ptr result = nullptr;
        try {
            cube = BddEnc_get_unfiltered_vars_cube(bdd_enc_, finite);
            f = BddEnc_expr_to_bdd(bdd_enc_, expr, nullptr);
            // Existential quantification over the leftover bits: with v left over, a & v becomes
            // a, and a | v becomes TRUE. The old f is freed and g takes its place, so the handler
            // below frees one reference whichever step fails.
            bdd_ptr g = bdd_forsome(dd, f, cube);
            bdd_free(dd, f);
            f = g;
            // The expression consists of nodes and needs no BDD reference, so f and the cube can
            // be freed after this.
            result = BddEnc_bdd_to_expr(bdd_enc_, f);
        } catch (...) {
            if (cube != nullptr) {
                bdd_free(dd, cube);
            }
            if (f != nullptr) {
                bdd_free(dd, f);
            }
            Set_ReleaseSet(finite);
            throw;
        }
        bdd_free(dd, cube);
        bdd_free(dd, f);
        Set_ReleaseSet(finite);
        return result;
    }

    node_ptr to_abstract(node_ptr expr) { return e2e_port_node(concrete_, abstract_, expr); }
    // Returns a new reference for the caller to free, which here goes into an AbstractBdds. The
    // abstract encoder knows only mirrors and abstract variables, so anything else must have been
    // removed from the expression before.
    bdd_ptr to_abstract_bdd(node_ptr expr) {
        auto abs_enc = (BddEnc_ptr)BrannocEnv_get_value(abstract_, ENV_BDD_ENCODER);
        return BddEnc_expr_to_bdd(abs_enc, to_abstract(expr), nullptr);
    }

private:
    // Ports against the usual direction, from abstract to concrete. Nodes are interned, so
    // repeated calls give the same node, and the sets built in set_up match the variables used in
    // equivalences.
    node_ptr ported_var(node_ptr abstract_var) {
        return e2e_port_node(abstract_, concrete_, abstract_var);
    }

    // The environments, the predicate map and the mirror list belong to the caller and must
    // outlive this object.
    BrannocEnv_ptr concrete_;
    BrannocEnv_ptr abstract_;
    BiMap_ptr predicates_;
    NodeList_ptr mirrors_;
    SymbTable_ptr st_ = nullptr;
    BoolEnc_ptr bool_enc_ = nullptr;
    BddEnc_ptr bdd_enc_ = nullptr;
    ExprMgr_ptr exprs_ = nullptr;
    NodeMgr_ptr nodes_ = nullptr;
    MasterNormalizer_ptr normalizer_ = nullptr;
    // Owned by this object from here on: the encoder, the temporary layer, the record of which
    // encoders hold it, and the two sets of variables to keep.
    ZentEnc_ptr enc_ = nullptr;
    SymbLayer_ptr layer_ = nullptr;
    bool in_bool_enc_ = false;
    bool in_bdd_enc_ = false;
    bool in_zent_enc_ = false;
    Set_t important_ = nullptr;
    Set_t important_next_ = nullptr;
};

// Two abstract BDDs released on every way out.
struct AbstractBdds {
    // Must be the manager of the abstract environment, where the two BDDs are made.
    DDMgr_ptr dd;
    // Null until computed. If an error strikes between the two computations, only the initial
    // states are freed.
    bdd_ptr init = nullptr;
    bdd_ptr trans = nullptr;
    explicit AbstractBdds(DDMgr_ptr manager) : dd(manager) {}
    ~AbstractBdds() {
        if (init != nullptr) {
            bdd_free(dd, init);
        }
        if (trans != nullptr) {
            bdd_free(dd, trans);
        }
    }
    AbstractBdds(const AbstractBdds&) = delete;
    AbstractBdds& operator=(const AbstractBdds&) = delete;
};

// Conjoins the model with the equivalences and eliminates all but the kept variables. For x = 0
// and the predicate x > 0 with abstract variable a, eliminating x from x = 0 & (x > 0 <-> a)
// leaves !a. For an integer x with next(x) = x + 1, the transitions become a -> next(a): a
// positive x stays positive, and any other x may go either way.
void by_elimination(ZentAbstraction& ctx, BrannocEnv_ptr concrete, SexpFsm_ptr fsm,
                    const QeZentOpts& options, AbstractBdds& out) {
    node_ptr init = ctx.canonical(SexpFsm_get_init(fsm));
    node_ptr input = ctx.canonical(SexpFsm_get_input(fsm));
    node_ptr trans = ctx.canonical(SexpFsm_get_trans(fsm));
    node_ptr invar = ctx.canonical(SexpFsm_get_invar(fsm));
    node_ptr next_invar = invar == nullptr ? nullptr : ctx.normalize(ctx.next_of(invar));
    std::vector<node_ptr> equivs = ctx.equivalences();
    node_ptr p = ctx.conjunction(equivs, false);
    node_ptr p_next = ctx.conjunction(equivs, true);

    Addons_log_verbose(concrete, "Computing abstract INIT\n");
    node_ptr f = ctx.conj(ctx.conj(init, invar), p);
    // Happens when the model has neither initial condition nor invariant and there are no
    // predicates. The elimination needs a formula, and TRUE allows every state.
    if (f == nullptr) {
        f = ExprMgr_true(ctx.exprs());
    }
    out.init = ctx.to_abstract_bdd(ctx.eliminate(f, ctx.important(), options));
    Addons_log_verbose(concrete, "Computation of abstract INIT done\n");

    Addons_log_verbose(concrete, "Computing abstract TRANS\n");
    // The invariant and the equivalences are needed on both sides of the step. Without p_next
    // nothing would tie the next-state abstract variables to the predicates, and every abstract
    // successor would be allowed.
    node_ptr g = ctx.conj(
        ctx.conj(ctx.conj(ctx.conj(ctx.conj(trans, invar), p), next_invar), p_next), input);
    if (g == nullptr) {
        g = ExprMgr_true(ctx.exprs());
    }
    // The invariant and the equivalences carry NEXT around whole formulas. It has to sit directly
    // on the variables, so that the search for variables finds next(x) as something to eliminate
    // or to keep.
    g = ExprMgr_move_next_to_leaves(ctx.exprs(), ctx.st(), g);
    out.trans = ctx.to_abstract_bdd(ctx.eliminate(g, ctx.important_next(), options));
    Addons_log_verbose(concrete, "Computation of abstract TRANS done\n");
}

// Runs the enumeration between a push and a pop, popping on every way out.
node_ptr enumerate_between(ZentAbstraction& ctx, const std::vector<node_ptr>& asserted,
                           Set_t important) {
    // Whatever is asserted after this point disappears with the pop, while earlier assertions
    // stay. by_allsmt relies on this to use one solver for both enumerations.
    ZentEnc_push_backtrack_point(ctx.enc());
    node_ptr result = nullptr;
    try {
        for (node_ptr expr : asserted) {
            ZentEnc_assert_expr(ctx.enc(), expr);
        }
        // The result is an expression and stays usable after the pop.
        result = Qe_Zent_untimed_allsmt(ctx.enc(), important);
    } catch (...) {
        ZentEnc_pop_backtrack_point(ctx.enc());
        throw;
    }
    ZentEnc_pop_backtrack_point(ctx.enc());
    return result;
}

void by_allsmt(ZentAbstraction& ctx, BrannocEnv_ptr concrete, SexpFsm_ptr fsm, AbstractBdds& out) {
    node_ptr init = ctx.canonical(SexpFsm_get_init(fsm));
    node_ptr input = ctx.canonical(SexpFsm_get_input(fsm));
    node_ptr trans = ctx.canonical(SexpFsm_get_trans(fsm));
    node_ptr invar = ctx.canonical(SexpFsm_get_invar(fsm));
    std::vector<node_ptr> equivs = ctx.equivalences();
    // Asserted outside any backtrack point, so the current-state equivalences and the invariant
    // hold in both enumerations below.
    for (node_ptr equiv : equivs) {
        ZentEnc_assert_expr(ctx.enc(), equiv);
    }
    if (invar != nullptr) {
        ZentEnc_assert_expr(ctx.enc(), invar);
    }

    // The cube timer is shared by both enumerations. It is reset before each one and copied to a
    // separate timer after it, so the time for the transitions does not include that for the
    // initial states.
    Qe_utils_reset_mtimer(concrete, QE_ZENT_MTIMER_CUBES);
    // Stays empty without an initial condition; the enumeration then covers every state the
    // invariant allows.
    std::vector<node_ptr> init_part;
    if (init != nullptr) {
        init_part.push_back(init);
    }
    out.init = ctx.to_abstract_bdd(enumerate_between(ctx, init_part, ctx.important()));
    Qe_utils_take_mtimer_snapshot(concrete, QE_ZENT_MTIMER_CUBES,
                                  ABSTRACTION_ZENT_MTIMER_INIT_CUBES);
    Qe_utils_reset_mtimer(concrete, QE_ZENT_MTIMER_CUBES);

    std::vector<node_ptr> trans_part;
    for (node_ptr equiv : equivs) {
        // Adds the next-state side to the equivalences already asserted. The same is done for the
        // invariant below, so that a step can only lead to a state that satisfies it.
        trans_part.push_back(ctx.next_of(equiv));
    }
    if (input != nullptr) {
        trans_part.push_back(input);
    }
    if (invar != nullptr) {
        trans_part.push_back(ctx.next_of(invar));
    }
    if (trans != nullptr) {
        trans_part.push_back(trans);
    }
    out.trans = ctx.to_abstract_bdd(enumerate_between(ctx, trans_part, ctx.important_next()));
    Qe_utils_take_mtimer_snapshot(concrete, QE_ZENT_MTIMER_CUBES,
                                  ABSTRACTION_ZENT_MTIMER_TRANS_CUBES);
}

node_ptr expr_by_allsmt(ZentAbstraction& ctx, BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                        node_ptr expr) {
    // The interval is allocated for the caller, so both bounds are copied out before it is freed.
    ExprTimeInterval* interval = ExprMgr_get_time_interval(ctx.exprs(), ctx.st(), expr);
    int earliest = interval->earliest;
    int latest = interval->latest;
    MMfree(interval);
    (void)concrete;
    ZentEnc_assert_expr(ctx.enc(), expr);
    for (node_ptr equiv : ctx.equivalences()) {
        ZentEnc_assert_expr(ctx.enc(), equiv);
        // An expression that spans two times, such as x < next(x), needs the predicates tied to
        // their abstract variables in the next state as well.
        if (earliest != latest) {
            ZentEnc_assert_expr(ctx.enc(), ctx.next_of(equiv));
        }
    }
    auto abs_exprs = (ExprMgr_ptr)BrannocEnv_get_value(abstract, ENV_EXPR_MANAGER);
    // With neither mirrors nor predicates the answer can only be a constant, so one satisfiability
    // check replaces the enumeration. The constant is made by the abstract environment's manager
    // and needs no porting.
    if (Set_IsEmpty(ctx.important())) {
        return ZentEnc_solve(ctx.enc()) == 1 ? ExprMgr_true(abs_exprs) : ExprMgr_false(abs_exprs);
    }
    NodeList_ptr vars = NodeList_create();
    node_ptr models = nullptr;
    try {
        for (Set_Iterator_t it = Set_GetFirstIter(ctx.important()); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            NodeList_append(vars, (node_ptr)Set_GetMember(ctx.important(), it));
        }
        // The last argument is 1 when the expression reaches into the next state and 0 otherwise.
        models = Zent_get_all_models_as_expr(ctx.enc(), vars, latest == EXPR_UNTIMED_NEXT ? 1 : 0);
    } catch (...) {
        NodeList_destroy(vars);
        throw;
    }
    NodeList_destroy(vars);
    // The models speak of the encoder's timed variables. They are turned back into untimed ones
    // first, because the names in the abstract environment carry no time.
    return ctx.to_abstract(ZentEnc_expr_to_untimed_expr(ctx.enc(), models));
}

} // namespace

BddFsm_ptr Abstraction_Zent_overapprox_bddfsm_from_sexpfsm(BrannocEnv_ptr concrete,
                                                           BrannocEnv_ptr abstract,
                                                           BiMap_ptr predicates,
                                                           NodeList_ptr mirrors, SexpFsm_ptr fsm,
                                                           const void* options) {
    // The options arrive untyped and must point to a QeZentOpts; its engine field steers both the
    // set-up and the choice below.
    const QeZentOpts& opts = *(const QeZentOpts*)options;
    auto abs_dd = (DDMgr_ptr)BrannocEnv_get_value(abstract, ENV_DD_MGR);
    ZentAbstraction ctx(concrete, abstract, predicates, mirrors);
    ctx.set_up(opts.engine);
    // Declared after the context and therefore destroyed before it. Both clean up when an error
    // leaves the switch.
    AbstractBdds bdds(abs_dd);
    switch (opts.engine) {
    case QE_ZENT_FM:
    case QE_ZENT_LW:
        by_elimination(ctx, concrete, fsm, opts, bdds);
        break;
    case QE_ZENT_ALLSMT:
        by_allsmt(ctx, concrete, fsm, bdds);
        break;
    default:
        INVALID_CODE(concrete);
    }
    // The FSM keeps its own references, so the two BDDs can still be released on return. Both
    // fairness lists are new and empty and pass to the FSM; the fairness constraints of the
    // concrete model are not carried over.
    return abstraction_bddfsm_from_bdd(abstract, bdds.init, bdds.trans, JusticeList_create(abs_dd),
                                       CompassionList_create(abs_dd));
}

node_ptr Abstraction_Zent_expr_from_expr(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                         BiMap_ptr predicates, NodeList_ptr mirrors,
                                         node_ptr expr, const void* options) {
    const QeZentOpts& opts = *(const QeZentOpts*)options;
    ZentAbstraction ctx(concrete, abstract, predicates, mirrors);
    ctx.set_up(opts.engine);
    switch (opts.engine) {
    case QE_ZENT_ALLSMT:
        return expr_by_allsmt(ctx, concrete, abstract, expr);
    case QE_ZENT_FM:
    case QE_ZENT_LW: {
        node_ptr e = ctx.canonical(expr);
        // Unlike the transitions, the expression is joined with the current-state equivalences
        // only, and only current-state variables are kept.
        node_ptr p = ctx.conjunction(ctx.equivalences(), false);
        Addons_log_verbose(concrete, "Computing abstract expression\n");
        // The result is ported before the context is destroyed, so the caller receives a node of
        // the abstract environment that does not refer to the temporary layer.
        node_ptr result = ctx.to_abstract(ctx.eliminate(ctx.conj(e, p), ctx.important(), opts));
        Addons_log_verbose(concrete, "Computation of abstract expression done\n");
        return result;
    }
    default:
        INVALID_CODE(concrete);
    }
}
