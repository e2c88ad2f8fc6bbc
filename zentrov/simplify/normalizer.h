// The rules of the preprocessing normaliser.
#ifndef ZENTROV_SIMPLIFY_NORMALIZER_H
#define ZENTROV_SIMPLIFY_NORMALIZER_H

#include "zentrov/preprocess/rewritestack.h"
#include "zentrov/simplify/termnormalizer.h"

namespace zent {

// An array read replaced by preprocessing: the model gives the read the
// value of its replacement.
class ArrayReadRewrite : public RewriteStep {
public:
    ArrayReadRewrite(const Term* src, const Term* dst) : src_(src), dst_(dst) {}
    void undo() override {}
    const Term* src() const override { return src_; }
    const Term* dst() const override { return dst_; }
    RewriteStep* new_copy() const override { return new ArrayReadRewrite(src_, dst_); }
    void destroy() override { delete this; }
    bool is_adhoc() const override { return false; }

private:
    const Term* src_;
    const Term* dst_;
};

// Registers the if-then-else lifting bit-vector rules when bv_rules is set,
// the array rules (recording read rewrites on rewrites, which may be null)
// when array_rules is set, and always the contradiction rule.
void register_preprocessing_normalizations(TermNormalizer* normalizer, bool bv_rules,
                                           bool array_rules, RewriteStack* rewrites);

} // namespace zent

#endif
