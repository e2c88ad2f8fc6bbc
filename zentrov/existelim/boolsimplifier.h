// Boolean simplification of formulas over theory atoms.
#ifndef ZENTROV_EXISTELIM_BOOLSIMPLIFIER_H
#define ZENTROV_EXISTELIM_BOOLSIMPLIFIER_H

#include "zentrov/simplify/termaig.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termmanager.h"

namespace zent {
namespace existelim {

class BoolSimplifier {
public:
    virtual ~BoolSimplifier() = default;
    virtual const Term* operator()(const Term* formula) = 0;
};

// Rewrites a formula through an and-inverter graph of its own.
class AigBoolSimplifier : public BoolSimplifier {
public:
    explicit AigBoolSimplifier(TermManager* mgr) : aig_(mgr, nullptr) {}
    const Term* operator()(const Term* formula) override { return aig_(formula); }

private:
    TermAigSimplifier aig_;
};

} // namespace existelim
} // namespace zent

#endif
