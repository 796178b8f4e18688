// 'function M::g()' looks M up in this and the root, never among the locals, as Squirrel 3.1 does
// (a local M used to take the function).
M <- {}
local M = {}
function M::g() { return "the root's" }
print(::M.g() + "\n") // expect: the root's
print(("g" in M) + "\n") // expect: false
local N = {}
function N::h() {}
// expect runtime error: the index 'N' does not exist
// expect stderr: [N] TABLE
