// The rounding-mode sort has five values, and no symbol names the fifth (to
// nearest, ties away from zero). The solvers know four: a formula is turned
// into one over four modes in which every rounding-mode term that is not a
// constant has a flag, true when the term stands for the fifth mode. Under
// the flag an operation gives the result of rounding to nearest with ties
// away from zero, spelled with the four modes: the result to nearest even,
// unless the exact value lies half-way between the results rounded down and
// up, which the format with one more significand bit tells. An equality
// between rounding
// modes holds between two terms of the fifth mode and between two others
// that are equal. With every flag false the formula is the original one over
// four modes; with the flags free it is the original one over five, as long
// as no rounding-mode term of a free value is the argument of a function
// symbol or an array (see exact()).
#ifndef ZENTROV_TERMS_FPROUNDINGMODES_H
#define ZENTROV_TERMS_FPROUNDINGMODES_H

#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace zent {

class TermManager;

class FifthRoundingMode {
public:
    explicit FifthRoundingMode(TermManager& mgr) : mgr_(mgr) {}
    FifthRoundingMode(const FifthRoundingMode&) = delete;
    FifthRoundingMode& operator=(const FifthRoundingMode&) = delete;

    const Term* operator()(const Term* formula);
    // A fresh Boolean that picks the result rounded up under the fifth mode,
    // and its definition, which matters only under the flag of its mode.
    struct Choice {
        const Term* choice;
        const Term* definition;
    };
    // The choices made since the last call.
    std::vector<Choice> take_choices();
    // What is rewritten after a push is forgotten at the pop, with the
    // definitions that went with it.
    void push_backtrack_point();
    void pop_backtrack_point();
    // Every flag made so far.
    const std::vector<const Term*>& flags() const { return flags_; }
    bool is_flag(const Term* t) const { return term_of_flag_.find(t) != term_of_flag_.end(); }
    // False once a rounding-mode term that may stand for the fifth mode is
    // the argument of a symbol whose meaning over it the rewriting does not
    // follow: then the formula over four modes with free flags only
    // approximates the original one.
    bool exact() const { return exact_; }

    // A formula over the terms of rewritten formulas (an interpolant) as a
    // formula over the original symbols: a flag becomes the test that its
    // term is none of the four named modes, and a rounding-mode term with a
    // flag, where the rewritten formulas read it as one of the four modes,
    // becomes that term, or the nearest-even mode when it is the fifth. A
    // value of a conversion to an integer, where the result is unspecified,
    // has no such formula: raises zent::Exception.
    const Term* original_of(const Term* t);

private:
    // Whether the rounding-mode term t stands for the fifth mode.
    const Term* is_fifth(const Term* t);
    const Term* rewrite(const Term* u);
    // The operation v (with a rounding-mode argument first) rounded to
    // nearest, ties away from zero.
    const Term* ties_away(const Term* v);
    const Term* ties_away_to_integer(const Term* v);
    // The fresh Boolean that picks the result rounded up for v; under v's
    // flag it is defined as rounds_up.
    const Term* choice(const Term* v, const Term* rounds_up);
    // The test that t names none of the four modes.
    const Term* none_of_the_four(const Term* t);
    const Term* original_of(const Term* t, hsh::HashMap<const Term*, const Term*>& memo);

    TermManager& mgr_;
    hsh::HashMap<const Term*, const Term*> done_;
    hsh::HashMap<const Term*, const Term*> flag_of_;
    hsh::HashMap<const Term*, const Term*> term_of_flag_;
    hsh::HashMap<const Term*, const Term*> choice_of_;
    hsh::HashMap<const Term*, const Term*> rounds_up_of_;
    std::vector<Choice> new_choices_;
    // The terms rewritten and the operations given a choice, in order, and
    // their numbers at each push.
    std::vector<const Term*> trail_;
    std::vector<const Term*> choice_trail_;
    std::vector<std::pair<std::size_t, std::size_t>> marks_;
    std::vector<const Term*> flags_;
    bool exact_ = true;
};

} // namespace zent

#endif
