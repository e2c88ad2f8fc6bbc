// The layer between the search engine and the theory solvers: it owns one
// solver per theory, hands them the theory atoms and the assigned literals,
// runs their checks, turns their conflicts, implications and lemmas into
// engine literals, combines the theories through interface equalities and
// assembles their models.
#ifndef ZENTROV_DPLL_THEORYMANAGER_H
#define ZENTROV_DPLL_THEORYMANAGER_H

#include "zentrov/clause/lit.h"
#include "zentrov/dpll/arrmodelcomputer.h"
#include "zentrov/dpll/theorysolver.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zent {

class DataType;
class DpllSolver;
class Symbol;
class TermManager;
class TerminationTest;
class PolarityChecker;
class TheoryEqPropagator;
class EufSolverInterface;
class LaSolverInterface;
class BVSolverInterface;
class FPSolverInterface;
class ArrSolverInterface;
class CardinalityChecker;
class FpBvDpllCombination;
class TheoryManager;

namespace euf {
class Solver;
}

// Makes the manager's solvers, its cardinality checker and its bit sharing
// between floating point and bit-vectors. The default makes the theories'
// own classes; a subclass may put others, derived from them, in their place.
class TheorySolverFactory {
public:
    virtual ~TheorySolverFactory();
    virtual std::unique_ptr<EufSolverInterface> make_euf(Configuration::Theory::Euf* config,
                                                         TermManager* tm);
    virtual std::unique_ptr<LaSolverInterface> make_la(Configuration::Theory::La* config,
                                                       TermManager* tm);
    virtual std::unique_ptr<BVSolverInterface> make_bv(Configuration::Theory::Bv* config,
                                                       TermManager* tm, DpllSolver* dpll);
    virtual std::unique_ptr<FPSolverInterface> make_fp(Configuration::Theory::Fp* config,
                                                       TermManager* tm, DpllSolver* dpll);
    virtual std::unique_ptr<ArrSolverInterface> make_arr(Configuration::Theory::Arr* config,
                                                         TermManager* tm, TheorySolver* euf);
    virtual std::unique_ptr<CardinalityChecker> make_cardinality_checker(euf::Solver* solver);
    virtual std::unique_ptr<FpBvDpllCombination>
    make_fp_bv_combination(TermManager* tm, DpllSolver* dpll, Logger* logger);
};

// The model service of the array solver over the manager's other solvers.
class TManagerModelComputer : public arr::ModelComputer {
public:
    // own_index: the array solver's index, left out while it asks.
    TManagerModelComputer(TheoryManager* manager, int own_index)
        : manager_(manager), need_compute_(false), own_index_(own_index) {}
    ~TManagerModelComputer() override;

    bool compute() override;
    const Term* operator()(const Term* t) override;
    void notify(const Term* t) override;
    int get_hint(const Term* t) override;
    const Term* get_base_array_value(const DataType* array_type) override;

    // Whether the solver handles the type of t.
    bool handles_type(TheorySolver* solver, const Term* t) { return !is_alien_type(solver, t); }

    // Set when a complete assignment has not been turned into models yet.
    void set_need_compute(bool b) { need_compute_ = b; }
    bool get_need_compute() const { return need_compute_; }

private:
    // Whether the solver finds the type of t foreign, asked on one fresh
    // constant per type.
    bool is_alien_type(TheorySolver* solver, const Term* t);
    // The first enabled solver outside the equality family that handles the
    // type of t, or null.
    TheorySolver* foreign_solver(const Term* t);

    TheoryManager* manager_;
    bool need_compute_;
    int own_index_;
    hsh::HashMap<const DataType*, const Term*> witnesses_;
    // The terms whose values operator() is computing.
    hsh::HashSet<const Term*> asking_;
};

class TheoryManager {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // The solvers' fixed indices.
    enum SolverIndex { EUF = 0, LA = 1, BV = 2, FP = 3, ARR = 4, NUM_SOLVERS = 5 };

    struct TSBasicStats {
        std::uint64_t total_calls;
        std::uint64_t complete_calls;
        std::uint64_t conflicts;
        std::uint64_t implications;
        std::uint64_t explanations;
    };

    struct TLemmaInfo {
        // Null for a lemma of the cardinality checker.
        TheorySolver* solver;
        void* handle;
    };

    // Group bits of a term: bit 0 and bit 1 for the two solver groups as
    // found by the interface-term detector, bit i for solver i as told by
    // the model computer.
    struct TSolverIndexSet {
        std::uint16_t mask;
        std::uint16_t count;
    };

    // The term is argument `position` of an application of `symbol`, or,
    // with position -1, equated to one.
    struct ArgPos {
        const Symbol* symbol;
        int position;
    };

    struct ArgPos_hash_eq {
        std::size_t operator()(const ArgPos& p) const {
            return reinterpret_cast<std::uintptr_t>(p.symbol) * 31 +
                   static_cast<std::size_t>(p.position);
        }
        bool operator()(const ArgPos& a, const ArgPos& b) const {
            return a.symbol == b.symbol && a.position == b.position;
        }
    };

    using ArgPosSet = hsh::HashSet<ArgPos, ArgPos_hash_eq, ArgPos_hash_eq>;

    // What the theory-combination bookkeeping changed, undone when the
    // theory atom told before it is retracted.
    class TCombUndoFrame {
    public:
        // WALKED: the detector walked the term and all below it. GROUPED:
        // the constants below the term got the groups of their owners.
        enum Kind {
            ATOM_TOLD = 0,
            INTERFACE_TERM = 1,
            TERM_GROUP = 2,
            ARG_POS = 3,
            CONST_EQ = 4,
            WALKED = 5,
            GROUPED = 6,
            SCANNED = 7
        };

        static TCombUndoFrame atom_told(int var) { return TCombUndoFrame(ATOM_TOLD, nullptr, var); }
        // already_known: t was an interface term before, and the frame
        // only told `solver` of it: undoing it takes t from that solver
        // alone, and t stays an interface term.
        static TCombUndoFrame interface_term(const Term* t, bool already_known = false,
                                             int solver = 0) {
            return TCombUndoFrame(INTERFACE_TERM, t, already_known ? solver + 1 : 0);
        }
        static TCombUndoFrame term_group(const Term* t, int bit) {
            return TCombUndoFrame(TERM_GROUP, t, bit);
        }
        static TCombUndoFrame const_eq(const Term* eq) { return TCombUndoFrame(CONST_EQ, eq, 0); }
        static TCombUndoFrame walked(const Term* t) { return TCombUndoFrame(WALKED, t, 0); }
        static TCombUndoFrame grouped(const Term* t) { return TCombUndoFrame(GROUPED, t, 0); }
        // The atom of the variable, told without the scan, was scanned later.
        static TCombUndoFrame scanned(int var) { return TCombUndoFrame(SCANNED, nullptr, var); }
        // An argument position of t.
        TCombUndoFrame(const Term* t, const Symbol* symbol, int position)
            : kind_(ARG_POS), term_(t), symbol_(symbol), value_(position) {}

        Kind kind() const { return static_cast<Kind>(kind_); }
        int var() const { return value_; }
        const Term* term() const { return term_; }
        int bit() const { return value_; }
        bool already_known() const { return value_ != 0; }
        int told_solver() const { return value_ - 1; }
        const Symbol* symbol() const { return symbol_; }
        int position() const { return value_; }

    private:
        TCombUndoFrame(Kind kind, const Term* t, int value)
            : kind_(kind), term_(t), symbol_(nullptr), value_(value) {}

        unsigned kind_ : 4;
        const Term* term_;
        const Symbol* symbol_;
        int value_;
    };

    // Finds the terms that two groups of solvers share, while an atom is
    // walked.
    class InterfaceTermDetector {
    public:
        explicit InterfaceTermDetector(TheoryManager* owner)
            : owner_(owner), known_terms_due_(false), undo_mark_(0), walked_with_(0) {}

        void init();
        VisitAnswer visit(const Term* t, bool previsit);
        // Spreads group bits across constant equalities.
        void update_const_eqs();
        // An uninterpreted constant or a term if-then-else.
        bool as_constant(const Term* t) const;

        const std::vector<TheorySolver*>& group(int g) const {
            return g == 0 ? euf_group_ : other_group_;
        }

    private:
        friend class TheoryManager;

        TheorySolver* owner_in(int g, const Term* t) const;
        // Makes t an interface term, logging it as one when asked.
        void add_interface_term(const Term* t);
        // The sides of an equality of a finite sort that the equality solver
        // owns are interface terms when a solver of the other group takes
        // the sort.
        void add_sides_taken_by_type(const Term* eq);
        void set_group_bit(const Term* t, int g);
        void add_arg_pos(const Term* t, const Symbol* symbol, int position);
        bool add_const_eq(const Term* eq);

        TheoryManager* owner_;
        std::vector<const Term*> known_terms_;
        // Whether known_terms_ is still to be listed.
        bool known_terms_due_;
        std::vector<const Term*> new_terms_;
        hsh::HashSet<const Term*> new_const_eqs_;
        std::size_t undo_mark_;
        std::vector<TheorySolver*> euf_group_;
        std::vector<TheorySolver*> other_group_;
        // The enabled solvers (bits by index) that walked_terms_ was
        // found with.
        unsigned walked_with_;
    };

    // (section name, items), the first section unnamed.
    using Stats = std::vector<std::pair<std::string, TheorySolver::Stats>>;

    // factory may be null: the default one. It is used only here.
    TheoryManager(Configuration::Theory* config, TermManager* term_manager, DpllSolver* dpll,
                  TheorySolverFactory* factory = nullptr);
    TheoryManager(const TheoryManager&) = delete;
    TheoryManager& operator=(const TheoryManager&) = delete;
    ~TheoryManager();

    // ---- Services, levels and backtrack points -------------------------------
    void set_logger(Logger* logger);
    void set_termination_test(const TerminationTest* test);
    void set_polarity_checker(PolarityChecker* checker);
    void set_classifier(itp::AtomClassifier* classifier);
    void new_decision_level();
    void cancel_until(int level);
    void push_backtrack_point();
    void pop_backtrack_point();

    // ---- Atoms, assumptions and checks ---------------------------------------
    // Registers the atom of a new engine variable with the solvers that take
    // it. An atom of a theory whose solver is not built yet is refused.
    void tell_atom(const Term* atom, int var);
    // Variables are retracted newest first.
    void retract_atom(const Term* atom, int var);
    // The variable's atom is one of the problem's now: an atom told without
    // the scan for interface terms (a lemma's) is scanned.
    void problem_atom(int var);
    // Whether the engine hands the variable's literals to do_assume.
    bool is_theory_var(int var) const {
        return static_cast<std::size_t>(var) < non_theory_vars_.size() && !non_theory_vars_[var];
    }
    void do_assume(dpll::Lit lit, bool filter);
    void check_approx() { check(true); }
    void check_complete() { check(false); }
    // -1, or a decision level to backtrack to.
    int boolean_model_found();
    // After the complete check that follows boolean_model_found: a solver
    // checked again may have found another model (a bit-vector search with
    // random decisions, say), so the interface equalities are generated
    // again against the models that stand. -1, or a decision level to
    // backtrack to; added: new interface equalities were made, or some
    // without a value became decisions, or an array lemma waits.
    int models_found_again(bool* added);
    // Checks the arrays again where their engine reads the other theories'
    // models and these were built again; false when a lemma waits.
    bool arrays_hold_in_new_models();
    // Whether theories that share terms or each took atoms met no interface
    // equalities: the setting turns them off.
    bool combination_skipped() const;

    // ---- Conflicts, implications and lemmas -----------------------------------
    bool conflict() const { return conflict_solver_ != -1; }
    void get_conflict(std::vector<dpll::Lit>& out);
    // The caller owns the one reference.
    dpll::proof::TheoryProof* get_conflict_proof();
    // lit_Undef when there is none.
    dpll::Lit get_next_implied();
    // False when the solver declined; out is then untouched.
    bool get_explanation(dpll::Lit lit, bool required, std::vector<dpll::Lit>& out);
    dpll::proof::TheoryProof* get_implied_proof(dpll::Lit lit);
    bool has_lemmas();
    // The lemma's id (never 0); only after has_lemmas answered true.
    unsigned get_lemma(std::vector<dpll::Lit>& out, bool& ghost_tracked, bool& permanent);
    dpll::proof::TheoryProof* get_lemma_proof(unsigned id);
    // The level to backtrack to so that a literal filtered out as pure, whose
    // atom a lemma has since given its other polarity, is told again; -1
    // when there is none. Cleared by the call.
    int take_repolarised_level();
    void retract_lemma(unsigned id);
    // Writes the query that a conflict, an explanation or a lemma makes
    // unsatisfiable to tlemma_<n>.smt2, when debug.dump_theory_lemmas is on.
    void dump_tlemma(TheoryLit lit, const std::vector<TheoryLit>& lits, bool negate);

    // ---- Theory combination ---------------------------------------------------
    void update_interface_terms(const Term* atom);
    void announce_new_interface_terms();
    void record_term_groups(const Term* atom);
    // Whether the solver's model gives both terms a value.
    bool knows_both(int solver, const Term* a, const Term* b);
    // done: new interface equalities were made. -1, or a decision level below
    // which an existing interface equality must be assigned again.
    int generate_interface_equalities(bool* done);
    // Whether (a, b) is a candidate pair: their types are related, not both
    // are numerals and they are not Boolean.
    bool is_candidate_pair(const Term* a, const Term* b) const;
    // The same, with whether each of the two is a numeral.
    bool is_candidate_pair(const Term* a, const Term* b, bool a_numeral, bool b_numeral) const;
    // Records a candidate pair.
    void add_pending_pair(const Term* a, const Term* b);
    // Adds (a, b) to the candidate pairs when it is one.
    void do_create_interface_equality(const Term* a, const Term* b);
    bool check_same_args(const Term* a, const Term* b);
    // The argument positions of a term for the pairwise filter: its own and
    // those of its equality class (null for none), as the two checks read
    // them.
    // With at most 64 positions in all (numbered), also as bits of a word.
    struct TermPositions {
        const ArgPosSet* own;
        const ArgPosSet* of_class;
        std::uint64_t own_bits;
        std::uint64_t class_bits;
    };
    using PositionNumbers = hsh::HashMap<ArgPos, int, ArgPos_hash_eq, ArgPos_hash_eq>;
    // The positions of the terms numbered; empty when there are more than 64.
    void number_positions(PositionNumbers& out) const;
    TermPositions term_positions(const hsh::HashMap<const Term*, ArgPosSet>& positions,
                                 const PositionNumbers& numbers, const Term* t);
    // The pairwise filter of check_same_args and check_same_class_args on
    // positions that term_positions read.
    bool pair_shares_positions(const TermPositions& a, const TermPositions& b,
                               bool by_bits) const;
    // The argument positions of the members of each equality class, by the
    // class representative; empty unless the pairwise filter is on.
    void class_arg_positions(hsh::HashMap<const Term*, ArgPosSet>& out);
    // Whether members of the classes of a and b are arguments of one
    // function in one position.
    bool check_same_class_args(const hsh::HashMap<const Term*, ArgPosSet>& positions, const Term* a,
                               const Term* b);
    // Puts the interface equality's variable into every interpolation group
    // that both its sides fit; whether there was one.
    bool tell_interface_equality_to_classifier(int var, const Term* e);
    void undo_theory_combination_info(const Term* atom, int var);

    // ---- Models and statistics ------------------------------------------------
    void build_model();
    // Whether a satisfiable answer needs the theory model even without model
    // generation: the array engines check theirs.
    bool checks_models() const;
    void do_build_model();
    // Null when no solver knows the term.
    const Term* get_model_value(const Term* t);
    const Term* do_get_model_value(const Term* t);
    Stats get_stats() const;

    // ---- Interpolation and proof export ---------------------------------------
    // Raise when no atom classifier is installed.
    const Term* get_theory_interpolant(itp::TheoryAtomClassifier* c, dpll::proof::TheoryProof* p);
    // (A part, B part), new proofs for the caller; either may be null.
    std::pair<dpll::proof::TheoryProof*, dpll::proof::TheoryProof*>
    split_mixed_proof(itp::TheoryAtomClassifier* c, dpll::proof::TheoryProof* p,
                      itp::EqItpMap& map);
    const Term* get_theory_combination_interpolant(itp::TheoryAtomClassifier* c,
                                                   proof::TheoryCombinationChain* chain);
    std::pair<proof::TheoryCombinationChain*, proof::TheoryCombinationChain*>
    split_theory_combination_mixed_proof(itp::TheoryAtomClassifier* c,
                                         proof::TheoryCombinationChain* chain, itp::EqItpMap& map);
    // Null when the proof can't be exported.
    ExternalProof* get_external_proof(ProofManager* pm, dpll::proof::TheoryProof* p);

    TheorySolver* get_solver(int index) const { return solvers_[index].get(); }
    bool is_enabled(int index) const { return enabled_[index]; }
    TManagerModelComputer* get_model_computer() const { return model_computer_.get(); }
    CardinalityChecker* get_cardinality_checker() const { return cardinality_.get(); }

protected:
    friend class TManagerModelComputer;

    // Starts a line of the given level in "TMANAGER", after "TMANAGER - ".
    Logger& log(int level);
    void check(bool approximate);
    dpll::Lit to_lit(TheoryLit l) const;
    TheoryLit to_tlit(dpll::Lit l) const;
    // Whether a literal at a level above 0 is kept away from the solvers:
    // a ghost with a removable reason, or of a polarity that never occurs.
    bool filtered(dpll::Lit lit, const Term* atom) const;
    // The theories (bits by solver index) that the subterms of the atom
    // need. Kept for every subterm walked, so that a subterm shared by many
    // atoms is walked once.
    unsigned needed_theories(const Term* atom);
    // The name of a theory among the needed ones whose front holds no
    // solver and did not take the atom, or that the array front would take
    // without deciding it; null when there is none.
    const char* unsupported_theory(unsigned needed, unsigned taken) const;
    // Collects the Boolean arguments of the atom (see BooleanArguments).
    void collect_boolean_arguments(const Term* atom, std::vector<const Term*>* out);
    // The polarity checker has both literals of e.
    void record_both_polarities(const Term* e);
    // Gives each Boolean argument of a told atom a variable whose literals
    // the equality solver receives, unfiltered, so that its truth value
    // reaches the congruence closure.
    void tell_boolean_arguments(const std::vector<const Term*>& args);
    bool interface_eq_filtered(int var, const Term* e) const;
    void add_interface_term_group_bit(const Term* t, int bit);
    // Gives the classifier the colour of an interface equality of a chain.
    void classify_chain_equality(itp::TheoryAtomClassifier* c, const Term* e);

    Configuration::Theory* config_;
    TermManager* term_manager_;
    DpllSolver* dpll_;
    Logger* logger_;
    bool owns_logger_;
    const TerminationTest* termination_test_;
    PolarityChecker* polarity_checker_;
    int repolarised_level_ = -1;
    std::unique_ptr<TheoryEqPropagator> eq_propagator_;
    std::vector<bool> non_theory_vars_;
    std::vector<std::unique_ptr<TheorySolver>> solvers_;
    EufSolverInterface* euf_;
    ArrSolverInterface* arr_;
    std::array<bool, NUM_SOLVERS> enabled_;
    std::vector<std::uint8_t> var_solvers_;
    int conflict_solver_;
    std::vector<TheoryLit> tlits_;
    std::size_t implied_cursor_;
    hsh::HashMap<TheoryLit, int> implied_by_;
    unsigned next_lemma_id_;
    std::vector<unsigned> free_lemma_ids_;
    TheorySolver* lemma_source_;
    hsh::HashMap<unsigned long, TLemmaInfo> lemmas_;
    unsigned dump_count_;
    InterfaceTermDetector detector_;
    TermVisitor<InterfaceTermDetector> visitor_;
    hsh::HashSet<const Term*> interface_terms_;
    // The solvers told of each interface term, one bit per solver index:
    // the model computer tells only the others.
    hsh::HashMap<const Term*, std::uint16_t> told_solvers_;
    // Subterms whose detection still holds, with all below them: the atoms
    // told since need not walk them again. Undone with the atom that
    // walked them first.
    hsh::HashSet<const Term*> walked_terms_;
    // The same for the walk of record_term_groups.
    hsh::HashSet<const Term*> grouped_terms_;
    std::unique_ptr<std::vector<std::pair<const Term*, const Term*>>> pending_pairs_;
    hsh::HashMap<const Term*, TSolverIndexSet> term_groups_;
    hsh::HashMap<const Term*, ArgPosSet> arg_positions_;
    hsh::HashSet<const Term*> const_eqs_;
    hsh::HashMap<const Term*, hsh::HashSet<const Term*>> const_eq_occs_;
    hsh::HashSet<int> no_scan_vars_;
    // Variables of Boolean terms that are arguments in told atoms.
    hsh::HashSet<int> boolean_arg_vars_;
    // Subterm -> the theories needed by it and its subterms.
    hsh::HashMap<const Term*, unsigned> needed_theories_;
    // Subterms below which no Boolean argument stands.
    hsh::HashSet<const Term*> without_boolean_arguments_;
    // Marks of the walks that fill the two maps above, kept from one atom to
    // the next (each walk clears its own) instead of allocated per walk.
    std::vector<bool> walk_marks_;
    bool scan_suppressed_;
    std::vector<TCombUndoFrame> undo_;
    std::vector<TSBasicStats> stats_;
    std::uint64_t necessary_ieqs_;
    // An interface equality without a value, or an atom without one that
    // depends on it, became a decision in the last generation.
    bool undecided_ieqs_ = false;
    std::uint64_t extra_ieqs_;
    itp::AtomClassifier* classifier_;
    std::unique_ptr<TManagerModelComputer> model_computer_;
    std::unique_ptr<CardinalityChecker> cardinality_;
    std::unique_ptr<FpBvDpllCombination> fp_bv_combination_;
};

} // namespace zent

#endif
