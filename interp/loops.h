// The statement routines of the evaluator: loops, conditionals and
// procedure calls, each (node, locals, result slot) -> execution code.
#pragma once

#include "interp/eval.h"

Code interp_children(INTERP node, Frame& fr, Value& pval);
Code interp_spouses(INTERP node, Frame& fr, Value& pval);
Code interp_families(INTERP node, Frame& fr, Value& pval);
Code interp_fornotes(INTERP node, Frame& fr, Value& pval);
Code interp_fornodes(INTERP node, Frame& fr, Value& pval);
Code interp_forindi(INTERP node, Frame& fr, Value& pval);
Code interp_forfam(INTERP node, Frame& fr, Value& pval);
Code interp_indisetloop(INTERP node, Frame& fr, Value& pval);
Code interp_forlist(INTERP node, Frame& fr, Value& pval);
Code interp_traverse(INTERP node, Frame& fr, Value& pval);
Code interp_if(INTERP node, Frame& fr, Value& pval);
Code interp_while(INTERP node, Frame& fr, Value& pval);
Code interp_call(INTERP node, Frame& fr, Value& pval);

// Runs a loop's body once: the code the loop goes on with (OKAY or
// CONTINUE: the next iteration; BREAK: the loop ends with OKAY; FAILED and
// RETURN end it as they are) is the body's code.
// Each iteration is a step of the run.
inline Code loop_body(INTERP node, Frame& fr, Value& pval) {
  if (!take_step(node)) return FAILED;
  return interpret(node->i_body, fr, pval);
}
// True when the loop must stop after a body's code; *result is then the
// loop's own code.
inline bool loop_stops(Code body, Code* result) {
  if (body == OKAY || body == CONTINUE) return false;
  *result = body == BREAK ? OKAY : body;
  return true;
}
