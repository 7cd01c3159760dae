// What a piece of code answers when an unprivileged user runs it: root may read and write anywhere,
// so a test of access rights run as root runs that code in a child that has become nobody.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// Run's answer, from this process when it is not root's, otherwise from a child that has become
// nobody (uid and gid 65534); "child failed" when the child could not tell it.
inline std::string AsUnprivileged(const std::function<std::string()>& Run) {
  if (geteuid() != 0) return Run();
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    const std::string answer = Run();
    const bool written = write(pipeEnds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    _exit(written ? 0 : 4);
  }
  close(pipeEnds[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "child failed";
}
