// The sharing of bits between floating-point and bit-vector terms through
// the search engine. The two theories' solvers are not built yet, so it
// finds nothing to share.
#ifndef ZENTROV_THEORY_FP_FPBVCOMBINATION_H
#define ZENTROV_THEORY_FP_FPBVCOMBINATION_H

namespace zent {

class TermManager;
class DpllSolver;
class Logger;

// The part of a floating-point or bit-vector solver that the bit sharing
// talks to.
class FpBvCombListener {
public:
    virtual ~FpBvCombListener();
};

// What the floating-point and bit-vector solvers are connected to.
class FpBvCombination {
public:
    virtual ~FpBvCombination();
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

    // Makes the bit-sharing equalities known to the engine; true when new
    // atoms were made. False at once while a listener is missing.
    virtual bool activate_interface_equalities();

protected:
    TermManager* term_manager_;
    DpllSolver* dpll_;
    Logger* logger_;
    FpBvCombListener* fp_listener_;
    FpBvCombListener* bv_listener_;
};

} // namespace zent

#endif
