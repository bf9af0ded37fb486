// The evaluator: statement chains, expressions, user function and
// procedure calls, variables, the error trace, and the calling convention
// of the builtins (Call).
#include "interp/eval.h"

#include <cstdarg>
#include <cstdint>
#include <memory>

#include "interp/builtins.h"
#include "interp/fast_ops.h"
#include "interp/loops.h"
#include "interp/output.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/strings.h"
#include "support/user_port.h"

Run* current_run = nullptr;

namespace {

// The slots of the activations, on a stack of large chunks: a call takes
// its routine's slots from the top and gives them back when it returns.
class SlotStack {
 public:
  struct Mark {
    std::size_t chunk = 0;
    std::size_t used = 0;
  };

  Value* alloc(int n, Mark* m) {
    const auto need = static_cast<std::size_t>(n);
    *m = Mark{cur_, used_};
    if (used_ + need > cap_) {
      std::size_t next = chunks_.empty() ? 0 : cur_ + 1;
      if (next >= chunks_.size()) chunks_.emplace_back();
      Chunk& c = chunks_[next];
      if (c.cap < need) {
        c.cap = std::max<std::size_t>(need, 1 << 14);
        c.slots = std::make_unique<Value[]>(c.cap);
      }
      cur_ = next;
      used_ = 0;
      cap_ = c.cap;
      base_ = c.slots.get();
    }
    Value* p = base_ + used_;
    used_ += need;
    for (int i = 0; i < n; ++i) p[i].make_unset();
    return p;
  }

  void release(Value* p, int n, const Mark& m) {
    for (int i = 0; i < n; ++i) p[i].clear();
    if (cur_ != m.chunk) {
      cur_ = m.chunk;
      cap_ = chunks_[cur_].cap;
      base_ = chunks_[cur_].slots.get();
    }
    used_ = m.used;
  }

 private:
  struct Chunk {
    std::unique_ptr<Value[]> slots;
    std::size_t cap = 0;
  };
  std::vector<Chunk> chunks_;
  std::size_t cur_ = 0;
  std::size_t used_ = 0;
  std::size_t cap_ = 0;  // of the current chunk (0 before the first)
  Value* base_ = nullptr;
};

SlotStack slots;

// The locals of one activation of a routine, given back at its end.
class Activation {
 public:
  explicit Activation(const Routine* r) : n_(r->nslots) {
    frame.slots = slots.alloc(n_, &mark_);
  }
  ~Activation() { slots.release(frame.slots, n_, mark_); }
  Activation(const Activation&) = delete;
  Activation& operator=(const Activation&) = delete;

  Frame frame;

 private:
  int n_;
  SlotStack::Mark mark_;
};

// Counts the calls active, for the bound on their nesting.
struct DepthGuard {
  DepthGuard() { ++current_run->depth; }
  ~DepthGuard() { --current_run->depth; }
};

// The trace line of a failed statement (none for kinds without one).
const char* trace_text(std::uint8_t type) {
  switch (type) {
    case ICHILDREN: return trchil;
    case ISPOUSES: return trspou;
    case IFAMILIES: return trfami;
    case IFORINDISET: return triset;
    case IFORINDI: return trindi;
    case IFORFAM: return trffam;
    case IFORLIST: return trlist;
    case IFORNOTES: return trnote;
    case IFORNODES: return trnode;
    case ITRAVERSE: return trtrav;
    case IIF: return trif;
    case IWHILE: return trwhil;
    case IPCALL: return trcall;
    case IRETURN: return trretn;
    default: return nullptr;
  }
}

void trace(INTERP node) {
  print_ierror(node);
  if (node->i_type == IBCALL || node->i_type == IFCALL)
    stdout_printf(trfunc, node->i_name->c_str());
  else if (const char* t = trace_text(node->i_type))
    stdout_printf("%s", t);
}

Code run_statement(INTERP node, Frame& fr, Value& pval) {
  switch (node->i_type) {
    case ICHILDREN: return interp_children(node, fr, pval);
    case ISPOUSES: return interp_spouses(node, fr, pval);
    case IFAMILIES: return interp_families(node, fr, pval);
    case IFORINDISET: return interp_indisetloop(node, fr, pval);
    case IFORINDI: return interp_forindi(node, fr, pval);
    case IFORFAM: return interp_forfam(node, fr, pval);
    case IFORLIST: return interp_forlist(node, fr, pval);
    case IFORNOTES: return interp_fornotes(node, fr, pval);
    case IFORNODES: return interp_fornodes(node, fr, pval);
    case ITRAVERSE: return interp_traverse(node, fr, pval);
    case IIF: return interp_if(node, fr, pval);
    case IWHILE: return interp_while(node, fr, pval);
    case IPCALL: return interp_call(node, fr, pval);
    default: FATAL();
  }
}

// Builtins are not counted as steps: they end by themselves. Steps are
// what can repeat without bound: calls of the program's routines and
// iterations of loops.
__attribute__((noinline)) bool evaluate_func(INTERP node, Frame& fr, Value& out) {
  Call c(node, fr);
  out = node->i_builtin->ft_eval(c);
  return !c.failed();
}

// A break or continue that reached the end of a routine's body.
void report_escape() {
  if (INTERP e = current_run->escaped)
    run_error(e, brkout, e->i_type == IBREAK ? "break" : "continue");
  current_run->escaped = nullptr;
}

// Binds the arguments of call (evaluated in the caller's frame) to the
// parameters of def in the callee's frame. False when an argument failed
// or the counts differ (mismatch message shown).
inline bool bind_args(INTERP call, Frame& caller, INTERP def, Frame& callee) {
  INTERP arg = call->i_args;
  INTERP parm = def->i_args;
  for (; arg && parm; arg = arg->i_next, parm = parm->i_next) {
    Value& slot = callee.slots[parm->i_var2.slot];
    // A variable or a constant (the common case) is copied straight into
    // the slot.
    if (const Value* v = plain_value(caller, arg)) {
      slot = *v;
      continue;
    }
    if (!evaluate(arg, caller, slot)) return false;
  }
  if (arg || parm) {
    stdout_printf(misarg, call->i_name->c_str());
    return false;
  }
  return true;
}

// Why a call may not go one level deeper (the bound on nesting, the
// stack), shown; always false.
__attribute__((noinline, cold)) bool refuse_call(INTERP node) {
  if (current_run->depth >= MAX_CALL_DEPTH)
    run_error(node, calldp, MAX_CALL_DEPTH);
  else
    run_error(node, nestdp);
  return false;
}

// Counts a step (acting at a safe point, failing past the run's bound) and
// checks that a call may go one level deeper. Builtins nest no deeper than
// the program text does; calls of the program's own routines are what can
// use up the stack.
inline bool may_call(INTERP node) {
  Run& run = *current_run;
  if (!take_step(node)) return false;
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  if (run.depth >= MAX_CALL_DEPTH ||
      reinterpret_cast<std::uintptr_t>(here) < reinterpret_cast<std::uintptr_t>(run.stack_floor))
    return refuse_call(node);
  return true;
}

// A call of a procedure or function: its arguments bound to the
// definition's parameters, its body run with the result slot given. The
// code the body ended with (OKAY, RETURN), or FAILED.
inline Code call_routine(INTERP node, Frame& fr, Value& slot) {
  INTERP def = node->i_def;
  if (!def) {
    if (node->i_type == IFCALL)
      stdout_printf(undfun, node->i_line, node->i_name->c_str());
    else
      stdout_printf(undprc, node->i_name->c_str());
    return FAILED;
  }
  if (!may_call(node)) return FAILED;
  Activation act(def->i_routine);
  if (!bind_args(node, fr, def, act.frame)) return FAILED;
  DepthGuard depth;
  Code code = interpret(def->i_body, act.frame, slot);
  if (code == BREAK || code == CONTINUE) {
    report_escape();
    return FAILED;
  }
  return code;
}

bool evaluate_ufunc(INTERP node, Frame& fr, Value& out) {
  // The function's result slot is out itself.
  if (call_routine(node, fr, out) != FAILED) return true;
  out.clear();
  return false;
}

}  // namespace

// Variables ----------------------------------------------------------------

// Messages -----------------------------------------------------------------

const std::string& file_of(INTERP node) { return current_run->prog->file_name(node->i_file); }

void print_ierror(INTERP node) { stdout_printf(ierror, file_of(node).c_str(), node->i_line); }

namespace {
void vrun_error(INTERP node, const char* fmt, std::va_list ap) {
  print_ierror(node);
  std::string s = vstrprintf(fmt, ap);
  stdout_printf("%s", s.c_str());
}
}  // namespace

void run_error(INTERP node, const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  vrun_error(node, fmt, ap);
  va_end(ap);
}

bool write_value(INTERP node, const Value& v) {
  if (v.is_none()) return true;
  if (!v.is(Kind::text)) {
    run_error(node, outknd, kind_name(v.kind()));
    return false;
  }
  poutput(v.as_text());
  return true;
}

bool steps_exceeded(INTERP node) {
  Run& run = *current_run;
  if (run.steps <= run.step_limit) {
    check_signals();
    run.step_bound = run.step_limit - run.steps > SAFE_POINT_STEPS ? run.steps + SAFE_POINT_STEPS : run.step_limit;
    return true;
  }
  run_error(node, stepmx, run.max_steps);
  return false;
}

// Expressions ----------------------------------------------------------------

namespace {

bool eval_iden(INTERP node, Frame& fr, Value& out) {
  out = valueof_iden(fr, node->i_var2);
  return true;
}

bool eval_constant(INTERP node, Frame&, Value& out) {
  out = node->i_value;
  return true;
}

bool eval_other(INTERP, Frame&, Value& out) {
  out = Value();
  return false;
}

}  // namespace

EvalFn eval_fn_for(INTERP node) {
  switch (node->i_type) {
    case IIDENT: return eval_iden;
    case IBCALL: {
      EvalFn fast = fast_eval_of(node);
      return fast ? fast : evaluate_func;
    }
    case IFCALL: return evaluate_ufunc;
    case IICONS:
    case ILITERAL: return eval_constant;
    default: return eval_other;
  }
}

bool evaluate_pair(INTERP node, Frame& fr, Value& out) {
  INTERP second = node->i_next;
  if (node->i_type != IIDENT) {
    run_error(node, cndvar);
    return false;
  }
  if (!evaluate(second, fr, out)) return false;
  insert_local(fr, node->i_var2, out);
  return true;
}

// Statements ---------------------------------------------------------------

Code interpret(INTERP node, Frame& fr, Value& pval) {
  pval = Value();
  for (; node; node = node->i_next) {
    switch (node->i_type) {
      case ILITERAL: poutput(node->i_value.as_text()); break;
      case IIDENT:
        if (!write_value(node, valueof_iden(fr, node->i_var2))) return FAILED;
        break;
      case IBCALL:
      case IFCALL: {
        Value v;
        bool ok = node->i_type == IBCALL ? evaluate(node, fr, v) : evaluate_ufunc(node, fr, v);
        if (!ok || !write_value(node, v)) {
          trace(node);
          return FAILED;
        }
        break;
      }
      case IBREAK:
        current_run->escaped = node;
        return BREAK;
      case ICONTINUE:
        current_run->escaped = node;
        return CONTINUE;
      case IRETURN:
        // A failing return value fails the statement (it is not taken as
        // nothing).
        if (!node->i_argv.empty() && !evaluate(node->i_argv[0], fr, pval)) {
          trace(node);
          return FAILED;
        }
        return RETURN;
      case IPROCDEF: FATAL();
      case ICHILDREN:
      case ISPOUSES:
      case IFAMILIES:
      case IFORINDISET:
      case IFORINDI:
      case IFORFAM:
      case IFORLIST:
      case IFORNOTES:
      case IFORNODES:
      case ITRAVERSE:
      case IWHILE:
      case IPCALL: {
        Code code = run_statement(node, fr, pval);
        if (code == OKAY) break;
        if (code == FAILED) trace(node);
        return code;
      }
      case IIF: {
        bool truth;
        INTERP c = node->i_expr;
        if (!c->i_cond(c, fr, &truth)) {
          trace(node);
          return FAILED;
        }
        INTERP branch = truth ? node->i_args : node->i_else;
        if (!branch) break;
        // A branch that only returns, breaks or continues (if (...) {
        // return(x) }) is run here, as a chain of its own would run it.
        if (!branch->i_next && (branch->i_type == IRETURN || branch->i_type == IBREAK ||
                                branch->i_type == ICONTINUE)) {
          pval = Value();
          if (branch->i_type != IRETURN) {
            current_run->escaped = branch;
            return branch->i_type == IBREAK ? BREAK : CONTINUE;
          }
          if (!branch->i_argv.empty() && !evaluate(branch->i_argv[0], fr, pval)) {
            trace(branch);
            trace(node);
            return FAILED;
          }
          return RETURN;
        }
        Code code = interpret(branch, fr, pval);
        if (code == OKAY) break;
        if (code == FAILED) trace(node);
        return code;
      }
      default:
        stdout_printf(itypms, node->i_type);
        stdout_printf("%s", huhmsg);
        return FAILED;
    }
  }
  return OKAY;
}

Code interp_if(INTERP node, Frame& fr, Value& pval) {
  bool truth;
  if (!node->i_expr->i_cond(node->i_expr, fr, &truth)) return FAILED;
  if (truth) return interpret(node->i_args, fr, pval);
  if (node->i_else) return interpret(node->i_else, fr, pval);
  return OKAY;
}

Code interp_while(INTERP node, Frame& fr, Value& pval) {
  INTERP c = node->i_expr;
  for (;;) {
    bool truth;
    if (!c->i_cond(c, fr, &truth)) return FAILED;
    if (!truth) return OKAY;
    Code result;
    if (loop_stops(loop_body(node, fr, pval), &result)) return result;
  }
}

Code interp_call(INTERP node, Frame& fr, Value& pval) {
  return call_routine(node, fr, pval) == FAILED ? FAILED : OKAY;
}

// Running a routine from outside (the starting procedure) ----------------------

Code run_routine(INTERP def, const std::vector<Value>& args) {
  Activation act(def->i_routine);
  std::size_t i = 0;
  for (INTERP p = def->i_args; p && i < args.size(); p = p->i_next, ++i)
    insert_local(act.frame, p->i_var2, args[i]);
  Value result;
  Code code = interpret(def->i_body, act.frame, result);
  if (code == BREAK || code == CONTINUE) report_escape();
  return code;
}

// The calling convention -------------------------------------------------------

bool Call::evaluated(INTERP a, Value& out) {
  if (evaluate(a, frame_, out)) return true;
  failed_ = true;
  return false;
}

bool Call::of_kind_slow(int i, Kind k, Value& out) {
  INTERP a = arg(i);
  if (a->i_type == IIDENT) {
    out = valueof_iden(frame_, a->i_var2);
  } else if (!evaluate(a, frame_, out)) {
    failed_ = true;
    return false;
  }
  if (out.is(k) || out.is_none()) return true;
  kind_error(i, kind_name(k), out);
  return false;
}

bool Call::integer_slow(int i, std::int32_t& out) {
  INTERP a = arg(i);
  if (a->i_type == IIDENT) {
    const Value& v = valueof_iden(frame_, a->i_var2);
    kind_error(i, kind_name(Kind::integer), v);
    return false;
  }
  Value v;
  if (!of_kind(i, Kind::integer, v)) return false;
  out = v.as_int();
  return true;
}

namespace {
bool record_of(Call& c, int i, Kind k, Kind other, const char* expected, CacheRef& out) {
  Value v;
  if (!c.value(i, v)) return false;
  if (v.is(k)) {
    out = v.as_record();
    return true;
  }
  out = CacheRef();
  if (v.is_none() || v.is(other)) return true;
  c.kind_error(i, expected, v);
  return false;
}
}  // namespace

bool Call::record_slow(int i, Kind k, CacheRef& out) {
  const Kind other = k == Kind::person ? Kind::family : Kind::person;
  return record_of(*this, i, k, other, kind_name(k), out);
}

bool Call::not_variable(int i) {
  fail(argvar, i + 1, name());
  return false;
}

Value Call::fail() {
  failed_ = true;
  return Value();
}

Value Call::fail(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  vrun_error(node_, fmt, ap);
  va_end(ap);
  return fail();
}

Value Call::kind_error(int i, const char* expected, const Value& got) {
  return fail(argknd, i + 1, name(), expected, kind_name(got.kind()));
}

Value Call::not_built() { return fail(notblt, name()); }
