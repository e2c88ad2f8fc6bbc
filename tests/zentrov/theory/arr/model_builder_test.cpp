// The array model builder over situations of the e-graph: the exact value
// terms, each agreeing with the reads it came from.
#include "tests/zentrov/theory/arr/arr_testing.h"
#include "zentrov/theory/arr/arrmodelcomputer.h"

#include <functional>
#include <string>

namespace {

using namespace arrtesting;
using zent::arr::ModelBuilder;

// Values of indices and elements from a table; the default array of a type
// is its constant array over 0 (over the default array for arrays of
// arrays).
class TableModel : public zent::arr::ModelComputer {
public:
    explicit TableModel(TermManager& tm) : tm_(tm) {}

    bool compute() override { return false; }
    const Term* operator()(const Term* t) override {
        auto found = values.find(t);
        return found == values.end() ? nullptr : found->second;
    }
    void notify(const Term*) override {}
    int get_hint(const Term*) override { return -1; }
    const Term* get_base_array_value(const DataType* type) override {
        const DataType* element = nullptr;
        tm_.is_array_type(type, nullptr, &element);
        const Term* e = tm_.is_array_type(element, nullptr, nullptr)
                            ? get_base_array_value(element)
                            : tm_.make_number(zent::QNumber(0));
        return tm_.make_array_const(type, e);
    }

    std::map<const Term*, const Term*> values;

private:
    TermManager& tm_;
};

class BuilderProbe : public ModelBuilder {
public:
    using ModelBuilder::base_values_;
    using ModelBuilder::class_of_;
    using ModelBuilder::classes_;
    using ModelBuilder::ModelBuilder;
};

// The new default elements of groups of arrays stand for values the model
// gives them later; any value will do here.
termeval::Value closed(const Term* t) {
    if (std::string(t->get_symbol()->get_name()).rfind(".arr_default_", 0) == 0) {
        return termeval::Value::number(termeval::Rat(1000));
    }
    throw std::logic_error("not closed: " + t->to_str());
}

bool is_fresh_default(const Term* t) {
    return std::string(t->get_symbol()->get_name()).rfind(".arr_default_", 0) == 0;
}

// The value the tests' evaluator gives to read(array, index), both closed.
termeval::Value read_value(TermManager& tm, const Term* array, const Term* index) {
    termeval::Program p(tm, tm.make_array_read(array, index));
    return p.run(closed);
}

struct Situation {
    const char* name;
    // Builds the e-graph, the reads and the values; answers the array to
    // value and its expected value.
    std::function<std::pair<const Term*, const Term*>(World&, zent::euf::Solver&, BuilderProbe&,
                                                      TableModel&)>
        setup;
};

TEST(ArrModelBuilder, ValuesOfEqualitySituations) {
    const Situation situations[] = {
        {"write chain over const(0)",
         [](World& w, zent::euf::Solver& egraph, BuilderProbe& builder, TableModel& model) {
             const Term* x = w.arrays[0];
             const Term* one = w.num(1);
             const Term* two = w.num(2);
             // The write of the index value whose symbol has the smaller id
             // is outermost.
             EXPECT_LT(one->get_symbol()->get_id(), two->get_symbol()->get_id());
             const Term* chain = w.write(w.write(w.konst(0), one, w.num(5)), two, w.num(7));
             assert_atom(egraph, w.eq(x, chain));
             const Term* r1 = w.read(x, w.indices[0]);
             const Term* r2 = w.read(x, w.indices[1]);
             builder.add_read(r1, x);
             builder.add_read(r2, x);
             model.values = {
                 {w.indices[0], one}, {w.indices[1], two}, {r1, w.num(5)}, {r2, w.num(7)}};
             return std::make_pair(x, w.write(w.write(w.konst(0), two, w.num(7)), one, w.num(5)));
         }},
        {"read equal to the constant's element",
         [](World& w, zent::euf::Solver& egraph, BuilderProbe& builder, TableModel& model) {
             const Term* x = w.arrays[0];
             assert_atom(egraph, w.eq(x, w.konst(3)));
             const Term* r1 = w.read(x, w.indices[0]);
             const Term* r2 = w.read(x, w.indices[1]);
             builder.add_read(r1, x);
             builder.add_read(r2, x);
             model.values = {{w.indices[0], w.num(4)},
                             {w.indices[1], w.num(6)},
                             {r1, w.num(3)},
                             {r2, w.num(8)}};
             return std::make_pair(x, w.write(w.konst(3), w.num(6), w.num(8)));
         }},
        {"two reads at one index value",
         [](World& w, zent::euf::Solver& egraph, BuilderProbe& builder, TableModel& model) {
             const Term* x = w.arrays[0];
             const Term* y = w.arrays[1];
             assert_atom(egraph, w.eq(x, y));
             const Term* r1 = w.read(x, w.indices[0]);
             const Term* r2 = w.read(y, w.indices[1]);
             builder.add_read(r1, x);
             builder.add_read(r2, y);
             model.values = {{w.indices[0], w.num(2)},
                             {w.indices[1], w.num(2)},
                             {r1, w.num(9)},
                             {r2, w.num(9)}};
             return std::make_pair(y, w.write(w.konst(0), w.num(2), w.num(9)));
         }},
        {"class without reads or constant",
         [](World& w, zent::euf::Solver& egraph, BuilderProbe&, TableModel&) {
             assert_atom(egraph, w.eq(w.arrays[0], w.arrays[1]));
             return std::make_pair(w.arrays[1], w.konst(0));
         }},
        {"class of a constant without reads",
         [](World& w, zent::euf::Solver& egraph, BuilderProbe&, TableModel&) {
             assert_atom(egraph, w.eq(w.arrays[0], w.write(w.konst(5), w.indices[0], w.num(1))));
             return std::make_pair(w.arrays[0], w.konst(5));
         }},
        {"array known only from its reads",
         [](World& w, zent::euf::Solver&, BuilderProbe& builder, TableModel& model) {
             const Term* y = w.arrays[2];
             const Term* r = w.read(y, w.indices[0]);
             builder.add_read(r, y);
             model.values = {{w.indices[0], w.num(1)}, {r, w.num(3)}};
             return std::make_pair(y, w.write(w.konst(0), w.num(1), w.num(3)));
         }},
        {"index or element without a value",
         [](World& w, zent::euf::Solver&, BuilderProbe& builder, TableModel& model) {
             const Term* y = w.arrays[2];
             const Term* r1 = w.read(y, w.indices[0]);
             const Term* r2 = w.read(y, w.indices[1]);
             const Term* r3 = w.read(y, w.indices[2]);
             builder.add_read(r1, y);
             builder.add_read(r2, y);
             builder.add_read(r3, y);
             model.values = {{w.indices[0], w.num(1)},
                             {r2, w.num(3)},
                             {w.indices[2], w.num(4)},
                             {r3, w.num(6)}};
             return std::make_pair(y, w.write(w.konst(0), w.num(4), w.num(6)));
         }},
        {"nested arrays",
         [](World& w, zent::euf::Solver&, BuilderProbe& builder, TableModel& model) {
             const Term* z = w.constant("z", w.nested_type);
             const Term* inner = w.read(z, w.indices[0]);
             const Term* element = w.read(inner, w.indices[1]);
             builder.add_read(inner, z);
             builder.add_read(element, inner);
             model.values = {
                 {w.indices[0], w.num(1)}, {w.indices[1], w.num(2)}, {element, w.num(4)}};
             // The inner array, in a group of its own, gets a default of its
             // own.
             const Term* base = w.tm.make_array_const(w.nested_type, w.konst(0));
             const Term* own = w.tm.make_array_const(
                 w.arr_type,
                 w.tm.make_constant(w.tm.make_symbol(".arr_default_1_Int", w.int_type)));
             return std::make_pair(z, w.write(base, w.num(1), w.write(own, w.num(2), w.num(4))));
         }},
    };
    for (const Situation& s : situations) {
        World w;
        zent::euf::Solver egraph(&w.tm);
        TableModel model(w.tm);
        BuilderProbe builder(&w.tm, &model, &egraph);
        const auto [array, expected] = s.setup(w, egraph, builder, model);
        ASSERT_TRUE(egraph.check()) << s.name;
        EXPECT_EQ(builder.get_value(array), nullptr) << s.name << ": before build_model";
        builder.build_model();
        const Term* value = builder.get_value(array);
        ASSERT_NE(value, nullptr) << s.name;
        EXPECT_EQ(value, expected) << s.name << ": " << value->to_str();

        // Every read whose index and element have values reads its element
        // from the value of its array.
        for (const auto& entry : model.values) {
            const Term* r = entry.first;
            if (!w.tm.is_array_read(r->get_symbol(), nullptr, nullptr) || !model(r->get_child(1))) {
                continue;
            }
            const Term* of_array = builder.get_value(r->get_child(0));
            ASSERT_NE(of_array, nullptr) << s.name << ": " << r->to_str();
            EXPECT_TRUE(termeval::Program::equal(
                w.tm, read_value(w.tm, of_array, model(r->get_child(1))),
                termeval::Program(w.tm, entry.second).run(closed), w.int_type))
                << s.name << ": " << r->to_str();
        }

        // Building again gives the same classes and base values.
        const auto classes = builder.classes_;
        const auto bases = builder.base_values_;
        builder.build_model();
        EXPECT_EQ(builder.classes_, classes) << s.name;
        EXPECT_EQ(builder.base_values_, bases) << s.name;
        EXPECT_EQ(builder.get_value(array), value) << s.name;
    }
}

// Arrays of different groups of classes joined by writes, none over a
// constant array, differ where nothing reads them: the group with the
// oldest term keeps the default array, every other one gets a constant
// array over a new element. Classes joined by a write share their default.
TEST(ArrModelBuilder, GroupsWithoutConstantArraysGetDefaultsOfTheirOwn) {
    World w;
    zent::euf::Solver egraph(&w.tm);
    TableModel model(w.tm);
    BuilderProbe builder(&w.tm, &model, &egraph);
    const Term* a = w.arrays[0];
    const Term* b = w.arrays[1];
    const Term* c = w.arrays[2];
    const Term* over_b = w.write(b, w.indices[0], w.num(5));
    assert_atom(egraph, w.eq(c, over_b));
    const Term* r = w.read(a, w.indices[1]);
    builder.add_read(r, a);
    model.values = {{w.indices[0], w.num(1)}, {w.indices[1], w.num(2)}, {r, w.num(3)}};
    ASSERT_TRUE(egraph.check());
    builder.build_model();
    const Term* va = builder.get_value(a);
    const Term* vb = builder.get_value(b);
    const Term* vc = builder.get_value(c);
    ASSERT_TRUE(va && vb && vc);
    EXPECT_EQ(va, w.write(w.konst(0), w.num(2), w.num(3)));
    ASSERT_TRUE(w.tm.is_array_const(vb->get_symbol(), nullptr, nullptr)) << vb->to_str();
    EXPECT_TRUE(is_fresh_default(vb->get_child(0))) << vb->to_str();
    // c and b are one group: c is b written at one index.
    EXPECT_EQ(builder.base_values_[builder.class_of_.find(c)->second], vb);
    // Building again names the same defaults.
    builder.build_model();
    EXPECT_EQ(builder.get_value(b), vb);
}

TEST(ArrModelBuilder, NoValueWithoutAModelComputerAClassOrAnArrayType) {
    World w;
    zent::euf::Solver egraph(&w.tm);
    assert_atom(egraph, w.eq(w.arrays[0], w.arrays[1]));
    ModelBuilder without(&w.tm, nullptr, &egraph);
    without.build_model();
    EXPECT_EQ(without.get_value(w.arrays[0]), nullptr);

    TableModel model(w.tm);
    ModelBuilder builder(&w.tm, &model, &egraph);
    builder.build_model();
    EXPECT_EQ(builder.get_value(w.arrays[0]), w.konst(0));
    EXPECT_EQ(builder.get_value(w.arrays[3]), nullptr);
    EXPECT_EQ(builder.get_value(w.indices[0]), nullptr);
}

TEST(ArrModelBuilder, BaseValues) {
    World w;
    ModelBuilder builder(&w.tm, nullptr, nullptr);
    const Term* c = w.konst(1);
    const Term* over_c = w.write(w.write(c, w.indices[0], w.num(2)), w.indices[1], w.num(3));
    const Term* over_a = w.write(w.arrays[0], w.indices[0], w.num(2));
    EXPECT_EQ(builder.get_base_value({}), nullptr);
    EXPECT_EQ(builder.get_base_value({w.arrays[0], over_a}), nullptr);
    EXPECT_EQ(builder.get_base_value({over_a, over_c, w.konst(4)}), c);
    EXPECT_EQ(builder.get_base_value({w.konst(4), over_c}), w.konst(4));
}

} // namespace
