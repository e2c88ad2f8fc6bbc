// The structural abstraction engine. The concrete declarations are copied into a temporary layer
// of the abstract table; formulas are ported there, relational atoms over partly mirrored scalar
// variables are made bit-level, and every variable outside the predicates and mirrors is
// eliminated by the structural quantifier elimination.

#include "addons/src/addons/abstraction/abstraction_structural.h"

#include "addons/src/addons/abstraction/AbstractionMgr.h"
#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "addons/src/addons/abstraction/utils/e2e.h"
#include "addons/src/addons/qe/qe.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/bdd/FairnessList.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/set/set.h"
#include "core/wff/expr_mgr.h"

#include <unordered_map>

namespace {

// The call's state; the destructor undoes whatever the set-up got to, on every way out.
class StructuralAbstraction {
public:
    // The constructor only fetches handles and takes nothing that needs undoing. A destructor runs
    // only for an object whose constructor has finished, so anything that has to be reversed
    // belongs in set_up().
    StructuralAbstraction(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract, BiMap_ptr predicates,
                          NodeList_ptr mirrors, QeStructuralOpts options)
        : concrete_(concrete), abstract_(abstract), predicates_(predicates), mirrors_(mirrors),
          options_(options) {
        conc_st_ = (SymbTable_ptr)BrannocEnv_get_value(concrete, ENV_SYMB_TABLE);
        abs_st_ = (SymbTable_ptr)BrannocEnv_get_value(abstract, ENV_SYMB_TABLE);
        abs_nodes_ = (NodeMgr_ptr)BrannocEnv_get_value(abstract, ENV_NODE_MGR);
        conc_nodes_ = (NodeMgr_ptr)BrannocEnv_get_value(concrete, ENV_NODE_MGR);
        abs_exprs_ = (ExprMgr_ptr)BrannocEnv_get_value(abstract, ENV_EXPR_MANAGER);
        abs_bool_enc_ = (BoolEnc_ptr)BrannocEnv_get_value(abstract, ENV_BOOL_ENCODER);
        abs_bdd_enc_ = (BddEnc_ptr)BrannocEnv_get_value(abstract, ENV_BDD_ENCODER);
        abs_zent_enc_ = (BaseEnc_ptr)BrannocEnv_get_value(abstract, ENV_ZENT_ENCODER);
        abs_dd_ = (DDMgr_ptr)BrannocEnv_get_value(abstract, ENV_DD_MGR);
    }

    // Called on a constructed object, so that the destructor undoes a partial set-up.
    void set_up() {
        // Fixed layer name: if a layer of this name is already in the abstract table, the helper
        // reports an internal error, so two engines cannot be set up over one table at the same
        // time. layer_ stays null until the creation succeeds, and the destructor tests for that.
        layer_ = abstraction_create_temporary_layer(abs_st_, ABSTRACTION_STRUCTURAL_LAYER,
                                        SYMB_LAYER_POS_DEFAULT);
        // The class outlives the engine: the destructor takes the layers out of it but leaves the
        // class in the table, so a second run over the same abstract environment finds it here.
        if (!SymbTable_layer_class_exists(abs_st_, ABSTRACTION_STRUCTURAL_CLASS)) {
            SymbTable_create_layer_class(abs_st_, ABSTRACTION_STRUCTURAL_CLASS);
        }
        SymbTable_layer_add_to_class(abs_st_, ABSTRACTION_STRUCTURAL_LAYER,
                                     ABSTRACTION_STRUCTURAL_CLASS);
        // The layer must hold its declarations before it is committed below, because the encoders
        // take up the variables that a layer has at the time of the commit.
        e2e_declare_from_layer_class(conc_st_, ABSTRACTION_MODEL_CLASS, abs_st_, layer_);
        // Raised before the two additions, so a failure part-way through them still leads to the
        // removals. The encoder flags below work the other way round: each is raised only after
        // its commit has returned.
        model_in_class_ = true;
        abstraction_add_layers_of_class_to_class(abs_st_, ABSTRACTION_MODEL_CLASS,
                                                 ABSTRACTION_STRUCTURAL_CLASS);
        abstraction_add_bool_layers_of_class_to_class(abs_st_, ABSTRACTION_MODEL_CLASS,
                                                      ABSTRACTION_STRUCTURAL_CLASS);
        // The commits go Boolean, BDD, then zent, and the destructor removes the layer in the
        // opposite order. Keep the two sequences mirrored when an encoder is added.
        BaseEnc_commit_layer(BASE_ENC(abs_bool_enc_), ABSTRACTION_STRUCTURAL_LAYER);
        in_bool_enc_ = true;
        BaseEnc_commit_layer(BASE_ENC(abs_bdd_enc_), ABSTRACTION_STRUCTURAL_LAYER);
        in_bdd_enc_ = true;
        BaseEnc_commit_layer(abs_zent_enc_, ABSTRACTION_STRUCTURAL_LAYER);
        in_zent_enc_ = true;

        // Collects the variables that survive the quantification: each predicate variable with its
        // next, and the mirrors, with a next where they have one. Any other variable of the
        // formulas is eliminated.
        important_ = Set_MakeEmpty();
        BiMapIter iter;
        for (BiMap_gen_iter(predicates_, &iter); !BiMap_iter_is_end(predicates_, &iter);
             BiMap_iter_next(&iter)) {
            // The codomain holds variables of the abstract environment, used as they are. The
            // domain holds concrete predicates, which need porting before they enter p_ further
            // down.
            node_ptr var = BiMap_iter_get_codomain_element(predicates_, &iter);
            important_ = Set_AddMember(important_, var);
            important_ = Set_AddMember(important_, next_of(var));
        }
        for (ListIter_ptr it = NodeList_get_first_iter(mirrors_); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            // Mirrors arrive as nodes of the concrete environment. Nodes are compared by address,
            // so a mirror must be ported before it can match anything in an abstract formula.
            node_ptr mirror = e2e_port_node(concrete_, abstract_, NodeList_get_elem_at(mirrors_, it));
            important_ = Set_AddMember(important_, mirror);
            // A mirror can be a single bit, and then the kind of variable is asked of the scalar
            // it belongs to. The next is still built over the mirror itself: for bit 0 of a state
            // variable x, the set gets BIT(x, 0) and NEXT(BIT(x, 0)). A mirrored input gets no
            // next.
            node_ptr scalar = node_get_type(mirror) == BIT ? car(mirror) : mirror;
            if (SymbTable_is_symbol_state_var(abs_st_, scalar) ||
                SymbTable_is_symbol_frozen_var(abs_st_, scalar)) {
                important_ = Set_AddMember(important_, next_of(mirror));
            }
        }
        for (Set_Iterator_t it = Set_GetFirstIter(important_); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr member = (node_ptr)Set_GetMember(important_, it);
            // Seeds the memo that has_scalar_mirrors() consults first. Without these entries a
            // scalar such as x would reach the ATOM case and be answered with false, so this loop
            // has to run before any formula is booleanised.
            if (BoolEnc_is_var_bit(abs_bool_enc_, member)) {
                has_mirror_memo_[BoolEnc_get_scalar_var_from_bit(abs_bool_enc_, member)] = true;
            }
        }
        normaliser_ = PredicateNormaliser_create(abs_st_);
        // Builds the conjunction that ties each predicate variable to its meaning. With v0
        // standing for x < 3 and v1 for y = z, p_ becomes (v0 <-> x < 3) & (v1 <-> y = z); with no
        // predicates it stays true.
        p_ = ExprMgr_true(abs_exprs_);
        for (BiMap_gen_iter(predicates_, &iter); !BiMap_iter_is_end(predicates_, &iter);
             BiMap_iter_next(&iter)) {
            node_ptr pred =
                e2e_port_node(concrete_, abstract_, BiMap_iter_get_domain_element(predicates_, &iter));
            node_ptr var = BiMap_iter_get_codomain_element(predicates_, &iter);
            p_ = ExprMgr_and(abs_exprs_, p_, ExprMgr_iff(abs_exprs_, var, pred));
        }
        Qe_init(abstract_);
        qe_started_ = true;
    }

    // Walks back through set_up() with a guard on each step, so a set-up that stopped early is
    // undone only as far as it got. The encoders let go of the layer before it is removed from the
    // table, as they refer to its variables.
    ~StructuralAbstraction() {
        if (qe_started_) {
            Qe_quit(abstract_);
        }
        if (normaliser_ != nullptr) {
            PredicateNormaliser_destroy(normaliser_);
        }
        if (important_ != nullptr) {
            Set_ReleaseSet(important_);
        }
        if (in_zent_enc_) {
            BaseEnc_remove_layer(abs_zent_enc_, ABSTRACTION_STRUCTURAL_LAYER);
        }
        if (in_bdd_enc_) {
            BaseEnc_remove_layer(BASE_ENC(abs_bdd_enc_), ABSTRACTION_STRUCTURAL_LAYER);
        }
        if (in_bool_enc_) {
            BaseEnc_remove_layer(BASE_ENC(abs_bool_enc_), ABSTRACTION_STRUCTURAL_LAYER);
        }
        if (model_in_class_) {
            // The layer names are read again from the model class here, so that class must still
            // have the layers it had in set_up(); otherwise the two sets of changes would not
            // cancel out.
            abstraction_remove_layers_of_class_from_class(abs_st_, ABSTRACTION_MODEL_CLASS,
                                                          ABSTRACTION_STRUCTURAL_CLASS);
            abstraction_remove_bool_layers_of_class_from_class(abs_st_, ABSTRACTION_MODEL_CLASS,
                                                               ABSTRACTION_STRUCTURAL_CLASS);
        }
        if (layer_ != nullptr) {
            // The layer can exist outside the class if set_up() failed between creating it and
            // adding it, hence the membership test.
            if (SymbTable_is_layer_in_class(abs_st_, ABSTRACTION_STRUCTURAL_LAYER,
                                            ABSTRACTION_STRUCTURAL_CLASS)) {
                SymbTable_layer_remove_from_class(abs_st_, ABSTRACTION_STRUCTURAL_LAYER,
                                                  ABSTRACTION_STRUCTURAL_CLASS);
            }
            SymbTable_remove_layer(abs_st_, layer_);
        }
    }
    // A copy would hold the same layer, set and normaliser, and its destructor would release them
    // a second time.
    StructuralAbstraction(const StructuralAbstraction&) = delete;
    StructuralAbstraction& operator=(const StructuralAbstraction&) = delete;

    // The FSM formula made well formed, flattened, normalised, simplified and ported.
    node_ptr port_formula(node_ptr expr) {
        // A missing section of the FSM puts no constraint on the model, so it counts as true and
        // can be conjoined like any other formula.
        if (expr == nullptr) {
            return ExprMgr_true(abs_exprs_);
        }
        std::unordered_map<node_ptr, node_ptr> memo;
        // Assignments are rewritten before flattening so that the later steps see only ordinary
        // formulas. Everything up to the simplification uses concrete managers and the concrete
        // table; only the finished formula crosses into the abstract environment.
        node_ptr wff = to_wff(expr, memo);
        auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(concrete_, ENV_NODE_NORMALIZER);
        auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(concrete_, ENV_EXPR_MANAGER);
        node_ptr flat = Compile_FlattenSexpExpandDefine(conc_st_, wff, nullptr);
        node_ptr simple =
            ExprMgr_simplify(exprs, conc_st_, MasterNormalizer_normalize_node(normalizer, flat));
        return e2e_port_node(concrete_, abstract_, simple);
    }

    node_ptr p() const { return p_; }
    ExprMgr_ptr exprs() const { return abs_exprs_; }
    DDMgr_ptr dd() const { return abs_dd_; }
    BrannocEnv_ptr abstract() const { return abstract_; }

    // The abstraction of the formula under the context, disjunct by disjunct.
    bdd_ptr abstract_formula(node_ptr formula, node_ptr context) {
        // Without a top-level OR there is nothing to split, and one call of the elimination does
        // it. The caller owns the BDD returned here or at the end.
        if (node_get_type(formula) != OR) {
            return Qe_Structural_allsmt(abstract_, important_,
                                        ExprMgr_and(abs_exprs_, formula, context), options_);
        }
        bdd_ptr result = bdd_false(abs_dd_);
        node_ptr rest = formula;
        // Only the right spine is split: a | (b | c) gives the three disjuncts a, b and c, while
        // (a | b) | c gives two, a | b and c.
        while (rest != nullptr) {
            node_ptr disjunct = rest;
            if (node_get_type(rest) == OR) {
                disjunct = car(rest);
                rest = cdr(rest);
            } else {
                rest = nullptr;
            }
            // Null tells the handler below that the elimination itself failed and that there is no
            // partial BDD to free.
            bdd_ptr part = nullptr;
            try {
                part = Qe_Structural_allsmt(abstract_, important_,
                                            ExprMgr_and(abs_exprs_, disjunct, context), options_);
                // Later disjuncts need not find again what is already in the result, so it is
                // excluded from their context: if a yields A, then b is solved under context & !A.
                // The union stays the same, since whatever is excluded has already been added.
                // After the last disjunct the conversion would be wasted work and is skipped.
                if (rest != nullptr) {
                    node_ptr found = BddEnc_bdd_to_expr(abs_bdd_enc_, part);
                    context = ExprMgr_and(abs_exprs_, context, ExprMgr_not(abs_exprs_, found));
                }
            } catch (...) {
                // Neither BDD has reached the caller yet, so both are released here before the
                // exception travels on.
                if (part != nullptr) {
                    bdd_free(abs_dd_, part);
                }
                bdd_free(abs_dd_, result);
                throw;
            }
            // The accumulation replaces the reference held in result but leaves part alone, so
            // part is freed separately.
            bdd_or_accumulate(abs_dd_, &result, part);
            bdd_free(abs_dd_, part);
        }
        return result;
    }

    // The scalar-mirror booleanisation.
    node_ptr booleanize_formula(node_ptr expr) {
        // Unary operators have a null second child. Handing null back keeps the shape of the node
        // when the default case rebuilds it.
        if (expr == nullptr) {
            return nullptr;
        }
        // The memo is keyed by node address and lives as long as the engine. Shared subformulas
        // are converted once, also across calls: the current-state constraint converted with the
        // initial states turns up again inside the transition context.
        auto found = bool_memo_.find(expr);
        if (found != bool_memo_.end()) {
            return found->second;
        }
        node_ptr result;
        int type = node_get_type(expr);
        switch (type) {
        case ARRAY:
        case FALSE:
        case TRUE:
        case ATOM:
        case DOT:
        case BIT:
            result = expr;
            break;
        case EQDEF:
        case EQUAL:
        case NOTEQUAL:
            // An equality between Booleans is a formula already, and one over scalars without a
            // mirrored bit can stay scalar. If only bits of x are mirrored, x = 3 is converted and
            // y = 3 is returned untouched. The left side decides for both.
            result = is_boolean(car(expr)) || !has_scalar_mirrors(expr) ? expr : booleanize(expr);
            break;
        case LT:
        case GT:
        case LE:
        case GE:
        case SETIN:
        case CAST_BOOL:
            // An atom is converted as a whole, because its operands are scalar terms rather than
            // formulas that could be rewritten one by one.
            result = has_scalar_mirrors(expr) ? booleanize(expr) : expr;
            break;
        case CASE: {
            // A CASE node holds COLON(condition, value) first and the remaining branches second.
            // The chain can end in a FAILURE node, which is kept as it is because its children are
            // not expressions.
            node_ptr branch = car(expr);
            node_ptr rest = cdr(expr);
            result = NodeMgr_find_node(
                abs_nodes_, CASE,
                NodeMgr_find_node(abs_nodes_, COLON, booleanize_formula(car(branch)),
                                  booleanize_formula(cdr(branch))),
                node_is_failure(rest) ? rest : booleanize_formula(rest));
            break;
        }
        default:
            // Constants have no node children to rebuild.
            if (node_is_leaf(expr)) {
                result = expr;
            } else {
                result = NodeMgr_find_node(abs_nodes_, type, booleanize_formula(car(expr)),
                                           booleanize_formula(cdr(expr)));
            }
        }
        bool_memo_[expr] = result;
        return result;
    }

private:
    // Built through the node manager, so equal requests give the same node and set membership by
    // address works.
    node_ptr next_of(node_ptr expr) { return NodeMgr_find_node(abs_nodes_, NEXT, expr, nullptr); }

    bool is_boolean(node_ptr expr) {
        SymbType_ptr type = TypeChecker_get_expression_type(SymbTable_get_type_checker(abs_st_),
                                                            expr, nullptr);
        // An expression for which the checker gives no type counts as not Boolean.
        return type != nullptr && SymbType_is_boolean(type);
    }

    // Whether a scalar variable with a mirrored bit occurs (CASE nodes by their rest).
    bool has_scalar_mirrors(node_ptr expr) {
        if (expr == nullptr) {
            return false;
        }
        // The lookup does more than save time: it is where the entries seeded by set_up() make a
        // mirrored scalar answer true. With x seeded, x < y gives true through x, while y < 3
        // gives false, because y is unseeded and 3 is a leaf.
        auto found = has_mirror_memo_.find(expr);
        if (found != has_mirror_memo_.end()) {
            return found->second;
        }
        bool result;
        switch (node_get_type(expr)) {
        case ARRAY:
        case ATOM:
        case DOT:
        case BIT:
            // A variable that gets this far was not seeded. A BIT node is Boolean by itself and
            // needs no conversion.
            result = false;
            break;
        case CASE:
            result = !node_is_failure(cdr(expr)) && has_scalar_mirrors(cdr(expr));
            break;
        default:
            result = !node_is_leaf(expr) &&
                     (has_scalar_mirrors(car(expr)) || has_scalar_mirrors(cdr(expr)));
        }
        has_mirror_memo_[expr] = result;
        return result;
    }

    node_ptr booleanize(node_ptr atom) {
        // Normalisation has to come first, because booleanize_normalized() expects any CASE at the
        // top of the expression, with the relational atoms in its branches.
        return booleanize_normalized(PredicateNormaliser_normalise_expr(normaliser_, atom));
    }

    node_ptr booleanize_normalized(node_ptr expr) {
        // Keyed by the normalised expression, unlike bool_memo_, so two different atoms with the
        // same normal form share one conversion.
        auto found = atom_memo_.find(expr);
        if (found != atom_memo_.end()) {
            return found->second;
        }
        node_ptr result;
        int type = node_get_type(expr);
        if (type == TRUE || type == FALSE) {
            result = expr;
        } else if (type == CASE) {
            // Condition, value and rest are each tested on their own, so a branch without mirrored
            // scalars stays scalar. With x mirrored and y not, case c : x = 1; TRUE : y = 1; esac
            // has only x = 1 turned into bits.
            node_ptr cond = car(car(expr));
            node_ptr value = cdr(car(expr));
            node_ptr rest = cdr(expr);
            node_ptr new_rest = node_is_failure(rest)        ? rest
                                : has_scalar_mirrors(rest) ? booleanize_normalized(rest)
                                                           : rest;
            result = NodeMgr_find_node(
                abs_nodes_, CASE,
                NodeMgr_find_node(
                    abs_nodes_, COLON,
                    has_scalar_mirrors(cond) ? booleanize_normalized(cond) : cond,
                    has_scalar_mirrors(value) ? booleanize_normalized(value) : value),
                new_rest);
        } else if (has_scalar_mirrors(expr)) {
            // The conversion covers the whole atom, including variables that are not mirrored:
            // with only x mirrored, x = y also brings in the bits of y.
            result = Compile_detexpr2bexpr(abs_bdd_enc_, expr);
        } else {
            result = expr;
        }
        atom_memo_[expr] = result;
        return result;
    }

    // Assignments as equalities or set memberships, SMALLINIT dropped.
    node_ptr to_wff(node_ptr expr, std::unordered_map<node_ptr, node_ptr>& memo) {
        if (expr == nullptr || node_is_leaf(expr)) {
            return expr;
        }
        int type = node_get_type(expr);
        // The children of these nodes are parts of a name, not expressions, so the rewriting must
        // not go into them.
        if (type == ATOM || type == DOT || type == BIT) {
            return expr;
        }
        auto found = memo.find(expr);
        if (found != memo.end()) {
            return found->second;
        }
        node_ptr result;
        if (type == EQDEF) {
            // The type is asked for the right side as written, before it is rewritten. A set on
            // the right is a choice and becomes a membership: x := {1, 2} turns into x in {1, 2},
            // whereas x := 3 turns into x = 3. If no type is found, the equality is used.
            SymbType_ptr rhs_type = TypeChecker_get_expression_type(
                SymbTable_get_type_checker(conc_st_), cdr(expr), nullptr);
            node_ptr right = to_wff(cdr(expr), memo);
            node_ptr left = to_wff(car(expr), memo);
            bool is_set = rhs_type != nullptr && SymbType_is_set(rhs_type);
            result = NodeMgr_find_node(conc_nodes_, is_set ? SETIN : EQUAL, left, right);
        } else if (type == SMALLINIT) {
            result = to_wff(car(expr), memo);
        } else {
            node_ptr right = to_wff(cdr(expr), memo);
            node_ptr left = to_wff(car(expr), memo);
            result = NodeMgr_find_node(conc_nodes_, type, left, right);
        }
        memo[expr] = result;
        return result;
    }

    // The environments, the predicate map and the mirror list belong to the caller and must
    // outlive the engine; nothing here frees them.
    BrannocEnv_ptr concrete_;
    BrannocEnv_ptr abstract_;
    BiMap_ptr predicates_;
    NodeList_ptr mirrors_;
    QeStructuralOpts options_;
    SymbTable_ptr conc_st_ = nullptr;
    SymbTable_ptr abs_st_ = nullptr;
    NodeMgr_ptr abs_nodes_ = nullptr;
    NodeMgr_ptr conc_nodes_ = nullptr;
    ExprMgr_ptr abs_exprs_ = nullptr;
    BoolEnc_ptr abs_bool_enc_ = nullptr;
    BddEnc_ptr abs_bdd_enc_ = nullptr;
    BaseEnc_ptr abs_zent_enc_ = nullptr;
    DDMgr_ptr abs_dd_ = nullptr;
    // From here to qe_started_, the members record how far set_up() got. The destructor relies on
    // them, so a new step in set_up() needs its own record.
    SymbLayer_ptr layer_ = nullptr;
    bool model_in_class_ = false;
    bool in_bool_enc_ = false;
    bool in_bdd_enc_ = false;
    bool in_zent_enc_ = false;
    bool qe_started_ = false;
    // Owned here and released by the destructor, as is the normaliser.
    Set_t important_ = nullptr;
    PredicateNormaliser_ptr normaliser_ = nullptr;
    node_ptr p_ = nullptr;
    // The three memos are keyed by nodes of the abstract environment. They depend on important_,
    // so they would be stale if the set of mirrors changed after set_up().
    std::unordered_map<node_ptr, node_ptr> bool_memo_;
    std::unordered_map<node_ptr, bool> has_mirror_memo_;
    std::unordered_map<node_ptr, node_ptr> atom_memo_;
};

// Owns one BDD reference and gives it up at the end of the scope. If the transition abstraction
// throws, the finished initial-state BDD is still released.
struct HeldBdd {
    DDMgr_ptr dd;
    bdd_ptr bdd = nullptr;
    explicit HeldBdd(DDMgr_ptr manager) : dd(manager) {}
    ~HeldBdd() {
        if (bdd != nullptr) {
            bdd_free(dd, bdd);
        }
    }
    HeldBdd(const HeldBdd&) = delete;
    HeldBdd& operator=(const HeldBdd&) = delete;
};

// The abstract initial states and transitions; the engine's temporary layer is gone when this
// returns.
void structural_abstraction(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                            BiMap_ptr predicates, NodeList_ptr mirrors, SexpFsm_ptr fsm,
                            QeStructuralOpts options, HeldBdd& abs_init, HeldBdd& abs_trans) {
    // A local object, so its destructor takes the temporary layer away both on return and on an
    // exception.
    StructuralAbstraction ctx(concrete, abstract, predicates, mirrors, options);
    ctx.set_up();
    ExprMgr_ptr exprs = ctx.exprs();
    node_ptr init = ctx.port_formula(SexpFsm_get_init(fsm));
    node_ptr invar = ctx.port_formula(SexpFsm_get_invar(fsm));
    node_ptr trans = ctx.port_formula(SexpFsm_get_trans(fsm));
    // The current-state constraint: the predicate definitions together with the invariant. It
    // links the predicate variables to the concrete ones that are about to be eliminated.
    node_ptr pv = ExprMgr_and(exprs, ctx.p(), invar);
    abs_init.bdd =
        ctx.abstract_formula(ctx.booleanize_formula(init), ctx.booleanize_formula(pv));
    // A transition is constrained at both ends, so the definitions and the invariant are repeated
    // over next variables. For v0 <-> x < 3 this adds next(v0) <-> next(x) < 3, without which the
    // next predicate variables would be unconstrained.
    node_ptr j = ExprMgr_and(exprs, pv, abstraction_make_next(abstract, pv));
    // Formula and context are booleanised alike, so a mirrored scalar is expressed through the
    // same bits in both.
    abs_trans.bdd =
        ctx.abstract_formula(ctx.booleanize_formula(trans), ctx.booleanize_formula(j));
}

} // namespace

BddFsm_ptr Abstraction_Structural_overapprox_bddfsm_from_sexpfsm(
    BrannocEnv_ptr concrete, BrannocEnv_ptr abstract, BiMap_ptr predicates, NodeList_ptr mirrors,
    SexpFsm_ptr fsm, QeStructuralOpts options) {
    auto dd = (DDMgr_ptr)BrannocEnv_get_value(abstract, ENV_DD_MGR);
    // The holders live outside the engine's scope, so the two BDDs outlast the temporary layer and
    // are released once the FSM has been built.
    HeldBdd abs_init(dd);
    HeldBdd abs_trans(dd);
    structural_abstraction(concrete, abstract, predicates, mirrors, fsm, options, abs_init,
                           abs_trans);
    // Made once the temporary layer left the encoding: the FSM's variable cubes are the model's.
    return abstraction_bddfsm_from_bdd(abstract, abs_init.bdd, abs_trans.bdd,
                                       JusticeList_create(dd), CompassionList_create(dd));
}
