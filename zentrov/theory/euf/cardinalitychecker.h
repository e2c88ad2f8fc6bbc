// The checker of the cardinalities of finite sorts against the theory
// models. The congruence closure it needs is not built yet, so it finds no
// violation and queues no lemma.
#ifndef ZENTROV_THEORY_EUF_CARDINALITYCHECKER_H
#define ZENTROV_THEORY_EUF_CARDINALITYCHECKER_H

#include "zentrov/dpll/theorysolver.h"

#include <deque>
#include <string>
#include <vector>

namespace zent {

namespace euf {
class Solver;
}

class CardinalityChecker {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    explicit CardinalityChecker(euf::Solver* solver);
    CardinalityChecker(const CardinalityChecker&) = delete;
    CardinalityChecker& operator=(const CardinalityChecker&) = delete;
    virtual ~CardinalityChecker();

    // Not owned.
    void add_theory_solver(TheorySolver* solver) { solvers_.push_back(solver); }
    void set_logger(Logger* logger) { logger_ = logger; }

    // True when a violation was found; its lemmas are then queued.
    virtual bool check();
    virtual void begin_build_model();
    virtual void end_build_model();
    virtual bool has_lemmas() { return !lemmas_.empty(); }
    // Moves the oldest queued lemma into out; flags 3, no handle, no term.
    virtual TheorySolver::LemmaResult get_lemma(std::vector<TheoryLit>& out);
    // A plain proof node with one reference, the caller's.
    virtual proof::Proof* get_lemma_proof(void* handle);
    virtual void retract_lemma(void* handle);
    // Always throws: cardinality lemmas have no interpolants.
    virtual const Term* get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                               proof::Proof* p);

protected:
    euf::Solver* solver_;
    std::vector<TheorySolver*> solvers_;
    Logger* logger_;
    // Oldest first.
    std::deque<std::vector<TheoryLit>> lemmas_;
};

} // namespace zent

#endif
