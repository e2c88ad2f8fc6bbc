/*
 * Checks the text of symbol tags and the life of types in a TypeUniverse: creation, lookup,
 * printing, subtyping, collection and destruction. Simple types are told apart by id and are new
 * on each call, while compound types are found again by their components, so pointer equality is
 * enough to compare compounds within one universe. Ids feed the hash and the structural
 * comparison, which is why tests pin exact ids and why the order of make_type calls matters.
 * Collection frees ids for reuse, so pointers and ids seen before a gc hold after it only for
 * types that survived.
 */
#include "zentrov/terms/datatype.h"
#include "zentrov/terms/symboltag.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using zent::DataType;
using zent::TypeUniverse;

namespace {

TEST(ZentSymbolTag, EveryValueHasItsOwnText) {
    const std::vector<std::pair<unsigned, std::string>> samples = {
        {0, "SymbolTag::UNKNOWN"},
        {1, "SymbolTag::TRUE"},
        {7, "SymbolTag::PLUS"},
        {12, "SymbolTag::ITE"},
        {13, "SymbolTag::INT_MOD_CONGR"},
        {39, "SymbolTag::BV_SEXT"},
        {42, "SymbolTag::ARRAY_CONST"},
        {59, "SymbolTag::FP_ISSUBNORMAL"},
        {60, "SymbolTag::FP_FROM_IEEEBV"},
        {63, "SymbolTag::INT_TO_BV"},
    };
    for (const auto& sample : samples) {
        EXPECT_EQ(zent::SymbolTag::to_str(static_cast<zent::SymbolTag::tag>(sample.first)),
                  sample.second);
    }
    // Compares each of the 64 texts with those before it, so two tags sharing a text fail here
    // even if neither is among the samples.
    std::vector<std::string> texts;
    for (unsigned v = 0; v < 64; ++v) {
        std::string text = zent::SymbolTag::to_str(static_cast<zent::SymbolTag::tag>(v));
        // With a start position of 0, rfind can match at index 0 alone, so this is a prefix test
        // that does not scan the rest of the text.
        EXPECT_EQ(text.rfind("SymbolTag::", 0), 0u) << v;
        for (const std::string& earlier : texts) {
            EXPECT_NE(text, earlier);
        }
        texts.push_back(text);
    }
    // 64 is the first value past the last tag, so this pins the upper bound as well as values far
    // outside it. They yield an empty text.
    for (unsigned v : {64u, 65u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(zent::SymbolTag::to_str(static_cast<zent::SymbolTag::tag>(v)), "") << v;
    }
    EXPECT_EQ(zent::SymbolTag::to_str(static_cast<zent::SymbolTag::tag>(-1)), "");
}

// Id 1 belongs to the application type, so the first two simple types get 2 and 3. Sharing the
// name "A" does not make them one type.
TEST(ZentTypeUniverse, SimpleTypesAreNumberedFromTwoAndNeverLookedUp) {
    TypeUniverse u;
    const DataType* a = u.make_type("A");
    const DataType* b = u.make_type("A");
    EXPECT_EQ(a->get_id(), 2u);
    EXPECT_EQ(b->get_id(), 3u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->get_name(), "A");
    EXPECT_EQ(a->hash(), 2u);
    EXPECT_EQ(u.get_application_type()->get_id(), 1u);
    EXPECT_EQ(u.get_application_type()->to_str(), "->");
}

TEST(ZentTypeUniverse, CompoundTypesAreUniqueByStructure) {
    TypeUniverse u;
    const DataType* a = u.make_type("Int");
    const DataType* b = u.make_type("Bool");
    const DataType* ab = u.make_type(std::vector<const DataType*>{a, b});
    EXPECT_EQ(u.make_type(std::vector<const DataType*>{a, b}), ab);
    const DataType* ba = u.make_type(std::vector<const DataType*>{b, a});
    EXPECT_NE(ab, ba);
    EXPECT_EQ(ab->get_id(), 0u);
    // The component ids are 2 and 3, and the order counts. Both values agree with folding h ^= c +
    // (h << 6) from 0: 2, then 2 ^ (3 + 128) = 129; reversed, 3, then 3 ^ (2 + 192) = 193.
    EXPECT_EQ(ab->hash(), 129u);
    EXPECT_EQ(ba->hash(), 193u);
    EXPECT_EQ(ab->to_str(), "<Int, Bool, >");
    // Compound types consume no id; empty and one-element lists are accepted.
    EXPECT_EQ(u.make_type("C")->get_id(), 4u);
    // The vector type is spelled out because make_type also takes a name, and bare empty braces
    // would fit either overload.
    const DataType* empty = u.make_type(std::vector<const DataType*>{});
    EXPECT_EQ(empty->hash(), 0u);
    EXPECT_EQ(empty->to_str(), "<>");
    EXPECT_EQ(u.make_type(std::vector<const DataType*>{}), empty);
    const DataType* nested = u.make_type(std::vector<const DataType*>{ab, a});
    EXPECT_EQ(nested->to_str(), "<<Int, Bool, >, Int, >");
    EXPECT_EQ(nested->get_component(0), ab);
    EXPECT_EQ(nested->get_num_components(), 2u);
    // Printing through a stream takes the pointer and must give the type's text, not its address.
    std::ostringstream out;
    out << nested;
    EXPECT_EQ(out.str(), nested->to_str());
}

// Chains nested deep are found again level by level, and two chains that differ only at their
// innermost type share no compound type.
TEST(ZentTypeUniverse, DeepChainsAreFoundAgainByStructure) {
    TypeUniverse u;
    const DataType* array = u.make_type("Array");
    const DataType* index = u.make_type("Int");
    // Each level adds one compound type, so code that recursed through a whole chain would go
    // 50000 calls deep.
    const int depth = 50000;
    // Returns the types of all levels: entry 0 is the innermost type and entry k is the type
    // nested k deep, whose last component is entry k - 1.
    auto chain = [&](const DataType* innermost) {
        std::vector<const DataType*> levels = {innermost};
        for (int level = 0; level < depth; ++level) {
            levels.push_back(
                u.make_type(std::vector<const DataType*>{array, index, levels.back()}));
        }
        return levels;
    };
    const std::vector<const DataType*> first = chain(index);
    // Taken after the first chain, so rebuilding that chain must add nothing, and the chain over
    // another innermost type must add one type per level.
    const std::size_t size = u.size();
    EXPECT_EQ(chain(index), first);
    EXPECT_EQ(u.size(), size);
    const std::vector<const DataType*> other = chain(array);
    EXPECT_EQ(u.size(), size + depth);
    // Starts at 1 because entry 0 of each chain is a simple type that existed before.
    for (int level = 1; level <= depth; ++level) {
        ASSERT_NE(other[level], first[level]) << level;
    }
    EXPECT_FALSE(TypeUniverse::datatype_equal(*other[10], *first[10]));
}

// Each level of <T, T, > doubles the text of a shared component: the text is cut at the bound,
// so printing a type deep in such a chain stays cheap.
TEST(ZentTypeUniverse, TextOfDeeplySharedTypesIsCutAtTheBound) {
    TypeUniverse u;
    const DataType* t = u.make_type("A");
    // Text length grows from n to 2n + 6 per level: 1, 8, 22, 50 and so on, up to 7162 after ten
    // levels. The assertion below makes sure that this exceeds the bound; otherwise the cut would
    // not be tested.
    std::string full = "A";
    for (int level = 0; level < 10; ++level) {
        t = u.make_type(std::vector<const DataType*>{t, t});
        full = "<" + full + ", " + full + ", >";
    }
    ASSERT_GT(full.size(), DataType::max_text_length);
    EXPECT_EQ(t->to_str(), full.substr(0, DataType::max_text_length) + "...");
    // With 200 more doublings the uncut text could not be held in memory, so this finishes only if
    // printing stops at the bound. The 3 extra characters are the dots.
    for (int level = 0; level < 200; ++level) {
        t = u.make_type(std::vector<const DataType*>{t, t});
    }
    EXPECT_EQ(t->to_str().size(), DataType::max_text_length + 3);
    // A text of exactly the maximum length is printed whole, without dots.
    const DataType* fits = u.make_type(std::string(DataType::max_text_length, 'x'));
    EXPECT_EQ(fits->to_str(), std::string(DataType::max_text_length, 'x'));
}

TEST(ZentTypeUniverse, StructuralEqualityComparesIdsNotNames) {
    TypeUniverse u1;
    TypeUniverse u2;
    const DataType* x = u1.make_type("X");
    const DataType* y = u2.make_type("Y");
    // x and y are the first simple types of their universes, so both have id 2 and compare equal
    // despite their names. Structural equality therefore says little about types from different
    // universes.
    EXPECT_TRUE(TypeUniverse::datatype_equal(*x, *y));
    const DataType* cx = u1.make_type(std::vector<const DataType*>{x});
    const DataType* cy = u2.make_type(std::vector<const DataType*>{y});
    EXPECT_TRUE(TypeUniverse::datatype_equal(*cx, *cy));
    EXPECT_FALSE(TypeUniverse::datatype_equal(*cx, *y));
    const DataType* cyy = u2.make_type(std::vector<const DataType*>{y, y});
    EXPECT_FALSE(TypeUniverse::datatype_equal(*cx, *cyy));
}

TEST(ZentTypeUniverse, UnnamedSimpleTypePrintsItsId) {
    TypeUniverse u;
    for (int i = 0; i < 5; ++i) {
        u.make_type("t");
    }
    // The five types before it took ids 2 to 6, so this one has id 7.
    EXPECT_EQ(u.make_type("")->to_str(), "T(7)");
}

TEST(ZentTypeUniverse, SubtypesFollowChainsAndComponentsCovariantly) {
    TypeUniverse u;
    const DataType* real = u.make_type("Real");
    const DataType* integer = u.make_type("Int");
    const DataType* boolean = u.make_type("Bool");
    const DataType* app = u.get_application_type();
    // The supertype comes first: this puts Int below Real.
    u.set_subtype(real, integer);
    EXPECT_TRUE(u.is_subtype(integer, real));
    EXPECT_FALSE(u.is_subtype(real, integer));
    EXPECT_TRUE(u.is_subtype(real, real));
    EXPECT_FALSE(u.is_subtype(boolean, real));

    const DataType* f_int =
        u.make_type(std::vector<const DataType*>{app, integer, integer, boolean});
    const DataType* f_real = u.make_type(std::vector<const DataType*>{app, real, real, boolean});
    // Argument positions are compared in the same direction as the result, so a function over Int
    // is below the one over Real. Compounds of different length are unrelated, as is a compound
    // and a simple type.
    EXPECT_TRUE(u.is_subtype(f_int, f_real));
    EXPECT_FALSE(u.is_subtype(f_real, f_int));
    const DataType* short_f = u.make_type(std::vector<const DataType*>{app, integer, boolean});
    EXPECT_FALSE(u.is_subtype(short_f, f_real));
    EXPECT_FALSE(u.is_subtype(f_int, real));
    const DataType* empty = u.make_type(std::vector<const DataType*>{});
    EXPECT_TRUE(u.is_subtype(empty, empty));
    EXPECT_FALSE(u.is_subtype(empty, short_f));

    // A chain: Nat below Int below Real.
    const DataType* nat = u.make_type("Nat");
    u.set_subtype(integer, nat);
    EXPECT_TRUE(u.is_subtype(nat, real));
}

TEST(ZentTypeUniverse, GcDeletesUnkeptAndRemovedTypesAndReusesIds) {
    TypeUniverse u;
    std::vector<const DataType*> simple;
    for (int i = 0; i < 5; ++i) {
        simple.push_back(u.make_type("s" + std::to_string(i)));
    }
    const DataType* pair = u.make_type(std::vector<const DataType*>{simple[0], simple[1]});
    zent::hsh::HashSet<const DataType*> live;
    for (int i = 0; i < 4; ++i) {
        live.insert(simple[i]);
    }
    live.insert(pair);
    // Only simple[4] is missing from the live set. The four other simple types and the pair
    // remain, and id 6 is free for the next simple type. The size does not count the application
    // type.
    EXPECT_EQ(u.gc(live), 1u);
    EXPECT_EQ(u.size(), 5u);
    EXPECT_EQ(u.make_type("again")->get_id(), 6u);
    EXPECT_EQ(u.make_type(std::vector<const DataType*>{simple[0], simple[1]}), pair);

    // A removed type goes at the next gc even when it is kept; a removed
    // supertype takes its subtype entries along.
    u.set_subtype(simple[0], simple[1]);
    u.remove_type(simple[0]);
    // "again" had raised the size to 6. Removal lowers it at once, although the type itself is
    // deleted only by the next gc.
    EXPECT_EQ(u.size(), 5u);
    live.insert(simple[0]);
    live.erase(pair);
    EXPECT_EQ(u.gc(live), 3u); // simple[0], the pair and "again"
    EXPECT_EQ(u.size(), 3u);
    // The query follows the supertype entries of simple[1], which must no longer lead to the
    // deleted simple[0].
    EXPECT_FALSE(u.is_subtype(simple[1], simple[2]));
    u.set_subtype(simple[2], simple[1]);

    zent::hsh::HashSet<const DataType*> none;
    EXPECT_EQ(u.gc(none), 3u);
    EXPECT_EQ(u.size(), 0u);
    // With the universe emptied, numbering starts over at 2 and id 1 stays reserved.
    EXPECT_EQ(u.make_type("first")->get_id(), 2u);
}

// The universe is destroyed while one type is removed but not yet collected and a compound still
// has it as a component.
TEST(ZentTypeUniverse, DestructionReleasesRemovedTypes) {
    TypeUniverse u;
    const DataType* a = u.make_type("a");
    u.make_type(std::vector<const DataType*>{a});
    u.remove_type(a);
    // Under the sanitizers a leak or a double delete fails here.
}

} // namespace
