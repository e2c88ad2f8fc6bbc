// The assertion stack and the pipeline that takes formulas to the engine.
#include "zentrov/api/environment.h"

#include <algorithm>

#include "zentrov/api/cnfgenerator.h"
#include "zentrov/api/dpllclausesink.h"
#include "zentrov/preprocess/constraintencoder.h"
#include "zentrov/preprocess/freecoder.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/preprocess/rewritestack.h"
#include "zentrov/preprocess/toplevelpropagator.h"
#include "zentrov/printer/apitracer.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/simplify/termnormalizer.h"
#include "zentrov/terms/fpconversions.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/varmethodsetter.h"

#include <iostream>
#include <optional>

namespace zent {

// Counts the points the search engine has been given, not those on the stack: a marker that
// assert_pending has not reached yet is missing here but present in num_backtrack_points(). After
// two pushes on a fresh environment and no check, depth() is 0 and num_backtrack_points() is 2.
// unsat_level is compared with this value.
int Environment::depth() const {
    if (config.shallow_incrementality) {
        return static_cast<int>(bt_labels.size());
    }
    return static_cast<int>(dpll->num_backtrack_points());
}

// Records the formula without converting it; assert_pending does that at the next check. Both
// tests come before the push, so a throw leaves assertions and assertion_groups equally long.
void Environment::assert_formula(const Term* f) {
    // A term of another sort would be taken for an atom of its own.
    mgr->typecheck(f, mgr->get_bool_type(), "assert_formula");
    if (config.interpolation && classifier->get_current_group() < 0) {
        throw error("Interpolation enabled, but no interpolation group set");
    }
    assertions.push_back(f);
    if (config.interpolation) {
        assertion_groups.push_back(classifier->get_current_group());
    }
    if (tracer) {
        tracer->trace_assert_formula(f);
    }
}

// A null entry marks a backtrack point. The components learn of it when assert_pending reaches it,
// so a point popped before the next check costs the engine no push.
void Environment::push_backtrack_point() {
    if (tracer) {
        tracer->trace_push_backtrack_point();
    }
    assertions.push_back(nullptr);
    // The -1 is filler that keeps the two vectors aligned, as assert_pending reads
    // assertion_groups[i] for assertions[i].
    if (config.interpolation) {
        assertion_groups.push_back(-1);
    }
}

void Environment::pop_backtrack_point() {
    if (tracer) {
        tracer->trace_pop_backtrack_point();
    }
    // The top point is found from the top: what lies above it goes anyway.
    if (std::find(assertions.rbegin(), assertions.rend(), nullptr) == assertions.rend()) {
        throw error("no backtrack points to pop");
    }
    // An interrupted check may have stopped between taking a point off the stack and pushing it
    // to the search: the components are rebuilt first, as the next check would.
    if (interrupted) {
        reset_after_interrupted();
    }
    // Entries past num_processed are unknown to the components and are simply dropped. With the
    // stack [a, null, b] and num_processed 1, b and the marker go and the function returns. With
    // num_processed 2, b goes, the loop ends and do_pop_backtrack_point undoes the point in the
    // components.
    while (assertions.size() > num_processed) {
        const Term* top = assertions.back();
        assertions.pop_back();
        if (config.interpolation) {
            assertion_groups.pop_back();
        }
        if (!top) {
            return;
        }
    }
    do_pop_backtrack_point();
}

std::size_t Environment::num_backtrack_points() const {
    std::size_t n = 0;
    for (const Term* t : assertions) {
        n += t == nullptr;
    }
    return n;
}

void Environment::get_asserted_formulas(std::vector<const Term*>* out) const {
    out->clear();
    for (const Term* t : assertions) {
        if (t) {
            out->push_back(t);
        }
    }
}

const Symbol* Environment::declare_function(const std::string& name, const DataType* type) {
    const Symbol* s = mgr->make_symbol(name, type);
    if (tracer) {
        tracer->trace_symbol_declaration(s);
    }
    return s;
}

const Symbol* Environment::get_symbol(const std::string& name) const {
    return mgr->get_signature()->get_symbol(name.c_str());
}

const DataType* Environment::get_simple_type(const std::string& name) {
    // With true the manager looks the name up and yields null if it is unknown;
    // declare_simple_type passes false to have the type made.
    const DataType* t = mgr->get_simple_type(name, true);
    if (!t) {
        throw error("Undeclared type: " + name);
    }
    return t;
}

const DataType* Environment::declare_simple_type(const std::string& name) {
    if (mgr->get_simple_type(name, true)) {
        throw error("Already-declared type: " + name);
    }
    const DataType* t = mgr->get_simple_type(name, false);
    if (tracer) {
        tracer->trace_type_declaration(t);
    }
    return t;
}

const DataType* Environment::get_compound_type(const std::vector<const DataType*>& types) {
    return mgr->get_compound_type(types);
}

void Environment::convert(const Term* f) {
    if (f == mgr->make_true()) {
        return;
    }
    (*cnf_generator)(f);
}

void Environment::add_preferred_for_branching(const Term* t) {
    if (!mgr->is_constant(t->get_symbol()) ||
        t->get_symbol()->get_output_type() != mgr->get_bool_type()) {
        throw error("only Boolean constants can be set as preferred for branching");
    }
    // A constant that top-level propagation replaced may have no variable in the engine. Stating t
    // iff s again gives it one tied to its meaning; branching on a fresh, unconnected variable
    // would steer nothing.
    int v = dpll->proxy_for_term(t);
    if (v == -1 && toplevel_propagator) {
        if (const Term* s = toplevel_propagator->get_substitution(t)) {
            const Term* e = mgr->make_iff(t, s);
            if (e != mgr->make_true()) {
                restore_definition(e);
                v = dpll->proxy_for_term(t);
            }
        }
    }
    if (v == -1) {
        dpll->make_proxy(t, v);
        if (toplevel_propagator) {
            toplevel_propagator->set_protected(t);
        }
    }
    dpll->add_preferred_for_branching(v);
}

// A second way into the engine, for definitions the environment makes itself: they are encoded and
// converted, but skip the free-input and normalizing steps of do_assert_formula. A false result
// sets unsat_level at the current depth instead of adding a clause.
void Environment::assert_definitions(const Term* d) {
    if (d == mgr->make_true()) {
        return;
    }
    init_aux();
    // The definitions bypass the top-level propagation: a later
    // substitution of their constants must be restated.
    if (toplevel_propagator) {
        toplevel_propagator->hold_constants(d);
    }
    const Term* f = (*encoder)(d);
    polarity_checker->add_formula(f);
    if (f == mgr->make_true()) {
        return;
    }
    delete_model_store();
    if (f == mgr->make_false()) {
        unsat_level = depth();
        return;
    }
    // Definitions of fresh proxies hold at every depth: no label guards them.
    (*cnf_generator)(f);
}

// Callers run this before they use t in something new; otherwise inputs of t could be less
// constrained in the engine than in the assertions. Once unsat_level is set no search will run, so
// the work is skipped.
void Environment::restore_free_inputs(const Term* t) {
    if (free_coder && unsat_level < 0) {
        assert_definitions(free_coder->restore_constraints_of(t));
    }
}

void Environment::clear_preferred_for_branching() {
    dpll->clear_preferred_for_branching();
}

std::ostream& Environment::dump_assertion_stack(std::ostream& out) {
    for (std::size_t i = 0; i < assertions.size(); ++i) {
        if (assertions[i]) {
            out << assertions[i]->to_str() << "\n";
        } else {
            // The number is the index in assertions, not a depth: [a, null, b] prints a, a
            // separator with 1, then b.
            out << "----- " << i << " -----\n";
        }
    }
    out << "\n";
    out.flush();
    return out;
}

std::ostream& Environment::dump_assertion_stack() {
    return dump_assertion_stack(std::cout);
}

void Environment::do_assert_stack() {
    try {
        assert_pending();
    } catch (...) {
        // An assertion counted as processed may be half converted: it is
        // converted again, with all the others, after a rebuild.
        interrupted = true;
        throw;
    }
}

// Works through the stack from num_processed on, in order. When merging, the formulas between two
// markers become one conjunction, so preprocessing sees them together: pending a, b, null, c gives
// do_assert_formula(a and b), a push, then do_assert_formula(c).
void Environment::assert_pending() {
    // Interpolation needs the group of each formula and unsat cores need each formula by itself; a
    // conjunction would lose both.
    const bool merge = !config.interpolation && config.unsat_core_generation == 0;
    // Each formula is converted in its own group; the group the caller selected stays selected
    // for the next assertions.
    std::optional<VarMethodSetter<int, itp::AtomClassifier>> selected_group;
    if (classifier) {
        const int selected = classifier->get_current_group();
        selected_group.emplace(classifier, &itp::AtomClassifier::set_current_group, selected,
                               selected);
    }
    const Term* gathered = nullptr;
    while (num_processed < assertions.size()) {
        const std::size_t i = num_processed;
        num_processed = i + 1;
        const Term* f = assertions[i];
        if (!f) {
            // What was gathered must go in before the push. After it, these formulas would belong
            // to the new point and vanish when that point is popped.
            if (gathered) {
                const Term* g = gathered;
                gathered = nullptr;
                do_assert_formula(g);
            }
            do_push_backtrack_point();
        } else if (!merge) {
            if (config.interpolation) {
                classifier->set_current_group(assertion_groups[i]);
            }
            do_assert_formula(f);
        } else {
            gathered = gathered ? mgr->make_and(gathered, f) : f;
        }
    }
    if (gathered) {
        do_assert_formula(gathered);
    }
}

// Rewrites rounding modes first and floating-point terms second. The definitions of new fifth-mode
// choices take the same second step but are only queued, with the current group and -1 for "not in
// the engine"; define_fifth_choices hands them over if a search turns out to need them.
const Term* Environment::with_fp_semantics(const Term* f) {
    f = (*fp_to_sbv_definitions)((*fifth_rounding)(f));
    for (const FifthRoundingMode::Choice& c : fifth_rounding->take_choices()) {
        fifth_choices.push_back({(*fp_to_sbv_definitions)(c.definition),
                                 config.interpolation ? classifier->get_current_group() : -1, -1});
    }
    return f;
}

void Environment::define_fifth_choices() {
    const int here = depth();
    const int group = config.interpolation ? classifier->get_current_group() : -1;
    for (FifthChoice& c : fifth_choices) {
        // unsat_level is tested on each round because assert_definitions below can set it. The
        // remaining choices then keep -1 and stay due for a later call.
        if (c.asserted_at >= 0 || unsat_level >= 0) {
            continue;
        }
        if (config.interpolation) {
            classifier->set_current_group(c.group);
        }
        // Eliminated inputs and substituted subterms come back before the definition that mentions
        // them, so that its constants mean in the engine what they mean in the assertions.
        restore_free_inputs(c.definition);
        if (toplevel_propagator) {
            restore_substituted_subterms(c.definition);
        }
        assert_definitions(c.definition);
        c.asserted_at = here;
    }
    if (config.interpolation) {
        classifier->set_current_group(group);
    }
}

// Takes one formula through the whole pipeline, each step working on the result of the step
// before. The outcome is one of three: false sets unsat_level, true adds nothing, and the rest
// becomes clauses.
void Environment::do_assert_formula(const Term* f) {
    init_aux();
    if (unsat_core_store) {
        unsat_core_store->add_formula(f);
    }
    // Skipping is sound because the formula sits at depth unsat_level or deeper. If unsat_level is
    // 1 and the formula comes at depth 2, the pop to depth 0 that clears unsat_level has already
    // removed the formula.
    if (unsat_level >= 0) {
        return;
    }
    log(1) << "preprocessing..." << endlog;
    f = with_fp_semantics(f);
    if (free_coder) {
        free_coder->open_session();
    }
    if (toplevel_propagator) {
        log(2) << " propagating top-level information..." << flushlog;
        f = (*toplevel_propagator)(f, config.preprocessor.toplevel_propagation_limit);
        log(2) << "done" << endlog;
    }
    if (free_coder) {
        log(2) << " propagating free inputs..." << flushlog;
        const Term* g = (*free_coder)(f);
        log(2) << "done" << endlog;
        const Term* restored = nullptr;
        free_coder->close_session(restored);
        if (config.shallow_incrementality && !bt_labels.empty()) {
            // Under a label the restored constraints go in unguarded: they
            // define fresh proxies, and the eliminator keeps them restored
            // after the pop.
            assert_definitions(restored);
            f = g;
        } else {
            // Here the restored constraints travel with the formula through the later steps and
            // leave with the same backtrack point.
            f = mgr->make_and(g, restored);
        }
    }
    if (normalizer) {
        log(2) << " simplifying..." << flushlog;
        f = (*normalizer)(f);
        log(2) << "done" << endlog;
    }
    log(2) << " constraint encoding..." << flushlog;
    f = (*encoder)(f);
    log(2) << "done" << endlog;
    polarity_checker->add_formula(f);
    log(2) << "done" << endlog;
    if (f == mgr->make_false()) {
        delete_model_store();
        // No clause is made for false: unsat_level alone carries the answer, and do_check returns
        // 0 on it without a search.
        unsat_level = depth();
        if (unsat_core_store) {
            unsat_core_store->set_trivial_unsat_core();
        }
        if (config.interpolation) {
            trivial_unsat_group = classifier->get_current_group();
        }
        return;
    }
    if (f == mgr->make_true()) {
        return;
    }
    delete_model_store();
    // The innermost label is enough as a guard. With labels L0 and L1 open, f enters as L1 or f; a
    // search assumes both labels false, which puts f in force, and the pop of L1 makes L1 true,
    // which satisfies the clause for good.
    if (config.shallow_incrementality && !bt_labels.empty()) {
        f = mgr->make_or(bt_labels.back(), f);
    }
    log(2) << " converting to cnf..." << flushlog;
    (*cnf_generator)(f);
    log(2) << "done" << endlog;
}

// Opens a point in every component that keeps state by depth. do_pop_backtrack_point must undo the
// same set under the same conditions, or a component ends up one level off.
void Environment::do_push_backtrack_point() {
    log(1) << "push" << endlog;
    fifth_rounding->push_backtrack_point();
    // Remembers the length of the queue: with 2 choices now and 3 more inside the point, the pop
    // cuts the queue back to 2.
    fifth_choice_marks.push_back(fifth_choices.size());
    rewrite_stack->push_backtrack_point();
    if (!config.shallow_incrementality) {
        if (toplevel_propagator) {
            toplevel_propagator->push_backtrack_point();
        }
        if (free_coder) {
            free_coder->push_backtrack_point();
        }
    }
    polarity_checker->push_backtrack_point();
    cnf_generator->push_backtrack_point();
    const int v = config.shallow_incrementality ? do_push_shallow_backtrack_point()
                                                : dpll->push_backtrack_point();
    if (config.interpolation) {
        classifier->add_btpoint_atom(v);
        classifier->push_backtrack_point();
    }
    if (unsat_core_store) {
        unsat_core_store->push_backtrack_point();
    }
}

int Environment::do_push_shallow_backtrack_point() {
    // The counter grows with each label and does not follow the depth. Push, pop, push gives
    // .btlabel0 and then .btlabel1; using .btlabel0 again would void the new formulas, since its
    // pop has fixed it true.
    const std::string name = ".btlabel" + std::to_string(next_label_id++);
    const Term* label = mgr->make_constant(mgr->make_symbol(name, mgr->get_bool_type()));
    bt_labels.push_back(label);
    int v = -1;
    dpll->make_proxy(label, v);
    return v;
}

// Expects pop_backtrack_point to have dropped the pending entries, so each entry removed below is
// a processed one and num_processed falls in step with the stack.
void Environment::do_pop_backtrack_point() {
    log(1) << "pop" << endlog;
    if (assertions.empty()) {
        throw error("no backtrack points to pop");
    }
    delete_model_store();
    if (config.interpolation) {
        // Before the engine forgets the terms of the popped variables, whose
        // symbols the groups counted. Under shallow incrementality every
        // variable stays; otherwise those of the innermost point go.
        int kept = dpll->num_vars();
        if (!config.shallow_incrementality) {
            std::vector<int> points;
            dpll->get_backtrack_points(points);
            if (!points.empty()) {
                kept = points.back();
            }
        }
        classifier->pop_backtrack_point(kept);
    }
    // Taken before the engine pops, so that first to n - 1 are the variables that go. Under
    // shallow incrementality the range holds just the label.
    const int n = dpll->num_vars();
    int first = 0;
    int last = 0;
    if (config.shallow_incrementality) {
        first = do_pop_shallow_backtrack_point();
        last = first + 1;
    } else {
        first = dpll->pop_backtrack_point();
        last = n;
        // depth() already excludes the popped point. With unsat_level 2, a pop from 2 to 1 clears
        // it; with unsat_level 1 the same pop keeps it, since the contradiction lies in what
        // remains.
        if (unsat_level >= 0 && depth() < unsat_level) {
            unsat_level = -1;
            trivial_unsat_group = -1;
        }
    }
    for (;;) {
        const Term* top = assertions.back();
        assertions.pop_back();
        --num_processed;
        if (config.interpolation) {
            assertion_groups.pop_back();
        }
        if (!top) {
            break;
        }
    }
    reset_aux();
    fifth_rounding->pop_backtrack_point();
    if (!fifth_choice_marks.empty()) {
        fifth_choices.resize(fifth_choice_marks.back());
        fifth_choice_marks.pop_back();
    }
    // Definitions given to the engine in the popped point went with it.
    for (FifthChoice& c : fifth_choices) {
        // A choice may be older than the point in which its definition was given. Queued at depth
        // 0 and defined at depth 2, it returns to -1 on the pop to depth 1 and is defined again
        // when needed.
        if (c.asserted_at > depth()) {
            c.asserted_at = -1;
        }
    }
    rewrite_stack->pop_backtrack_point();
    cnf_generator->pop_backtrack_point();
    if (!config.shallow_incrementality) {
        if (toplevel_propagator) {
            toplevel_propagator->pop_backtrack_point();
        }
        if (free_coder) {
            free_coder->pop_backtrack_point();
        }
    }
    polarity_checker->pop_backtrack_point();
    if (config.interpolation) {
        for (int x = last - 1; x >= first; --x) {
            classifier->remove_atom(x);
        }
    }
    if (unsat_core_store) {
        unsat_core_store->pop_backtrack_point();
    }
}

// Adds the label as a clause of one literal, which satisfies every clause it guards. The variable
// itself stays in the engine, and the caller gets it back to remove its atom from the classifier.
int Environment::do_pop_shallow_backtrack_point() {
    const Term* label = bt_labels.back();
    bt_labels.pop_back();
    dpll_sink->begin_clause(false);
    dpll_sink->add_literal(label, false);
    dpll_sink->end_clause();
    if (unsat_level >= 0 && static_cast<int>(bt_labels.size()) < unsat_level) {
        unsat_level = -1;
        trivial_unsat_group = -1;
    }
    return dpll->proxy_for_term(label);
}

} // namespace zent
