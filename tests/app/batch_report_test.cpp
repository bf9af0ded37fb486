// kinloom-batch DATABASE report PROGRAM [OUTPUT]: the report written to
// OUTPUT or standard output, messages and traces on standard error,
// questions answered from standard input, and the exit status; and the
// batch port's answers, one line of standard input each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_port.h"
#include "btree/btree.h"
#include "common/import_db.h"
#include "common/run_batch.h"
#include "common/scratch_dir.h"
#include "common/smiths.h"

namespace {

class BatchReport : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(fixture::make_db(dir / "db", write(dir / "smiths.ged", smiths_ged), &why)) << why;
  }
  std::string write(const std::string& path, std::string_view text) {
    write_file(path, std::string(text));
    return path;
  }
  Ran report(const std::string& program, const std::vector<std::string>& extra = {},
             const std::string& input = "") {
    write(dir / "prog", program);
    std::vector<std::string> args{"db", "report", "prog"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_batch(args, dir.path(), {}, input);
  }
  ScratchDir dir;
};

TEST_F(BatchReport, ToStandardOutput) {
  Ran r = report("proc main() { forindi(i, n) { if (lt(n, 4)) { name(i, 0) nl() } } }");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "John Smith\nMary Jones\nAnn Smith\n");
  EXPECT_EQ(r.err, "The program was run successfully.\n");
}

TEST_F(BatchReport, ToAnOutputFile) {
  write(dir / "out.txt", "old");
  Ran r = report("proc main() { print(\"printed\") name(indi(\"I2\")) }", {"out.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read_file(dir / "out.txt"), "Mary JONES");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "printedThe program was run successfully.\n");
  // A program that writes nothing still leaves its (empty) output file.
  r = report("proc main() { set(x, 1) }", {"empty.txt"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "empty.txt"));
}

TEST_F(BatchReport, QuestionsAreAnsweredFromStandardInput) {
  // Standard output took the first text; the file the program then chose
  // cannot be made, so the next output asks for one, and the answer comes
  // from standard input.
  Ran r = report("proc main() { \"first\" newfile(\"no/such/dir/x\", 0) \"text\" }", {}, "asked.txt\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "first");
  EXPECT_EQ(read_file(dir / "asked.txt"), "text");
  EXPECT_EQ(r.err, "Could not open file no/such/dir/x (No such file or directory)\nThe program was run successfully.\n");
}

TEST_F(BatchReport, AfterTheEndOfInputEveryQuestionGetsTheEmptyAnswer) {
  // "x" is no number, so getint asks again and meets the end: 0. Every
  // later question gets the empty answer, and the program runs to its end.
  Ran r = report("proc main() { getstr(s) \"[\" s \"]\" getint(n) \" n=\" d(n) getint(m, \"More?\") \" m=\" d(m)"
                 " set(p, 5) getindi(p) getstr(t) \" [\" t \"] \" d(p) }",
                 {}, "hello\nx\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "[hello] n=0 m=0 [] 5");
  EXPECT_EQ(r.err, "The program was run successfully.\n");
}

TEST_F(BatchReport, FailuresAndTheirTrace) {
  Ran r = report("proc main() {\n \"partial\" call p()\n}\nproc p() { set(1, 2) }");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "partial");
  EXPECT_EQ(r.err,
            "Error: file \"prog\": line 4: argument 1 of `set' must be a variable.\n"
            "Error: file \"prog\": line 4: in function: `set'\n"
            "Error: file \"prog\": line 2: in procedure call\n"
            "The program was not run because of errors.\n");
  r = report("proc main() {");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Syntax Error: prog: line 1\nThe program contains errors.\n");
  r = run_batch({"db", "report", "missing"}, dir.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Error: file \"missing\" not found.\nThe program contains errors.\n");
  r = run_batch({"db", "report"}, dir.path());
  EXPECT_EQ(r.code, 2);
}

TEST(BatchPortAnswers, OneLineOfStandardInputEach) {
  std::istringstream input("  first  \n2\nnot a number\ny\n");
  std::streambuf* old = std::cin.rdbuf(input.rdbuf());
  BatchPort port(stdout, stderr);
  port.reading_answers = true;
  EXPECT_EQ(port.ask_for_string("Q", "enter string: "), "first");
  EXPECT_EQ(port.choose_from_list("T", {"a", "b", "c"}), 1);
  EXPECT_EQ(port.choose_from_list("T", {"a", "b"}), -1);
  EXPECT_EQ(port.ask_for_char("Q", "enter y or n: ", "yYnN"), 'y');
  EXPECT_FALSE(port.input_ended());
  EXPECT_EQ(port.ask_for_string("Q", "enter string: "), "");
  EXPECT_TRUE(port.input_ended());
  std::cin.rdbuf(old);
  std::cin.clear();
}

}  // namespace

// A report that runs on is stopped by an interrupt or a termination at its
// next safe point: the signal's text, the database closed (its reader
// count put back, nothing to repair), then the abort.
TEST(BatchReportSignals, AnEndlessReportEndsInOrder) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    ScratchDir dir;
    std::string why;
    write_file(dir / "smiths.ged", std::string(smiths_ged));
    ASSERT_TRUE(fixture::make_db(dir / "db", dir / "smiths.ged", &why)) << why;
    write_file(dir / "prog", "proc main() { print(\"started\") set(n, 0) while (1) { incr(n) } }");
    const std::string err = dir / "err";
    pid_t pid = fork();
    if (pid == 0) {
      int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      exec_batch({"db", "report", "prog"}, dir.path());
    }
    // Until the report is running.
    for (int i = 0; i < 500 && read_file(err).find("started") == std::string::npos; ++i) usleep(10000);
    usleep(50000);
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    EXPECT_NE(read_file(err).find("signal " + std::to_string(sig) + ":"), std::string::npos) << read_file(err);
    BTREE bt = openbtree(dir / "db", false, true);
    ASSERT_NE(bt, nullptr) << "bterrno " << bterrno;
    EXPECT_FALSE(brepaired(bt));
    closebtree(bt);
  }
}
