/*
 * Runs a symbol table through adding, lookup, removal and collection, and compares the pointers
 * and ids that come back. A symbol needs a type pointer first, so the fixture tests take types
 * from the universe and then call the signature. The ids carry much of the proof: the next number
 * handed out shows whether an earlier call used one up or a collection moved the counter back.
 */
#include "zentrov/terms/datatype.h"
#include "zentrov/terms/symbol.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using zent::DataType;
using zent::Signature;
using zent::Symbol;
using zent::TypeUniverse;

namespace {

class ZentSignature : public ::testing::Test {
protected:
    ZentSignature()
        : sig(&u), integer(u.make_type("Int")), boolean(u.make_type("Bool")),
          app(u.get_application_type()) {}

    // Members are built in declaration order and destroyed in reverse, so the universe has to
    // stand first: the signature holds its address and the type pointers below are made from it.
    TypeUniverse u;
    Signature sig;
    const DataType* integer;
    const DataType* boolean;
    const DataType* app;
};

TEST_F(ZentSignature, IdsCountFromOneAndExistingNamesAreFound) {
    const Symbol* x = sig.add_symbol("x", integer);
    const Symbol* y = sig.add_symbol("y", integer);
    EXPECT_EQ(x->get_id(), 1u);
    EXPECT_EQ(y->get_id(), 2u);
    EXPECT_EQ(sig.add_symbol("x", integer), x);
    EXPECT_EQ(sig.add_symbol("z", integer)->get_id(), 3u);
    EXPECT_EQ(sig.get_symbol("x"), x);
    EXPECT_EQ(sig.get_symbol("w"), nullptr);
    EXPECT_STREQ(x->get_name(), "x");
    std::string name = "copy";
    const Symbol* c = sig.add_symbol(name.c_str(), integer);
    // Changing the caller's buffer afterwards shows that the symbol keeps its own copy of the
    // name.
    name[0] = 'X';
    EXPECT_STREQ(c->get_name(), "copy");
}

TEST_F(ZentSignature, ArityComesFromTheType) {
    const Symbol* c = sig.add_symbol("c", integer);
    EXPECT_EQ(c->get_arity(), 0u);
    EXPECT_EQ(c->get_output_type(), integer);
    // The list is the application type, the arguments, then the result: four entries less the two
    // at the ends leave arity 2.
    const DataType* f_type =
        u.make_type(std::vector<const DataType*>{app, integer, integer, boolean});
    const Symbol* f = sig.add_symbol("f", f_type);
    EXPECT_EQ(f->get_arity(), 2u);
    EXPECT_EQ(f->get_output_type(), boolean);
    EXPECT_EQ(f->get_type(), f_type);
    // Also several components, but headed by Array and not by the application type, so it counts
    // as a constant's type.
    const DataType* array =
        u.make_type(std::vector<const DataType*>{u.make_type("Array"), integer, integer});
    EXPECT_EQ(sig.add_symbol("a", array)->get_arity(), 0u);
    EXPECT_EQ(sig.compute_arity(u.make_type(std::vector<const DataType*>{})), 0u);
}

TEST(ZentSignatureNames, NamesHashByFiveTimesPlusSignedByte) {
    zent::hsh::hash<const char*> h;
    EXPECT_EQ(h("x"), 120u);
    // 'a' is 97 and 'b' is 98, so 5 * 97 + 98 = 583. Below, byte 0xE9 read as signed is 233 - 256
    // = -23, which wraps when converted to size_t.
    EXPECT_EQ(h("ab"), 583u);
    EXPECT_EQ(h("\xE9"), static_cast<std::size_t>(-23));
    EXPECT_EQ(h(""), 0u);
}

TEST_F(ZentSignature, RemovedSymbolsComeBackUnderTheSameType) {
    const Symbol* x = sig.add_symbol("x", integer);
    sig.add_symbol("y", integer);
    sig.remove_symbol("x");
    EXPECT_EQ(sig.get_symbol("x"), nullptr);
    EXPECT_EQ(sig.add_symbol("x", integer), x);
    EXPECT_EQ(x->get_id(), 1u);
    EXPECT_EQ(sig.add_symbol("n", integer)->get_id(), 3u);

    sig.remove_symbol("x");
    // A different type cannot revive the waiting symbol, so a new one is made with id 4, after x,
    // y and n.
    const Symbol* x2 = sig.add_symbol("x", boolean);
    EXPECT_NE(x2, x);
    EXPECT_EQ(x2->get_id(), 4u);
    EXPECT_EQ(x2->get_type(), boolean);
    // The old x waits in the dead list.
    EXPECT_EQ(sig.gc_removed(), 1u);
    EXPECT_EQ(sig.gc_removed(), 0u);
}

TEST_F(ZentSignature, FailedCallsChangeNothing) {
    const Symbol* x = sig.add_symbol("x", integer);
    EXPECT_THROW(sig.add_symbol("x", boolean), Signature::error);
    EXPECT_THROW(sig.remove_symbol("nothing"), Signature::error);
    EXPECT_EQ(sig.get_symbol("x"), x);
    EXPECT_EQ(sig.size(), 1u);
    // Id 2 shows that the rejected add did not use up a number.
    EXPECT_EQ(sig.add_symbol("y", integer)->get_id(), 2u);
}

TEST_F(ZentSignature, GcKeepsLiveSymbolsAndRenumbersAfterTheLargest) {
    std::vector<const Symbol*> syms;
    for (int i = 0; i < 6; ++i) {
        syms.push_back(sig.add_symbol(("s" + std::to_string(i)).c_str(), integer));
    }
    sig.remove_symbol("s5");
    zent::hsh::HashSet<const Symbol*> all;
    for (int i = 0; i < 5; ++i) {
        all.insert(syms[i]);
    }
    // Only the removed s5 is counted. The largest id left is 5, so the next symbol gets 6 again.
    EXPECT_EQ(sig.gc(all), 1u);
    EXPECT_EQ(sig.add_symbol("t", integer)->get_id(), 6u);

    zent::hsh::HashSet<const Symbol*> some;
    some.insert(syms[0]);
    some.insert(syms[1]);
    // s2, s3, s4 and t go; ids 1 and 2 stay, so numbering resumes at 3.
    EXPECT_EQ(sig.gc(some), 4u);
    std::set<std::string> names;
    for (const auto& entry : sig) {
        names.insert(entry.first);
        EXPECT_STREQ(entry.first, entry.second->get_name());
    }
    EXPECT_EQ(names, (std::set<std::string>{"s0", "s1"}));
    EXPECT_EQ(sig.add_symbol("u", integer)->get_id(), 3u);

    zent::hsh::HashSet<const Symbol*> none;
    EXPECT_EQ(sig.gc(none), 3u);
    EXPECT_EQ(sig.size(), 0u);
    EXPECT_EQ(sig.add_symbol("v", integer)->get_id(), 1u);
    // A removed symbol still held at destruction is freed with the rest.
    sig.remove_symbol("v");
}

} // namespace
