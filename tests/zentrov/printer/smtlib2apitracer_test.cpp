/*
 * Compares the SMT-LIB 2 text that SmtLib2ApiTracer writes for traced calls with exact expected
 * output. The fixture builds a few terms with fixed ids, start() attaches a tracer to a shared
 * string stream, and body() or fresh() cut out the part to compare. Two modes run through the
 * tests: with global declarations, terms become define-fun lines that later commands refer to by
 * id; without them, terms are written out in place and declarations made inside a scope are
 * forgotten when it is popped. The option dump and the character replacement helper are tested at
 * the end.
 */
#include "zentrov/printer/smtlib2apitracer.h"

#include "tests/zentrov/printer/printertesting.h"
#include "zentrov/utils/strutils.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using printertesting::constant;
using printertesting::pad_ids_to;
using zent::Configuration;
using zent::SmtLib2ApiTracer;
using zent::Term;
using zent::TermManager;

namespace {

// a and b are Bool constants with ids 5 and 6, their conjunction has id 7.
class ZentSmtLib2Trace : public ::testing::Test {
protected:
    // The order of these lines matters: padding makes 5 the next free id, and a further term made
    // before conj would shift the numbers that the expected texts spell out.
    ZentSmtLib2Trace() {
        pad_ids_to(tm, 5);
        a = constant(tm, "a", tm.get_bool_type());
        b = constant(tm, "b", tm.get_bool_type());
        conj = tm.make_and(a, b);
    }

    // The new tracer is built before reset() destroys the old one, and a reference returned
    // earlier dangles from then on. The opening lines go to out during construction, so tests that
    // compare with fresh() call it once beforehand to skip them.
    SmtLib2ApiTracer& start(bool global_decls, const Configuration* config = nullptr,
                            bool dump_config = false) {
        tracer.reset(new SmtLib2ApiTracer(config, &tm, out, global_decls, dump_config));
        return *tracer;
    }

    // The trace after the two first lines, which are checked here.
    std::string body() {
        std::string text = out.str();
        std::size_t first = text.find('\n');
        std::size_t second = text.find('\n', first + 1);
        EXPECT_EQ(";; Zentrov API call trace", text.substr(0, first));
        // Compares just the 16 characters of the fixed prefix, so the rest of that line may differ
        // from run to run.
        EXPECT_EQ(";; generated on ", text.substr(first + 1, 16));
        return text.substr(second + 1);
    }

    // What was written since the last call.
    std::string fresh() {
        std::string text = out.str();
        // Code that clears out must also set seen back to 0 before calling this: substr throws
        // std::out_of_range when seen lies beyond the end of the text.
        std::string result = text.substr(seen);
        seen = text.size();
        return result;
    }

    // Declared before tracer and therefore destroyed after it, as is out; the tracer is handed
    // both and must not outlive them.
    TermManager tm;
    std::ostringstream out;
    // Offset in out up to which fresh() has already returned the text; body() neither reads nor
    // moves it.
    std::size_t seen = 0;
    std::unique_ptr<SmtLib2ApiTracer> tracer;
    const Term* a;
    const Term* b;
    const Term* conj;
};

TEST_F(ZentSmtLib2Trace, DocumentedTraceWithGlobalDeclarations) {
    ASSERT_EQ(7u, conj->get_id());
    SmtLib2ApiTracer& t = start(true);
    t.trace_symbol_declaration(a->get_symbol());
    t.trace_symbol_declaration(b->get_symbol());
    t.trace_assert_formula(conj);
    t.trace_push_backtrack_point();
    t.trace_check();
    t.trace_pop_backtrack_point();
    // In this mode even the constants a and b get definitions, and operands precede the term that
    // uses them: .5 and .6 come before .7. The definitions are written with the assertion, not
    // with the symbol declarations.
    EXPECT_EQ("(set-option :global-decls true)\n"
              "(declare-fun a () Bool)\n"
              "(declare-fun b () Bool)\n"
              "(define-fun .5 () Bool a)\n"
              "(define-fun .6 () Bool b)\n"
              "(define-fun .7 () Bool (and .5 .6))\n"
              "(assert .7)\n"
              "(push 1)\n"
              "(check-sat)\n"
              "(pop 1)\n",
              body());
}

TEST_F(ZentSmtLib2Trace, InterpolationGroupOfAnAssertion) {
    SmtLib2ApiTracer& t = start(true);
    t.trace_new_interpolation_group();
    t.trace_set_interpolation_group(0);
    t.trace_assert_formula(conj);
    std::string text = body();
    // Cutting at the first assertion drops the declarations and definitions that precede it, since
    // a and b were not declared through the tracer here.
    EXPECT_EQ("(assert (! .7 :interpolation-group .g0))\n", text.substr(text.find("(assert")));
    // Group numbers are just formatted: 2 was never set as the current group and still prints as
    // .g2. An empty list must keep its parentheses.
    t.trace_get_interpolant({0, 2});
    t.trace_get_interpolant({});
    // After a reset the group is gone until one is set again.
    t.trace_reset_assertions();
    fresh();
    t.trace_assert_formula(conj);
    // No define-fun comes before the assertion, so in global mode the definition of .7 outlives
    // the reset.
    EXPECT_EQ("(assert .7)\n", fresh());
    t.trace_set_interpolation_group(3);
    t.trace_assert_formula(conj);
    EXPECT_EQ("(assert (! .7 :interpolation-group .g3))\n", fresh());
    EXPECT_NE(std::string::npos,
              out.str().find("(get-interpolant (.g0 .g2))\n(get-interpolant ())\n"
                             "(reset-assertions)\n"));
}

TEST_F(ZentSmtLib2Trace, DocumentedTraceWithScopedDeclarations) {
    SmtLib2ApiTracer& t = start(false);
    t.trace_symbol_declaration(a->get_symbol());
    t.trace_symbol_declaration(b->get_symbol());
    t.trace_assert_formula(conj);
    t.trace_push_backtrack_point();
    t.trace_check();
    t.trace_pop_backtrack_point();
    // Scoped mode writes no option line and no define-fun. The conjunction is bound by a let
    // inside the assertion, and the constants appear under their own names.
    EXPECT_EQ("(declare-fun a () Bool)\n"
              "(declare-fun b () Bool)\n"
              "(assert (let ((.def_7 (and a b)))\n"
              ".def_7))\n"
              "(push 1)\n"
              "(check-sat)\n"
              "(pop 1)\n",
              body());
    // Declared below the first scope: the pop keeps them.
    fresh();
    t.trace_assert_formula(conj);
    // The let is written in full again because a scoped assertion leaves no definition behind to
    // refer to.
    EXPECT_EQ("(assert (let ((.def_7 (and a b)))\n.def_7))\n", fresh());
    t.trace_set_interpolation_group(1);
    t.trace_assert_formula(a);
    EXPECT_EQ("(assert (! a :interpolation-group .g1))\n", fresh());
}

TEST_F(ZentSmtLib2Trace, DeclarationsOfAssertedSymbols) {
    const Term* c = constant(tm, "c", tm.get_bool_type());
    const zent::DataType* u = tm.get_simple_type("U", false);
    const Term* u1 = constant(tm, "u1", u);
    const Term* u2 = constant(tm, "u2", u);
    const Term* same = tm.make_equal(u1, u2);
    // Each pass gets a new tracer that knows of no earlier declarations, while the terms are
    // shared. This is why a is declared anew in the second pass.
    for (bool global_decls : {true, false}) {
        SCOPED_TRACE(global_decls ? "global" : "scoped");
        // The stream and the offset have to be reset together, or fresh() would start reading in
        // the wrong place.
        out.str("");
        seen = 0;
        SmtLib2ApiTracer& t = start(global_decls);
        fresh();
        t.trace_symbol_declaration(a->get_symbol());
        // The repeated declaration must write nothing; fresh() below sees a single line for both
        // calls.
        t.trace_symbol_declaration(a->get_symbol());
        EXPECT_EQ("(declare-fun a () Bool)\n", fresh());
        t.trace_push_backtrack_point();
        t.trace_symbol_declaration(c->get_symbol());
        t.trace_assert_formula(tm.make_or(a, c));
        t.trace_pop_backtrack_point();
        fresh();
        // Used again after the pop: declared again only when scoped.
        t.trace_assert_formula(c);
        std::string text = fresh();
        // Position 0 demands that the scoped trace starts with the new declaration of c, since the
        // pop dropped the first one. In global mode the pop leaves it in force, so it must not
        // appear.
        EXPECT_EQ(global_decls ? std::string::npos : 0, text.find("(declare-fun c () Bool)\n"));
        EXPECT_EQ(std::string::npos, text.find("(declare-fun a"));
        // Sorts and symbols never declared through the environment are
        // declared before the assertion, sorts first.
        t.trace_assert_formula(same);
        // The sort U is printed as U0, and both declarations that follow have to use the same
        // spelling.
        EXPECT_EQ(0u, fresh().find("(declare-sort U0 0)\n"
                                   "(declare-fun u1 () U0)\n"
                                   "(declare-fun u2 () U0)\n"));
        // The assertion has already declared the sort, so an explicit declaration afterwards adds
        // nothing.
        t.trace_type_declaration(u);
        EXPECT_EQ("", fresh());
    }
}

TEST_F(ZentSmtLib2Trace, GlobalDefinitionsAreWrittenOnce) {
    const Term* either = tm.make_or(conj, a);
    SmtLib2ApiTracer& t = start(true);
    t.trace_symbol_declaration(a->get_symbol());
    t.trace_symbol_declaration(b->get_symbol());
    t.trace_assert_formula(conj);
    fresh();
    t.trace_assert_formula(conj);
    EXPECT_EQ("(assert .7)\n", fresh());
    t.trace_assert_formula(either);
    // Only the new disjunction gets a definition; its operands are referred to as .7 and .5 from
    // the first assertion.
    EXPECT_EQ("(define-fun ." + std::to_string(either->get_id()) + " () Bool (or .7 .5))\n" +
                  "(assert ." + std::to_string(either->get_id()) + ")\n",
              fresh());
}

TEST_F(ZentSmtLib2Trace, Queries) {
    const Term* x = constant(tm, "x", tm.get_integer_type());
    SmtLib2ApiTracer& t = start(true);
    fresh();
    // The flag in each pair means negated: {conj, true} is written as (not .7), while {a, false}
    // further down is a plain .5.
    t.trace_check_with_assumptions({{conj, true}});
    EXPECT_EQ("(define-fun .5 () Bool a)\n"
              "(define-fun .6 () Bool b)\n"
              "(define-fun .7 () Bool (and .5 .6))\n"
              "(check-sat-assumptions ((not .7) ))\n",
              fresh());
    t.trace_check_with_assumptions({{a, false}, {b, true}});
    // Each element is followed by a space, also the last one, which explains the gap before the
    // closing parentheses.
    EXPECT_EQ("(check-sat-assumptions (.5 (not .6) ))\n", fresh());
    t.trace_check_allsat({a, b});
    EXPECT_EQ("(check-allsat (.5 .6 ))\n", fresh());
    t.trace_check_allsat({});
    t.trace_check_with_assumptions({});
    EXPECT_EQ("(check-allsat ())\n(check-sat-assumptions ())\n", fresh());
    // Only assertions declare: x gets a definition but no declaration.
    t.trace_get_model_value(x);
    const std::string ref = "." + std::to_string(x->get_id());
    EXPECT_EQ("(define-fun " + ref + " () Int x)\n(get-value (" + ref + "))\n", fresh());
    t.trace_get_unsat_core();
    t.trace_get_unsat_assumptions();
    t.trace_get_model();
    EXPECT_EQ("(get-unsat-core)\n(get-unsat-assumptions)\n(get-model)\n", fresh());
}

// A term defined by a query is declared by the first assertion using it.
TEST_F(ZentSmtLib2Trace, QueriedTermsAreDeclaredWhenAsserted) {
    const Term* c = constant(tm, "c", tm.get_bool_type());
    const Term* both = tm.make_and(a, c);
    SmtLib2ApiTracer& t = start(true);
    t.trace_symbol_declaration(a->get_symbol());
    // Defines both and its operands without declaring c. Being defined must therefore not count as
    // being declared, or the assertion below would leave out the declaration of c.
    t.trace_get_model_value(both);
    fresh();
    t.trace_assert_formula(both);
    EXPECT_EQ("(declare-fun c () Bool)\n(assert ." + std::to_string(both->get_id()) + ")\n",
              fresh());
    t.trace_assert_formula(tm.make_or(both, c));
    EXPECT_EQ(std::string::npos, fresh().find("declare"));
}

TEST_F(ZentSmtLib2Trace, ScopedQueriesWriteTheTerms) {
    SmtLib2ApiTracer& t = start(false);
    fresh();
    t.trace_check_with_assumptions({{conj, true}, {a, false}});
    // Layout differs from an assertion: a space instead of a line break follows the let binding,
    // and a line break follows each term.
    EXPECT_EQ("(check-sat-assumptions ((not (let ((.def_7 (and a b))) .def_7)\n) a\n ))\n",
              fresh());
    t.trace_check_allsat({a});
    EXPECT_EQ("(check-allsat (a\n ))\n", fresh());
    t.trace_get_model_value(b);
    EXPECT_EQ("(get-value (b\n))\n", fresh());
}

TEST_F(ZentSmtLib2Trace, NestedScopesForgetTheirOwnDeclarations) {
    const Term* c = constant(tm, "c", tm.get_bool_type());
    SmtLib2ApiTracer& t = start(false);
    t.trace_push_backtrack_point();
    t.trace_symbol_declaration(a->get_symbol());
    t.trace_push_backtrack_point();
    t.trace_symbol_declaration(c->get_symbol());
    t.trace_pop_backtrack_point();
    fresh();
    t.trace_assert_formula(tm.make_and(a, c));
    std::string text = fresh();
    // Popping the inner scope forgets c but not a, which belongs to the outer one. The assertion
    // then declares c in the outer scope.
    EXPECT_EQ(0u, text.find("(declare-fun c () Bool)\n(assert"));
    t.trace_pop_backtrack_point();
    fresh();
    t.trace_assert_formula(a);
    // The second pop closes the scope that a was declared in, so a has to be declared once more.
    EXPECT_EQ("(declare-fun a () Bool)\n(assert a)\n", fresh());
}

// The environment traces a pop before it rejects one without a scope.
TEST_F(ZentSmtLib2Trace, PopWithoutScopeKeepsDeclarations) {
    const Term* c = constant(tm, "c", tm.get_bool_type());
    SmtLib2ApiTracer& t = start(false);
    t.trace_symbol_declaration(a->get_symbol());
    // No scope is open for either of these pops, and neither may drop what was declared at the
    // bottom level.
    t.trace_pop_backtrack_point();
    t.trace_pop_backtrack_point();
    fresh();
    t.trace_assert_formula(a);
    EXPECT_EQ("(assert a)\n", fresh());
    t.trace_push_backtrack_point();
    t.trace_symbol_declaration(c->get_symbol());
    t.trace_pop_backtrack_point();
    // The first pop closes the scope of c and the second finds none open: c is forgotten, a stays
    // known.
    t.trace_pop_backtrack_point();
    fresh();
    t.trace_assert_formula(tm.make_and(a, c));
    std::string text = fresh();
    EXPECT_EQ(0u, text.find("(declare-fun c () Bool)\n(assert"));
    EXPECT_EQ(std::string::npos, text.find("(declare-fun a"));
}

TEST_F(ZentSmtLib2Trace, ResetKeepsDeclarationsBeforeTheFirstScope) {
    const Term* c = constant(tm, "c", tm.get_bool_type());
    const Term* d = constant(tm, "d", tm.get_bool_type());
    SmtLib2ApiTracer& t = start(false);
    t.trace_symbol_declaration(a->get_symbol());
    t.trace_push_backtrack_point();
    t.trace_symbol_declaration(c->get_symbol());
    t.trace_push_backtrack_point();
    t.trace_symbol_declaration(d->get_symbol());
    fresh();
    // Closes both open scopes at once, which forgets c and d but keeps a from before the first
    // push.
    t.trace_reset_assertions();
    EXPECT_EQ("(reset-assertions)\n", fresh());
    // Declares c and d again, now outside of any scope, so the second reset below leaves them
    // known.
    t.trace_assert_formula(tm.make_and(a, tm.make_and(c, d)));
    std::string text = fresh();
    EXPECT_EQ(std::string::npos, text.find("(declare-fun a"));
    EXPECT_NE(std::string::npos, text.find("(declare-fun c () Bool)\n(declare-fun d () Bool)\n"));
    // Without any scope a reset changes no declaration.
    t.trace_reset_assertions();
    fresh();
    t.trace_assert_formula(c);
    EXPECT_EQ("(assert c)\n", fresh());
}

TEST_F(ZentSmtLib2Trace, NumberFormatsOfTheConfiguration) {
    Configuration config;
    config.printer.bv_number_format = 1;
    const Term* five = tm.make_bv_number(5, 4);
    SmtLib2ApiTracer& t = start(true, &config);
    fresh();
    t.trace_get_model_value(five);
    const std::string ref = "." + std::to_string(five->get_id());
    // With format 1 the value is written in binary and padded to its width: 5 in 4 bits is #b0101.
    EXPECT_EQ("(define-fun " + ref + " () (_ BitVec 4) #b0101)\n(get-value (" + ref + "))\n",
              fresh());
}

TEST_F(ZentSmtLib2Trace, OptionDump) {
    Configuration config;
    config.debug.api_call_trace = 1;
    config.debug.api_call_trace_filename = "trace.smt2";
    config.debug.api_call_trace_dump_config = true;
    config.theory.arr.debug_filename = "say \"hi\"";
    start(true, &config, true);
    std::string text = body();
    EXPECT_EQ(0u, text.find("(set-option :global-decls true)\n(set-option :config \""));
    // The tracing options are set to distinct values above and must still be left out of the dump.
    EXPECT_EQ(std::string::npos, text.find("debug.api_call_trace"));
    // Options that this test never sets are dumped as well, with the values of a fresh
    // Configuration.
    EXPECT_NE(std::string::npos, text.find("(set-option :config \"verbosity=0\")\n"));
    EXPECT_NE(std::string::npos, text.find("(set-option :config \"random_seed=91648253\")\n"));
    EXPECT_NE(std::string::npos, text.find("(set-option :config \"model_generation=false\")\n"));
    EXPECT_NE(std::string::npos,
              text.find("(set-option :config \"dpll.restart_geometric_factor=1.5\")\n"));
    EXPECT_NE(std::string::npos,
              text.find("(set-option :config \"theory.arr.debug_filename=say \\\"hi\\\"\")\n"));
    EXPECT_EQ(")\n\n", text.substr(text.size() - 3));

    // Without the flag, or without a configuration, nothing is dumped.
    out.str("");
    // The constructor argument decides, not the option: api_call_trace_dump_config is still true
    // in config, yet nothing is dumped.
    start(true, &config, false);
    EXPECT_EQ("(set-option :global-decls true)\n", body());
    out.str("");
    start(false, nullptr, true);
    EXPECT_EQ("", body());
}

TEST(ZentTraceConfigPrinter, Entries) {
    SmtLib2ApiTracer::TraceConfigPrinter printer;
    std::ostringstream out;
    printer.print(out, "flag", true);
    printer.print(out, "off", false);
    printer.print(out, "count", -3);
    printer.print(out, "size", 7u);
    printer.print(out, "factor", 0.25);
    // Wrapped in std::string because a bare literal is a char pointer, which converts to bool in
    // preference to a class type.
    printer.print(out, "name", std::string("a\"b\"c"));
    printer.print(out, "debug.api_call_trace", 1);
    printer.print(out, "debug.api_call_trace_anything", std::string("x"));
    // The filter goes by the prefix debug.api_call_trace, with or without a suffix. This shorter
    // name does not match and is printed.
    printer.print(out, "debug.api_call", 2);
    EXPECT_EQ("(set-option :config \"flag=true\")\n"
              "(set-option :config \"off=false\")\n"
              "(set-option :config \"count=-3\")\n"
              "(set-option :config \"size=7\")\n"
              "(set-option :config \"factor=0.25\")\n"
              "(set-option :config \"name=a\\\"b\\\"c\")\n"
              "(set-option :config \"debug.api_call=2\")\n",
              out.str());
}

TEST(ZentStrReplace, Cases) {
    // The replacement contains the searched character itself, so inserted text must not be scanned
    // again. The other cases cover empty input, matches at both ends, deletion by an empty
    // replacement and no match.
    EXPECT_EQ("a\\\"b", zent::str::replace('"', "\\\"", "a\"b"));
    EXPECT_EQ("", zent::str::replace('x', "yy", ""));
    EXPECT_EQ("yyayy", zent::str::replace('x', "yy", "xax"));
    EXPECT_EQ("ab", zent::str::replace('x', "", "xaxbx"));
    EXPECT_EQ("abc", zent::str::replace('x', "y", "abc"));
}

} // namespace
