// The polarities with which Boolean terms occur in the asserted formulas and
// in the literals recorded since, undone with backtrack points.
#ifndef ZENTROV_PREPROCESS_POLARITYCHECKER_H
#define ZENTROV_PREPROCESS_POLARITYCHECKER_H

#include "zentrov/terms/term.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"

#include <string>
#include <utility>
#include <vector>

namespace zent {

class TermManager;

enum Polarity : int {
    POL_NONE = 0,
    POL_NEGATIVE = 1,
    POL_POSITIVE = 2,
    POL_BOTH = 3,
};

class PolarityChecker {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // kind 0: the marker of a backtrack point (term null); 1: the term got
    // its first entry; 2: it went from positive to both; 3: from negative to
    // both.
    struct UndoFrame {
        int kind;
        const Term* term;
    };

    explicit PolarityChecker(TermManager* term_manager) : term_manager_(term_manager) {}
    PolarityChecker(const PolarityChecker&) = delete;
    PolarityChecker& operator=(const PolarityChecker&) = delete;

    // Records the formula as positive and passes the polarity down through
    // and, or, not and iff.
    void add_formula(const Term* formula);
    // Records the atom alone, negative when negated.
    void add_literal(const Term* atom, bool negated);
    // As add_literal, but kept through every pop: the literal of a clause
    // that outlives the backtrack points, such as a theory lemma.
    void add_lasting_literal(const Term* atom, bool negated);
    // POL_NONE for a Boolean term never recorded; throws for a term that is
    // not Boolean.
    Polarity operator()(const Term* t) const;

    void push_backtrack_point() { undo_.push_back(UndoFrame{0, nullptr}); }
    void pop_backtrack_point();

private:
    // True when t's polarity changed.
    bool record(const Term* t, Polarity p);

    TermManager* term_manager_;
    hsh::HashMap<const Term*, Polarity> polarities_;
    // The polarities of the lasting literals, restored after each undo.
    hsh::HashMap<const Term*, Polarity> lasting_;
    std::vector<UndoFrame> undo_;
    std::vector<std::pair<const Term*, Polarity>> work_;
};

} // namespace zent

#endif
