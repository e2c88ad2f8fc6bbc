// Polarities of the Boolean subterms of the asserted formulas.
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

// How a Boolean term occurs in the asserted formulas.
enum Polarity : int {
    POL_NONE = 0,
    POL_NEGATIVE = 1,
    POL_POSITIVE = 2,
    POL_BOTH = 3,
};

// Records, for every Boolean subterm reached through the connectives of the
// asserted formulas, whether it occurs positively, negatively or both. A
// stored polarity only grows until a backtrack point is popped.
class PolarityChecker {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // One change of the map, undone by a pop.
    struct UndoFrame {
        enum Kind : int { MARKER = 0, ADDED = 1, WAS_POSITIVE = 2, WAS_NEGATIVE = 3 };
        int kind;
        const Term* term;
    };

    explicit PolarityChecker(TermManager* mgr);
    PolarityChecker(const PolarityChecker&) = delete;
    PolarityChecker& operator=(const PolarityChecker&) = delete;
    ~PolarityChecker();

    void add_formula(const Term* formula);
    // The atom alone, with the sign given apart: its arguments are not looked
    // at and a leading not is not stripped.
    void add_literal(const Term* atom, bool negated);
    // Raises error for a term that is not Boolean.
    Polarity operator()(const Term* t) const;

    void push_backtrack_point();
    void pop_backtrack_point();

protected:
    // Whether t's entry changed.
    bool record(const Term* t, Polarity p);

    TermManager* mgr_;
    hsh::HashMap<const Term*, Polarity> polarities_;
    std::vector<UndoFrame> undo_;
    std::vector<std::pair<const Term*, Polarity>> work_;
};

} // namespace zent

#endif
