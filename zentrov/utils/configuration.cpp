/*
 * Gives each settings record its default values and copies whole settings trees. Constructors pass
 * their own address down, so that each nested record with a parent pointer is linked while the
 * tree is being built. Inner engines start from the general engine defaults, which the
 * constructors around them then override in their bodies. Copying works the other way round:
 * records are assigned whole, which also copies the source's parent pointers, and the pointers are
 * then set again.
 */
#include "zentrov/utils/configuration.h"

#include <initializer_list>

namespace zent {

Configuration::Debug::Debug()
    : api_call_trace(0), api_call_trace_dump_config(true), dump_theory_lemmas(false),
      log_sections(1), solver_enabled(true) {}

Configuration::Preprocessor::Preprocessor(Configuration* parent)
    : toplevel_propagation(true), toplevel_propagation_limit(0), simplification(1),
      free_input_propagation(false), ite_minimization(false), ite_minimization_call_limit(150000),
      parent(parent) {}

Configuration::Dpll::Preprocessor::Preprocessor(Dpll* parent)
    : mode(0), clause_size_limit(20), subsumption_size_limit(1000), elimination_grow_limit(0),
      elimination_phase(1), elimination_recent_vars_only(false), try_reelimination(true),
      parent(parent) {}

// The nested preprocessor is declared before parent and so is built while this record's parent is
// still unset. That works because its constructor only stores the address it is given.
Configuration::Dpll::Dpll(Configuration* parent)
    : var_activity_factor(1.0526315789473684),   // 1 / 0.95
      clause_activity_factor(1.001001001001001), // 1 / 0.999
      branching_random_frequency(0.02), restart_strategy(0), restart_initial(200),
      restart_geometric_factor(1.5), agility_decay(0.9999), agility_high(0.2), agility_low(0.15),
      reduce_db_factor(1.6), learnt_minimization(true), remove_satisfied(true),
      store_tlemmas(false), branching_initial_phase(0), branching_cache_phase(2),
      branching_random_invalidate_phase_cache(false), branching_random_ignore_polarity(true),
      ghost_filtering(false), minimize_model(false), allsat_minimize_model(false),
      pop_btpoint_reset_var_order(true), glucose_var_activity(false),
      glucose_learnt_minimization(false), interpolation_mode(0), proof_simplification(false),
      preprocessor(this), parent(parent) {}

// Suits copying between engines at different places in a tree, such as from the main engine to an
// inner one.
void Configuration::Dpll::copy_to(Dpll* dest) const {
    // Must be read before the assignment, which overwrites dest->parent with the source's.
    Configuration* const dest_parent = dest->parent;
    *dest = *this;
    dest->parent = dest_parent;
    // After the assignment this pointer still refers to the source engine.
    dest->preprocessor.parent = dest;
}

Configuration::Theory::Euf::Euf(Theory* parent)
    : enabled(true), all_atoms_relevant(false), dyn_ack(0), dyn_ack_threshold(1),
      dyn_ack_limit(1000), transitivity_lemmas(true), transitivity_lemmas_threshold(2),
      transitivity_lemmas_limit(1000), parent(parent) {}

Configuration::Theory::La::La(Theory* parent)
    : enabled(true), lazy_expl_threshold(10), split_rat_eq(true), delay_alien(false),
      pivoting_greedy_threshold(0), interpolation_mode(0), interpolation_laz_use_floor(true),
      pure_equality_filtering(false), detect_euf_fragment(false), deduction_enabled(true),
      laz_equality_elimination(true), laz_internal_branch_and_bound(true),
      laz_internal_branch_and_bound_limit(1), laz_cuts_from_proofs_mode(2), laz_enabled(true),
      parent(parent) {}

Configuration::Theory::Arr::Arr(Theory* parent)
    : enabled(true), mode(0), lazy_lemmas(true), check_on_approx(false), auto_wr_lemma(true),
      enable_wr_lemmas(true), enable_row_lemmas(true), enable_ext_lemmas(true), max_wr_lemmas(0),
      max_row_lemmas(0), max_ext_lemmas(0), enable_ext_polarity(true), enable_ext_arg(true),
      enable_witness(false), enable_nonlinear(true), enable_nonlinear_strat(false),
      enable_foreign(false), permanent_lemma_inst(false), debug_data(false), debug_lemmas(false),
      parent(parent) {}

// In the initializer, parent names the constructor argument, not the member, which is set only
// after lazydpll. The engine is given the Configuration, read through the Theory, so the Theory's
// own parent must already be set.
Configuration::Theory::Bv::Bv(Theory* parent)
    : enabled(true), delay_propagated_eqs(true), eager(true), bit_blast_mode(0),
      interpolation_mode(0), proof_simplification(false), lazydpll(parent->parent), parent(parent) {
    // Replaces the engine default of 0.02, so this engine starts with a frequency of zero.
    lazydpll.branching_random_frequency = 0.0;
}

// The nested bv receives the Theory as its parent, not this record, because the Bv constructor
// needs a Theory to find the Configuration.
Configuration::Theory::Fp::Fp(Theory* parent)
    : enabled(true), mode(1), bv_combination_enabled(true), acdcl_conflict_generalization(2),
      interpolation_mode(0), acdcl_single_propagation_limit(0),
      acdcl_single_generalization_limit(0), acdcl_generalization_fair(true), bv(parent),
      parent(parent) {
    bv.bit_blast_mode = 2;
    bv.lazydpll.branching_random_frequency = 0.01;
    bv.lazydpll.restart_strategy = 3;
    bv.lazydpll.branching_cache_phase = 1;
    bv.lazydpll.glucose_var_activity = true;
    bv.lazydpll.glucose_learnt_minimization = true;
}

// Members are initialized in declaration order, so parent is set before bv and fp, whose
// constructors read it.
Configuration::Theory::Theory(Configuration* parent)
    : interface_eq_policy(2), pairwise_interface_eq(true), eq_propagation(true),
      pure_literal_filtering(false), parent(parent), euf(this), la(this), arr(this), bv(this),
      fp(this) {}

Configuration::Printer::Printer() : bv_number_format(0), fp_number_format(1) {}

Configuration::Configuration()
    : verbosity(0), proof_generation(false), interpolation(false), model_generation(false),
      bool_model_generation(false), unsat_core_generation(0), shallow_incrementality(false),
      random_seed(91648253), preprocessor(this), dpll(this), theory(this) {}

// Copy assignment of the whole class is deleted, so top-level settings are copied one by one. A
// new top-level field must be added to this list, while a new field inside a nested record travels
// with that record's assignment.
void Configuration::copy_to(Configuration* dest) const {
    if (dest == this)
        return;
    dest->verbosity = verbosity;
    dest->proof_generation = proof_generation;
    dest->interpolation = interpolation;
    dest->model_generation = model_generation;
    dest->bool_model_generation = bool_model_generation;
    dest->unsat_core_generation = unsat_core_generation;
    dest->shallow_incrementality = shallow_incrementality;
    dest->random_seed = random_seed;
    dest->debug = debug;
    dest->preprocessor = preprocessor;
    dest->dpll = dpll;
    // Until the pointers are reset below, the records just assigned refer to the source tree.
    dest->theory = theory;
    dest->printer = printer;

    // Every back-reference of the copy points into the copy.
    Theory& t = dest->theory;
    // A new nested record with a parent must be added to these lines; otherwise the copy would
    // keep pointing into the source, and dangle once that is destroyed.
    dest->preprocessor.parent = dest;
    dest->dpll.parent = dest;
    dest->dpll.preprocessor.parent = &dest->dpll;
    t.parent = dest;
    t.euf.parent = &t;
    t.la.parent = &t;
    t.arr.parent = &t;
    t.bv.parent = &t;
    t.fp.parent = &t;
    // Points at the Theory rather than at t.fp, matching what the Fp constructor sets up.
    t.fp.bv.parent = &t;
    // Both inner engines have the Configuration as parent, not the Bv that holds them, and each
    // has a preprocessor of its own to link back.
    for (Dpll* engine : {&t.bv.lazydpll, &t.fp.bv.lazydpll}) {
        engine->parent = dest;
        engine->preprocessor.parent = engine;
    }
}

} // namespace zent
