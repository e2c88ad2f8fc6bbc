/*
 * Implements the order, printing, clean-up and allocation of bound elements. Elements come from
 * the domain's pool and are passed around as pointers, while a learnt clause holds copies.
 * Implication compares values on the same term and side, and the clean-up of a clause relies on
 * the same order to keep the weakest bound of each side.
 */
#include "zentrov/theory/fp/fpintervaldomain.h"

#include "zentrov/theory/fp/fpintervalproof.h"
#include "zentrov/utils/hashmap.h"

#include <ostream>
#include <sstream>

namespace zent {
namespace fp {

std::ostream& FpBoundElement::print(std::ostream& out) const {
    out << "MI(";
    if (lit == tlit_Undef)
        out << "<NULL>";
    else
        out << get_term()->to_shallow_str();
    return out << (is_lower() ? " >= " : " <= ") << value.to_str() << ")";
}

std::string FpBoundElement::to_str() const {
    std::ostringstream out;
    print(out);
    return out.str();
}

std::string FpConstraint::to_str() const {
    std::ostringstream out;
    print(out);
    return out.str();
}

std::ostream& FpTLitConstraint::print(std::ostream& out) const {
    out << "C[ " << (lit.is_negated() ? "!" : "") << lit.get_term()->to_str() << "{"
        << lit.get_term()->get_id() << "}";
    return out << " ]";
}

std::ostream& FpBoundsConstraint::print(std::ostream& out) const {
    out << "C[";
    for (const FpBoundElement& e : *this) {
        out << " ";
        e.print(out);
    }
    return out << " ]";
}

FpIntervalDomain::FpIntervalDomain(TermManager* tm) : tm(tm), pool_(1024, 1.0f, 0) {}

FpIntervalDomain::~FpIntervalDomain() = default;

// Top and bottom are recognised by address, so only the domain's own two members count. For lower
// bounds the larger value implies the smaller: t >= 3 implies t >= 2, not the reverse. Upper
// bounds mirror this.
bool FpIntervalDomain::leq(const FpBoundElement* a, const FpBoundElement* b) const {
    if (a == &bottom || b == &top)
        return true;
    if (a->get_term() != b->get_term() || a->is_lower() != b->is_lower())
        return false;
    if (a->is_lower())
        return !packed_lt(a->value, b->value);
    return !packed_lt(b->value, a->value);
}

FpBoundsConstraint*
FpIntervalDomain::get_constraint(const std::vector<const FpBoundElement*>& elements) const {
    FpBoundsConstraint* c = new FpBoundsConstraint();
    c->reserve(elements.size());
    // Stores a copy, so the clause does not depend on the pool entry being kept.
    for (const FpBoundElement* e : elements)
        c->push_back(*e);
    return c;
}

// In a disjunction the weaker bound covers the stronger: of t >= 1 and t >= 3 only t >= 1 stays.
// The first pass finds the weakest values, the second filters the list in place and keeps its
// order. Dropped elements are not released here.
void FpIntervalDomain::remove_redundant(std::vector<const FpBoundElement*>& elements,
                                        FpIntervalProofManager* pm) const {
    // The weakest lower and upper value per term; an empty format means unset.
    struct Slots {
        IEEEFloat lower;
        IEEEFloat upper;
    };
    hsh::HashMap<const Term*, Slots> weakest;
    for (const FpBoundElement* e : elements) {
        const Term* t = e->get_term();
        Slots& slots = weakest[t];
        IEEEFloat& slot = e->is_lower() ? slots.lower : slots.upper;
        if (slot.get_format().e == 0) {
            slot = e->value;
            continue;
        }
        const bool stored_redundant =
            e->is_lower() ? packed_lt(e->value, slot) : packed_lt(slot, e->value);
        if (pm) {
            // Slots keep values only, so the stored bound is rebuilt as a temporary that ends with
            // this block. The redundant bound is passed first.
            const FpBoundElement stored(TheoryLit(t, e->is_lower()), slot);
            if (stored_redundant)
                pm->notify_redundant(&stored, e);
            else
                pm->notify_redundant(e, &stored);
        }
        if (stored_redundant)
            slot = e->value;
    }
    std::size_t kept = 0;
    for (const FpBoundElement* e : elements) {
        const Slots& slots = weakest[e->get_term()];
        if (packed_eq(e->value, e->is_lower() ? slots.lower : slots.upper))
            elements[kept++] = e;
    }
    elements.resize(kept);
}

FpBoundElement* FpIntervalDomain::new_element(TheoryLit lit, const IEEEFloat& value) {
    return pool_.alloc(lit, value);
}

void FpIntervalDomain::free_element(const FpBoundElement* e) {
    // The element must come from new_element of this domain; top and bottom are members, not pool
    // entries.
    pool_.release(const_cast<FpBoundElement*>(e));
}

} // namespace fp
} // namespace zent
