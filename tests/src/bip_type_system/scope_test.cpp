/*
 * Checks how a scope takes ownership of bindings, looks them up and prints itself. A scope keeps
 * two orders: names() follows insertion, while bindings() and the printed text follow the hash
 * table. Lookup stays within one scope, and a component carries an inner scope that is printed
 * nested inside its entry.
 */
#include "src/bip_type_system/scope.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "src/bip_type_system/types.h"

namespace tarnwick {
namespace {

// The variable gets a pointer to its scope but is not yet bound there; the caller owns it until
// add_binding takes it.
std::unique_ptr<DataVariable> int_variable(const std::string& name, const Scope* scope) {
    return std::make_unique<DataVariable>(name, scope, std::make_unique<DataType>(DataType::INT));
}

std::string printed_scope(const Scope& scope) {
    std::ostringstream out;
    out << scope;
    return out.str();
}

TEST(Scope, ABindingWithAnEmptyNameIsHandedBack) {
    Scope scope;
    auto binding = int_variable("", &scope);
    // The raw address is kept because the move empties binding; it shows that the very same object
    // comes back.
    Binding* raw = binding.get();
    std::unique_ptr<Binding> back = scope.add_binding(std::move(binding));
    EXPECT_EQ(back.get(), raw);
    EXPECT_TRUE(scope.names().empty());
    EXPECT_EQ(scope.bindings().size(), 0u);
    EXPECT_EQ(scope.lookup(""), nullptr);
}

// The second add_binding has to end the process through an assertion. With NDEBUG assertions are
// compiled out, so there would be no death to observe and the test is skipped.
TEST(ScopeDeathTest, BindingANameTwiceIsABrokenInvariant) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are off";
#endif
    Scope scope;
    scope.add_binding(int_variable("x", &scope));
    EXPECT_DEATH(scope.add_binding(int_variable("x", &scope)), "");
}

TEST(Scope, KeepsNamesInInsertionOrderAndBindingsInTableOrder) {
    Scope scope;
    for (const char* name : {"b", "a", "1-", "c"}) {
        EXPECT_EQ(scope.add_binding(int_variable(name, &scope)), nullptr);
    }
    EXPECT_EQ(scope.names(), (std::vector<std::string>{"b", "a", "1-", "c"}));
    // "a" and "1-" share a bucket; the later one heads the chain.
    std::vector<std::string> table_order;
    for (const auto& entry : scope.bindings()) {
        table_order.push_back(entry.key);
        EXPECT_EQ(entry.value->name(), entry.key);
    }
    // The buckets of "a", "b" and "c" are their character codes 97, 98 and 99, so the shared
    // bucket 97 comes first.
    EXPECT_EQ(table_order, (std::vector<std::string>{"1-", "a", "b", "c"}));
    ASSERT_NE(scope.lookup("a"), nullptr);
    EXPECT_EQ(scope.lookup("a")->name(), "a");
    EXPECT_EQ(scope.lookup("d"), nullptr);
}

TEST(Scope, LookupSearchesOnlyThisScope) {
    Scope global;
    auto component = std::make_unique<Component>("c", &global, nullptr);
    ComponentScope& inner = component->component_scope();
    inner.add_binding(int_variable("x", &inner));
    // Moving the unique_ptr leaves the component where it is, so the reference inner stays valid
    // afterwards.
    global.add_binding(std::move(component));
    EXPECT_EQ(global.lookup("x"), nullptr);
    EXPECT_EQ(inner.lookup("c"), nullptr);
    EXPECT_NE(global.lookup("c"), nullptr);
    EXPECT_NE(inner.lookup("x"), nullptr);
}

TEST(ScopeText, EmptyScopeIsHeaderAndFooter) {
    Scope scope;
    EXPECT_EQ(printed_scope(scope), "BEGIN SCOPE\n===========\nEND SCOPE\n=========\n");
}

TEST(ScopeText, ComponentsPrintTheirOwnScopeNested) {
    Scope global;
    auto component =
        std::make_unique<Component>("c", &global, std::make_unique<ComponentType>("A"));
    ComponentScope& inner = component->component_scope();
    inner.add_binding(int_variable("x", &inner));
    auto port = std::make_unique<Port>("p", &inner, std::make_unique<PortType>("P"));
    // This x is a second object, owned by the port. It does not clash with the x bound in the
    // scope and does not show up in the printed text.
    port->add_variable(int_variable("x", &inner));
    inner.add_binding(std::move(port));
    static_cast<DataVariable*>(inner.lookup("x"))->set_global(true);
    global.add_binding(std::move(component));
    // Port p is printed before x although x was bound first: their buckets are 112 and 120. The
    // nested scope ends with an empty line before the outer footer.
    EXPECT_EQ(printed_scope(global), "BEGIN SCOPE\n"
                                     "===========\n"
                                     "c --> \n"
                                     "--------------\n"
                                     "component c : atomic type A\n"
                                     "-- BEGIN component scope --\n"
                                     "BEGIN SCOPE\n"
                                     "===========\n"
                                     "p --> \n"
                                     "--------------\n"
                                     "port p : port type P\n"
                                     "x --> \n"
                                     "--------------\n"
                                     "global variable x : int\n"
                                     "END SCOPE\n"
                                     "=========\n"
                                     "-- END component scope --\n"
                                     "\n"
                                     "END SCOPE\n"
                                     "=========\n");
}

} // namespace
} // namespace tarnwick
