// The evaluator of report programs: statements, loops, calls and
// expressions, the variables of each activation, and the error trace.
// interp/interp.h is the entry point; this header is for the interpreter's
// own modules and the builtins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interp/tree.h"
#include "interp/value.h"

// Execution codes of statements.
enum Code : int { FAILED = 0, OKAY = 1, BREAK = 2, CONTINUE = 3, RETURN = 4 };

// One activation of a procedure or function: its local variables, one slot
// for each name its routine uses (unset while the name is not a local).
struct Frame {
  Value* slots = nullptr;
};

// The state of one run, shared by the evaluator's modules.
struct Run {
  Program* prog = nullptr;
  std::vector<Value> globals;  // by place (Program::globtab)
  int depth = 0;               // procedure and function calls active
  long steps = 0;              // statements and calls run
  long max_steps = 0;          // 0: no bound
  long step_limit = 0;         // max_steps, or the largest long when there is no bound
  long step_bound = 0;         // the next safe point, at most step_limit
  const char* stack_floor = nullptr;  // below this the stack is too deep
  INTERP escaped = nullptr;    // the break or continue that ran outside a loop
};
extern Run* current_run;

// The deepest nesting of procedure and function calls; one more is an
// error of the program.
inline constexpr int MAX_CALL_DEPTH = 10000;

// Runs the statement chain from node; "return" stores its value in pval.
Code interpret(INTERP node, Frame& fr, Value& pval);
// Evaluates an expression into out; false when it failed (the error flag).
inline bool evaluate(INTERP node, Frame& fr, Value& out) { return node->i_eval(node, fr, out); }
// The evaluator of a node of kind 1, 2, 6, 9 or 22 (one that fails for
// any other kind).
EvalFn eval_fn_for(INTERP node);
// A condition with a second expression.
bool evaluate_pair(INTERP node, Frame& fr, Value& out);

// Variables. valueof_iden: the local when there is one, else the global of
// that name, else nothing. assign_iden: into the global when the name is a
// global without a local, else into the locals. insert_local: into the
// locals always (loop variables, conditions with two parts).
inline const Value& valueof_iden(const Frame& fr, const Var& var) {
  static const Value nothing;
  const Value& local = fr.slots[var.slot];
  if (!local.is_unset()) return local;
  if (var.global >= 0) return current_run->globals[static_cast<std::size_t>(var.global)];
  return nothing;
}
// The value of expression a when it is a variable or a constant, read in
// place without evaluating it; null for any other expression.
inline const Value* plain_value(const Frame& fr, INTERP a) {
  if (a->i_type == IIDENT) return &valueof_iden(fr, a->i_var2);
  if (a->i_type == ILITERAL || a->i_type == IICONS) return &a->i_value;
  return nullptr;
}
inline void assign_iden(Frame& fr, const Var& var, Value v) {
  Value& local = fr.slots[var.slot];
  if (local.is_unset() && var.global >= 0)
    current_run->globals[static_cast<std::size_t>(var.global)] = std::move(v);
  else
    local = std::move(v);
}
inline void insert_local(Frame& fr, const Var& var, Value v) {
  fr.slots[var.slot] = std::move(v);
}

// Messages of the run, in the standard-output window: the file and line of
// node ("Error: file \"%s\": line %d: "), then the text.
void print_ierror(INTERP node);
void run_error(INTERP node, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The name of the program file node was read from.
const std::string& file_of(INTERP node);

// Writes a value used as a statement to the report output: a text is
// written, nothing writes nothing, any other kind fails with a message.
bool write_value(INTERP node, const Value& v);

// Steps between the run's safe points, where a caught signal is acted on.
inline constexpr long SAFE_POINT_STEPS = 1 << 16;
// Reached when the steps pass step_bound: at a safe point, acts on a
// caught signal and gives true; past the run's bound, false with the
// message shown.
bool steps_exceeded(INTERP node);
inline bool take_step(INTERP node) {
  return ++current_run->steps <= current_run->step_bound || steps_exceeded(node);
}
