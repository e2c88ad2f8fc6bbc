// Every setting of one solver environment, as a tree of plain records.
//
// Nested records point back at the record that contains them, so that a
// component given only its own record can still read the general settings.
// Because of these back-references a configuration is copied only with
// `copy_to`, which points the copy's references into the copy.
#ifndef ZENTROV_UTILS_CONFIGURATION_H
#define ZENTROV_UTILS_CONFIGURATION_H

#include <string>
#include <vector>

namespace zent {

// Holds its records by value, so one object contains the whole tree, including three search
// engines: dpll, theory.bv.lazydpll and theory.fp.bv.lazydpll. The parent pointers own nothing and
// stay valid only while the object keeps its address.
class Configuration {
public:
    // Has no parent pointer, so plain assignment already gives an independent copy, its strings
    // and vector included.
    struct Debug {
        Debug();

        int api_call_trace;
        std::string api_call_trace_filename; // empty: standard output
        bool api_call_trace_dump_config;
        bool dump_theory_lemmas;
        // Sections to log; empty means all of them.
        std::vector<std::string> log_sections;
        bool solver_enabled;
    };

    struct Preprocessor {
        explicit Preprocessor(Configuration* parent);

        bool toplevel_propagation;
        int toplevel_propagation_limit;
        int simplification;
        bool free_input_propagation;
        bool ite_minimization;
        int ite_minimization_call_limit;
        // Not owned; set by the constructor and set again by Configuration::copy_to.
        Configuration* parent;
    };

    // One record type for the main search engine and the two inner ones.
    struct Dpll {
        // Shares its name with Configuration::Preprocessor but is a different type. Inside Dpll
        // the plain name means this one.
        struct Preprocessor {
            explicit Preprocessor(Dpll* parent);

            int mode;
            int clause_size_limit;
            int subsumption_size_limit;
            int elimination_grow_limit;
            int elimination_phase;
            bool elimination_recent_vars_only;
            bool try_reelimination;
            // Points at the engine, so the general settings are two steps away, through
            // parent->parent.
            Dpll* parent;
        };

        // Explicit, so that a Configuration pointer is never silently converted to an engine
        // record.
        explicit Dpll(Configuration* parent);

        // Copies every setting into `dest`, which keeps its own `parent`.
        void copy_to(Dpll* dest) const;

        // Kept as the reciprocal of a decay: the default 1.0526 is 1 / 0.95, and a decay of 0.9
        // would be stored as 1.1111.
        double var_activity_factor;
        double clause_activity_factor;
        // The default depends on the engine: 0.02 in dpll, 0.0 in theory.bv.lazydpll and 0.01 in
        // theory.fp.bv.lazydpll.
        double branching_random_frequency;
        // Starts at 0, except in theory.fp.bv.lazydpll, where it starts at 3.
        int restart_strategy;
        int restart_initial;
        double restart_geometric_factor;
        double agility_decay;
        double agility_high;
        double agility_low;
        double reduce_db_factor;
        bool learnt_minimization;
        bool remove_satisfied;
        bool store_tlemmas;
        int branching_initial_phase;
        // Starts at 2, except in theory.fp.bv.lazydpll, where it starts at 1.
        int branching_cache_phase;
        bool branching_random_invalidate_phase_cache;
        bool branching_random_ignore_polarity;
        bool ghost_filtering;
        bool minimize_model;
        bool allsat_minimize_model;
        bool pop_btpoint_reset_var_order;
        // This flag and the next start out true only in the engine inside theory.fp.
        bool glucose_var_activity;
        bool glucose_learnt_minimization;
        int interpolation_mode;
        bool proof_simplification;
        Preprocessor preprocessor;
        // The Configuration even for an inner engine, which therefore cannot reach its enclosing
        // Bv from here. Plain assignment of a Dpll overwrites this pointer; copy_to preserves it.
        Configuration* parent;
    };

    struct Theory {
        struct Euf {
            explicit Euf(Theory* parent);

            bool enabled;
            bool all_atoms_relevant;
            int dyn_ack;
            // Unsigned, so assigning a negative number wraps to a very large value instead of
            // giving a negative one.
            unsigned dyn_ack_threshold;
            unsigned dyn_ack_limit;
            bool transitivity_lemmas;
            unsigned transitivity_lemmas_threshold;
            unsigned transitivity_lemmas_limit;
            Theory* parent;
        };

        struct La {
            explicit La(Theory* parent);

            bool enabled;
            unsigned lazy_expl_threshold;
            bool split_rat_eq;
            bool delay_alien;
            int pivoting_greedy_threshold;
            int interpolation_mode;
            bool interpolation_laz_use_floor;
            bool pure_equality_filtering;
            bool detect_euf_fragment;
            bool deduction_enabled;
            bool laz_equality_elimination;
            bool laz_internal_branch_and_bound;
            int laz_internal_branch_and_bound_limit;
            int laz_cuts_from_proofs_mode;
            bool laz_enabled;
            Theory* parent;
        };

        struct Arr {
            explicit Arr(Theory* parent);

            bool enabled;
            int mode;
            bool lazy_lemmas;
            bool check_on_approx;
            bool auto_wr_lemma;
            bool enable_wr_lemmas;
            bool enable_row_lemmas;
            bool enable_ext_lemmas;
            int max_wr_lemmas;
            int max_row_lemmas;
            int max_ext_lemmas;
            bool enable_ext_polarity;
            bool enable_ext_arg;
            bool enable_witness;
            bool enable_nonlinear;
            bool enable_nonlinear_strat;
            bool enable_foreign;
            bool permanent_lemma_inst;
            std::string debug_filename;
            bool debug_data;
            bool debug_lemmas;
            Theory* parent;
        };

        // Occurs twice in a tree, as theory.bv and inside theory.fp. The two are separate objects,
        // so changing a setting in one leaves the other as it was.
        struct Bv {
            explicit Bv(Theory* parent);

            bool enabled;
            bool delay_propagated_eqs;
            bool eager;
            // Starts at 0 in theory.bv, while the Fp constructor sets its own copy to 2.
            int bit_blast_mode;
            int interpolation_mode;
            bool proof_simplification;
            Dpll lazydpll; // the engine of the lazy mode
            // The Theory in both places, so code holding the Bv inside Fp cannot get to that Fp
            // through it.
            Theory* parent;
        };

        struct Fp {
            explicit Fp(Theory* parent);

            bool enabled;
            int mode;
            bool bv_combination_enabled;
            int acdcl_conflict_generalization;
            int interpolation_mode;
            int acdcl_single_propagation_limit;
            int acdcl_single_generalization_limit;
            bool acdcl_generalization_fair;
            // Built with the Bv defaults first; the Fp constructor then changes bit_blast_mode and
            // several engine settings.
            Bv bv; // bit-blasting settings and inner engine
            Theory* parent;
        };

        explicit Theory(Configuration* parent);

        int interface_eq_policy;
        bool pairwise_interface_eq;
        bool eq_propagation;
        bool pure_literal_filtering;
        // Must stay declared ahead of bv and fp: their constructors read it to find the
        // Configuration for their engines, and members are initialized in declaration order.
        Configuration* parent;
        Euf euf;
        La la;
        Arr arr;
        Bv bv;
        Fp fp;
    };

    // Like Debug, it has no parent pointer and needs no repair after assignment.
    struct Printer {
        Printer();

        int bv_number_format;
        int fp_number_format;
    };

    Configuration();
    // A memberwise copy would leave the nested records pointing into the original. Declaring the
    // copy operations also suppresses the implicit moves, so an existing object cannot be moved
    // away from the address its records hold. The nested record types can still be copied on their
    // own, parent pointer included.
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    // Makes `dest` an independent copy whose back-references stay inside it.
    void copy_to(Configuration* dest) const;

    unsigned verbosity;
    bool proof_generation;
    bool interpolation;
    bool model_generation;
    bool bool_model_generation;
    int unsat_core_generation;
    bool shallow_incrementality;
    // Starts at a fixed constant, so separate default configurations begin with the same seed.
    int random_seed;
    Debug debug;
    // This member, dpll and theory receive the address of the Configuration while it is still
    // being built; their constructors may store it but must not read settings through it that are
    // initialized later.
    Preprocessor preprocessor;
    Dpll dpll;
    Theory theory;
    Printer printer;
};

} // namespace zent

#endif
