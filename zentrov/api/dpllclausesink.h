// The clause sink that hands the literals and clauses of the CNF conversion
// to the search engine.
#ifndef ZENTROV_API_DPLLCLAUSESINK_H
#define ZENTROV_API_DPLLCLAUSESINK_H

#include "zentrov/clause/clause.h"
#include "zentrov/clause/lit.h"

#include <vector>

namespace zent {

class DpllSolver;
class PolarityChecker;
class Term;
class TermManager;

class DpllClauseSink {
public:
    // The polarity checker may be null.
    DpllClauseSink(TermManager* mgr, DpllSolver* engine, PolarityChecker* polarities);
    DpllClauseSink(const DpllClauseSink&) = delete;
    DpllClauseSink& operator=(const DpllClauseSink&) = delete;
    // Releases the clauses built outside the engine.
    ~DpllClauseSink();

    // The flag is not used by this sink.
    void begin_clause(bool definition);
    // Appends the literal of t (nots stripped, each flipping the sign).
    dpll::Lit add_literal(const Term* t, bool negated);
    // The variable of a label, without touching the clause.
    int create_label(const Term* t);
    // The clause object the engine stores, or, with keep_unstored, one built
    // apart that the sink holds until it goes; else null.
    dpll::Clause* end_clause();

    void set_keep_unstored(bool keep) { keep_unstored_ = keep; }
    DpllSolver* get_engine() const { return engine_; }
    const std::vector<dpll::Lit>& get_clause() const { return clause_; }

private:
    int variable_of(const Term* t);

    TermManager* mgr_;
    DpllSolver* engine_;
    PolarityChecker* polarities_;
    std::vector<dpll::Lit> clause_;
    bool keep_unstored_;
    std::vector<dpll::Clause*> unstored_;
};

} // namespace zent

#endif
