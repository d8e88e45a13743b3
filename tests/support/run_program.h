// Runs a program as a user would from a shell: standard output thrown
// away, standard error kept in a file and read back, the exit status kept
// (-1 when the program could not be started or did not exit).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace cvtest {

struct Ran {
  int status = -1;
  std::string err;
};

// args[0] is the program's path; env is its environment (this process's
// when null); standard error goes to errPath.
inline Ran run_program(std::vector<std::string> args, const std::string &errPath,
                       char *const *env = nullptr) {
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  Ran ran;
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env ? env : environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(errPath);
  std::stringstream text;
  text << in.rdbuf();
  ran.err = text.str();
  return ran;
}

} // namespace cvtest
