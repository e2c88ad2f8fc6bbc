// Searches, models, enumeration, garbage collection and statistics.
#include "zentrov/api/environment.h"

#include "zentrov/api/cnfgenerator.h"
#include "zentrov/dpll/allsatmodelfoundhook.h"
#include "zentrov/preprocess/constraintencoder.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/preprocess/symmetrybreaker.h"
#include "zentrov/preprocess/toplevelpropagator.h"
#include "zentrov/printer/apitracer.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/varmethodsetter.h"

#include <algorithm>
#include <ostream>

namespace zent {

namespace {

using TypecheckOff = VarMethodSetter<bool, TermManager>;

// Tells symbols that cannot be atoms of the engine. It includes true and false, which solve_under
// lets through by a separate test.
bool is_connective_or_constant(const TermManager* mgr, const Symbol* s) {
    return s == mgr->get_and_symbol() || s == mgr->get_or_symbol() || s == mgr->get_not_symbol() ||
           s == mgr->get_iff_symbol() || s == mgr->get_true_symbol() ||
           s == mgr->get_false_symbol();
}

} // namespace

// A check left by an exception (a stop or an error) may have left an
// assertion half converted or the search in the middle: the next operation
// rebuilds the components from the assertions.
int Environment::check() {
    try {
        return do_check();
    } catch (...) {
        // The flag is acted on later: the next check, enumeration or pop of a processed or pending
        // point calls reset_after_interrupted before it touches the components.
        interrupted = true;
        status = -1;
        throw;
    }
}

// Makes the store without computing values; prepare_model does that when a value is first asked
// for. With Boolean models alone the store gets no theory manager.
void Environment::new_model_store() {
    delete_model_store();
    if (config.model_generation || config.bool_model_generation) {
        model_store =
            new ModelStore(mgr, rewrite_stack, free_coder, dpll,
                           config.model_generation ? theory_manager : nullptr, polarity_checker);
        model_store->set_termination_test(termination_test);
        model_store->set_logger(&logger);
    }
}

// Returns 1 for sat, 0 for unsat and -1 when there is no answer. The stack must be processed
// before unsat_level is read, because preprocessing alone can find the contradiction.
int Environment::do_check() {
    // Type checking is off while the environment builds its own terms, and the earlier setting is
    // passed along to be put back at the end of the scope.
    TypecheckOff guard(mgr, &TermManager::enable_typechecking, false,
                       mgr->is_typechecking_enabled());
    if (tracer) {
        tracer->trace_check();
    }
    if (!config.debug.solver_enabled) {
        return -1;
    }
    if (interrupted) {
        reset_after_interrupted();
    }
    do_assert_stack();
    delete_model_store();
    status = -1;
    release_itp_proof();
    if (unsat_level >= 0) {
        status = 0;
        return 0;
    }
    if (const Term* guard = symmetry_guard_for_check()) {
        // Unsat under the symmetry-breaking clauses is unsat without them.
        const int r = solve_with_fifth_rounding({TheoryLit(guard, false)}, true);
        // solve_under does not record its own unsat result, as that may rest on assumptions. Here
        // the assumed guard costs no solutions that matter, so the result counts for the
        // assertions and later checks can answer at once.
        if (r == 0) {
            unsat_level = depth();
        }
        return r;
    }
    return solve_with_fifth_rounding({}, false);
}

// Returns the literal to assume for symmetry breaking, or null to search without it. Proofs,
// interpolants and cores must speak of the assertions alone, and the clauses are made for a stack
// without markers, so those cases are turned down first.
const Term* Environment::symmetry_guard_for_check() {
    if (config.proof_generation || config.interpolation || unsat_core_store || !bt_labels.empty() ||
        !fifth_rounding->flags().empty() ||
        std::find(assertions.begin(), assertions.end(), nullptr) != assertions.end()) {
        return nullptr;
    }
    if (symmetry_tried) {
        // Only for the assertions the clauses were made for.
        return symmetry_guard && assertions == symmetry_of ? symmetry_guard : nullptr;
    }
    // The attempt is marked and the stack copied before the clauses are computed. If there are
    // none, symmetry_guard stays null and later calls return at the test above instead of trying
    // again.
    symmetry_tried = true;
    symmetry_of = assertions;
    symmetry_guard = nullptr;
    const std::vector<const Term*> clauses = symmetry_breaking_clauses(mgr, assertions);
    if (clauses.empty()) {
        return nullptr;
    }
    const Term* guard =
        mgr->make_constant(mgr->make_unique_symbol("sym.guard", mgr->get_bool_type()));
    for (const Term* c : clauses) {
        restore_free_inputs(c);
        if (toplevel_propagator) {
            restore_substituted_subterms(c);
        }
        // Each clause enters as "not guard, or c", so it binds only in a search that assumes the
        // guard. When the assertions change later, the guard is no longer assumed and the clauses
        // left in the engine exclude nothing.
        assert_definitions(mgr->make_or(mgr->make_not(guard), c));
    }
    symmetry_guard = guard;
    return guard;
}

// Searches in up to two rounds when rounding modes have fifth-mode flags. The first assumes each
// flag false; the second leaves the flags open and gives the definitions of the choices. The
// argument assumed tells that lits come with the search, so an unsat result must not be stored in
// unsat_level.
int Environment::solve_with_fifth_rounding(const std::vector<TheoryLit>& lits, bool assumed) {
    const std::size_t flags = fifth_rounding->flags().size();
    if (flags == 0) {
        // do_solve records unsat for the current depth, while solve_under does not; hence the
        // choice by assumed.
        return assumed ? solve_under(lits) : do_solve();
    }
    // Over the four named modes first: a model of them is a model.
    std::vector<TheoryLit> four_modes(lits);
    for (const Term* flag : fifth_rounding->flags()) {
        four_modes.emplace_back(flag, true);
    }
    const int r = solve_under(four_modes);
    if (r != 0) {
        return r;
    }
    if (!fifth_rounding->exact()) {
        // Over an approximation of the fifth mode unsat proves nothing.
        status = -1;
        return -1;
    }
    // Unsat whatever the flags: unsat over five modes.
    bool by_flags = false;
    // The conflict names the assumptions that the contradiction used. If solve_under stopped
    // because unsat_level was already set, it has cleared the conflict, so by_flags stays false
    // and the answer is 0. A variable past the end of terms has no term and cannot be a flag.
    for (dpll::Lit c : dpll->get_conflict()) {
        const std::vector<const Term*>& terms = dpll->get_var_terms();
        const int v = dpll::lit_var(c);
        const Term* t = static_cast<std::size_t>(v) < terms.size() ? terms[v] : nullptr;
        by_flags = by_flags || (t && fifth_rounding->is_flag(t));
    }
    if (!by_flags) {
        if (!assumed) {
            unsat_level = depth();
        }
        return 0;
    }
    // Over five modes: a term is the fifth only where the search needs it.
    define_fifth_choices();
    // This sets a preference, not a constraint: the search tries a flag as false first but may
    // still make it true.
    for (const Term* flag : fifth_rounding->flags()) {
        const int v = dpll->proxy_for_term(flag);
        if (v >= 0) {
            dpll->set_user_polarity(v, l_False);
        }
    }
    const int five = assumed ? solve_under(lits) : do_solve();
    if (five == 1) {
        // Only the fifth mode satisfies the assertions: no model names it.
        delete_model_store();
        status = -1;
        return -1;
    }
    return five;
}

// Searches with no assumptions of the caller. Its unsat result therefore follows from the
// assertions and is kept in unsat_level.
int Environment::do_solve() {
    delete_model_store();
    status = -1;
    // Tested here as well as in do_check, because define_fifth_choices can set unsat_level between
    // the two searches.
    if (unsat_level >= 0) {
        status = 0;
        return 0;
    }
    log(1) << "searching..." << endlog;
    if (unsat_core_store) {
        unsat_core_store->new_search();
    }
    bool sat;
    if (config.shallow_incrementality) {
        std::vector<dpll::Lit> assumptions;
        // Assuming a label false puts the formulas of its point in force. Without this the search
        // could make the label true and ignore them.
        for (const Term* label : bt_labels) {
            assumptions.push_back(dpll::make_lit(dpll->proxy_for_term(label), true));
        }
        sat = dpll->solve(assumptions);
    } else {
        sat = dpll->solve();
    }
    if (sat) {
        status = 1;
        new_model_store();
        return 1;
    }
    unsat_level = depth();
    status = 0;
    return 0;
}

// Sets the stack aside, rebuilds the components and puts the stack back. Nothing is converted
// here; that is left to the next run of assert_pending.
void Environment::reset_after_interrupted() {
    interrupted = false;
    std::vector<const Term*> saved = std::move(assertions);
    std::vector<int> saved_groups = std::move(assertion_groups);
    // The interpolation groups handed out so far, and the current one, stay valid.
    const std::size_t groups = classifier ? classifier->num_groups() : 0;
    const int current_group = classifier ? classifier->get_current_group() : -1;
    // Not the traced reset: the caller reset nothing, and a replay of the
    // trace must keep the assertions.
    reset_components();
    assertions = std::move(saved);
    assertion_groups = std::move(saved_groups);
    if (classifier) {
        // Makes new groups until the old count is reached, so the indices kept in assertion_groups
        // are valid again: with 3 groups before, new ones are added until there are 3.
        while (classifier->num_groups() < groups) {
            classifier->new_group_index();
        }
        classifier->set_current_group(current_group);
    }
    // The labels are made again when the stack is processed again; the old
    // ones must not stay assumed false.
    bt_labels.clear();
}

// Like check(), but for the assertions together with lits. Unsat under assumptions is not recorded
// for the depth, so a later check() still searches unless the assertions alone were found
// contradictory.
int Environment::check_with_assumptions(const std::vector<TheoryLit>& lits) {
    try {
        TypecheckOff guard(mgr, &TermManager::enable_typechecking, false,
                           mgr->is_typechecking_enabled());
        if (tracer) {
            std::vector<ApiTracer::Assumption> traced;
            for (TheoryLit l : lits) {
                traced.emplace_back(l.get_term(), l.is_negated());
            }
            tracer->trace_check_with_assumptions(traced);
        }
        if (!config.debug.solver_enabled) {
            return -1;
        }
        if (interrupted) {
            reset_after_interrupted();
        }
        do_assert_stack();
        std::vector<TheoryLit> assumed;
        for (TheoryLit l : lits) {
            assumed.push_back(assumption_stand_in(l));
        }
        return solve_with_fifth_rounding(assumed, true);
    } catch (...) {
        interrupted = true;
        status = -1;
        throw;
    }
}

// Turns each assumption into an engine variable that has its full meaning, then searches. On the
// way it may add definitions, restored constraints and substitutions, which is why unsat_level is
// tested after the loop.
int Environment::solve_under(const std::vector<TheoryLit>& lits) {
    try {
        // The map must fit the conflict of the latest search, since unsat_assumptions_iterator
        // uses it to get from an encoded term back to the term given.
        assumption_sources.clear();
        std::vector<dpll::Lit> assumptions;
        // The formulas of open backtrack points hold only under their labels.
        for (const Term* label : bt_labels) {
            assumptions.push_back(dpll::make_lit(dpll->proxy_for_term(label), true));
        }
        for (TheoryLit l : lits) {
            const Term* t = l.get_term();
            // true and false are accepted although they are not atoms; encoded_assumption gives
            // them a label to assume instead.
            const bool constant = t == mgr->make_true() || t == mgr->make_false();
            if (t->get_symbol()->get_output_type() != mgr->get_bool_type() ||
                (is_connective_or_constant(mgr, t->get_symbol()) && !constant)) {
                throw error("assumptions can only be literals");
            }
            restore_free_inputs(t);
            if (toplevel_propagator) {
                toplevel_propagator->hold_constants(t);
            }
            const Term* source = t;
            t = encoded_assumption(t);
            if (t != source) {
                assumption_sources[t] = source;
            }
            int v = dpll->proxy_for_term(t);
            // Also with a variable: it may come from an earlier assumption,
            // made before the substitution, or sit under a label popped
            // since while the substitution stays.
            if (toplevel_propagator) {
                const int w = assumption_restore_substituted(t);
                v = w == -1 ? v : w;
            }
            // Still no variable means the engine has not met this atom, so it gets one now.
            if (v == -1) {
                dpll->make_proxy(t, v);
            }
            polarity_checker->add_literal(t, l.is_negated());
            // The model must give the assumed atom the value it was assumed at.
            dpll->set_problem_var(v, true);
            assumptions.push_back(dpll::make_lit(v, l.is_negated()));
            dpll->set_frozen(v, true);
        }
        delete_model_store();
        status = -1;
        release_itp_proof();
        if (unsat_level >= 0) {
            // A conflict from an earlier search would otherwise be read as the unsat assumptions
            // of this one. Empty is right here, as the assertions fail without any assumption.
            dpll->clear_conflict();
            status = 0;
            return 0;
        }
        if (unsat_core_store) {
            unsat_core_store->new_search();
        }
        if (dpll->solve(assumptions)) {
            status = 1;
            new_model_store();
            return 1;
        }
        status = 0;
        return 0;
    } catch (...) {
        interrupted = true;
        status = -1;
        throw;
    }
}

// Replaces an atom that cannot be assumed as it stands by a fresh constant b, defined as b iff its
// meaning; the sign moves to b, so "not t" becomes "not b". Atoms without floating-point parts or
// if-then-else terms are returned unchanged and remembered in plain_assumptions.
TheoryLit Environment::assumption_stand_in(TheoryLit l) {
    const Term* t = l.get_term();
    if (t->get_symbol()->get_output_type() != mgr->get_bool_type() ||
        is_connective_or_constant(mgr, t->get_symbol())) {
        return l; // refused by the search
    }
    if (plain_assumptions.find(t) != plain_assumptions.end()) {
        return l;
    }
    const Term* meaning = with_fp_semantics(t);
    // An if-then-else term needs the definitions that only the conversion
    // of a formula gives.
    std::vector<const Term*> stack;
    hsh::HashSet<const Term*> seen;
    const bool plain =
        meaning == t && walk_distinct_subterms(t, stack, seen, [&](const Term* u) {
            return mgr->is_term_ite(u->get_symbol(), nullptr) ? STOP_VISIT : VISIT_CHILDREN;
        });
    if (plain) {
        plain_assumptions.insert(t);
        return l;
    }
    auto known = stand_in_of.find(t);
    const Term* b = known == stand_in_of.end() ? nullptr : known->second;
    // The definition goes with the backtrack point of its variable.
    if (b && dpll->proxy_for_term(b) >= 0) {
        return TheoryLit(b, l.is_negated());
    }
    if (!b) {
        b = mgr->make_constant(mgr->make_unique_symbol("fp.assumed", mgr->get_bool_type()));
        stand_in_of[t] = b;
        // Reverse map, with which unsat_assumptions_iterator reports t instead of b.
        assumed_of[b] = t;
    }
    // With unsat_level set no search will run, so the definition is left out.
    if (unsat_level < 0) {
        restore_free_inputs(meaning);
        if (toplevel_propagator) {
            restore_substituted_subterms(meaning);
        }
        assert_definitions(mgr->make_iff(b, meaning));
    }
    int v = -1;
    dpll->make_proxy(b, v);
    return TheoryLit(b, l.is_negated());
}

void Environment::restore_substituted_subterms(const Term* t) {
    // Every substituted subterm, a term before its arguments.
    std::vector<const Term*> stack{t};
    hsh::HashSet<const Term*> seen;
    // Definitions are gathered during the walk and asserted after it, because restore_definition
    // calls into the propagator that the walk is reading.
    std::vector<const Term*> definitions;
    walk_distinct_subterms(t, stack, seen, [&](const Term* u) {
        if (const Term* s = toplevel_propagator->get_substitution(u)) {
            const bool boolean = u->get_symbol()->get_output_type() == mgr->get_bool_type();
            definitions.push_back(boolean ? mgr->make_iff(u, s) : mgr->make_equal(u, s));
        }
        return VISIT_CHILDREN;
    });
    for (const Term* e : definitions) {
        if (e != mgr->make_true()) {
            restore_definition(e);
        }
    }
}

// Returns the variable of t after its substitutions are stated again, or -1 if nothing was
// restored. A constant needs its own definition at most; any other atom needs those of its
// subterms and then a variable of its own.
int Environment::assumption_restore_substituted(const Term* t) {
    if (unsat_level >= 0) {
        return -1;
    }
    if (mgr->is_constant(t->get_symbol())) {
        const Term* s = toplevel_propagator->get_substitution(t);
        if (!s) {
            return -1;
        }
        const Term* e = mgr->make_iff(t, s);
        if (e == mgr->make_true()) {
            return -1;
        }
        restore_definition(e);
        return dpll->proxy_for_term(t);
    }
    restore_substituted_subterms(t);
    int v = -1;
    dpll->make_proxy(t, v);
    return v;
}

// States a substitution as a formula of the engine. Unlike assert_definitions it guards the result
// with the innermost label, because the substitution depends on the assertions of that point.
// Callers must have a toplevel_propagator.
void Environment::restore_definition(const Term* e) {
    init_aux();
    toplevel_propagator->hold_constants(e);
    const Term* f = (*encoder)(e);
    polarity_checker->add_formula(f);
    if (config.shallow_incrementality && !bt_labels.empty()) {
        // The substitution is forgotten when the point is popped.
        f = mgr->make_or(bt_labels.back(), f);
    }
    convert(f);
}

// Gives back something the engine can assume for t: the encoded atom itself or a fresh label
// defined as equal to it. The side constraints of the encoding are asserted in both cases. With
// unsat_level set, t comes back untouched, as no search will follow.
const Term* Environment::encoded_assumption(const Term* t) {
    if (unsat_level >= 0) {
        return t;
    }
    init_aux();
    std::vector<const Term*> constraints;
    const Term* e = encoder->encode(t, &constraints);
    const Term* definitions = mgr->make_true();
    for (const Term* c : constraints) {
        definitions = mgr->make_and(definitions, c);
    }
    assert_definitions(definitions);
    // The values of if-then-else terms are defined where the formulas that
    // hold them are converted.
    bool has_ite = false;
    std::vector<const Term*> stack{e};
    hsh::HashSet<const Term*> seen;
    // The walk stops at the first if-then-else term, since one is enough to need a label.
    walk_distinct_subterms(e, stack, seen, [&](const Term* u) {
        has_ite = has_ite || mgr->is_term_ite(u->get_symbol(), nullptr);
        return has_ite ? STOP_VISIT : VISIT_CHILDREN;
    });
    // true and false are literals of the script, not atoms of the engine.
    const bool atom = !has_ite && e->get_symbol()->get_output_type() == mgr->get_bool_type() &&
                      !is_connective_or_constant(mgr, e->get_symbol());
    if (atom) {
        return e;
    }
    // A fresh label stands for it, defined over the constants as they are
    // before top-level substitution.
    if (toplevel_propagator) {
        assumption_restore_substituted(e);
    }
    const Term* label =
        mgr->make_constant(mgr->make_unique_symbol(".assumption", mgr->get_bool_type()));
    assert_definitions(mgr->make_iff(label, e));
    return label;
}

TheoryLit Environment::unsat_assumptions_iterator::operator*() {
    const int v = dpll::lit_var(*pos_);
    const std::vector<const Term*>& terms = dpll_->get_var_terms();
    const Term* t = static_cast<std::size_t>(v) < terms.size() ? terms[v] : nullptr;
    // An encoded assumption stands for its source, a stand-in for the atom.
    for (const hsh::HashMap<const Term*, const Term*>* map : {sources_, assumed_}) {
        auto found = t && map ? map->find(t) : decltype(map->find(t))();
        if (t && map && found != map->end()) {
            t = found->second;
        }
    }
    // Conflict literals are the negations of the assumptions, so the sign is turned round: for the
    // assumption "not a" the conflict holds a, whose sign is false, and the result is "not a". A
    // variable without a term gives an empty TheoryLit.
    value_ = t ? TheoryLit(t, !dpll::lit_sign(*pos_)) : TheoryLit();
    return value_;
}

Environment::unsat_assumptions_iterator Environment::unsat_assumptions_begin() {
    if (tracer) {
        tracer->trace_get_unsat_assumptions();
    }
    // The iterator points into the engine's own conflict vector, so it must not be used after
    // another search or reset.
    return unsat_assumptions_iterator(dpll, dpll->get_conflict().data(), &assumption_sources,
                                      &assumed_of);
}

Environment::unsat_assumptions_iterator Environment::unsat_assumptions_end() {
    const std::vector<dpll::Lit>& c = dpll->get_conflict();
    return unsat_assumptions_iterator(dpll, c.data() + c.size(), &assumption_sources, &assumed_of);
}

// Feeds the store the formulas as asserted, not their preprocessed forms, and then computes. Needs
// a model_store.
void Environment::compute_model() {
    std::vector<const Term*> formulas;
    get_asserted_formulas(&formulas);
    for (const Term* f : formulas) {
        model_store->add_formula(f);
    }
    model_store->compute();
    // Without full model generation the store has no theory manager, and this check is left out.
    if (config.model_generation && !model_store->debug_check(nullptr)) {
        throw error("invalid model");
    }
}

// The store exists after a search that found a model and is dropped when clauses are added or a
// point is popped, so values must be read before such changes. The values are computed once and
// then reused.
void Environment::prepare_model() {
    if (!model_store) {
        throw error("model generation not enabled");
    }
    if (!model_store->is_computed()) {
        compute_model();
    }
}

ModelStore::ModelIterator Environment::model_begin() {
    if (tracer) {
        tracer->trace_get_model();
    }
    prepare_model();
    return model_store->begin();
}

ModelStore::ModelIterator Environment::model_end() {
    prepare_model();
    return model_store->end();
}

const Term* Environment::get_model_value(const Term* t) {
    if (tracer) {
        tracer->trace_get_model_value(t);
    }
    prepare_model();
    return model_store->get_value(t);
}

// Catches the two kinds of stop and nothing else. Errors about the settings or arguments pass
// through without forcing a rebuild, and do_assert_stack marks its own failures.
int Environment::allsat(AllSatModelFoundHook* hook, const std::vector<const Term*>& important) {
    try {
        return do_allsat(hook, important);
    } catch (const TerminationTest::terminated&) {
        // Stopped while the stack was turned into clauses or in the search, with blocking
        // clauses of a part of the models: the components are rebuilt from the stack before
        // the next check or pop, and the enumeration proves nothing.
        interrupted = true;
        status = -1;
        throw;
    } catch (const DpllSolver::interrupted&) {
        interrupted = true;
        status = -1;
        throw;
    }
}

int Environment::do_allsat(AllSatModelFoundHook* hook, const std::vector<const Term*>& important) {
    TypecheckOff guard(mgr, &TermManager::enable_typechecking, false,
                       mgr->is_typechecking_enabled());
    if (tracer) {
        tracer->trace_check_allsat(important);
    }
    if (!config.debug.solver_enabled) {
        return -1;
    }
    if (config.proof_generation) {
        throw error("allsat is not compatible with proof generation");
    }
    if (config.shallow_incrementality && num_backtrack_points() > 0) {
        // The enumeration takes no assumptions, so the labels of the open
        // backtrack points could not be held false.
        throw error("allsat is not compatible with open backtrack points under shallow "
                    "incrementality");
    }
    if (interrupted) {
        reset_after_interrupted();
    }
    do_assert_stack();
    if (!fifth_rounding->exact()) {
        throw error("allsat is not supported with a rounding mode as the argument of a function "
                    "or an array");
    }
    delete_model_store();
    std::vector<int> vars;
    const Term* defs = mgr->make_true();
    // Each important constant needs a variable with its real meaning. One that was substituted
    // gets t iff s back; otherwise the enumeration would treat it as free and report values the
    // assertions forbid.
    for (const Term* t : important) {
        if (!mgr->is_constant(t->get_symbol()) ||
            t->get_symbol()->get_output_type() != mgr->get_bool_type()) {
            throw error("allsat important symbols might only be Boolean constants");
        }
        restore_free_inputs(t);
        int v = dpll->proxy_for_term(t);
        if (toplevel_propagator && unsat_level < 0) {
            if (const Term* s = toplevel_propagator->get_substitution(t)) {
                const Term* e = mgr->make_iff(t, s);
                if (e != mgr->make_true()) {
                    init_aux();
                    std::vector<const Term*> side;
                    const Term* encoded = encoder->encode(e, &side);
                    polarity_checker->add_formula(encoded);
                    convert(encoded);
                    v = dpll->proxy_for_term(t);
                    // The side constraints of the encodings are gathered in defs and converted
                    // together after the loop.
                    for (const Term* d : side) {
                        defs = mgr->make_and(defs, d);
                    }
                }
            }
        }
        if (v == -1) {
            log(1) << "WARNING: unknown allsat important symbol: " << t->to_shallow_str()
                   << ", assuming it is unconstrained" << endlog;
            dpll->make_proxy(t, v);
        }
        vars.push_back(v);
    }
    if (defs != mgr->make_true()) {
        polarity_checker->add_formula(defs);
        convert(defs);
    }
    if (important.empty()) {
        // With no important symbols given, the enumeration runs over every Boolean atom that has a
        // variable. Variables without a term are internal to the engine and left out.
        const std::vector<const Term*>& terms = dpll->get_var_terms();
        for (int v = 0; v < dpll->num_vars(); ++v) {
            const Term* t = static_cast<std::size_t>(v) < terms.size() ? terms[v] : nullptr;
            if (t && t->get_symbol()->get_output_type() == mgr->get_bool_type() &&
                !is_connective_or_constant(mgr, t->get_symbol())) {
                vars.push_back(v);
            }
        }
    }
    status = -1;
    release_itp_proof();
    if (unsat_level >= 0) {
        status = 0;
        return 0;
    }
    if (unsat_core_store) {
        unsat_core_store->new_search();
    }
    const int r = dpll->allsat(hook, vars);
    // Any result but -2 counts as a finished enumeration: the engine has no further model, so the
    // depth is recorded and later checks give 0 until a pop goes below it.
    if (r == -2) {
        status = 1;
    } else {
        status = 0;
        std::vector<int> points;
        dpll->get_backtrack_points(points);
        unsat_level = static_cast<int>(points.size());
    }
    return r;
}

// Finds models one by one, each differing from the earlier ones in the value of at least one of
// terms, and returns how many were found. The excluding clauses are ordinary assertions: they stay
// on the stack afterwards until their point is popped.
int Environment::diversify(ModelFoundHook* hook, const std::vector<const Term*>& terms) {
    TypecheckOff guard(mgr, &TermManager::enable_typechecking, false,
                       mgr->is_typechecking_enabled());
    if (config.proof_generation) {
        throw error("diversification is not compatible with proof generation");
    }
    if (!config.model_generation) {
        throw error("model generation must be enabled for diversification");
    }
    if (interrupted) {
        reset_after_interrupted();
    }
    int count = 0;
    for (;;) {
        // Run on every round, because the clause asserted at the end of the last round is still
        // pending.
        do_assert_stack();
        delete_model_store();
        if (unsat_level >= 0) {
            status = 0;
            break;
        }
        std::vector<dpll::Lit> labels;
        for (const Term* label : bt_labels) {
            labels.push_back(dpll::make_lit(dpll->proxy_for_term(label), true));
        }
        if (unsat_core_store) {
            unsat_core_store->new_search();
        }
        if (!dpll->solve(labels)) {
            std::vector<int> points;
            dpll->get_backtrack_points(points);
            unsat_level = static_cast<int>(points.size());
            status = 0;
            break;
        }
        ++count;
        new_model_store();
        compute_model();
        // A hook that returns false ends the run at once; the current model is counted but not
        // excluded.
        if (!(*hook)(model_store->begin(), model_store->end())) {
            return count;
        }
        // Builds the clause that rules out this model: with p true and x equal to 3 it is "not p,
        // or not 3 = x". If terms is empty it stays false, so the next round finds unsat and the
        // count is 1.
        const Term* c = mgr->make_false();
        for (const Term* t : terms) {
            const Term* v = model_store->get_value(t);
            if (t->get_symbol()->get_output_type() == mgr->get_bool_type()) {
                // A Boolean value that is not true is treated as false.
                c = v != mgr->make_true() ? mgr->make_or(c, t) : mgr->make_or(c, mgr->make_not(t));
            } else {
                if (!mgr->is_number(v->get_symbol(), nullptr)) {
                    throw Exception("bad model value for diversifier: " + v->to_shallow_str());
                }
                c = mgr->make_or(c, mgr->make_not(mgr->make_equal(v, t)));
            }
        }
        assert_formula(c);
        status = 1;
    }
    return count;
}

// Builds a lemma clause as a term. It starts from false, which changes nothing in a disjunction,
// and adds each literal with its sign; literals whose variable has no term are passed over.
const Term* Environment::theory_lemmas_iterator::operator*() {
    const dpll::Clause* c = *pos_;
    const std::vector<const Term*>& terms = dpll_->get_var_terms();
    const Term* d = mgr_->make_false();
    for (std::uint32_t i = 0; i < c->size(); ++i) {
        const dpll::Lit l = (*c)[i];
        const int v = dpll::lit_var(l);
        const Term* t = static_cast<std::size_t>(v) < terms.size() ? terms[v] : nullptr;
        if (t) {
            d = mgr_->make_or(d, dpll::lit_sign(l) ? mgr_->make_not(t) : t);
        }
    }
    value_ = d;
    return value_;
}

Environment::theory_lemmas_iterator Environment::theory_lemmas_begin() {
    // The iterators point into the engine's lemma vector and are good until that vector changes.
    return theory_lemmas_iterator(dpll, mgr, dpll->get_stored_tlemmas().data());
}

Environment::theory_lemmas_iterator Environment::theory_lemmas_end() {
    const std::vector<dpll::Clause*>& l = dpll->get_stored_tlemmas();
    return theory_lemmas_iterator(dpll, mgr, l.data() + l.size());
}

void Environment::set_external_core_extractor(BooleanUnsatCoreExtractor* extractor) {
    if (!unsat_core_store) {
        throw error("unsat core generation not enabled");
    }
    unsat_core_store->set_external_core_extractor(extractor);
}

UnsatCoreStore::iterator Environment::unsat_core_begin() {
    if (tracer) {
        tracer->trace_get_unsat_core();
    }
    if (!unsat_core_store) {
        throw error("unsat core generation not enabled");
    }
    return unsat_core_store->begin();
}

UnsatCoreStore::iterator Environment::unsat_core_end() {
    if (!unsat_core_store) {
        throw error("unsat core generation not enabled");
    }
    return unsat_core_store->end();
}

// ---- Garbage collection -------------------------------------------------------

void Environment::gc(const hsh::HashSet<const Term*>& keep) {
    gc_hook nothing;
    gc(keep, nothing);
}

// Keeps the assertions but rebuilds all else, so the next check converts the whole stack again. A
// term used after this must be in keep, on the stack, part of such a term, or added by the hook.
void Environment::gc(const hsh::HashSet<const Term*>& keep, gc_hook& hook) {
    log(2) << "gc" << endlog;
    std::vector<const Term*> saved = std::move(assertions);
    std::vector<int> saved_groups = std::move(assertion_groups);
    // The components go before the collection, since the terms they hold are not among those
    // passed to it.
    do_reset();
    // Terms are collected only from a manager the environment owns and with no tracer in use. In
    // the other cases the components are still rebuilt, but no term is freed.
    if (owns_mgr && !tracer) {
        std::vector<const Term*> terms(keep.begin(), keep.end());
        for (const Term* t : saved) {
            if (t) {
                terms.push_back(t);
            }
        }
        std::vector<const Symbol*> symbols;
        std::vector<const DataType*> types;
        // The hook runs last and gets all three lists by name, so it can add terms, symbols and
        // types to what is kept.
        hook(terms, symbols, types);
        mgr->gc(terms, symbols, types);
        StdTermSimplifier* fresh = new StdTermSimplifier(mgr);
        // The new simplifier is installed before the old one is deleted, so the manager does not
        // point to a deleted object in between.
        mgr->set_simplifier(fresh);
        fresh->set_logger(&logger);
        delete simplifier;
        simplifier = fresh;
    }
    init();
    assertions = std::move(saved);
    assertion_groups = std::move(saved_groups);
    // Processing the stack again makes the labels again.
}

// ---- Statistics ---------------------------------------------------------------

Environment::stats Environment::get_stats() const {
    stats s;
    s.dpll = dpll->get_stats();
    s.theory = theory_manager->get_stats();
    return s;
}

void Environment::print_stats(std::ostream& out, const char* prefix) const {
    print_stats(get_stats(), out, prefix);
}

// Puts the prefix p before each line, including blank ones, so the output can sit inside another
// format as comments.
std::ostream& Environment::print_stats(const stats& s, std::ostream& out, const char* p) {
    const DpllSolver::Stats& d = s.dpll;
    out << p << "DPLL\n";
    out << p << "checks: " << d.checks << "\n";
    out << p << "restarts: " << d.restarts << "\n";
    out << p << "decisions: " << d.decisions << " (" << d.random_decisions << " random)\n";
    out << p << "propagations: " << d.propagations << " (" << d.theory_propagations << " theory)\n";
    out << p << "watched clauses visited: " << d.watched_clauses_visited << " ("
        << d.binary_watched_clauses_visited << " binary)\n";
    out << p << "conflicts: " << d.conflicts << " (" << d.theory_conflicts << " theory)"
        << std::endl;
    if (!s.theory.empty()) {
        out << p << "\n" << p << "THEORY\n";
    }
    for (const auto& entry : s.theory) {
        // Solvers without figures are passed over; figures under an empty name are printed without
        // a heading.
        if (entry.second.empty()) {
            continue;
        }
        if (!entry.first.empty()) {
            out << p << "\n" << p << "Theory Solver: " << entry.first << "\n";
        }
        for (const auto& kv : entry.second) {
            out << p << kv.first << ": " << kv.second << "\n";
        }
    }
    out.flush();
    return out;
}

} // namespace zent
