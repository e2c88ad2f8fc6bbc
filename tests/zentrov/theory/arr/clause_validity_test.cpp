// Every clause the front builds from a meaningful lemma record is valid:
// true under random array values in the tests' own evaluator, and its
// negation unsatisfiable for z3 run as a program. The fresh index of an
// extensionality clause stands for some index: the clause must hold for
// one of its values.
#include "tests/support/run_program.h"
#include "tests/zentrov/theory/arr/arr_testing.h"
#include "zentrov/terms/symbol.h"

#include <unistd.h>

#include <cstdio>
#include <set>

namespace {

using namespace arrtesting;
using zent::arr::Solver;

// A clause as the front gave it, labelled with the kind of record it came from. The label heads
// the failure messages and lets a test see that every kind was built.
struct BuiltClause {
    std::string kind;
    std::vector<TheoryLit> lits;
    // The fresh index of an extensionality clause, else null.
    const Term* fresh;
};

// Searching backwards from position 0 can match at the start of the name alone, so this is a
// prefix test; the arity test rules out applications.
bool is_fresh_index(const Term* t) {
    return t->get_arity() == 0 &&
           std::string(t->get_symbol()->get_name()).rfind("._fresh_read_idx_", 0) == 0;
}

// Depth-first, the term itself before its children: gives the first fresh index met, or null when
// the term holds none.
const Term* find_fresh(const Term* t) {
    if (is_fresh_index(t)) {
        return t;
    }
    for (std::uint64_t p = 0; p < t->get_arity(); ++p) {
        if (const Term* f = find_fresh(t->get_child(p))) {
            return f;
        }
    }
    return nullptr;
}

// Random records of every kind over arrays a, b, c, constant arrays and
// chains of up to two writes, each made into a clause by the front.
std::vector<BuiltClause> build_clauses(World& w, Front& front, unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](const std::vector<const Term*>& v) { return v[rng() % v.size()]; };
    // Six indices in all, i, j, k and 0 to 2: with so few, reads and writes often fall on the same
    // one.
    std::vector<const Term*> indices(w.indices.begin(), w.indices.begin() + 3);
    for (long n = 0; n < 3; ++n) {
        indices.push_back(w.num(n));
    }
    std::vector<const Term*> bases(w.arrays.begin(), w.arrays.begin() + 3);
    for (long n = 0; n < 3; ++n) {
        bases.push_back(w.konst(n));
    }
    auto element = [&]() -> const Term* {
        switch (rng() % 3) {
        case 0:
            return w.num(static_cast<long>(rng() % 4));
        case 1:
            return pick(w.indices);
        default:
            return w.read(pick(bases), pick(indices));
        }
    };
    auto write_term = [&]() {
        const Term* t = pick(bases);
        const int depth = 1 + static_cast<int>(rng() % 2);
        for (int d = 0; d < depth; ++d) {
            t = w.write(t, pick(indices), element());
        }
        return t;
    };
    auto is_write = [&w](const Term* t) {
        return w.tm.is_array_write(t->get_symbol(), nullptr, nullptr);
    };
    auto array_term = [&]() { return rng() % 2 ? pick(bases) : write_term(); };
    auto ordered = [](const Term* x, const Term* y) {
        return x->get_id() < y->get_id() ? std::make_pair(x, y) : std::make_pair(y, x);
    };
    // Strips the writes off a chain: for (store (store (K 1) i 2) j 3) it gives (K 1). A term that
    // is no write comes back as it is.
    auto bottom = [&](const Term* t) {
        while (is_write(t)) {
            t = t->get_child(0);
        }
        return t;
    };

    std::vector<BuiltClause> built;
    Solver::ArrayStats stats;
    // The create call is an argument, so it has run before this body reads the clause with
    // get_lemma. A record that made no clause is passed over, and nothing is read for it.
    auto collect = [&](const std::string& kind, bool made) {
        if (!made) {
            return;
        }
        std::vector<TheoryLit> lits;
        front.get_lemma(lits);
        const Term* fresh = nullptr;
        for (TheoryLit l : lits) {
            fresh = fresh ? fresh : find_fresh(l.get_term());
        }
        built.push_back({kind, lits, fresh});
    };
    for (int n = 0; n < 50; ++n) {
        const Term* wr = write_term();
        if (is_write(wr)) {
            // This record pairs the write with its own index, child 1; the row record below pairs
            // it with a drawn index, which may equal the written one.
            collect("write", front.create_write_lemmas({{wr, wr->get_child(1)}}, 17, &stats));
            collect("row", front.create_row_lemmas({{wr, pick(indices)}}, 17, &stats));
        }
        const auto [x, y] = ordered(array_term(), array_term());
        collect("ext", front.create_ext_lemmas({{x, y, {}}}, 17, &stats));

        // A read of an array and a constant array: equal arrays, equal
        // elements.
        const Term* arr = array_term();
        const Term* c = w.konst(static_cast<long>(rng() % 3));
        const Term* cv = c->get_child(0);
        const Term* r = w.read(arr, pick(indices));
        // Terms are simplified as they are made, so the read may have become something else, such
        // as the element of a constant array; then there is no read to put in a record.
        if (arr != c && w.tm.is_array_read(r->get_symbol(), nullptr, nullptr)) {
            // The array with the lower id goes first and the elements follow their arrays: the
            // third field belongs to the first array, the fourth to the second.
            const bool arr_first = arr->get_id() < c->get_id();
            const Solver::ConstLemma rec =
                arr_first ? Solver::ConstLemma{arr, c, r, cv} : Solver::ConstLemma{c, arr, cv, r};
            collect("const read", front.create_const_lemmas({rec}, 17, &stats));
        }
        // Two arrays over constant arrays: over an infinite index sort,
        // equal arrays have equal bases.
        const Term* s = write_term();
        const Term* t = rng() % 2 ? write_term() : w.konst(static_cast<long>(rng() % 3));
        const Term* bs = bottom(s);
        const Term* bt = bottom(t);
        // Each side has at most two writes, so together they touch at most four indices and some
        // integer index is left where both arrays show their bases. With s = (store (K 1) i x) and
        // t = (K 2) the elements recorded are 1 and 2, and s = t would need 1 = 2.
        if (s != t && w.tm.is_array_const(bs->get_symbol(), nullptr, nullptr) &&
            w.tm.is_array_const(bt->get_symbol(), nullptr, nullptr)) {
            const bool s_first = s->get_id() < t->get_id();
            const Solver::ConstLemma rec =
                s_first ? Solver::ConstLemma{s, t, bs->get_child(0), bt->get_child(0)}
                        : Solver::ConstLemma{t, s, bt->get_child(0), bs->get_child(0)};
            collect("const bases", front.create_const_lemmas({rec}, 17, &stats));
        }
    }
    return built;
}

std::string clause_text(TermManager& tm, const BuiltClause& c) {
    std::ostringstream out;
    out << c.kind << ": " << zent::outtlitlist{&tm, &c.lits};
    return out.str();
}

// The order of the members matters: euf is built from w, and front from both, so each must be
// declared after what its constructor points to.
struct ValidityRig {
    ValidityRig() : euf(&w.config.theory.euf, &w.tm), front(&w.config.theory.arr, &w.tm, &euf) {}
    World w;
    zent::EufSolverInterface euf;
    Front front;
};

TEST(ArrClauseValidity, ClausesHoldUnderRandomArrayValues) {
    ValidityRig r;
    const std::vector<BuiltClause> clauses = build_clauses(r.w, r.front, 5);
    std::set<std::string> kinds;
    RandomValues values(r.w.tm, 11);
    for (const BuiltClause& c : clauses) {
        kinds.insert(c.kind);
        ASSERT_FALSE(c.lits.empty()) << clause_text(r.w.tm, c);
        for (int round = 0; round < 40; ++round) {
            values.reset();
            bool holds = false;
            if (c.fresh) {
                // Drawn integers, and with them all entries and written indices, lie in [-3, 3];
                // beyond that arrays show their defaults. Two arrays that differ therefore differ
                // somewhere in [-5, 5]. The other constants keep the values drawn at the first k,
                // so all eleven tries are made under one assignment.
                for (long k = -5; k <= 5 && !holds; ++k) {
                    values.set(c.fresh, termeval::Value::number(termeval::Rat(k)));
                    holds = clause_holds(r.w.tm, c.lits, values);
                }
            } else {
                holds = clause_holds(r.w.tm, c.lits, values);
            }
            ASSERT_TRUE(holds) << clause_text(r.w.tm, c) << " round " << round;
        }
    }
    // Without this the test would pass even if some kind of record never gave a clause.
    EXPECT_EQ(kinds, (std::set<std::string>{"write", "row", "ext", "const read", "const bases"}));
}

// SMT-LIB text of the test vocabulary: integer and array constants,
// numerals, reads, writes, constant arrays and equalities.
class Printer {
public:
    explicit Printer(TermManager& tm) : tm_(tm) {}

    std::string term(const Term* t, const Term* bound) {
        const zent::Symbol* s = t->get_symbol();
        zent::QNumber value;
        // Must come before the case of constants, which would declare the fresh index as a free
        // symbol instead of leaving it to the quantifier.
        if (t == bound) {
            return "k!bound";
        }
        if (t == tm_.make_true() || t == tm_.make_false()) {
            return t == tm_.make_true() ? "true" : "false";
        }
        if (tm_.is_number(s, &value)) {
            const std::string text = value.to_str();
            // SMT-LIB has no negative numerals: -3 is written (- 3).
            return text[0] == '-' ? "(- " + text.substr(1) + ")" : text;
        }
        if (t->get_arity() == 0) {
            const std::string name = "|" + std::string(s->get_name()) + "|";
            declarations_.insert("(declare-fun " + name + " () " + sort(s->get_output_type()) +
                                 ")");
            return name;
        }
        std::string head;
        if (tm_.is_equality(s, nullptr)) {
            head = "=";
        } else if (tm_.is_array_read(s, nullptr, nullptr)) {
            head = "select";
        } else if (tm_.is_array_write(s, nullptr, nullptr)) {
            head = "store";
        } else if (tm_.is_array_const(s, nullptr, nullptr)) {
            head = "(as const " + sort(s->get_output_type()) + ")";
        } else {
            ADD_FAILURE() << "no SMT-LIB text for " << t->to_str();
        }
        std::string text = "(" + head;
        for (std::uint64_t p = 0; p < t->get_arity(); ++p) {
            text += " " + term(t->get_child(p), bound);
        }
        return text + ")";
    }
    std::string clause(const BuiltClause& c) {
        // The leading false keeps the disjunction well formed for a clause of one literal or none,
        // and does not change its truth.
        std::string text = "(or false";
        for (TheoryLit l : c.lits) {
            const std::string atom = term(l.get_term(), c.fresh);
            text += l.is_negated() ? " (not " + atom + ")" : " " + atom;
        }
        text += ")";
        // Negated by the caller, this says the clause fails at every index; unsat then means that
        // some index always makes it hold.
        return c.fresh ? "(exists ((k!bound Int)) " + text + ")" : text;
    }
    const std::set<std::string>& declarations() const { return declarations_; }

private:
    std::string sort(const DataType* type) {
        const DataType* index = nullptr;
        const DataType* element = nullptr;
        if (tm_.is_array_type(type, &index, &element)) {
            // The constants printed here are integers or arrays, so a sort that is no array is
            // taken for Int.
            return "(Array " + sort(index) + " " + sort(element) + ")";
        }
        return "Int";
    }

    TermManager& tm_;
    std::set<std::string> declarations_;
};

TEST(ArrClauseValidity, NegatedClausesAreUnsatisfiableForZ3) {
    const std::string z3 = test_support::find_on_path("z3");
    if (z3.empty()) {
        GTEST_SKIP() << "z3 is not installed";
    }
    ValidityRig r;
    const std::vector<BuiltClause> clauses = build_clauses(r.w, r.front, 5);
    Printer printer(r.w.tm);
    std::string checks;
    for (const BuiltClause& c : clauses) {
        // One check per clause, in order, so that answer n belongs to clause n; push and pop keep
        // the negations apart.
        checks += "(push 1)\n(assert (not " + printer.clause(c) + "))\n(check-sat)\n(pop 1)\n";
    }
    std::string script;
    // Printing the clauses fills the declarations, so they are read after the loop above, yet must
    // stand before the checks in the script.
    for (const std::string& d : printer.declarations()) {
        script += d + "\n";
    }
    script += checks;
    // mkstemp writes the chosen name over the X's, so this has to be a writable array; it then
    // holds the path given to z3.
    char name[] = "/tmp/zent_arr_z3_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(fd);
    const test_support::ProgramOutcome outcome =
        test_support::run_program(z3, "z3", {"-smt2", name});
    unlink(name);
    std::istringstream answers(outcome.out);
    std::size_t n = 0;
    for (std::string line; std::getline(answers, line); ++n) {
        // Stops before clauses[n] is read out of range when z3 prints more lines than there are
        // clauses.
        ASSERT_LT(n, clauses.size()) << line;
        EXPECT_EQ(line, "unsat") << clause_text(r.w.tm, clauses[n]);
    }
    // Catches a run that ended early, where the answers given were all unsat but some clauses got
    // none.
    EXPECT_EQ(n, clauses.size()) << outcome.out << outcome.err;
}

} // namespace
