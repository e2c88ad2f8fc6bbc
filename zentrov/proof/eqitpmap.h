// The splits of AB-mixed interface equalities into an A half and a B half
// through a common term.
#ifndef ZENTROV_PROOF_EQITPMAP_H
#define ZENTROV_PROOF_EQITPMAP_H

#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"

namespace zent {

class TermManager;

namespace itp {

class TheoryAtomClassifier;

// The equality a = b, with a local to A and b local to B, split through
// the common term c: a = c follows from A, c = b from B.
struct EqItpInfo {
    const Term* a_part = nullptr;
    const Term* b_part = nullptr;
    const Term* c_part = nullptr;
};

// With a classifier attached, every recorded split gives it its halves:
// the interface equality of a and c as an A atom, that of b and c as a B
// atom.
class EqItpMap {
public:
    using Splits = hsh::HashMap<const Term*, EqItpInfo>;

    explicit EqItpMap(TermManager* mgr);
    EqItpMap(const EqItpMap&) = delete;
    EqItpMap& operator=(const EqItpMap&) = delete;
    ~EqItpMap();

    // Replaces an earlier split of the same equality.
    void insert(const Term* equality, const EqItpInfo& info);
    // Gives a newly attached classifier the halves of every split; null
    // detaches.
    void set_classifier(TheoryAtomClassifier* classifier);
    TheoryAtomClassifier* get_classifier() const { return classifier_; }

    // Null when the equality was not split.
    const EqItpInfo* find(const Term* equality) const;
    bool erase(const Term* equality) { return splits_.erase(equality); }
    const Splits& get_splits() const { return splits_; }
    Splits::ConstIter begin() const { return splits_.begin(); }
    Splits::ConstIter end() const { return splits_.end(); }

    void debug_dump() const;

private:
    void give_halves(const EqItpInfo& info);

    TermManager* mgr_;
    StdTermSimplifier simplifier_;
    TheoryAtomClassifier* classifier_;
    Splits splits_;
};

} // namespace itp
} // namespace zent

#endif
