// One solver instance: the configuration, the term manager, the search
// engine with its theories, the preprocessing pipeline, the CNF converter,
// the assertion stack with its backtrack points, and the model of the last
// satisfiable check.
#ifndef ZENTROV_API_ENVIRONMENT_H
#define ZENTROV_API_ENVIRONMENT_H

#include "zentrov/clause/lit.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/preprocess/modelstore.h"
#include "zentrov/proof/unsatcorestore.h"
#include "zentrov/terms/fpconversions.h"
#include "zentrov/terms/fproundingmodes.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/filestreams.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zent {

class AllSatModelFoundHook;
class ApiTracer;
class CNFGenerator;
class ConstraintEncoder;
class DataType;
class DpllClauseSink;
class FreeCoder;
class ModelFoundHook;
class PolarityChecker;
class RewriteStack;
class StdTermSimplifier;
class Symbol;
class Term;
class TermManager;
class TermNormalizer;
class TerminationTest;
class ToplevelPropagator;

namespace dpll {
class ExternalDpllInterface;
}
namespace itp {
class AtomClassifier;
class AtomClassifierSink;
} // namespace itp
namespace proof {
class Proof;
}

// Called with a model of a diversified search; false stops it.
class ModelFoundHook {
public:
    virtual ~ModelFoundHook();
    virtual bool operator()(ModelStore::ModelIterator begin, ModelStore::ModelIterator end) const;
};

class Environment {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // The sink of the CNF converter when clauses go through the atom
    // classifier or are reported to the unsat-core store.
    class ClassifierSink {
    public:
        // classifier and core_store may be null.
        ClassifierSink(TermManager* mgr, itp::AtomClassifier* classifier,
                       UnsatCoreStore* core_store, DpllClauseSink* dpll_sink);
        ClassifierSink(const ClassifierSink&) = delete;
        ClassifierSink& operator=(const ClassifierSink&) = delete;
        ~ClassifierSink();

        void begin_clause(bool definition);
        void add_literal(const Term* t, bool negated);
        int create_label(const Term* t);
        void end_clause();

    private:
        DpllClauseSink* dpll_sink_;
        itp::AtomClassifierSink* classifier_sink_;
        UnsatCoreStore* core_store_;
    };

    // Extends what a garbage collection keeps.
    class gc_hook {
    public:
        virtual ~gc_hook();
        virtual void operator()(std::vector<const Term*>& terms,
                                std::vector<const Symbol*>& symbols,
                                std::vector<const DataType*>& types);
    };

    struct stats {
        DpllSolver::Stats dpll;
        TheoryManager::Stats theory;
    };

    // Gives the engine's final conflict back as the assumptions it blames.
    class unsat_assumptions_iterator {
    public:
        // sources: the assumption each encoded atom stands for; assumed: the
        // atom that an assumption stood in for, by stand-in.
        unsat_assumptions_iterator(const DpllSolver* dpll, const dpll::Lit* pos,
                                   const hsh::HashMap<const Term*, const Term*>* sources,
                                   const hsh::HashMap<const Term*, const Term*>* assumed)
            : dpll_(dpll), pos_(pos), value_(), sources_(sources), assumed_(assumed) {}
        TheoryLit operator*();
        unsat_assumptions_iterator& operator++() {
            ++pos_;
            return *this;
        }
        unsat_assumptions_iterator operator++(int) {
            unsat_assumptions_iterator old = *this;
            ++pos_;
            return old;
        }
        bool operator==(const unsat_assumptions_iterator& o) const { return pos_ == o.pos_; }
        bool operator!=(const unsat_assumptions_iterator& o) const { return pos_ != o.pos_; }

    private:
        const DpllSolver* dpll_;
        const dpll::Lit* pos_;
        TheoryLit value_;
        const hsh::HashMap<const Term*, const Term*>* sources_;
        const hsh::HashMap<const Term*, const Term*>* assumed_;
    };

    // The stored theory lemmas as disjunctions.
    class theory_lemmas_iterator {
    public:
        theory_lemmas_iterator(DpllSolver* dpll, TermManager* mgr, dpll::Clause* const* pos)
            : dpll_(dpll), mgr_(mgr), pos_(pos), value_(nullptr) {}
        const Term* operator*();
        theory_lemmas_iterator& operator++() {
            ++pos_;
            return *this;
        }
        theory_lemmas_iterator operator++(int) {
            theory_lemmas_iterator old = *this;
            ++pos_;
            return old;
        }
        bool operator==(const theory_lemmas_iterator& o) const { return pos_ == o.pos_; }
        bool operator!=(const theory_lemmas_iterator& o) const { return pos_ != o.pos_; }

    private:
        DpllSolver* dpll_;
        TermManager* mgr_;
        dpll::Clause* const* pos_;
        const Term* value_;
    };

    explicit Environment(const Configuration* config);
    Environment(const Configuration* config, TermManager* mgr);
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment();

    TermManager* get_term_manager() const { return mgr; }
    const Configuration& get_config() const { return config; }
    Logger& get_logger() { return logger; }
    DpllSolver* get_dpll_solver() const { return dpll; }
    TheoryManager* get_theory_manager() const { return theory_manager; }
    int get_status() const { return status; }
    const std::vector<const Term*>& get_bt_labels() const { return bt_labels; }

    void set_termination_test(const TerminationTest* test);
    const TerminationTest* get_termination_test() const { return termination_test; }
    void set_external_solver(dpll::ExternalDpllInterface* solver);
    void reset_assertions();

    // Assertion stack.
    void assert_formula(const Term* f);
    void push_backtrack_point();
    void pop_backtrack_point();
    std::size_t num_backtrack_points() const;
    void get_asserted_formulas(std::vector<const Term*>* out) const;
    const Symbol* declare_function(const std::string& name, const DataType* type);
    const Symbol* get_symbol(const std::string& name) const;
    const DataType* get_simple_type(const std::string& name);
    const DataType* declare_simple_type(const std::string& name);
    const DataType* get_compound_type(const std::vector<const DataType*>& types);
    void add_preferred_for_branching(const Term* t);
    void clear_preferred_for_branching();
    std::ostream& dump_assertion_stack(std::ostream& out);
    std::ostream& dump_assertion_stack();
    // The conjunction of the assertions as an SMT-LIB 2 script, to the file
    // of that name (standard output for null).
    void dump_assertion_stack_smtlib(const char* file_name);

    // Searches.
    int check();
    int check_with_assumptions(const std::vector<TheoryLit>& assumptions);
    unsat_assumptions_iterator unsat_assumptions_begin();
    unsat_assumptions_iterator unsat_assumptions_end();
    ModelStore::ModelIterator model_begin();
    ModelStore::ModelIterator model_end();
    const Term* get_model_value(const Term* t);
    int allsat(AllSatModelFoundHook* hook, const std::vector<const Term*>& important);
    int diversify(ModelFoundHook* hook, const std::vector<const Term*>& terms);
    theory_lemmas_iterator theory_lemmas_begin();
    theory_lemmas_iterator theory_lemmas_end();

    // Interpolation groups and interpolants. A is the list of groups given,
    // B every other live group.
    int new_interpolation_group();
    void set_interpolation_group(int group);
    const Term* get_interpolant(const std::vector<int>& groups_of_a);

    // Unsat cores; refused without unsat_core_generation.
    void set_external_core_extractor(BooleanUnsatCoreExtractor* extractor);
    UnsatCoreStore::iterator unsat_core_begin();
    UnsatCoreStore::iterator unsat_core_end();

    // Garbage collection and statistics.
    void gc(const hsh::HashSet<const Term*>& keep, gc_hook& hook);
    void gc(const hsh::HashSet<const Term*>& keep);
    stats get_stats() const;
    void print_stats(std::ostream& out, const char* prefix) const;
    static std::ostream& print_stats(const stats& s, std::ostream& out, const char* prefix);

private:
    void construct(const Configuration* config);
    void init();
    void do_reset();
    // reset_assertions without its trace.
    void reset_components();
    void init_aux();
    void reset_aux();
    void delete_components();
    void delete_model_store();
    void release_itp_proof();
    void new_model_store();

    // The atom the engine assumes for an assumption: the assumption itself,
    // or its encoding when operators in it need defining constraints, which
    // are asserted.
    const Term* encoded_assumption(const Term* t);

    int do_check();
    // The search of do_check or under assumptions, over five rounding
    // modes; answers sat only for a model over the four the solvers know,
    // and unknown when a rounding-mode term must stand for the fifth mode.
    int solve_with_fifth_rounding(const std::vector<TheoryLit>& lits, bool assumed);
    // The formula with the meaning of the rounding modes and of conversions
    // to an integer spelled out for the solvers.
    const Term* with_fp_semantics(const Term* f);
    // Puts the definitions of the choices of the fifth rounding mode that
    // the engine lacks into it: only a search over five modes needs them.
    void define_fifth_choices();
    // The literal to assume for l: l itself, or a fresh atom defined as
    // l's atom with its meaning spelled out, or with the definitions of its
    // if-then-else terms.
    TheoryLit assumption_stand_in(TheoryLit l);
    // Restores the definitions of the substituted subterms of t.
    void restore_substituted_subterms(const Term* t);
    int solve_under(const std::vector<TheoryLit>& lits);
    int do_solve();
    int do_allsat(AllSatModelFoundHook* hook, const std::vector<const Term*>& important);
    void reset_after_interrupted();
    void assert_pending();
    int assumption_restore_substituted(const Term* t);
    void compute_model();
    void prepare_model();
    int depth() const;

    void do_assert_stack();
    void do_assert_formula(const Term* f);
    void do_push_backtrack_point();
    void do_pop_backtrack_point();
    int do_push_shallow_backtrack_point();
    int do_pop_shallow_backtrack_point();
    void convert(const Term* f);
    // Constraints that hold at every depth, converted without a label.
    void assert_definitions(const Term* d);
    // Gives the engine back what free-input elimination removed about the
    // constants of t, as a later assertion mentioning them would.
    void restore_free_inputs(const Term* t);
    // Converts the definition of a substituted term, under the innermost
    // label when there is one.
    void restore_definition(const Term* e);
    Logger& log(int level);

    Configuration config;
    file_ostream log_stream;
    Logger logger;
    TermManager* mgr;
    bool owns_mgr;
    StdTermSimplifier* simplifier;
    DpllSolver* dpll;
    dpll::ExternalDpllInterface* external_solver;
    TheoryManager* theory_manager;
    int unsat_level;
    int trivial_unsat_group;
    const TerminationTest* termination_test;
    RewriteStack* rewrite_stack;
    ToplevelPropagator* toplevel_propagator;
    TermNormalizer* normalizer;
    FreeCoder* free_coder;
    ConstraintEncoder* encoder;
    // The assumptions of the last check that the engine assumed encoded, by
    // their encodings.
    hsh::HashMap<const Term*, const Term*> assumption_sources;
    PolarityChecker* polarity_checker;
    DpllClauseSink* dpll_sink;
    CNFGenerator* cnf_generator;
    ModelStore* model_store;
    UnsatCoreStore* unsat_core_store;
    std::vector<const Term*> assertions;
    std::size_t num_processed;
    std::vector<int> assertion_groups;
    std::vector<const Term*> bt_labels;
    std::size_t next_label_id;
    itp::AtomClassifier* classifier;
    ClassifierSink* classifier_sink;
    int status;
    proof::Proof* itp_proof;
    bool interrupted;
    ApiTracer* tracer;
    std::ostream* trace_stream;
    std::unique_ptr<FifthRoundingMode> fifth_rounding;
    // Symmetry breaking, looked for at the first check after the components
    // were built: the assertions the clauses under the guard were made for,
    // and the guard (null for none).
    bool symmetry_tried = false;
    std::vector<const Term*> symmetry_of;
    const Term* symmetry_guard = nullptr;
    // The guard under which this check may search, or null.
    const Term* symmetry_guard_for_check();
    struct FifthChoice {
        const Term* definition;
        int group;       // of the formula that made it
        int asserted_at; // the depth at which the engine got it, or -1
    };
    // Those of the choices live, and their number at each backtrack point.
    std::vector<FifthChoice> fifth_choices;
    std::vector<std::size_t> fifth_choice_marks;
    std::unique_ptr<FpToSbvDefinitions> fp_to_sbv_definitions;
    // Assumed atoms whose meaning needs spelling out, and their stand-ins;
    // those assumed as they are.
    hsh::HashMap<const Term*, const Term*> stand_in_of;
    hsh::HashMap<const Term*, const Term*> assumed_of;
    hsh::HashSet<const Term*> plain_assumptions;
};

} // namespace zent

#endif
