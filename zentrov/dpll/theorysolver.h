// The interface every theory solver implements, the equalities that solvers
// deduce and hand to one another, and the proof node that records which of
// those equalities a theory conflict used.
#ifndef ZENTROV_DPLL_THEORYSOLVER_H
#define ZENTROV_DPLL_THEORYSOLVER_H

#include "zentrov/proof/dpllproof.h"
#include "zentrov/proof/proof.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/logger.h"

#include <string>
#include <utility>
#include <vector>

namespace zent {

class TermManager;
class TerminationTest;
class PolarityChecker;
class TheoryEqPropagator;
class ProofManager;
class ExternalProof;

namespace itp {
class AtomClassifier;
class TheoryAtomClassifier;
class EqItpMap;
} // namespace itp

// lhs = rhs, deduced by a solver. lhs is the term with the smaller id (the
// given order when the ids are equal). Holders keep copies made with
// new_copy and end them with destroy, never with a plain delete.
class TheoryEq {
public:
    TheoryEq(const Term* a, const Term* b);
    virtual ~TheoryEq();

    // Appends the source solver's literals that imply the equality and, when
    // proof is not null, stores there a new reference to the source's proof.
    virtual bool explain(std::vector<TheoryLit>& out, dpll::proof::TheoryProof** proof);
    virtual TheoryEq* new_copy() const;
    virtual void destroy();

    // "Teq(= " lhs " " rhs ")" with the terms' full texts.
    std::string to_str() const;

    const Term* lhs;
    const Term* rhs;
};

class TheorySolver {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // Bits of LemmaResult::flags; the theory manager reads them.
    enum LemmaFlag {
        LEMMA_GHOST_TRACKED = 1,
        LEMMA_NO_SCAN = 2,
        LEMMA_DECISION_DEP = 4,
        LEMMA_SAME_GROUPS = 8,
        LEMMA_LEARNT = 16,
        LEMMA_PROBLEM_ATOMS = 32,
    };

    struct LemmaResult {
        // The solver's own identification of the lemma, handed back to
        // get_lemma_proof and retract_lemma.
        void* handle;
        int flags;
        const Term* term;
    };

    using Stats = std::vector<std::pair<std::string, std::string>>;

    // The solver starts with a logger of its own, which it owns.
    explicit TheorySolver(TermManager* term_manager);
    TheorySolver(const TheorySolver&) = delete;
    TheorySolver& operator=(const TheorySolver&) = delete;

    // ---- Virtual operations, in slot order -----------------------------------
    virtual ~TheorySolver();
    virtual const char* get_name() const;
    virtual bool is_euf_extension() const;
    // The logger is not owned; an own logger is deleted.
    virtual void set_logger(Logger* logger);
    virtual void set_termination_test(const TerminationTest* test);
    virtual void set_eq_propagator(TheoryEqPropagator* propagator);
    virtual void set_polarity_checker(const PolarityChecker* checker);
    // (first, taken): when taken, every later assignment of the atom is
    // assumed by this solver. Only the second flag is read by callers.
    virtual std::pair<bool, bool> tell_atom(const Term* atom);
    virtual void retract_atom(const Term* atom);
    virtual void new_decision_level();
    virtual void cancel_until(int level);
    virtual void push_backtrack_point();
    // May forget the literals assumed since the matching push, also those of
    // level 0: the engine assumes again whatever of them stays on its trail.
    virtual void pop_backtrack_point();
    // false: the solver is in conflict.
    virtual bool assume(TheoryLit lit);
    virtual bool assume(TheoryEq* eq);
    virtual bool check(bool approximate);
    // Literals that are all true and jointly inconsistent.
    virtual void get_conflict(std::vector<TheoryLit>& out);
    virtual proof::Proof* get_conflict_proof();
    // One implied literal per call; tlit_Undef when there is none.
    virtual TheoryLit get_next_implied();
    // Without required the solver may decline (answer false).
    virtual bool get_explanation(TheoryLit lit, bool required, std::vector<TheoryLit>& out);
    virtual proof::Proof* get_implied_proof(TheoryLit lit);
    virtual bool has_lemmas();
    virtual LemmaResult get_lemma(std::vector<TheoryLit>& out);
    virtual proof::Proof* get_lemma_proof(void* handle);
    virtual void retract_lemma(void* handle);
    virtual void build_model();
    // Null when the solver has no value for the term.
    virtual const Term* get_model_value(const Term* t);
    // -1 when there is no hint.
    virtual int get_model_value_hint(const Term* t);
    virtual void build_abstract_model();
    virtual bool equal_in_model(const Term* a, const Term* b);
    // Between hold_abstract_model(true) and hold_abstract_model(false) the
    // abstract model does not change: equal_in_model may keep what it read.
    virtual void hold_abstract_model(bool hold);
    // While the model is held: a key of t's value, such that for two terms
    // with keys equal_in_model holds exactly when the keys are the same and
    // has no other effect. Null where equal_in_model must be asked.
    virtual const void* held_model_key(const Term* t);
    virtual bool is_alien(const Term* t);
    virtual void notify_interface_term(const Term* t);
    virtual void retract_interface_term(const Term* t);
    virtual bool is_interesting_interface_equality(const Term* a, const Term* b);
    virtual Stats get_stats() const;
    virtual void set_classifier(itp::AtomClassifier* classifier);
    virtual const Term* get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                               proof::Proof* p);
    // (A part, B part); either may be null.
    virtual std::pair<proof::Proof*, proof::Proof*>
    split_mixed_proof(itp::TheoryAtomClassifier* classifier, proof::Proof* p, itp::EqItpMap& map);
    // Null when there is none.
    virtual ExternalProof* get_external_proof(ProofManager* manager, proof::Proof* p);

protected:
    // Starts a line of the given level in the section, beginning with the
    // section name and " - ".
    Logger& log(int level, const char* section) {
        return (*logger_)(section) << loglevel(level) << section << " - ";
    }

    TermManager* term_manager_;
    Logger* logger_;
    bool owns_logger_;
    const TerminationTest* termination_test_;
    const PolarityChecker* polarity_checker_;
    itp::AtomClassifier* classifier_;
};

namespace proof {

// The proof of a conflict or an explanation that used equalities received
// from other solvers: the solver's own proof (root) and, per equality, the
// source's proof of it, in the order they were used.
class TheoryCombinationChain : public Proof {
public:
    // Takes over the caller's reference to root.
    explicit TheoryCombinationChain(dpll::proof::TheoryProof* root) : root(root) {}
    ~TheoryCombinationChain() override;

    // Takes over eq and the caller's reference to p.
    void add_to_chain(TheoryEq* eq, dpll::proof::TheoryProof* p) { chain.emplace_back(eq, p); }

    dpll::proof::TheoryProof* root;
    std::vector<std::pair<TheoryEq*, dpll::proof::TheoryProof*>> chain;
};

} // namespace proof
} // namespace zent

#endif
