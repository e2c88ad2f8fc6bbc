// Per-operator calculators that give the free operands of a term removed by
// free-input elimination values under which the term takes a target value.
#ifndef ZENTROV_PREPROCESS_ADHOCCALCULATORS_H
#define ZENTROV_PREPROCESS_ADHOCCALCULATORS_H

#include "zentrov/utils/exception.h"

#include <string>

namespace zent {

class FreeCoder;
class ModelStore;
class Term;
class TermManager;

namespace adhoccalculator {

class AdHocCalculator {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    AdHocCalculator(TermManager* mgr, ModelStore* store, FreeCoder* free_coder)
        : mgr(mgr), store(store), free_coder(free_coder) {}
    virtual ~AdHocCalculator() = default;
    AdHocCalculator(const AdHocCalculator&) = delete;
    AdHocCalculator& operator=(const AdHocCalculator&) = delete;

    // Gives the free operands of t values under which t evaluates to v.
    virtual void operator()(const Term* t, const Term* v) = 0;

    // Whether the operand is free; a non-free operand is replaced by its value.
    bool is_free(const Term*& operand);
    // Asserts x = w into the store.
    bool calculated_value(const Term* x, const Term* w);

protected:
    TermManager* mgr;
    ModelStore* store;
    FreeCoder* free_coder;
};

// Registers one calculator per operator in the store, in tag order of the
// Boolean operators first, then the bit-vector ones.
void register_all(ModelStore* store, TermManager* mgr, FreeCoder* free_coder);

} // namespace adhoccalculator
} // namespace zent

#endif
