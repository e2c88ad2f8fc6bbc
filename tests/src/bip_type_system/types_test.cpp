/*
 * Checks how the type and binding classes print themselves, compare, copy and own their parts.
 * Small helpers build typed variables and turn any streamable value into text, so most
 * expectations compare plain strings or call equals on two hand-built types. Bindings point to
 * their scope without owning it, so each test declares its scopes first and they outlive the
 * bindings. Scopes also serve as identities: the address of a scope, not its content, decides
 * whether two otherwise identical parameters match.
 */
#include "src/bip_type_system/types.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tarnwick {
namespace {

template <class T> std::string text_of(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The scope is passed as a raw pointer and must outlive the result. The variable owns its
// DataType, and the returned unique_ptr can go straight into add_parameter, add_variable or
// add_binding, which take ownership.
std::unique_ptr<DataVariable> variable(const std::string& name, const Scope* scope,
                                       std::int32_t kind) {
    return std::make_unique<DataVariable>(name, scope, std::make_unique<DataType>(kind));
}

TEST(TypeText, NamesEveryTypeClass) {
    struct Case {
        std::int32_t kind;
        const char* text;
    };
    // Kinds outside the known range, on either side (7 and -1), print the same text as kind 0
    // instead of failing.
    for (const Case& c :
         {Case{0, "unspecified type"}, Case{1, "float"}, Case{2, "int"}, Case{3, "bool"},
          Case{7, "unspecified type"}, Case{-1, "unspecified type"}}) {
        EXPECT_EQ(text_of(DataType(c.kind)), c.text) << "kind " << c.kind;
    }
    EXPECT_EQ(text_of(PortType("P")), "port type P");
    EXPECT_EQ(text_of(ComponentType("A")), "atomic type A");
    EXPECT_EQ(text_of(ConnectorType("C")), "connector type C");
}

TEST(BindingText, ShowsKindNameAndType) {
    Scope scope;
    auto x = variable("x", &scope, DataType::INT);
    EXPECT_EQ(text_of(*x), "local variable x : int");
    x->set_global(true);
    EXPECT_EQ(text_of(*x), "global variable x : int");
    Port port("p", &scope, std::make_unique<PortType>("P"));
    EXPECT_EQ(text_of(port), "port p : port type P");
    // A variable may have a null type. Printing must cope with that and stop after the colon and
    // space.
    DataVariable untyped("u", &scope, nullptr);
    EXPECT_EQ(text_of(untyped), "local variable u : ");
}

TEST(TypeEquality, DataTypesCompareByKindAndNeverEqualOtherClasses) {
    EXPECT_TRUE(DataType(2).equals(DataType(2)));
    EXPECT_FALSE(DataType(2).equals(DataType(3)));
    // DataType(2) prints as "int", so a port type of that name shows that the class decides before
    // any name does.
    EXPECT_FALSE(DataType(2).equals(PortType("int")));
    EXPECT_FALSE(PortType("P").equals(ComponentType("P")));
    EXPECT_FALSE(ComponentType("P").equals(ConnectorType("P")));
}

TEST(TypeEquality, ParametersCompareByNameScopeIdentityAndType) {
    Scope s1;
    Scope s2;
    // Parameterless port types of one name are equal.
    EXPECT_TRUE(PortType("P").equals(PortType("P")));
    EXPECT_FALSE(PortType("P").equals(PortType("Q")));

    // Built separately, formals live in different scopes: not equal.
    PortType a("P");
    a.add_parameter(variable("x", &s1, DataType::INT));
    PortType b("P");
    b.add_parameter(variable("x", &s2, DataType::INT));
    EXPECT_FALSE(a.equals(b));

    PortType same_scope("P");
    same_scope.add_parameter(variable("x", &s1, DataType::INT));
    // Each type owns its own x object, yet they are equal: parameters compare by value, while
    // their scope compares by address.
    EXPECT_TRUE(a.equals(same_scope));

    PortType other_kind("P");
    other_kind.add_parameter(variable("x", &s1, DataType::BOOL));
    EXPECT_FALSE(a.equals(other_kind));

    PortType other_name("P");
    other_name.add_parameter(variable("y", &s1, DataType::INT));
    EXPECT_FALSE(a.equals(other_name));

    PortType untyped("P");
    untyped.add_parameter(std::make_unique<DataVariable>("x", &s1, nullptr));
    EXPECT_FALSE(a.equals(untyped));
    PortType untyped_too("P");
    untyped_too.add_parameter(std::make_unique<DataVariable>("x", &s1, nullptr));
    // A null type equals another null type but no real one, so the comparison has to test for null
    // before it looks into the types.
    EXPECT_TRUE(untyped.equals(untyped_too));

    PortType longer("P");
    longer.add_parameter(variable("x", &s1, DataType::INT));
    longer.add_parameter(variable("y", &s1, DataType::INT));
    // The shorter list is a prefix of the longer one. Checking both directions catches a loop that
    // walks only one side's parameters and forgets to compare the counts.
    EXPECT_FALSE(a.equals(longer));
    EXPECT_FALSE(longer.equals(a));
}

TEST(TypeEquality, ConnectorTypesComparePortsAndTheirVariables) {
    Scope formal;
    Scope component;
    // Builds a connector type C with one port p of type P; an empty name leaves that port without
    // variables. All results share the two scopes above, so the variable is the only difference
    // between two calls.
    auto make = [&](const std::string& variable_name) {
        ConnectorType type("C");
        auto port = std::make_unique<Port>("p", &formal, std::make_unique<PortType>("P"));
        if (!variable_name.empty()) {
            port->add_variable(variable(variable_name, &component, DataType::INT));
        }
        // The variable has to be added before this move, because port is null afterwards.
        type.add_port(std::move(port));
        return type;
    };
    EXPECT_TRUE(make("").equals(make("")));
    EXPECT_TRUE(make("x").equals(make("x")));
    EXPECT_FALSE(make("x").equals(make("")));
    EXPECT_FALSE(make("x").equals(make("y")));
    EXPECT_TRUE(ConnectorType("C").equals(ConnectorType("C")));
    EXPECT_FALSE(ConnectorType("C").equals(make("")));

    ConnectorType other_port_type("C");
    other_port_type.add_port(std::make_unique<Port>("p", &formal, std::make_unique<PortType>("Q")));
    EXPECT_FALSE(make("").equals(other_port_type));
}

TEST(TypeClone, PortAndComponentTypesCopyParametersWithoutTheGlobalFlag) {
    Scope scope;
    PortType port_type("P");
    port_type.add_parameter(variable("x", &scope, DataType::INT));
    // The flag is set on the source only. The copy still equals it below, so equality ignores the
    // global flag.
    port_type.parameters()[0]->set_global(true);
    std::unique_ptr<PortType> port_copy = clone_of(port_type);
    EXPECT_TRUE(port_copy->equals(port_type));
    ASSERT_EQ(port_copy->parameters().size(), 1u);
    // The copy owns new variable objects but keeps pointing to the same scope, which is what lets
    // it stay equal to its source.
    EXPECT_NE(port_copy->parameters()[0].get(), port_type.parameters()[0].get());
    EXPECT_EQ(port_copy->parameters()[0]->scope(), &scope);
    EXPECT_FALSE(port_copy->parameters()[0]->global());

    ComponentType component_type("A");
    component_type.add_parameter(variable("n", &scope, DataType::FLOAT));
    component_type.parameters()[0]->set_global(true);
    std::unique_ptr<ComponentType> component_copy = clone_of(component_type);
    EXPECT_TRUE(component_copy->equals(component_type));
    EXPECT_EQ(component_copy->tag(), 0);
    ASSERT_EQ(component_copy->parameters().size(), 1u);
    EXPECT_FALSE(component_copy->parameters()[0]->global());
    EXPECT_EQ(text_of(*component_copy->parameters()[0]->type()), "float");
}

TEST(TypeClone, ConnectorTypeDropsTheVariablesOfItsPorts) {
    Scope formal;
    ConnectorType connector("C");
    auto port = std::make_unique<Port>("p", &formal, std::make_unique<PortType>("P"));
    port->add_variable(variable("x", &formal, DataType::INT));
    connector.add_port(std::move(port));
    std::unique_ptr<ConnectorType> copy = clone_of(connector);
    ASSERT_EQ(copy->ports().size(), 1u);
    EXPECT_EQ(copy->ports()[0]->name(), "p");
    EXPECT_EQ(copy->ports()[0]->scope(), &formal);
    EXPECT_TRUE(copy->ports()[0]->variables().empty());
    EXPECT_EQ(text_of(*copy->ports()[0]), "port p : port type P");
    // Unlike the copies of port and component types, this one differs from its source: the source
    // port still holds x and the copied port holds nothing.
    EXPECT_FALSE(copy->equals(connector));
}

TEST(ComponentBinding, OwnsAScopeThatRefersBackToIt) {
    Scope global;
    Component component("c", &global, std::make_unique<ComponentType>("A"));
    // The address is compared, so the scope must refer to this very component and not to a copy.
    EXPECT_EQ(&component.component_scope().component(), &component);
    EXPECT_EQ(component.scope(), &global);
    EXPECT_EQ(component.component_scope().name(), "$$");
    // The variable names the component's own scope as its scope, not the enclosing one that
    // component.scope() returns.
    component.component_scope().add_binding(
        variable("x", &component.component_scope(), DataType::BOOL));
    EXPECT_NE(component.component_scope().lookup("x"), nullptr);
}

} // namespace
} // namespace tarnwick
