// Witness and counterexample paths of CTL formulas.

#include "core/mc/mc_explain.h"

#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbCache.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/base/BaseEnc.h"
#include "core/mc/mc.h"
#include "core/mc/mc_private.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <string>

namespace {

// What the explaining functions take from the machine and the environment.
class Explainer {
public:
    Explainer(BddFsm_ptr fsm, BddEnc_ptr enc)
        : fsm(fsm), enc(enc), dd(BddEnc_get_dd_manager(enc)), env(mc_fsm_environment(fsm)),
          nodes(mc_env_value<NodeMgr_ptr>(env, ENV_NODE_MGR)),
          opts(mc_env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER)),
          logger(mc_env_value<Logger_ptr>(env, ENV_LOGGER)),
          errors(mc_env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER)) {}

    bool verbose(int level) const { return opt_verbose_level_gt(opts, level); }

    // A path is a list with the newest entry first: state cell, input cell, state cell, and so on
    // down to the first state set. The car of each cell is a BDD stored as a node pointer.
    static bdd_ptr head(node_ptr path) { return (bdd_ptr)car(path); }
    // Puts the BDD (whose reference the path takes) in place of the cell's.
    void replace(node_ptr cell, bdd_ptr value) const {
        // The old BDD is freed first, so value must carry a reference of its own and not lean on
        // the one in the cell.
        bdd_free(dd, head(cell));
        setcar(cell, (node_ptr)value);
    }
    // Takes over the reference to value. Path cells are changed by setcar and freed singly, so
    // they come from NodeMgr_cons and not from NodeMgr_find_node, which shares equal nodes.
    node_ptr push(node_ptr path, bdd_ptr value) const {
        return NodeMgr_cons(nodes, (node_ptr)value, path);
    }
    // Conses the inputs from the head set to the states, then the states themselves.
    node_ptr push_step(node_ptr path, bdd_ptr states) const {
        // The inputs are computed while the head is still the source set. The states are
        // duplicated, so the caller keeps its own reference.
        bdd_ptr inputs = BddFsm_states_to_states_get_inputs(fsm, head(path), states);
        return push(push(path, inputs), bdd_dup(states));
    }
    // The set within the fair states when the option says so.
    bdd_ptr fair_target(bdd_ptr set) const {
        if (!opt_use_fair_states(opts)) {
            return bdd_dup(set);
        }
        DdHeld fair(dd, BddFsm_get_fair_states(fsm));
        return bdd_and(dd, set, fair.get());
    }
    bdd_ptr pick_state(bdd_ptr set) const { return BddEnc_pick_one_state(enc, set); }
    bdd_ptr pick_input(bdd_ptr set) const { return BddEnc_pick_one_input(enc, set); }
    // One input that leads from the state to the successor.
    bdd_ptr input_between(bdd_ptr from, bdd_ptr to) const {
        DdHeld inputs(dd, BddFsm_states_to_states_get_inputs(fsm, from, to));
        return pick_input(inputs.get());
    }
    // Prints the node last given to ErrorMgr_set_the_node, so that call must come before the
    // explaining function runs.
    void log_searching() const {
        if (verbose(1)) {
            Logger_nlog(logger, mc_env_value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER),
                        "searching (counter)example for %N\n", ErrorMgr_get_the_node(errors));
        }
    }

    // Chooses single states backward from the cell down to the cell stop (both state cells):
    // each predecessor lies in the stored set, in the restriction when given, and has a
    // transition under the stored inputs into the state chosen after it.
    void refine_backward(node_ptr cell, node_ptr stop, bdd_ptr restriction,
                         const char* caller) const {
        // On a path s2, i2, s1, i1, s0 with stop s0, s2 is kept as it is, then s1 and s0 are
        // narrowed. The starting cell must already hold its final state, and each stored set must
        // contain a predecessor of the state chosen above it, or there is nothing to pick.
        while (cell != stop) {
            bdd_ptr t = head(cell);
            mc_explain_debug_check_not_empty_state(fsm, enc, t, caller);
            node_ptr input_cell = cdr(cell);
            node_ptr previous = cdr(input_cell);
            DdHeld back(dd, BddFsm_get_constrained_backward_image(fsm, t, head(input_cell)));
            back.reset(bdd_and(dd, back.get(), head(previous)));
            if (restriction != nullptr) {
                back.reset(bdd_and(dd, back.get(), restriction));
            }
            bdd_ptr p = pick_state(back.get());
            // The old input set has served the backward image above, so it can now give way to one
            // input. t stays valid because its cell is not touched.
            replace(input_cell, input_between(p, t));
            replace(previous, p);
            cell = previous;
        }
    }

    BddFsm_ptr fsm;
    BddEnc_ptr enc;
    DDMgr_ptr dd;
    // Must stay declared before the fields below: their initializers read env, and members are
    // initialized in declaration order.
    BrannocEnv_ptr env;
    NodeMgr_ptr nodes;
    OptsHandler_ptr opts;
    Logger_ptr logger;
    ErrorMgr_ptr errors;
};

node_ptr find(const Explainer& x, int type, node_ptr left, node_ptr right = nullptr) {
    return NodeMgr_find_node(x.nodes, type, left, right);
}

bdd_ptr evaluate(const Explainer& x, node_ptr formula, node_ptr context) {
    return eval_ctl_spec(x.fsm, x.enc, formula, context);
}

// The number of state steps from the head down to the cell stop; -1 when stop is not met.
int steps_until(node_ptr path, node_ptr stop) {
    // On a path s2, i2, s1, i1, s0, the head counts as 0 and s0 as 2, since each round skips an
    // input cell as well.
    int count = 0;
    for (node_ptr cell = path; cell != nullptr; cell = cdr(cdr(cell))) {
        if (cell == stop) {
            return count;
        }
        ++count;
        // The first state set has no input cell under it, so the double cdr must not be taken
        // there.
        if (cdr(cell) == nullptr) {
            break;
        }
    }
    return -1;
}

// Conses copies of the head set until the path holds the wanted number of steps above the
// cell base.
node_ptr fill_steps(const Explainer& x, node_ptr path, node_ptr base, int wanted) {
    // With 2 steps held and 5 wanted, three copies are added. The set has already come out as its
    // own successor set, so further images would only repeat it.
    int held = steps_until(path, base);
    for (; held < wanted; ++held) {
        path = x.push_step(path, Explainer::head(path));
    }
    return path;
}

// The prefix phase of the bounded explanations: inf steps forward from the head set, each to the
// image of the set before (within f when given); once a set repeats, copies of it fill the
// remaining steps. Null, with the added cells freed, when an image is empty.
node_ptr prefix_steps(const Explainer& x, node_ptr path, bdd_ptr f, int inf, const char* name) {
    node_ptr current = path;
    for (int k = 0; k < inf; ++k) {
        bdd_ptr s = Explainer::head(current);
        if (x.verbose(1)) {
            Logger_log(x.logger, "%s: iteration %d: states = %g, BDD nodes = %d\n", name, k,
                       BddEnc_count_states_of_bdd(x.enc, s), bdd_size(x.dd, s));
        }
        // Steps may leave only from states in f, yet the cell keeps the whole of s;
        // refine_backward applies f later when it picks single states.
        DdHeld from(x.dd, f != nullptr ? bdd_and(x.dd, s, f) : bdd_dup(s));
        DdHeld next(x.dd, BddFsm_get_forward_image(x.fsm, from.get()));
        if (bdd_is_false(x.dd, next.get())) {
            mc_path_free_until(x.enc, current, path);
            return nullptr;
        }
        // Equal sets share one BDD, so comparing pointers is enough to see that the set repeats.
        bool unchanged = next.get() == s;
        current = x.push_step(current, next.get());
        if (unchanged) {
            return fill_steps(x, current, path, inf);
        }
    }
    return current;
}

// Looks through a name to the formula behind it: a parameter or define is explained by its body,
// in the context stored with that body. Constants and variables give null, which tells the caller
// that there is nothing to extend.
node_ptr explain_name(const Explainer& x, node_ptr path, node_ptr formula, node_ptr context) {
    SymbTable_ptr table = BaseEnc_get_symb_table(BASE_ENC(x.enc));
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(table, formula, context);
    node_ptr name = ResolveSymbol_get_resolved_name(resolved);
    if (ResolveSymbol_is_ambiguous(resolved)) {
        char* message = ResolveSymbol_get_error_message(
            resolved, mc_env_value<MasterPrinter_ptr>(x.env, ENV_WFF_PRINTER));
        std::string text = message != nullptr ? message : "";
        MMfree(message);
        ErrorMgr_rpterr(x.errors, "%s", text.c_str());
    }
    if (ResolveSymbol_is_parameter(resolved)) {
        return explain(x.fsm, x.enc, path, SymbTable_get_actual_parameter(table, name),
                       SymbTable_get_actual_parameter_context(table, name));
    }
    if (ResolveSymbol_is_define(resolved)) {
        return explain(x.fsm, x.enc, path, SymbTable_get_define_body(table, name),
                       SymbTable_get_define_context(table, name));
    }
    if (ResolveSymbol_is_constant(resolved) || ResolveSymbol_is_var(resolved)) {
        return nullptr;
    }
    // An array reference that does not resolve as a name is flattened and explained again; the
    // context is used up by the flattening, hence the null.
    if (ResolveSymbol_is_undefined(resolved) && node_get_type(formula) == ARRAY) {
        return explain(x.fsm, x.enc, path, Compile_FlattenSexp(table, formula, context), nullptr);
    }
    ErrorMgr_error_undefined(x.errors, name);
}

// Explains the operand from the extended path p; p itself when that gives nothing.
node_ptr explain_further(const Explainer& x, node_ptr p, node_ptr formula, node_ptr context) {
    // Null here means that the operator itself had no witness, and it is passed on. A null from
    // the operand below does not discard p, which is already a complete path for the operator.
    if (p == nullptr) {
        return nullptr;
    }
    node_ptr q = explain(x.fsm, x.enc, p, formula, context);
    return q != nullptr ? q : p;
}

node_ptr explain_ebu_node(const Explainer& x, node_ptr path, node_ptr n, node_ptr context) {
    DdHeld f(x.dd, evaluate(x, car(car(n)), context));
    DdHeld g(x.dd, evaluate(x, cdr(car(n)), context));
    int inf = BddEnc_eval_num(x.enc, car(cdr(n)), context);
    int sup = BddEnc_eval_num(x.enc, cdr(cdr(n)), context);
    ErrorMgr_set_the_node(x.errors, n);
    node_ptr p = ebu_explain(x.fsm, x.enc, path, f.get(), g.get(), inf, sup);
    return explain_further(x, p, cdr(car(n)), context);
}

node_ptr range(const Explainer& x, node_ptr low, node_ptr high) {
    return find(x, TWODOTS, low, high);
}

} // namespace

// Frees each cell above stop together with the BDD in it; stop itself is kept. Those cells must
// belong to this path alone. With path equal to stop nothing is freed, which callers rely on when
// they may have added no cells.
void mc_path_free_until(BddEnc_ptr enc, node_ptr path, node_ptr stop) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    NodeMgr_ptr nodes =
        mc_env_value<NodeMgr_ptr>(EnvObject_get_environment(ENV_OBJECT(dd)), ENV_NODE_MGR);
    while (path != nullptr && path != stop) {
        node_ptr next = cdr(path);
        bdd_free(dd, (bdd_ptr)car(path));
        NodeMgr_free_node(nodes, path);
        path = next;
    }
}

// Null leaves the given path with the caller. On any other result the caller must go on from that
// result only, as explain_and may have freed the head cell it was given.
node_ptr explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula,
                 node_ptr context) {
    return explain_recur(fsm, enc, path, formula, context);
}

// EX, EU, EG, EBU, EBG and AND have builders of their own. The remaining temporal operators are
// rewritten into these by duality and sent through explain again, so a universal formula is
// explained by the witness of its negation.
node_ptr explain_recur(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula,
                       node_ptr context) {
    if (path == nullptr || formula == nullptr) {
        return nullptr;
    }
    Explainer x(fsm, enc);
    EntryPoints_set_yylineno(node_get_lineno(formula));
    node_ptr n = formula;
    switch (node_get_type(n)) {
    case CONTEXT:
        return explain(fsm, enc, path, cdr(n), car(n));
    case EX: {
        DdHeld f(x.dd, evaluate(x, car(n), context));
        ErrorMgr_set_the_node(x.errors, n);
        return explain_further(x, ex_explain(fsm, enc, path, f.get()), car(n), context);
    }
    case EU: {
        DdHeld f(x.dd, evaluate(x, car(n), context));
        DdHeld g(x.dd, evaluate(x, cdr(n), context));
        ErrorMgr_set_the_node(x.errors, n);
        return explain_further(x, eu_explain(fsm, enc, path, f.get(), g.get()), cdr(n), context);
    }
    case EG: {
        DdHeld g(x.dd, evaluate(x, car(n), context));
        ErrorMgr_set_the_node(x.errors, n);
        // The witness ends by closing a loop, so it is not extended with the operand as the EX and
        // EU paths are.
        return eg_explain(fsm, enc, path, g.get());
    }
    case EBU:
        return explain_ebu_node(x, path, n, context);
    case EBG: {
        DdHeld g(x.dd, evaluate(x, car(n), context));
        int inf = BddEnc_eval_num(enc, car(cdr(n)), context);
        int sup = BddEnc_eval_num(enc, cdr(cdr(n)), context);
        ErrorMgr_set_the_node(x.errors, n);
        return ebg_explain(fsm, enc, path, g.get(), inf, sup);
    }
    case AND:
        return explain_and(fsm, enc, path, n, context);
    case IMPLIES:
    case IFF:
    case OR:
    case NOT: {
        // The first operand that yields a path wins. NOT has no second operand, so its second call
        // gets a null formula and returns null; the outer NOT of the rewrites below is passed
        // through this way.
        node_ptr left = explain(fsm, enc, path, car(n), context);
        if (left != nullptr) {
            return left;
        }
        return explain(fsm, enc, path, cdr(n), context);
    }
    case AX:
        return explain(fsm, enc, path, find(x, NOT, find(x, EX, find(x, NOT, car(n)))), context);
    case EF:
        return explain(
            fsm, enc, path,
            find(x, EU, ExprMgr_true(mc_env_value<ExprMgr_ptr>(x.env, ENV_EXPR_MANAGER)), car(n)),
            context);
    case AF:
        return explain(fsm, enc, path, find(x, NOT, find(x, EG, find(x, NOT, car(n)))), context);
    case AG: {
        // AG f becomes !E[true U !f], so the path leads to a state where f fails.
        node_ptr all = ExprMgr_true(mc_env_value<ExprMgr_ptr>(x.env, ENV_EXPR_MANAGER));
        return explain(fsm, enc, path, find(x, NOT, find(x, EU, all, find(x, NOT, car(n)))),
                       context);
    }
    case AU: {
        // A[f U g] becomes !(E[!g U (!f & !g)] | EG !g): it fails when f stops before g has come,
        // or when g never comes. The OR case tries these two in that order.
        node_ptr not_f = find(x, NOT, car(n));
        node_ptr not_g = find(x, NOT, cdr(n));
        node_ptr until = find(x, EU, not_g, find(x, AND, not_f, not_g));
        return explain(fsm, enc, path, find(x, NOT, find(x, OR, until, find(x, EG, not_g))),
                       context);
    }
    case EBF: {
        node_ptr all = ExprMgr_true(mc_env_value<ExprMgr_ptr>(x.env, ENV_EXPR_MANAGER));
        // The inner EU node only carries the pair (true, operand) that an EBU node keeps in its
        // car; it is not evaluated as an until.
        return explain(fsm, enc, path, find(x, EBU, find(x, EU, all, car(n)), cdr(n)), context);
    }
    case ABF:
        return explain(fsm, enc, path, find(x, NOT, find(x, EBG, find(x, NOT, car(n)), cdr(n))),
                       context);
    case ABG:
        return explain(fsm, enc, path, find(x, NOT, find(x, EBF, find(x, NOT, car(n)), cdr(n))),
                       context);
    case ABU: {
        ExprMgr_ptr exprs = mc_env_value<ExprMgr_ptr>(x.env, ENV_EXPR_MANAGER);
        // Builds the ways in which A[f U g] over m..k can fail. With m = 2 and k = 5, either f
        // fails at a step in 0..1, or, counted from step 2 over 0..3, g stays false throughout or
        // f and g are both false before g has come.
        node_ptr f = car(car(n));
        node_ptr g = cdr(car(n));
        node_ptr m = car(cdr(n));
        node_ptr k = cdr(cdr(n));
        node_ptr zero = ExprMgr_number(exprs, 0);
        node_ptr not_f = find(x, NOT, f);
        node_ptr not_g = find(x, NOT, g);
        node_ptr early = find(x, MINUS, m, ExprMgr_number(exprs, 1));
        node_ptr window = find(x, MINUS, k, m);
        node_ptr fails_before = find(x, EBF, not_f, range(x, zero, early));
        node_ptr never = find(x, EBG, not_g, range(x, zero, window));
        node_ptr breaks =
            find(x, EBU, find(x, EU, not_g, find(x, AND, not_f, not_g)), range(x, zero, window));
        // The range m..m puts the remaining condition at step m alone, which is why its inner
        // ranges start again from 0.
        node_ptr after = find(x, EBG, find(x, OR, never, breaks), range(x, m, m));
        return explain(fsm, enc, path, find(x, NOT, find(x, OR, fails_before, after)), context);
    }
    case ATOM:
    case DOT:
    case ARRAY:
        return explain_name(x, path, n, context);
    default:
        return nullptr;
    }
}

// Narrows the head in place to the states that satisfy the formula and returns the same cell. When
// there are none it returns null and leaves the path untouched.
node_ptr explain_eval(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula,
                      node_ptr context) {
    if (path == nullptr) {
        return nullptr;
    }
    Explainer x(fsm, enc);
    DdHeld value(x.dd, evaluate(x, formula, context));
    DdHeld s(x.dd, bdd_and(x.dd, Explainer::head(path), value.get()));
    if (bdd_is_false(x.dd, s.get())) {
        return nullptr;
    }
    x.replace(path, s.take());
    return path;
}

// Explains each conjunct on its own copy of the narrowed head, with both copies resting on one
// shared tail. A result equal to its copy was not extended. A path cannot branch, so one result is
// returned and the cells of the other are freed.
node_ptr explain_and(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula,
                     node_ptr context) {
    Explainer x(fsm, enc);
    node_ptr e = explain_eval(fsm, enc, path, formula, context);
    if (e == nullptr) {
        return nullptr;
    }
    // The stop for the frees below: e, p1 and p2 all rest on this cell, so freeing past it would
    // destroy the branch that is returned.
    node_ptr tail = cdr(e);
    node_ptr p1 = x.push(tail, bdd_dup(Explainer::head(e)));
    node_ptr p2 = x.push(tail, bdd_dup(Explainer::head(e)));
    node_ptr r1 = explain(fsm, enc, p1, car(formula), context);
    node_ptr r2 = explain(fsm, enc, p2, cdr(formula), context);
    // The copies and branches not returned go; so does e's head when a copy replaces it.
    if (r1 == p1 && r2 == p2) {
        mc_path_free_until(enc, p1, tail);
        mc_path_free_until(enc, p2, tail);
        return e;
    }
    if (r2 != nullptr && r1 == p1) {
        mc_path_free_until(enc, p1, tail);
        // e is the cell the caller passed in. The returned branch has its own copy of the head, so
        // this one is no longer part of any path.
        mc_path_free_until(enc, e, tail);
        return r2;
    }
    if (r1 != nullptr && r1 != p1 && r2 == p2) {
        mc_path_free_until(enc, p2, tail);
        mc_path_free_until(enc, e, tail);
        return r1;
    }
    if (x.verbose(2)) {
        Logger_nlog(x.logger, mc_env_value<MasterPrinter_ptr>(x.env, ENV_WFF_PRINTER),
                    "Warning: Witness generation terminated at branch point.\n"
                    "Warning: Branch due to a conjunction.\nWarning: %N\n"
                    "(Considering only extension of the right conjunct)\n",
                    formula);
    }
    // A non-null r1 owns everything down to the tail, and p1 may already have been freed on the
    // way to it. p1 is still ours to free only when r1 is null.
    mc_path_free_until(enc, r1 != nullptr ? r1 : p1, tail);
    // e is not freed here, because after a null result the caller still holds the path.
    if (r2 == nullptr) {
        mc_path_free_until(enc, p2, tail);
        return nullptr;
    }
    mc_path_free_until(enc, e, tail);
    return r2;
}

// Adds one step into a single state picked from the fair f states in the image of the head. The
// head is not narrowed. When no successor qualifies, the result is null and nothing has been
// added.
node_ptr ex_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f) {
    if (path == nullptr) {
        return nullptr;
    }
    Explainer x(fsm, enc);
    bdd_ptr s = Explainer::head(path);
    DdHeld targets(x.dd, x.fair_target(f));
    DdHeld image(x.dd, BddFsm_get_forward_image(fsm, s));
    targets.reset(bdd_and(x.dd, targets.get(), image.get()));
    if (bdd_is_false(x.dd, targets.get())) {
        return nullptr;
    }
    bdd_ptr next = x.pick_state(targets.get());
    bdd_ptr input = x.input_between(s, next);
    return x.push(x.push(path, input), next);
}

// Searches forward layer by layer, so the path it adds is a shortest one. For a -> b -> c with a
// and b in f and only c in g, {b} and then {c} are pushed, and the result is two steps longer than
// the given path. When the layers run out it frees what it added and returns null.
node_ptr eu_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g) {
    if (path == nullptr) {
        return nullptr;
    }
    Explainer x(fsm, enc);
    DDMgr_ptr dd = x.dd;
    bdd_ptr s = Explainer::head(path);
    DdHeld visited(dd, bdd_and(dd, s, f));
    DdHeld goal(dd, x.fair_target(g));
    x.log_searching();
    DdHeld here(dd, bdd_and(dd, s, goal.get()));
    // A start state that is already in the goal needs no step: the head shrinks to one such state
    // and the path keeps its length.
    if (!bdd_is_false(dd, here.get())) {
        x.replace(path, x.pick_state(here.get()));
        return path;
    }
    DdHeld frontier(dd, bdd_dup(visited.get()));
    if (bdd_is_false(dd, frontier.get())) {
        return nullptr;
    }
    node_ptr current = path;
    int i = 0;
    while (true) {
        if (x.verbose(1)) {
            Logger_log(x.logger, "eu_explain: iteration %d: states = %g, BDD nodes = %d\n", i,
                       BddEnc_count_states_of_bdd(enc, visited.get()), bdd_size(dd, visited.get()));
        }
        ++i;
        frontier.reset(BddFsm_get_forward_image(fsm, frontier.get()));
        // Tested before the frontier is cut down to f, since a goal state need not satisfy f.
        DdHeld hit(dd, bdd_and(dd, frontier.get(), goal.get()));
        if (!bdd_is_false(dd, hit.get())) {
            DdHeld chosen(dd, x.pick_state(hit.get()));
            current = x.push_step(current, chosen.get());
            // Down to the given head, which is refined too.
            x.refine_backward(current, path, nullptr, "eu_explain");
            return current;
        }
        frontier.reset(bdd_and(dd, frontier.get(), f));
        DdHeld fresh(dd, bdd_not(dd, visited.get()));
        // Dropping the visited states makes each layer new, so with finitely many states the
        // frontier must run empty if the goal is never hit.
        frontier.reset(bdd_and(dd, frontier.get(), fresh.get()));
        visited.reset(bdd_or(dd, visited.get(), frontier.get()));
        if (bdd_is_false(dd, frontier.get())) {
            mc_path_free_until(enc, current, path);
            return nullptr;
        }
        current = x.push_step(current, frontier.get());
    }
}

// Variant of eu_explain for a goal that may depend on inputs too. It first reaches a state with at
// least one matching input; if that state does not match under all inputs, it adds a step under a
// matching one, so the path really shows the pair.
node_ptr eu_si_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g_si,
                       bdd_ptr h) {
    if (path == nullptr) {
        return nullptr;
    }
    Explainer x(fsm, enc);
    DDMgr_ptr dd = x.dd;
    DdHeld goal_states(dd, BddFsm_states_inputs_to_states(fsm, g_si));
    node_ptr r = eu_explain(fsm, enc, path, f, goal_states.get());
    // Equal pointers mean that the projection changed nothing: g_si depends on states alone, and
    // no particular input has to be shown.
    if (r == nullptr || goal_states.get() == g_si) {
        return r;
    }
    bdd_ptr s = Explainer::head(r);
    DdHeld t(dd, bdd_and(dd, s, g_si));
    if (t.get() == s) {
        return r;
    }
    DdHeld inputs(dd, BddFsm_states_inputs_to_inputs(fsm, t.get()));
    bdd_ptr input = x.pick_input(inputs.get());
    // The successor is taken under the picked input only, and h keeps it inside the region where
    // the caller's search has to go on.
    DdHeld image(dd, BddFsm_get_constrained_forward_image(fsm, s, input));
    image.reset(bdd_and(dd, image.get(), h));
    return x.push(x.push(r, input), x.pick_state(image.get()));
}

// Builds a path that ends in a loop. Each round notes a start, visits the justice conditions in
// turn, then looks for a way back into the start. If there is none, it takes one step inside EG g
// and begins a new round from there, keeping the cells gathered so far.
node_ptr eg_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr g) {
    if (path == nullptr) {
        return nullptr;
    }
    Explainer x(fsm, enc);
    DDMgr_ptr dd = x.dd;
    DdHeld fair_pairs(dd, BddFsm_get_fair_states_inputs(fsm));
    DdHeld within(dd, bdd_and(dd, fair_pairs.get(), g));
    DdHeld g_si(dd, eg_si(fsm, within.get()));
    DdHeld states(dd, eg(fsm, g));
    // The whole head set must lie in EG g; an overlap is not enough.
    if (!bdd_entailed(dd, Explainer::head(path), states.get())) {
        return nullptr;
    }
    DdHeld g_states(dd, BddFsm_states_inputs_to_states(fsm, g_si.get()));
    JusticeList_ptr justice = BddFsm_get_justice(fsm);
    node_ptr given = path;
    while (true) {
        // Copied with its own reference, as eu_explain may replace the BDD in this cell during the
        // round.
        DdHeld start(dd, bdd_dup(Explainer::head(path)));
        for (FairnessListIterator_ptr iter = FairnessList_begin(justice);
             !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
            DdHeld p(dd, JusticeList_get_p(justice, iter));
            DdHeld target(dd, bdd_and(dd, g_si.get(), p.get()));
            target.reset(bdd_and(dd, target.get(), fair_pairs.get()));
            node_ptr visited =
                eu_si_explain(fsm, enc, path, g_states.get(), target.get(), g_states.get());
            if (visited == nullptr) {
                mc_path_free_until(enc, path, given);
                ErrorMgr_internal_error(x.errors, "eg_explain: witness_path == Nil");
            }
            path = visited;
        }
        // The states of EG g with a successor in start; from one of them a single ex_explain step
        // closes the loop.
        DdHeld back_into(dd, ex(fsm, start.get()));
        DdHeld closing(dd, bdd_and(dd, states.get(), back_into.get()));
        node_ptr reached = eu_explain(fsm, enc, path, states.get(), closing.get());
        // A null reached gives null here as well, so both ways of failing to close the loop meet
        // in the code below.
        node_ptr closed = ex_explain(fsm, enc, reached, start.get());
        if (closed != nullptr) {
            return closed;
        }
        // eu_explain may have returned path itself, in which case this frees nothing.
        if (reached != nullptr) {
            mc_path_free_until(enc, reached, path);
        }
        node_ptr step = ex_explain(fsm, enc, path, states.get());
        if (step == nullptr) {
            mc_path_free_until(enc, path, given);
            ErrorMgr_internal_error(x.errors, "eg_explain: witness_path == Nil");
        }
        path = step;
    }
}

// Takes inf steps inside f, then lets eu_explain look for g. With inf = 2 and sup = 5 the search
// may add at most 3 steps. As it adds a shortest path, a longer one shows that g cannot be reached
// in time.
node_ptr ebu_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g, int inf,
                     int sup) {
    if (path == nullptr) {
        return nullptr;
    }
    Explainer x(fsm, enc);
    x.log_searching();
    node_ptr current = prefix_steps(x, path, f, inf, "ebu");
    if (current == nullptr) {
        return nullptr;
    }
    node_ptr q = eu_explain(fsm, enc, current, f, g);
    if (q != nullptr) {
        int added = steps_until(q, current);
        if (added < 0) {
            ErrorMgr_internal_error(x.errors, "ebu_explain: cannot get back to witness_path");
        }
        if (added <= sup - inf) {
            // eu_explain has already narrowed current to one state, so the prefix can be refined
            // from there. With inf 0, current is path and nothing is left to refine.
            x.refine_backward(current, path, f, "ebu_explain");
            return q;
        }
        mc_path_free_until(enc, q, current);
    }
    mc_path_free_until(enc, current, path);
    return nullptr;
}

// Takes inf steps without a condition, then goes on to sup with each new set kept inside the fair
// g states. With inf = 1 and sup = 3, one free step is followed by two restricted ones. Single
// states are chosen only at the end, backward through both phases.
node_ptr ebg_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr g, int inf, int sup) {
    if (path == nullptr) {
        return nullptr;
    }
    Explainer x(fsm, enc);
    DDMgr_ptr dd = x.dd;
    StreamMgr_ptr streams = mc_env_value<StreamMgr_ptr>(x.env, ENV_STREAM_MANAGER);
    x.log_searching();
    node_ptr current = prefix_steps(x, path, nullptr, inf, "ebg");
    if (current == nullptr) {
        return nullptr;
    }
    node_ptr at_inf = current;
    DdHeld goal(dd, x.fair_target(g));
    for (int k = inf; k < sup; ++k) {
        bdd_ptr s = Explainer::head(current);
        if (x.verbose(1)) {
            StreamMgr_print_error(streams, "ebg: iteration %d: states = %g, BDD nodes = %d\n", k,
                                  BddEnc_count_states_of_bdd(enc, s), bdd_size(dd, s));
        }
        DdHeld inside(dd, bdd_and(dd, s, goal.get()));
        DdHeld next(dd, BddFsm_get_forward_image(fsm, inside.get()));
        next.reset(bdd_and(dd, next.get(), goal.get()));
        if (bdd_is_false(dd, next.get())) {
            mc_path_free_until(enc, current, path);
            return nullptr;
        }
        bool unchanged = next.get() == s;
        current = x.push_step(current, next.get());
        if (unchanged) {
            // The count runs from path and not from at_inf, so the total wanted is sup.
            current = fill_steps(x, current, path, sup);
            break;
        }
    }
    // Needed above all when inf equals sup: the loop has not run then, and the head has not yet
    // been cut down to the goal.
    DdHeld last(dd, bdd_and(dd, Explainer::head(current), goal.get()));
    if (bdd_is_false(dd, last.get())) {
        mc_path_free_until(enc, current, path);
        return nullptr;
    }
    x.replace(current, x.pick_state(last.get()));
    // at_inf is itself narrowed within the goal here, because step inf must satisfy g too; the
    // steps below it carry no such condition.
    x.refine_backward(current, at_inf, goal.get(), "ebg_explain");
    x.refine_backward(at_inf, path, nullptr, "ebg_explain");
    return current;
}

// Passes when the set shares at least one state with the reachable ones or, with
// use_reachable_states off, when it is not empty. Otherwise it reports the failure on the error
// stream and raises an internal error that names the caller.
void mc_explain_debug_check_not_empty_state(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr state,
                                            const char* caller_name) {
    Explainer x(fsm, enc);
    DDMgr_ptr dd = x.dd;
    DdHeld r(dd, bdd_dup(state));
    if (opt_use_reachable_states(x.opts)) {
        DdHeld reachable(dd, BddFsm_get_reachable_states(fsm));
        r.reset(bdd_and(dd, state, reachable.get()));
    }
    if (!bdd_is_false(dd, r.get())) {
        return;
    }
    StreamMgr_ptr streams = mc_env_value<StreamMgr_ptr>(x.env, ENV_STREAM_MANAGER);
    StreamMgr_print_error(streams, "Error: The following state is not reachable:\n");
    SymbTable_ptr table = BaseEnc_get_symb_table(BASE_ENC(enc));
    SymbTableIter iter;
    SymbTable_gen_iter(table, &iter, STT_VAR);
    NodeList_ptr symbols = SymbTable_iter_to_list(table, iter);
    BddEnc_print_bdd_begin(enc, symbols, false);
    BddEnc_print_bdd(enc, r.get(), nullptr, StreamMgr_get_error_ostream(streams), nullptr);
    BddEnc_print_bdd_end(enc);
    // Freed before the internal error is raised, as no cleanup follows that call.
    NodeList_destroy(symbols);
    ErrorMgr_internal_error(x.errors, "%s: state not reachable", caller_name);
}
