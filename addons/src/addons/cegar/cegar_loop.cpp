// The counterexample-guided refinement loop: the property is abstracted with the manager's
// predicates and mirrors, checked on the abstract model, and every abstract counterexample is
// either confirmed on the concrete model by the refiner or turned into new predicates.

#include "addons/src/addons/cegar/cegar.h"

#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "addons/src/addons/cegar/refzent/refzent.h"
#include "addons/src/addons/patterns/patterns.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/sexp/BoolSexpFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/prop/Prop.h"
#include "core/prop/PropDb.h"
#include "core/set/set.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/stream_mgr.h"

#include <algorithm>

namespace {

#define INVALID_CODE(env) abstraction_invalid_code((env), __FILE__, __LINE__, __func__)

template <typename T> T value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

// The theories the interpolating refiner handles: Booleans, mixed linear arithmetic, words.
const int kInterpolationTheories = 1 | 8 | 16;

// Where a CTL property stands for the loop: an abstract "true" proves it only when every path of
// the over-approximation preserves it (no existential path operator in negation normal form),
// and a concrete path that follows an abstract counterexample refutes it only when a single path
// is a counterexample (no choice between path formulas at one state, no path formula that must
// hold along a path or at an eventual state).
enum class Fragment { linear = 0, branching = 1, existential = 2 };

Fragment worst(Fragment a, Fragment b) {
    return std::max(a, b);
}

bool is_path_operator(int type) {
    switch (type) {
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG:
    case EU:
    case AU:
    case EBF:
    case ABF:
    case EBG:
    case ABG:
    case EBU:
    case ABU:
        return true;
    default:
        return false;
    }
}

bool is_existential(int type) {
    switch (type) {
    case EX:
    case EF:
    case EG:
    case EU:
    case EBF:
    case EBG:
    case EBU:
        return true;
    default:
        return false;
    }
}

bool has_path_operator(node_ptr f) {
    if (f == nullptr || cegar_is_leaf(node_get_type(f))) {
        return false;
    }
    return is_path_operator(node_get_type(f)) || has_path_operator(car(f)) ||
           has_path_operator(cdr(f));
}

Fragment fragment(node_ptr f, bool positive);

bool has_next(node_ptr f) {
    if (f == nullptr || cegar_is_leaf(node_get_type(f))) {
        return false;
    }
    return node_get_type(f) == NEXT || has_next(car(f)) || has_next(cdr(f));
}

// The fragment of a formula that must be free of path operators.
Fragment state_formula(node_ptr f, bool positive) {
    Fragment result = fragment(f, positive);
    return has_path_operator(f) ? worst(result, Fragment::branching) : result;
}

// A formula met under both polarities.
Fragment both_polarities(node_ptr f) {
    return worst(fragment(f, true), fragment(f, false));
}

// The path operator in negation normal form is universal; its counterexample is a witness of the
// dual existential operator.
Fragment universal_operator(node_ptr f, bool positive) {
    int type = node_get_type(f);
    switch (type) {
    case AX:
    case EX:
    case AG:
    case EF:
    case ABG:
    case EBF:
        // A path to one state that violates the argument.
        return fragment(car(f), positive);
    case AF:
    case EG:
    case ABF:
    case EBG:
        // The argument fails at every state of the path.
        return state_formula(car(f), positive);
    case AU:
        // A[f U g]: g fails along the path, f and g fail at its end.
        return worst(fragment(car(f), positive), state_formula(cdr(f), positive));
    case EU:
        // Not E[f U g]: f holds along a path, g at its end.
        return worst(state_formula(car(f), positive), fragment(cdr(f), positive));
    case ABU:
    case EBU:
        return worst(state_formula(car(car(f)), positive), state_formula(cdr(car(f)), positive));
    default:
        return Fragment::existential;
    }
}

Fragment disjunction(node_ptr a, bool pa, node_ptr b, bool pb) {
    Fragment result = worst(fragment(a, pa), fragment(b, pb));
    if (has_path_operator(a) && has_path_operator(b)) {
        result = worst(result, Fragment::branching);
    }
    return result;
}

Fragment fragment(node_ptr f, bool positive) {
    if (!has_path_operator(f)) {
        return Fragment::linear;
    }
    int type = node_get_type(f);
    if (is_path_operator(type)) {
        bool universal = is_existential(type) ? !positive : positive;
        if (!universal) {
            return Fragment::existential;
        }
        return universal_operator(f, positive);
    }
    switch (type) {
    case NOT:
        return fragment(car(f), !positive);
    case AND:
        if (positive) {
            return worst(fragment(car(f), true), fragment(cdr(f), true));
        }
        return disjunction(car(f), false, cdr(f), false);
    case OR:
        if (positive) {
            return disjunction(car(f), true, cdr(f), true);
        }
        return worst(fragment(car(f), false), fragment(cdr(f), false));
    case IMPLIES:
        if (positive) {
            return disjunction(car(f), false, cdr(f), true);
        }
        return worst(fragment(car(f), true), fragment(cdr(f), false));
    case CASE:
    case IFTHENELSE: {
        node_ptr cond = car(car(f));
        Fragment result = worst(fragment(cdr(car(f)), positive), fragment(cdr(f), positive));
        // One branch applies at a state unless the condition is itself a path formula.
        if (has_path_operator(cond)) {
            result = worst(worst(result, both_polarities(cond)), Fragment::branching);
        }
        return result;
    }
    default: {
        // IFF, XOR, XNOR and the rest: both polarities, and a choice at the state.
        Fragment result = Fragment::branching;
        for (node_ptr child : {car(f), cdr(f)}) {
            result = worst(result, both_polarities(child));
        }
        return result;
    }
    }
}

// The hierarchy's property kind (SPEC, LTLSPEC, INVARSPEC) of a property type.
int spec_kind(BrannocEnv_ptr env, PropType type) {
    switch (type) {
    case Prop_Ctl:
        return SPEC;
    case Prop_Ltl:
        return LTLSPEC;
    case Prop_Invar:
        return INVARSPEC;
    default:
        INVALID_CODE(env);
    }
}

// The abstract property's expression core as the abstract hierarchy's one property.
void publish_property(BrannocEnv_ptr abstract, Prop_ptr prop) {
    auto hierarchy = value<FlatHierarchy_ptr>(abstract, ENV_FLAT_HIERARCHY);
    if (hierarchy == nullptr) {
        return;
    }
    NodeMgr_ptr nodes = value<NodeMgr_ptr>(abstract, ENV_NODE_MGR);
    int kind = spec_kind(abstract, Prop_get_type(prop));
    node_ptr spec = NodeMgr_new_node(
        nodes, kind, NodeMgr_find_node(nodes, CONTEXT, nullptr, Prop_get_expr_core(prop)), nullptr);
    node_ptr list = NodeMgr_cons(nodes, spec, nullptr);
    switch (kind) {
    case SPEC:
        FlatHierarchy_set_spec(hierarchy, list);
        break;
    case LTLSPEC:
        FlatHierarchy_set_ltlspec(hierarchy, list);
        break;
    default:
        FlatHierarchy_set_invarspec(hierarchy, list);
        break;
    }
}

void set_fsms(BrannocEnv_ptr abstract, Prop_ptr prop) {
    Prop_set_scalar_sexp_fsm(prop, BrannocEnv_has_value(abstract, ENV_SEXP_FSM)
                                       ? value<SexpFsm_ptr>(abstract, ENV_SEXP_FSM)
                                       : nullptr);
    Prop_set_bool_sexp_fsm(prop, BrannocEnv_has_value(abstract, ENV_BOOL_FSM)
                                     ? value<BoolSexpFsm_ptr>(abstract, ENV_BOOL_FSM)
                                     : nullptr);
    Prop_set_bdd_fsm(prop, BrannocEnv_has_value(abstract, ENV_BDD_FSM)
                               ? value<BddFsm_ptr>(abstract, ENV_BDD_FSM)
                               : nullptr);
}

void clear_fsms(Prop_ptr prop) {
    Prop_set_scalar_sexp_fsm(prop, nullptr);
    Prop_set_bool_sexp_fsm(prop, nullptr);
    Prop_set_bdd_fsm(prop, nullptr);
    Prop_set_status(prop, Prop_Unchecked);
}

// The option "counter_examples" of an environment on for the guard's life.
class CounterExamplesOn {
public:
    explicit CounterExamplesOn(BrannocEnv_ptr env)
        : opts_(value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER)), saved_(opt_counter_examples(opts_)) {
        set_counter_examples(opts_);
    }
    ~CounterExamplesOn() {
        if (saved_) {
            set_counter_examples(opts_);
        } else {
            unset_counter_examples(opts_);
        }
    }
    CounterExamplesOn(const CounterExamplesOn&) = delete;
    CounterExamplesOn& operator=(const CounterExamplesOn&) = delete;

private:
    OptsHandler_ptr opts_;
    bool saved_;
};

// What one call holds; released however the call ends.
class Loop {
public:
    Loop(AbstractionMgr_ptr mgr, Prop_ptr prop)
        : mgr(mgr), concrete(AbstractionMgr_get_concrete_environment(mgr)),
          abstract(AbstractionMgr_get_abstract_environment(mgr)), prop(prop),
          normaliser(PredicateNormaliser_create(value<SymbTable_ptr>(concrete, ENV_SYMB_TABLE))) {}
    ~Loop() {
        if (refiner_made) {
            Refzent_unmake(refiner);
        }
        if (refiner != nullptr) {
            Refzent_destroy(refiner);
        }
        if (abstract_prop != nullptr) {
            clear_fsms(abstract_prop);
        }
        if (AbstractionMgr_has_been_made(mgr)) {
            AbstractionMgr_unmake(mgr);
        }
        PredicateNormaliser_destroy(normaliser);
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // Flattened with DEFINEs expanded and normalised by the master normaliser.
    node_ptr flattened(node_ptr expr) const {
        node_ptr flat =
            Compile_FlattenSexpExpandDefine(value<SymbTable_ptr>(concrete, ENV_SYMB_TABLE), expr,
                                            nullptr);
        return MasterNormalizer_normalize_node(
            value<MasterNormalizer_ptr>(concrete, ENV_NODE_NORMALIZER), flat);
    }

    bool names_input(node_ptr expr) const {
        SymbTable_ptr st = value<SymbTable_ptr>(concrete, ENV_SYMB_TABLE);
        Set_t vars = abstraction_get_vars_of_expr(concrete, expr);
        bool found = false;
        for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            auto var = (node_ptr)Set_GetMember(vars, it);
            int type = node_get_type(var);
            if (type == BIT || type == NEXT) {
                var = car(var);
            }
            found = found || SymbTable_is_symbol_input_var(st, var);
        }
        Set_ReleaseSet(vars);
        return found;
    }

    // Adds the refinement's new predicates and mirrors; whether there was one.
    bool refine(NodeList_ptr refinement) {
        SymbTable_ptr st = value<SymbTable_ptr>(concrete, ENV_SYMB_TABLE);
        bool added = false;
        for (ListIter_ptr it = NodeList_get_first_iter(refinement); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            node_ptr element = NodeList_get_elem_at(refinement, it);
            int type = node_get_type(element);
            // A relation between two times is no predicate of a state.
            if (type == TRUE || type == FALSE || has_next(element)) {
                continue;
            }
            if (SymbTable_is_symbol_var(st, element)) {
                if (!AbstractionMgr_has_mirror(mgr, element)) {
                    AbstractionMgr_add_mirror(mgr, element);
                    added = true;
                }
                continue;
            }
            node_ptr flat = flattened(element);
            // A formula over inputs is no predicate of a state.
            if (names_input(flat)) {
                continue;
            }
            node_ptr pred = PredicateNormaliser_normalise_expr(normaliser, flat);
            if (!AbstractionMgr_has_predicate(mgr, pred)) {
                AbstractionMgr_add_predicate(mgr, pred);
                added = true;
            }
        }
        return added;
    }

    AbstractionMgr_ptr mgr;
    BrannocEnv_ptr concrete;
    BrannocEnv_ptr abstract;
    Prop_ptr prop;
    Prop_ptr abstract_prop = nullptr;
    PredicateNormaliser_ptr normaliser;
    Refzent_ptr refiner = nullptr;
    bool refiner_made = false;
};

} // namespace

int Cegar_loop(AbstractionMgr_ptr mgr, int prop_index, int max_iterations, CegarOpts opts) {
    BrannocEnv_ptr concrete = AbstractionMgr_get_concrete_environment(mgr);
    BrannocEnv_ptr abstract = AbstractionMgr_get_abstract_environment(mgr);
    StreamMgr_ptr streams = value<StreamMgr_ptr>(concrete, ENV_STREAM_MANAGER);
    if (opts.method < CEGAR_REFINEMENT_ITP || opts.method > CEGAR_REFINEMENT_UC) {
        INVALID_CODE(concrete);
    }
    Prop_ptr prop = PropDb_get_prop_at_index(value<PropDb_ptr>(concrete, ENV_PROP_DB), prop_index);
    if (prop == nullptr) {
        INVALID_CODE(concrete);
    }
    PropType type = Prop_get_type(prop);
    spec_kind(concrete, type);

    if (opts.method == CEGAR_REFINEMENT_ITP &&
        Haldrin_compile_check_theory_fsm_constraints_report(
            concrete, value<SexpFsm_ptr>(concrete, ENV_SEXP_FSM), kInterpolationTheories) != 0) {
        return 1;
    }

    Loop loop(mgr, prop);
    node_ptr formula = loop.flattened(Prop_get_expr_core(prop));
    if (type == Prop_Ctl) {
        switch (fragment(formula, true)) {
        case Fragment::existential:
            StreamMgr_print_error(streams,
                                  "CEGAR: the property is not in the universal fragment of CTL\n");
            return 1;
        case Fragment::branching:
            StreamMgr_print_error(streams,
                                  "CEGAR: the property has counterexamples that are not paths\n");
            return 1;
        case Fragment::linear:
            break;
        }
    }

    node_ptr abstract_formula = abstract_property(mgr, loop.normaliser, formula);
    auto abstract_db = value<PropDb_ptr>(abstract, ENV_PROP_DB);
    int abstract_index = PropDb_prop_create_and_add(
        abstract_db, value<SymbTable_ptr>(abstract, ENV_SYMB_TABLE), abstract_formula, type);
    if (abstract_index < 0) {
        return 1;
    }
    loop.abstract_prop = PropDb_get_prop_at_index(abstract_db, abstract_index);

    RefzentCfg cfg;
    Refzent_cfg_init(&cfg);
    cfg.method = opts.method;
    loop.refiner = Refzent_create(cfg, mgr, prop_index);
    int counter = 0;
    bool genuine = false;
    for (;;) {
        AbstractionMgr_make(mgr, opts.abstraction);
        publish_property(abstract, loop.abstract_prop);
        set_fsms(abstract, loop.abstract_prop);
        {
            CounterExamplesOn on(abstract);
            Prop_verify(loop.abstract_prop);
        }
        if (Prop_get_status(loop.abstract_prop) == Prop_True) {
            Prop_set_status(prop, Prop_True);
            clear_fsms(loop.abstract_prop);
            AbstractionMgr_unmake(mgr);
            break;
        }
        int trace = Prop_get_trace(loop.abstract_prop);
        clear_fsms(loop.abstract_prop);
        AbstractionMgr_unmake(mgr);
        if (trace <= 0) {
            // No abstract counterexample to examine.
            break;
        }
        Refzent_make(loop.refiner, trace - 1);
        loop.refiner_made = true;
        if (Refzent_genuine(loop.refiner)) {
            genuine = true;
            Prop_set_status(prop, Prop_False);
            loop.refiner_made = false;
            Refzent_unmake(loop.refiner);
            break;
        }
        ++counter;
        if (counter >= max_iterations) {
            loop.refiner_made = false;
            Refzent_unmake(loop.refiner);
            break;
        }
        NodeList_ptr refinement = Refzent_refinement(loop.refiner);
        loop.refiner_made = false;
        Refzent_unmake(loop.refiner);
        bool added = false;
        try {
            added = loop.refine(refinement);
        } catch (...) {
            NodeList_destroy(refinement);
            throw;
        }
        NodeList_destroy(refinement);
        if (!added) {
            break;
        }
    }
    Refzent_destroy(loop.refiner);
    loop.refiner = nullptr;
    if (genuine && opt_counter_examples(value<OptsHandler_ptr>(concrete, ENV_OPTS_HANDLER))) {
        Prop_set_trace(prop, TraceMgr_get_size(value<TraceMgr_ptr>(concrete, ENV_TRACE_MGR)));
    }
    return 0;
}
