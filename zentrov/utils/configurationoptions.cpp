/*
 * Describes the solver's settings as data, so that parsing, checking, dumping and documenting an
 * option can work from one table entry instead of code for each option. An entry ties a dotted key
 * to a value type, a help group, an accessor for the matching Configuration member, a rule for
 * accepted values and a help text. A caller normally starts with find, which turns a key into its
 * entry, then passes the entry's rule to accepts and the entry itself to help_text. Two further
 * lists repeat the same keys in other orders, so a new option has to be added to the table and to
 * both lists. All of this data is constant; the one thing built at run time is the index inside
 * find, made on its first call.
 */
#include "zentrov/utils/configurationoptions.h"

#include "zentrov/utils/hashmap.h"

namespace zent {
namespace configoptions {

namespace {

// The two zeros only fill the bounds, since accepts returns true for this kind before looking at
// them. It is used for booleans and text, where a numeric range means nothing, and also for
// numbers with no limit enforced here, such as dpll.restart_initial.
constexpr Accepted any() {
    return {Accepted::Any, 0, 0};
}
// Both ends are inclusive, so between(0, 2) admits 0, 1 and 2. The bounds are ints even for
// floating-point options: between(0, 1) on dpll.branching_random_frequency admits 0.25, but a
// fractional bound such as 0.5 would be cut to 0 when passed in. Keep low at or below high,
// because a reversed pair accepts no value at all.
constexpr Accepted between(int low, int high) {
    return {Accepted::Between, low, high};
}
// Used for random_seed, whose valid values lie on both sides of the single excluded one, so no low
// and high pair could express it. The bounds are fillers that accepts does not read for this kind.
constexpr Accepted not_zero() {
    return {Accepted::NotZero, 0, 0};
}
// The upper bound is a filler and not a limit of 0: for this kind accepts compares with low alone.
// So at_least(1) admits 1, 2 and any larger number. It is used for
// dpll.preprocessor.elimination_phase, where the value counts how many checks go by per
// elimination.
constexpr Accepted at_least(int low) {
    return {Accepted::AtLeast, low, 0};
}

} // namespace

// Expands to a lambda without captures, which can therefore be stored in the table as a plain
// function pointer and applied later to whichever Configuration is at hand. The argument may be a
// nested path such as theory.la.enabled. Returning void* drops the member's type, so the FieldKind
// written next to it in the entry is the only record of what the pointer refers to: it must match
// the declared type of the member, as the compiler cannot check the pair. The pointer lives no
// longer than the Configuration it was taken from.
#define ZENT_FIELD(path) [](Configuration& c) -> void* { return &c.path; }

// The third value of each table entry is an index into this array: 0 for general, 1 for debug, up
// to 5 for theory. Reordering the titles would therefore relabel options without any compile
// error, and a seventh group needs the bound raised as well. The index is set by hand and not
// derived from the key: dpll.preprocessor.mode carries 4 and so belongs to the DPLL options, not
// to the preprocessor ones under 3. Likewise the la, euf, arr, bv and fp keys all share 5.
const char* const group_titles[6] = {"General options:",      "Debug options:", "Printer options:",
                                     "Preprocessor options:", "DPLL options:",  "Theory options:"};

// In registration order.
const OptionDef options[] = {
    {"verbosity", OPT_UINT, 0, FieldKind::Unsigned, ZENT_FIELD(verbosity), any(),
     "Set the vebosity level."},
    {"proof_generation", OPT_BOOL, 0, FieldKind::Bool, ZENT_FIELD(proof_generation), any(),
     "Enable proof generation."},
    {"interpolation", OPT_BOOL, 0, FieldKind::Bool, ZENT_FIELD(interpolation), any(),
     "Enable interpolation."},
    {"model_generation", OPT_BOOL, 0, FieldKind::Bool, ZENT_FIELD(model_generation), any(),
     "Enable model generation."},
    {"bool_model_generation", OPT_BOOL, 0, FieldKind::Bool, ZENT_FIELD(bool_model_generation),
     any(),
     "Enable a restricted form of model generation, that only assigns values to the atoms seen by "
     "the DPLL engine."},
    {"unsat_core_generation", OPT_UINT, 0, FieldKind::Int, ZENT_FIELD(unsat_core_generation),
     between(0, 2),
     "Enable unsat core generation. Possible values are:\n- 0 : turn off unsat core generation\n- "
     "1 : use proof-based unsat core generation\n- 2 : use lemma-lifting algorithm."},
    {"shallow_incrementality", OPT_BOOL, 0, FieldKind::Bool, ZENT_FIELD(shallow_incrementality),
     any(), "Enable shallow incrementality."},
    {"random_seed", OPT_UINT, 0, FieldKind::Int, ZENT_FIELD(random_seed), not_zero(),
     "Set seed for pseudo-random number generators."},
    {"debug.api_call_trace", OPT_UINT, 1, FieldKind::Int, ZENT_FIELD(debug.api_call_trace),
     between(0, 3),
     "Enable API call tracing facility. Possible values are:\n- 0 : turn off tracing\n- 1 : trace "
     "as an SMT-LIB v2 script (with global declarations)\n- 2 : trace as a C source file\n- 3 : "
     "trace as an SMT-LIB v2 script (with scoped declarations)"},
    {"debug.api_call_trace_filename", OPT_STR, 1, FieldKind::Text,
     ZENT_FIELD(debug.api_call_trace_filename), any(),
     "Name of the output file for API call tracing.If not given, stdout will be used."},
    {"debug.api_call_trace_dump_config", OPT_BOOL, 1, FieldKind::Bool,
     ZENT_FIELD(debug.api_call_trace_dump_config), any(),
     "If true, include the current config settings in the trace of API calls."},
    {"debug.dump_theory_lemmas", OPT_BOOL, 1, FieldKind::Bool, ZENT_FIELD(debug.dump_theory_lemmas),
     any(),
     "If true, dump all the theory lemmas (in SMT-LIB v2 format) to files called tlemma_XXX.smt2 "
     "in the current directory."},
    {"debug.log_sections", OPT_STR, 1, FieldKind::Sections, ZENT_FIELD(debug.log_sections), any(),
     "Comma-separated list of logging sections to enable. The special value ALL means to enable "
     "all sections."},
    {"debug.solver_enabled", OPT_BOOL, 1, FieldKind::Bool, ZENT_FIELD(debug.solver_enabled), any(),
     "If false, the solver will be disabled. This is useful e.g. in combination with "
     "debug.api_call_trace to generate traces of queries without actually solving them."},
    {"printer.bv_number_format", OPT_UINT, 2, FieldKind::Int, ZENT_FIELD(printer.bv_number_format),
     between(0, 2),
     "Select the format for printing BV numbers. Possible values are:\n- 0 : decimal format\n- 1 : "
     "binary format\n- 2 : hexadecimal format (binary will be used if the bit-width is not a "
     "multiple of 4)."},
    {"printer.fp_number_format", OPT_UINT, 2, FieldKind::Int, ZENT_FIELD(printer.fp_number_format),
     between(0, 2),
     "Select the format for printing FP numbers. Possible values are:\n- 0 : decimal "
     "representation of the bit-vector encoding\n- 1 : binary representation of the bit-vector "
     "encoding\n- 2 : decimal floating-point format."},
    {"preprocessor.free_input_propagation", OPT_BOOL, 3, FieldKind::Bool,
     ZENT_FIELD(preprocessor.free_input_propagation), any(),
     "Enable free input propagation (currently only for bit-vectors)."},
    {"preprocessor.toplevel_propagation", OPT_BOOL, 3, FieldKind::Bool,
     ZENT_FIELD(preprocessor.toplevel_propagation), any(), "Enable propagation of toplevel facts."},
    {"preprocessor.toplevel_propagation_limit", OPT_UINT, 3, FieldKind::Int,
     ZENT_FIELD(preprocessor.toplevel_propagation_limit), any(),
     "Limit on the number of iterations during toplevel propagation (0: unlimited)."},
    {"preprocessor.simplification", OPT_UINT, 3, FieldKind::Int,
     ZENT_FIELD(preprocessor.simplification), between(0, 7),
     "Controls the kind of formula simplifications performed during preprocessing. INT should be a "
     "bitwise-or of the following values:\n- 0 : no simplification\n- 1 : generic Term-ITE "
     "simplifications\n- 2 : bit-vector specific simplifications\n- 4 : array-specific "
     "simplifications."},
    {"preprocessor.ite_minimization", OPT_BOOL, 3, FieldKind::Bool,
     ZENT_FIELD(preprocessor.ite_minimization), any(),
     "Controls, the use of agressive ite_minimization, false by default"},
    {"preprocessor.ite_minimization_call_limit", OPT_UINT, 3, FieldKind::Int,
     ZENT_FIELD(preprocessor.ite_minimization_call_limit), any(),
     "Controls the maximum nr of calls made in ite minimization (150000 by default). 0 means no "
     "limit"},
    {"dpll.restart_strategy", OPT_UINT, 4, FieldKind::Int, ZENT_FIELD(dpll.restart_strategy),
     between(0, 3),
     "Restart strategy. Possible values are:\n- 0 : geometric strategy\n- 1 : frequent restart "
     "strategy based on Luby sequence\n- 2 : like 1, but adjust dynamically the Luby unit "
     "according to agility\n- 3 : use the dynamic restart strategy of the Glucose SAT solver."},
    {"dpll.restart_initial", OPT_UINT, 4, FieldKind::Int, ZENT_FIELD(dpll.restart_initial), any(),
     "With the geometric strategy, perform first restart after INT conflict. For the Luby "
     "strategy, this is the Luby unit."},
    {"dpll.restart_geometric_factor", OPT_FLOAT, 4, FieldKind::Double,
     ZENT_FIELD(dpll.restart_geometric_factor), any(),
     "Multiplicative factor to use for the geometric strategy."},
    {"dpll.store_tlemmas", OPT_BOOL, 4, FieldKind::Bool, ZENT_FIELD(dpll.store_tlemmas), any(),
     "Store all the T-lemmas generated during search, so that it is possible to retrieve them."},
    {"dpll.branching_random_frequency", OPT_FLOAT, 4, FieldKind::Double,
     ZENT_FIELD(dpll.branching_random_frequency), between(0, 1),
     "Frequency of random case splits."},
    {"dpll.branching_initial_phase", OPT_UINT, 4, FieldKind::Int,
     ZENT_FIELD(dpll.branching_initial_phase), between(0, 2),
     "Initial phase used when branching on a variable. Possible values are:\n- 0: false first\n- "
     "1: true first\n- 2: according to polarity of the atom (true if variable occurs only "
     "negatively in the formula, false otherwise)."},
    {"dpll.branching_cache_phase", OPT_UINT, 4, FieldKind::Int,
     ZENT_FIELD(dpll.branching_cache_phase), between(0, 2),
     "Controls the kind of phase caching when branching on a variable. Possible values are:\n- 0: "
     "disable phase caching\n- 1: cache phase except for variables assigned at the last decision "
     "level\n- 2: always cache phase."},
    {"dpll.branching_random_invalidate_phase_cache", OPT_BOOL, 4, FieldKind::Bool,
     ZENT_FIELD(dpll.branching_random_invalidate_phase_cache), any(),
     "If true, invalidate the phase cache of selected variables when performing random branching."},
    {"dpll.branching_random_ignore_polarity", OPT_BOOL, 4, FieldKind::Bool,
     ZENT_FIELD(dpll.branching_random_ignore_polarity), any(),
     "If true, use random polarity when performing random branching."},
    {"dpll.ghost_filtering", OPT_BOOL, 4, FieldKind::Bool, ZENT_FIELD(dpll.ghost_filtering), any(),
     "If true, enable ghost literal filtering."},
    {"dpll.minimize_model", OPT_BOOL, 4, FieldKind::Bool, ZENT_FIELD(dpll.minimize_model), any(),
     "Minimize propositional models."},
    {"dpll.allsat_minimize_model", OPT_BOOL, 4, FieldKind::Bool,
     ZENT_FIELD(dpll.allsat_minimize_model), any(),
     "Minimize propositional models before calling the All-SAT callback."},
    {"dpll.pop_btpoint_reset_var_order", OPT_BOOL, 4, FieldKind::Bool,
     ZENT_FIELD(dpll.pop_btpoint_reset_var_order), any(),
     "If true, reset variable ordering when popping a backtracking point."},
    {"dpll.glucose_var_activity", OPT_BOOL, 4, FieldKind::Bool,
     ZENT_FIELD(dpll.glucose_var_activity), any(),
     "Use the Glucose var activity update heuristic."},
    {"dpll.glucose_learnt_minimization", OPT_BOOL, 4, FieldKind::Bool,
     ZENT_FIELD(dpll.glucose_learnt_minimization), any(),
     "Use the Glucose learnt clause minimization heuristic."},
    {"dpll.preprocessor.mode", OPT_UINT, 4, FieldKind::Int, ZENT_FIELD(dpll.preprocessor.mode),
     between(0, 2),
     "Selects which SAT-level preprocessing mode to use. Possible values are:\n- 0 : off\n- 1 : "
     "preprocessing\n- 2 : inprocessing."},
    {"dpll.preprocessor.clause_size_limit", OPT_UINT, 4, FieldKind::Int,
     ZENT_FIELD(dpll.preprocessor.clause_size_limit), any(),
     "The maximum size of created simplified clauses."},
    {"dpll.preprocessor.subsumption_size_limit", OPT_UINT, 4, FieldKind::Int,
     ZENT_FIELD(dpll.preprocessor.subsumption_size_limit), any(),
     "The maximum size of clauses for which subsumption is echecked."},
    {"dpll.preprocessor.elimination_grow_limit", OPT_UINT, 4, FieldKind::Int,
     ZENT_FIELD(dpll.preprocessor.elimination_grow_limit), any(),
     "The allowed increase in the number of clauses when eliminating a variable."},
    {"dpll.preprocessor.elimination_phase", OPT_UINT, 4, FieldKind::Int,
     ZENT_FIELD(dpll.preprocessor.elimination_phase), at_least(1),
     "In an incremental setting, controls how often variable elimination is perfored (1 means "
     "every sat check, 2 every other check, and so on)."},
    {"dpll.preprocessor.elimination_recent_vars_only", OPT_BOOL, 4, FieldKind::Bool,
     ZENT_FIELD(dpll.preprocessor.elimination_recent_vars_only), any(),
     "In an incremental setting, if true elimination is tried only for newly-pushed variables."},
    {"dpll.preprocessor.try_reelimination", OPT_BOOL, 4, FieldKind::Bool,
     ZENT_FIELD(dpll.preprocessor.try_reelimination), any(),
     "In an incremental setting, controls the re-elimination of pushed eliminated variables."},
    {"dpll.interpolation_mode", OPT_UINT, 4, FieldKind::Int, ZENT_FIELD(dpll.interpolation_mode),
     between(0, 2),
     "Select the propositional interpolation algorithm to use. Possible values are:\n- 0 : "
     "McMillan's algorithm\n- 1 : symmetric algorithm\n- 2 : inverse McMillan."},
    {"dpll.proof_simplification", OPT_BOOL, 4, FieldKind::Bool,
     ZENT_FIELD(dpll.proof_simplification), any(),
     "If true, perform proof simplification before computing interpolants."},
    {"theory.eq_propagation", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.eq_propagation),
     any(), "Enable intra-theory equality propagation."},
    {"theory.interface_eq_policy", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.interface_eq_policy), between(0, 3),
     "Strategy for generating interface equalities for theory combinations. Possible values "
     "are:\n- 0 : lazy generation\n- 1 : eager generation\n- 2 : heuristic generation based on "
     "equalities considered \"interesting\" by the theory solvers\n- 3 : turn off generation of "
     "interface equalities completely."},
    {"theory.pairwise_interface_eq", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.pairwise_interface_eq), any(),
     "If true, filter-out interface equalities between variables that do not occur in the same "
     "position as arguments of the same uninterpreted function."},
    {"theory.pure_literal_filtering", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.pure_literal_filtering), any(), "Enable pure literal filtering."},
    {"theory.la.enabled", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.la.enabled), any(),
     "if false, the LA solver will be disabled."},
    {"theory.la.split_rat_eq", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.la.split_rat_eq),
     any(),
     "Split rational equalities into inequalities instead of handling disequalities directly."},
    {"theory.la.delay_alien", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.la.delay_alien),
     any(), "Delay alien terms in the LA solver."},
    {"theory.la.pivoting_greedy_threshold", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.la.pivoting_greedy_threshold), any(),
     "Threshold for switching from a \"greedy\" pivoting strategy to the Bland's rule in the "
     "Simplex. A value of 0 means to use a value proportional to the number of problem variables."},
    {"theory.la.lazy_expl_threshold", OPT_UINT, 5, FieldKind::Unsigned,
     ZENT_FIELD(theory.la.lazy_expl_threshold), any(),
     "Threshold for lazy explanation generation of LA implications."},
    {"theory.la.interpolation_laz_use_floor", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.la.interpolation_laz_use_floor), any(),
     "If true, allow floor functions in interpolants in LA(Z)."},
    {"theory.la.pure_equality_filtering", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.la.pure_equality_filtering), any(),
     "If true, filter negated equalities occurring purely positively in the input formula, "
     "regardless of the value of theory.pure_literal_filtering."},
    {"theory.la.detect_euf_fragment", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.la.detect_euf_fragment), any(),
     "If true, detect problems that can be solved by EUF only, and avoid calling the LA solver. "
     "Warning: theory.euf.enabled must be set to true, otherwise the solver is unsound."},
    {"theory.la.deduction_enabled", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.la.deduction_enabled), any(), "If false, disable LA theory deduction."},
    {"theory.la.laz_equality_elimination", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.la.laz_equality_elimination), any(),
     "If true, enable the equality elimination step for LA(Z)."},
    {"theory.la.laz_internal_branch_and_bound", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.la.laz_internal_branch_and_bound), any(),
     "If true, enable the internal branch and bound for LA(Z)."},
    {"theory.la.laz_internal_branch_and_bound_limit", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.la.laz_internal_branch_and_bound_limit), any(),
     "Limit on internal branch and bound case splits. 0 means unlimited, and 1 means a value "
     "proportional to the number of variables in the problem."},
    {"theory.la.laz_cuts_from_proofs_mode", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.la.laz_cuts_from_proofs_mode), between(0, 2),
     "Controls the use of the \"cuts from proofs\" algorithm for extended branch and bound lemmas. "
     "Possible values are:\n- 0 : off\n- 1 : always enabled\n- 2 : enabled only for external "
     "branch and bound."},
    {"theory.la.laz_enabled", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.la.laz_enabled),
     any(), "If false, the LA(Z) solver will be disabled."},
    {"theory.euf.enabled", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.euf.enabled), any(),
     "if false, the EUF solver will be disabled."},
    {"theory.euf.dyn_ack", OPT_UINT, 5, FieldKind::Int, ZENT_FIELD(theory.euf.dyn_ack),
     between(0, 2),
     "Dynamic Ackermann expansion. Possible values are:\n- 0 : off\n- 1 : use only toplevel "
     "congruences\n- 2 : use all congruences."},
    {"theory.euf.dyn_ack_threshold", OPT_UINT, 5, FieldKind::Unsigned,
     ZENT_FIELD(theory.euf.dyn_ack_threshold), any(),
     "Number of times a congruence rule should occur in a conflict before the corresponding "
     "dynamic Ackermann lemma is generated."},
    {"theory.euf.dyn_ack_limit", OPT_UINT, 5, FieldKind::Unsigned,
     ZENT_FIELD(theory.euf.dyn_ack_limit), any(),
     "Max number of dynamic Ackermann lemmas active at the same time."},
    {"theory.euf.transitivity_lemmas", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.euf.transitivity_lemmas), any(),
     "If true, an equality that conflicts keep deriving by transitivity becomes an atom, with the "
     "transitivity lemma that implies it. Never used when interpolating."},
    {"theory.euf.transitivity_lemmas_threshold", OPT_UINT, 5, FieldKind::Unsigned,
     ZENT_FIELD(theory.euf.transitivity_lemmas_threshold), any(),
     "Number of times an equality must be derived by transitivity in a conflict before its "
     "transitivity lemma is generated."},
    {"theory.euf.transitivity_lemmas_limit", OPT_UINT, 5, FieldKind::Unsigned,
     ZENT_FIELD(theory.euf.transitivity_lemmas_limit), any(),
     "Max number of transitivity lemmas active at the same time (0 for no limit)."},
    {"theory.arr.enabled", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.arr.enabled), any(),
     "If false, the array solver will be disabled."},
    {"theory.arr.mode", OPT_UINT, 5, FieldKind::Int, ZENT_FIELD(theory.arr.mode), between(0, 1),
     "Select the kind of array solver to use. Possible values are:\n- 0 : lazy axiom "
     "instantiation\n- 1 : lemmas on demand."},
    {"theory.arr.lazy_lemmas", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.arr.lazy_lemmas),
     any(),
     "Lazy versus eager array lemma instantiation, when true, lemmas are instantiated in a lazy "
     "fashion."},
    {"theory.arr.check_on_approx", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.arr.check_on_approx), any(),
     "Allow array lemma instantiation on non-complete calls."},
    {"theory.arr.auto_wr_lemma", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.arr.auto_wr_lemma),
     any(), "Allow array writes to automatically generate internal read in array solver."},
    {"theory.arr.enable_wr_lemmas", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.arr.enable_wr_lemmas), any(), "Enable generation of write lemmas."},
    {"theory.arr.enable_row_lemmas", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.arr.enable_row_lemmas), any(),
     "Enable generation of read-over-write lemmas."},
    {"theory.arr.enable_ext_lemmas", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.arr.enable_ext_lemmas), any(),
     "Enable generation of extensionality lemmas."},
    {"theory.arr.max_wr_lemmas", OPT_UINT, 5, FieldKind::Int, ZENT_FIELD(theory.arr.max_wr_lemmas),
     any(), "Restrict the number of write lemmas generated at each check (0 means unrestricted)."},
    {"theory.arr.max_row_lemmas", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.arr.max_row_lemmas), any(),
     "Restrict the number of read-over-write lemmas generated at each check (0 means "
     "unrestricted)."},
    {"theory.arr.max_ext_lemmas", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.arr.max_ext_lemmas), any(),
     "Restrict the number of extensionality lemmas generated at each check (0 means "
     "unrestricted)."},
    {"theory.arr.enable_ext_polarity", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.arr.enable_ext_polarity), any(),
     "Check for pure literals during Ext lemma generation."},
    {"theory.arr.enable_ext_arg", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.arr.enable_ext_arg), any(),
     "Enable ext_arg condition for Ext lemma instantiation."},
    {"theory.arr.enable_witness", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.arr.enable_witness), any(),
     "Enable witness set for Ext lemma instantiation."},
    {"theory.arr.enable_nonlinear", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.arr.enable_nonlinear), any(),
     "Enable nonlinear set for RoW lemma instantiation."},
    {"theory.arr.enable_nonlinear_strat", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.arr.enable_nonlinear_strat), any(),
     "Enable nonlinear-stratification set for RoW lemma instantiation."},
    {"theory.arr.enable_foreign", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.arr.enable_foreign), any(),
     "Enable foreign set for Ext lemma instantiation."},
    {"theory.arr.permanent_lemma_inst", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.arr.permanent_lemma_inst), any(),
     "Set instantiated array lemmas as permanent, they cannot be backtracked."},
    {"theory.arr.debug_data", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.arr.debug_data),
     any(), "Log data structures."},
    {"theory.arr.debug_lemmas", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.arr.debug_lemmas),
     any(), "Log lemma structures."},
    {"theory.arr.debug_filename", OPT_STR, 5, FieldKind::Text,
     ZENT_FIELD(theory.arr.debug_filename), any(), "Log data and lemma structures at exit."},
    {"theory.bv.enabled", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.bv.enabled), any(),
     "If false, the BV solver will be disabled."},
    {"theory.bv.delay_propagated_eqs", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.bv.delay_propagated_eqs), any(),
     "If true, equalities propagated by the EUF solver will be given lower priority than other "
     "literals when checking satisfiability."},
    {"theory.bv.eager", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.bv.eager), any(),
     "If true, BV atoms will be bit-blasted into the main DPLL solver."},
    {"theory.bv.bit_blast_mode", OPT_UINT, 5, FieldKind::Int, ZENT_FIELD(theory.bv.bit_blast_mode),
     between(0, 2),
     "Controls the way in which BV constraints are bit-blasted. Possible values are:\n- 0 : bit "
     "blast directly in CNF\n- 1 : use intermediate AIG representation and Tseitin CNF "
     "conversion\n- 2 : use intermediate AIG representation and CNF conversion with logic "
     "syntesis."},
    {"theory.bv.interpolation_mode", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.bv.interpolation_mode), between(0, 4),
     "Interpolation technique to use for bit-vectors. Possible values are:\n- 0 : equality "
     "substitution + LA(Z) encoding  + bit-level interpolation\n- 1 : LA(Z) encoding + bit-level "
     "interpolation\n- 2 : bit-level interpolation only\n- 3 : LA(Z) encoding + equality "
     "substitution + bit-level interpolation\n- 4 : equality substitution + bit-level "
     "interpolation."},
    {"theory.bv.proof_simplification", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.bv.proof_simplification), any(),
     "If true, perform proof simplification before computing interpolants."},
    {"theory.bv.lazydpll.restart_strategy", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.bv.lazydpll.restart_strategy), between(0, 3), nullptr},
    {"theory.bv.lazydpll.restart_initial", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.bv.lazydpll.restart_initial), any(), nullptr},
    {"theory.bv.lazydpll.restart_geometric_factor", OPT_FLOAT, 5, FieldKind::Double,
     ZENT_FIELD(theory.bv.lazydpll.restart_geometric_factor), any(), nullptr},
    {"theory.bv.lazydpll.branching_random_frequency", OPT_FLOAT, 5, FieldKind::Double,
     ZENT_FIELD(theory.bv.lazydpll.branching_random_frequency), between(0, 1), nullptr},
    {"theory.bv.lazydpll.branching_initial_phase", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.bv.lazydpll.branching_initial_phase), between(0, 2), nullptr},
    {"theory.bv.lazydpll.branching_cache_phase", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.bv.lazydpll.branching_cache_phase), between(0, 2), nullptr},
    {"theory.bv.lazydpll.branching_random_invalidate_phase_cache", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.bv.lazydpll.branching_random_invalidate_phase_cache), any(), nullptr},
    {"theory.bv.lazydpll.branching_random_ignore_polarity", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.bv.lazydpll.branching_random_ignore_polarity), any(), nullptr},
    {"theory.bv.lazydpll.ghost_filtering", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.bv.lazydpll.ghost_filtering), any(), nullptr},
    {"theory.bv.lazydpll.glucose_var_activity", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.bv.lazydpll.glucose_var_activity), any(), nullptr},
    {"theory.bv.lazydpll.glucose_learnt_minimization", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.bv.lazydpll.glucose_learnt_minimization), any(), nullptr},
    {"theory.fp.enabled", OPT_BOOL, 5, FieldKind::Bool, ZENT_FIELD(theory.fp.enabled), any(),
     "If false, the FP solver will be disabled."},
    {"theory.fp.mode", OPT_UINT, 5, FieldKind::Int, ZENT_FIELD(theory.fp.mode), between(0, 2),
     "Select which FP solver to use. Possible values are:\n- 0 : BV encoding with lazy "
     "bit-blasting\n- 1 : BV encoding with eager bit-blasting\n- 2 : ACDCL with interval domain."},
    {"theory.fp.bv_combination_enabled", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.fp.bv_combination_enabled), any(),
     "If true, enable support for theory combination between FP and BV."},
    {"theory.fp.bit_blast_mode", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.fp.bv.bit_blast_mode), between(0, 2),
     "Controls the way in which FP constraints are bit-blasted. Possible values are:\n- 0 : bit "
     "blast directly in CNF\n- 1 : use intermediate AIG representation and Tseitin CNF "
     "conversion\n- 2 : use intermediate AIG representation and CNF conversion with logic "
     "syntesis."},
    {"theory.fp.dpll.restart_strategy", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.fp.bv.lazydpll.restart_strategy), between(0, 3), nullptr},
    {"theory.fp.dpll.restart_initial", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.fp.bv.lazydpll.restart_initial), any(), nullptr},
    {"theory.fp.dpll.restart_geometric_factor", OPT_FLOAT, 5, FieldKind::Double,
     ZENT_FIELD(theory.fp.bv.lazydpll.restart_geometric_factor), any(), nullptr},
    {"theory.fp.dpll.branching_random_frequency", OPT_FLOAT, 5, FieldKind::Double,
     ZENT_FIELD(theory.fp.bv.lazydpll.branching_random_frequency), between(0, 1), nullptr},
    {"theory.fp.dpll.branching_initial_phase", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.fp.bv.lazydpll.branching_initial_phase), between(0, 2), nullptr},
    {"theory.fp.dpll.branching_cache_phase", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.fp.bv.lazydpll.branching_cache_phase), between(0, 2), nullptr},
    {"theory.fp.dpll.branching_random_invalidate_phase_cache", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.fp.bv.lazydpll.branching_random_invalidate_phase_cache), any(), nullptr},
    {"theory.fp.dpll.branching_random_ignore_polarity", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.fp.bv.lazydpll.branching_random_ignore_polarity), any(), nullptr},
    {"theory.fp.dpll.ghost_filtering", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.fp.bv.lazydpll.ghost_filtering), any(), nullptr},
    {"theory.fp.dpll.glucose_var_activity", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.fp.bv.lazydpll.glucose_var_activity), any(), nullptr},
    {"theory.fp.dpll.glucose_learnt_minimization", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.fp.bv.lazydpll.glucose_learnt_minimization), any(), nullptr},
    {"theory.fp.acdcl_conflict_generalization", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.fp.acdcl_conflict_generalization), between(0, 3),
     "Select the kind of conflict generalization to use in the ACDCL-based solver. Possible values "
     "are:\n- 0: no conflict analysis or generalization\n- 1: conflict-driven learning and "
     "backjumping, but no generalization\n- 2: 1 + cheap conflict generalization\n- 3: 1 + "
     "aggressive conflict generalization."},
    {"theory.fp.interpolation_mode", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.fp.interpolation_mode), between(0, 5),
     "Select the interpolation mode for the ACDCL-based FP solver. Possible values are:\n- 0: "
     "equality inlining + ACDCL-based interpolation with McMillan's algorithm\n- 1: ACDCL-based "
     "interpolation with McMillan's algorithm only\n- 2: equality inlining + ACDCL-based "
     "interpolation with symmetric algorithm\n- 3: ACDCL-based interpolation with symmetric "
     "algorithm only\n- 4: equality inlining + ACDCL-based interpolation with inverse McMillan "
     "algorithm\n- 5: ACDCL-based interpolation with inverse McMillan algorithm only."},
    {"theory.fp.acdcl_single_propagation_limit", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.fp.acdcl_single_propagation_limit), any(),
     "Limit on the number of subsequent propagations performed on the same variable in the "
     "ACDCL-based solver (0 means unlimited)."},
    {"theory.fp.acdcl_single_generalization_limit", OPT_UINT, 5, FieldKind::Int,
     ZENT_FIELD(theory.fp.acdcl_single_generalization_limit), any(),
     "Limit on the number of generalization attempts performed on a single variable in the "
     "ACDCL-based solver (0 means unlimited)."},
    {"theory.fp.acdcl_generalization_fair", OPT_BOOL, 5, FieldKind::Bool,
     ZENT_FIELD(theory.fp.acdcl_generalization_fair), any(),
     "If true, use a fair strategy for conflict generalization in the ACDCL-based solver."},
};

#undef ZENT_FIELD

// Counted from the initializer, so adding or removing an entry needs no change here. It has to
// stand where the full array definition is visible, since sizeof cannot be applied to an array
// declared without a bound. The table has no closing null entry, unlike the two key lists below,
// so code that walks it by index must stop at this count.
const std::size_t num_options = sizeof options / sizeof options[0];

// Holds the keys of the options table in a sequence where position matters: the preprocessor
// settings come before interpolation and unsat_core_generation, so that what those two override is
// not set again by a later key. Keep that relation when inserting a key. The names are plain
// strings that the compiler does not compare with the table, so a misspelt one shows up only when
// find returns null for it. The closing nullptr marks the end and must stay last, as a loop that
// stops there would not see keys placed after it.
const char* const update_order[] = {
    // debugging and printing
    "debug.api_call_trace", "debug.api_call_trace_filename", "debug.api_call_trace_dump_config",
    "debug.dump_theory_lemmas", "debug.log_sections", "debug.solver_enabled",
    "printer.bv_number_format", "printer.fp_number_format",
    // general and preprocessing; interpolation and unsat cores override some
    "verbosity", "proof_generation", "preprocessor.toplevel_propagation",
    "preprocessor.toplevel_propagation_limit", "preprocessor.simplification",
    "preprocessor.ite_minimization", "preprocessor.ite_minimization_call_limit",
    "preprocessor.free_input_propagation", "interpolation", "model_generation",
    "bool_model_generation", "unsat_core_generation", "shallow_incrementality", "random_seed",
    // search engine
    "dpll.restart_strategy", "dpll.restart_geometric_factor", "dpll.restart_initial",
    "dpll.store_tlemmas", "dpll.branching_random_frequency", "dpll.branching_initial_phase",
    "dpll.branching_cache_phase", "dpll.branching_random_invalidate_phase_cache",
    "dpll.branching_random_ignore_polarity", "dpll.ghost_filtering", "dpll.minimize_model",
    "dpll.allsat_minimize_model", "dpll.pop_btpoint_reset_var_order", "dpll.glucose_var_activity",
    "dpll.glucose_learnt_minimization", "dpll.preprocessor.mode",
    "dpll.preprocessor.clause_size_limit", "dpll.preprocessor.elimination_grow_limit",
    "dpll.preprocessor.subsumption_size_limit", "dpll.preprocessor.elimination_phase",
    "dpll.preprocessor.elimination_recent_vars_only", "dpll.preprocessor.try_reelimination",
    "dpll.interpolation_mode", "dpll.proof_simplification",
    // theory combination, arithmetic, equality
    "theory.eq_propagation", "theory.interface_eq_policy", "theory.pairwise_interface_eq",
    "theory.pure_literal_filtering", "theory.la.enabled", "theory.la.split_rat_eq",
    "theory.la.delay_alien", "theory.la.pivoting_greedy_threshold", "theory.la.lazy_expl_threshold",
    "theory.la.interpolation_laz_use_floor", "theory.la.pure_equality_filtering",
    "theory.la.detect_euf_fragment", "theory.la.deduction_enabled",
    "theory.la.laz_equality_elimination", "theory.la.laz_internal_branch_and_bound",
    "theory.la.laz_internal_branch_and_bound_limit", "theory.la.laz_cuts_from_proofs_mode",
    "theory.la.laz_enabled", "theory.euf.enabled", "theory.euf.dyn_ack",
    "theory.euf.dyn_ack_threshold", "theory.euf.dyn_ack_limit", "theory.euf.transitivity_lemmas",
    "theory.euf.transitivity_lemmas_threshold", "theory.euf.transitivity_lemmas_limit",
    // arrays
    "theory.arr.enabled", "theory.arr.lazy_lemmas", "theory.arr.check_on_approx",
    "theory.arr.auto_wr_lemma", "theory.arr.enable_wr_lemmas", "theory.arr.enable_row_lemmas",
    "theory.arr.enable_ext_lemmas", "theory.arr.max_wr_lemmas", "theory.arr.max_row_lemmas",
    "theory.arr.max_ext_lemmas", "theory.arr.enable_ext_polarity", "theory.arr.enable_witness",
    "theory.arr.enable_nonlinear", "theory.arr.enable_nonlinear_strat", "theory.arr.enable_foreign",
    "theory.arr.permanent_lemma_inst", "theory.arr.enable_ext_arg", "theory.arr.mode",
    "theory.arr.debug_data", "theory.arr.debug_lemmas", "theory.arr.debug_filename",
    // bit-vectors
    "theory.bv.enabled", "theory.bv.delay_propagated_eqs", "theory.bv.eager",
    "theory.bv.bit_blast_mode", "theory.bv.interpolation_mode", "theory.bv.proof_simplification",
    "theory.bv.lazydpll.restart_strategy", "theory.bv.lazydpll.restart_geometric_factor",
    "theory.bv.lazydpll.restart_initial", "theory.bv.lazydpll.branching_random_frequency",
    "theory.bv.lazydpll.branching_initial_phase", "theory.bv.lazydpll.branching_cache_phase",
    "theory.bv.lazydpll.branching_random_invalidate_phase_cache",
    "theory.bv.lazydpll.branching_random_ignore_polarity", "theory.bv.lazydpll.ghost_filtering",
    "theory.bv.lazydpll.glucose_var_activity", "theory.bv.lazydpll.glucose_learnt_minimization",
    // floating point
    "theory.fp.enabled", "theory.fp.mode", "theory.fp.bv_combination_enabled",
    "theory.fp.bit_blast_mode", "theory.fp.dpll.restart_strategy",
    "theory.fp.dpll.restart_geometric_factor", "theory.fp.dpll.restart_initial",
    "theory.fp.dpll.branching_random_frequency", "theory.fp.dpll.branching_initial_phase",
    "theory.fp.dpll.branching_cache_phase",
    "theory.fp.dpll.branching_random_invalidate_phase_cache",
    "theory.fp.dpll.branching_random_ignore_polarity", "theory.fp.dpll.ghost_filtering",
    "theory.fp.dpll.glucose_var_activity", "theory.fp.dpll.glucose_learnt_minimization",
    "theory.fp.acdcl_conflict_generalization", "theory.fp.interpolation_mode",
    "theory.fp.acdcl_single_propagation_limit", "theory.fp.acdcl_single_generalization_limit",
    "theory.fp.acdcl_generalization_fair", nullptr};

// Has the same keys as update_order but keeps related options together for reading, with the
// general ones first. It also differs from the table: dpll.interpolation_mode and
// dpll.proof_simplification precede the dpll.preprocessor keys, euf comes before la, and bv before
// arr. Anything that compares or stores dumped settings may notice a change of order here. An
// option added to the table but not to this list is absent from any output driven by the list. The
// nullptr at the end is the terminator and must remain the last element.
const char* const dump_order[] = {"verbosity",
                                  "proof_generation",
                                  "interpolation",
                                  "model_generation",
                                  "bool_model_generation",
                                  "unsat_core_generation",
                                  "shallow_incrementality",
                                  "random_seed",
                                  "debug.api_call_trace",
                                  "debug.api_call_trace_filename",
                                  "debug.api_call_trace_dump_config",
                                  "debug.dump_theory_lemmas",
                                  "debug.log_sections",
                                  "debug.solver_enabled",
                                  "printer.bv_number_format",
                                  "printer.fp_number_format",
                                  "preprocessor.free_input_propagation",
                                  "preprocessor.toplevel_propagation",
                                  "preprocessor.toplevel_propagation_limit",
                                  "preprocessor.simplification",
                                  "preprocessor.ite_minimization",
                                  "preprocessor.ite_minimization_call_limit",
                                  "dpll.restart_strategy",
                                  "dpll.restart_initial",
                                  "dpll.restart_geometric_factor",
                                  "dpll.store_tlemmas",
                                  "dpll.branching_random_frequency",
                                  "dpll.branching_initial_phase",
                                  "dpll.branching_cache_phase",
                                  "dpll.branching_random_invalidate_phase_cache",
                                  "dpll.branching_random_ignore_polarity",
                                  "dpll.ghost_filtering",
                                  "dpll.minimize_model",
                                  "dpll.allsat_minimize_model",
                                  "dpll.pop_btpoint_reset_var_order",
                                  "dpll.glucose_var_activity",
                                  "dpll.glucose_learnt_minimization",
                                  "dpll.interpolation_mode",
                                  "dpll.proof_simplification",
                                  "dpll.preprocessor.mode",
                                  "dpll.preprocessor.clause_size_limit",
                                  "dpll.preprocessor.subsumption_size_limit",
                                  "dpll.preprocessor.elimination_grow_limit",
                                  "dpll.preprocessor.elimination_phase",
                                  "dpll.preprocessor.elimination_recent_vars_only",
                                  "dpll.preprocessor.try_reelimination",
                                  "theory.eq_propagation",
                                  "theory.interface_eq_policy",
                                  "theory.pairwise_interface_eq",
                                  "theory.pure_literal_filtering",
                                  "theory.euf.enabled",
                                  "theory.euf.dyn_ack",
                                  "theory.euf.dyn_ack_threshold",
                                  "theory.euf.dyn_ack_limit",
                                  "theory.euf.transitivity_lemmas",
                                  "theory.euf.transitivity_lemmas_threshold",
                                  "theory.euf.transitivity_lemmas_limit",
                                  "theory.la.enabled",
                                  "theory.la.split_rat_eq",
                                  "theory.la.delay_alien",
                                  "theory.la.pivoting_greedy_threshold",
                                  "theory.la.lazy_expl_threshold",
                                  "theory.la.interpolation_laz_use_floor",
                                  "theory.la.pure_equality_filtering",
                                  "theory.la.detect_euf_fragment",
                                  "theory.la.deduction_enabled",
                                  "theory.la.laz_equality_elimination",
                                  "theory.la.laz_internal_branch_and_bound",
                                  "theory.la.laz_internal_branch_and_bound_limit",
                                  "theory.la.laz_cuts_from_proofs_mode",
                                  "theory.la.laz_enabled",
                                  "theory.bv.enabled",
                                  "theory.bv.delay_propagated_eqs",
                                  "theory.bv.eager",
                                  "theory.bv.bit_blast_mode",
                                  "theory.bv.interpolation_mode",
                                  "theory.bv.proof_simplification",
                                  "theory.bv.lazydpll.restart_strategy",
                                  "theory.bv.lazydpll.restart_initial",
                                  "theory.bv.lazydpll.restart_geometric_factor",
                                  "theory.bv.lazydpll.branching_random_frequency",
                                  "theory.bv.lazydpll.branching_initial_phase",
                                  "theory.bv.lazydpll.branching_cache_phase",
                                  "theory.bv.lazydpll.branching_random_invalidate_phase_cache",
                                  "theory.bv.lazydpll.branching_random_ignore_polarity",
                                  "theory.bv.lazydpll.ghost_filtering",
                                  "theory.bv.lazydpll.glucose_var_activity",
                                  "theory.bv.lazydpll.glucose_learnt_minimization",
                                  "theory.arr.enabled",
                                  "theory.arr.mode",
                                  "theory.arr.lazy_lemmas",
                                  "theory.arr.check_on_approx",
                                  "theory.arr.auto_wr_lemma",
                                  "theory.arr.enable_wr_lemmas",
                                  "theory.arr.enable_row_lemmas",
                                  "theory.arr.enable_ext_lemmas",
                                  "theory.arr.max_wr_lemmas",
                                  "theory.arr.max_row_lemmas",
                                  "theory.arr.max_ext_lemmas",
                                  "theory.arr.enable_ext_polarity",
                                  "theory.arr.enable_ext_arg",
                                  "theory.arr.enable_witness",
                                  "theory.arr.enable_nonlinear",
                                  "theory.arr.enable_nonlinear_strat",
                                  "theory.arr.enable_foreign",
                                  "theory.arr.permanent_lemma_inst",
                                  "theory.arr.debug_data",
                                  "theory.arr.debug_lemmas",
                                  "theory.arr.debug_filename",
                                  "theory.fp.enabled",
                                  "theory.fp.mode",
                                  "theory.fp.bv_combination_enabled",
                                  "theory.fp.bit_blast_mode",
                                  "theory.fp.dpll.restart_strategy",
                                  "theory.fp.dpll.restart_initial",
                                  "theory.fp.dpll.restart_geometric_factor",
                                  "theory.fp.dpll.branching_random_frequency",
                                  "theory.fp.dpll.branching_initial_phase",
                                  "theory.fp.dpll.branching_cache_phase",
                                  "theory.fp.dpll.branching_random_invalidate_phase_cache",
                                  "theory.fp.dpll.branching_random_ignore_polarity",
                                  "theory.fp.dpll.ghost_filtering",
                                  "theory.fp.dpll.glucose_var_activity",
                                  "theory.fp.dpll.glucose_learnt_minimization",
                                  "theory.fp.acdcl_conflict_generalization",
                                  "theory.fp.interpolation_mode",
                                  "theory.fp.acdcl_single_propagation_limit",
                                  "theory.fp.acdcl_single_generalization_limit",
                                  "theory.fp.acdcl_generalization_fair",
                                  nullptr};

// Looks up the full dotted key, so "theory.la.enabled" has an entry while "la.enabled" has none.
// The result points into the static options table: it stays valid for the whole run, must not be
// freed, and is the same pointer for each call with the same key. Callers have to test for null
// before using it, since a key typed by a user may not exist.
const OptionDef* find(const std::string& key) {
    // The lambda runs once, when control first reaches this line, and later calls reuse the
    // finished map. C++ makes the initialization of a local static wait for a thread that is
    // already doing it, so concurrent first calls do not build it twice. As the map is const from
    // then on, lookups have nothing to update and no entry can be added at run time. Building it
    // here and not at namespace scope also spares programs that never look up a key.
    static const hsh::HashMap<std::string, const OptionDef*> by_key = [] {
        // A separate non-const map is filled here because by_key itself is const and could not
        // take insertions once it exists.
        hsh::HashMap<std::string, const OptionDef*> map;
        // The loop variable must stay a reference. The address stored for each key is then that of
        // the element in the static table; with a copy, every stored pointer would refer to a loop
        // variable that is gone after its iteration. The key is turned into a std::string so that
        // lookups compare characters and not the addresses of literals. That conversion also means
        // that no entry may have a null key, so a terminator like the one in the key lists must
        // not be added to the table.
        for (const OptionDef& def : options)
            map.insert(std::make_pair(std::string(def.key), &def));
        // Hands the filled map over as the initial value of by_key. The pointers inside remain
        // good whether the map is moved or copied on the way, because they refer to the table and
        // not to the map.
        return map;
    }();
    // Uses find and not an indexing operator: the map is const, and an unknown key must not leave
    // a new entry behind.
    auto it = by_key.find(key);
    // The end iterator must be ruled out before it is dereferenced, and a missing key becomes a
    // null pointer here. A null result can only mean an unknown key, because each value stored in
    // the map is the address of a real table element.
    return it == by_key.end() ? nullptr : it->second;
}

// Returns a string by value because some descriptions are put together on the spot and have no
// static text to point to. The entries with a null help are the settings of the inner DPLL
// solvers, under theory.bv.lazydpll and theory.fp.dpll. They mirror options of the main solver, so
// their text refers the reader to the dpll option of the same name, which keeps the long
// explanations in one place.
std::string help_text(const OptionDef& def) {
    // Only a null pointer asks for the generated text. An empty string literal in the table would
    // be returned as it is, so use nullptr, not "", for an option that should get the generated
    // reference.
    if (def.help != nullptr)
        return def.help;
    // The steps below need a std::string for rfind, substr and compare; the table holds the key as
    // a bare character pointer.
    const std::string key = def.key;
    // Takes what follows the last dot, whatever the depth of the key:
    // "theory.bv.lazydpll.restart_strategy" gives "restart_strategy". The + 1 skips the dot
    // itself. It also covers a key without any dot, because rfind then returns npos, the largest
    // value of its unsigned type, and adding 1 wraps to 0, so the whole key is kept.
    const std::string last = key.substr(key.rfind('.') + 1);
    // The 10 is the length of "theory.bv.", six letters, a dot, two letters and a dot, and has to
    // change along with the literal. With a different count the comparison would cover more or
    // less of the key than the prefix and could never be equal. The final dot belongs to the
    // prefix, so a group whose name merely begins with bv would not match. For a key shorter than
    // 10 characters compare uses what there is and reports a difference, without reading past the
    // end.
    const bool bv = key.compare(0, 10, "theory.bv.") == 0;
    // For "theory.fp.dpll.ghost_filtering" the result is: "dpll.ghost_filtering" option for the
    // inner DPLL solver used by FP. The quotation marks around the name are part of the text.
    // Since the name is built from the last key part alone, a null help is suitable only if a dpll
    // option with that same last part exists. Every key outside theory.bv. gets the FP ending, so
    // a new option elsewhere needs its own help. The parentheses are required, because + binds
    // more tightly than the conditional operator.
    return "\"dpll." + last + "\" option for the inner DPLL solver used by " +
           (bv ? "BV in lazy mode." : "FP.");
}

// Answers only whether a number satisfies the entry's rule; it neither changes the value nor
// stores it. Taking a double lets one function serve integer and floating-point options, and
// ordinary 32-bit integers convert to double without loss, so comparisons at the bounds are exact.
// Whether a number is whole is not judged here: 1.5 lies within between(0, 2). Turning text into a
// number and picking the member's type are up to the caller.
bool accepts(const Accepted& accepted, double value) {
    // There is no default case, so a compiler that checks switches over enumerations can warn when
    // a kind is added to Accepted and not handled here. Each case returns directly, and none falls
    // through to the next.
    switch (accepted.kind) {
    // Must not look at the bounds: any() sets both to 0, and a range test would then accept
    // nothing but 0.
    case Accepted::Any:
        return true;
    // Also serves as the check for options that combine flags. preprocessor.simplification uses 0
    // to 7 because its flags 1, 2 and 4 add up to 7, so each combination lies in the range and 8
    // is refused. A further flag of 8 would need the upper bound raised to 15 in the table.
    case Accepted::Between:
        // Both comparisons include the bound: with 0 and 3, the values 0 and 3 pass while -1 and 4
        // fail. A NaN fails as well, since every ordered comparison with it is false. Rewriting
        // the test in the negated form, value < low || value > high, would lose that unless the
        // NaN case were handled separately.
        return value >= accepted.low && value <= accepted.high;
    // Negative numbers pass here, so random_seed may be -1 as far as this rule goes; only 0 is
    // turned down.
    case Accepted::NotZero:
        // Negative zero compares equal to 0 and is refused too.
        return value != 0;
    // With at_least(1) for dpll.preprocessor.elimination_phase, 1 stands for every check and 2 for
    // every other one, while 0 is refused because it names no interval.
    case Accepted::AtLeast:
        // The high field must stay out of this test. It is 0 for this kind, so also requiring
        // value <= high would turn down every value that at_least(1) is meant to admit.
        return value >= accepted.low;
    }
    // Reached only if kind holds none of the four values above, for example after a new kind was
    // added without a case. Refusing the value makes such an omission visible as a rejected
    // setting, and the return is needed in any event, because running off the end of a function
    // that returns a value is undefined behavior.
    return false;
}

} // namespace configoptions
} // namespace zent
