#ifndef TESTS_SUPPORT_SMALL_STACK_H
#define TESTS_SUPPORT_SMALL_STACK_H

// Runs a test's work on a thread whose stack is small, so that a recursion that grows with its
// input (a walk over a deep tree) overflows at a size a test can build cheaply.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <pthread.h>

namespace test_support {

inline void on_small_stack(const std::function<void()>& work, std::size_t kilobytes = 256) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kilobytes * 1024), 0);
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    const int started =
        pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(started, 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

} // namespace test_support

#endif
