/*
 * Checks which rule object the standard simplifier keeps for an operator tag, and how terms built
 * through the manager pass through those rules. Two tests query the table directly: one compares
 * the dynamic class found under a tag with the expected one, the other tries to register into an
 * occupied tag. The remaining tests call the simplifier on a bare constant or build terms with the
 * manager and look at what comes back. Terms are compared by pointer, so a test of equality passes
 * only when both constructions end in the same object.
 */
#include "zentrov/simplify/termsimplifications.h"

#include "tests/zentrov/simplify/simplifytesting.h"

#include <set>
#include <typeindex>
#include <typeinfo>

namespace {

// The dynamic type of an object reached through a call (a pointer's target).
template <class T> const std::type_info& dynamic_type(const T& object) {
    // Applied to a reference to a polymorphic class, typeid reads the type at run time. Passing
    // the object in as a parameter also keeps the lookup call itself out of the typeid operand.
    return typeid(object);
}


using namespace simplifytesting;
namespace ts = zent::termsimpl;
using Tag = zent::SymbolTag::tag;
namespace T = zent::SymbolTag;

class StdSimplifier : public Simplifying {};

TEST_F(StdSimplifier, TheTableHoldsOneSimplifierPerOperator) {
    // A row pairs a tag with the exact class expected, so a subclass would not match. EQ and LEQ
    // name the same class on purpose: the set below still has to reach 61 entries, so they need
    // two separate objects of it.
    const std::pair<Tag, std::type_index> table[] = {
        {T::AND, typeid(ts::AndSimpl)},
        {T::OR, typeid(ts::OrSimpl)},
        {T::NOT, typeid(ts::NotSimpl)},
        {T::IFF, typeid(ts::IffSimpl)},
        {T::ITE, typeid(ts::TermIteSimpl)},
        {T::EQ, typeid(ts::EqLeqSimpl)},
        {T::PLUS, typeid(ts::PlusSimpl)},
        {T::TIMES, typeid(ts::TimesSimpl)},
        {T::FLOOR, typeid(ts::FloorSimpl)},
        {T::LEQ, typeid(ts::EqLeqSimpl)},
        {T::INT_MOD_CONGR, typeid(ts::IntModCongrSimpl)},
        {T::ARRAY_WRITE, typeid(ts::ArrayWriteSimpl)},
        {T::UNKNOWN, typeid(ts::UfArgArithSimpl)},
        {T::ARRAY_READ, typeid(ts::ArrayReadSimpl)},
        {T::BV_CONCAT, typeid(ts::BVConcatSimpl)},
        {T::BV_EXTRACT, typeid(ts::BVSelectSimpl)},
        {T::BV_NOT, typeid(ts::BVNotSimpl)},
        {T::BV_AND, typeid(ts::BVAndSimpl)},
        {T::BV_OR, typeid(ts::BVOrSimpl)},
        {T::BV_XOR, typeid(ts::BVXorSimpl)},
        {T::BV_ULT, typeid(ts::BVUltSimpl)},
        {T::BV_SLT, typeid(ts::BVSltSimpl)},
        {T::BV_ULE, typeid(ts::BVUleSimpl)},
        {T::BV_SLE, typeid(ts::BVSleSimpl)},
        {T::BV_COMP, typeid(ts::BVCompSimpl)},
        {T::BV_NEG, typeid(ts::BVNegSimpl)},
        {T::BV_ADD, typeid(ts::BVAddSimpl)},
        {T::BV_SUB, typeid(ts::BVSubSimpl)},
        {T::BV_MUL, typeid(ts::BVMulSimpl)},
        {T::BV_UDIV, typeid(ts::BVUdivSimpl)},
        {T::BV_SDIV, typeid(ts::BVSdivSimpl)},
        {T::BV_UREM, typeid(ts::BVUremSimpl)},
        {T::BV_SREM, typeid(ts::BVSremSimpl)},
        {T::BV_LSHL, typeid(ts::BVLslSimpl)},
        {T::BV_LSHR, typeid(ts::BVLsrSimpl)},
        {T::BV_ASHR, typeid(ts::BVAsrSimpl)},
        {T::BV_ROL, typeid(ts::BVRolSimpl)},
        {T::BV_ROR, typeid(ts::BVRorSimpl)},
        {T::BV_ZEXT, typeid(ts::BVZextSimpl)},
        {T::BV_SEXT, typeid(ts::BVSextSimpl)},
        {T::FP_ADD, typeid(ts::FpAddSimpl)},
        {T::FP_SUB, typeid(ts::FpSubSimpl)},
        {T::FP_MUL, typeid(ts::FpMulSimpl)},
        {T::FP_DIV, typeid(ts::FpDivSimpl)},
        {T::FP_NEG, typeid(ts::FpNegSimpl)},
        {T::FP_CAST, typeid(ts::FpCastSimpl)},
        {T::FP_EQ, typeid(ts::FpEqSimpl)},
        {T::FP_LT, typeid(ts::FpLtSimpl)},
        {T::FP_LE, typeid(ts::FpLeSimpl)},
        {T::FP_TO_BV, typeid(ts::FpToBvSimpl)},
        {T::FP_FROM_SBV, typeid(ts::FpFromSBvSimpl)},
        {T::FP_FROM_UBV, typeid(ts::FpFromUBvSimpl)},
        {T::FP_AS_IEEEBV, typeid(ts::FpAsIEEEBvSimpl)},
        {T::FP_FROM_IEEEBV, typeid(ts::FpFromIEEEBvSimpl)},
        {T::FP_ISNAN, typeid(ts::FpIsNaNSimpl)},
        {T::FP_ISINF, typeid(ts::FpIsInfSimpl)},
        {T::FP_ISZERO, typeid(ts::FpIsZeroSimpl)},
        {T::FP_ISSUBNORMAL, typeid(ts::FpIsSubnormalSimpl)},
        {T::INT_TO_BV, typeid(ts::IntToBvSimpl)},
        {T::INT_FROM_SBV, typeid(ts::IntFromSBvSimpl)},
        {T::INT_FROM_UBV, typeid(ts::IntFromUBvSimpl)},
    };
    // 61 distinct objects, each deleted once with the simplifier (which the
    // leak and double-free checks of the sanitised build watch).
    std::set<const void*> objects;
    for (const auto& row : table) {
        zent::StdTermSimplifier::simpl_fun* f = simplifier->get_simplification(row.first);
        // A missing entry has to stop the test here, because the next statement dereferences f.
        ASSERT_NE(f, nullptr) << zent::SymbolTag::to_str(row.first);
        EXPECT_EQ(std::type_index(dynamic_type(*f)), row.second)
            << zent::SymbolTag::to_str(row.first);
        objects.insert(f);
    }
    EXPECT_EQ(objects.size(), 61u);
    // These tags have no simplifier, and the lookup reports that with a null pointer instead of an
    // exception.
    for (Tag t : {T::TRUE, T::FALSE, T::ARRAY_CONST}) {
        EXPECT_EQ(simplifier->get_simplification(t), nullptr);
    }
}

TEST_F(StdSimplifier, ASecondSimplifierForATagIsRefused) {
    // The unique_ptr keeps ownership throughout, so the refused object is freed at the end of this
    // test. A NotSimpl is offered for EQ so that a silent replacement would show in the type check
    // below.
    auto second = std::make_unique<ts::NotSimpl>();
    try {
        simplifier->register_simplification(T::EQ, second.get());
        FAIL() << "accepted";
    } catch (const zent::Exception& e) {
        EXPECT_EQ(e.get_msg(), "simplification for SymbolTag::EQ already registered");
    }
    EXPECT_EQ(std::type_index(dynamic_type(*simplifier->get_simplification(T::EQ))),
              std::type_index(typeid(ts::EqLeqSimpl)));
    // Beyond the type of the entry, this checks that the first rule still works after the refused
    // call: x = x must still reduce to true.
    const Term* x = int_var("x");
    EXPECT_EQ(tm.make_equal(x, x), tm.make_true());
}

TEST_F(StdSimplifier, ConstantsAreLeftToTheManager) {
    const Symbol* c = tm.make_symbol("c", tm.get_integer_type());
    // A null result means the simplifier has nothing to offer for a symbol without arguments, and
    // the manager then builds the plain constant itself.
    EXPECT_EQ((*simplifier)(c, {}), nullptr);
    EXPECT_EQ(tm.make_constant(c)->get_symbol(), c);
}

TEST_F(StdSimplifier, FunctionApplicationsGetNormalisedArguments) {
    const DataType* I = tm.get_integer_type();
    const Symbol* f = tm.make_symbol("f", tm.get_function_type({I}, I));
    const Term* x = int_var("x");
    const Term* y = int_var("y");
    // The two arguments are x + (y + 1) and (x + 1) + y, equal sums with different nesting. Both
    // applications become one term only if the sums are brought to one form before f is applied.
    const Term* a = tm.make_uninterpreted_function(f, {tm.make_plus(x, tm.make_plus(y, num(1)))});
    const Term* b = tm.make_uninterpreted_function(f, {tm.make_plus(tm.make_plus(x, num(1)), y)});
    EXPECT_EQ(a, b);
}

TEST_F(StdSimplifier, ConstantArraysPassTheRules) {
    struct Count : zent::TermNormalizer::norm_fun {
        explicit Count(int* calls) : calls(calls) {}
        Tag get_applicant() const override { return T::ARRAY_CONST; }
        bool operator()(TermManager*, const Term*, const Term**) const override {
            // The call operator is const, so the count is kept in the test's own variable and
            // reached through a pointer.
            ++*calls;
            // Returning false without setting the output reports that the rule did not rewrite, so
            // the array term must come out unchanged, with 3 as its child.
            return false;
        }
        std::string get_signature() const override { return "count"; }
        int* calls;
    };
    int calls = 0;
    simplifier->register_normalization(new Count(&calls));
    const DataType* I = tm.get_integer_type();
    const Term* a = tm.make_array_const(tm.get_array_type(I, I), num(3));
    EXPECT_EQ(a->get_child(0), num(3));
    EXPECT_EQ(calls, 1);
}

} // namespace
