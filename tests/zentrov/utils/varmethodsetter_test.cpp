/*
 * Checks that the guard calls a setter with one value when built and another when destroyed, using
 * a recorder whose list shows both the values and their order.
 */
#include "zentrov/utils/varmethodsetter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Records every call of its setter.
class Switch {
public:
    void set_mode(int mode) { calls.push_back(mode); }
    std::vector<int> calls;
};

TEST(VarMethodSetter, SetsForTheScopeAndRestores) {
    Switch s;
    {
        // The third argument is set at once, the fourth when the guard's scope ends.
        zent::VarMethodSetter<int, Switch> guard(&s, &Switch::set_mode, 5, 1);
        EXPECT_EQ(s.calls, std::vector<int>{5});
    }
    EXPECT_EQ(s.calls, (std::vector<int>{5, 1}));
}

TEST(VarMethodSetter, EqualValuesStillCallTwice) {
    Switch s;
    { zent::VarMethodSetter<int, Switch> guard(&s, &Switch::set_mode, 3, 3); }
    EXPECT_EQ(s.calls, (std::vector<int>{3, 3}));
}

TEST(VarMethodSetter, RestoresWhenLeftByAnException) {
    Switch s;
    try {
        zent::VarMethodSetter<int, Switch> guard(&s, &Switch::set_mode, 7, 0);
        // Unwinding destroys the guard before the handler runs, so 0 is recorded by then.
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(s.calls, (std::vector<int>{7, 0}));
}

TEST(VarMethodSetter, NestedGuardsRestoreInReverseOrder) {
    Switch s;
    {
        zent::VarMethodSetter<int, Switch> outer(&s, &Switch::set_mode, 1, 10);
        // Locals are destroyed in reverse order, so 20 is recorded before 10.
        zent::VarMethodSetter<int, Switch> inner(&s, &Switch::set_mode, 2, 20);
    }
    EXPECT_EQ(s.calls, (std::vector<int>{1, 2, 20, 10}));
}

} // namespace
