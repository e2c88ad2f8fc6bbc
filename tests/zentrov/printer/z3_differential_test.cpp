// Differential check of the SMT-LIB 2 printer against z3, when z3 is
// installed: random formulas over the theories the solver decides (Booleans,
// uninterpreted sorts and functions, linear integer and rational arithmetic)
// are printed in define and in let mode; z3 must read every document without
// error and answer its check-sat as our solver answers the same formula.
// z3 is run as a program and only checks our output.
#include "tests/support/run_program.h"
#include "zentrov/api/environment.h"
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/qnumber.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using zent::DataType;
using zent::QNumber;
using zent::Symbol;
using zent::Term;
using zent::TermManager;

namespace {

// The methods call each other: formulas hold atoms, atoms compare terms, and an if-then-else term
// holds a formula again. It ends because every cycle of calls lowers the depth, and at depth 0
// only atoms over constants and numerals are built.
class FormulaGenerator {
public:
    // The generator keeps a reference to the manager, which must therefore outlive it. The seed
    // fixes the sequence of draws, but C++ leaves the order in which arguments are evaluated open,
    // so two compilers may build different formulas from one seed.
    FormulaGenerator(TermManager& tm, unsigned seed) : tm(tm), rng(seed) {
        const DataType* b = tm.get_bool_type();
        const DataType* i = tm.get_integer_type();
        const DataType* r = tm.get_rational_type();
        const DataType* u = tm.get_simple_type("U", false);
        for (int k = 0; k < 3; ++k) {
            const std::string n = std::to_string(k);
            bools.push_back(constant("p" + n, b));
            ints.push_back(constant("i" + n, i));
            reals.push_back(constant("r" + n, r));
            us.push_back(constant("u" + n, u));
        }
        f = tm.make_symbol("f", tm.get_function_type({u}, u));
        g = tm.make_symbol("g", tm.get_function_type({i}, i));
        q = tm.make_symbol("q", tm.get_function_type({u}, b));
    }

    const Term* formula(int depth) {
        // Above depth 0 an atom comes out with probability 1/5 here plus 4/5 * 1/5 in the default
        // case, 9/25 in all.
        if (depth == 0 || below(5) == 0) {
            return atom(depth);
        }
        switch (below(5)) {
        case 0:
            return tm.make_not(formula(depth - 1));
        case 1:
            return tm.make_and(formula(depth - 1), formula(depth - 1));
        case 2:
            return tm.make_or(formula(depth - 1), formula(depth - 1));
        case 3:
            return tm.make_iff(formula(depth - 1), formula(depth - 1));
        default:
            return atom(depth);
        }
    }

    // A conjunction of clauses of three literals over a few random atoms,
    // near the border between satisfiable and unsatisfiable.
    const Term* clauses(int count) {
        // Clauses draw from only eight atoms, so they share atoms and can contradict each other.
        // About one atom in five is itself a formula of depth 2, which nests connectives below the
        // clauses.
        std::vector<const Term*> atoms;
        for (int k = 0; k < 8; ++k) {
            atoms.push_back(below(5) == 0 ? formula(2) : atom(below(2)));
        }
        // True and false are the neutral starts of the conjunction and of each clause; a count of
        // 0 returns plain true.
        const Term* all = tm.make_true();
        for (int c = 0; c < count; ++c) {
            const Term* clause = tm.make_false();
            for (int l = 0; l < 3; ++l) {
                const Term* a = pick(atoms);
                // One atom may be picked twice for a clause, even with opposite signs, which makes
                // that clause a tautology.
                clause = tm.make_or(clause, below(2) ? a : tm.make_not(a));
            }
            all = tm.make_and(all, clause);
        }
        return all;
    }

private:
    const Term* constant(const std::string& name, const DataType* type) {
        return tm.make_constant(tm.make_symbol(name, type));
    }
    // Yields 0 to n - 1; n must not be 0, so pick needs a non-empty vector.
    unsigned below(unsigned n) { return rng() % n; }
    template <class T> const T& pick(const std::vector<T>& v) {
        return v[below(static_cast<unsigned>(v.size()))];
    }

    const Term* atom(int depth) {
        // An atom takes one level for its terms, clamped at 0 because formula and clauses also ask
        // for atoms of depth 0.
        const int d = depth > 0 ? depth - 1 : 0;
        switch (below(7)) {
        case 0:
            return pick(bools);
        case 1:
            return tm.make_leq(integer(d), integer(d));
        case 2:
            return tm.make_equal(integer(d), integer(d));
        case 3:
            return tm.make_leq(real(d), real(d));
        case 4:
            return tm.make_equal(uninterpreted(d), uninterpreted(d));
        case 5:
            return tm.make_uninterpreted_function(q, {uninterpreted(d)});
        default:
            return tm.make_equal(real(d), real(d));
        }
    }

    const Term* integer(int depth) {
        if (depth == 0 || below(3) == 0) {
            // The cast to int comes before the subtraction, since unsigned arithmetic would wrap:
            // a draw of 2 gives -3. The range is -5 to 5.
            return below(3) == 0 ? tm.make_number(static_cast<int>(below(11)) - 5) : pick(ints);
        }
        switch (below(5)) {
        case 0:
            return tm.make_plus(integer(depth - 1), integer(depth - 1));
        case 1:
            // One factor is always a numeral, from -3 to 3 with 0 included, which keeps the
            // products linear.
            return tm.make_times(tm.make_number(static_cast<int>(below(7)) - 3),
                                 integer(depth - 1));
        case 2:
            return tm.make_term_ite(formula(depth - 1), integer(depth - 1), integer(depth - 1));
        case 3:
            return tm.make_uninterpreted_function(g, {integer(depth - 1)});
        default:
            // Floor brings rational terms into integer ones, as the last case of real brings
            // integers into sums of rationals.
            return tm.make_floor(real(depth - 1));
        }
    }

    const Term* real(int depth) {
        if (depth == 0 || below(3) == 0) {
            if (below(3) == 0) {
                // Numerators run from -10 to 10. Adding 1 to the second draw keeps the denominator
                // between 1 and 4, never 0; draws of 4 and 1 give -6/2, passed on unreduced.
                return tm.make_number(
                    QNumber(static_cast<long>(below(21)) - 10, static_cast<long>(below(4)) + 1));
            }
            return pick(reals);
        }
        switch (below(4)) {
        case 0:
            return tm.make_plus(real(depth - 1), real(depth - 1));
        case 1:
            // Coefficients are halves from -4/2 to 4/2; a draw of 7 gives 3/2.
            return tm.make_times(tm.make_number(QNumber(static_cast<long>(below(9)) - 4, 2L)),
                                 real(depth - 1));
        case 2:
            return tm.make_term_ite(formula(depth - 1), real(depth - 1), real(depth - 1));
        default:
            return tm.make_plus(real(depth - 1), integer(depth - 1));
        }
    }

    const Term* uninterpreted(int depth) {
        if (depth == 0 || below(2) == 0) {
            return pick(us);
        }
        // Above depth 0 a constant comes out half the time, an if-then-else one time in six and an
        // application of f one time in three.
        if (below(3) == 0) {
            return tm.make_term_ite(formula(depth - 1), uninterpreted(depth - 1),
                                    uninterpreted(depth - 1));
        }
        return tm.make_uninterpreted_function(f, {uninterpreted(depth - 1)});
    }

    TermManager& tm;
    std::mt19937 rng;
    std::vector<const Term*> bools, ints, reals, us;
    const Symbol* f;
    const Symbol* g;
    const Symbol* q;
};

// z3's answers to a file of documents, one line per check-sat.
std::vector<std::string> z3_answers(const std::string& z3, const std::string& documents) {
    // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/zent_z3_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    std::FILE* file = fdopen(fd, "w");
    std::fputs(documents.c_str(), file);
    // Closing flushes the text to disk before z3 opens the file by name, and closes fd with it.
    std::fclose(file);
    // Standard error joins the answers, so a complaint printed there shows up as a line too.
    const std::string command = z3 + " -smt2 " + name + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    std::string line;
    // c is an int so that EOF stays distinct from every character. Without a pipe the loop does
    // not run and no lines are returned.
    for (int c; pipe && (c = std::fgetc(pipe)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    if (pipe) {
        // pclose waits for z3 to end, so the file is removed only when z3 no longer needs it.
        pclose(pipe);
    }
    unlink(name);
    return lines;
}

TEST(ZentZ3Differential, PrintedFormulasAreAnsweredAlike) {
    const std::string z3 = test_support::find_on_path("z3");
    if (z3.empty()) {
        GTEST_SKIP() << "z3 is not installed";
    }
    zent::Configuration config;
    zent::Environment env(&config);
    TermManager& tm = *env.get_term_manager();
    FormulaGenerator gen(tm, 1234u);

    std::vector<const Term*> formulas;
    std::vector<std::string> ours;
    for (int n = 0; n < 80; ++n) {
        // Clause counts cycle from 4 to 35: n = 31 gives 35 and n = 32 starts again at 4. Few
        // clauses over eight atoms tend to be satisfiable, many tend not to be.
        const Term* t = gen.clauses(4 + n % 32);
        // The push and pop confine the assertion to this round; otherwise each answer would be for
        // the conjunction of all formulas so far.
        env.push_backtrack_point();
        env.assert_formula(t);
        const int result = env.check();
        env.pop_backtrack_point();
        // A result of -1 must stop the test here, because the mapping below would record it as
        // unsat.
        ASSERT_NE(-1, result) << t->to_str();
        formulas.push_back(t);
        ours.push_back(result == 1 ? "sat" : "unsat");
    }

    for (bool use_defines : {true, false}) {
        std::string documents;
        std::vector<std::string> texts;
        for (const Term* t : formulas) {
            std::ostringstream out;
            zent::SmtLib2TermPrinter(&tm, &config.printer, "", "", use_defines, nullptr)
                .print_formula(out, t);
            texts.push_back(out.str());
            // The reset drops declarations and assertions, so the next document can declare the
            // same names again in the same z3 run.
            documents += out.str() + "(check-sat)\n(reset)\n";
        }
        const std::vector<std::string> answers = z3_answers(z3, documents);
        // Answers are matched to formulas by position, so an extra or missing line would shift all
        // that follow. The assertion also keeps the index below in range.
        ASSERT_EQ(formulas.size(), answers.size()) << documents;
        for (std::size_t i = 0; i < formulas.size(); ++i) {
            EXPECT_EQ(ours[i], answers[i]) << (use_defines ? "define" : "let") << " mode\n"
                                           << texts[i];
        }
    }
}

} // namespace
