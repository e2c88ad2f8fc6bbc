// Defining constraints for the operators the theory solvers do not
// interpret on their own.
#ifndef ZENTROV_PREPROCESS_CONSTRAINTENCODER_H
#define ZENTROV_PREPROCESS_CONSTRAINTENCODER_H

#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/terminationtest.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zent {

class TermIteEncoder;
class TermManager;

// Appends, for every subterm whose operator needs axioms, Boolean formulas
// that pin down its value; the operator terms stay in the formula.
class ConstraintEncoder {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    struct config {
        // Replace every term if-then-else of the result by a fresh constant.
        bool ite_removal;
        bool ite_simplification;
        bool ite_minimization;
        // 0: no bound.
        int ite_minimization_call_limit;
    };

    // A per-operator encoder.
    class enc_fun {
    public:
        virtual ~enc_fun() = default;
        virtual SymbolTag::tag get_tag() const = 0;
        // Appends the defining constraints of t, whose operator carries the
        // encoder's tag.
        virtual bool operator()(TermManager* mgr, const Term* t, std::vector<const Term*>& out) = 0;
    };

    struct TagHash {
        std::size_t operator()(SymbolTag::tag t) const { return t; }
    };

    ConstraintEncoder(TermManager* mgr, config cfg);
    ConstraintEncoder(const ConstraintEncoder&) = delete;
    ConstraintEncoder& operator=(const ConstraintEncoder&) = delete;
    ~ConstraintEncoder();

    void set_termination_test(const TerminationTest* test);

    // The formula conjoined with its defining constraints.
    const Term* operator()(const Term* formula);
    // The formula; out receives exactly this call's defining constraints.
    const Term* encode(const Term* formula, std::vector<const Term*>* out);

    int visit(const Term* t, bool preorder);
    const Term* make_ite_const(const Term* ite);
    void perform_ite_removal(std::vector<const Term*>& work,
                             hsh::HashMap<const Term*, const Term*>& map);

private:
    TermManager* mgr_;
    const TerminationTest* termination_test_;
    std::vector<const Term*> constraints_;
    hsh::HashMap<SymbolTag::tag, enc_fun*, TagHash> encoders_;
    TermIteEncoder* ite_encoder_;
    bool ite_removal_;
    TermVisitor<ConstraintEncoder> visitor_;
};

} // namespace zent

#endif
