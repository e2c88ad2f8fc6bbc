// The term if-then-else: its defining constraints, and the simplification
// of a formula's if-then-else structure before the constraint encoder
// walks it.
#ifndef ZENTROV_PREPROCESS_TERMITEENCODER_H
#define ZENTROV_PREPROCESS_TERMITEENCODER_H

#include "zentrov/preprocess/constraintencoder.h"
#include "zentrov/terms/symbol.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <vector>

namespace zent {

class TermIteEncoder : public ConstraintEncoder::enc_fun {
public:
    struct SimpleConvKey {
        const Symbol* predicate;
        const Term* first;
        const Term* second;
    };

    struct hash_eq {
        std::size_t operator()(const SimpleConvKey& k) const {
            return static_cast<std::size_t>((std::uint64_t(k.first->get_id()) << 32) +
                                            k.second->get_id() + k.predicate->get_id());
        }
        bool operator()(const SimpleConvKey& a, const SimpleConvKey& b) const {
            return a.predicate == b.predicate && a.first == b.first && a.second == b.second;
        }
    };

    // A call limit of 0 is no limit.
    TermIteEncoder(TermManager* mgr, bool ite_minimization, int call_limit,
                   bool ite_simplification);
    TermIteEncoder(const TermIteEncoder&) = delete;
    TermIteEncoder& operator=(const TermIteEncoder&) = delete;
    ~TermIteEncoder() override;

    void set_termination_test(const TerminationTest* test) { termination_test_ = test; }
    SymbolTag::tag get_tag() const override { return SymbolTag::ITE; }
    // For t = ite(c, a, b): (¬c ∨ t = a), then (c ∨ t = b).
    bool operator()(TermManager* mgr, const Term* t, std::vector<const Term*>& out) override;

    const Term* simplify(const Term* formula);
    // Drops every if-then-else whose condition is assumed on the enclosing
    // then-path; flag becomes true when the result may still hold one.
    const Term* aggressively_simplify(const Term* t, bool& flag);
    const Term* do_basic_simplifications(const Term* formula);

    int visit(const Term* t, bool preorder);
    int visit_simpl_1(const Term* t, bool preorder);
    int visit_simpl_2(const Term* t, bool preorder);

    const Term* do_trivial_ite_simplifications(const Term* ite);
    // Turns a comparison of if-then-else trees of values into Boolean
    // structure over their conditions.
    const Term* do_simplify_special_case(const Term* atom);
    bool can_use_simple_conversion(const Term* t) const;
    const Term* do_simple_conversion(const Term* atom);
    const Term* do_simple_conversion(const Term* atom, const Term* first, const Term* second);
    const Term* make_bool_ite(const Term* c, const Term* t, const Term* e);

private:
    bool is_ite(const Term* t) const;
    bool is_standard_bool(const Symbol* s) const;
    void poll() const {
        if (termination_test_) {
            (*termination_test_)();
        }
    }

    TermManager* mgr_;
    const TerminationTest* termination_test_;
    bool ite_minimization_;
    std::int64_t call_limit_;
    std::uint64_t call_count_;
    hsh::HashMap<const Term*, const Term*> simpl_1_;
    hsh::HashMap<const Term*, const Term*> simpl_2_;
    hsh::HashSet<const Term*> path_;
    hsh::HashSet<const Term*> ite_free_;
    hsh::HashMap<SimpleConvKey, const Term*, hash_eq, hash_eq> conversions_;
    bool ite_simplification_;
    // 0: pass 1, 1: pass 2; anything else stops a walk.
    int mode_;
    TermVisitor<TermIteEncoder> visitor_;
    std::vector<const Term*> args_;
};

} // namespace zent

#endif
