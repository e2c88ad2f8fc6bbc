/*
 * Checks how numbers and congruences modulo a constant become symbols. Each symbol is named after
 * its value, so the same value leads back to the same symbol and the same term. A whole number
 * gets type Int and a fraction type Real. The name alone does not make a numeral: a symbol counts
 * as one once make_number has taken it, and is_number then reads the value back through an output
 * pointer, as is_int_modular_congruence does for a modulus.
 */
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <string>

using zent::QNumber;
using zent::Symbol;
using zent::Term;
using zent::TermManager;
namespace Tag = zent::SymbolTag;

namespace {

TEST(ZentNumerals, IntegersAreIntNumeralsNamedByTheirText) {
    TermManager tm;
    const Term* five = tm.make_number(5);
    EXPECT_EQ(tm.make_number(5), five);
    EXPECT_EQ(tm.make_number(QNumber(5)), five);
    const Symbol* s = five->get_symbol();
    EXPECT_STREQ(s->get_name(), "5");
    EXPECT_EQ(s->get_type(), tm.get_integer_type());
    // Numerals carry no tag of their own; is_number is what tells them from other symbols.
    EXPECT_EQ(tm.get_tag(s), Tag::UNKNOWN);
    QNumber value;
    EXPECT_TRUE(tm.is_number(s, &value));
    EXPECT_EQ(value, QNumber(5));
    EXPECT_TRUE(tm.is_interpreted(s));
    EXPECT_FALSE(tm.is_constant(s));
    EXPECT_EQ(tm.make_number(0), tm.make_number(QNumber()));
    EXPECT_STREQ(tm.make_number(-3)->get_symbol()->get_name(), "-3");
}

TEST(ZentNumerals, FractionsAreRealNumerals) {
    TermManager tm;
    struct Row {
        QNumber n;
        const char* name;
        bool is_int;
    };
    // Type and name follow the reduced value: 4/2 becomes 2 and so Int, while 6/-4 is divided by 2
    // and its sign moves to the numerator, giving -3/2.
    const Row rows[] = {
        {QNumber(1, 2), "1/2", false},
        {QNumber(-7, 4), "-7/4", false},
        {QNumber(4, 2), "2", true},
        {QNumber(6, -4), "-3/2", false},
    };
    for (const Row& row : rows) {
        const Term* t = tm.make_number(row.n);
        EXPECT_STREQ(t->get_symbol()->get_name(), row.name);
        EXPECT_EQ(t->get_symbol()->get_type(),
                  row.is_int ? tm.get_integer_type() : tm.get_rational_type());
    }
    EXPECT_EQ(tm.make_number(QNumber(4, 2)), tm.make_number(2));
    // Beyond machine words the numeral is named by its full text.
    QNumber big = QNumber::from_str("123456789012345678901234567890");
    const Term* t = tm.make_number(big);
    EXPECT_STREQ(t->get_symbol()->get_name(), "123456789012345678901234567890");
    EXPECT_EQ(tm.make_number(QNumber::from_str("123456789012345678901234567890")), t);
}

TEST(ZentNumerals, ExistingSymbolOfTheNameIsReusedWhenNumeric) {
    TermManager tm;
    const Symbol* nine = tm.make_symbol("9", tm.get_integer_type());
    QNumber value;
    EXPECT_FALSE(tm.is_number(nine, &value));
    const Term* t = tm.make_number(9);
    EXPECT_EQ(t->get_symbol(), nine);
    // make_number found this symbol under the text 9, accepted its numeric type and gave it the
    // value 9; the same query failed before that.
    EXPECT_TRUE(tm.is_number(nine, &value));
    EXPECT_EQ(value, QNumber(9));

    const Symbol* user = tm.make_symbol("u", tm.get_integer_type());
    EXPECT_FALSE(tm.is_number(user, nullptr));
}

TEST(ZentCongruences, OneSymbolPerModulus) {
    TermManager tm;
    const Symbol* s = tm.make_int_modular_congruence_symbol(QNumber(7));
    EXPECT_EQ(tm.make_int_modular_congruence_symbol(QNumber(7)), s);
    EXPECT_STREQ(s->get_name(), "`int_mod_congr_7`");
    EXPECT_EQ(s->get_type()->to_str(), "<->, Int, Int, Bool, >");
    EXPECT_EQ(tm.get_tag(s), Tag::INT_MOD_CONGR);
    QNumber m;
    EXPECT_TRUE(tm.is_int_modular_congruence(s, &m));
    EXPECT_EQ(m, QNumber(7));
    EXPECT_FALSE(tm.is_int_modular_congruence(tm.get_and_symbol(), &m));
    // A query that answers false must leave m alone, so the 7 read earlier is still there.
    EXPECT_EQ(m, QNumber(7));

    const Term* i = tm.make_constant(tm.make_symbol("i", tm.get_integer_type()));
    const Term* j = tm.make_constant(tm.make_symbol("j", tm.get_integer_type()));
    const Term* c = tm.make_int_modular_congruence(QNumber(7), i, j);
    EXPECT_EQ(c->get_symbol(), s);
    EXPECT_EQ(tm.make_int_modular_congruence(QNumber(7), i, j), c);
    const Term* c3 = tm.make_int_modular_congruence(QNumber(3), i, j);
    EXPECT_STREQ(c3->get_symbol()->get_name(), "`int_mod_congr_3`");
}

TEST(ZentCongruences, RefusedAtomKeepsItsSymbol) {
    TermManager tm;
    const Term* i = tm.make_constant(tm.make_symbol("i", tm.get_integer_type()));
    const Term* r = tm.make_constant(tm.make_symbol("r", tm.get_rational_type()));
    EXPECT_THROW(tm.make_int_modular_congruence(QNumber(11), i, r), TermManager::error);
    // The symbol is made before the arguments are checked, so the Real r stops the atom but the
    // symbol for 11 stays in the signature.
    EXPECT_NE(tm.get_signature()->get_symbol("`int_mod_congr_11`"), nullptr);
}

} // namespace
