// The rounding-mode sort has five values, and no symbol names the fifth (to
// nearest, ties away from zero). The solvers know four: a formula is turned
// into one over four modes in which every rounding-mode term that is not a
// constant has a flag, true when the term stands for the fifth mode. Under
// the flag an operation rounds as toward negative or toward positive
// infinity, a free choice that holds the result of the fifth mode, and a
// conversion to an integer gives its unspecified value. With every flag
// false the formula is the original one over four modes; with the flags
// free it holds whenever the original holds.
#ifndef ZENTROV_TERMS_FPROUNDINGMODES_H
#define ZENTROV_TERMS_FPROUNDINGMODES_H

#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"

#include <vector>

namespace zent {

class TermManager;

class FifthRoundingMode {
public:
    explicit FifthRoundingMode(TermManager& mgr) : mgr_(mgr) {}
    FifthRoundingMode(const FifthRoundingMode&) = delete;
    FifthRoundingMode& operator=(const FifthRoundingMode&) = delete;

    const Term* operator()(const Term* formula);
    // Every flag made so far.
    const std::vector<const Term*>& flags() const { return flags_; }

private:
    // Whether the rounding-mode term t stands for the fifth mode.
    const Term* is_fifth(const Term* t);
    const Term* rewrite(const Term* u);

    TermManager& mgr_;
    hsh::HashMap<const Term*, const Term*> flag_of_;
    hsh::HashMap<const Term*, const Term*> choice_of_;
    std::vector<const Term*> flags_;
};

} // namespace zent

#endif
