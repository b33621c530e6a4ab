#include "store/BackgroundPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace backgroundpriority {
void lowerCurrentThread() {
    // On Linux a nice value belongs to a thread, named by its thread id.
    constexpr int kNice = 10;
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, thread, kNice);
}
} // namespace backgroundpriority
