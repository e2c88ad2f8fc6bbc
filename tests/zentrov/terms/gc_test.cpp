/*
 * Builds a small graph of terms over Int and an added type S, collects it from chosen roots and
 * checks what the term bank, the signature and the type universe still hold. A root keeps the
 * terms below it, their symbols and the types of those symbols; true, false and the standard
 * signature stay even with no roots. The tests then ask the manager for the same things again, to
 * see whether survivors are found and collected ones made anew.
 */
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using zent::DataType;
using zent::QNumber;
using zent::Symbol;
using zent::Term;
using zent::TermManager;

namespace {

// Copies the names into strings of its own, so a set taken before a collection can still be
// compared after it.
std::set<std::string> living_names(const TermManager& tm) {
    std::set<std::string> names;
    for (const auto& entry : *tm.get_signature()) {
        names.insert(entry.first);
    }
    return names;
}

std::set<const Term*> stored_terms(const TermManager& tm) {
    return std::set<const Term*>(tm.get_term_bank()->begin(), tm.get_term_bank()->end());
}

class ZentGc : public ::testing::Test {
protected:
    // The initialiser list runs before the body adds anything, so both baselines describe a new
    // manager. They read tm, which must stay declared ahead of them because members are
    // initialised in declaration order.
    ZentGc() : standard_names(living_names(tm)), standard_types(tm.get_type_universe()->size()) {
        S = tm.get_simple_type("S", false);
        I = tm.get_integer_type();
        x = tm.make_constant(tm.make_symbol("x", I));
        y = tm.make_constant(tm.make_symbol("y", I));
        f = tm.make_symbol("f", tm.get_function_type({I, I}, I));
        fxy = tm.make_uninterpreted_function(f, {x, y});
        five = tm.make_number(5);
        sum = tm.make_plus(fxy, five);
        a = tm.make_constant(tm.make_symbol("a", S));
        eq_s = tm.make_equal(a, a);
        cong = tm.make_int_modular_congruence(QNumber(7), x, y);
        ite = tm.make_term_ite(eq_s, x, five);
    }
    void gc(std::vector<const Term*> terms, std::vector<const Symbol*> symbols = {},
            std::vector<const DataType*> types = {}) {
        tm.gc(terms, symbols, types);
    }

    TermManager tm;
    std::set<std::string> standard_names;
    std::size_t standard_types;
    const DataType* S;
    const DataType* I;
    const Term* x;
    const Term* y;
    const Symbol* f;
    const Term* fxy;
    const Term* five;
    const Term* sum;
    const Term* a;
    const Term* eq_s;
    const Term* cong;
    const Term* ite;
};

TEST_F(ZentGc, NothingHeldLeavesTheStandardSignature) {
    EXPECT_EQ(standard_types, 14u); // 7 simple standard types, 7 function types
    gc({});
    EXPECT_EQ(stored_terms(tm), (std::set<const Term*>{tm.make_true(), tm.make_false()}));
    EXPECT_EQ(living_names(tm), standard_names);
    EXPECT_EQ(tm.get_type_universe()->size(), standard_types);
    // With true the call only looks the type up and gives null if it is absent; with false, as in
    // the fixture, it would make S again and spoil the check.
    EXPECT_EQ(tm.get_simple_type("S", true), nullptr);
    EXPECT_EQ(tm.get_signature()->get_symbol("x"), nullptr);
    QNumber value;
    EXPECT_EQ(tm.get_signature()->get_symbol("5"), nullptr);

    // Collected symbols are made anew under their names; ids restart above
    // the survivors.
    const Symbol* x2 = tm.make_symbol("x", I);
    EXPECT_EQ(x2->get_id(), 20u);
    const Term* five2 = tm.make_number(5);
    EXPECT_STREQ(five2->get_symbol()->get_name(), "5");
    EXPECT_TRUE(tm.is_number(five2->get_symbol(), &value));
    EXPECT_EQ(value, QNumber(5));
    const Symbol* c7 = tm.make_int_modular_congruence_symbol(QNumber(7));
    EXPECT_STREQ(c7->get_name(), "`int_mod_congr_7`");
    EXPECT_TRUE(tm.is_int_modular_congruence(c7, &value));
    const DataType* s2 = tm.get_simple_type("S", false);
    const Symbol* eq2 = tm.make_equality_symbol(s2);
    EXPECT_STREQ(eq2->get_name(), "`=_S`");
    EXPECT_TRUE(tm.is_equality(eq2, nullptr));
    EXPECT_EQ(tm.get_tag(eq2), zent::SymbolTag::EQ);
    EXPECT_STREQ(tm.make_term_ite_symbol(I)->get_name(), "`ite_int`");
    // True, false and five2 hold the first three ids, and the calls since then make symbols but no
    // terms, so the constant for x2 is the fourth term.
    EXPECT_EQ(tm.make_constant(x2)->get_id(), 4u);
}

TEST_F(ZentGc, ReachableTermsSurviveWithTheirSymbolsAndTypes) {
    std::set<const Term*> before = stored_terms(tm);
    // sum is listed twice and fxy also lies below sum, so repeated and nested roots must do no
    // harm. a and eq_s are not listed and survive through ite.
    gc({sum, ite, cong, sum, fxy});
    std::set<const Term*> expected = {
        tm.make_true(), tm.make_false(), x, y, fxy, five, sum, a, eq_s, cong, ite};
    EXPECT_EQ(stored_terms(tm), expected);
    EXPECT_EQ(before, expected); // every term was reachable
    // Hash-consing still finds them.
    EXPECT_EQ(tm.make_plus(fxy, five), sum);
    EXPECT_EQ(tm.make_number(5), five);
    EXPECT_EQ(tm.make_equal(a, a), eq_s);
    EXPECT_EQ(tm.make_int_modular_congruence(QNumber(7), x, y), cong);
    EXPECT_EQ(tm.get_simple_type("S", true), S);
}

TEST_F(ZentGc, UnreachableTermsGoAndIdsAreReused) {
    gc({fxy});
    EXPECT_EQ(stored_terms(tm),
              (std::set<const Term*>{tm.make_true(), tm.make_false(), x, y, fxy}));
    EXPECT_EQ(tm.get_signature()->get_symbol("5"), nullptr);
    EXPECT_EQ(tm.get_signature()->get_symbol("`int_mod_congr_7`"), nullptr);
    EXPECT_EQ(tm.get_signature()->get_symbol("`ite_int`"), nullptr);
    EXPECT_EQ(tm.get_simple_type("S", true), nullptr);
    const Term* n = tm.make_number(9);
    // fxy is the newest survivor: after true, false, x and y it is the fifth term, so 9 gets id 6,
    // which five had before.
    EXPECT_EQ(n->get_id(), fxy->get_id() + 1);
}

TEST_F(ZentGc, GivenSymbolsAndTypesSurviveWithoutTheirTerms) {
    const DataType* T = tm.get_simple_type("T", false);
    const DataType* arr = tm.get_array_type(T, I);
    // S is held only as the type of the symbol a, and T only as a component of arr.
    gc({}, {f, a->get_symbol()}, {arr});
    EXPECT_EQ(tm.get_term_bank()->size(), 2u);
    EXPECT_EQ(tm.get_signature()->get_symbol("f"), f);
    EXPECT_EQ(tm.get_signature()->get_symbol("a"), a->get_symbol());
    EXPECT_EQ(tm.get_simple_type("S", true), S);
    EXPECT_EQ(tm.get_simple_type("T", true), T);
    EXPECT_EQ(tm.get_array_type(T, I), arr);
    EXPECT_EQ(tm.make_symbol("f", tm.get_function_type({I, I}, I)), f);
    // The terms that applied the symbols went; they are rebuilt on demand.
    const Term* a2 = tm.make_constant(a->get_symbol());
    EXPECT_EQ(a2->get_symbol(), a->get_symbol());
}

TEST_F(ZentGc, NumeralReachableFromARootKeepsItsValue) {
    gc({five});
    QNumber value;
    EXPECT_TRUE(tm.is_number(five->get_symbol(), &value));
    EXPECT_EQ(value, QNumber(5));
    EXPECT_EQ(tm.make_number(5), five);
    EXPECT_EQ(tm.make_number(QNumber(10, 2)), five);
}

TEST_F(ZentGc, SettingsAndCountersAreUntouched) {
    tm.enable_typechecking(false);
    // Uses up the name '1. The variable is collected below, yet the counter goes on to '2.
    tm.make_fresh_variable(I);
    gc({});
    EXPECT_FALSE(tm.is_typechecking_enabled());
    EXPECT_STREQ(tm.make_fresh_variable(I)->get_symbol()->get_name(), "'2");
}

} // namespace
