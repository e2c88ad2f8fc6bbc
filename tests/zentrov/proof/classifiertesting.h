// An engine over a term manager with integer constants and atoms proxied on
// demand, for the classifier tests.
#ifndef TESTS_ZENTROV_PROOF_CLASSIFIERTESTING_H
#define TESTS_ZENTROV_PROOF_CLASSIFIERTESTING_H

#include "zentrov/proof/atomclassifier.h"
#include "zentrov/terms/termmanager.h"

#include "tests/zentrov/dpll/dpll_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace classifiertesting {

using zent::Term;

class Classifying : public ::testing::Test {
protected:
    Classifying() { classifier.set_dpll_solver(&engine.get()); }

    const Term* int_var(const char* name) {
        return tm.make_constant(tm.make_symbol(name, tm.get_integer_type()));
    }
    const Term* num(long n) { return tm.make_number(zent::QNumber(n)); }
    const Term* leq(const Term* a, const Term* b) { return tm.make_leq(a, b); }
    const Term* eq(const Term* a, const Term* b) { return tm.make_equal(a, b); }
    // The engine variable of an atom, made when missing.
    int var(const Term* atom) {
        int v = -1;
        engine->make_proxy(atom, v);
        return v;
    }

    dplltesting::Engine engine;
    zent::TermManager& tm = engine.tm;
    zent::itp::AtomClassifier classifier;
    const Term* x = int_var("x");
    const Term* y = int_var("y");
    const Term* z = int_var("z");
};

} // namespace classifiertesting

#endif
