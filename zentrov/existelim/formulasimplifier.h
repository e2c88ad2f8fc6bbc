// Removal of redundant arithmetic constraints: the atoms on which a formula
// does not depend once the others are fixed are found with a solver, and
// the formula is rebuilt over the remaining atoms as an interpolant between
// Boolean abstractions of the formula and of its negation.
#ifndef ZENTROV_EXISTELIM_FORMULASIMPLIFIER_H
#define ZENTROV_EXISTELIM_FORMULASIMPLIFIER_H

#include "zentrov/existelim/boolsimplifier.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <sstream>
#include <utility>
#include <vector>

namespace zent {

class Environment;

namespace existelim {

class FormulaSimplifier {
public:
    using TermMap = hsh::HashMap<const Term*, const Term*>;
    using TermSet = hsh::HashSet<const Term*>;
    // An atom and its primed copy.
    using Constraints = std::vector<std::pair<const Term*, const Term*>>;

    // Copies a formula with every Int or Real free constant primed, and
    // lists the atoms of interest with their copies.
    class Visitor {
    public:
        Visitor(TermManager* mgr, TermMap* primed, Constraints* constraints)
            : mgr_(mgr), primed_(primed), constraints_(constraints) {}
        VisitAnswer visit(const Term* t, bool previsit);
        const Term* get_newvar(const Term* t);
        const Term* copy_of(const Term* t) const { return memory_.find(t)->second; }

    private:
        TermManager* mgr_;
        TermMap* primed_;
        Constraints* constraints_;
        TermMap memory_;
        std::vector<const Term*> children_;
        std::ostringstream name_;
    };

    // Adds the atoms of theory lemmas that are not yet listed, with their
    // primed copies.
    class ExtraConstrVisitor {
    public:
        ExtraConstrVisitor(TermManager* mgr, TermSet* seen, const TermMap* primed,
                           Constraints* constraints)
            : mgr_(mgr), seen_(seen), primed_(primed), constraints_(constraints) {}
        VisitAnswer visit(const Term* t, bool previsit);

    private:
        TermManager* mgr_;
        TermSet* seen_;
        const TermMap* primed_;
        Constraints* constraints_;
        std::vector<const Term*> stack_;
        TermMap memory_;
        std::vector<const Term*> children_;
    };

    // simplifier may be null; nothing is owned.
    FormulaSimplifier(TermManager* mgr, Logger* logger, BoolSimplifier* simplifier)
        : mgr_(mgr), logger_(logger), simplifier_(simplifier) {}

    const Term* operator()(const Term* formula);

private:
    Logger& log();

    TermManager* mgr_;
    Logger* logger_;
    BoolSimplifier* simplifier_;
};

} // namespace existelim
} // namespace zent

#endif
