#include "RefusedLocks.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace {

#if defined(__x86_64__)
constexpr unsigned ThisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned ThisArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "the architecture's seccomp name is missing here"
#endif

// Installs the filter on the calling thread; 0, or the reason it could not be.
int refuseLocksOnThisThread(int errorNumber)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ThisArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(errorNumber) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Without new privileges for the thread, an unprivileged process may filter its own calls.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return errno;
    return 0;
}

} // namespace

bool RunWhereLocksAreRefused(int errorNumber, const std::function<void()>& work, QString* error)
{
    int failure = 0;
    std::thread worker([&] {
        failure = refuseLocksOnThisThread(errorNumber);
        if (failure == 0)
            work();
    });
    worker.join();
    if (failure != 0)
        *error = QStringLiteral("the system's refusal of locks cannot be set up (seccomp): ") + QString::fromLocal8Bit(std::strerror(failure));
    return failure == 0;
}
