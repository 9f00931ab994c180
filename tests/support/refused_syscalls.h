// Failures the system gives only in rare trouble (no thread can be created, a priority
// cannot be changed), made real for a test: the kernel refuses the given system calls.
#pragma once

#include <functional>
#include <initializer_list>

namespace test {

// From now on the calling thread, and every thread it starts, sees the system calls
// `numbers` fail with `error` (a seccomp filter; it cannot be lifted, so call it on a
// thread of its own). False when the kernel has no such filters.
bool RefuseSyscalls(std::initializer_list<long> numbers, int error);

// Runs `task` on a thread of its own that sees the system calls `numbers` fail with `error`,
// and waits for it. False, with `task` not run, when the kernel has no such filters.
bool RunRefusingSyscalls(std::initializer_list<long> numbers, int error, const std::function<void()>& task);

// Runs `task` on a thread of its own whose file accesses obey the permission bits even when
// the process runs as root (the thread drops the capabilities that pass over them), and waits
// for it. False, with `task` not run, when the thread cannot drop them.
bool RunHeedingFilePermissions(const std::function<void()>& task);

}  // namespace test
