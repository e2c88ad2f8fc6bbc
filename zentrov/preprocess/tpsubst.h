// The standard substitution finders of the top-level propagator.
#ifndef ZENTROV_PREPROCESS_TPSUBST_H
#define ZENTROV_PREPROCESS_TPSUBST_H

#include "zentrov/preprocess/toplevelpropagator.h"

#include <string>
#include <vector>

namespace zent {
namespace tpsubst {

using Finder = ToplevelPropagator::subst_check_fun;

// p: p := true.
class BoolConstSubst : public Finder {
public:
    using Finder::operator();
    bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact, const Term*& var,
                    const Term*& value) override;
    std::string get_signature() override { return "BoolConstSubst"; }
};

// not p: p := false.
class NegBoolConstSubst : public Finder {
public:
    using Finder::operator();
    bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact, const Term*& var,
                    const Term*& value) override;
    std::string get_signature() override { return "NegBoolConstSubst"; }
};

// p iff q: p := q.
class IffSubst : public Finder {
public:
    using Finder::operator();
    bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact, const Term*& var,
                    const Term*& value) override;
    std::string get_signature() override { return "IffSubst"; }
};

// not (p iff q): p := not q.
class NotIffSubst : public Finder {
public:
    using Finder::operator();
    bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact, const Term*& var,
                    const Term*& value) override;
    std::string get_signature() override { return "NotIffSubst"; }
};

// x = t: x := t; an integer is never replaced by a rational term.
class EqSubst : public Finder {
public:
    using Finder::operator();
    bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact, const Term*& var,
                    const Term*& value, bool& keep) override;
    std::string get_signature() override { return "EqSubst"; }
};

// A linear equation solved for a summand of coefficient 1 or -1.
class RatPolyEqSubst : public Finder {
public:
    using Finder::operator();
    bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact, const Term*& var,
                    const Term*& value) override;
    bool is_expensive() const override { return true; }
    std::string get_signature() override { return "RatPolyEqSubst"; }

private:
    std::vector<const Term*> stack_;
};

// zext(x) = n: x := the low bits of n.
class BVZextEqSubst : public Finder {
public:
    using Finder::operator();
    bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact, const Term*& var,
                    const Term*& value) override;
    std::string get_signature() override { return "BVZextEqSubst"; }
};

// sext(x) = n: x := the low bits of n.
class BVSextEqSubst : public Finder {
public:
    using Finder::operator();
    bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact, const Term*& var,
                    const Term*& value) override;
    std::string get_signature() override { return "BVSextEqSubst"; }
};

// x[h:l] = n: x := H ++ n ++ L with fresh H and L.
class BVSelectEqSubst : public Finder {
public:
    using Finder::operator();
    bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact, const Term*& var,
                    const Term*& value) override;
    std::string get_signature() override { return "BVSelectEqSubst"; }
};

// not (b = c) at width 1: b := the other bit.
class BVDiseqOneSubst : public Finder {
public:
    using Finder::operator();
    bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact, const Term*& var,
                    const Term*& value) override;
    std::string get_signature() override { return "BVDiseqOneSubst"; }
};

// a[n] = t with a numeral index and no read in t: the read becomes t and the
// equality stays.
class ArrayReadEqSubst : public Finder {
public:
    using Finder::operator();
    bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact, const Term*& var,
                    const Term*& value, bool& keep) override;
    std::string get_signature() override { return "ArrayReadEqSubst"; }
};

// Registers one finder of each standard kind except ArrayReadEqSubst.
void register_standard_substitutions(ToplevelPropagator* prop);

} // namespace tpsubst
} // namespace zent

#endif
