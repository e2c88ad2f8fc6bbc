/*
 * Builds Boolean, arithmetic and uninterpreted terms through the manager and checks which symbol,
 * type, error text or printed form results. The fixture's five constants serve as operands, and
 * their names reappear in the expected messages. A make call may pass through a type check and an
 * optional simplifier before a shared term comes back, and the tests switch these stages on and
 * off to tell them apart. Later tests cover how symbols are named, numbered and classified, and
 * how literals are printed to a limited depth.
 */
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using zent::DataType;
using zent::QNumber;
using zent::Symbol;
using zent::Term;
using zent::TermManager;
namespace Tag = zent::SymbolTag;

namespace {

class ZentCoreTerms : public ::testing::Test {
protected:
    ZentCoreTerms() {
        p = var("p", tm.get_bool_type());
        q = var("q", tm.get_bool_type());
        i = var("i", tm.get_integer_type());
        j = var("j", tm.get_integer_type());
        r = var("r", tm.get_rational_type());
    }
    const Term* var(const std::string& name, const DataType* type) {
        return tm.make_constant(tm.make_symbol(name, type));
    }
    // For a constant this is its own type; for an application it is the result type, so i + j
    // gives Int and i <= j gives Bool.
    const DataType* type_of(const Term* t) { return t->get_symbol()->get_output_type(); }
    // Turns a TermManager::error into its message. A call that does not throw yields a fixed text,
    // so a missing error shows up as an ordinary string mismatch.
    std::string message_of(const std::function<void()>& call) {
        try {
            call();
        } catch (const TermManager::error& e) {
            return e.get_msg();
        }
        return "(no error)";
    }

    TermManager tm;
    const Term* p;
    const Term* q;
    const Term* i;
    const Term* j;
    const Term* r;
};

TEST_F(ZentCoreTerms, HashConsingWithoutSimplification) {
    EXPECT_EQ(tm.make_and(p, p), tm.make_and(p, p));
    // Conjunction is commutative in logic, but the two argument orders stay separate terms:
    // sharing goes by symbol and exact child sequence.
    EXPECT_NE(tm.make_and(p, q), tm.make_and(q, p));
    // The negation is kept on top of the disjunction and is not pushed inwards.
    const Term* n = tm.make_not(tm.make_or(p, q));
    EXPECT_EQ(n->get_symbol(), tm.get_not_symbol());
    EXPECT_EQ(n->get_child(0)->get_symbol(), tm.get_or_symbol());
    EXPECT_EQ(tm.make_iff(p, q)->get_symbol(), tm.get_iff_symbol());
}

TEST_F(ZentCoreTerms, ArithmeticPicksIntegerSymbolsOnlyForTwoIntegers) {
    struct Row {
        const Term* term;
        const Symbol* symbol;
        const DataType* type;
    };
    // One Real operand on either side is enough to select the rational symbol. Comparisons give
    // Bool whichever symbol is picked, and floor gives Int even for an argument that is already
    // Int.
    const std::vector<Row> rows = {
        {tm.make_plus(i, j), tm.get_integer_sum_symbol(), tm.get_integer_type()},
        {tm.make_plus(i, r), tm.get_rational_sum_symbol(), tm.get_rational_type()},
        {tm.make_plus(r, i), tm.get_rational_sum_symbol(), tm.get_rational_type()},
        {tm.make_times(i, j), tm.get_integer_product_symbol(), tm.get_integer_type()},
        {tm.make_times(r, r), tm.get_rational_product_symbol(), tm.get_rational_type()},
        {tm.make_leq(i, j), tm.get_integer_order_symbol(), tm.get_bool_type()},
        {tm.make_leq(i, r), tm.get_rational_order_symbol(), tm.get_bool_type()},
        {tm.make_equal(i, j), tm.get_integer_equality_symbol(), tm.get_bool_type()},
        {tm.make_equal(i, r), tm.get_rational_equality_symbol(), tm.get_bool_type()},
        {tm.make_equal(r, i), tm.get_rational_equality_symbol(), tm.get_bool_type()},
        {tm.make_floor(r), tm.get_floor_symbol(), tm.get_integer_type()},
        {tm.make_floor(i), tm.get_floor_symbol(), tm.get_integer_type()},
    };
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].term->get_symbol(), rows[k].symbol) << k;
        EXPECT_EQ(type_of(rows[k].term), rows[k].type) << k;
    }
}

TEST_F(ZentCoreTerms, EqualityOfOtherTypesUsesTheirOwnSymbol) {
    const DataType* s = tm.get_simple_type("S", false);
    const Term* a = var("a", s);
    const Term* b = var("b", s);
    const Term* eq = tm.make_equal(a, b);
    // Outside Int and Real, the symbol's name is built from the text of the type, inside
    // backquotes.
    EXPECT_EQ(eq->get_symbol()->get_name(), std::string("`=_S`"));
    EXPECT_EQ(tm.get_tag(eq->get_symbol()), Tag::EQ);
    // The first argument fixes the expected type: a is of type S, so i is the one reported.
    EXPECT_EQ(message_of([&] { tm.make_equal(a, i); }),
              "type error. term i has type Int, but S was expected. (make_equal)");
}

TEST_F(ZentCoreTerms, TermIteChoosesTheBranchType) {
    const Term* ii = tm.make_term_ite(p, i, j);
    EXPECT_EQ(ii->get_symbol()->get_name(), std::string("`ite_int`"));
    EXPECT_EQ(type_of(ii), tm.get_integer_type());
    // A single Real branch is enough for the rational form, in either position.
    EXPECT_EQ(tm.make_term_ite(p, i, r)->get_symbol()->get_name(), std::string("`ite_rat`"));
    EXPECT_EQ(tm.make_term_ite(p, r, i)->get_symbol()->get_name(), std::string("`ite_rat`"));
    EXPECT_EQ(message_of([&] { tm.make_term_ite(i, i, j); }),
              "type error. term i has type Int, but Bool was expected. (make_term_ite)");
}

TEST_F(ZentCoreTerms, OperationNameLastsOneStep) {
    EXPECT_EQ(message_of([&] { tm.make_and(i, q); }),
              "type error. term i has type Int, but Bool was expected. (make_and)");
    // make_term sets no operation name of its own, so the message falls back to the symbol's name.
    // Had make_and been left over from the failure above, it would appear here instead.
    EXPECT_EQ(message_of([&] {
                  tm.make_term(tm.get_or_symbol(), {p, i});
              }),
              "type error. term i has type Int, but Bool was expected. (`or`)");
    // The arity message names the symbol and both counts, and carries no operation name in
    // brackets.
    EXPECT_EQ(message_of([&] { tm.make_term(tm.get_and_symbol(), {p}); }),
              "wrong arity for symbol `and`. expected 2, got 1");
    // A passing check empties the name too.
    tm.make_and(p, q);
    EXPECT_EQ(message_of([&] { tm.make_term(tm.get_not_symbol(), {i}); }),
              "type error. term i has type Int, but Bool was expected. (`not`)");
    // An application as the faulty argument shows that messages print terms in shallow form: f(i)
    // appears as (f _).
    const Term* fi = tm.make_uninterpreted_function(
        tm.make_symbol("f", tm.get_function_type({tm.get_integer_type()}, tm.get_integer_type())),
        {i});
    EXPECT_EQ(message_of([&] { tm.make_not(fi); }),
              "type error. term (f _) has type Int, but Bool was expected. (make_not)");
}

TEST_F(ZentCoreTerms, TypeCheckingOffBuildsAnyArgumentTypes) {
    tm.enable_typechecking(false);
    EXPECT_FALSE(tm.is_typechecking_enabled());
    const Term* t = tm.make_and(i, j);
    EXPECT_EQ(t->get_child(0), i);
    tm.enable_typechecking(true);
    // The same conjunction already exists as t, yet the call still throws, so a term built while
    // checking was off does not let later calls skip the check.
    EXPECT_THROW(tm.make_and(i, j), TermManager::error);
    // Off again, so that the errors below can come from the arity check alone.
    tm.enable_typechecking(false);
    // Even unchecked, a term holds exactly its symbol's arity of children.
    EXPECT_EQ(message_of([&] { tm.make_term(tm.get_and_symbol(), {p}); }),
              "wrong arity for symbol `and`. expected 2, got 1");
    EXPECT_EQ(message_of([&] {
                  tm.make_term(tm.get_not_symbol(), {p, q});
              }),
              "wrong arity for symbol `not`. expected 1, got 2");
}

// Answers null for everything, counting its calls.
class NullSimplifier : public zent::TermSimplifier {
public:
    // A null answer means there is no rewrite, and the manager goes on to build the term as asked.
    const Term* operator()(const Symbol*, const std::vector<const Term*>&) override {
        ++calls;
        return nullptr;
    }
    int calls = 0;
};

// Rewrites every conjunction to its first argument.
class FirstOfAnd : public zent::TermSimplifier {
public:
    explicit FirstOfAnd(const TermManager& tm) : tm_(tm) {}
    const Term* operator()(const Symbol* s, const std::vector<const Term*>& args) override {
        // Comparing pointers is enough, because the signature holds one symbol per name. Other
        // symbols get null and are built unchanged.
        return s == tm_.get_and_symbol() ? args[0] : nullptr;
    }

private:
    // Held by reference, so the manager has to outlive this object.
    const TermManager& tm_;
};

TEST_F(ZentCoreTerms, SimplifierIsConsultedOnlyWhenEnabledAndInstalled) {
    const Term* plain = tm.make_and(p, q);
    NullSimplifier null;
    tm.set_simplifier(&null);
    // Installing a simplifier is not enough: the switch is off by default, so the count stays at
    // zero.
    EXPECT_EQ(tm.make_and(p, q), plain);
    EXPECT_EQ(null.calls, 0);
    tm.enable_simplifications(true);
    EXPECT_TRUE(tm.is_simplification_enabled());
    EXPECT_EQ(tm.make_and(p, q), plain);
    EXPECT_EQ(tm.make_plus(i, j), tm.make_plus(i, j));
    EXPECT_EQ(tm.make_constant(p->get_symbol()), p);
    // One make_and, two make_plus and one make_constant: even constants are offered to the
    // simplifier, and so are terms that already exist.
    EXPECT_EQ(null.calls, 4);
    // Numerals and fresh variables bypass it.
    tm.make_number(3);
    tm.make_fresh_variable(tm.get_integer_type());
    EXPECT_EQ(null.calls, 4);

    FirstOfAnd first(tm);
    tm.set_simplifier(&first);
    EXPECT_EQ(tm.get_simplifier(), &first);
    // The rewrite returns the first argument itself, so no conjunction comes back.
    EXPECT_EQ(tm.make_and(q, p), q);
    tm.enable_simplifications(false);
    EXPECT_EQ(tm.make_and(q, p)->get_symbol(), tm.get_and_symbol());
    tm.set_simplifier(nullptr);
    // Enabled with nothing installed must behave like plain building, so the null pointer has to
    // be tested before the call.
    tm.enable_simplifications(true);
    EXPECT_EQ(tm.make_and(p, q), plain);
}

TEST_F(ZentCoreTerms, UserSymbols) {
    const Symbol* x = tm.make_symbol("x", tm.get_integer_type());
    EXPECT_EQ(tm.make_symbol("x", tm.get_integer_type()), x);
    EXPECT_THROW(tm.make_symbol("x", tm.get_rational_type()), zent::Signature::error);
    EXPECT_EQ(tm.get_tag(x), Tag::UNKNOWN);

    // A free name is used as it stands; a suffix is added only on a clash.
    EXPECT_EQ(tm.make_unique_symbol("y", tm.get_integer_type())->get_name(), std::string("y"));
    tm.make_symbol("x_0", tm.get_integer_type());
    tm.make_symbol("x_1", tm.get_integer_type());
    // x, x_0 and x_1 are all taken, so the search for a suffix stops at 2.
    EXPECT_EQ(tm.make_unique_symbol("x", tm.get_integer_type())->get_name(), std::string("x_2"));

    tm.free_symbol(x);
    EXPECT_EQ(tm.get_signature()->get_symbol("x"), nullptr);
    // The freed name is hidden from lookup, but asking again with the same type brings back the
    // same pointer.
    EXPECT_EQ(tm.make_symbol("x", tm.get_integer_type()), x);
}

TEST_F(ZentCoreTerms, FreshVariablesAreNumberedAndSkipTheChecks) {
    const Term* v1 = tm.make_fresh_variable(tm.get_integer_type());
    const Term* v2 = tm.make_fresh_variable(tm.get_bool_type());
    EXPECT_EQ(v1->get_symbol()->get_name(), std::string("'1"));
    EXPECT_EQ(v2->get_symbol()->get_name(), std::string("'2"));
    // Occupies the name that the third fresh variable would get. The failed call still uses up
    // number 3, which is why the next one is '4 and a retry does not hit the same clash forever.
    tm.make_symbol("'3", tm.get_integer_type());
    EXPECT_EQ(message_of([&] { tm.make_fresh_variable(tm.get_integer_type()); }),
              "impossible to create variable '3, because there's already a symbol with the "
              "same name");
    EXPECT_EQ(tm.make_fresh_variable(tm.get_integer_type())->get_symbol()->get_name(),
              std::string("'4"));
    // A function type is refused, and this failure uses up 5, so the next variable is '6.
    EXPECT_THROW(tm.make_fresh_variable(
                     tm.get_function_type({tm.get_integer_type()}, tm.get_integer_type())),
                 TermManager::error);
    EXPECT_EQ(tm.make_fresh_variable(tm.get_integer_type())->get_symbol()->get_name(),
              std::string("'6"));
}

TEST_F(ZentCoreTerms, SymbolKinds) {
    const Symbol* fresh = tm.make_fresh_variable(tm.get_integer_type())->get_symbol();
    const Symbol* user = i->get_symbol();
    const Symbol* f =
        tm.make_symbol("f", tm.get_function_type({tm.get_integer_type()}, tm.get_integer_type()));
    const Symbol* five = tm.make_number(5)->get_symbol();
    // The leading apostrophe in the name is enough to make a symbol count as a variable, even when
    // it comes from make_symbol.
    const Symbol* quoted = tm.make_symbol("'q", tm.get_integer_type());
    struct Row {
        const Symbol* s;
        bool interpreted, variable, constant, uf;
    };
    // The four kinds exclude each other here: each row has exactly one true.
    const std::vector<Row> rows = {
        {fresh, false, true, false, false},
        {quoted, false, true, false, false},
        {user, false, false, true, false},
        {f, false, false, false, true},
        {five, true, false, false, false},
        {tm.get_and_symbol(), true, false, false, false},
        {tm.get_true_symbol(), true, false, false, false},
        {tm.get_fprounding_zero(), true, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.s->get_name());
        EXPECT_EQ(tm.is_interpreted(row.s), row.interpreted);
        EXPECT_EQ(tm.is_variable(row.s), row.variable);
        EXPECT_EQ(tm.is_constant(row.s), row.constant);
        EXPECT_EQ(tm.is_uninterpreted_function(row.s), row.uf);
    }
    EXPECT_EQ(tm.get_tag(tm.get_and_symbol()), Tag::AND);
    // UNKNOWN does not mean uninterpreted: numerals and rounding modes carry this tag and are
    // still interpreted, as the rows above show.
    EXPECT_EQ(tm.get_tag(five), Tag::UNKNOWN);
    EXPECT_EQ(tm.get_tag(tm.get_fprounding_even()), Tag::UNKNOWN);
    EXPECT_EQ(tm.get_tag(tm.make_equality_symbol(tm.get_simple_type("S", false))), Tag::EQ);
}

TEST_F(ZentCoreTerms, LiteralPrinter) {
    const Symbol* f =
        tm.make_symbol("f", tm.get_function_type({tm.get_integer_type()}, tm.get_integer_type()));
    const Term* atom = tm.make_leq(tm.make_uninterpreted_function(f, {i}), j);
    // Arguments of comparisons and of uninterpreted functions are written out, and a negation is
    // looked through. Under `and` and `or` the arguments shrink to underscores.
    EXPECT_EQ(tm.to_shallow_str_literal(atom), "(`<=_int` (f i) j)");
    EXPECT_EQ(tm.to_shallow_str_literal(tm.make_not(atom)), "(`not` (`<=_int` (f i) j))");
    EXPECT_EQ(tm.to_shallow_str_literal(tm.make_and(atom, p)), "(`and` _ _)");
    EXPECT_EQ(tm.to_shallow_str_literal(tm.make_not(tm.make_or(p, q))), "(`not` (`or` _ _))");
    EXPECT_EQ(tm.to_shallow_str_literal(p), "p");
    const Term* ite = tm.make_term_ite(p, i, j);
    const Term* eq = tm.make_equal(ite, i);
    // An if-then-else inside an atom is shortened, so its id is added to tell apart two that would
    // otherwise print alike.
    EXPECT_EQ(tm.to_shallow_str_literal(eq),
              "(`=_int` (`ite_int`<" + std::to_string(ite->get_id()) + "> _ _ _) i)");
    std::ostringstream out;
    out << zent::outshallowterm{&tm, eq};
    EXPECT_EQ(out.str(), tm.to_shallow_str_literal(eq));

    // Depth 10 switches to the shallow form.
    const Term* deep = i;
    // Twelve applications of f are nested around i. Depths 0 to 9 print as ten opening "(f "
    // pieces, the eleventh application at depth 10 prints as "(f _)", and ten brackets close the
    // text. The innermost application and i do not appear.
    for (int k = 0; k < 12; ++k) {
        deep = tm.make_uninterpreted_function(f, {deep});
    }
    std::string text = tm.to_shallow_str_literal(deep);
    std::string expected;
    for (int k = 0; k < 10; ++k) {
        expected += "(f ";
    }
    expected += "(f _)" + std::string(10, ')');
    EXPECT_EQ(text, expected);
}

TEST_F(ZentCoreTerms, DebugGetTerm) {
    EXPECT_EQ(tm.debug_get_term(p->get_id()), p);
    // Id 1 is the true term, which the manager makes before any test does.
    EXPECT_EQ(tm.debug_get_term(1), tm.make_true());
    EXPECT_EQ(tm.debug_get_term(100000), nullptr);
    // Ids start at 1, so 0 finds nothing, just like an id beyond the largest.
    EXPECT_EQ(tm.debug_get_term(0), nullptr);
}

} // namespace
