// The sharing of bits between floating-point and bit-vector terms through
// the search engine: every bit of a shared term is a Boolean constant with a
// variable in the engine, left out of decisions until the two theories'
// values of the term disagree.
#ifndef ZENTROV_THEORY_FP_FPBVCOMBINATION_H
#define ZENTROV_THEORY_FP_FPBVCOMBINATION_H

#include "zentrov/clause/lbool.h"
#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"

#include <cstddef>
#include <sstream>
#include <vector>

namespace zent {

class TermManager;
class DpllSolver;
class Logger;
class FpBvCombination;

// The part of a floating-point or bit-vector solver that the bit sharing
// talks to.
class FpBvCombListener {
public:
    virtual ~FpBvCombListener();
    // The combination to use from now on; not owned.
    virtual void set_fp_bv_combination(FpBvCombination* combination) = 0;
    // The term has shared bits now: the solver links its own bits of it.
    virtual void fp_bv_comb_notify_tell(const Term* t) = 0;
    // The solver's current value of each shared bit of t, bit 0 first.
    virtual void fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) = 0;
};

// What the floating-point and bit-vector solvers are connected to. Bit i of
// a term is bit i of its value, bit 0 the least significant.
class FpBvCombination {
public:
    virtual ~FpBvCombination();
    // Creates the shared bits of t.
    virtual void tell_term(const Term* t) = 0;
    // Forgets them.
    virtual void retract_term(const Term* t) = 0;
    // The current value of each shared bit of t.
    virtual void get_bits_value(const Term* t, std::vector<lbool>& out) = 0;
    // The Boolean term of each shared bit of t.
    virtual void get_bits(const Term* t, std::vector<const Term*>& out) = 0;
    // The Boolean term of bit i of t, or null.
    virtual const Term* get_bit(const Term* t, std::size_t i) = 0;
    // Whether t is a shared-bit constant known to the engine.
    virtual bool debug_has_bit(const Term* t) = 0;
};

class FpBvDpllCombination : public FpBvCombination {
public:
    // None is owned.
    FpBvDpllCombination(TermManager* term_manager, DpllSolver* dpll, Logger* logger)
        : term_manager_(term_manager), dpll_(dpll), logger_(logger), fp_listener_(nullptr),
          bv_listener_(nullptr) {}
    ~FpBvDpllCombination() override;

    void set_fp_listener(FpBvCombListener* listener) { fp_listener_ = listener; }
    void set_bv_listener(FpBvCombListener* listener) { bv_listener_ = listener; }
    void set_logger(Logger* logger) { logger_ = logger; }

    // The Boolean constant of bit i of t: "." id "[" i "]", made unique.
    const Term* make_bit_var(const Term* t, std::size_t i);

    // A bit-vector term of width w, a float of format (e, m) or a rounding
    // mode gets w, e + m + 1 or 2 non-decision bits; another term none. The
    // listener of the term's theory (floating point for a rounding mode) is
    // told. Bits popped with a backtrack point are no longer the term's: it
    // has none until it is told again.
    void tell_term(const Term* t) override;
    void retract_term(const Term* t) override;
    void get_bits_value(const Term* t, std::vector<lbool>& out) override;
    void get_bits(const Term* t, std::vector<const Term*>& out) override;
    const Term* get_bit(const Term* t, std::size_t i) override;
    bool debug_has_bit(const Term* t) override;

    // Makes the bits of every term whose two theories' values disagree (or
    // are not all defined) decision variables; true when one was. False at
    // once while a listener is missing.
    virtual bool activate_interface_equalities();

protected:
    TermManager* term_manager_;
    DpllSolver* dpll_;
    Logger* logger_;
    FpBvCombListener* fp_listener_;
    FpBvCombListener* bv_listener_;
    // A shared term's engine variables, bit 0 first.
    hsh::HashMap<const Term*, std::vector<int>> bits_;
    std::ostringstream names_;

private:
    std::size_t num_bits(const Term* t) const;
    // Whether every variable is still the proxy of a bit constant of t.
    bool is_live(const Term* t, const std::vector<int>& vars) const;
    // The entry of t while it is live, or null.
    const std::vector<int>* live_bits(const Term* t) const;
    Logger& log();
};

} // namespace zent

#endif
