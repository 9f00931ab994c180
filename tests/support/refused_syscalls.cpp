/*
 * Makes chosen system calls fail, or file permissions count even for root, within one thread. Such
 * changes stay with the thread that makes them, so RunOnThread applies them on a fresh worker and
 * leaves the caller as it was. Its result tells whether the preparation worked, not how the task
 * went.
 */
#include "support/refused_syscalls.h"

#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <thread>
#include <vector>

namespace test {
namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this machine"
#endif

// Takes the capabilities that override file permissions out of the calling thread's
// effective set (capabilities belong to each thread).
bool DropFilePermissionOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  // The set read above is kept except for these three bits, which all have numbers below 32 and so
  // lie in the first word.
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
  return syscall(SYS_capset, &header, data) == 0;
}

bool RunOnThread(const std::function<bool()>& prepare, const std::function<void()>& task) {
  bool prepared = false;
  std::thread worker([&] {
    prepared = prepare();
    if (prepared) task();
  });
  // The join also makes the worker's write to prepared visible here. An exception leaving the task
  // would end the program.
  worker.join();
  return prepared;
}

}  // namespace

// Call numbers differ between architectures, so the filter checks the architecture first and
// allows everything on a foreign one.
bool RefuseSyscalls(std::initializer_list<long> numbers, int error) {
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  // A match falls through to the error return; otherwise one instruction is skipped, to the next
  // comparison. Two numbers give 4 + 2 * 2 + 1 = 9 instructions.
  for (const long number : numbers) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  // Without the first setting, an unprivileged thread may not install a filter.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

bool RunRefusingSyscalls(std::initializer_list<long> numbers, int error, const std::function<void()>& task) {
  return RunOnThread([&] { return RefuseSyscalls(numbers, error); }, task);
}

bool RunHeedingFilePermissions(const std::function<void()>& task) {
  return RunOnThread(DropFilePermissionOverride, task);
}

}  // namespace test
