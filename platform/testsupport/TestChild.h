#pragma once

// Tests only: a child process of a test that ends with it.

#include <sys/types.h>

namespace kv::test {

// fork(), with the child asking for SIGKILL once the test goes
// (PR_SET_PDEATHSIG), and ending at once when the test went already, so
// that a test ended by its runner (SIGTERM, a timeout's SIGKILL) leaves no
// child of its own behind, whatever the child blocks or handles. Answers
// as fork() does.
pid_t forkEndingWithTest();

} // namespace kv::test
