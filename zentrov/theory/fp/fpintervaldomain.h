// Bound elements on floating-point terms, the constraints of the interval
// search and the domain that owns the elements.
#ifndef ZENTROV_THEORY_FP_FPINTERVALDOMAIN_H
#define ZENTROV_THEORY_FP_FPINTERVALDOMAIN_H

#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/fp/fpinterval.h"
#include "zentrov/utils/ieeefloat.h"
#include "zentrov/utils/memorypool.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace zent {

class TermManager;

namespace fp {

// term >= value when the literal is negated (a lower bound), term <= value
// otherwise; the null literal marks top and bottom.
struct FpBoundElement {
    FpBoundElement() = default;
    FpBoundElement(TheoryLit lit, const IEEEFloat& value) : lit(lit), value(value) {}

    const Term* get_term() const { return lit.get_term(); }
    bool is_lower() const { return lit.is_negated(); }

    std::ostream& print(std::ostream& out) const;
    std::string to_str() const;

    TheoryLit lit;
    IEEEFloat value;
};

class FpConstraint {
public:
    virtual ~FpConstraint() = default;
    virtual std::ostream& print(std::ostream& out) const = 0;
    std::string to_str() const;
};

// One asserted literal of the theory.
class FpTLitConstraint : public FpConstraint {
public:
    explicit FpTLitConstraint(TheoryLit lit) : lit(lit) {}
    std::ostream& print(std::ostream& out) const override;

    TheoryLit lit;
};

// A learnt clause: the disjunction of its bounds.
class FpBoundsConstraint : public FpConstraint, public std::vector<FpBoundElement> {
public:
    std::ostream& print(std::ostream& out) const override;
};

class FpIntervalProofManager;

class FpIntervalDomain {
public:
    explicit FpIntervalDomain(TermManager* tm);
    FpIntervalDomain(const FpIntervalDomain&) = delete;
    FpIntervalDomain& operator=(const FpIntervalDomain&) = delete;
    ~FpIntervalDomain();

    // Whether a implies b.
    bool leq(const FpBoundElement* a, const FpBoundElement* b) const;
    // The caller owns the result.
    FpBoundsConstraint* get_constraint(const std::vector<const FpBoundElement*>& elements) const;
    void remove_redundant(std::vector<const FpBoundElement*>& elements,
                          FpIntervalProofManager* pm) const;

    FpBoundElement* new_element(TheoryLit lit, const IEEEFloat& value);
    void free_element(const FpBoundElement* e);

    TermManager* tm;
    FpBoundElement top;
    FpBoundElement bottom;

private:
    ObjectPool<FpBoundElement> pool_;
};

} // namespace fp
} // namespace zent

#endif
