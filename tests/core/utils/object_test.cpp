/*
 * Exercises the hand-built object model in C style, where a class is a struct whose first member
 * is its parent and whose virtual functions are pointers stored in the base object. The test
 * classes run their parent's init first and then install their own finalize, while their deinit
 * steps run the other way, from derived to base. Finalize pairs that deinit chain with freeing the
 * memory. The death tests cover the default virtuals, which end the process with status 4 when no
 * class has replaced them.
 */
#include "core/utils/object.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A three-level class: Leaf over Middle over EnvObject, recording its deinit steps.
std::vector<std::string> deinit_log;

// The parent must stay the first member: a pointer to the struct is then also a pointer to its
// parent, which the casts below rely on.
typedef struct Middle_TAG {
    EnvObject __parent__;
    int middle_value;
} Middle;

typedef struct Leaf_TAG {
    Middle __parent__;
    int leaf_value;
} Leaf;

// Releases no memory, so leaf_deinit can chain into it and leave the single MMfree to the finalize
// that was called.
void middle_deinit(Middle* self) {
    deinit_log.push_back("middle");
    env_object_deinit(ENV_OBJECT(self));
}

void middle_finalize(Object_ptr object, void*) {
    middle_deinit((Middle*)object);
    MMfree(object);
}

void middle_init(Middle* self, BrannocEnv_ptr env) {
    env_object_init(ENV_OBJECT(self), env);
    self->middle_value = 1;
    OBJECT(self)->finalize = middle_finalize;
}

void leaf_deinit(Leaf* self) {
    deinit_log.push_back("leaf");
    middle_deinit((Middle*)self);
}

void leaf_finalize(Object_ptr object, void*) {
    leaf_deinit((Leaf*)object);
    MMfree(object);
}

void leaf_init(Leaf* self, BrannocEnv_ptr env) {
    middle_init((Middle*)self, env);
    self->leaf_value = 2;
    // Has to follow middle_init, which stores middle_finalize in the same slot; in the opposite
    // order destroying a Leaf would skip leaf_deinit.
    OBJECT(self)->finalize = leaf_finalize;
}

Leaf* Leaf_create(BrannocEnv_ptr env) {
    Leaf* self = (Leaf*)MMalloc(sizeof(Leaf));
    leaf_init(self, env);
    return self;
}

// A recognisable non-null address with no environment behind it; it may be stored and compared but
// not dereferenced.
BrannocEnv_ptr fake_env() {
    return reinterpret_cast<BrannocEnv_ptr>(0x1000);
}

TEST(ObjectModel, DerivedFinalizeRunsDeinitFromMostDerivedToBase) {
    deinit_log.clear();
    Leaf* leaf = Leaf_create(fake_env());
    EXPECT_EQ(OBJECT(leaf)->finalize, &leaf_finalize);
    EXPECT_EQ(OBJECT(leaf)->copy, &object_copy);
    EXPECT_EQ(EnvObject_get_environment(ENV_OBJECT(leaf)), fake_env());
    Object_destroy(OBJECT(leaf), nullptr);
    EXPECT_EQ(deinit_log, (std::vector<std::string>{"leaf", "middle"}));
}

TEST(ObjectModel, EnvObjectCreateAndDestroyKeepTheEnvironment) {
    EnvObject_ptr object = EnvObject_create(fake_env());
    EXPECT_EQ(EnvObject_get_environment(object), fake_env());
    EXPECT_EQ(OBJECT(object)->finalize, &env_object_finalize);
    EnvObject_destroy(object);
}

TEST(ObjectModel, EnvObjectCopyAuxCopiesVirtualsAndEnvironment) {
    EnvObject_ptr source = EnvObject_create(fake_env());
    // Lives on the stack, so only the source goes to EnvObject_destroy at the end.
    EnvObject destination{};
    env_object_copy_aux(source, &destination);
    EXPECT_EQ(OBJECT(&destination)->finalize, OBJECT(source)->finalize);
    EXPECT_EQ(OBJECT(&destination)->copy, OBJECT(source)->copy);
    EXPECT_EQ(destination.environment, fake_env());
    EnvObject_destroy(source);
}

TEST(ObjectModel, DeinitClearsTheVirtuals) {
    Object object;
    object_init(&object);
    object_deinit(&object);
    EXPECT_EQ(object.finalize, nullptr);
    EXPECT_EQ(object.copy, nullptr);
}

using ObjectModelDeathTest = ::testing::Test;

TEST_F(ObjectModelDeathTest, CopyWithoutOverrideIsUnreachableCode) {
    // The statement runs in a child process, so its exit does not stop the test program.
    EXPECT_EXIT(
        {
            // A static root, so that the leak check at exit does not count the object.
            static EnvObject_ptr object = EnvObject_create(fake_env());
            Object_copy(OBJECT(object));
        },
        ::testing::ExitedWithCode(4), ":[0-9]+:object_copy: reached invalid code\n");
}

TEST_F(ObjectModelDeathTest, DestroyWithoutOverrideIsUnreachableCode) {
    EXPECT_EXIT(
        {
            Object object;
            object_init(&object);
            Object_destroy(&object, nullptr);
        },
        ::testing::ExitedWithCode(4), ":[0-9]+:object_finalize: reached invalid code\n");
}

} // namespace
