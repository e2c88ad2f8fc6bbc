/*
 * Exercises the generic ls list through its C interface, storing plain integers cast to pointers
 * so that no test has to own item memory. Most tests build a list with make_ls_list, change it
 * through the list, a handle or a generator, and compare list_contents with the expected order.
 * That helper walks both ways and checks the length, so a broken back link or stale count fails
 * even where a test looks just at values. Two parameterized suites cover generator placement and
 * the walk callbacks. Tests that read the shared vector freed must clear it first.
 */
#include "core/utils/list.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The integer is the item itself and is not dereferenced here, so lists can be destroyed without a
// free function.
lsGeneric list_word(intptr_t v) {
    return reinterpret_cast<lsGeneric>(v);
}
intptr_t list_number(lsGeneric v) {
    return reinterpret_cast<intptr_t>(v);
}

lsList make_ls_list(const std::vector<intptr_t>& values) {
    lsList list = lsCreate();
    for (intptr_t v : values) {
        // The null last argument declines the handle of the new item.
        lsNewEnd(list, list_word(v), nullptr);
    }
    return list;
}

// The values first to last, checked against a walk last to first.
std::vector<intptr_t> list_contents(lsList list) {
    std::vector<intptr_t> forward;
    lsGen gen = lsStart(list);
    lsGeneric value;
    // The status ends the loop, not the value, so an item of 0, which is a null pointer, would
    // still be collected.
    while (lsNext(gen, &value, nullptr) == LS_OK) {
        forward.push_back(list_number(value));
    }
    lsFinish(gen);
    std::vector<intptr_t> backward;
    gen = lsEnd(list);
    while (lsPrev(gen, &value, nullptr) == LS_OK) {
        // Inserting at the front undoes the reversed visit: items met as 3, 2, 1 give {1, 2, 3},
        // which must equal the forward walk.
        backward.insert(backward.begin(), list_number(value));
    }
    lsFinish(gen);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(lsLength(list), static_cast<int>(forward.size()));
    return forward;
}

// Negative, zero or positive, as a comparator needs. The test values are small, so narrowing the
// difference to int keeps its sign.
int subtract(lsGeneric a, lsGeneric b) {
    return static_cast<int>(list_number(a) - list_number(b));
}

// File-wide because record_free is a plain function with no context argument. Entries pile up
// across tests until one clears it.
std::vector<intptr_t> freed;
void record_free(lsGeneric v) {
    freed.push_back(list_number(v));
}

TEST(GenericList, EmptyListAnswersNoMore) {
    lsList list = lsCreate();
    lsGen gen = lsStart(list);
    // Starts non-null, like the handle below, so the later null checks prove that lsNext wrote to
    // both outputs even though it had no item.
    lsGeneric value = list_word(1);
    lsHandle handle = reinterpret_cast<lsHandle>(list_word(1));
    EXPECT_EQ(lsNext(gen, &value, &handle), LS_NOMORE);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(handle, nullptr);
    // Made non-null again, since the call above has already nulled it.
    value = list_word(1);
    // Nothing lies before the generator, which counts as a bad parameter. The deletions at the
    // list ends below answer LS_NOMORE instead.
    EXPECT_EQ(lsDelBefore(gen, &value), LS_BADPARAM);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(lsFinish(gen), LS_OK);
    value = list_word(1);
    EXPECT_EQ(lsFirstItem(list, &value, &handle), LS_NOMORE);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(lsLastItem(list, &value, nullptr), LS_NOMORE);
    EXPECT_EQ(lsDelBegin(list, &value), LS_NOMORE);
    EXPECT_EQ(lsDelEnd(list, &value), LS_NOMORE);
    EXPECT_EQ(lsQueryHandle(nullptr), nullptr);
    lsDestroy(list, nullptr);
    lsDestroy(nullptr, nullptr);
}

TEST(GenericList, DelBeforeAtStartOfNonEmptyList) {
    lsList list = make_ls_list({1, 2});
    lsGen gen = lsStart(list);
    lsGeneric value = list_word(9);
    // The position of the generator decides, not the list length: with two items present there is
    // still nothing before the start.
    EXPECT_EQ(lsDelBefore(gen, &value), LS_BADPARAM);
    EXPECT_EQ(value, nullptr);
    // The refused deletion must leave the generator usable and in place, so this removes 1 and
    // leaves {2}.
    EXPECT_EQ(lsDelAfter(gen, &value), LS_OK);
    EXPECT_EQ(list_number(value), 1);
    lsFinish(gen);
    EXPECT_EQ(list_contents(list), std::vector<intptr_t>{2});
    lsDestroyNN(list);
}

TEST(GenericList, EndsAndHandles) {
    lsList list = lsCreate();
    lsHandle h2;
    // The handle is taken while 2 is the sole item. It must keep naming that item after neighbours
    // are added on both sides.
    lsNewEnd(list, list_word(2), &h2);
    lsNewBegin(list, list_word(1), nullptr);
    lsNewEnd(list, list_word(3), nullptr);
    EXPECT_EQ(list_contents(list), (std::vector<intptr_t>{1, 2, 3}));
    EXPECT_EQ(lsQueryHandle(h2), list);
    EXPECT_EQ(list_number(lsFetchHandle(h2)), 2);
    lsGeneric value;
    lsHandle handle;
    EXPECT_EQ(lsFirstItem(list, &value, &handle), LS_OK);
    EXPECT_EQ(list_number(value), 1);
    EXPECT_EQ(lsLastItem(list, &value, nullptr), LS_OK);
    EXPECT_EQ(list_number(value), 3);
    // Unlinks from the middle of {1, 2, 3}. The two deletions below then give 1 and 3, which shows
    // that the neighbours were joined up.
    EXPECT_EQ(lsRemoveItem(h2, &value), LS_OK);
    EXPECT_EQ(list_number(value), 2);
    EXPECT_EQ(lsDelBegin(list, &value), LS_OK);
    EXPECT_EQ(list_number(value), 1);
    EXPECT_EQ(lsDelEnd(list, &value), LS_OK);
    EXPECT_EQ(list_number(value), 3);
    EXPECT_EQ(list_contents(list), std::vector<intptr_t>{});
    lsDestroyNN(list);
}

TEST(GenericList, SingletonAndDestroyFreesFirstToLast) {
    lsHandle handle;
    lsList list = lsSingleton(list_word(7), &handle);
    EXPECT_EQ(list_number(lsFetchHandle(handle)), 7);
    lsNewEnd(list, list_word(8), nullptr);
    freed.clear();
    // Each value goes to record_free in list order, so freed holds 7 and then 8.
    lsDestroy(list, record_free);
    EXPECT_EQ(freed, (std::vector<intptr_t>{7, 8}));
}

TEST(GenericList, GeneratorInsertionsAndDeletions) {
    lsList list = make_ls_list({1, 4});
    lsGen gen = lsStart(list);
    lsGeneric value;
    lsNext(gen, &value, nullptr); // between 1 and 4
    // The new item lands behind the generator, giving 1 2 | 4 with the bar as its position, so the
    // next step forward still yields 4.
    lsInBefore(gen, list_word(2), nullptr);
    EXPECT_EQ(lsNext(gen, &value, nullptr), LS_OK); // unaffected: still 4
    EXPECT_EQ(list_number(value), 4);
    lsPrev(gen, &value, nullptr); // between 2 and 4
    // Lands ahead of the generator, giving 1 2 | 3 4, so this time the next step does return the
    // new item.
    lsInAfter(gen, list_word(3), nullptr);
    EXPECT_EQ(lsNext(gen, &value, nullptr), LS_OK); // the inserted item
    EXPECT_EQ(list_number(value), 3);
    // list_contents uses generators of its own, so gen stays between 3 and 4 for the deletions
    // that follow.
    EXPECT_EQ(list_contents(list), (std::vector<intptr_t>{1, 2, 3, 4}));
    EXPECT_EQ(lsDelBefore(gen, &value), LS_OK); // removes 3
    EXPECT_EQ(list_number(value), 3);
    EXPECT_EQ(lsDelAfter(gen, &value), LS_OK); // removes 4
    EXPECT_EQ(list_number(value), 4);
    // With 3 and 4 gone the generator stands at the end, and nothing after it is the same error as
    // nothing before it.
    EXPECT_EQ(lsDelAfter(gen, &value), LS_BADPARAM);
    lsFinish(gen);
    EXPECT_EQ(list_contents(list), (std::vector<intptr_t>{1, 2}));
    lsDestroyNN(list);
}

struct GenHandleCase {
    int option;
    bool valid;
    // Not read when valid is false, so those cases put 0 here.
    intptr_t next_value; // what lsNext gives from the new generator
};

class GenericListGenHandle : public ::testing::TestWithParam<GenHandleCase> {};

TEST_P(GenericListGenHandle, PlacesGeneratorByOption) {
    lsList list = lsCreate();
    lsHandle middle;
    lsNewEnd(list, list_word(1), nullptr);
    lsNewEnd(list, list_word(2), &middle);
    lsNewEnd(list, list_word(3), nullptr);
    lsGeneric value = nullptr;
    // Also stores the item of the handle in value, whichever side the generator is placed on.
    lsGen gen = lsGenHandle(middle, &value, GetParam().option);
    if (!GetParam().valid) {
        EXPECT_EQ(gen, nullptr);
    } else {
        // Asserts rather than expects, because the calls below need a real generator.
        ASSERT_NE(gen, nullptr);
        EXPECT_EQ(list_number(value), 2);
        EXPECT_EQ(lsNext(gen, &value, nullptr), LS_OK);
        EXPECT_EQ(list_number(value), GetParam().next_value);
        lsFinish(gen);
    }
    lsDestroyNN(list);
}

// In 1, 2, 3 with the handle on 2, placing before it makes lsNext give 2 and placing after it
// gives 3. With both flags set, before wins. Options 0 and 4 must yield a null generator.
INSTANTIATE_TEST_SUITE_P(Cases, GenericListGenHandle,
                         ::testing::Values(GenHandleCase{LS_BEFORE, true, 2},
                                           GenHandleCase{LS_AFTER, true, 3},
                                           GenHandleCase{LS_BEFORE | LS_AFTER, true, 2},
                                           GenHandleCase{0, false, 0}, GenHandleCase{4, false, 0}));

struct WalkCase {
    const char* name;
    bool forward;
    // A plain function pointer, so the lambdas in the cases cannot capture anything.
    lsStatus (*answer)(lsGeneric value, void* arg);
    lsStatus expected_status;
    std::vector<intptr_t> expected_seen;
    // Remaining items first to last, even for a backward walk, whereas expected_seen is in
    // visiting order.
    std::vector<intptr_t> expected_left;
};

class GenericListWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(GenericListWalk, AnswersSteerTheWalk) {
    const WalkCase& c = GetParam();
    lsList list = make_ls_list({1, 2, 3, 4});
    // The walk passes one untyped argument, so the record of visits and the answer function travel
    // together.
    struct Arg {
        std::vector<intptr_t> seen;
        lsStatus (*answer)(lsGeneric, void*);
    } arg{{}, c.answer};
    lsWalkFn walk = [](lsGeneric value, void* a) {
        Arg* self = static_cast<Arg*>(a);
        // Recorded before the answer is known, so items that are deleted or stop the walk count as
        // seen.
        self->seen.push_back(list_number(value));
        return self->answer(value, a);
    };
    lsStatus status = c.forward ? lsForeach(list, walk, &arg) : lsBackeach(list, walk, &arg);
    EXPECT_EQ(status, c.expected_status);
    EXPECT_EQ(arg.seen, c.expected_seen);
    EXPECT_EQ(list_contents(list), c.expected_left);
    lsDestroyNN(list);
}

// A delete answer removes the current item and the walk goes on: backwards over 4, 3, 2, 1,
// deleting the even ones leaves {1, 3}. A stop at 2 returns LS_STOP with 2 seen but kept. The
// answer 7 ends the walk at the first item with LS_BADSTATE and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenericListWalk,
    ::testing::Values(
        WalkCase{
            "all", true, [](lsGeneric, void*) { return LS_OK; }, LS_OK, {1, 2, 3, 4}, {1, 2, 3, 4}},
        WalkCase{"delete_all",
                 true,
                 [](lsGeneric, void*) { return LS_DELETE; },
                 LS_OK,
                 {1, 2, 3, 4},
                 {}},
        WalkCase{"delete_all_backwards",
                 false,
                 [](lsGeneric, void*) { return LS_DELETE; },
                 LS_OK,
                 {4, 3, 2, 1},
                 {}},
        WalkCase{"delete_even_backwards",
                 false,
                 [](lsGeneric v, void*) { return list_number(v) % 2 == 0 ? LS_DELETE : LS_OK; },
                 LS_OK,
                 {4, 3, 2, 1},
                 {1, 3}},
        WalkCase{"stop_at_two",
                 true,
                 [](lsGeneric v, void*) { return list_number(v) == 2 ? LS_STOP : LS_OK; },
                 LS_STOP,
                 {1, 2},
                 {1, 2, 3, 4}},
        WalkCase{"unknown_answer",
                 true,
                 [](lsGeneric, void*) { return 7; },
                 LS_BADSTATE,
                 {1},
                 {1, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(GenericList, SortIsStableMergeSort) {
    lsList list = make_ls_list({3, 1, 2});
    lsSort(list, subtract);
    EXPECT_EQ(list_contents(list), (std::vector<intptr_t>{1, 2, 3}));
    lsGeneric last;
    // Asks for the last item directly, since sorting relinks the list and its end must move to 3.
    lsLastItem(list, &last, nullptr);
    EXPECT_EQ(list_number(last), 3);
    lsDestroyNN(list);

    // Values 10*k + tag; compare by k only: equal keys keep their order.
    list = make_ls_list({31, 12, 33, 14, 15, 36, 17, 22, 11});
    // Dividing before subtracting makes 12 and 17 compare equal. 11 came last among the keys of 1,
    // so it must stay behind 17 despite being smaller.
    lsSort(list, [](lsGeneric a, lsGeneric b) {
        return static_cast<int>(list_number(a) / 10 - list_number(b) / 10);
    });
    EXPECT_EQ(list_contents(list), (std::vector<intptr_t>{12, 14, 15, 17, 11, 22, 31, 33, 36}));
    lsDestroyNN(list);
}

TEST(GenericList, UniqKeepsFirstOfEachRun) {
    lsList list = make_ls_list({1, 1, 2, 2, 2, 3});
    freed.clear();
    // The first of each run of equal neighbours stays and the rest are freed: one 1 and two 2s,
    // hence {1, 2, 2}.
    lsUniq(list, subtract, record_free);
    EXPECT_EQ(list_contents(list), (std::vector<intptr_t>{1, 2, 3}));
    EXPECT_EQ(freed, (std::vector<intptr_t>{1, 2, 2}));
    lsDestroyNN(list);
}

TEST(GenericList, CopyAppendAndJoin) {
    lsList a = make_ls_list({1, 2});
    lsList b = make_ls_list({3});
    // The callback supplies the items of the new list, so copy holds 10 and 20 while a keeps 1 and
    // 2.
    lsList copy = lsCopy(a, [](lsGeneric v) { return list_word(list_number(v) * 10); });
    EXPECT_EQ(list_contents(copy), (std::vector<intptr_t>{10, 20}));
    lsList appended = lsAppend(a, b, nullptr);
    EXPECT_EQ(list_contents(appended), (std::vector<intptr_t>{1, 2, 3}));
    // Extends a in place and leaves b as it was, unlike lsAppend, which built a third list.
    EXPECT_EQ(lsJoin(a, b, nullptr), LS_OK);
    EXPECT_EQ(list_contents(a), (std::vector<intptr_t>{1, 2, 3}));
    // Joining a list to itself must stop after the original three items rather than chase the ones
    // it adds.
    EXPECT_EQ(lsJoin(a, a, nullptr), LS_OK);
    EXPECT_EQ(list_contents(a), (std::vector<intptr_t>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(list_contents(b), std::vector<intptr_t>{3});
    for (lsList l : {a, b, copy, appended}) {
        lsDestroyNN(l);
    }
}

TEST(GenericList, ListsOfListsCopyInnerListsAndShareValues) {
    lsList inner1 = make_ls_list({1, 2});
    lsList inner2 = make_ls_list({3});
    lsList outer1 = lsSingleton(inner1, nullptr);
    lsList outer2 = lsSingleton(inner2, nullptr);
    // The flag makes the result hold new inner lists, so each outer list can later be destroyed
    // together with its own.
    lsList appended = lsAppend(outer1, outer2, LS_COPY_LISTS);
    lsList copied = lsCopyListList(outer1);
    for (lsList outer : {appended, copied}) {
        lsGeneric first;
        lsFirstItem(outer, &first, nullptr);
        EXPECT_NE(first, static_cast<lsGeneric>(inner1)); // a new inner list
        EXPECT_EQ(list_contents(static_cast<lsList>(first)), (std::vector<intptr_t>{1, 2}));
    }
    lsGeneric second;
    lsLastItem(appended, &second, nullptr);
    EXPECT_EQ(list_contents(static_cast<lsList>(second)), std::vector<intptr_t>{3});
    lsDestroyListList(appended);
    lsDestroyListList(copied);
    lsDestroyListList(outer1);
    lsDestroyListList(outer2);
}

} // namespace
