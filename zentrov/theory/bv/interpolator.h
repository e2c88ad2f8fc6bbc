// Interpolants of the lazy bit-vector engine's conflicts: the techniques
// are tried in the order of the mode, and the bit-level one always answers.
// Also the split of conflicts that use AB-mixed interface equalities, and
// the pieces the techniques share.
#ifndef ZENTROV_THEORY_BV_INTERPOLATOR_H
#define ZENTROV_THEORY_BV_INTERPOLATOR_H

#include "zentrov/clause/lit.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/bv/clausesink.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/logger.h"

#include <memory>
#include <string>
#include <vector>

namespace zent {

class DpllSolver;
class TermManager;

namespace itp {
class AtomClassifier;
class TheoryAtomClassifier;
class EqItpMap;
} // namespace itp

namespace bv {
namespace lazy {

class AtomMap;
class BitInterpolator;
class BvProof;
class LiaInterpolator;

// Equality substitution over the literals of a conflict, A literals on one
// side and B-colourable ones (shared ones too) on the other.
class EqSubstInterpolator {
public:
    explicit EqSubstInterpolator(TermManager* term_manager)
        : term_manager_(term_manager), logger_(nullptr), classifier_(nullptr) {}

    void set_logger(Logger* logger) { logger_ = logger; }
    // Raises zent::Exception for a literal that colours neither side.
    void partition(const BvProof* proof, std::vector<TheoryLit>& a, std::vector<TheoryLit>& b);
    // Null when there is none.
    const Term* get_interpolant(itp::TheoryAtomClassifier* classifier, const BvProof* proof);

private:
    TermManager* term_manager_;
    Logger* logger_;
    itp::TheoryAtomClassifier* classifier_;
};

class Interpolator {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // The techniques and their order: 0 equality substitution, integer
    // arithmetic, bit level; 1 integer arithmetic, equality substitution,
    // bit level; 2 equality substitution, bit level; 3 integer arithmetic,
    // bit level; 4 bit level.
    using Mode = int;
    // The mode of a value of theory.bv.interpolation_mode.
    static Mode mode_of_option(int value);

    // The atom map is the lazy engine's, not owned.
    Interpolator(TermManager* term_manager, AtomMap* atom_map, Mode mode,
                 bool proof_simplification);
    ~Interpolator();
    Interpolator(const Interpolator&) = delete;
    Interpolator& operator=(const Interpolator&) = delete;

    // Not owned; the techniques get it too.
    void set_logger(Logger* logger);
    // Raises the techniques' errors.
    const Term* get_interpolant(itp::TheoryAtomClassifier* classifier, BvProof* proof);
    // A new proof in which every AB-mixed interface equality a = b is
    // replaced by a = c and b = c through its middle term c.
    BvProof* split_mixed_proof(itp::TheoryAtomClassifier* classifier, const BvProof* proof,
                               itp::EqItpMap& map);

    Mode get_mode() const { return mode_; }
    bool has_eq_subst() const { return eq_subst_ != nullptr; }
    bool has_lia() const { return lia_ != nullptr; }
    BitInterpolator& get_bit_interpolator() const { return *bit_; }

private:
    TermManager* term_manager_;
    std::unique_ptr<BitInterpolator> bit_;
    std::unique_ptr<LiaInterpolator> lia_;
    std::unique_ptr<EqSubstInterpolator> eq_subst_;
    Logger own_logger_;
    Logger* logger_;
    Mode mode_;
};

// Bit-blasted clauses into a private engine with interpolation groups: every
// variable and clause goes to the classifier's current group. A clause whose
// literals are all false stops the sink: it adds nothing more.
class DpllResSink : public ClauseSink {
public:
    // Neither is owned.
    DpllResSink(DpllSolver* dpll, itp::AtomClassifier* classifier)
        : dpll_(dpll), classifier_(classifier), ok_(true) {}
    ~DpllResSink() override;

    BvLit new_atom() override;
    bool get_proxy(const Term* t, BvLit* out) override;
    void add_clause() override;

    // False once an empty clause was met.
    bool ok() const { return ok_; }

private:
    DpllSolver* dpll_;
    itp::AtomClassifier* classifier_;
    std::vector<dpll::Lit> lits_;
    bool ok_;
};

} // namespace lazy
} // namespace bv
} // namespace zent

#endif
