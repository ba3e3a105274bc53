#pragma once
// A call the program makes only on a worker thread (a ping, a poller's read), made by a
// test the same way: on a thread of its own, the test's main thread (the window's
// thread to the parts) waiting for its result. Whatever the call waits for is then a
// worker's wait, as in the program; QtTest's checks stay on the main thread.

#include <future>
#include <utility>

template <typename Call>
auto QvzOnWorker(Call &&call) -> decltype(call())
{
    return std::async(std::launch::async, std::forward<Call>(call)).get();
}
