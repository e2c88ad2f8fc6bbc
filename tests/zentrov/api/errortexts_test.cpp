// The texts of the errors of the encoders, the polarity tracker, the CNF
// conversion and the atom classifier, each with a call that raises it.
#include "zentrov/api/cnfgenerator.h"
#include "zentrov/preprocess/constraintencoder.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/terms/termmanager.h"

#include "tests/zentrov/api/cnftesting.h"
#include "tests/zentrov/dpll/dpll_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zent::Term;

// Runs a table of calls, each expected to throw a zent::Exception whose message equals the listed
// text exactly. The calls are lambdas that capture by reference and share one term manager,
// generator and classifier, so they run in table order on whatever state the earlier ones left. A
// call that returns normally is reported as a failure, and the loop goes on to the next case.
TEST(ErrorTexts, EachCallRaisesItsText) {
    dplltesting::Engine e;
    zent::TermManager& tm = e.tm;
    const Term* a = tm.make_constant(tm.make_symbol("a", tm.get_bool_type()));
    const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_integer_type()));
    cnftesting::RecordingSink sink(&tm);
    zent::TseitinCNFGenerator<cnftesting::RecordingSink> gen(&tm, &sink);
    zent::ConstraintEncoder encoder(&tm, {false, true, false, 0});
    zent::PolarityChecker polarities(&tm);
    zent::itp::AtomClassifier classifier;
    classifier.set_dpll_solver(&e.get());
    zent::dpll::Clause* clause =
        zent::dpll::Clause_new(false, 3, std::vector<zent::dpll::Lit>{2, 5}, false, false);
    // The expected message embeds the clause as the stream operator prints it, so the text is
    // taken from the clause and not spelled out.
    std::ostringstream clause_text;
    clause_text << *clause;

    struct Case {
        std::string text;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"The CNF conversion does not support `true' and `false'",
         [&] { gen(tm.make_or(a, tm.make_false())); }},
        {"Unexpected symbol: x", [&] { gen(x); }},
        {"can't perform Term-ITE simplifications because they are not enabled in the "
         "TermManager",
         [&] {
             // This stays off for the cases after it; a new case that needs simplifications has to
             // come earlier or turn them on again.
             tm.enable_simplifications(false);
             encoder(a);
         }},
        {"polarity information is meaningful only for terms of type Bool", [&] { polarities(x); }},
        {"No interpolation group for clause: " + clause_text.str(),
         [&] { classifier.add_clause(clause, -1); }},
        {"No interpolation group for atom: 5", [&] { classifier.add_atom(5, -1); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const zent::Exception& err) {
            EXPECT_EQ(err.get_msg(), c.text);
        }
    }
    // Released only after the loop, since the add_clause case uses the pointer when it is called,
    // not when the table is built.
    clause->release();
}

} // namespace
