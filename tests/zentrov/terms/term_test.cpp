/*
 * Checks that a term bank stores each application once, by building terms over a single type and
 * comparing pointers, ids, hashes and printed text. The fixture turns a name and an arity into a
 * symbol, and the bank turns that symbol and its child terms into a shared term. Children must
 * exist before their parents, so terms are built from the leaves up. The last tests sweep the bank
 * with a vector of marks indexed by term id and then watch which id comes next.
 */
#include "zentrov/terms/datatype.h"
#include "zentrov/terms/symbol.h"
#include "zentrov/terms/term.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

using zent::DataType;
using zent::Signature;
using zent::Symbol;
using zent::Term;
using zent::TermBank;
using zent::TypeUniverse;

namespace {

class ZentTermBank : public ::testing::Test {
protected:
    ZentTermBank() : sig(&u), t(u.make_type("T")) {}

    // A symbol of the given arity over T.
    const Symbol* sym(const std::string& name, int arity) {
        if (arity == 0) {
            return sig.add_symbol(name.c_str(), t);
        }
        // Two extra slots hold the application type and the result. Arity 2 gives four entries, T
        // in all of them until slot 0 is overwritten.
        std::vector<const DataType*> list(arity + 2, t);
        list[0] = u.get_application_type();
        return sig.add_symbol(name.c_str(), u.make_type(list));
    }
    const Term* app(const Symbol* s, std::vector<const Term*> args) {
        // No count is passed along, so args has to hold as many terms as the arity of s. A
        // constant passes null.
        return bank.make_term(s, args.empty() ? nullptr : args.data());
    }

    TypeUniverse u;
    Signature sig;
    const DataType* t;
    TermBank bank;
};

TEST_F(ZentTermBank, SameApplicationGivesSamePointer) {
    const Symbol* a = sym("a", 0);
    const Symbol* f = sym("f", 1);
    const Term* ta = app(a, {});
    EXPECT_EQ(ta->get_id(), 1u);
    const Term* fa = app(f, {ta});
    EXPECT_EQ(fa->get_id(), 2u);
    EXPECT_EQ(app(a, {}), ta);
    EXPECT_EQ(app(f, {ta}), fa);
    EXPECT_EQ(bank.size(), 2u);
    EXPECT_EQ(app(f, {fa})->get_id(), 3u);
    EXPECT_EQ(fa->get_child(0), ta);
    EXPECT_EQ(fa->get_arity(), 1u);
    EXPECT_EQ(fa->get_symbol(), f);
}

TEST_F(ZentTermBank, HashReadsSymbolAndChildIds) {
    // The fillers take symbol ids 1 to 4 so that the next symbol gets 5. The hash expected below
    // is a fixed number that holds for symbol id 5 and child id 1, hence the two asserts before
    // it.
    std::vector<const Symbol*> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(sym("s" + std::to_string(i), 0));
    }
    const Symbol* five = sym("five", 1);
    ASSERT_EQ(five->get_id(), 5u);
    const Term* c = app(fillers[0], {});
    ASSERT_EQ(c->get_id(), 1u);
    TermBank::Term_hash h;
    EXPECT_EQ(h(c), 1u);
    EXPECT_EQ(h(app(five, {c})), 327u);
    const Symbol* g = sym("g", 2);
    const Term* d = app(fillers[1], {});
    EXPECT_NE(h(app(g, {c, d})), h(app(g, {d, c})));
    EXPECT_NE(app(g, {c, d}), app(g, {d, c}));
}

TEST_F(ZentTermBank, WideTermsLiveOutsideThePools) {
    const Term* a = app(sym("a", 0), {});
    const Term* b = app(sym("b", 0), {});
    for (int arity = 1; arity <= 6; ++arity) {
        const Symbol* f = sym("f" + std::to_string(arity), arity);
        std::vector<const Term*> args(arity, a);
        // The last child differs from the others, so a term that lost or misplaced its final
        // argument would fail the child comparison.
        args.back() = b;
        const Term* first = app(f, args);
        EXPECT_EQ(app(f, args), first) << arity;
        for (int i = 0; i < arity; ++i) {
            EXPECT_EQ(first->get_child(i), args[i]);
        }
    }
}

TEST_F(ZentTermBank, TextForms) {
    const Term* a = app(sym("a", 0), {});
    const Term* b = app(sym("b", 0), {});
    const Term* fa = app(sym("f", 1), {a});
    const Symbol* g = sym("g", 2);
    const Term* gafa = app(g, {a, fa});
    EXPECT_EQ(a->to_str(), "a");
    EXPECT_EQ(fa->to_str(), "(f a)");
    EXPECT_EQ(gafa->to_str(), "(g a (f a))");
    EXPECT_EQ(app(g, {a, b})->to_shallow_str(), "(g _ _)");
    EXPECT_EQ(app(sym("h", 3), {a, b, a})->to_shallow_str(), "(h _ _ _)");
    EXPECT_EQ(a->to_shallow_str(), "a");
    std::ostringstream out;
    // Streaming a term pointer gives the shallow form, not the nested text.
    out << gafa;
    EXPECT_EQ(out.str(), "(g _ _)");
}

TEST_F(ZentTermBank, RemoveUnseenKeepsMarkedTermsAndRenumbers) {
    const Symbol* f = sym("f", 1);
    std::vector<const Term*> chain = {app(sym("a", 0), {})};
    // Each step wraps the previous term in f, so one constant and ten applications give ids 1 to
    // 11.
    for (int i = 1; i < 11; ++i) {
        chain.push_back(app(f, {chain.back()}));
    }
    ASSERT_EQ(chain.back()->get_id(), 11u);
    // Everything marked: nothing goes, the next id follows the largest.
    EXPECT_EQ(bank.remove_unseen(std::vector<bool>(12, true)), 0u);
    const Term* extra = app(sym("e", 0), {});
    EXPECT_EQ(extra->get_id(), 12u);

    std::vector<bool> seen(11, true); // ids 1..10; 11 and 12 lie beyond
    EXPECT_EQ(bank.remove_unseen(seen), 2u);
    EXPECT_EQ(bank.size(), 10u);
    // chain[9] has id 10 and survived; chain[10] was swept, so its pointer must not be used.
    // Building the same application again gives a new term with id 11.
    const Term* again = app(f, {chain[9]});
    EXPECT_EQ(again->get_id(), 11u);
    EXPECT_EQ(app(f, {chain[9]}), again);

    // An empty vector marks nothing, so the ten survivors and the rebuilt term all go and
    // numbering restarts at 1.
    EXPECT_EQ(bank.remove_unseen(std::vector<bool>()), 11u);
    EXPECT_EQ(bank.size(), 0u);
    EXPECT_EQ(app(sym("m", 0), {})->get_id(), 1u);
}

TEST_F(ZentTermBank, RemovedIdBelowASurvivorIsNotReused) {
    const Symbol* f = sym("f", 1);
    std::vector<const Term*> terms;
    for (int i = 0; i < 5; ++i) {
        terms.push_back(app(sym("c" + std::to_string(i), 0), {}));
    }
    const Term* top = app(f, {terms[4]}); // id 6
    std::vector<bool> seen(7, true);
    seen[4] = false; // c3
    EXPECT_EQ(bank.remove_unseen(seen), 1u);
    // The top term keeps id 6, so the next id is 7 and the freed 4 stays a gap. Reusing 4 would
    // need a search for holes; the counter just follows the largest survivor.
    EXPECT_EQ(app(sym("new", 0), {})->get_id(), 7u);
    EXPECT_EQ(app(f, {terms[4]}), top);
    std::set<std::uint64_t> ids;
    for (const Term* t : bank) {
        ids.insert(t->get_id());
    }
    EXPECT_EQ(ids, (std::set<std::uint64_t>{1, 2, 3, 5, 6, 7}));
}

} // namespace
