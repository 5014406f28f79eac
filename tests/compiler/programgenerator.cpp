// The program generator: expressions and statements picked at random, kept terminating by
// construction (loop counters no statement assigns, bounded limits and recursion depth).
#include "tests/compiler/programgenerator.h"

namespace {

// Integer globals declared by the dim line in program(). Outside a function they are the only
// source for intVariable and assignable, and inside one they are picked on the 40% of draws that
// skip the locals.
const std::vector<std::string> globalInts = {"a", "b", "c", "d", "e"};
const std::vector<std::string> globalReals = {"x#", "y#", "z#"};
// Comparisons sit beside arithmetic and bitwise operators, so a binary INT expression may yield a
// comparison result that then feeds further arithmetic.
const std::vector<std::string> intOperators = {"+", "-", "*", "/", "%", "and", "or", "xor",
                                               "=", "<>", "<", ">", "<=", ">="};
const std::vector<std::string> realOperators = {"+", "-", "*", "/", "=", "<>", "<", ">", "<=", ">="};
// Index expressions, apart from the deliberate error in case 6 of statement, are wrapped as (expr)
// % arraySize to match the 16 elements of each array.
constexpr int arraySize = 16;  // dim arr(15) and r#(15): indexes 0 to 15

}  // namespace

// Inside a function that has locals, a local is picked with 60% chance and a global otherwise.
// Reading a loop counter here is harmless, so locals includes k0 to k2.
std::string ProgramGenerator::intVariable() {
    if (inFunction && !locals.empty() && chance(60)) return any(locals);
    return any(globalInts);
}

// Same as intVariable but drawn from assignableLocals, which leaves out k0 to k2. The main
// counters i0 to i3 are not in globalInts either, so no generated assignment can stop a loop from
// counting to its limit.
std::string ProgramGenerator::assignable() {
    if (inFunction && !assignableLocals.empty() && chance(60)) return any(assignableLocals);
    return any(globalInts);
}

std::string ProgramGenerator::intExpression(int depth) {
    // At depth 0 or below only the leaf kinds 0 to 2 can be chosen, which ends the recursion.
    // Above that, kinds 8 and 9 both reach the default, so a binary operator is picked 2 times in
    // 10.
    const int kind = depth <= 0 ? pick(3) : pick(10);
    switch (kind) {
    case 0: return intVariable();
    // Small constants from -3 to 17.
    case 1: return std::to_string(pick(21) - 3);
    // A large constant from 100000 to 199999 is chosen 1 time in 5. Two of them multiplied exceed
    // 2147483647.
    case 2: return chance(20) ? std::to_string(100000 + pick(100000)) : intVariable();
    case 3: return "arr((" + intExpression(depth - 1) + ") % " + std::to_string(arraySize) + ")";
    case 4: return "-(" + intExpression(depth - 1) + ")";
    case 5: return "not " + intExpression(depth - 1);
    case 6: return call(depth);
    // land and lor join an INT operand with a comparison from condition.
    case 7: return "(" + intExpression(depth - 1) + (chance(50) ? " land " : " lor ") + condition(depth - 1) + ")";
    default:
        return "(" + intExpression(depth - 1) + " " + any(intOperators) + " " + intExpression(depth - 1) + ")";
    }
}

std::string ProgramGenerator::realExpression(int depth) {
    // Leaves are a REAL global, a literal or an INT variable, so mixed INT and REAL operands
    // occur. Kinds 5 and 6 both reach the binary default.
    const int kind = depth <= 0 ? pick(3) : pick(7);
    switch (kind) {
    case 0: return any(globalReals);
    // The fraction is printed without zero padding: pick(40)=3 and pick(100)=5 give "-7.5".
    case 1: return std::to_string(pick(40) - 10) + "." + std::to_string(pick(100));
    case 2: return intVariable();
    case 3: return "r#((" + intExpression(depth - 1) + ") % " + std::to_string(arraySize) + ")";
    // half# is emitted first in program(), so it is always defined before any expression is
    // generated.
    case 4: return "half#(" + realExpression(depth - 1) + ")";
    default:
        return "(" + realExpression(depth - 1) + " " + any(realOperators) + " " + realExpression(depth - 1) + ")";
    }
}

std::string ProgramGenerator::condition(int depth) {
    // 30% of conditions compare two REAL expressions and the rest compare two INT ones. Both sides
    // share the same depth.
    if (chance(30)) return realExpression(depth) + " " + any({"<", ">", "<=", ">=", "=", "<>"}) + " " + realExpression(depth);
    return intExpression(depth) + " " + any({"<", ">", "<=", ">=", "=", "<>"}) + " " + intExpression(depth);
}

// A call of a function defined before: the recursive one with a bounded depth, or the
// two-parameter one.
std::string ProgramGenerator::call(int depth) {
    // With no function defined yet, a plain variable takes the call's place.
    if (callableFunctions == 0) return intVariable();
    // The argument is taken % 7, which bounds the recursion depth of depth(n), and any n below 1
    // returns at once. For example, depth(3) = depth(2) + 0 = (depth(1) + 2) = ((depth(0) + 1) +
    // 2) = 4. While mix's body is generated, callableFunctions is 1, so mix never calls itself.
    if (callableFunctions == 1 || chance(50)) return "depth((" + intExpression(depth - 1) + ") % 7)";
    return "mix(" + intExpression(depth - 1) + ", " + intExpression(depth - 1) + ")";
}

// Text built by appending: s$ grows by a few characters each time, t$ stays short.
std::string ProgramGenerator::stringStatement() {
    // A term is a one-letter literal, an INT variable, a REAL global or t$, so numbers are
    // concatenated onto text.
    auto term = [&]() -> std::string {
        switch (pick(4)) {
        case 0: return "\"" + std::string(1, char('a' + pick(26))) + "\"";
        case 1: return intVariable();
        case 2: return any(globalReals);
        default: return "t$";
        }
    };
    switch (pick(5)) {
    // t$ is rebuilt from "t" plus one value rather than appended to, which keeps it short.
    case 0: return "t$ = \"t\" + " + (chance(50) ? intVariable() : any(globalReals));
    case 1: return chance(20) ? "s$ = \"\"" : "printr t$";
    // Three picks in five append one or two terms to s$. Only the 20% branch of case 1 empties it
    // again.
    default: return "s$ = s$ + " + term() + (chance(50) ? " + " + term() : "");
    }
}

void ProgramGenerator::statements(int count, int depth, const std::string& indent) {
    for (int i = 0; i < count; ++i) statement(depth, indent);
}

void ProgramGenerator::statement(int depth, const std::string& indent) {
    // Expression depth is one more than statement depth, capped at 3: depth 3 gives 3, depth 0
    // gives 1 and depth -1 gives 0.
    const int e = std::min(depth + 1, 3);
    // At depth 0 or below only the simple kinds 0 to 7 are chosen, so if, for, while and do stop
    // nesting. Kind 14 reaches the default.
    const int kind = depth <= 0 ? pick(8) : pick(15);
    // Each nesting level gets its own counter: i0 to i2 in the main program and k0 to k2 in
    // functions, all declared by dim in program(). Loops only open while loopDepth < 3.
    const std::string counter = (inFunction ? "k" : "i") + std::to_string(loopDepth);
    switch (kind) {
    case 0:
    case 1: {
        // Often the v = v op expression shape of counters and sums.
        const std::string v = assignable();
        // 40% of the time the statement takes the form v = v op expression.
        line(indent, v + " = " + (chance(40) ? v + " " + any({"+", "-", "*", "xor"}) + " " : "") + intExpression(e));
        break;
    }
    case 2: line(indent, any(globalReals) + " = " + realExpression(e)); break;
    case 3:
        line(indent, "arr((" + intExpression(e) + ") % " + std::to_string(arraySize) + ") = " + intExpression(e));
        break;
    case 4: line(indent, "r#((" + intExpression(e) + ") % " + std::to_string(arraySize) + ") = " + realExpression(e)); break;
    case 5: line(indent, "printr " + (chance(70) ? intExpression(e) : realExpression(e))); break;
    case 6:
        // Now and then an error: an index that may lie outside, a divisor that may be 0.
        if (chance(25))
            line(indent, "arr(" + intExpression(1) + ") = 1");
        else
            line(indent, assignable() + " = " + intExpression(1) + " / (" + intExpression(1) + " % 3)");
        break;
    case 7:
        // The main program runs after show is defined, with callableFunctions at 3, so there case
        // 7 always calls the sub show. Inside mix and show, a function result is assigned instead.
        if (inFunction || callableFunctions < 3)
            line(indent, assignable() + " = " + call(e));
        else
            line(indent, "show(" + intExpression(e) + ")");
        break;
    case 8:
    case 9:
        line(indent, "if " + condition(e) + " then");
        statements(1 + pick(3), depth - 1, indent + "  ");
        if (chance(50)) {
            line(indent, "else");
            statements(1 + pick(2), depth - 1, indent + "  ");
        }
        line(indent, "endif");
        break;
    case 10:
        // A fourth nested loop is skipped and emits nothing, so a block may get fewer statements
        // than requested.
        if (loopDepth >= 3) break;
        // The counter starts at 0 to 3 and the limit is a remainder by 6. The step is 1 to 3 in
        // 30% of loops. The body cannot assign the counter.
        line(indent, "for " + counter + " = " + std::to_string(pick(4)) + " to (" + intExpression(1) + ") % 6" +
                         (chance(30) ? " step " + std::to_string(1 + pick(3)) : ""));
        // loopDepth is raised only around the body, so nested loops take the next counter name and
        // siblings reuse this one.
        ++loopDepth;
        statements(1 + pick(3), depth - 1, indent + "  ");
        --loopDepth;
        line(indent, "next");
        break;
    case 11:
        if (loopDepth >= 3) break;
        line(indent, counter + " = 0");
        // The limit is evaluated again on each pass but is always a remainder by 5, while the
        // counter rises by 1 each pass.
        line(indent, "while " + counter + " < (" + intExpression(1) + ") % 5");
        ++loopDepth;
        statements(1 + pick(3), depth - 1, indent + "  ");
        --loopDepth;
        // The increment goes after the body at body indent, so a pass cannot skip it.
        line(indent, "  " + counter + " = " + counter + " + 1");
        line(indent, "wend");
        break;
    case 12:
        if (loopDepth >= 3) break;
        line(indent, counter + " = 0");
        line(indent, "do");
        ++loopDepth;
        statements(1 + pick(2), depth - 1, indent + "  ");
        --loopDepth;
        line(indent, "  " + counter + " = " + counter + " + 1");
        // The counter starts at 0 and rises once per pass, so the loop runs exactly L passes for L
        // from 1 to 4. For example, L=3 runs through counter values 1, 2 and 3.
        line(indent, "loop until " + counter + " >= " + std::to_string(1 + pick(4)));
        break;
    case 13: line(indent, stringStatement()); break;
    default:
        // gosub appears only in the main program, where the tally label exists. Inside functions
        // this kind emits nothing.
        if (!inFunction) line(indent, "gosub tally");
        break;
    }
}

std::string ProgramGenerator::program() {
    // lines is cleared here, but callableFunctions, locals and inFunction are set again step by
    // step below.
    lines.clear();
    line("", "language vornic");
    line("", "dim a, b, c, d, e, x#, y#, z#, arr(15), r#(15), i0, i1, i2, i3, calls, s$, t$");
    line("", "function half#(v#)");
    line("", "  return v# * 0.5 + 1.25");
    line("", "endfunction");

    // Functions see their own parameters and locals; their loops count with locals.
    inFunction = true;
    line("", "function depth(n)");
    // calls counts every invocation of depth and is printed at the end.
    line("", "  calls = calls + 1");
    line("", "  if n < 1 then return 1 endif");
    line("", "  return depth(n - 1) + n % 3");
    line("", "endfunction");
    // From here on, expressions may call depth. The count rises after each definition, so a body
    // only calls functions defined before it.
    callableFunctions = 1;
    // mix's parameters and dim'd locals. t, p and q may be assigned, but the counters may not.
    locals = {"p", "q", "t", "k0", "k1", "k2"};
    assignableLocals = {"p", "q", "t"};
    line("", "function mix(p, q)");
    line("", "  dim t, k0, k1, k2");
    line("", "  t = " + intExpression(2));
    // mix's body nests up to depth 2.
    statements(1 + pick(3), 2, "  ");
    line("", "  return t + " + intExpression(2));
    line("", "endfunction");
    callableFunctions = 2;
    // In show only p may be assigned.
    locals = {"p", "k0", "k1", "k2"};
    assignableLocals = {"p"};
    line("", "sub show(p)");
    line("", "  dim k0, k1, k2");
    statements(1 + pick(2), 1, "  ");
    line("", "  printr p");
    line("", "endsub");
    callableFunctions = 3;
    // Clearing these makes the main program use globals only.
    locals.clear();
    assignableLocals.clear();
    inFunction = false;

    // Values to work on: every global and element set, from the seed.
    for (const std::string& v : globalInts) line("", v + " = " + std::to_string(pick(41) - 20));
    for (const std::string& v : globalReals) line("", v + " = " + std::to_string(pick(20) - 10) + "." + std::to_string(pick(10)));
    // Every array element is set: arr(i) = i * (-3 to 3) + (0 to 8), and r#(i) = i divided by 1.5
    // to 4.5.
    line("", "for i0 = 0 to 15 : arr(i0) = i0 * " + std::to_string(pick(7) - 3) + " + " + std::to_string(pick(9)) +
                 " : r#(i0) = i0 / " + std::to_string(1 + pick(4)) + ".5 : next");
    // The main body has 6 to 17 top-level statements at depth 3.
    statements(6 + pick(12), 3, "");
    line("", "printr a; \" \"; b; \" \"; c; \" \"; d; \" \"; e; \" \"; calls");
    line("", "printr x#; \" \"; y#; \" \"; z#");
    line("", "printr s$; \" \"; t$");
    // end comes before the tally label, so the subroutine runs only through gosub.
    line("", "end");
    line("", "tally:");
    line("", "  e = e + 1");
    line("", "  return");

    std::string text;
    // A newline follows every line, the last one included.
    for (const std::string& l : lines) text += l + "\n";
    return text;
}
