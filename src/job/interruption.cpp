#include "interruption.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "famicom_thread.h"
#include "job_files.h"

namespace {
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Written before the handler is installed and only read by it.
bool g_must_finish = false;
QByteArray g_note, g_still;
volatile sig_atomic_t g_signal = 0;
int g_notice[2] = {-1, -1};  // a pipe: the handler writes one byte at the first interruption

sigset_t interrupting_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  return set;
}

void put(const QByteArray& text) {
  ssize_t ignored = write(STDERR_FILENO, text.constData(), size_t(text.size()));
  (void)ignored;
}

// Only async-signal-safe calls: an atomic store, write, unlink, raise.
void on_interrupt(int signal_number) {
  int saved = errno;
  if (g_signal == 0) {
    g_signal = signal_number;
    request_job_cancel_from_signal();
    put(g_note);
    const char byte = 1;
    ssize_t ignored = write(g_notice[1], &byte, 1);
    (void)ignored;
  } else if (g_must_finish) {
    put(g_still);
  } else {
    discard_pending_output();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
  }
  errno = saved;
}
}  // namespace

void ignore_broken_pipe() { signal(SIGPIPE, SIG_IGN); }

void watch_interruptions(bool must_finish, const QByteArray& note, const QByteArray& still) {
  g_must_finish = must_finish;
  g_note = note;
  g_still = still;
  if (g_notice[0] < 0 && pipe2(g_notice, O_CLOEXEC | O_NONBLOCK) != 0) g_notice[0] = g_notice[1] = -1;
  struct sigaction action = {};
  action.sa_handler = on_interrupt;
  action.sa_mask = interrupting_set();  // one handler at a time
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) sigaction(s, &action, nullptr);
}

int interruption_notice_fd() { return g_notice[0]; }

void block_interruptions_in_this_thread() {
  sigset_t set = interrupting_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void interrupt_for_closed_output() {
  if (g_signal != 0) return;
  g_signal = SIGPIPE;
  request_job_cancel_from_signal();
}

void check_output_open() {
  pollfd out = {STDOUT_FILENO, 0, 0};
  if (poll(&out, 1, 0) == 1 && (out.revents & POLLERR)) interrupt_for_closed_output();
}

int interruption_signal() { return g_signal; }

const char* interruption_name(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "a closed output";
  }
}

void end_by_interruption() {
  int s = g_signal;
  fflush(nullptr);
  // Everything is cleaned up: a core file of SIGQUIT would only be a file left behind.
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  signal(s, SIG_DFL);
  sigset_t set = interrupting_set();
  sigaddset(&set, s);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(s);
  _exit(1);  // a signal whose default is not to end the process
}
