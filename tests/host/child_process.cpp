/*
 * Forks, runs the body there and folds the wait status into one int.
 */
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

int runInChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        alarm(10);
        // _exit skips inherited exit handlers and stdio flushes.
        _exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
