#include "support/fatal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <unistd.h>

#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "support/session.h"

namespace {
// Standard-output text goes to stderr, where death tests look.
struct StderrPort : StdioPort {
  void stdout_text(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
};
StderrPort stderr_port;
void note_cleanup() { stdout_printf("cleanup ran\n"); }
}  // namespace

TEST(FatalDeathTest, ShowsModuleAndLineThenCleansUp) {
  EXPECT_DEATH(
      {
        set_user_port(&stderr_port);
        set_final_cleanup(note_cleanup);
        __fatal("store.cpp", 81);
      },
      "FATAL: store.cpp: line 81\n(.|\n)*cleanup ran");
}

// A signal from outside is only noted where it lands; the program acts on
// it at its next safe point, with the text, the clean-up and the abort.
TEST(FatalDeathTest, SignalIsActedOnAtTheNextSafePoint) {
  struct Case {
    int sig;
    const char* text;
  };
  for (Case c : {Case{SIGHUP, "signal 1:HANGUP\n"}, Case{SIGINT, "signal 2:INTERRUPT\n"},
                 Case{SIGTERM, "signal 15:TEMINATE FROM KILL\n"}}) {
    EXPECT_DEATH(
        {
          set_user_port(&stderr_port);
          set_final_cleanup(note_cleanup);
          set_signals();
          std::raise(c.sig);
          // Nothing happened inside the handler.
          if (pending_signal() != c.sig) std::_Exit(7);
          std::fputs("before the safe point\n", stderr);
          check_signals();
          std::_Exit(8);
        },
        std::string("before the safe point\n") + c.text + "(.|\n)*cleanup ran")
        << c.text;
  }
}

TEST(FatalDeathTest, SafePointWithoutSignalGoesOn) {
  EXPECT_EXIT(
      {
        set_signals();
        check_signals();
        std::_Exit(pending_signal() == 0 ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
}

// A second signal before the first was acted on, and a fault signal, end
// the process from the handler: the text is written there, and no
// clean-up that could run into the C library's locks is attempted.
TEST(FatalDeathTest, SecondSignalOrFaultEndsAtOnce) {
  EXPECT_DEATH(
      {
        set_user_port(&stderr_port);
        set_final_cleanup(note_cleanup);
        set_signals();
        std::raise(SIGINT);
        std::raise(SIGTERM);
        std::_Exit(7);
      },
      "^signal 2:INTERRUPT\n$");
  EXPECT_DEATH(
      {
        set_user_port(&stderr_port);
        set_final_cleanup(note_cleanup);
        set_signals();
        std::raise(SIGSEGV);
        std::_Exit(7);
      },
      "^signal 11:SEGMENTATION ERROR\n$");
}

// Noting a signal wakes a wait on the wake descriptor.
TEST(FatalDeathTest, NotedSignalWakesAWait) {
  EXPECT_EXIT(
      {
        set_signals();
        int fd = signal_wake_fd();
        if (fd < 0) std::_Exit(5);
        char c;
        if (::read(fd, &c, 1) > 0) std::_Exit(6);  // nothing before the signal
        std::raise(SIGTERM);
        std::_Exit(::read(fd, &c, 1) == 1 ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST(Fatal, SignalTexts) {
  EXPECT_STREQ(signal_text(SIGINT), "INTERRUPT");
  EXPECT_STREQ(signal_text(SIGTERM), "TEMINATE FROM KILL");
  EXPECT_STREQ(signal_text(SIGSEGV), "SEGMENTATION ERROR");
  EXPECT_STREQ(signal_text(SIGPIPE), "PIPE WRITE");
}

TEST(FatalDeathTest, IgnoredInterruptStaysIgnored) {
  // Started with interrupts ignored, as from a background shell: an
  // interrupt does nothing, and the process goes on to exit normally.
  EXPECT_EXIT(
      {
        std::signal(SIGINT, SIG_IGN);
        set_signals();
        std::raise(SIGINT);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST(AllocLog, LogsAllocationsAndReleases) {
  ScratchDir dir;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  // A link planted under the log's name is replaced, not written through.
  ScratchDir outside;
  write_file(outside / "precious", "keep me\n");
  ASSERT_EQ(symlink((outside / "precious").c_str(), "alloc.log"), 0);
  alloclog = 1;
  EXPECT_EQ(__allocate(0, "mod.cpp", 5), nullptr);
  void* p = __allocate(12, "mod.cpp", 81);
  __deallocate(p, "mod.cpp", 90);
  alloc_out("");  // flushes nothing by itself; the log is read below
  alloclog = 0;
  ASSERT_EQ(chdir(cwd), 0);
  std::fflush(nullptr);
  std::string log = read_file(dir / "alloc.log");
  std::string addr = std::to_string(reinterpret_cast<std::uintptr_t>(p));
  EXPECT_NE(log.find("A  mod.cpp\t81\t12\t" + addr + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("F  mod.cpp\t90\t\t" + addr + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("mod.cpp\t5\t"), std::string::npos);
  EXPECT_EQ(read_file(outside / "precious"), "keep me\n");
}
